/*
 * Builds a schema by moving each entry of the mixed list into the vector for its kind.
 */
#include "engine/db/schema.h"

namespace dz::engine {

Schema::Schema(std::vector<std::variant<Table, RawTable>> tables) {
  for (auto& table : tables) {
    if (auto* plain = std::get_if<Table>(&table)) {
      tables_.push_back(std::move(*plain));
    } else {
      // std::get throws on a wrong kind, so a third alternative would need its own branch.
      rawTables_.push_back(std::move(std::get<RawTable>(table)));
    }
  }
}

}  // namespace dz::engine
