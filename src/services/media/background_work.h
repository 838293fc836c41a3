#pragma once
// BackgroundWork: fire-and-forget jobs on the blocking pool (cache writes, clean-ups) that the
// caller does not wait for, counted so that the owner can wait until they are done before it
// goes away or before a test looks at the files. Thread-safe.
//
// The jobs run one at a time, in the order they were started: a later job (the newer logo's
// write, an invalidation's removal) must never be overtaken by an earlier one that would put
// back or keep the older file.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/strand.hpp>

namespace dz::services {

class BackgroundWork {
 public:
  BackgroundWork();
  // Waits for the jobs still running.
  ~BackgroundWork() { wait(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs `job` on the blocking pool. The job must not throw.
  void start(std::function<void()> job);

  // Runs `job` as start() does, in its turn among the others, and resumes the caller on its own
  // executor once the job has ended. The job must not throw.
  boost::asio::awaitable<void> run(std::function<void()> job);

  // Blocks until every job started so far has ended.
  void wait();

 private:
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace dz::services
