#pragma once
// The producers of a receipt: from a placed order, and the fixed test receipt of the printer
// page. They take the tenant settings, the store logo's bytes and the product index from the
// caller (the application state passes what it currently holds) and never fail: missing
// products, undecodable logos and blank settings texts fall back as described below.
// Safe from any thread as long as the arguments are not written meanwhile.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/domain_types.h"
#include "model/receipt_texts.h"
#include "model/tenant_settings.h"
#include "model/unicode_text.h"
#include "printing/receipt_data.h"
#include "state/receipt_snapshot.h"

namespace dz::printing {

// The footer a receipt carries when the tenant has none.
using model::kDefaultReceiptFooter;

// The receipt of `order`:
// - one line per item, in order: the item's own unit price, else the product's catalogue
//   price, else 0; the product's name and pack, or the product id and an empty pack when the
//   product is not in `products`; lineTotal = unitPrice × qty; no line discount;
// - subtotal the sum of the line totals; discount the order's discount taken as 0 when it is
//   negative or not a number and as the subtotal when larger; total = subtotal − discount;
// - dateText the day of createdAt in the device's zone, or the normalised order date when
//   createdAt is empty;
// - workspaceName the settings' name as stored when showReceiptName is on, else empty;
//   shopName the shop's name (empty when `shop` is null); currency as stored;
// - footer the settings' footer trimmed, or kDefaultReceiptFooter when nothing is left;
// - logo the thresholded `logoData` (360 wide, threshold 150) when showReceiptLogo is on and
//   there are bytes that decode;
// - orderNumber the order's number unchanged when not empty; taxNumber and businessAddress the
//   settings' values trimmed, absent when nothing is left.
//
// nullopt when the order, one of its lines, the catalogue price a line takes or its discount
// cannot be read (Order::unreadable): no paper is made of an amount that is not known.
std::optional<ReceiptData> buildReceiptData(const model::Order& order, const model::Shop* shop,
                                            std::string repName,
                                            const model::TenantSettings& settings,
                                            std::span<const std::uint8_t> logoData,
                                            const model::TextMap<model::Product>& products);

// The drawable receipt of the app state's `snapshot`: every field copied, and the logo
// thresholded from its bytes (360 wide, threshold 150) when it has some that decode, else none.
ReceiptData receiptDataFromSnapshot(const state::ReceiptSnapshot& snapshot);

// The printer test receipt: two fixed lines totalling 42.5 in the tenant's currency, dated
// today, for the customer "صفحة تجريبية" and the rep "—", with the footer "اختبار الطباعة",
// the business name and logo chosen as buildReceiptData chooses them, and no order number,
// tax number or address.
ReceiptData makeTestReceipt(const model::TenantSettings& settings,
                            std::span<const std::uint8_t> logoData);

}  // namespace dz::printing
