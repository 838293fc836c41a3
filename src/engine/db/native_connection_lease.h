#pragma once
// NativeConnectionLease: what a lease callback gets to run SQL on one pooled connection. It
// owns nothing (the pool opens and closes the handle) and is valid only for the lease.
//
// Not thread-safe: the pool gives a connection to one lease at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <sqlite3.h>

#include "engine/db/darireru_data_type.h"
#include "engine/db/native_statement.h"

namespace dz::engine {

class NativeConnectionLease {
 public:
  // `statements`, when given, keeps the connection's compiled statements between runs; it
  // belongs to the connection and outlives the lease.
  explicit NativeConnectionLease(sqlite3* pointer, StatementCache* statements = nullptr)
      : pointer_(pointer), statements_(statements) {}

  sqlite3* pointer() const { return pointer_; }
  StatementCache* statements() const { return statements_; }

  // Runs the first statement of `sql` to completion (rows it yields are dropped) and returns
  // sqlite3_changes64 of the connection: the rows changed by the most recent completed insert,
  // update or delete on this connection, which for a SELECT is that of an earlier statement.
  // Throws DarireruError; the statement is finalised on every path.
  std::int64_t execute(std::string sql, const SqlParameterValues& parameters = {}) const;

  // Prepares and binds the first statement of `sql`, hands `body` an iterator over it and
  // returns the body's result (or throws its error). The statement is finalised before this
  // returns or throws.
  template <typename Body>
  auto query(std::string sql, const SqlParameterValues& parameters, Body&& body) const
      -> std::invoke_result_t<Body&, NativeStatementIterator&> {
    auto statement = NativeSqliteStatement::prepare(pointer_, std::move(sql), statements_);
    statement.bind(parameters);
    NativeStatementIterator iterator(statement);
    return std::invoke(body, iterator);
  }

 private:
  sqlite3* pointer_;
  StatementCache* statements_;
};

}  // namespace dz::engine
