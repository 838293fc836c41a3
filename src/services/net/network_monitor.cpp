#include "services/net/network_monitor.h"

#include <boost/asio/post.hpp>

namespace dz::services {

NetworkMonitor::NetworkMonitor(boost::asio::any_io_executor mainExecutor,
                               std::unique_ptr<platform::NetworkPathSource> source)
    : mainExecutor_(std::move(mainExecutor)), source_(std::move(source)) {}

// The source goes first: once it is destroyed no update runs, so none can race the fields.
NetworkMonitor::~NetworkMonitor() { source_.reset(); }

void NetworkMonitor::start() {
  std::weak_ptr<PublishedState> published = published_;
  source_->start([flag = flag_, published, executor = mainExecutor_](bool satisfied) {
    flag->set(satisfied);
    boost::asio::post(executor, [published, satisfied] {
      if (auto state = published.lock()) state->value.set(satisfied);
    });
  });
}

}  // namespace dz::services
