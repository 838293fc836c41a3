#pragma once
// A customer's running account: every delivered or confirmed order and every payment as a
// statement line with the balance after it, the balance owed, and the age of its unpaid part.
// The application state builds a Ledger whenever a customer screen needs one; these are the
// values it builds. Plain values; copies may go to any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/identifiers.h"

namespace dz::model {

// LedgerEntry::type of the two kinds of line.
inline constexpr const char* kLedgerOrderType = "order";
inline constexpr const char* kLedgerPaymentType = "payment";

// One statement line. `id`, `type`, `date`, `amount` and `ref` are fixed when the line is made;
// `count`, `method`, `pending` and `balAfter` may change (the builder fills the balances after
// sorting). Equality compares every field in order, the id included, so two builds of the
// same account never compare equal line by line; texts compare by canonical equivalence.
class LedgerEntry {
 public:
  // A line with a fresh random id.
  LedgerEntry(std::string type, std::string date, double amount, std::string ref,
              std::int64_t count = 0, std::string method = {}, bool pending = false,
              double balAfter = 0);

  const Uuid& id() const { return id_; }
  // kLedgerOrderType or kLedgerPaymentType.
  const std::string& type() const { return type_; }
  // The order's or payment's business date (day text).
  const std::string& date() const { return date_; }
  // An order's total or a payment's amount.
  double amount() const { return amount_; }
  // The display number; empty while it has none.
  const std::string& ref() const { return ref_; }

  // An order's total quantity; 0 for a payment.
  std::int64_t count() const { return count_; }
  void setCount(std::int64_t count) { count_ = count; }
  // A payment's method; empty for an order.
  const std::string& method() const { return method_; }
  void setMethod(std::string method) { method_ = std::move(method); }
  // The order's or payment's pending flag.
  bool pending() const { return pending_; }
  void setPending(bool pending) { pending_ = pending; }
  // The customer's balance right after this line.
  double balAfter() const { return balAfter_; }
  void setBalAfter(double balance) { balAfter_ = balance; }

  friend bool operator==(const LedgerEntry& a, const LedgerEntry& b);

 private:
  Uuid id_;
  std::string type_;
  std::string date_;
  double amount_;
  std::string ref_;
  std::int64_t count_;
  std::string method_;
  bool pending_;
  double balAfter_;
};

// The unpaid part of a balance by the age of the orders it comes from: at most 30 days old
// (future dates included), 31 to 60, 61 to 90, and more than 90.
struct Ageing {
  double b0 = 0;
  double b30 = 0;
  double b60 = 0;
  double b90 = 0;

  friend bool operator==(const Ageing&, const Ageing&) = default;
};

// One customer's account. `entries` run newest first (payments before orders on one date);
// `balance` is the orders less the payments (negative: a credit) and equals the first line's
// balAfter, or 0 without lines. No equality: its lines' ids differ between builds.
struct Ledger {
  std::vector<LedgerEntry> entries;
  double balance = 0;
  Ageing ageing;
};

}  // namespace dz::model

template <>
struct std::hash<dz::model::LedgerEntry> {
  std::size_t operator()(const dz::model::LedgerEntry& entry) const;
};
template <>
struct std::hash<dz::model::Ageing> {
  std::size_t operator()(const dz::model::Ageing& ageing) const;
};
