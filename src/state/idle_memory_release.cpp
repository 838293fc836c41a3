#include "state/idle_memory_release.h"

#include <atomic>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dz::state {

namespace asio = boost::asio;

void configureAllocatorForRelease() {
#ifdef __GLIBC__
  // Setting either limit also stops glibc from raising them as large blocks are freed.
  constexpr int kOwnMappingBytes = 1 << 20;
  constexpr int kTrimBytes = 128 << 10;
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimBytes);
#endif
}

struct IdleMemoryRelease::Shared {
  Shared(const asio::any_io_executor& executor, std::chrono::milliseconds quiet)
      : strand(asio::make_strand(executor)), timer(strand), quiet(quiet) {}

  asio::strand<asio::any_io_executor> strand;
  asio::steady_timer timer;  // touched on the strand only
  const std::chrono::milliseconds quiet;
  std::atomic<int> releases{0};
};

IdleMemoryRelease::IdleMemoryRelease(const asio::any_io_executor& executor,
                                     std::chrono::milliseconds quiet)
    : shared_(std::make_shared<Shared>(executor, quiet)) {}

void IdleMemoryRelease::schedule() const {
  asio::post(shared_->strand, [shared = shared_] {
    // Moving the expiry cancels the wait that was pending: only the last call releases.
    shared->timer.expires_after(shared->quiet);
    shared->timer.async_wait(
        asio::bind_executor(shared->strand, [weak = std::weak_ptr<Shared>(shared)](
                                                const boost::system::error_code& error) {
          const auto shared = weak.lock();
          if (error || !shared) return;
#ifdef __GLIBC__
          malloc_trim(0);
#endif
          ++shared->releases;
        }));
  });
}

int IdleMemoryRelease::releases() const { return shared_->releases.load(); }

}  // namespace dz::state
