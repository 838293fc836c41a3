#include "ui/catalog/product_card_model.h"

#include <QPointer>

#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/product_card_logic.h"

namespace dz::ui {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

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

ProductCardModel::ProductCardModel(QObject* parent) : ViewModel(parent) {}

void ProductCardModel::setProductId(const QString& value) {
  if (value == productId_) return;
  productId_ = value;
  refresh();
  emit inputsChanged();
}

void ProductCardModel::setQty(qint64 value) {
  if (value == qty_) return;
  qty_ = value;
  refresh();
  emit inputsChanged();
}

void ProductCardModel::setBoundStock(qint64 value) {
  if (value == boundStock_) return;
  boundStock_ = value;
  refresh();
  emit inputsChanged();
}

void ProductCardModel::setSourceLocationId(const QString& value) {
  if (value == sourceLocationId_) return;
  sourceLocationId_ = value;
  refresh();
  emit inputsChanged();
}

QString ProductCardModel::stockHint() const { return QString::fromUtf8(catalog_texts::kStockHint); }
QString ProductCardModel::editLabel() const {
  return QString::fromUtf8(catalog_texts::kEditPrefix) + name_;
}
QString ProductCardModel::addLabel() const { return QString::fromUtf8(catalog_texts::kAdd); }
QString ProductCardModel::closeText() const { return QString::fromUtf8(catalog_texts::kClose); }

void ProductCardModel::attach(AppContext& context) {
  auto& app = context.app();
  bridge_.watch([this] { refresh(); }, app.availabilityByProduct, app.syncedLocations, app.tenant);
  QPointer<ProductCardModel> guard(this);
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (guard) guard->refresh();
  });
  refresh();
}

void ProductCardModel::refresh() {
  if (!attached()) return;
  const auto& app = appContext()->app();
  const auto& index = model::catalogProductIndex();
  const auto found = index.find(productId_.toStdString());
  const model::Product product = found == index.end() ? model::Product{} : found->second;
  const auto& tenant = app.tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);

  store::ProductAvailability availability;
  if (const auto a = app.availabilityByProduct->find(product.productId);
      a != app.availabilityByProduct->end()) {
    availability = a->second;
  }
  std::vector<store::SyncedLocation> locations;
  for (const auto& location : app.syncedLocations.get()) {
    if (location.isActive) locations.push_back(location);
  }
  const std::string source = sourceLocationId_.toStdString();

  name_ = qs(product.name);
  pack_ = qs(product.pack);
  abbr_ = qs(product.abbr);
  imagePath_ = qs(product.imagePath);
  category_ = qs(product.cat);
  priceText_ = qs(model::formatNumber(product.price, decimals));
  priceUnitText_ = qs(" " + tenant.currency + catalog_texts::kPriceSeparator + product.pack);
  qtyBadge_ = qs(model::formatNumber(static_cast<double>(qty_), decimals));

  const LocationChips chips = locationChips(locations, availability, boundStock_, source);
  chips_.clear();
  for (const auto& chip : chips.shown) {
    chips_.append(QVariantMap{{QStringLiteral("label"), qs(chip.label)},
                              {QStringLiteral("style"), styleName(chip.style)}});
  }
  moreText_ = chips.hidden > 0 ? QStringLiteral("+%1").arg(chips.hidden) : QString();
  stockLabel_ = qs(stockSummary(locations, availability, boundStock_, source));

  breakdown_.clear();
  for (const auto& row : breakdownRows(locations, availability)) {
    breakdown_.append(QVariantMap{
        {QStringLiteral("locationId"), qs(row.locationId)},
        {QStringLiteral("name"), qs(row.name)},
        {QStringLiteral("qtyText"), qs(model::formatNumber(static_cast<double>(row.qty), decimals))},
        {QStringLiteral("muted"), row.qty <= 0}});
  }
  emit shownChanged();
}

}  // namespace dz::ui
