/*
 * Reads and writes one-time markers as rows of `_meta`, where the presence of a key is the whole
 * answer.
 */
#include "store/meta_flags.h"

#include <string>

#include "model/identifiers.h"

namespace dz::store {

bool metaFlagIsSet(engine::ConnectionContext& context, std::string_view key) {
  return context
      .getOptional("SELECT 1 FROM _meta WHERE key = '" + std::string(key) + "' LIMIT 1",
                   [](const engine::SqlCursor&) { return true; })
      .has_value();
}

// Inserts without looking for an existing row; metaFlagIsSet stops at the first match.
void setMetaFlag(engine::Transaction& transaction, std::string_view key) {
  transaction.execute(
      "INSERT INTO _meta (id, key, value) VALUES (?, '" + std::string(key) + "', '1')",
      {model::uuidV7String()});
}

}  // namespace dz::store
