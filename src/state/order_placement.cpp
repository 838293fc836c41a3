#include "state/order_placement.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "model/identifiers.h"
#include "model/line_amounts.h"
#include "model/money_amount.h"
#include "model/receipt_texts.h"
#include "model/utf8_clamp.h"
#include "state/cart_rules.h"
#include "state/order_texts.h"
#include "store/stock_rule.h"

namespace dz::state {
namespace {

constexpr std::int64_t kLineNoteBytes = 500;
constexpr std::int64_t kOrderNoteBytes = 2000;

PlacementDecision refuse(const char* toast) {
  PlacementDecision decision;
  if (toast) decision.refusalToast = toast;
  return decision;
}

// A cart line with the catalogue entry it sells.
struct CartLine {
  const std::string* productId = nullptr;
  std::int64_t qty = 0;
  const store::SyncedProduct* product = nullptr;
  double unitPrice = 0;
};

}  // namespace

std::string effectiveOrderDate(const std::string& draftOrderDate, std::string_view timeZone,
                               model::Instant now) {
  const std::string today = model::businessDayString(timeZone, now);
  return clampOrderDate(draftOrderDate.empty() ? today : draftOrderDate, today, timeZone);
}

PlacementDecision preparePlacement(const PlacementInputs& inputs) {
  if (!inputs.storeReady) return refuse(nullptr);

  // The cart keeps its lines by product id, so they come in product id order throughout.
  std::vector<CartLine> lines;
  for (const auto& [productId, qty] : inputs.cart) {
    if (qty > 0) lines.push_back(CartLine{&productId, qty});
  }
  if (lines.empty()) return refuse(nullptr);
  if (inputs.customerId.empty()) return refuse(kToastChooseCustomerFirst);

  // The first catalogue entry of each id wins, as in the catalogue index.
  std::map<std::string_view, const store::SyncedProduct*> catalogue;
  for (const CartLine& line : lines) catalogue.emplace(*line.productId, nullptr);
  for (const store::SyncedProduct& product : inputs.products) {
    const auto found = catalogue.find(product.id);
    if (found != catalogue.end() && found->second == nullptr) found->second = &product;
  }
  for (CartLine& line : lines) {
    line.product = catalogue.at(*line.productId);
    if (line.product == nullptr) return refuse(kToastProductsMissing);
  }

  for (CartLine& line : lines) {
    // A catalogue price the store could not read is no price to sell at, typed over or not: the
    // line's list price and minimum are unknown.
    if (line.product->unreadable || !line.product->price) return refuse(kToastPriceUnreadable);
    const auto override = inputs.priceOverrides.find(*line.productId);
    line.unitPrice =
        override != inputs.priceOverrides.end() ? override->second : *line.product->price;
    // An amount past what a sum of money holds (an infinite or 1e300 price, 4,700 units at
    // 999,999,999.99) would be written, and the customer's balance would be unreadable from then
    // on; it is refused before anything is written.
    if (!model::moneyLine(line.unitPrice, line.qty) ||
        !model::moneyLine(*line.product->price, line.qty)) {
      return refuse(kToastAmountTooLarge);
    }
    const std::optional<double>& minimum = line.product->minPrice;
    if (minimum && line.unitPrice < *minimum) return refuse(kToastBelowMinimumPrice);
  }

  if (inputs.requestedDiscount && !model::isMoneyAmount(*inputs.requestedDiscount)) {
    return refuse(kToastAmountTooLarge);
  }

  PreparedOrder prepared;
  store::NewOrder& order = prepared.order;
  order.orderId = inputs.makeOrderId ? inputs.makeOrderId() : model::uuidV7String();
  order.customerId = inputs.customerId;
  order.orderDate = inputs.orderDate;
  order.status = std::string(model::toString(inputs.status));
  order.paid = false;
  order.note = model::clampToUTF8Bytes(inputs.orderNote, kOrderNoteBytes);
  order.createdBy = inputs.createdBy;
  order.fulfillmentMode =
      inputs.fulfillmentMode == model::FulfillmentMode::delivery ? "delivery" : "van";
  const bool consumes = store::isDeliveredOrConfirmedVan(order.status, order.fulfillmentMode);

  order.items.reserve(lines.size());
  for (const CartLine& line : lines) {
    const auto note = inputs.lineNotes.find(*line.productId);
    order.items.push_back(store::OrderItemWrite{
        *line.productId, line.qty, line.unitPrice,
        note == inputs.lineNotes.end() ? std::string()
                                       : model::clampToUTF8Bytes(note->second, kLineNoteBytes)});
  }

  // Every order needs a source for every line, drafts and delivery orders too; only an order
  // that consumes stock gets a plan.
  for (const CartLine& line : lines) {
    std::string source = inputs.lineSource(*line.productId);
    if (source.empty()) return refuse(kToastChooseStockSource);
    if (consumes) {
      order.salePlans.push_back(
          inputs.planLineSale(*line.productId, source, line.qty, order.orderId));
    }
    order.lineSources[*line.productId] = std::move(source);
  }

  std::vector<PricedLine> priced;
  priced.reserve(lines.size());
  for (const CartLine& line : lines) {
    priced.push_back(PricedLine{line.qty, *line.product->price, line.unitPrice});
  }
  const model::TenantSettings& tenant = *inputs.tenant;
  prepared.totals =
      placementTotals(priced, inputs.requestedDiscount.value_or(0), tenant.roundingIncrement,
                      model::roundingModeSetting(tenant.roundingMode), tenant.currencyDecimals);
  // Lines each within the bound may still sum past it.
  if (!model::isMoneyAmount(prepared.totals.gross) ||
      !model::isMoneyAmount(prepared.totals.total)) {
    return refuse(kToastAmountTooLarge);
  }
  order.discount = prepared.totals.orderDiscount;
  // The rep's own part, kept on the device so that an edit starts from it and not from the
  // rounding remainder that the stored discount also holds.
  order.repDiscount = inputs.requestedDiscount.value_or(0);

  ReceiptSnapshot& receipt = prepared.receipt;
  receipt.workspaceName = tenant.showReceiptName ? tenant.workspaceName : std::string();
  receipt.shopName = inputs.shopName;
  receipt.repName = inputs.repName;
  receipt.dateText = model::normalizeDayString(inputs.orderDate);
  receipt.currency = tenant.currency;
  receipt.lines.reserve(lines.size());
  for (const CartLine& line : lines) {
    const model::LineAmounts amounts =
        model::lineAmounts(*line.product->price, line.unitPrice, line.qty);
    receipt.lines.push_back(ReceiptSnapshotLine{model::randomUuid(), line.product->name,
                                                line.product->pack, amounts.price, line.qty,
                                                amounts.gross, amounts.discount});
  }
  receipt.subtotal = prepared.totals.gross;
  receipt.discount = prepared.totals.receiptDiscount;
  receipt.total = prepared.totals.total;
  receipt.footer = model::kDefaultReceiptFooter;
  if (tenant.showReceiptLogo && !inputs.logoBytes.empty()) {
    receipt.logoBytes.emplace(inputs.logoBytes);
  }

  PlacementDecision decision;
  decision.order = std::move(prepared);
  return decision;
}

}  // namespace dz::state
