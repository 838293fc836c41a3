#include "services/media/background_work.h"

#include <boost/asio/post.hpp>

#include "engine/async/run_blocking.h"

namespace dz::services {

BackgroundWork::BackgroundWork() : strand_(boost::asio::make_strand(engine::blockingExecutor())) {}

void BackgroundWork::start(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  boost::asio::post(strand_, [this, job = std::move(job)] {
    job();
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  });
}

void BackgroundWork::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace dz::services
