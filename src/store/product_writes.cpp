/*
 * Saves and deletes products together with the rows that hang on them: the price and the cached
 * stock. saveProduct writes the product row, then brings the price down to one row, then merges
 * duplicate stock rows at the given location, all on the caller's transaction. Where several rows
 * exist for what should be one, the lowest id is kept, so repeated saves settle on the same row.
 */
#include "store/product_writes.h"

#include <cstdint>
#include <optional>

#include "model/identifiers.h"
#include "store/commerce_store_error.h"

namespace dz::store {
namespace {

std::string idColumn(const engine::SqlCursor& cursor) { return cursor.getString("id"); }

// `isNew` alone decides between insert and update; the table is not consulted. An update for an id
// without a row changes nothing and raises no error, so the caller has to know which case it has.
void writeProductRow(engine::Transaction& transaction, const SyncedProduct& product,
                     bool isNew) {
  if (isNew) {
    transaction.execute(
        "INSERT INTO commerce_products\n"
        "    (id, name, brand, category_key, packaging, unit, abbr, barcode)\n"
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {product.id, product.name, product.brand, product.categoryKey, product.pack,
         product.unit, product.abbr, product.barcode});
  } else {
    transaction.execute(
        "UPDATE commerce_products SET\n"
        "    name = ?, brand = ?, category_key = ?, packaging = ?, unit = ?, abbr = ?, "
        "barcode = ?\n"
        "WHERE id = ?",
        {product.name, product.brand, product.categoryKey, product.pack, product.unit,
         product.abbr, product.barcode, product.id});
  }
}

// Keeps exactly one price row for the product, carrying its price.
void writePrice(engine::Transaction& transaction, const SyncedProduct& product) {
  const std::optional<std::string> priceId = transaction.getOptional(
      "SELECT id FROM commerce_product_prices WHERE product_id = ? ORDER BY id LIMIT 1",
      {product.id}, idColumn);
  if (priceId) {
    transaction.execute("UPDATE commerce_product_prices SET price = ? WHERE id = ?",
                        {product.price, *priceId});
    // Removes any further price rows, which would otherwise keep an outdated price beside the new
    // one.
    transaction.execute("DELETE FROM commerce_product_prices WHERE product_id = ? AND id != ?",
                        {product.id, *priceId});
  } else {
    transaction.execute(
        "INSERT INTO commerce_product_prices (id, product_id, price) VALUES (?, ?, ?)",
        {model::uuidV7String(), product.id, product.price});
  }
}

// Merges the product's cache rows at the location into the lowest-id one. The stock at a
// location is the sum of its rows, so the kept row takes over the others' quantities before
// they go; dropping them would silently change the stock.
void foldInventoryRows(engine::Transaction& transaction, const std::string& productId,
                       const std::string& locationId) {
  const std::optional<std::string> keptId = transaction.getOptional(
      "SELECT id FROM commerce_inventory WHERE product_id = ? AND location_id = ? "
      "ORDER BY id LIMIT 1",
      {productId, locationId}, idColumn);
  // The product has no stock row at this location, and none is created here.
  if (!keptId) return;

  struct Others {
    std::int64_t rows = 0;
    std::int64_t qty = 0;
  };
  // Count and sum are both needed: rows whose quantities add up to 0 must still be deleted.
  // COALESCE covers rows that hold only NULL quantities, for which SUM gives NULL.
  const Others others = transaction.get(
      "SELECT count(*) AS n, COALESCE(SUM(qty), 0) AS total FROM commerce_inventory\n"
      "WHERE product_id = ? AND location_id = ? AND id != ?",
      {productId, locationId, *keptId}, [](const engine::SqlCursor& cursor) {
        return Others{cursor.getInt64("n"), cursor.getInt64("total")};
      });
  if (others.rows == 0) return;
  // Unchanged rows are not rewritten, so that no empty change is queued for upload.
  if (others.qty != 0) {
    // For rows a = 4, b = 3 and c = 2, a is kept, the others total 5, and a becomes 9 before b and
    // c are deleted. COALESCE matters when the kept quantity is NULL, since NULL + 5 would stay
    // NULL and lose the stock.
    transaction.execute("UPDATE commerce_inventory SET qty = COALESCE(qty, 0) + ? WHERE id = ?",
                        {others.qty, *keptId});
  }
  transaction.execute(
      "DELETE FROM commerce_inventory WHERE product_id = ? AND location_id = ? AND id != ?",
      {productId, locationId, *keptId});
}

}  // namespace

void saveProduct(engine::Transaction& transaction, const SyncedProduct& product, bool isNew,
                 const std::string& locationId) {
  writeProductRow(transaction, product, isNew);
  writePrice(transaction, product);
  // Thrown after the product and price have been written, so the caller must let the error end the
  // transaction for those writes to be undone.
  if (locationId.empty()) throw CommerceStoreError::missingBoundLocation();
  foldInventoryRows(transaction, product.id, locationId);
}

// Removes the stock rows of every location, not just one as in saveProduct. The dependent rows go
// before the product itself, and an unknown id deletes nothing.
void deleteProduct(engine::Transaction& transaction, const std::string& productId) {
  transaction.execute("DELETE FROM commerce_inventory WHERE product_id = ?", {productId});
  transaction.execute("DELETE FROM commerce_product_prices WHERE product_id = ?", {productId});
  transaction.execute("DELETE FROM commerce_products WHERE id = ?", {productId});
}

}  // namespace dz::store
