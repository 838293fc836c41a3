#pragma once
// A keychain held in memory only, for tests and previews: it never fails and forgets everything
// when destroyed. Safe for concurrent use.
#include <map>
#include <mutex>
#include <utility>

#include "platform/keychain.h"

namespace dz::platform {

class MemoryKeychain : public Keychain {
 public:
  std::vector<std::string> accounts(std::string_view service) const override;
  std::optional<std::vector<std::uint8_t>> get(std::string_view service,
                                               std::string_view account) const override;
  void set(std::string_view service, std::string_view account,
           const std::vector<std::uint8_t>& data) override;
  void remove(std::string_view service, std::string_view account) override;

  // How many items the keychain holds, over all services.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>, std::less<>> items_;
};

}  // namespace dz::platform
