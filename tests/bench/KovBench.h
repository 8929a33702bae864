#pragma once
// A small timing harness for the Windows benchmark programs (Google Benchmark
// is not built for mingw-w64). A benchmark sets up its scene, then times one
// operation per sample with the performance counter; the report gives the
// median, the minimum, the mean and the maximum of the samples. Nothing here
// asserts a time: figures are read by people.
#include <functional>
#include <string>
#include <vector>

namespace kovbench {

class TRun {
 public:
  TRun(int samples, int warmUp, double maxSeconds) : samples_(samples), warmUp_(warmUp), maxSeconds_(maxSeconds) {}
  // Times `operation` once per sample, after a few untimed calls that warm
  // caches. `prepare`, when given, runs untimed before every call (to reset
  // state the operation moves on, say). Sampling stops early, after at least
  // five samples, when the time budget is spent.
  void Measure(const std::function<void()>& operation, const std::function<void()>& prepare = {});
  // A line printed under the figures (what was measured, on what).
  void Note(const std::string& text);
  // Marks the run failed with a reason (the scene could not be set up).
  void Fail(const std::string& reason);
  // The untimed calls Measure makes first (a benchmark that keeps figures
  // of its own leaves theirs out).
  int WarmUpCalls() const { return warmUp_; }

 private:
  friend int RunMain(int argc, char** argv);
  int samples_, warmUp_;
  double maxSeconds_;
  std::vector<std::string> figures_, notes_;
  std::vector<double> medians_;
  bool failed_ = false;
};

using TBenchmarkFunction = void (*)(TRun&);
int Register(const char* name, TBenchmarkFunction function);
int RunMain(int argc, char** argv);

}  // namespace kovbench

#define KOV_BENCHMARK(function) \
  [[maybe_unused]] static const int kovBenchmark_##function = ::kovbench::Register(#function, function)
