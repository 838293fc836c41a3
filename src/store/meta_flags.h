#pragma once
// One-time flags in the local key–value table `_meta`: a flag is set when at least one row has
// its key; the value is not looked at. Keys are the store's own constants and are written into
// the statement text.
#include <string_view>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

inline constexpr std::string_view kSampleSeededFlag = "sample_seeded";
inline constexpr std::string_view kDemoHistoryPurgedFlag = "demo_history_purged";
inline constexpr std::string_view kPurchaseOpsPurgedFlag = "purchase_ops_purged";
inline constexpr std::string_view kLedgerMigratedFlag = "ledger_migrated";

// Whether flag `key` is set. A read; runs on any context.
bool metaFlagIsSet(engine::ConnectionContext& context, std::string_view key);

// Sets flag `key` (a new row, new id, value "1") inside the caller's write transaction.
void setMetaFlag(engine::Transaction& transaction, std::string_view key);

}  // namespace dz::store
