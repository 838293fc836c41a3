/*
 * Writes categories with one statement per function inside a transaction the caller has opened, so
 * several calls can commit or fail together.
 */
#include "store/category_writes.h"

namespace dz::store {

void insertCategory(engine::Transaction& transaction, const SyncedCategory& category) {
  transaction.execute(
      "INSERT INTO commerce_categories (id, key, name, color_l, color_c, color_h) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {category.id, category.key, category.name, category.colorL, category.colorC,
       category.colorH});
}

// The placeholders are filled by position and the id belongs to WHERE, so it is bound last here,
// not first as in the insert. The key of the given category is ignored.
void updateCategory(engine::Transaction& transaction, const SyncedCategory& category) {
  transaction.execute(
      "UPDATE commerce_categories SET name = ?, color_l = ?, color_c = ?, color_h = ? "
      "WHERE id = ?",
      {category.name, category.colorL, category.colorC, category.colorH, category.id});
}

void deleteCategory(engine::Transaction& transaction, const std::string& categoryId) {
  transaction.execute("DELETE FROM commerce_categories WHERE id = ?", {categoryId});
}

}  // namespace dz::store
