#pragma once
// ReachabilityFlag: the last known reachability, readable from any thread. It holds true until
// the network monitor reports its first path, so work that checks it early runs as if online.
#include <mutex>

namespace dz::services {

class ReachabilityFlag {
 public:
  bool get() const {
    std::lock_guard lock(lock_);
    return value_;
  }
  void set(bool value) {
    std::lock_guard lock(lock_);
    value_ = value;
  }

 private:
  mutable std::mutex lock_;
  bool value_ = true;
};

}  // namespace dz::services
