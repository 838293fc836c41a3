/*
 * Checks how the scale variable and the build's factor combine into limits, and how pollUntil()
 * ends in success and in failure. The scale cases set the real environment variable through a
 * guard object that puts the old value back, and the failing waits are caught by GoogleTest's fake
 * reporter so that they do not fail the test itself.
 */
#include "testing/wait_limit.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace dz::testing {
namespace {

using namespace std::chrono_literals;

// Sets DZ_TEST_TIMEOUT_SCALE (or unsets it, for nullopt) for as long as it lives.
class ScaleVariable {
 public:
  explicit ScaleVariable(const std::optional<std::string>& value) {
    // The old value is copied into a string because the pointer from getenv() may not survive the
    // setenv() below.
    if (const char* old = std::getenv(kName)) previous_ = old;
    if (value) {
      ::setenv(kName, value->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ~ScaleVariable() {
    if (previous_) {
      ::setenv(kName, previous_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ScaleVariable(const ScaleVariable&) = delete;
  ScaleVariable& operator=(const ScaleVariable&) = delete;

 private:
  static constexpr const char* kName = "DZ_TEST_TIMEOUT_SCALE";
  std::optional<std::string> previous_;
};

// Text that is not a whole number, and numbers up to the build's factor, must give the build's
// factor; `build + 1` is the smallest value that wins. The "40" case holds as long as the build's
// factor is no more than 40.
TEST(WaitLimit, IsTwoMinutesStretchedByTheLargerOfTheBuildsScaleAndTheVariable) {
  const int build = buildTimeoutScale();
  EXPECT_GE(build, 1);
  const struct {
    std::optional<std::string> variable;
    int scale;
  } cases[] = {
      {std::nullopt, build}, {"", build},   {"x", build},    {"4x", build}, {"-3", build},
      {"0", build},          {"1", build},  {"40", 40},
      {std::to_string(build + 1), build + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    const ScaleVariable variable(c.variable);
    EXPECT_EQ(timeoutScale(), c.scale);
    EXPECT_EQ(waitLimit(), 120s * c.scale);
    // A limit a caller names only ever lengthens the wait.
    EXPECT_EQ(stretchedWaitLimit(10s), 120s * c.scale);
    // 10 min is above the two-minute base, so the named limit wins at every scale; the 10 s above
    // loses at every scale.
    EXPECT_EQ(stretchedWaitLimit(10min), 10min * c.scale);
  }
}

// pollUntil() runs the step before each look, so the looks see 1, 2 and 3 steps, and the third one
// ends the wait.
TEST(WaitLimit, AWaitReturnsAtTheTurnItsConditionHolds) {
  int steps = 0;
  int looks = 0;
  EXPECT_TRUE(pollUntil(
      [&] {
        ++looks;
        return steps == 3;
      },
      [&] { ++steps; }));
  // Each look follows a step, and the wait ends at the first look that finds it done.
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(looks, 3);
}

TEST(WaitLimit, AWaitThatRunsOutFailsAtItsCallerNamingItsCondition) {
  struct Case {
    const char* what;
    const char* message;
  };
  for (const Case c : {Case{"the printer is ready", "condition not reached within 20 ms: "
                                                    "the printer is ready"},
                       Case{"", "condition not reached within 20 ms"}}) {
    SCOPED_TRACE(c.what);
    ::testing::TestPartResultArray failures;
    bool reached = true;
    int line = 0;
    {
      // The reporter lives only in this block. The expectations after it must report to the real
      // one, or their failures would land in `failures` unseen.
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The pollUntil() call must stay on the very next line: its default source location is the
      // line of the call, which is compared with `line` below.
      line = __LINE__ + 1;
      reached = pollUntil([] { return false; }, nullptr, c.what, 20ms);
    }
    EXPECT_FALSE(reached);
    // This one is an ASSERT because the lookup of result 0 below needs an entry to exist.
    ASSERT_EQ(failures.size(), 1);
    const ::testing::TestPartResult& failure = failures.GetTestPartResult(0);
    EXPECT_TRUE(failure.nonfatally_failed());
    // The failure's own line (after GoogleTest's "Failed", before any trace).
    std::string message = failure.message();
    // 7 is the length of "Failed\n". Cutting at the next newline then drops the trace text that
    // SCOPED_TRACE adds.
    if (message.rfind("Failed\n", 0) == 0) message.erase(0, 7);
    EXPECT_EQ(message.substr(0, message.find('\n')), c.message);
    EXPECT_EQ(failure.line_number(), line);
    EXPECT_EQ(std::string(failure.file_name()), std::string(__FILE__));
  }
}

}  // namespace
}  // namespace dz::testing
