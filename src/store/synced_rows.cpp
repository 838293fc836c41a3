#include "store/synced_rows.h"

#include "store/amount_columns.h"

#include "model/value_hashing.h"

namespace dz::store {
namespace {

using model::canonicalEquals;
using model::ValueHasher;

std::string textOrEmpty(const engine::SqlCursor& cursor, std::string_view column) {
  return cursor.getStringOptional(column).value_or(std::string());
}

}  // namespace

SyncedProduct SyncedProduct::fromCursor(const engine::SqlCursor& cursor) {
  SyncedProduct row;
  row.id = cursor.getString("id");
  row.name = textOrEmpty(cursor, "name");
  row.brand = textOrEmpty(cursor, "brand");
  row.categoryKey = textOrEmpty(cursor, "category_key");
  row.pack = textOrEmpty(cursor, "pack");
  row.unit = textOrEmpty(cursor, "unit");
  row.abbr = textOrEmpty(cursor, "abbr");
  row.barcode = textOrEmpty(cursor, "barcode");
  row.imagePath = textOrEmpty(cursor, "image_path");
  row.priceId = textOrEmpty(cursor, "price_id");
  {
    bool priceUnreadable = false;
    const std::optional<double> price = readAmountColumn(cursor, "price", priceUnreadable);
    row.price = priceUnreadable ? std::nullopt : std::optional(price.value_or(0));
    row.unreadable = priceUnreadable;
  }
  row.inventoryId = textOrEmpty(cursor, "inv_id");
  row.minPrice = readAmountColumn(cursor, "min_price", row.unreadable);
  row.stock = cursor.getInt64Optional("stock").value_or(0);
  row.reorderPoint = cursor.getInt64Optional("reorder_point").value_or(kDefaultReorderPoint);
  return row;
}

bool operator==(const SyncedProduct& a, const SyncedProduct& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) &&
         canonicalEquals(a.brand, b.brand) && canonicalEquals(a.categoryKey, b.categoryKey) &&
         canonicalEquals(a.pack, b.pack) && canonicalEquals(a.unit, b.unit) &&
         canonicalEquals(a.abbr, b.abbr) && canonicalEquals(a.barcode, b.barcode) &&
         canonicalEquals(a.imagePath, b.imagePath) && canonicalEquals(a.priceId, b.priceId) &&
         a.price == b.price && canonicalEquals(a.inventoryId, b.inventoryId) &&
         a.minPrice == b.minPrice && a.stock == b.stock && a.reorderPoint == b.reorderPoint &&
         a.unreadable == b.unreadable;
}

SyncedCustomer SyncedCustomer::fromCursor(const engine::SqlCursor& cursor) {
  SyncedCustomer row;
  row.id = cursor.getString("id");
  row.name = textOrEmpty(cursor, "name");
  row.area = textOrEmpty(cursor, "area");
  row.address = textOrEmpty(cursor, "address");
  row.phone = textOrEmpty(cursor, "phone");
  row.contact = textOrEmpty(cursor, "contact");
  row.pricingTierKey = textOrEmpty(cursor, "pricing_tier_key");
  row.since = textOrEmpty(cursor, "since");
  row.routeId = textOrEmpty(cursor, "route_id");
  return row;
}

bool operator==(const SyncedCustomer& a, const SyncedCustomer& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) &&
         canonicalEquals(a.area, b.area) && canonicalEquals(a.address, b.address) &&
         canonicalEquals(a.phone, b.phone) && canonicalEquals(a.contact, b.contact) &&
         canonicalEquals(a.pricingTierKey, b.pricingTierKey) &&
         canonicalEquals(a.since, b.since) && canonicalEquals(a.routeId, b.routeId);
}

SyncedCategory SyncedCategory::fromCursor(const engine::SqlCursor& cursor) {
  SyncedCategory row;
  row.id = cursor.getString("id");
  row.key = textOrEmpty(cursor, "key");
  row.name = textOrEmpty(cursor, "name");
  row.colorL = cursor.getDoubleOptional("color_l").value_or(0);
  row.colorC = cursor.getDoubleOptional("color_c").value_or(0);
  row.colorH = cursor.getDoubleOptional("color_h").value_or(0);
  return row;
}

bool operator==(const SyncedCategory& a, const SyncedCategory& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.key, b.key) &&
         canonicalEquals(a.name, b.name) && a.colorL == b.colorL && a.colorC == b.colorC &&
         a.colorH == b.colorH;
}

SyncedTier SyncedTier::fromCursor(const engine::SqlCursor& cursor) {
  SyncedTier row;
  row.id = cursor.getString("id");
  row.key = textOrEmpty(cursor, "key");
  row.name = textOrEmpty(cursor, "name");
  return row;
}

bool operator==(const SyncedTier& a, const SyncedTier& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.key, b.key) &&
         canonicalEquals(a.name, b.name);
}

SyncedRoute SyncedRoute::fromCursor(const engine::SqlCursor& cursor) {
  SyncedRoute row;
  row.id = cursor.getString("id");
  row.name = textOrEmpty(cursor, "name");
  return row;
}

