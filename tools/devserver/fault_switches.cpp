/*
 * Keeps at most one armed fault per route family, in a map guarded by one mutex. Setting a family
 * again replaces its fault and count, and take() both reads the fault and counts the request down.
 * The name table serves the conversions in both directions, so a new fault needs a row there to be
 * parsed or printed.
 */
#include "devserver/fault_switches.h"

#include <array>
#include <utility>

namespace dz::devserver {
namespace {

constexpr std::array<std::pair<Fault, const char*>, 11> kNames{{
    {Fault::unauthorizedNdjson, "unauthorized_ndjson"},
    {Fault::unauthorizedJson, "unauthorized_json"},
    {Fault::wrongContentType, "wrong_content_type"},
    {Fault::serverError, "server_error"},
    {Fault::malformedLine, "malformed_line"},
    {Fault::dropStream, "drop_stream"},
    {Fault::notFound, "not_found"},
    {Fault::opError, "op_error"},
    {Fault::opDenied, "op_denied"},
    {Fault::editWindowClosed, "edit_window_closed"},
    {Fault::applyThenDrop, "apply_then_drop"},
}};

}  // namespace

std::string toString(Fault fault) {
  for (const auto& [value, name] : kNames) {
    if (value == fault) return name;
  }
  return {};
}

std::optional<Fault> parseFault(const std::string& text) {
  for (const auto& [value, name] : kNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

void FaultSwitches::set(const std::string& family, Fault fault, int times) {
  std::lock_guard lock(mutex_);
  if (times == 0) {
    armed_.erase(family);
  } else {
    armed_[family] = Armed{fault, times};
  }
}

void FaultSwitches::clear(const std::string& family) {
  std::lock_guard lock(mutex_);
  armed_.erase(family);
}

void FaultSwitches::clearAll() {
  std::lock_guard lock(mutex_);
  armed_.clear();
}

std::optional<Fault> FaultSwitches::take(const std::string& family) {
  std::lock_guard lock(mutex_);
  auto found = armed_.find(family);
  if (found == armed_.end()) return std::nullopt;
  const Fault fault = found->second.fault;
  // Only a positive count runs down. With a count of 2, the first take leaves 1 and the second
  // reaches 0 and erases the entry, yet still returns the fault, which was copied out beforehand.
  if (found->second.remaining > 0 && --found->second.remaining == 0) armed_.erase(found);
  return fault;
}

}  // namespace dz::devserver
