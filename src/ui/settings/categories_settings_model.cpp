/*
 * Shows the synced categories with the number of products in each, and edits one of them as a
 * draft. CategoriesSettingsModel watches the app state; a change there runs refresh(), which
 * counts products by category key, updates the list and then picks the view. The category to edit
 * travels as a QVariantMap, so CategoryEditorModel works on its own copy. Saving and deleting run
 * as guarded tasks through the app state, and the editor never touches the list: rows change when
 * the synced categories do. Both models need attach() before they can reach the app state.
 */
#include "ui/settings/categories_settings_model.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "model/colors.h"
#include "model/unicode_text.h"
#include "ui/bridge/guarded_task.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

namespace st = settings_texts;
using SyncLoad = state::AppState::SyncLoad;

const char* toString(CategoriesView view) {
  switch (view) {
    case CategoriesView::loading: return "loading";
    case CategoriesView::failed: return "failed";
    case CategoriesView::empty: return "empty";
    case CategoriesView::list: return "list";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new view is not handled.
  return "loading";
}

// The load state outranks the data: with five categories at hand and a failed load the view is
// still `failed`. Whether there are categories matters only in the remaining states.
CategoriesView chooseCategoriesView(SyncLoad load, bool hasCategories) {
  if (load == SyncLoad::loading) return CategoriesView::loading;
  if (load == SyncLoad::failed) return CategoriesView::failed;
  return hasCategories ? CategoriesView::list : CategoriesView::empty;
}

// Counts by the category's key, not its id. A category without products has no entry, so readers
// must treat a missing key as 0.
std::map<std::string, int> productCountsByKey(const std::vector<store::SyncedProduct>& products) {
  std::map<std::string, int> counts;
  for (const auto& product : products) ++counts[product.categoryKey];
  return counts;
}

bool swatchSelected(const store::SyncedCategory& category, double hue) {
  return std::abs(category.colorH - hue) < 0.5 && category.colorL > 0;
}

std::string swatchLabel(double hue) {
  char digits[32];
  // The cast cuts the fraction off and does not round: 29.9 is labelled 29.
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(hue));
  return std::string(st::kSwatchLabelPrefix) + digits;
}

bool nameCanBeSaved(const std::string& name) { return !model::trimWhitespace(name).empty(); }

std::string savedName(const std::string& name) { return model::trimWhitespaceAndNewlines(name); }

QColor categoryColor(const store::SyncedCategory& category) {
  return toQColor(model::oklchColor(category.colorL, category.colorC, category.colorH, 1));
}

// ---- CategoryListModel

int CategoryListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children, so a valid parent has to give 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const store::SyncedCategory& category = rows_[row];
  switch (role) {
    case IdRole: return QString::fromStdString(category.id);
    // The placeholder is for the eye only; AccessibleNameRole hands out the stored name even when
    // it is empty.
    case NameRole:
      return category.name.empty() ? QString::fromUtf8(st::kEmptyName)
                                   : QString::fromStdString(category.name);
    case ColorRole: return categoryColor(category);
    case CountRole: {
      char digits[32];
      std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(counts_[row]));
      return QString::fromLatin1(digits);
    }
    case AccessibleNameRole: return QString::fromStdString(category.name);
    default: return {};
  }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
  return {{IdRole, "categoryId"},
          {NameRole, "name"},
          {ColorRole, "dotColor"},
          {CountRole, "count"},
          {AccessibleNameRole, "accessibleName"}};
}

