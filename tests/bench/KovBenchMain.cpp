// The harness behind KOV_BENCHMARK and the programs' entry point:
//   NAME_bench [--filter=TEXT] [--samples=N] [--warmup=N] [--max-seconds=S] [--list]
#include "bench/KovBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "rtl/SysUtils.h"

namespace kovbench {
namespace {

// Only the pointer to the name is kept, so it must outlive the run; KOV_BENCHMARK passes a string
// literal.
struct TEntry {
  const char* Name;
  TBenchmarkFunction Function;
};

// The list is a local static because KOV_BENCHMARK registers during static initialisation, whose
// order across source files is not fixed. It is built on the first call, whichever file makes it.
std::vector<TEntry>& Registry() {
  static std::vector<TEntry> entries;
  return entries;
}

double Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart);
}

double TicksPerSecond() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(f.QuadPart);
}

// Picks the unit by size and pads to 12 characters to fit the table's columns: 0.0025 becomes "
// 2.500 ms".
std::string Duration(double seconds) {
  char buf[32];
  if (seconds >= 1)
    snprintf(buf, sizeof buf, "%9.3f s ", seconds);
  else if (seconds >= 1e-3)
    snprintf(buf, sizeof buf, "%9.3f ms", seconds * 1e3);
  else
    snprintf(buf, sizeof buf, "%9.3f us", seconds * 1e6);
  return buf;
}

// The value of "--name=value" in `arg`, or nullptr.
const char* Option(const char* arg, const char* name) {
  size_t n = strlen(name);
  // The '=' must follow the name directly, so "--samplesX=3" is no match. For "--samples=50" the
  // name has 7 characters, '=' is at index 9 and the value starts at 10.
  if (strncmp(arg, "--", 2) != 0 || strncmp(arg + 2, name, n) != 0 || arg[2 + n] != '=') return nullptr;
  return arg + 3 + n;
}

}  // namespace

// Returns a value only so that the macro can call it from the initialiser of a static constant.
int Register(const char* name, TBenchmarkFunction function) {
  Registry().push_back({name, function});
  return static_cast<int>(Registry().size());
}

void TRun::Measure(const std::function<void()>& operation, const std::function<void()>& prepare) {
  for (int i = 0; i < warmUp_; ++i) {
    if (prepare) prepare();
    operation();
  }
  const double perSecond = TicksPerSecond();
  std::vector<double> times;
  times.reserve(static_cast<size_t>(samples_));
  // The budget starts after the warm-up but includes the time spent in prepare. It is checked only
  // between samples, so a long operation can overrun it.
  const double budgetEnd = Ticks() + maxSeconds_ * perSecond;
  while (static_cast<int>(times.size()) < samples_) {
    if (prepare) prepare();
    double start = Ticks();
    operation();
    double end = Ticks();
    times.push_back((end - start) / perSecond);
    // A budget of 0 still gives five samples, while --samples=3 ends at three through the loop
    // condition.
    if (times.size() >= 5 && end > budgetEnd) break;
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  // RunMain raises the sample count to at least 1, so n is not 0 here. Five samples take index 2;
  // six take the mean of indexes 2 and 3.
  double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  double mean = 0;
  for (double t : sorted) mean += t;
  mean /= static_cast<double>(n);
  char head[64];
  snprintf(head, sizeof head, "%8zu", n);
  // Medians and figures are added in pairs; RunMain relies on this when it reads the first median
  // after checking only figures_.
  medians_.push_back(median);
  figures_.push_back(std::string(head) + "  " + Duration(median) + "  " + Duration(sorted.front()) + "  " +
                     Duration(mean) + "  " + Duration(sorted.back()));
}

void TRun::Note(const std::string& text) { notes_.push_back(text); }

// Does not leave the benchmark function, which has to return by itself. RunMain finds the reason
// again by the "failed: " prefix, so both places must use the same text.
void TRun::Fail(const std::string& reason) {
  notes_.push_back("failed: " + reason);
  failed_ = true;
}

int RunMain(int argc, char** argv) {
  std::string filter;
  int samples = 200, warmUp = 5;
  double maxSeconds = 20;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const char* v;
    if ((v = Option(argv[i], "filter"))) filter = v;
    else if ((v = Option(argv[i], "samples"))) samples = std::max(1, atoi(v));
    else if ((v = Option(argv[i], "warmup"))) warmUp = std::max(0, atoi(v));
    else if ((v = Option(argv[i], "max-seconds"))) maxSeconds = std::max(0.0, atof(v));
    else if (strcmp(argv[i], "--list") == 0) list = true;
    else {
      fprintf(stderr, "unknown argument %s\nusage: %s [--filter=TEXT] [--samples=N] [--warmup=N] "
                      "[--max-seconds=S] [--list]\n", argv[i], argv[0]);
      return 2;
    }
  }
  int failed = 0, ran = 0;
  // One line per benchmark at the end: its first figure's median and its
  // first note (where the benchmarks put the reference and the ratio), or
  // why it failed.
  std::vector<std::string> summary;
  for (const TEntry& e : Registry()) {
    if (!filter.empty() && !strstr(e.Name, filter.c_str())) continue;
    if (list) {
      printf("%s\n", e.Name);
      continue;
    }
    // The heading waits for the first benchmark that runs, so neither --list nor a filter without
    // a match prints it.
    if (ran++ == 0)
      printf("%-40s %8s  %12s  %12s  %12s  %12s\n", "benchmark", "samples", "median", "min", "mean", "max");
    TRun run(samples, warmUp, maxSeconds);
    // An exception fails only this benchmark; the ones after it still run.
    try {
      e.Function(run);
    } catch (const Exception& x) {
      run.Fail(StringToUtf8(x.Message));
    } catch (const std::exception& x) {
      run.Fail(x.what());
    }
    if (run.failed_) ++failed;
    std::string line = std::string(e.Name) + ": ";
    if (run.failed_) {
      for (const std::string& note : run.notes_)
        if (note.rfind("failed: ", 0) == 0) line += "FAILED (" + note.substr(8) + ")";
      fprintf(stderr, "%s\n", line.c_str());
    } else if (run.figures_.empty()) {
      line += "nothing measured";
    } else {
      std::string median = Duration(run.medians_.front());
      line += "median " + median.substr(median.find_first_not_of(' '));
      if (!run.notes_.empty()) line += "; " + run.notes_.front();
    }
    summary.push_back(line);
    // Must come after the summary line, which tests for empty figures. The placeholder gives the
    // loop below one row that shows the name.
    if (run.figures_.empty()) run.figures_.push_back(run.failed_ ? "" : "(nothing measured)");
    for (size_t i = 0; i < run.figures_.size(); ++i)
      printf("%-40s %s\n", i ? "" : e.Name, run.figures_[i].c_str());
    for (const std::string& note : run.notes_) printf("    %s\n", note.c_str());
    fflush(stdout);
  }
  if (!summary.empty()) {
    printf("summary:\n");
    for (const std::string& line : summary) printf("  %s\n", line.c_str());
    fflush(stdout);
  }
  // Listing leaves ran at 0, so --list with a filter that matches nothing still exits with 0.
  if (!list && ran == 0) {
    fprintf(stderr, "no benchmark matches \"%s\"\n", filter.c_str());
    return 2;
  }
  // The exit code is 1 if at least one benchmark failed; 2 is kept for bad arguments and a filter
  // without a match.
  return failed ? 1 : 0;
}

}  // namespace kovbench

int main(int argc, char** argv) { return kovbench::RunMain(argc, argv); }
