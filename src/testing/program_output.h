#pragma once
// Runs a helper program of a test (pdfinfo, qpdf) to its end and collects what it prints.
//
// Started with posix_spawn rather than QProcess: Qt starts a process with vfork semantics, so
// the child takes its first steps inside this process's memory, and under the thread sanitizer
// those steps change the checker's record of this process (it then ignores the calling thread's
// locks, or takes the process for a forked child and ends it at its next thread start).
// posix_spawn's child calls nothing the checker intercepts before it runs the program.
#include <optional>
#include <string>
#include <vector>

namespace dz::testing {

struct ProgramOutput {
  int exitCode = -1;
  std::string out;  // its standard output
};

// Runs `arguments[0]` (looked up in PATH) with the rest as its arguments. nullopt when it
// cannot be started or does not exit by itself (a signal ends it).
std::optional<ProgramOutput> runProgram(const std::vector<std::string>& arguments);

}  // namespace dz::testing
