#pragma once
// NetworkPathSource: the operating system's view of the network path, reduced to whether the
// current path is satisfied (can carry traffic). The Qt adapter watches QNetworkInformation;
// FakeNetworkPathSource lets tests play updates.
//
// start() installs the update callback and begins observing. The callback runs once for the
// first path after start and again on every change, always on the source's own serial context
// (never two calls at once). There is no stop: the source observes until it is destroyed, and
// no callback runs after its destruction has returned.
#include <functional>
#include <mutex>

namespace dz::platform {

class NetworkPathSource {
 public:
  virtual ~NetworkPathSource() = default;
  virtual void start(std::function<void(bool satisfied)> onUpdate) = 0;
};

// A source whose updates the test delivers, on the test's thread.
class FakeNetworkPathSource final : public NetworkPathSource {
 public:
  void start(std::function<void(bool satisfied)> onUpdate) override {
    std::lock_guard lock(mutex_);
    onUpdate_ = std::move(onUpdate);
  }
  // Calls the installed callback, if start() has run.
  void deliver(bool satisfied) {
    std::function<void(bool)> callback;
    {
      std::lock_guard lock(mutex_);
      callback = onUpdate_;
    }
    if (callback) callback(satisfied);
  }

 private:
  std::mutex mutex_;
  std::function<void(bool)> onUpdate_;
};

}  // namespace dz::platform