bool operator==(const SyncedRoute& a, const SyncedRoute& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name);
}

SyncedSettings SyncedSettings::fromCursor(const engine::SqlCursor& cursor) {
  SyncedSettings row;
  row.id = cursor.getString("id");
  row.companyName = textOrEmpty(cursor, "company_name");
  row.logoPath = textOrEmpty(cursor, "logo_path");
  row.contactEmail = textOrEmpty(cursor, "contact_email");
  row.contactPhone = textOrEmpty(cursor, "contact_phone");
  row.businessAddress = textOrEmpty(cursor, "business_address");
  row.taxNumber = textOrEmpty(cursor, "tax_number");
  row.defaultLocale = textOrEmpty(cursor, "default_locale");
  row.defaultCurrency = textOrEmpty(cursor, "default_currency");
  row.timezone = textOrEmpty(cursor, "timezone");
  row.receiptFooter = textOrEmpty(cursor, "receipt_footer");
  row.showReceiptName = cursor.getBooleanOptional("show_receipt_name").value_or(true);
  row.showReceiptLogo = cursor.getBooleanOptional("show_receipt_logo").value_or(true);
  row.orderNumberFormat = textOrEmpty(cursor, "order_number_format");
  row.paymentNumberFormat = textOrEmpty(cursor, "payment_number_format");
  row.roundingIncrement = cursor.getDoubleOptional("rounding_increment").value_or(0);
  row.roundingMode = textOrEmpty(cursor, "rounding_mode");
  row.currencyDecimals = cursor.getInt64Optional("currency_decimals").value_or(0);
  return row;
}

bool operator==(const SyncedSettings& a, const SyncedSettings& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.companyName, b.companyName) &&
         canonicalEquals(a.logoPath, b.logoPath) &&
         canonicalEquals(a.contactEmail, b.contactEmail) &&
         canonicalEquals(a.contactPhone, b.contactPhone) &&
         canonicalEquals(a.businessAddress, b.businessAddress) &&
         canonicalEquals(a.taxNumber, b.taxNumber) &&
         canonicalEquals(a.defaultLocale, b.defaultLocale) &&
         canonicalEquals(a.defaultCurrency, b.defaultCurrency) &&
         canonicalEquals(a.timezone, b.timezone) &&
         canonicalEquals(a.receiptFooter, b.receiptFooter) &&
         a.showReceiptName == b.showReceiptName && a.showReceiptLogo == b.showReceiptLogo &&
         canonicalEquals(a.orderNumberFormat, b.orderNumberFormat) &&
         canonicalEquals(a.paymentNumberFormat, b.paymentNumberFormat) &&
         a.roundingIncrement == b.roundingIncrement &&
         canonicalEquals(a.roundingMode, b.roundingMode) &&
         a.currencyDecimals == b.currencyDecimals;
}

}  // namespace dz::store

using dz::model::ValueHasher;

std::size_t std::hash<dz::store::SyncedProduct>::operator()(
    const dz::store::SyncedProduct& r) const {
  return ValueHasher()
      .add(r.id).add(r.name).add(r.brand).add(r.categoryKey).add(r.pack).add(r.unit)
      .add(r.abbr).add(r.barcode).add(r.imagePath).add(r.priceId).add(r.price)
      .add(r.inventoryId).add(r.minPrice).add(r.stock).add(r.reorderPoint).add(r.unreadable)
      .value();
}

std::size_t std::hash<dz::store::SyncedCustomer>::operator()(
    const dz::store::SyncedCustomer& r) const {
  return ValueHasher()
      .add(r.id).add(r.name).add(r.area).add(r.address).add(r.phone).add(r.contact)
      .add(r.pricingTierKey).add(r.since).add(r.routeId)
      .value();
}

std::size_t std::hash<dz::store::SyncedCategory>::operator()(
    const dz::store::SyncedCategory& r) const {
  return ValueHasher().add(r.id).add(r.key).add(r.name).add(r.colorL).add(r.colorC).add(r.colorH)
      .value();
}

std::size_t std::hash<dz::store::SyncedTier>::operator()(const dz::store::SyncedTier& r) const {
  return ValueHasher().add(r.id).add(r.key).add(r.name).value();
}

std::size_t std::hash<dz::store::SyncedRoute>::operator()(const dz::store::SyncedRoute& r) const {
  return ValueHasher().add(r.id).add(r.name).value();
}

std::size_t std::hash<dz::store::SyncedSettings>::operator()(
    const dz::store::SyncedSettings& r) const {
  return ValueHasher()
      .add(r.id).add(r.companyName).add(r.logoPath).add(r.contactEmail).add(r.contactPhone)
      .add(r.businessAddress).add(r.taxNumber).add(r.defaultLocale).add(r.defaultCurrency)
      .add(r.timezone).add(r.receiptFooter).add(r.showReceiptName).add(r.showReceiptLogo)
      .add(r.orderNumberFormat).add(r.paymentNumberFormat).add(r.roundingIncrement)
      .add(r.roundingMode).add(r.currencyDecimals)
      .value();
}
