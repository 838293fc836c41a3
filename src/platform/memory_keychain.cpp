/*
 * Keeps the items in one ordered map keyed by the pair of service and account. Each method holds
 * the same mutex for its whole run and hands out copies, so results stay valid after later
 * changes.
 */
#include "platform/memory_keychain.h"

namespace dz::platform {
namespace {

std::pair<std::string, std::string> keyOf(std::string_view service, std::string_view account) {
  return {std::string(service), std::string(account)};
}

}  // namespace

std::vector<std::string> MemoryKeychain::accounts(std::string_view service) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  // The map sorts by service, then account, so the accounts come out in ascending order without
  // repeats.
  for (const auto& [key, data] : items_) {
    if (key.first == service) result.push_back(key.second);
  }
  return result;
}

std::optional<std::vector<std::uint8_t>> MemoryKeychain::get(std::string_view service,
                                                             std::string_view account) const {
  std::lock_guard lock(mutex_);
  const auto found = items_.find(keyOf(service, account));
  if (found == items_.end()) return std::nullopt;
  return found->second;
}

void MemoryKeychain::set(std::string_view service, std::string_view account,
                         const std::vector<std::uint8_t>& data) {
  std::lock_guard lock(mutex_);
  items_[keyOf(service, account)] = data;
}

void MemoryKeychain::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(mutex_);
  // Erasing by key does nothing when the key is absent.
  items_.erase(keyOf(service, account));
}

std::size_t MemoryKeychain::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace dz::platform
