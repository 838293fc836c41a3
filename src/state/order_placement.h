#pragma once
// Turning a customer's cart into a new order, without touching any state: the checks that may
// refuse it (the first failing one wins), the priced items, a stock source and (for an order
// that consumes stock) a sale plan per line, the cash-rounded totals and the receipt. The app
// state gathers the inputs from its maps, calls preparePlacement in one turn of the main
// executor and, when an order comes back, empties the cart and queues the write.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "model/tenant_settings.h"
#include "state/order_totals.h"
#include "state/receipt_snapshot.h"
#include "store/carts.h"
#include "store/place_order.h"
#include "store/stock_records.h"
#include "store/synced_rows.h"

namespace dz::state {

// The day a new order is dated now: `draftOrderDate` when not empty, else the business day of
// `now` in `timeZone`, held within 30 days of that business day (clampOrderDate).
std::string effectiveOrderDate(const std::string& draftOrderDate, std::string_view timeZone,
                               model::Instant now = model::currentInstant());

// Product id → unit price charged in place of the catalogue price.
using PriceOverrides = std::map<std::string, double>;

// Everything a placement reads. The spans and the tenant must stay valid during the call.
struct PlacementInputs {
  model::OrderStatus status = model::OrderStatus::confirmed;  // confirmed, or pending (a draft)
  bool storeReady = false;
  std::string customerId;      // the active tab; empty: no customer chosen
  store::CartQuantities cart;  // the active cart
  store::CartNotes lineNotes;  // the customer's line notes
  std::string orderNote;       // the customer's order note, uncut
  std::optional<double> requestedDiscount;  // the customer's discount entry, if any
  PriceOverrides priceOverrides;            // the customer's overrides
  std::span<const store::SyncedProduct> products;  // the catalogue mirror, in its order
  model::FulfillmentMode fulfillmentMode = model::FulfillmentMode::van;
  std::string orderDate;  // effectiveOrderDate
  std::string createdBy;  // the current rep's id, or ""
  std::string repName;    // the current rep's name, or ""
  std::string shopName;   // the customer's name in the shop index, or ""
  const model::TenantSettings* tenant = nullptr;  // the process-wide settings; not null
  std::string_view logoBytes;                     // the store logo's bytes; empty: none
  // The stock location of a line (its own choice, the cart's, or the sales location); "" when
  // there is none.
  std::function<std::string(const std::string& productId)> lineSource;
  // The sale plan of one line: product, source location, quantity, order id.
  std::function<store::SaleLinePlan(const std::string&, const std::string&, std::int64_t,
                                    const std::string&)>
      planLineSale;
  // The new order's id; by default a UUIDv7 of now.
  std::function<std::string()> makeOrderId;
};

// A placement accepted: the order to write, its totals and its receipt.
struct PreparedOrder {
  store::NewOrder order;
  PlacementTotals totals;
  ReceiptSnapshot receipt;
};

// The outcome: an order, or a refusal with the toast to show (none for a silent refusal).
struct PlacementDecision {
  std::optional<PreparedOrder> order;
  std::optional<std::string> refusalToast;
};

// Checks and builds the order, refusing, in this order: silently when the store is not ready
// or no cart line has a quantity above 0; with kToastChooseCustomerFirst without a customer;
// with kToastProductsMissing when a line's product is not in `products` (the first entry of an
// id counts); with kToastPriceUnreadable when a line's product has a price the store could not
// read; with kToastAmountTooLarge when a line's unit price (its override, else the catalogue
// price) or its amount at that price or at the catalogue price is not an amount of money
// (model::moneyLine); with kToastBelowMinimumPrice when a line's unit price is below the
// product's minimum; with kToastAmountTooLarge when the requested discount is not an amount of
// money; with kToastChooseStockSource when a line has no stock source; and with
// kToastAmountTooLarge when the gross or the total is not an amount of money. The accepted order
// carries one item per line in product id order (note cut to 500 bytes), the order note cut to
// 2000 bytes, paid false, the status and mode texts, a source per line and, only when the order
// consumes stock (a confirmed van order), one sale plan per line; its discount is the order
// discount of placementTotals, and its rep discount the requested discount (0 when none). The
// receipt has the lines in product id order, each with the amounts model::lineAmounts gives it
// (the ones the totals sum), no order number, tax number or address, and always the
// model::kDefaultReceiptFooter thanks.
PlacementDecision preparePlacement(const PlacementInputs& inputs);

}  // namespace dz::state
