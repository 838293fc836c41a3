#pragma once
// The process-wide catalogue registries: the products, categories and customers (shops) in
// display order, each with an index by id, for code that has no access to the application
// state (an order's subtotal, printing, the barcode scanner). The application state rewrites
// them whole whenever the synced tables change; they start empty and nothing clears them.
//
// Thread-safety: none. Every read and write happens on the main executor; code running
// anywhere else must not touch them. The containers returned live for the whole process; a
// write to a registry invalidates iterators and element references into it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/domain_types.h"
#include "model/unicode_text.h"

namespace dz::model {

// The products in the order last given, and the index by productId.
const std::vector<Product>& catalogProducts();
const TextMap<Product>& catalogProductIndex();
// Counts the writes of the products registry: what is made from its prices is current while
// the version it was made at is.
std::uint64_t catalogProductsVersion();

// The categories in the order last given, and the index by id.
const std::vector<Category>& catalogCategories();
const TextMap<Category>& catalogCategoryIndex();

// The shops in the order last given (without orders or payments), and the index by id.
const std::vector<Shop>& catalogShops();
const TextMap<Shop>& catalogShopIndex();

// Replace the list unchanged and rebuild its index. When two elements share a key, the first
// in the list is indexed and the later one is only in the list.
void setCatalogProducts(std::vector<Product> products);
void setCatalogCategories(std::vector<Category> categories);
void setCatalogShops(std::vector<Shop> shops);

// Replaces the first product with the same productId in place, or appends the product; then
// indexes it under its productId, replacing any entry.
void upsertCatalogProduct(const Product& product);

// The first product whose barcode, trimmed of white space and line breaks, equals the code
// trimmed the same way. nullopt when the trimmed code is empty or nothing matches.
std::optional<Product> catalogProductByBarcode(std::string_view code);

}  // namespace dz::model
