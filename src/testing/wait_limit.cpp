/*
 * Derives the tests' time limits from one base time and a scale factor, and polls a condition
 * against such a limit. The factor is read from the environment at each call, so a changed
 * variable counts from the next limit computed.
 */
#include "testing/wait_limit.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace dz::testing {

namespace {

constexpr std::chrono::milliseconds kBaseWaitLimit = std::chrono::minutes(2);

}  // namespace

int buildTimeoutScale() { return DZ_BUILD_TIMEOUT_SCALE; }

int timeoutScale() {
  const char* text = std::getenv("DZ_TEST_TIMEOUT_SCALE");
  if (text == nullptr) return buildTimeoutScale();
  char* end = nullptr;
  const long scale = std::strtol(text, &end, 10);
  // Anything but a whole number (empty, "x", "4x") leaves the build's factor; so does a smaller
  // one: the variable only ever stretches.
  if (end == text || *end != '\0' || scale <= buildTimeoutScale()) return buildTimeoutScale();
  return static_cast<int>(scale);
}

std::chrono::milliseconds waitLimit() { return kBaseWaitLimit * timeoutScale(); }

// With a factor of 4, 10 s becomes 40 s and loses to waitLimit()'s 480 s, while 10 min becomes 40
// min and wins.
std::chrono::milliseconds stretchedWaitLimit(std::chrono::milliseconds limit) {
  return std::max(limit * timeoutScale(), waitLimit());
}

std::string waitFailure(std::string_view what, std::chrono::milliseconds limit) {
  std::string text = "condition not reached within " + std::to_string(limit.count()) + " ms";
  if (!what.empty()) {
    text += ": ";
    text += what;
  }
  return text;
}

bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::string_view what, std::chrono::milliseconds limit,
               std::source_location where) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (step) step();
    if (done()) return true;
    // The clock is checked after done(), so even a zero limit gives the condition one look. A
    // `step` or `done` that blocks is not interrupted.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << waitFailure(what, limit);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace dz::testing
