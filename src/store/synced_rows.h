#pragma once
// Read models of the synced reference tables: products (with price and stock), customers,
// categories, pricing tiers, routes and the store settings row.
//
// Plain values with mutable fields, identified by `id`. Equality compares every field in
// declaration order (texts by Unicode canonical equivalence, as the domain values do); std::hash
// feeds the same fields in the same order. Safe to copy and move between threads.
//
// Each `fromCursor` reads one result row by column name. `id` is required: a NULL or missing id
// throws the cursor's error, which fails the whole query. Every other column may be NULL and
// then gives the default documented on its field; values are copied as read (no trimming,
// rounding or case folding).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/db/sql_cursor.h"

namespace dz::store {

// The reorder point a product carries when its row has none.
inline constexpr std::int64_t kDefaultReorderPoint = 24;

// A catalogue product with the price of its first price row and its stock over all locations.
// Also the input of the product write.
struct SyncedProduct {
  std::string id;
  std::string name;
  std::string brand;
  std::string categoryKey;  // category_key
  std::string pack;         // pack (the packaging column under that name)
  std::string unit;
  std::string abbr;
  std::string barcode;
  std::string imagePath;  // image_path
  std::string priceId;    // price_id: "" when the product has no price row
  std::optional<double> price = 0.0;  // price: NULL gives 0; absent when it cannot be read
  std::string inventoryId;          // inv_id: "" when the product has no cache row
  std::optional<double> minPrice;   // min_price: absent when NULL
  std::int64_t stock = 0;
  std::int64_t reorderPoint = kDefaultReorderPoint;  // reorder_point: NULL gives 24
  // price or min_price holds no amount of money (readAmountColumn); it is then absent.
  bool unreadable = false;

  static SyncedProduct fromCursor(const engine::SqlCursor& cursor);
  // A new, empty product for the editor: a fresh id, price 0, no minimum price, stock 0 and
  // reorder point 0.
  static SyncedProduct newDraft();
  // A copy tidied for saving: name and brand trimmed, an empty abbreviation made from the name.
  SyncedProduct normalized() const;
  friend bool operator==(const SyncedProduct& a, const SyncedProduct& b);
};

// A customer (shop). Every field but `id` reads NULL as "".
struct SyncedCustomer {
  std::string id;
  std::string name;
  std::string area;
  std::string address;
  std::string phone;
  std::string contact;
  std::string pricingTierKey;  // pricing_tier_key
  std::string since;
  std::string routeId;  // route_id

  static SyncedCustomer fromCursor(const engine::SqlCursor& cursor);
  // A new customer for the editor: a fresh id, every text empty.
  static SyncedCustomer newDraft();
  friend bool operator==(const SyncedCustomer& a, const SyncedCustomer& b);
};

// A product category with its colour as OKLCH lightness, chroma and hue (NULL gives 0).
struct SyncedCategory {
  std::string id;
  std::string key;
  std::string name;
  double colorL = 0;  // color_l
  double colorC = 0;  // color_c
  double colorH = 0;  // color_h

  static SyncedCategory fromCursor(const engine::SqlCursor& cursor);
  // A new category for the editor: a fresh id, the key made from it, no name, the draft colour.
  static SyncedCategory newDraft();
  friend bool operator==(const SyncedCategory& a, const SyncedCategory& b);
};

// A pricing tier.
struct SyncedTier {
  std::string id;
  std::string key;
  std::string name;

  static SyncedTier fromCursor(const engine::SqlCursor& cursor);
  friend bool operator==(const SyncedTier& a, const SyncedTier& b);
};

// A delivery route.
struct SyncedRoute {
  std::string id;
  std::string name;

  static SyncedRoute fromCursor(const engine::SqlCursor& cursor);
  friend bool operator==(const SyncedRoute& a, const SyncedRoute& b);
};

// The store settings row, merged into the tenant settings by the application. Texts read NULL
// as "", numbers as 0, and the two receipt switches as on.
struct SyncedSettings {
  std::string id;
  std::string companyName;
  std::string logoPath;
  std::string contactEmail;
  std::string contactPhone;
  std::string businessAddress;
  std::string taxNumber;
  std::string defaultLocale;
  std::string defaultCurrency;
  std::string timezone;
  std::string receiptFooter;
  bool showReceiptName = true;  // true when the integer is not 0; NULL gives true
  bool showReceiptLogo = true;  // true when the integer is not 0; NULL gives true
  std::string orderNumberFormat;
  std::string paymentNumberFormat;
  double roundingIncrement = 0;
  std::string roundingMode;
  std::int64_t currencyDecimals = 0;

  static SyncedSettings fromCursor(const engine::SqlCursor& cursor);
  friend bool operator==(const SyncedSettings& a, const SyncedSettings& b);
};

}  // namespace dz::store

template <>
struct std::hash<dz::store::SyncedProduct> {
  std::size_t operator()(const dz::store::SyncedProduct& row) const;
};
template <>
struct std::hash<dz::store::SyncedCustomer> {
  std::size_t operator()(const dz::store::SyncedCustomer& row) const;
};
template <>
struct std::hash<dz::store::SyncedCategory> {
  std::size_t operator()(const dz::store::SyncedCategory& row) const;
};
template <>
struct std::hash<dz::store::SyncedTier> {
  std::size_t operator()(const dz::store::SyncedTier& row) const;
};
template <>
struct std::hash<dz::store::SyncedRoute> {
  std::size_t operator()(const dz::store::SyncedRoute& row) const;
};
template <>
struct std::hash<dz::store::SyncedSettings> {
  std::size_t operator()(const dz::store::SyncedSettings& row) const;
};
