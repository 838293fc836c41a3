#pragma once
// For the statement of a death test that checks things in its child process (one that changes
// what belongs to the whole process, such as its file size limit): a death test's child prints
// none of its failures, so this runs `body`, writes each failure it met to stderr, which the
// parent shows when the child's status is not the expected 0, and ends the process with status
// 0 when there was none, else 1. It ends the process at once, without the program's tear-down
// (static destructors would take a GUI test program's application object down after the
// thread data it needs), so `body` must leave nothing behind that only a destructor removes. Use
// as
//   EXPECT_EXIT(exitWithFailures([] { ... }), ::testing::ExitedWithCode(0), "");
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace dz::testing {

[[noreturn]] inline void exitWithFailures(const std::function<void()>& body) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  int failures = 0;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(i);
    if (!result.failed()) continue;
    ++failures;
    std::fprintf(stderr, "%s:%d: Failure\n%s\n",
                 result.file_name() != nullptr ? result.file_name() : "(unknown file)",
                 result.line_number(), result.message());
  }
  std::fflush(nullptr);
  std::_Exit(failures == 0 ? 0 : 1);
}

}  // namespace dz::testing
