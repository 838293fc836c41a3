#pragma once
// ReceiptSnapshot: the receipt of the order just placed, as the app state keeps it for the
// order-confirmed screen. It carries the same fields as the printed receipt, with the logo kept
// as the store logo's undecoded bytes; the printing layer thresholds it when it draws. A plain
// value, safe to copy between threads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/identifiers.h"

namespace dz::state {

struct ReceiptSnapshotLine {
  model::Uuid id{};
  std::string name;
  std::string pack;
  double unitPrice = 0;
  std::int64_t qty = 0;
  double lineTotal = 0;  // unitPrice × qty, before the line's own discount
  double discount = 0;

  friend bool operator==(const ReceiptSnapshotLine&, const ReceiptSnapshotLine&) = default;
};

struct ReceiptSnapshot {
  std::string workspaceName;
  std::string shopName;
  std::string repName;
  std::string dateText;
  std::string currency;
  std::vector<ReceiptSnapshotLine> lines;
  double subtotal = 0;
  double discount = 0;
  double total = 0;
  std::optional<std::string> footer;
  std::optional<std::string> logoBytes;  // the store logo as received; absent when not shown
  std::optional<std::string> orderNumber;
  std::optional<std::string> taxNumber;
  std::optional<std::string> businessAddress;

  friend bool operator==(const ReceiptSnapshot&, const ReceiptSnapshot&) = default;
};

}  // namespace dz::state
