#pragma once
// The triggers that queue local changes of a synced table in `ks_crud`. Each queued row holds
// the change as the entry JSON the upload side reads:
//   {"op": "PUT", "type": <synced name>, "id": <row id>, "data": {every declared column}}
//   {"op": "PATCH", "type": ..., "id": ..., "data": {the columns the UPDATE changed}}
//   {"op": "DELETE", "type": ..., "id": ...}
// plus "old" (previous values, when the table asks for them; on PATCH and DELETE) and "metadata"
// (the row's `_metadata` text, when the table tracks metadata and the text is not NULL; on PUT and
// PATCH). An insert-only table queues only its inserts; a table that ignores empty updates queues
// no PATCH for an UPDATE that changed no declared column.
//
// Each queued change of a table that is not insert-only also remembers the row (its synced name
// and id) in ks_updated_rows, where the next whole checkpoint finds the rows written locally.
//
// The triggers call functions the extension registers on every connection: ks_queueing()
// (false while queueing is switched off), ks_tx_id() (the transaction's `tx_id`), and
// ks_entry_value() and ks_changed_object() for the values they write (entry_value.h). Changing the
// id of a row of a synced table is refused, since no entry could express it.
#include <string>
#include <string_view>
#include <vector>

#include "sqlite_core/schema_definition.h"

namespace dz::core {

// Every trigger the core creates starts with this name.
inline constexpr std::string_view kTriggerPrefix = "ks_crud_";

// CREATE TRIGGER statements for `table`; none for a local-only table.
std::vector<std::string> crudTriggerStatements(const TableDefinition& table);

}  // namespace dz::core
