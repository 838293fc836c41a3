/*
 * Turns an order, a stored snapshot or fixed sample data into the ReceiptData that gets drawn. The
 * order path computes its amounts: line totals first, then their sum, then the discount limited
 * against that sum. The snapshot path copies amounts already worked out. Business name and logo
 * choices are shared by the order and test receipts, while a snapshot's logo depends on its own
 * bytes alone.
 */
#include "printing/receipt_builder.h"

#include <cmath>
#include <optional>

#include "model/day_text.h"
#include "model/money_sum.h"
#include "printing/thresholded_logo.h"

namespace dz::printing {
namespace {

// The name is passed on untrimmed, unlike the footer, tax number and address.
std::string businessName(const model::TenantSettings& settings) {
  return settings.showReceiptName ? settings.workspaceName : std::string();
}

// The switch and the empty check come before decoding, so a hidden logo costs no image work. Bytes
// that fail to decode cost the receipt its logo, not the whole receipt.
std::optional<ReceiptLogo> receiptLogo(const model::TenantSettings& settings,
                                       std::span<const std::uint8_t> logoData) {
  if (!settings.showReceiptLogo || logoData.empty()) return std::nullopt;
  std::optional<QImage> image = makeThresholdedLogo(logoData, kLogoMaxWidth, kLogoThreshold);
  if (!image) return std::nullopt;
  return ReceiptLogo{std::move(*image)};
}

// Blank text becomes nullopt rather than an empty string, so a caller can either substitute a
// default with value_or or leave the field absent.
std::optional<std::string> trimmedOrNone(const std::string& text) {
  std::string trimmed = model::trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Draws a new random id on each call, so two lines for the same product stay distinguishable. The
// discount keeps the default of ReceiptLine.
ReceiptLine makeLine(std::string name, std::string pack, double unitPrice, std::int64_t qty) {
  ReceiptLine line;
  line.id = model::randomUuid();
  line.name = std::move(name);
  line.pack = std::move(pack);
  line.unitPrice = unitPrice;
  line.qty = qty;
  line.lineTotal = model::moneyProduct(unitPrice, qty);
  return line;
}

}  // namespace

ReceiptData receiptDataFromSnapshot(const state::ReceiptSnapshot& snapshot) {
  ReceiptData receipt;
  receipt.workspaceName = snapshot.workspaceName;
  receipt.shopName = snapshot.shopName;
  receipt.repName = snapshot.repName;
  receipt.dateText = snapshot.dateText;
  receipt.currency = snapshot.currency;
  receipt.lines.reserve(snapshot.lines.size());
  for (const state::ReceiptSnapshotLine& line : snapshot.lines) {
    // The values are matched to ReceiptLine's members by position, so reordering members there
    // means reordering them here.
    receipt.lines.push_back(ReceiptLine{line.id, line.name, line.pack, line.unitPrice, line.qty,
                                        line.lineTotal, line.discount});
  }
  receipt.subtotal = snapshot.subtotal;
  receipt.discount = snapshot.discount;
  receipt.total = snapshot.total;
  receipt.footer = snapshot.footer;
  if (snapshot.logoBytes) {
    // The text's bytes are viewed in place, not copied; the snapshot owns them for the length of
    // the decode.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(snapshot.logoBytes->data());
    std::optional<QImage> image = makeThresholdedLogo({bytes, snapshot.logoBytes->size()},
                                                      kLogoMaxWidth, kLogoThreshold);
    if (image) receipt.logo = ReceiptLogo{std::move(*image)};
  }
  receipt.orderNumber = snapshot.orderNumber;
  receipt.taxNumber = snapshot.taxNumber;
  receipt.businessAddress = snapshot.businessAddress;
  return receipt;
}

std::optional<ReceiptData> buildReceiptData(const model::Order& order, const model::Shop* shop,
                                            std::string repName,
                                            const model::TenantSettings& settings,
                                            std::span<const std::uint8_t> logoData,
                                            const model::TextMap<model::Product>& products) {
  // An absent discount means an unknown amount, not zero. This check also makes the later
  // dereference of order.discount valid.
  if (order.unreadable || !order.discount) return std::nullopt;
  ReceiptData receipt;
  receipt.lines.reserve(order.items.size());
  for (const model::OrderItem& item : order.items) {
    if (item.unreadable) return std::nullopt;
    const auto found = products.find(item.productId);
    const model::Product* product = found == products.end() ? nullptr : &found->second;
    // A product missing from the index gives 0, but a listed product without a price gives nullopt
    // and ends the whole receipt. An item's own price wins even then.
    const std::optional<double> unitPrice =
        item.unitPrice ? item.unitPrice : product ? product->price : std::optional(0.0);
    if (!unitPrice) return std::nullopt;
    receipt.lines.push_back(makeLine(product ? product->name : item.productId,
                                     product ? product->pack : std::string(), *unitPrice,
                                     item.qty));
  }

  model::MoneySum lineTotals;
  for (const ReceiptLine& line : receipt.lines) lineTotals.add(line.lineTotal);
  const double subtotal = lineTotals.value();
  double discount = *order.discount;
  if (!(discount >= 0)) discount = 0;  // negative or NaN
  // Infinity passes the check above and is cut down here: with a subtotal of 50, discounts of 80
  // and infinity both become 50 and the total 0. NaN has to be replaced first, since it compares
  // false here too and would reach the total.
  if (subtotal < discount) discount = subtotal;
  receipt.subtotal = subtotal;
  receipt.discount = discount;
  receipt.total = model::moneyDifference(subtotal, discount);

  receipt.dateText = order.createdAt.empty() ? model::normalizeDayString(order.date)
                                             : model::dayStringFromTimestamp(order.createdAt);
  receipt.workspaceName = businessName(settings);
  receipt.shopName = shop ? shop->name : std::string();
  receipt.repName = std::move(repName);
  receipt.currency = settings.currency;
  receipt.footer = trimmedOrNone(settings.receiptFooter).value_or(kDefaultReceiptFooter);
  receipt.logo = receiptLogo(settings, logoData);
  // Only emptiness is tested, so spaces around a number are kept as they are.
  if (!order.number.empty()) receipt.orderNumber = order.number;
  receipt.taxNumber = trimmedOrNone(settings.taxNumber);
  receipt.businessAddress = trimmedOrNone(settings.businessAddress);
  return receipt;
}

ReceiptData makeTestReceipt(const model::TenantSettings& settings,
                            std::span<const std::uint8_t> logoData) {
  ReceiptData receipt;
  receipt.workspaceName = businessName(settings);
  receipt.shopName = "صفحة تجريبية";
  receipt.repName = "\u2014";
  receipt.dateText = model::normalizeDayString(model::todayDayString());
  receipt.currency = settings.currency;
  receipt.lines.push_back(makeLine("زيت دوار الشمس النخيل", "كرتون ١٢ × ١.٨ لتر", 15.0, 2));
  receipt.lines.push_back(makeLine("أرز بسمتي مزة فاخر", "كيس ٥ كغ", 12.5, 1));
  // Written out, not summed: 15.0 × 2 + 12.5 × 1 = 42.5. Changing a line above means changing the
  // subtotal and total with it.
  receipt.subtotal = 42.5;
  receipt.discount = 0;
  receipt.total = 42.5;
  receipt.footer = "اختبار الطباعة";
  receipt.logo = receiptLogo(settings, logoData);
  return receipt;
}

}  // namespace dz::printing
