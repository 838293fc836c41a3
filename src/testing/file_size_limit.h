#pragma once
// A disk that fills up, for tests: while a FileSizeLimit lives, the process cannot write any
// regular file past `bytes`. A write that reaches the limit writes what fits and the next one
// fails with EFBIG, as writes to a full disk fail with ENOSPC. SIGXFSZ, which would otherwise end
// the process at the limit, is ignored meanwhile. Both are the whole process's (every thread,
// every file, its standard streams too when they go to files), so use it in a process of its own,
// such as a death test's, and only around the writes meant to fail. The destructor puts the limit
// and the signal's disposition back.
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace dz::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &previousAction_) != 0) {
      throw std::system_error(errno, std::generic_category(), "sigaction(SIGXFSZ)");
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &previous_) == 0) {
      limit = previous_;
      limit.rlim_cur = static_cast<rlim_t>(bytes);
      if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) return;
    }
    const int error = errno;
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
    throw std::system_error(error, std::generic_category(), "setrlimit(RLIMIT_FSIZE)");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
};

}  // namespace dz::testing