// `counts` must run parallel to `categories`, one number per row. If the ids are the same in the
// same order, rows change in place and a view keeps its delegates and scroll position; otherwise
// the whole model is reset.
void CategoryListModel::update(std::vector<store::SyncedCategory> categories,
                               std::vector<int> counts) {
  // The sizes are compared first because std::equal takes its length from `categories` and would
  // run past a shorter rows_.
  const bool sameIds = categories.size() == rows_.size() &&
                       std::equal(categories.begin(), categories.end(), rows_.begin(),
                                  [](const auto& a, const auto& b) { return a.id == b.id; });
  if (!sameIds) {
    beginResetModel();
    // Both vectors change between the begin and end calls, so a view never reads rows with the
    // counts of another list.
    rows_ = std::move(categories);
    counts_ = std::move(counts);
    endResetModel();
    return;
  }
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row] == categories[row] && counts_[row] == counts[row]) continue;
    rows_[row] = std::move(categories[row]);
    counts_[row] = counts[row];
    const QModelIndex changed = index(static_cast<int>(row));
    // Without a list of roles the signal stands for all of them, which covers a change in name,
    // colour or count.
    emit dataChanged(changed, changed);
  }
}

// ---- CategoriesSettingsModel

CategoriesSettingsModel::CategoriesSettingsModel(QObject* parent) : ViewModel(parent) {}
CategoriesSettingsModel::~CategoriesSettingsModel() = default;

void CategoriesSettingsModel::attach(AppContext& context) {
  app_ = &context.app();
  bridge_.watch([this] { refresh(); }, app_->categoryLoad, app_->syncedCategories,
                app_->syncedProducts);
  // Fills the list at once instead of waiting for the first change. app_ has to be set by now, as
  // refresh() uses it unchecked.
  refresh();
}

void CategoriesSettingsModel::refresh() {
  const auto& categories = app_->syncedCategories.get();
  const auto counts = productCountsByKey(app_->syncedProducts.get());
  std::vector<int> rowCounts;
  rowCounts.reserve(categories.size());
  for (const auto& category : categories) {
    const auto found = counts.find(category.key);
    rowCounts.push_back(found == counts.end() ? 0 : found->second);
  }
  // The rows are in place before viewChanged goes out, so whoever switches to the list on that
  // signal finds it filled.
  list_.update(categories, std::move(rowCounts));
  const CategoriesView view = chooseCategoriesView(app_->categoryLoad.get(), !categories.empty());
  if (view != view_) {
    view_ = view;
    emit viewChanged();
  }
}

QVariantMap CategoriesSettingsModel::editing() const {
  return editing_ ? categoryToMap(*editing_) : QVariantMap{};
}

void CategoriesSettingsModel::retry() {
  if (app_ != nullptr) app_->restartCategoryWatch();
}

void CategoriesSettingsModel::edit(int row) {
  // The row comes from outside and may be stale after a reset, so one out of range is ignored and
  // an open editor stays as it is.
  if (row < 0 || row >= list_.rowCount()) return;
  editing_ = list_.at(row);
  editingIsNew_ = false;
  emit editingChanged();
}

void CategoriesSettingsModel::add() {
  editing_ = store::SyncedCategory::newDraft();
  editingIsNew_ = true;
  emit editingChanged();
}

void CategoriesSettingsModel::closeEditor() {
  if (!editing_) return;
  editing_.reset();
  emit editingChanged();
}

// ---- The editor

QVariantMap categoryToMap(const store::SyncedCategory& category) {
  return {{QStringLiteral("id"), QString::fromStdString(category.id)},
          {QStringLiteral("key"), QString::fromStdString(category.key)},
          {QStringLiteral("name"), QString::fromStdString(category.name)},
          {QStringLiteral("colorL"), category.colorL},
          {QStringLiteral("colorC"), category.colorC},
          {QStringLiteral("colorH"), category.colorH}};
}

// The inverse of categoryToMap; the key strings must match on both sides. A missing entry becomes
// an empty string or 0 and raises no error.
store::SyncedCategory categoryFromMap(const QVariantMap& map) {
  store::SyncedCategory category;
  category.id = map.value(QStringLiteral("id")).toString().toStdString();
  category.key = map.value(QStringLiteral("key")).toString().toStdString();
  category.name = map.value(QStringLiteral("name")).toString().toStdString();
  category.colorL = map.value(QStringLiteral("colorL")).toDouble();
  category.colorC = map.value(QStringLiteral("colorC")).toDouble();
  category.colorH = map.value(QStringLiteral("colorH")).toDouble();
  return category;
}

