#pragma once
// ConnectionContext: what a lease callback uses to run SQL on its leased connection: one
// statement at a time, to completion, with "?" parameters bound in order.
//
// ConnectionLeaseContext, the context the lease entry points hand out, is pinned to the thread
// that created it (the blocking-pool thread running the callback): used on any other thread,
// every operation fails with DarireruError::operationFailed "A ConnectionLeaseContext may not be
// used on multiple threads" and touches nothing. It lives exactly as long as its callback; a
// context kept beyond the callback must not be used.
//
// Every operation checks the thread, then converts the parameters (an unsupported value fails
// before anything runs), then runs the statement. SQLite failures throw DarireruError
// (sqliteError); a mapper's own error passes through unchanged. The statement is finalised on
// every path before the operation returns or throws.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/db/darireru_error.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/sql_cursor.h"
#include "engine/db/sql_parameters.h"

namespace dz::engine {

class TransactionImpl;

// The value a row mapper (a callable taking const SqlCursor&) returns.
template <typename Mapper>
using MapperResult = std::decay_t<std::invoke_result_t<Mapper&, const SqlCursor&>>;

class ConnectionContext {
 public:
  virtual ~ConnectionContext() = default;

  // Runs `sql` to completion and returns SQLite's change count of the connection afterwards:
  // the rows changed by the most recent insert, update or delete on it.
  virtual std::int64_t execute(const std::string& sql, const SqlParameters& parameters = {}) = 0;

  // The first row mapped, or nullopt when there is none; further rows are not read.
  template <typename Mapper>
  std::optional<MapperResult<Mapper>> getOptional(const std::string& sql,
                                                  const SqlParameters& parameters,
                                                  Mapper&& mapper) {
    std::optional<MapperResult<Mapper>> row;
    query(sql, parameters, [&](NativeStatementIterator& rows) { row = rows.nextMapped(mapper); });
    return row;
  }
  template <typename Mapper>
  std::optional<MapperResult<Mapper>> getOptional(const std::string& sql, Mapper&& mapper) {
    return getOptional(sql, {}, std::forward<Mapper>(mapper));
  }

  // Every row mapped, in the order SQLite returns them.
  template <typename Mapper>
  std::vector<MapperResult<Mapper>> getAll(const std::string& sql, const SqlParameters& parameters,
                                           Mapper&& mapper) {
    std::vector<MapperResult<Mapper>> rows;
    query(sql, parameters, [&](NativeStatementIterator& iterator) {
      while (auto row = iterator.nextMapped(mapper)) rows.push_back(std::move(*row));
    });
    return rows;
  }
  template <typename Mapper>
  std::vector<MapperResult<Mapper>> getAll(const std::string& sql, Mapper&& mapper) {
    return getAll(sql, {}, std::forward<Mapper>(mapper));
  }

  // The first row mapped. No row throws DarireruError::operationFailed "Expected <sql> to
  // return a row, but got an empty result set."
  template <typename Mapper>
  MapperResult<Mapper> get(const std::string& sql, const SqlParameters& parameters,
                           Mapper&& mapper) {
    auto row = getOptional(sql, parameters, std::forward<Mapper>(mapper));
    if (!row) throw emptyResultError(sql);
    return std::move(*row);
  }
  template <typename Mapper>
  MapperResult<Mapper> get(const std::string& sql, Mapper&& mapper) {
    return get(sql, {}, std::forward<Mapper>(mapper));
  }

 protected:
  // Runs `body` over the rows of `sql` (prepared and bound); the primitive the row operations
  // are built on.
  virtual void query(const std::string& sql, const SqlParameters& parameters,
                     const std::function<void(NativeStatementIterator&)>& body) = 0;

 private:
  friend class TransactionImpl;
  static DarireruError emptyResultError(const std::string& sql);
};

// The context of one lease, pinned to the thread that created it.
class ConnectionLeaseContext final : public ConnectionContext {
 public:
  explicit ConnectionLeaseContext(NativeConnectionLease lease)
      : lease_(lease), owningThread_(std::this_thread::get_id()) {}
  ConnectionLeaseContext(const ConnectionLeaseContext&) = delete;
  ConnectionLeaseContext& operator=(const ConnectionLeaseContext&) = delete;

  std::int64_t execute(const std::string& sql, const SqlParameters& parameters = {}) override;

 protected:
  void query(const std::string& sql, const SqlParameters& parameters,
             const std::function<void(NativeStatementIterator&)>& body) override;

 private:
  // The lease, after checking that the caller runs on the owning thread.
  const NativeConnectionLease& pinnedLease() const;

  NativeConnectionLease lease_;
  std::thread::id owningThread_;
};

// Runs `callback(context)` with a new context over `lease`, pinned to the calling thread, and
// returns what it returns (or throws what it throws). The context ends with the call.
template <typename Callback>
decltype(auto) withLeaseContext(const NativeConnectionLease& lease, Callback&& callback) {
  ConnectionLeaseContext context(lease);
  return std::invoke(std::forward<Callback>(callback), static_cast<ConnectionContext&>(context));
}

}  // namespace dz::engine
