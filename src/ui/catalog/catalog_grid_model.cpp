/*
 * Turns the catalogue and the app state's filters into the rows, category chips and placeholder
 * block of a product grid. User input such as a search text or a category is written to the app
 * state only; the change comes back through the watches set up in attach(), which call
 * refreshFilters(), refreshFigures(), refreshList() or rebuildIndex(). Search result and sort
 * order are cached separately, and each is dropped only when something it depends on changes. The
 * rows and the visible list refer to products inside the current index, so the index must outlive
 * them. A host may supply quantities and stock in place of the app state's.
 */
#include "ui/catalog/catalog_grid_model.h"

#include <QPointer>

#include <algorithm>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_texts.h"

namespace dz::ui {

namespace {

// Converts by length, so the view need not end in a null character.
QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* blockName(CatalogBlock block) {
  switch (block) {
    case CatalogBlock::none:
      return "";
    case CatalogBlock::noMatches:
      return "noMatches";
    case CatalogBlock::loading:
      return "loading";
    case CatalogBlock::emptyCatalog:
      return "emptyCatalog";
    case CatalogBlock::failed:
      return "failed";
  }
  // Reached only by a value that no case above names; it then reads as no block.
  return "";
}

CatalogLoad loadOf(state::AppState::SyncLoad load) {
  switch (load) {
    case state::AppState::SyncLoad::loading:
      return CatalogLoad::loading;
    case state::AppState::SyncLoad::loaded:
      return CatalogLoad::loaded;
    case state::AppState::SyncLoad::failed:
      return CatalogLoad::failed;
  }
  // A value that no case above names counts as still loading.
  return CatalogLoad::loading;
}

// Rows of the cards from `first` to `end` of the rows' product list, `columns` to a row.
void appendCardRows(std::vector<CatalogRow>& rows, std::size_t first, std::size_t end,
                    int columns) {
  // `columns` must be at least 1, as the loop advances by it. Positions 3 to 10 (end excluded) at
  // 4 columns give a row of 4 starting at 3 and a row of 3 starting at 7; an empty range gives no
  // row.
  const auto width = static_cast<std::size_t>(columns);
  for (std::size_t i = first; i < end; i += width) {
    rows.push_back({false, {}, static_cast<std::uint32_t>(i),
                    static_cast<std::uint32_t>(std::min(width, end - i))});
  }
}

}  // namespace

// The rows model gets callbacks instead of figures, so a lookup always goes by the inputs and app
// state of that moment, also after a host has switched its own quantities or stock on or off.
CatalogGridModel::CatalogGridModel(QObject* parent)
    : ViewModel(parent),
      rows_(new CatalogRowsModel([this](const std::string& id) { return quantityOf(id); },
                                 [this](const std::string& id) { return stockOf(id); }, this)),
      chips_(new CatalogChipsModel(this)) {}

CatalogGridModel::~CatalogGridModel() = default;

// ---- Inputs

void CatalogGridModel::setContentWidth(qreal width) {
  if (width == contentWidth_) return;
  // The column count is taken before the new width is stored. Rows are cut by columns, so a width
  // that leaves the count unchanged needs no new list, only the layout notice.
  const int before = columns();
  contentWidth_ = width;
  if (columns() != before) refreshList();
  emit layoutChanged();
}

void CatalogGridModel::setHostQuantities(bool value) {
  if (value == hostQuantities_) return;
  hostQuantities_ = value;
  // Quantities never decide the order of the products, so no new sort is asked for; the stock
  // setters below pass true because they may.
  refreshFigures(false);
  emit inputsChanged();
}

void CatalogGridModel::setQuantities(const QVariantMap& value) {
  // There is no comparison with the old map: each assignment refreshes the figures, also an equal
  // one.
  quantities_ = value;
  refreshFigures(false);
  emit inputsChanged();
}

void CatalogGridModel::setHostStock(bool value) {
  if (value == hostStock_) return;
  hostStock_ = value;
  refreshFigures(true);
  emit inputsChanged();
}

void CatalogGridModel::setStocks(const QVariantMap& value) {
  stocks_ = value;
  refreshFigures(true);
  emit inputsChanged();
}

void CatalogGridModel::setSourceLocationId(const QString& value) {
  if (value == sourceLocationId_) return;
  sourceLocationId_ = value;
  refreshFigures(true);
  emit inputsChanged();
}

// For flags that only cartToggleVisible() reads: they touch neither rows nor figures, so storing
// the value and one signal are enough.
#define DZ_GRID_FLAG(Setter, member)            \
  void CatalogGridModel::Setter(bool value) { \
    if (value == member) return;                \
    member = value;                             \
    emit inputsChanged();                       \
  }
DZ_GRID_FLAG(setShowCartToggle, showCartToggle_)
DZ_GRID_FLAG(setToolbarToggle, toolbarToggle_)
DZ_GRID_FLAG(setHasCartOpen, hasCartOpen_)
DZ_GRID_FLAG(setCompact, compact_)
#undef DZ_GRID_FLAG

void CatalogGridModel::setToggleCount(qint64 value) {
  // The count also feeds cartCount(), its text and its spoken label, hence the second signal.
  if (value == toggleCount_) return;
  toggleCount_ = value;
  emit inputsChanged();
  emit figuresChanged();
}

void CatalogGridModel::setToggleA11yPrefix(const QString& value) {
  if (value == toggleA11yPrefix_) return;
  toggleA11yPrefix_ = value;
  emit inputsChanged();
  emit figuresChanged();
}

// ---- Derived values

int CatalogGridModel::sortIndex() const {
  // The index counts in allCatalogSorts(), the same order that sortLabels() lists and chooseSort()
  // accepts. A sort missing from that list would give the list's size, one past the last label.
  const auto& all = model::allCatalogSorts();
  return static_cast<int>(std::find(all.begin(), all.end(), sort_) - all.begin());
}

QString CatalogGridModel::sortLabel() const { return qs(model::displayName(sort_)); }

QStringList CatalogGridModel::sortLabels() const {
  QStringList labels;
  for (const auto sort : model::allCatalogSorts()) labels.append(qs(model::displayName(sort)));
  return labels;
}

QString CatalogGridModel::block() const { return QString::fromLatin1(blockName(block_)); }

QString CatalogGridModel::effectiveSourceLocationId() const {
  // A location set by the host wins; without one the store's own is used, and before a context is
  // set the answer is empty.
  if (!sourceLocationId_.isEmpty() || !attached()) return sourceLocationId_;
  return QString::fromStdString(appContext()->app().storeLocationId());
}

bool CatalogGridModel::cartToggleVisible() const {
  return ui::cartToggleVisible(showCartToggle_, toolbarToggle_, hasCartOpen_, compact_);
}

qint64 CatalogGridModel::cartCount() const {
  // A negative toggleCount_ means that the host gave no count. So 3 gives 3 and 0 gives 0 whatever
  // the cart holds, while -1 gives the active tab's cart, or 0 before a context is set.
  if (toggleCount_ >= 0 || !attached()) return std::max<qint64>(toggleCount_, 0);
  const auto& app = appContext()->app();
  return app.cart(app.activeTab.get());
}

QString CatalogGridModel::cartCountText() const {
  return QString::fromStdString(model::formatNumber(static_cast<double>(cartCount()), 0));
}

QString CatalogGridModel::cartA11yLabel() const {
  return QString::fromStdString(cartToggleLabel(toggleA11yPrefix_.toStdString(), cartCount()));
}

QString CatalogGridModel::editingProductId() const {
  return editing_ ? QString::fromStdString(editing_->id) : QString();
}

QString CatalogGridModel::editingName() const {
  return editing_ ? QString::fromStdString(editing_->name) : QString();
}

QVariantMap CatalogGridModel::texts() const {
  namespace t = catalog_texts;
  return {{QStringLiteral("placeholder"), qs(t::kSearchPlaceholder)},
          {QStringLiteral("scan"), qs(t::kScan)},
          {QStringLiteral("sortLabel"), qs(t::kSortLabel)},
          {QStringLiteral("noMatchesTitle"), qs(t::kNoMatchesTitle)},
          {QStringLiteral("noMatchesSubtitle"), qs(t::kNoMatchesSubtitle)},
          {QStringLiteral("loading"), qs(t::kLoadingText)},
          {QStringLiteral("loadingSpoken"), qs(t::kLoadingSpoken)},
          {QStringLiteral("emptyCatalogTitle"), qs(t::kEmptyCatalogTitle)},
          {QStringLiteral("emptyCatalogSubtitle"), qs(t::kEmptyCatalogSubtitle)},
          {QStringLiteral("failedTitle"), qs(t::kFailedTitle)},
          {QStringLiteral("failedSubtitle"), qs(t::kFailedSubtitle)},
          {QStringLiteral("retry"), qs(t::kRetry)},
          {QStringLiteral("close"), qs(t::kClose)}};
}

// ---- Actions

void CatalogGridModel::setSearchText(const QString& text) {
  if (!attached()) return;
  auto& app = appContext()->app();
  const std::string tab = app.activeTab.get();
  // searchText_ is not touched here: the assignment notifies the watch in attach(), and
  // refreshFilters() then reads the text back. The text is kept per tab, so each tab has its own
  // search.
  state::AppState::mutate(app.catalogSearchByShop,
                          [&](auto& byShop) { byShop[tab] = text.toStdString(); });
}

void CatalogGridModel::selectCategory(const QString& key) {
  if (!attached() || key == selectedCategory_) return;
  auto& app = appContext()->app();
  const std::string tab = app.activeTab.get();
  state::AppState::mutate(app.catalogCategoryByShop,
                          [&](auto& byShop) { byShop[tab] = key.toStdString(); });
}

void CatalogGridModel::chooseSort(int index) {
  const auto& all = model::allCatalogSorts();
  // The index comes from QML, so it is checked while still signed; a negative one would turn into
  // a huge position in the cast below.
  if (!attached() || index < 0 || index >= static_cast<int>(all.size())) return;
  appContext()->app().setCatalogSort(all[static_cast<std::size_t>(index)]);
}

void CatalogGridModel::retry() {
  if (attached()) appContext()->app().restartCatalogWatch();
}

void CatalogGridModel::requestQty(const QString& productId, qint64 qty) {
  // With host quantities the request is only passed on. The shown figure stays as it is until the
  // host answers with a new map through setQuantities().
  if (hostQuantities_) {
    emit qtyRequested(productId, qty);
  } else if (attached()) {
    appContext()->app().setQty(productId.toStdString(), qty);
  }
}

void CatalogGridModel::openCart() {
  if (cartToggleVisible()) emit openCartRequested();
}

void CatalogGridModel::openEditor(const QString& productId) {
  if (!attached()) return;
  auto& app = appContext()->app();
  const std::string id = productId.toStdString();
  // Only a product found among the synced ones can be edited. For an unknown id a toast is shown
  // and an editor that is already open keeps its product.
  for (const auto& row : app.syncedProducts.get()) {
    if (row.id == id) {
      editing_ = Editing{row.id, row.name};
      emit editingChanged();
      return;
    }
  }
  app.showToast(catalog_texts::kProductNotSynced);
}

void CatalogGridModel::closeEditor() {
  if (!editing_) return;
  editing_.reset();
  emit editingChanged();
}

// ---- Following the app state

void CatalogGridModel::attach(AppContext& context) {
  // The context must already be set when this runs, because refreshFilters() and refreshList()
  // return at once while attached() is false. The watches do not fire on connecting, so the first
  // fill is made by hand at the end.
  auto& app = context.app();
  // Search, category and sort are all kept per tab, so a change of the active tab can change all
  // three at once.
  bridge_.watch([this] { refreshFilters(); }, app.activeTab, app.catalogSearchByShop,
                app.catalogCategoryByShop, app.catalogSortByShop);
  bridge_.watch([this] { refreshFigures(false); }, app.carts);
  bridge_.watch([this] { refreshFigures(true); }, app.availabilityByProduct, app.syncedLocations,
                app.tenant);
  bridge_.watch([this] { refreshList(); }, app.catalogLoad);
  bridge_.watch(
      [this] {
        const bool selling = appContext()->app().consoleMode.get() == state::AppState::ConsoleMode::sell;
        if (selling == editable_) return;
        editable_ = selling;
        emit editableChanged();
      },
      app.consoleMode);
  // The catalogue registries are rewritten after the mirrors' own notifications; the state
  // announces the end of each applier with objectChanged.
  QPointer<CatalogGridModel> guard(this);
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (guard) guard->rebuildIndex();
  });
  editable_ = app.consoleMode.get() == state::AppState::ConsoleMode::sell;
  // The index comes first, since refreshList() does nothing without one. refreshFilters() then
  // takes over the tab's saved filters, and builds the list again only if they differ from the
  // initial ones.
  rebuildIndex();
  refreshFilters();
  // refreshFilters() may have returned early without recording what is shown. Recording it here
  // makes the very next change of category or sort count as a move to the top, while the first
  // fill itself does not.
  shownCategory_ = selectedCategory_.toStdString();
  shownSort_ = sort_;
  emit editableChanged();
  emit figuresChanged();
}

