#pragma once
// Sets the device's zone (the TZ environment variable) for the life of the object, and puts
// back what was there. Test-only; not safe while another thread reads the environment.
#include <cstdlib>
#include <optional>
#include <string>

namespace dz::model::test {

class ScopedDeviceZone {
 public:
  explicit ScopedDeviceZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ScopedDeviceZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }
  ScopedDeviceZone(const ScopedDeviceZone&) = delete;
  ScopedDeviceZone& operator=(const ScopedDeviceZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace dz::model::test
