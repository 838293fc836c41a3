#pragma once
// A console reporter that also keeps the mean real time (and the mean CPU time of the measuring
// thread) per iteration of every benchmark run,
// so a program can print how one benchmark compares with its baseline once all have run; and
// runBenchmarks, the main() of such a program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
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
        meanCpuSeconds[run.benchmark_name()] =
            run.cpu_accumulated_time / static_cast<double>(run.iterations);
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
  // The mean CPU time of the benchmark's own thread per iteration.
  std::map<std::string, double> meanCpuSeconds;
};

// What a benchmark program's main() does: reads the command line (returning 1 for an argument
// it does not know), runs `prepare` (set-up that no measurement includes), runs the selected
// benchmarks through a RatioReporter, then `report` with it for the closing lines (the ratios
// against the baselines, an absolute figure). Returns main's exit status.
inline int runBenchmarks(int argc, char** argv,
                         const std::function<void(const RatioReporter&)>& report,
                         const std::function<void()>& prepare = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (prepare) prepare();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace dz::bench
