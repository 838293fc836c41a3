#pragma once
// Reading the platform's answer to a mutations upload: one result per operation, in answer
// order. Pure functions; safe from any thread.
//
// The answer is {"results": [{"op_id", "status", "reason"?, "error"?, "message"?}, ...]}.
// "error" and "denied" mark a rejected operation; any other status counts as accepted, and so
// does an operation without a result.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dz::services::connector {

// The text in a rejection's reason that says the order can no longer be edited.
inline constexpr std::string_view kEditWindowClosed = "order edit window has closed";

struct OpResultLine {
  std::string opId;
  std::string status;
  // The first string among "reason", "error" and "message"; empty when none is a string.
  std::string reason;

  bool rejected() const { return status == "error" || status == "denied"; }
  bool editWindowClosed() const {
    return rejected() && reason.find(kEditWindowClosed) != std::string::npos;
  }

  friend bool operator==(const OpResultLine&, const OpResultLine&) = default;
};

// The results of `body`, or nullopt when the body is not a JSON object with a "results" array
// (a captive portal's page, a truncated body): such an answer must not complete an upload. An
// element that is not an object, or lacks a string "op_id" or "status", is skipped on its own.
std::optional<std::vector<OpResultLine>> parseOpResults(std::string_view body);

// The op ids of the edit-window rejections among `results`, in answer order.
std::vector<std::string> editWindowClosedOps(const std::vector<OpResultLine>& results);

}  // namespace dz::services::connector
