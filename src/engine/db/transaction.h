#pragma once
// Transaction: the context a transaction's work receives. It offers the statement operations of
// ConnectionContext and nothing more, so the work cannot open another lease or transaction.
//
// runTransaction runs the steps every multi-statement write of the system uses:
// "BEGIN IMMEDIATE" (so the transaction takes SQLite's write lock at once, never halfway),
// the work, then "COMMIT", or "ROLLBACK" when the work fails.
//
// Same thread rules as the context it runs on (see connection_context.h).
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/db/connection_context.h"

namespace dz::engine {

class Transaction : public ConnectionContext {};

// A transaction over a lease context: every operation goes to that context unchanged, so the
// context's thread check guards the transaction's statements too.
class TransactionImpl final : public Transaction {
 public:
  explicit TransactionImpl(ConnectionContext& inner) : inner_(inner) {}

  std::int64_t execute(const std::string& sql, const SqlParameters& parameters = {}) override {
    return inner_.execute(sql, parameters);
  }

 protected:
  void query(const std::string& sql, const SqlParameters& parameters,
             const std::function<void(NativeStatementIterator&)>& body) override {
    inner_.query(sql, parameters, body);
  }

 private:
  ConnectionContext& inner_;
};

// Runs `callback(transaction)` inside "BEGIN IMMEDIATE" … "COMMIT" on `context` and returns
// what the callback returns.
// - "BEGIN IMMEDIATE" fails: its error is thrown; the callback does not run.
// - The callback throws: "ROLLBACK" runs and the callback's error is thrown, even when the
//   rollback fails too.
// - "COMMIT" fails: the callback's result is discarded, "ROLLBACK" runs and the commit's error
//   is thrown.
// The caller always receives the first error, never the rollback's.
template <typename Callback>
auto runTransaction(ConnectionContext& context, Callback&& callback)
    -> std::invoke_result_t<Callback&, Transaction&> {
  using Result = std::invoke_result_t<Callback&, Transaction&>;
  const auto rollback = [&context] {
    try {
      context.execute("ROLLBACK");
    } catch (...) {
      // The first error is the one the caller needs; a failed rollback adds nothing to it.
    }
  };

  context.execute("BEGIN IMMEDIATE");
  TransactionImpl transaction(context);
  auto commit = [&] {
    try {
      context.execute("COMMIT");
    } catch (...) {
      rollback();
      throw;
    }
  };
  if constexpr (std::is_void_v<Result>) {
    try {
      std::invoke(callback, static_cast<Transaction&>(transaction));
    } catch (...) {
      rollback();
      throw;
    }
    commit();
  } else {
    std::optional<Result> result;
    try {
      result.emplace(std::invoke(callback, static_cast<Transaction&>(transaction)));
    } catch (...) {
      rollback();
      throw;
    }
    commit();
    return std::move(*result);
  }
}

}  // namespace dz::engine
