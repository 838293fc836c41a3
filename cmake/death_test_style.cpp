// Built into every test program: death tests run in the "threadsafe" style, which starts a fresh
// copy of the program for each death test instead of forking the current process. Many test
// programs run pool threads (the database's blocking pool, Asio thread pools), and a fork taken
// while such threads hold locks can hang or die for the wrong reason. Setting the style once,
// before any test runs, keeps every test of a program on the same footing.
#include <gtest/gtest.h>

namespace {

class ThreadsafeDeathTests : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Registered during static initialisation; GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const kThreadsafeDeathTests =
    ::testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

}  // namespace