CategoryEditorModel::CategoryEditorModel(QObject* parent) : ViewModel(parent) {}
CategoryEditorModel::~CategoryEditorModel() = default;

void CategoryEditorModel::attach(AppContext& context) { app_ = &context.app(); }

void CategoryEditorModel::setCategory(const QVariantMap& category) {
  // An empty map keeps the fresh draft the editor starts with.
  if (category.isEmpty() || !category.contains(QStringLiteral("id"))) return;
  // Replaces the whole draft, including a name already typed.
  category_ = categoryFromMap(category);
  emit categoryChanged();
  emit stateChanged();
}

void CategoryEditorModel::setIsNew(bool isNew) {
  if (isNew == isNew_) return;
  isNew_ = isNew;
  emit categoryChanged();
}

void CategoryEditorModel::setName(const QString& name) {
  const std::string text = name.toStdString();
  // An unchanged name emits nothing, so a text field bound in both directions settles instead of
  // looping.
  if (text == category_.name) return;
  category_.name = text;
  emit categoryChanged();
  emit stateChanged();
}

QString CategoryEditorModel::title() const {
  return QString::fromUtf8(isNew_ ? st::kNewCategoryTitle : st::kEditCategoryTitle);
}

QVariantList CategoryEditorModel::swatches() const {
  QVariantList list;
  for (double hue : kSwatchHues) {
    list.append(QVariantMap{
        {QStringLiteral("hue"), hue},
        {QStringLiteral("color"), toQColor(model::oklchColor(kSwatchL, kSwatchC, hue, 1))},
        {QStringLiteral("selected"), swatchSelected(category_, hue)},
        {QStringLiteral("label"), QString::fromStdString(swatchLabel(hue))}});
  }
  return list;
}

void CategoryEditorModel::setConfirmDelete(bool open) {
  if (open == confirmDelete_) return;
  confirmDelete_ = open;
  emit stateChanged();
}

void CategoryEditorModel::pickSwatch(int index) {
  if (index < 0 || index >= static_cast<int>(kSwatchHues.size())) return;
  // Lightness and chroma are set along with the hue, so the category takes on exactly the swatch's
  // colour.
  category_.colorL = kSwatchL;
  category_.colorC = kSwatchC;
  category_.colorH = kSwatchHues[static_cast<std::size_t>(index)];
  emit categoryChanged();
}

void CategoryEditorModel::save() {
  if (app_ == nullptr || !canSave()) return;
  saving_ = true;
  emit stateChanged();
  store::SyncedCategory copy = category_;
  copy.name = savedName(copy.name);  // the form keeps the text as typed
  // Taken before `copy` is moved into the task, as the callback still needs the key for saved().
  const std::string key = copy.key;
  spawnGuarded(
      app_->mainExecutor(), this, app_->saveCategory(std::move(copy), isNew_),
      [this, key](bool ok) {
        // Cleared on success, refusal and exception alike; otherwise the form would stay marked as
        // saving. saved() goes out before dismissRequested(), so a listener has the key before the
        // editor is asked to close.
        saving_ = false;
        emit stateChanged();
        if (!ok) return;  // the app state has toasted; the editor stays open
        emit saved(QString::fromStdString(key));
        emit dismissRequested();
      },
      [this](std::exception_ptr) {
        saving_ = false;
        emit stateChanged();
      });
}

void CategoryEditorModel::remove() {
  // deleting_ holds off a second request until the first has ended. Only a successful delete
  // closes the editor; after a refusal or an exception it stays open and can try again.
  if (app_ == nullptr || deleting_) return;
  deleting_ = true;
  emit stateChanged();
  spawnGuarded(
      app_->mainExecutor(), this, app_->deleteCategory(category_),
      [this](bool ok) {
        deleting_ = false;
        emit stateChanged();
        if (ok) emit dismissRequested();
      },
      [this](std::exception_ptr) {
        deleting_ = false;
        emit stateChanged();
      });
}

}  // namespace dz::ui
