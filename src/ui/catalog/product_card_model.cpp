/*
 * Keeps a card's shown values in step with its inputs and the app state. Each setter ignores an
 * equal value, stores a new one, runs only the refresh steps that depend on it, and then emits
 * inputsChanged. A refresh step builds its whole group of values, compares it with the stored
 * group and announces it only on a difference. refreshProduct also records the catalogue id that
 * refreshStock looks up, so it has to run first whenever the product may have changed.
 */
#include "ui/catalog/product_card_model.h"

#include <QPointer>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/product_card_logic.h"
#include "ui/kit/view_kit.h"

namespace dz::ui {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The currency, isolated in its own direction so that it reads whole beside the pack in a line
// of either direction ("ل.ل." keeps its full stops where the tenant wrote them), then " / " and
// the pack.
QString currencyBeforePack(const std::string& currency, const std::string& pack) {
  std::string text(model::kFirstStrongIsolate);
  text += currency;
  text += model::kPopDirectionalIsolate;
  text += catalog_texts::kPriceSeparator;
  text += pack;
  return qs(text);
}

// These strings are the chipStyle values the card's QML receives, so they must stay in step with
// it. With no default label, a compiler that checks enum switches can point out a style added
// later.
QString styleName(ChipStyle style) {
  switch (style) {
    case ChipStyle::sourceStocked:
      return QStringLiteral("sourceStocked");
    case ChipStyle::otherStocked:
      return QStringLiteral("otherStocked");
    case ChipStyle::sourceEmpty:
      return QStringLiteral("sourceEmpty");
    case ChipStyle::otherEmpty:
      break;
  }
  return QStringLiteral("otherEmpty");
}

}  // namespace

// The chips model is a child of the card and is never replaced, which is what lets the chips
// property be CONSTANT.
ProductCardModel::ProductCardModel(QObject* parent)
    : ViewModel(parent), chips_(new LocationChipsModel(this)) {}

void ProductCardModel::setProductId(const QString& value) {
  if (value == productId_) return;
  productId_ = value;
  // The order matters: refreshStock looks up availability by the catalogueId_ that refreshProduct
  // sets, and would otherwise show the previous product's stock.
  refreshProduct();
  refreshStock();
  emit inputsChanged();
}

void ProductCardModel::setQty(qint64 value) {
  if (value == qty_) return;
  qty_ = value;
  refreshQuantity();
  emit inputsChanged();
}

void ProductCardModel::setBoundStock(qint64 value) {
  if (value == boundStock_) return;
  boundStock_ = value;
  refreshStock();
  emit inputsChanged();
}

void ProductCardModel::setSourceLocationId(const QString& value) {
  if (value == sourceLocationId_) return;
  sourceLocationId_ = value;
  refreshStock();
  emit inputsChanged();
}

QString ProductCardModel::stockHint() const { return QString::fromUtf8(catalog_texts::kStockHint); }
// Built from the shown name, so its property is announced with productShownChanged.
QString ProductCardModel::editLabel() const {
  return QString::fromUtf8(catalog_texts::kEditPrefix) + product_.name;
}
QString ProductCardModel::addLabel() const { return QString::fromUtf8(catalog_texts::kAdd); }
QString ProductCardModel::closeText() const { return QString::fromUtf8(catalog_texts::kClose); }

void ProductCardModel::attach(AppContext& context) {
  auto& app = context.app();
  bridge_.watch([this] { refreshStock(); }, app.availabilityByProduct, app.syncedLocations);
  bridge_.watch([this] { refresh(); }, app.tenant);
  // The guard turns the callback into a no-op once the card is gone; the scoped connection also
  // disconnects when the card is destroyed.
  QPointer<ProductCardModel> guard(this);
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (guard) guard->refresh();
  });
  // Inputs may be set before the context arrives. Until then refreshProduct and refreshStock
  // return early, so this call is what first computes the card from them.
  refresh();
}

void ProductCardModel::refresh() {
  refreshProduct();
  refreshQuantity();
  refreshStock();
}

