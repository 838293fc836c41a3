/*
 * Keeps the process-wide lists of products, categories and shops, each with an index for lookup by
 * id. The setters replace a list and its index together, while a single product can also be
 * overwritten or appended. The getters return references to the shared objects, so a later set or
 * upsert changes what a held reference shows and can invalidate pointers to list elements.
 */
#include "model/registries.h"

#include <utility>

namespace dz::model {
namespace {

// List and index each hold their own copy of a value, so a change has to be written to both.
template <typename Value>
struct Registry {
  std::vector<Value> list;
  TextMap<Value> index;
  std::uint64_t version = 0;
};

Registry<Product>& products() {
  static Registry<Product> registry;
  return registry;
}
Registry<Category>& categories() {
  static Registry<Category> registry;
  return registry;
}
Registry<Shop>& shops() {
  static Registry<Shop> registry;
  return registry;
}

// Stores the list and replaces the index as a whole; emplace keeps the first of equal keys.
template <typename Value, typename KeyOf>
void replace(Registry<Value>& registry, std::vector<Value> values, KeyOf keyOf) {
  // The index is filled before the values are moved into the list, because the move takes them out
  // of the vector being read.
  TextMap<Value> index;
  index.reserve(values.size());
  for (const auto& value : values) index.emplace(keyOf(value), value);
  registry.list = std::move(values);
  registry.index = std::move(index);
  ++registry.version;
}

}  // namespace

const std::vector<Product>& catalogProducts() { return products().list; }
const TextMap<Product>& catalogProductIndex() { return products().index; }
std::uint64_t catalogProductsVersion() { return products().version; }
const std::vector<Category>& catalogCategories() { return categories().list; }
const TextMap<Category>& catalogCategoryIndex() { return categories().index; }
const std::vector<Shop>& catalogShops() { return shops().list; }
const TextMap<Shop>& catalogShopIndex() { return shops().index; }

void setCatalogProducts(std::vector<Product> values) {
  replace(products(), std::move(values), [](const Product& p) { return p.productId; });
}

void setCatalogCategories(std::vector<Category> values) {
  replace(categories(), std::move(values), [](const Category& c) { return c.id; });
}

void setCatalogShops(std::vector<Shop> values) {
  replace(shops(), std::move(values), [](const Shop& s) { return s.id; });
}

void upsertCatalogProduct(const Product& product) {
  auto& registry = products();
  bool replaced = false;
  // The first match is overwritten where it stands, so an updated product keeps its place in the
  // list.
  for (auto& existing : registry.list) {
    if (canonicalEquals(existing.productId, product.productId)) {
      existing = product;
      replaced = true;
      break;
    }
  }
  if (!replaced) registry.list.push_back(product);
  // Unlike emplace, this overwrites an entry already stored under the id, which would otherwise
  // keep the old product.
  registry.index.insert_or_assign(product.productId, product);
  ++registry.version;
}

std::optional<Product> catalogProductByBarcode(std::string_view code) {
  const std::string wanted = trimWhitespaceAndNewlines(code);
  // Without this check a blank code would match the first product whose barcode is blank.
  if (wanted.empty()) return std::nullopt;
  for (const auto& product : products().list) {
    if (canonicalEquals(trimWhitespaceAndNewlines(product.barcode), wanted)) return product;
  }
  return std::nullopt;
}

}  // namespace dz::model