void CatalogGridModel::rebuildIndex() {
  const auto& products = model::catalogProducts();
  const auto& categories = model::catalogCategories();
  // objectChanged says nothing about what changed, so both lists are compared by content and an
  // unrelated notice ends here. Before the first build index_ is null, which counts as different
  // products.
  const bool productsSame = index_ && index_->products() == products;
  const bool categoriesSame = categories_ == categories;
  if (productsSame && categoriesSame) return;
  // The old catalogue stays alive until the rows no longer point into it.
  const std::shared_ptr<const CatalogSearchIndex> previous = index_;
  if (!productsSame) {
    index_ = std::make_shared<const CatalogSearchIndex>(products);
    // Both caches hold positions in the old product list and would point at the wrong products in
    // the new one. A change of categories alone keeps them.
    matchedQuery_.reset();
    sorted_.reset();
  }
  categories_ = categories;
  // Built from products and categories together, so a change of either one needs new slots.
  slots_ = CategorySlots(index_->products(), categories_);
  refreshList();
}

void CatalogGridModel::refreshFilters() {
  if (!attached()) return;
  const auto& app = appContext()->app();
  const QString search = QString::fromStdString(app.catalogSearch());
  const QString category = QString::fromStdString(app.catalogCategory());
  const model::CatalogSort sort = app.catalogSort();
  // Equal assignments and changes to another tab's filters end here. Without an index the call
  // goes on, so that the filters are still taken over.
  if (search == searchText_ && category == selectedCategory_ && sort == sort_ && index_) {
    return;
  }
  // The cached order belongs to one sort only; a new search text or category keeps it.
  if (sort != sort_) sorted_.reset();
  searchText_ = search;
  selectedCategory_ = category;
  sort_ = sort;
  refreshList();
  emit filtersChanged();
  // A new category or order starts at the top; typing keeps the place.
  const bool moved = (shownCategory_ && *shownCategory_ != category.toStdString()) ||
                     (shownSort_ && *shownSort_ != sort);
  shownCategory_ = category.toStdString();
  shownSort_ = sort;
  // Sent last, when the new list is already in place. While nothing has been recorded as shown, as
  // during the first fill, `moved` stays false.
  if (moved) emit scrollToTop();
}

