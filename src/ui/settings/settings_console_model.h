#pragma once
// SettingsConsoleModel: the settings console's navigation. It keeps which section is selected
// and the navigation path (at most one pushed section), picks the layout from the width it is
// given (compact below 800 points, wide from 800) and moves the path when the layout changes:
// to compact pushes the selected section, to wide pops it; the first layout of the console
// changes nothing. The console stores nothing else; each page reads and writes the app state
// on its own. Every console starts on `general` with an empty path. Its context is needed only
// for the brand button's menu request.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string_view>

#include "ui/bridge/app_context.h"

namespace dz::ui {

enum class SettingsSection { general, printers, categories, stores };

// The sections in their order on screen.
inline constexpr SettingsSection kSettingsSections[] = {
    SettingsSection::general, SettingsSection::printers, SettingsSection::categories,
    SettingsSection::stores};

const char* rawValue(SettingsSection section);      // "general", "printers" ...
const char* sectionTitle(SettingsSection section);  // "عام", "الطابعة" ...
const char* sectionIcon(SettingsSection section);   // "cog", "printer", "tag", "store"
std::optional<SettingsSection> parseSection(std::string_view raw);

// A console `width` points wide uses the compact layout.
bool isCompactConsole(double width);

class SettingsConsoleModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The width the console is given; `compact` follows it.
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY
                 layoutChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
  // The selected section's raw value.
  Q_PROPERTY(QString selected READ selected NOTIFY selectedChanged)
  // The pushed section's raw value; "" while the path is empty.
  Q_PROPERTY(QString pushed READ pushed NOTIFY pushedChanged)
  // The title over the page: the pushed section's title, else "الإعدادات".
  Q_PROPERTY(QString title READ title NOTIFY pushedChanged)
  // The sections in order: {key, title, icon}.
  Q_PROPERTY(QVariantList sections READ sections CONSTANT)

 public:
  explicit SettingsConsoleModel(QObject* parent = nullptr);

  double availableWidth() const { return width_; }
  void setAvailableWidth(double width);
  bool compact() const { return compact_.value_or(false); }
  QString selected() const;
  QString pushed() const;
  QString title() const;
  QVariantList sections() const;

  SettingsSection selectedSection() const { return selected_; }
  std::optional<SettingsSection> pushedSection() const { return pushed_; }

  // A sidebar row: selects its section, leaves the path alone.
  Q_INVOKABLE void selectFromSidebar(const QString& key);
  // A row of the compact list: selects its section and pushes its page.
  Q_INVOKABLE void push(const QString& key);
  // Back from a pushed page: the path empties, the selection stays.
  Q_INVOKABLE void back();
  // The brand button: asks the shell to open its menu (the app state's pendingContextMenu),
  // which it does once the console has closed.
  Q_INVOKABLE void requestMenu();

 signals:
  void layoutChanged();
  void selectedChanged();
  void pushedChanged();

 protected:
  void attach(AppContext& context) override { app_ = &context.app(); }

 private:
  void setSelected(SettingsSection section);
  void setPushed(std::optional<SettingsSection> section);

  state::AppState* app_ = nullptr;
  double width_ = 0;
  std::optional<bool> compact_;  // empty until the first width is given
  SettingsSection selected_ = SettingsSection::general;
  std::optional<SettingsSection> pushed_;
};

}  // namespace dz::ui
