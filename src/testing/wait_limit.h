#pragma once
// How long a test waits in real time for what the code under test does on other threads or in
// an event loop (a store call, a server's answer, a screen's animation), and the loop that waits.
// Every such wait has one limit, generous enough for the smallest machine that runs the suite
// beside its own parallel load and for a sanitizer build's slowdown: a wait returns the moment
// its condition holds, so the limit costs time only to a test that fails.
#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace dz::testing {

// How many times real-time limits are stretched: the build's own factor (4 under the address
// checker, 8 under the thread checker, whose code runs slower still, else 1), or
// DZ_TEST_TIMEOUT_SCALE from the environment when that is a larger whole number.
int buildTimeoutScale();
int timeoutScale();

// The real time a test gives a condition before it fails: two minutes, times timeoutScale().
std::chrono::milliseconds waitLimit();

// A limit a caller names itself (older waits name one), stretched by timeoutScale() and never
// shorter than waitLimit(): a named limit can only give the condition more time.
std::chrono::milliseconds stretchedWaitLimit(std::chrono::milliseconds limit);

// The failure of a wait that ran out: "condition not reached within <limit> ms", then ": " and
// `what` when it names the condition.
std::string waitFailure(std::string_view what, std::chrono::milliseconds limit);

// Calls `step` (the caller's work between two looks: run ready handlers, turn an event loop),
// then `done`, until `done` holds: true. After `limit` of real time, a test failure reported at
// `where` (by default the line that called) that names `what`, and false. Sleeps a millisecond
// between turns, so that other threads get the processor on a loaded machine.
bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::string_view what = {}, std::chrono::milliseconds limit = waitLimit(),
               std::source_location where = std::source_location::current());

}  // namespace dz::testing
