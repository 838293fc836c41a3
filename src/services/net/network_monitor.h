#pragma once
// NetworkMonitor: whether the device can reach the network, offered twice: `reachable`, a
// published flag for the main executor, and `flag`, a lock-guarded copy for any thread.
//
// Both read true until the path source reports its first path. Each update sets the flag
// first, then posts the published value to the main executor, so a reader off the main thread
// never sees a change later than the main thread does. Every update is published, also when
// unchanged: observers that care drop repeats themselves. A post that runs after the monitor
// was destroyed does nothing.
//
// Create, start and destroy the monitor on the main executor.
#include <boost/asio/any_io_executor.hpp>

#include <memory>

#include "engine/async/published.h"
#include "platform/network_path.h"
#include "services/net/reachability_flag.h"

namespace dz::services {

class NetworkMonitor {
 public:
  NetworkMonitor(boost::asio::any_io_executor mainExecutor,
                 std::unique_ptr<platform::NetworkPathSource> source);
  ~NetworkMonitor();
  NetworkMonitor(const NetworkMonitor&) = delete;
  NetworkMonitor& operator=(const NetworkMonitor&) = delete;

  // Starts observing the path source. Call once.
  void start();

  // The published value; read and observed on the main executor only.
  const engine::Published<bool>& reachable() const { return published_->value; }

  // The copy for other threads; it outlives the monitor while anyone holds it.
  const std::shared_ptr<ReachabilityFlag>& flag() const { return flag_; }

 private:
  struct PublishedState {
    engine::Published<bool> value{true};
  };

  boost::asio::any_io_executor mainExecutor_;
  std::shared_ptr<PublishedState> published_ = std::make_shared<PublishedState>();
  std::shared_ptr<ReachabilityFlag> flag_ = std::make_shared<ReachabilityFlag>();
  std::unique_ptr<platform::NetworkPathSource> source_;
};

}  // namespace dz::services
