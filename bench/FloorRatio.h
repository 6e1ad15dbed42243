// A figure beside its floor, measured in the same run: after the usual table, one line per pair
//   ratio BM_HeavyFrame/BM_ClearFrame = 3.12x (32.1 ms / 10.3 ms)
// from the median wall time per iteration over the repetitions of each (one repetition unless
// --benchmark_repetitions says more; add --benchmark_enable_random_interleaving=true so a busy
// machine slows both sides alike). A pair with a side that did not run prints nothing.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rebound::bench {

struct FloorPair {
  std::string figure;  // benchmark function names, as BENCHMARK() registered them
  std::string floor;
};

class FloorRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit FloorRatioReporter(std::vector<FloorPair> pairs)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
        seconds_[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                       static_cast<double>(run.iterations));
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const FloorPair& p : pairs_) {
      const double figure = Median(p.figure), floor = Median(p.floor);
      if (figure <= 0 || floor <= 0) continue;
      std::printf("ratio %s/%s = %.2fx (%s / %s)\n", p.figure.c_str(), p.floor.c_str(), figure / floor,
                  Readable(figure).c_str(), Readable(floor).c_str());
    }
    std::fflush(stdout);
  }

 private:
  double Median(const std::string& name) {
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) return 0;
    std::vector<double>& v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  static std::string Readable(double s) {
    char buf[32];
    if (s >= 1e-3)
      std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
    else
      std::snprintf(buf, sizeof buf, "%.2f us", s * 1e6);
    return buf;
  }

  std::vector<FloorPair> pairs_;
  std::map<std::string, std::vector<double>> seconds_;
};

// BENCHMARK_MAIN's body with the ratios printed at the end; `argc`/`argv` as benchmark::Initialize
// leaves them (the caller may read its own options from what is left first).
inline int RunWithFloorRatios(int argc, char** argv, std::vector<FloorPair> pairs) {
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FloorRatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace rebound::bench
