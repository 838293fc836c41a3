#pragma once
// Table-update notifications: after every write lease, while it still holds the write
// connection, the pool asks the sync core which tables the lease changed and broadcasts that
// set of names to every listener (watched queries, the sync client's upload trigger). The names
// are SQLite table names as the core reports them, internal ones such as "ks_crud" included.
//
// Reading the record never fails the write that preceded it: a failure is logged as the
// warning "Could not read affected tables" (tag "NativeConnectionPool") and nothing is
// published for that lease.
#include <functional>
#include <set>
#include <string>

#include "engine/db/native_connection_lease.h"
#include "engine/log/logger.h"

namespace dz::engine {

// The tables one write lease changed.
using TableNames = std::set<std::string>;

// Reads and clears the core's record of changed tables on the write connection `writer` and
// passes a non-empty set to `publish`. Must run on the thread that holds the write lease.
void readAffectedTables(const NativeConnectionLease& writer,
                        const std::function<void(const TableNames&)>& publish,
                        LoggerProtocol& logger);

}  // namespace dz::engine