// Sorts the whole catalogue once and keeps the result as positions, so that typing or choosing a
// category only filters it. The cache is dropped on new products, on another sort, and on stock
// changes while sorting by stock.
const std::vector<std::uint32_t>& CatalogGridModel::sortedOrder() {
  if (!sorted_) {
    const auto& products = index_->products();
    ProductRefs all;
    all.reserve(products.size());
    for (const auto& p : products) all.push_back(&p);
    std::vector<std::uint32_t> order;
    order.reserve(products.size());
    for (const auto* p : model::sortedProducts(std::move(all), sort_,
                                               [this](const std::string& id) { return stockOf(id); })) {
      // The sorted pointers point into the index's own product vector, so subtracting its start
      // gives the position. Pointers to copies would make this meaningless.
      order.push_back(static_cast<std::uint32_t>(p - products.data()));
    }
    sorted_ = std::move(order);
  }
  return *sorted_;
}

void CatalogGridModel::refreshList() {
  if (!attached() || !index_) return;
  const auto& app = appContext()->app();
  const auto& products = index_->products();
  const std::string query = searchText_.toStdString();
  // Only a new query searches again; a change of category, sort or width reuses the matches. The
  // last result is handed to the search only if it was made on this index, because rebuildIndex()
  // clears matchedQuery_ with the old products.
  if (!matchedQuery_ || *matchedQuery_ != query) {
    matched_ = index_->search(query, matchedQuery_ ? &matched_ : nullptr);
    matchedQuery_ = query;
  }
  const ProductPositions& found = matched_.positions;

  // Chips: "all" with every match, then each category with its matches (0 included).
  const auto counts = categoryCounts(found, slots_);
  const std::string selected = selectedCategory_.toStdString();
  std::vector<CatalogChip> chips;
  chips.push_back({catalog_texts::kAllKey, catalog_texts::kAllChip,
                   static_cast<std::int64_t>(found.size()), selected == catalog_texts::kAllKey});
  // Counts come from all matches of the search, before the category filter, so the other chips
  // keep their numbers while one is selected.
  for (const auto& category : categories_) {
    chips.push_back({category.id, category.name, counts[slots_.find(category.id)],
                     selected == category.id});
  }

  const ProductPositions inSelected = inCategory(found, selected, products, slots_);
  std::vector<CatalogRow> rows;
  ProductRefs visible;
  visible.reserve(inSelected.size());
  if (sort_ == model::CatalogSort::category) {
    for (const auto& section : groupedByCategory(inSelected, categories_, slots_)) {
      // Each section starts on a fresh row, and headings take no place in `visible`. Sections of 5
      // and 2 products at 4 columns give a heading, rows (0, 4) and (4, 1), a heading, and row (5,
      // 2), each pair being first position and count.
      rows.push_back({true, section.name, 0, 0});
      const std::size_t first = visible.size();
      for (const auto i : section.products) visible.push_back(&products[i]);
      appendCardRows(rows, first, visible.size(), columns());
    }
  } else {
    // Marks the wanted positions, then walks the full order and keeps the marked ones, which
    // avoids sorting again. With the order 2, 0, 1 and the products 0 and 2 wanted, the list
    // becomes 2, 0.
    std::vector<char> shown(products.size(), 0);
    for (const auto i : inSelected) shown[i] = 1;
    for (const auto i : sortedOrder()) {
      if (shown[i]) visible.push_back(&products[i]);
    }
    appendCardRows(rows, 0, visible.size(), columns());
  }

  // Cards about to show other products first settle what is being typed into them, so that the
  // commit lands on the product it was typed for. That commit may refresh the list itself; the
  // newer list then stands and this one is dropped.
  const std::vector<int> changing = rows_->rowsChangedBy(rows, visible);
  if (!changing.empty()) {
    // A refresh made inside the signal raises listsApplied_, say from 7 to 8, and the mismatch
    // ends this run. Going on would put older rows over newer ones, and if that refresh came from
    // rebuildIndex(), `visible` could point into a catalogue that is already released.
    const std::uint64_t applied = listsApplied_;
    emit rowsAboutToChange(QList<int>(changing.begin(), changing.end()));
    if (listsApplied_ != applied) return;
  }
  ++listsApplied_;
  chips_->setChips(std::move(chips));
  // From here on the member is read, as the local list has been moved from. listChanged goes out
  // only after chips, products, block and rows all belong to the same list.
  visible_ = std::move(visible);
  block_ = catalogBlock(visible_.empty(), products.empty(), loadOf(app.catalogLoad.get()));
  rows_->setRows(std::move(rows), visible_);
  emit listChanged();
}

