#pragma once
// BackgroundWork: fire-and-forget jobs on the blocking pool (cache writes, clean-ups) that the
// caller does not wait for, counted so that the owner can wait until they are done before it
// goes away or before a test looks at the files. Thread-safe.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace dz::services {

class BackgroundWork {
 public:
  BackgroundWork() = default;
  // Waits for the jobs still running.
  ~BackgroundWork() { wait(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs `job` on the blocking pool. The job must not throw.
  void start(std::function<void()> job);

  // Blocks until every job started so far has ended.
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace dz::services
