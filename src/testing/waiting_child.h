#pragma once
// Other processes, for tests of what is told apart by a process id: a WaitingChild is a process
// that runs for as long as the object lives, and endedProcessId() names one that ran and has
// ended. The child only waits for its end of a pipe to close, so it is safe to start from a
// program that runs threads.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace dz::testing {

class WaitingChild {
 public:
  WaitingChild() {
    int ends[2];
    if (::pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    pid_ = ::fork();
    if (pid_ < 0) {
      const int error = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid_ == 0) {
      // The child keeps only its end of the pipe (the write ends of other children's pipes, held
      // on to, would keep them waiting) and reads until the writer has gone: this object's end.
      ::dup2(ends[0], 3);
      ::close_range(4, ~0U, 0);
      for (;;) {
        char byte;
        const auto n = ::read(3, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
      }
      ::_exit(0);
    }
    ::close(ends[0]);
    writeEnd_ = ends[1];
  }
  // Lets the child end, and reaps it: its id is then no running process's.
  ~WaitingChild() {
    ::close(writeEnd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  WaitingChild(const WaitingChild&) = delete;
  WaitingChild& operator=(const WaitingChild&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int writeEnd_ = -1;
};

// The id of a child process that has ended and been reaped. The system may give it to a new
// process again, but only after going through the rest of its ids.
inline pid_t endedProcessId() {
  const WaitingChild child;
  return child.pid();
}

}  // namespace dz::testing
