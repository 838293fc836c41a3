#pragma once
// The categories page and its editor sheet.
//
// CategoriesSettingsModel chooses what the page shows ("loading" while the category watch
// loads, even over a listed catalogue; "failed"; "empty"; "list"), lists the categories in the
// app state's order with each one's product count (one pass over the products per change), and
// holds `editingCategory`: the category the editor sheet is open for, or a new draft.
//
// CategoryEditorModel is the editor (`CategoryEditModal`): a working copy of one category, the
// eleven colour swatches, the save and delete runs with their `saving`/`deleting` flags (a
// second save or delete while one runs does nothing), and the delete confirmation. A save sends
// the name trimmed of all white space; on success it emits saved(key), then dismissRequested().
// The product editor uses it for a new category and listens to saved(key).
//
// GUI thread only.
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

enum class CategoriesView { loading, failed, empty, list };
const char* toString(CategoriesView view);

// What the page shows for the load state and whether categories are listed.
CategoriesView chooseCategoriesView(state::AppState::SyncLoad load, bool hasCategories);

// The number of products under each category key, in one pass.
std::map<std::string, int> productCountsByKey(const std::vector<store::SyncedProduct>& products);

// The swatch hues, lightness and chroma of the editor.
inline constexpr std::array<double, 11> kSwatchHues = {12,  40,  70,  110, 150, 185,
                                                       215, 250, 290, 320, 345};
inline constexpr double kSwatchL = 0.55;
inline constexpr double kSwatchC = 0.12;

// The swatch of hue `hue` carries the ring for a category of that colour.
bool swatchSelected(const store::SyncedCategory& category, double hue);
// "لون " and the hue as a whole number.
std::string swatchLabel(double hue);
// The name with the Unicode space separators and tabs trimmed at both ends is not empty.
bool nameCanBeSaved(const std::string& name);
// The name trimmed of all white space and line breaks at both ends, as it is saved.
std::string savedName(const std::string& name);
// The category's colour dot (opacity 1).
QColor categoryColor(const store::SyncedCategory& category);

class CategoryListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the categories page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole, CountRole, AccessibleNameRole };

  explicit CategoryListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Replaces the rows: rows whose category and count are unchanged stay as they are.
  void update(std::vector<store::SyncedCategory> categories, std::vector<int> counts);
  const store::SyncedCategory& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }

 private:
  std::vector<store::SyncedCategory> rows_;
  std::vector<int> counts_;
};

class CategoriesSettingsModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "loading", "failed", "empty" or "list".
  Q_PROPERTY(QString view READ view NOTIFY viewChanged)
  Q_PROPERTY(CategoryListModel* categories READ categories CONSTANT)
  // The editor sheet is open (for `editing`).
  Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editingChanged)
  // The category the sheet edits: {id, key, name, colorL, colorC, colorH}, and whether it is new.
  Q_PROPERTY(QVariantMap editing READ editing NOTIFY editingChanged)
  Q_PROPERTY(bool editingIsNew READ editingIsNew NOTIFY editingChanged)

 public:
  explicit CategoriesSettingsModel(QObject* parent = nullptr);
  ~CategoriesSettingsModel() override;

  QString view() const { return QString::fromLatin1(toString(view_)); }
  CategoryListModel* categories() { return &list_; }
  bool editorOpen() const { return editing_.has_value(); }
  QVariantMap editing() const;
  bool editingIsNew() const { return editingIsNew_; }

  // The error form's retry: restarts the category watch.
  Q_INVOKABLE void retry();
  // A row tap: the editor for that category.
  Q_INVOKABLE void edit(int row);
  // The add buttons: the editor for a new draft.
  Q_INVOKABLE void add();
  // The sheet closed (saved, deleted, cancelled or dismissed).
  Q_INVOKABLE void closeEditor();

 signals:
  void viewChanged();
  void editingChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  CategoryListModel list_;
  CategoriesView view_ = CategoriesView::loading;
  std::optional<store::SyncedCategory> editing_;
  bool editingIsNew_ = false;
};

// A category as the QML editor passes it, and back.
QVariantMap categoryToMap(const store::SyncedCategory& category);
store::SyncedCategory categoryFromMap(const QVariantMap& map);

class CategoryEditorModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The category to start from ({} or unset: a fresh new draft); set once, before the context.
  Q_PROPERTY(QVariantMap category READ category WRITE setCategory NOTIFY categoryChanged)
  Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY categoryChanged)
  // The working copy's name as typed.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY categoryChanged)
  // "تصنيف جديد" or "تعديل التصنيف".
  Q_PROPERTY(QString title READ title NOTIFY categoryChanged)
  // The swatches in order: {hue, color, selected, label}.
  Q_PROPERTY(QVariantList swatches READ swatches NOTIFY categoryChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
  Q_PROPERTY(bool deleting READ deleting NOTIFY stateChanged)
  Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY stateChanged)

 public:
  explicit CategoryEditorModel(QObject* parent = nullptr);
  ~CategoryEditorModel() override;

  QVariantMap category() const { return categoryToMap(category_); }
  void setCategory(const QVariantMap& category);
  bool isNew() const { return isNew_; }
  void setIsNew(bool isNew);
  QString name() const { return QString::fromStdString(category_.name); }
  void setName(const QString& name);
  QString title() const;
  QVariantList swatches() const;
  bool canSave() const { return !saving_ && nameCanBeSaved(category_.name); }
  bool saving() const { return saving_; }
  bool deleting() const { return deleting_; }
  bool confirmDelete() const { return confirmDelete_; }
  void setConfirmDelete(bool open);
  const store::SyncedCategory& working() const { return category_; }

  // A swatch tap: the swatch colour, all three values at once.
  Q_INVOKABLE void pickSwatch(int index);
  // "حفظ".
  Q_INVOKABLE void save();
  // The dialog's "حذف".
  Q_INVOKABLE void remove();

 signals:
  void categoryChanged();
  void stateChanged();
  // After a successful save, before the sheet is dismissed.
  void saved(const QString& key);
  // The sheet should close: after a successful save or delete.
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  state::AppState* app_ = nullptr;
  store::SyncedCategory category_ = store::SyncedCategory::newDraft();
  bool isNew_ = true;
  bool saving_ = false;
  bool deleting_ = false;
  bool confirmDelete_ = false;
};

}  // namespace dz::ui