void ProductCardModel::refreshProduct() {
  if (!attached()) return;
  const auto& app = appContext()->app();
  const auto& index = model::catalogProductIndex();
  const auto found = index.find(productId_.toStdString());
  // Static, so that the reference below can bind to it without copying a product or outliving a
  // temporary.
  static const model::Product kNone;
  const model::Product& product = found == index.end() ? kNone : found->second;
  // Set before the comparison below can return: two products may show identical fields and still
  // have different stock.
  catalogueId_ = product.productId;
  const auto& tenant = app.tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  // A price the store could not read shows no figure, and no currency that would read as one.
  const bool priced = product.price.has_value();
  // Filled by position in the order ProductShown declares its fields. All of them are QString, so
  // a swapped pair would still compile and show the wrong text.
  ProductShown shown{qs(product.name),
                     qs(product.pack),
                     qs(product.abbr),
                     qs(product.imagePath),
                     qs(product.cat),
                     priced ? qs(model::formatNumber(*product.price, decimals))
                            : QString::fromUtf8(catalog_texts::kNoFigure),
                     qs(catalog_texts::kPriceSeparator + product.pack),
                     priced ? qs(tenant.currency) : QString(),
                     priced ? currencyAfterNumber(qs(tenant.currency)) : QString(),
                     priced ? currencyBeforePack(tenant.currency, product.pack)
                            : qs(std::string(catalog_texts::kPriceSeparator) + product.pack)};
  if (shown == product_) return;
  product_ = std::move(shown);
  emit productShownChanged();
}

void ProductCardModel::refreshQuantity() {
  const bool inCart = qty_ >= 1;
  QString badge;
  // inCart follows the quantity even without a context; the badge needs the tenant's decimals and
  // stays empty until there is one. This use of the tenant is why refresh includes the quantity.
  if (attached()) {
    const int decimals = static_cast<int>(appContext()->app().tenant->currencyDecimals);
    badge = qs(model::formatNumber(static_cast<double>(qty_), decimals));
  }
  if (inCart == inCart_ && badge == qtyBadge_) return;
  inCart_ = inCart;
  qtyBadge_ = std::move(badge);
  emit quantityShownChanged();
}

void ProductCardModel::refreshStock() {
  if (!attached()) return;
  const auto& app = appContext()->app();
  // A product missing from the catalogue shows no stock.
  static const store::ProductAvailability kNoStock;
  const auto& availabilities = app.availabilityByProduct.get();
  // An empty id goes straight to end(), so an entry keyed by an empty string could not be picked
  // up by mistake.
  const auto found =
      catalogueId_.empty() ? availabilities.end() : availabilities.find(catalogueId_);
  const store::ProductAvailability& availability =
      found == availabilities.end() ? kNoStock : found->second;
  // Inactive locations are dropped here, once, so they reach neither the chips, the "+N" count,
  // the summary nor the sheet.
  std::vector<store::SyncedLocation> locations;
  for (const auto& location : app.syncedLocations.get()) {
    if (location.isActive) locations.push_back(location);
  }
  const std::string source = sourceLocationId_.toStdString();
  const int decimals = static_cast<int>(app.tenant->currencyDecimals);

  const LocationChips chips = locationChips(locations, availability, boundStock_, source);
  std::vector<LocationChipsModel::Chip> chipRows;
  chipRows.reserve(chips.shown.size());
  for (const auto& chip : chips.shown) chipRows.push_back({qs(chip.label), styleName(chip.style)});
  StockShown shown;
  shown.moreText = chips.hidden > 0 ? QStringLiteral("+%1").arg(chips.hidden) : QString();
  shown.label = qs(stockSummary(locations, availability, boundStock_, source));
  for (const auto& row : breakdownRows(locations, availability)) {
    shown.breakdown.append(QVariantMap{
        {QStringLiteral("locationId"), qs(row.locationId)},
        {QStringLiteral("name"), qs(row.name)},
        {QStringLiteral("qtyText"), qs(model::formatNumber(static_cast<double>(row.qty), decimals))},
        {QStringLiteral("muted"), row.qty <= 0}});
  }
  // Handed over before the comparison because the chips are not part of StockShown. When the
  // product's total is below 1 the summary is a fixed text, so a new bound stock can change a chip
  // while everything in StockShown stays equal.
  chips_->setChips(std::move(chipRows));
  if (shown == stock_) return;
  stock_ = std::move(shown);
  emit stockShownChanged();
}

}  // namespace dz::ui
