#include "ui/order/price_sheet_model.h"

#include <charconv>
#include <cmath>

#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/order/amount_input.h"
#include "ui/order/order_texts.h"

namespace dz::ui {
namespace {

namespace t = order_texts;

// Two prices closer than this are the same price.
constexpr double kSamePrice = 1e-9;

// A price as plain decimal digits: a whole number as its integer digits ("100000", never
// "1e+05"), otherwise the shortest decimal text that reads back as the same double ("12.5",
// "0.0001"). Fixed notation keeps the shortest round trip without ever taking an exponent.
QString shortestPriceText(double value) {
  char buffer[400];  // the longest fixed form of a double has 309 integer digits
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return QString::fromUtf8(t::kNoFigure);
  return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace

PriceSheetModel::PriceSheetModel(QObject* parent) : ViewModel(parent) {}

void PriceSheetModel::setBackend(CartBackendRef* backend) {
  if (backend_ == backend) return;
  QObject::disconnect(backendConnection_);
  backend_ = backend;
  if (backend_) {
    backendConnection_ =
        connect(backend_, &CartBackendRef::changed, this, &PriceSheetModel::refresh);
  }
  refresh();
}

void PriceSheetModel::setProductId(const QString& productId) {
  if (productId_ == productId) return;
  productId_ = productId;
  // Another line starts from an empty field: a price typed for one line is never read as
  // part of the next one's.
  text_.clear();
  refresh();
}

void PriceSheetModel::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  refresh();
}

void PriceSheetModel::attach(AppContext& context) {
  state::AppState& app = context.app();
  bridge_.watch([this] { refresh(); }, app.tenant, app.syncedProducts, app.sessionOrders);
  QPointer<PriceSheetModel> guard(this);
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (!guard.isNull()) guard->refresh();
  });
  refresh();
}

void PriceSheetModel::refresh() {
  if (!attached()) return;
  state::AppState& app = appContext()->app();
  const model::TenantSettings& tenant = app.tenant.get();
  const std::string productId = productId_.toStdString();
  currency_ = QString::fromStdString(tenant.currency);
  decimals_ = static_cast<int>(tenant.currencyDecimals);

  const auto& products = model::catalogProductIndex();
  const auto product = products.find(productId);
  // Not in the catalogue: 0; in it with a price the store could not read: none.
  listPrice_ = product == products.end() ? std::optional(0.0) : product->second.price;
  productName_ = product == products.end() ? QString() : QString::fromStdString(product->second.name);
  minPrice_ = app.minPrice(productId);

  lastSalePrice_.reset();
  hasOverride_ = false;
  currentPrice_ = listPrice_;
  if (!backend_.isNull()) {
    const store::CartBackend& cart = backend_->cart();
    if (cart.isNewOrder()) {
      const auto lastSold = app.lastSoldPrice(cart.customerId());
      if (const auto price = lastSold.find(productId); price != lastSold.end()) {
        lastSalePrice_ = price->second;
      }
    }
    const std::optional<double> override = cart.priceOverride(productId);
    hasOverride_ = override.has_value();
    currentPrice_ = override ? override : listPrice_;
  }

  typedPrice_ = readAmount(text_.toStdString());
  roundedPrice_.reset();
  if (typedPrice_) roundedPrice_ = cashRound(tenant, *typedPrice_);
  // The cart at the typed price: every line's amounts and their sum must stay amounts of money.
  tooLarge_ = false;
  if (roundedPrice_) {
    std::vector<model::HeldLine> held;
    bool sawLine = false;
    if (!backend_.isNull()) {
      const store::CartBackend& cart = backend_->cart();
      for (const store::CartLine& line : cart.lines()) {
        const auto found = products.find(line.productId);
        const bool edited = line.productId == productId;
        sawLine = sawLine || edited;
        const std::optional<double> list =
            found == products.end() ? std::optional(0.0) : found->second.price;
        std::optional<double> unit = roundedPrice_;
        if (!edited) {
          unit = list ? std::optional(cart.effectivePrice(line.productId, *list))
                      : cart.priceOverride(line.productId);
        }
        // A line whose catalogue price cannot be read is bounded by its own price alone; one
        // with neither has no figure to bound (its placement is refused).
        if (unit) held.push_back({list.value_or(*unit), *unit, line.qty});
      }
    }
    if (!sawLine) held.push_back({listPrice_.value_or(*roundedPrice_), *roundedPrice_, 1});
    tooLarge_ = !model::cartAmountsHeld(held, 0);
  }
  emit refreshed();
}

QString PriceSheetModel::amountText(double value) const {
  return QString::fromStdString(model::formatNumber(value, decimals_));
}

QString PriceSheetModel::moneyText(double value) const {
  return QString::fromStdString(model::formatMoney(value, decimals_, currency_.toStdString()));
}

QString PriceSheetModel::listPriceText() const {
  return listPrice_ ? amountText(*listPrice_) : QString::fromUtf8(t::kNoFigure);
}

QString PriceSheetModel::currentPriceText() const {
  return currentPrice_ ? shortestPriceText(*currentPrice_) : QString::fromUtf8(t::kNoFigure);
}

bool PriceSheetModel::isBelowMinimum() const {
  return roundedPrice_ && minPrice_ && *roundedPrice_ < *minPrice_;
}

bool PriceSheetModel::isTooLarge() const { return tooLarge_; }

bool PriceSheetModel::isRefused() const { return isTooLarge() || isBelowMinimum(); }

bool PriceSheetModel::canSave() const {
  // A price below 0 is never a price, whatever the product's minimum.
  return roundedPrice_ && *roundedPrice_ >= 0 && (!minPrice_ || *roundedPrice_ >= *minPrice_) &&
         !tooLarge_;
}

bool PriceSheetModel::roundingChangesPrice() const {
  return typedPrice_ && roundedPrice_ && std::fabs(*typedPrice_ - *roundedPrice_) > kSamePrice;
}

QString PriceSheetModel::messageText() const {
  if (isTooLarge()) return QString::fromUtf8(t::kAmountTooLarge);
  if (isBelowMinimum()) {
    return QString::fromUtf8(t::kBelowMinimumPrefix) + moneyText(*minPrice_) +
           QString::fromUtf8(t::kBelowMinimumSuffix);
  }
  if (roundingChangesPrice()) {
    return QString::fromUtf8(t::kRoundedPrefix) + moneyText(*roundedPrice_);
  }
  return {};
}

QString PriceSheetModel::messageIcon() const {
  if (isRefused()) return QStringLiteral("alert");
  if (roundingChangesPrice()) return QStringLiteral("tag");
  return {};
}

void PriceSheetModel::save() {
  if (!canSave() || backend_.isNull()) return;
  const std::string productId = productId_.toStdString();
  backend_->cart().setPriceOverride(
      productId, *roundedPrice_ == listPrice_ ? std::nullopt : std::optional<double>(*roundedPrice_));
  emit dismissRequested();
}

void PriceSheetModel::reset() {
  if (backend_.isNull()) return;
  backend_->cart().setPriceOverride(productId_.toStdString(), std::nullopt);
  emit dismissRequested();
}

}  // namespace dz::ui
