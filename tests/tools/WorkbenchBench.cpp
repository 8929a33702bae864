// Speed of comparing two 1 GiB files that differ in their last byte, beside
// the system's `cmp` over the same files in the same run, and of counting
// the byte values of a 1 GiB file, beside a plain counting loop over the
// same file in 128 KiB reads. The files are read once before timing, so
// all of them come from the page cache. Not a test: figures only.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/XmCompare.h"
#include "tools/XmStatistics.h"
#include "tools/XmToolFiles.h"

namespace {

constexpr int64_t kSize = int64_t(1) << 30;

// Two files of pseudo-random bytes, equal but for the last byte; removed at
// exit.
struct TFiles {
  std::string A, B;
  TFiles() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    A = dir + "/kov_bench_a_" + std::to_string(getpid());
    B = dir + "/kov_bench_b_" + std::to_string(getpid());
    std::vector<uint8_t> block(1 << 20);
    uint64_t x = 88172645463325252ull;
    std::FILE* fa = std::fopen(A.c_str(), "wb");
    std::FILE* fb = std::fopen(B.c_str(), "wb");
    for (int64_t written = 0; written < kSize; written += static_cast<int64_t>(block.size())) {
      for (auto& b : block) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<uint8_t>(x);
      }
      std::fwrite(block.data(), 1, block.size(), fa);
      if (written + static_cast<int64_t>(block.size()) == kSize) block.back() ^= 1;
      std::fwrite(block.data(), 1, block.size(), fb);
    }
    std::fclose(fa);
    std::fclose(fb);
    // Into the page cache.
    for (const std::string& f : {A, B}) {
      std::FILE* in = std::fopen(f.c_str(), "rb");
      while (std::fread(block.data(), 1, block.size(), in) == block.size()) {
      }
      std::fclose(in);
    }
  }
  ~TFiles() {
    std::remove(A.c_str());
    std::remove(B.c_str());
  }
};

const TFiles& Files() {
  static const TFiles files;
  return files;
}

void CompareTwoFiles(benchmark::State& state) {
  const TFiles& f = Files();
  for (auto _ : state) {
    auto a = OpenToolFile(Utf8ToString(f.A));
    auto b = OpenToolFile(Utf8ToString(f.B));
    int64_t p1 = 0, p2 = 0;
    const bool found = CompareForward(a.get(), b.get(), INT64_MAX, p1, p2, nullptr);
    if (!found || p1 != kSize - 1) state.SkipWithError("the difference was not found at the last byte");
  }
  state.SetBytesProcessed(state.iterations() * kSize * 2);
}

// The system's cmp over the same files, timed around the process.
void Cmp(benchmark::State& state, const char* options) {
  const TFiles& f = Files();
  const std::string command = std::string("cmp ") + options + " " + f.A + " " + f.B + " >/dev/null";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (rc == -1 || WEXITSTATUS(rc) != 1) state.SkipWithError("cmp did not report the difference");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(state.iterations() * kSize * 2);
}

void CountWithStatistics(benchmark::State& state) {
  const TFiles& f = Files();
  for (auto _ : state) {
    auto file = OpenToolFile(Utf8ToString(f.A));
    TStreamToolSource source(file.get());
    TByteStatistics stats;
    AnalyzeBytes(&source, 0, kSize, stats);
    if (stats.Total != kSize) state.SkipWithError("not every byte was counted");
    benchmark::DoNotOptimize(stats.Counts);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

// The reference: the same file stream, 128 KiB reads, one counter per value.
void CountWithPlainLoop(benchmark::State& state) {
  const TFiles& f = Files();
  std::vector<uint8_t> buffer(131072);
  for (auto _ : state) {
    auto file = OpenToolFile(Utf8ToString(f.A));
    std::array<int64_t, 256> counts{};
    int64_t total = 0;
    for (int32_t n; (n = file->Read(buffer.data(), 131072)) > 0; total += n)
      for (int32_t i = 0; i < n; ++i) ++counts[buffer[static_cast<size_t>(i)]];
    if (total != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(CompareTwoFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(Cmp, plain, "")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK_CAPTURE(Cmp, silent, "-s")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(CountWithStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(CountWithPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

BENCHMARK_MAIN();
