#pragma once
// The queries behind the watches of the reference data: customers, the product catalogue with
// price and stock, the inventory cache, stock locations, open lots, categories, pricing tiers,
// routes and the store settings row. None takes parameters; text ordering is SQLite's binary
// collation.
namespace dz::store {

// Customers by name; rows map to SyncedCustomer.
extern const char* const kCustomersSql;

// Products by name, each with the price, minimum price and id of its lowest-id price row, the
// id of its lowest-id inventory-cache row, its stock summed over every location (0 without
// cache rows) and a NULL reorder point. Reads commerce_products, commerce_product_prices and
// commerce_inventory; rows map to SyncedProduct.
extern const char* const kProductsSql;

// Every inventory-cache row, in the order SQLite returns them; rows map to InventoryCacheRow.
extern const char* const kInventorySql;

// Stock locations by name; rows map to SyncedLocation.
extern const char* const kLocationsSql;

// Lots that still hold units, oldest first within each product and location; rows map to
// InventoryLotRow.
extern const char* const kLotsSql;

// Categories by name; rows map to SyncedCategory.
extern const char* const kCategoriesSql;

// Pricing tiers by name; rows map to SyncedTier.
extern const char* const kPricingTiersSql;

// Routes by name; rows map to SyncedRoute.
extern const char* const kRoutesSql;

// The store settings row (at most one); rows map to SyncedSettings.
extern const char* const kSettingsSql;

}  // namespace dz::store
