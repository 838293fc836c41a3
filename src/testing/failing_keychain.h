#pragma once
// A keychain whose writes, or all calls, fail with a status, over a real in-memory store: a
// store that cannot write but can still delete, as a device running out of space or a keyring
// that drops its connection between two calls does. For tests of code over platform::Keychain
// (header only: the test links dz_platform itself).
#include <cstdint>
#include <string>

#include "platform/memory_keychain.h"

namespace dz::testing {

class FailingKeychain : public platform::Keychain {
 public:
  using Bytes = std::vector<std::uint8_t>;

  std::vector<std::string> accounts(std::string_view service) const override {
    if (failAll) throw platform::KeychainStatusError(status, "listing fails");
    return inner.accounts(service);
  }
  std::optional<Bytes> get(std::string_view service, std::string_view account) const override {
    if (failAll || failReadsOf == service) {
      throw platform::KeychainStatusError(status, "reading fails");
    }
    return inner.get(service, account);
  }
  void set(std::string_view service, std::string_view account, const Bytes& data) override {
    if (failAll || failWritesTo == "*" || failWritesTo == service) {
      throw platform::KeychainStatusError(status, "writing fails");
    }
    inner.set(service, account, data);
  }
  void remove(std::string_view service, std::string_view account) override {
    if (failAll) throw platform::KeychainStatusError(status, "removing fails");
    inner.remove(service, account);
  }

  platform::MemoryKeychain inner;
  std::int32_t status = -34;
  bool failAll = false;
  std::string failWritesTo;  // a service, "*" for all, empty for none
  std::string failReadsOf;   // a service, empty for none
};

}  // namespace dz::testing
