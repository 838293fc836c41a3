/*
 * Posts jobs to one strand over the blocking pool, which keeps them in order, and counts them in
 * running_ so that wait() can sleep until none is left. run() passes through start() with a job
 * that also resumes its caller.
 */
#include "services/media/background_work.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/run_blocking.h"

namespace dz::services {

BackgroundWork::BackgroundWork() : strand_(boost::asio::make_strand(engine::blockingExecutor())) {}

void BackgroundWork::start(std::function<void()> job) {
  {
    // Counted before posting, so a wait() right after start() cannot miss the job.
    std::lock_guard lock(mutex_);
    ++running_;
  }
  boost::asio::post(strand_, [this, job = std::move(job)] {
    job();
    // Notifying under the lock keeps a waiting destructor from destroying idle_ during the call.
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  });
}

boost::asio::awaitable<void> BackgroundWork::run(std::function<void()> job) {
  auto initiate = [this, &job](auto handler) {
    // The caller's context waits for the hand-over before it may go, as with runBlocking.
    auto& tracker =
        engine::detail::BlockingWorkTracker::of(boost::asio::get_associated_executor(handler));
    tracker.begin();
    auto done = std::make_shared<engine::detail::Resumption<>>(std::move(handler));
    start([job = std::move(job), done, &tracker] {
      job();
      done->resume();
      tracker.end();
    });
  };
  co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void()>(
      initiate, boost::asio::use_awaitable);
}

void BackgroundWork::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace dz::services