void CatalogGridModel::refreshFigures(bool stockMoved) {
  // Stock can change the order only when sorting by stock, and only a cached order can be out of
  // date. In other cases the list stands and just the figures on the cards are announced.
  if (stockMoved && sort_ == model::CatalogSort::stockDesc && sorted_) {
    sorted_.reset();
    refreshList();
  }
  rows_->figuresChanged();
  emit figuresChanged();
}

std::int64_t CatalogGridModel::quantityOf(const std::string& productId) const {
  // With host quantities the app's cart is not consulted: a product missing from the map, or a
  // value that is no number, reads as 0.
  if (hostQuantities_) return quantities_.value(QString::fromStdString(productId)).toLongLong();
  if (!attached()) return 0;
  const auto& app = appContext()->app();
  const auto& carts = app.carts.get();
  const auto cart = carts.find(app.activeTab.get());
  // A tab without a cart and a cart without this product both mean a quantity of 0; find() is used
  // so that a lookup never adds an entry.
  if (cart == carts.end()) return 0;
  const auto line = cart->second.find(productId);
  return line == cart->second.end() ? 0 : line->second;
}

std::int64_t CatalogGridModel::stockOf(const std::string& productId) const {
  // The host's map replaces the store's stock completely, so a product it leaves out reads as 0
  // and does not fall back to the store. The sort by stock uses this same answer.
  if (hostStock_) return stocks_.value(QString::fromStdString(productId)).toLongLong();
  return attached() ? appContext()->app().storeStock(productId) : 0;
}

}  // namespace dz::ui
