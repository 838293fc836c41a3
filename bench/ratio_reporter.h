#pragma once
// A console reporter that also keeps the mean real time per iteration of every benchmark run,
// so a program can print how one benchmark compares with its baseline once all have run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace dz::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        meanSeconds[run.benchmark_name()] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "<title>: <ratio> (<name> <time> us, <baseline name> <time> us)" when both
  // benchmarks ran; nothing otherwise.
  void printRatio(const char* title, const std::string& benchmark, const char* name,
                  const std::string& baseline, const char* baselineName) const {
    const auto measured = meanSeconds.find(benchmark);
    const auto plain = meanSeconds.find(baseline);
    if (measured == meanSeconds.end() || plain == meanSeconds.end() || plain->second <= 0) return;
    std::printf("%s: %.2f (%s %.1f us, %s %.1f us)\n", title, measured->second / plain->second,
                name, measured->second * 1e6, baselineName, plain->second * 1e6);
  }

  std::map<std::string, double> meanSeconds;
};

}  // namespace dz::bench
