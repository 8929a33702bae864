// The byte filling engine beside what the C library does with the same
// bytes, in the same run: 1 GiB of a 3-byte pattern into a file (beside
// memset plus fwrite in 128 KiB blocks) and into memory (beside memset), and
// random passes into memory. Counters give MB/s of both sides and their ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/ByteFillingEngine.h"
#include "tools/XmToolFiles.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr size_t kBlock = 128 * 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double MBps(int64_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

TPass Pattern3() {
  TPass p;
  MakePass(p, L"12 34 56", false, 0, 0);
  return p;
}

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("kov_fill_bench_" + std::to_string(getpid()) + ".bin"))
      .string();
}

void BM_PatternIntoFile(benchmark::State& state) {
  const std::string path = BenchFile();
  std::vector<uint8_t> block(kBlock);
  double engine = 0, reference = 0;
  for (auto _ : state) {
    // Both write over a file of the full size, and both close it (the C
    // library's buffers are emptied inside the time).
    auto t = std::chrono::steady_clock::now();
    {
      std::FILE* f = std::fopen(path.c_str(), "w+b");
      if (!f || ftruncate(fileno(f), kGiB) != 0) {
        state.SkipWithError("cannot create the file");
        break;
      }
      for (int64_t done = 0; done < kGiB; done += kBlock) {
        std::memset(block.data(), 0x5A, kBlock);
        std::fwrite(block.data(), 1, kBlock, f);
      }
      std::fclose(f);
    }
    reference += Seconds(t);
    t = std::chrono::steady_clock::now();
    {
      std::unique_ptr<TStream> f = CreateToolFile(Utf8ToString(path));
      f->SetSize(kGiB);
      FillStreamRange(f.get(), 0, kGiB - 1, {Pattern3()}, nullptr);
    }
    engine += Seconds(t);
  }
  std::remove(path.c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_MBps"] = MBps(kGiB, engine / n);
  state.counters["fwrite_MBps"] = MBps(kGiB, reference / n);
  state.counters["ratio"] = reference / engine;
}
BENCHMARK(BM_PatternIntoFile)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_PatternIntoMemory(benchmark::State& state) {
  TMemoryStream stream;
  stream.SetSize(kGiB);
  std::vector<uint8_t> plain(static_cast<size_t>(kGiB), 1);  // touched, as the stream's memory is
  double engine = 0, reference = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    std::memset(plain.data(), 0x5A, plain.size());
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
    reference += Seconds(t);
    t = std::chrono::steady_clock::now();
    FillStreamRange(&stream, 0, kGiB - 1, {Pattern3()}, nullptr);
    benchmark::ClobberMemory();
    engine += Seconds(t);
  }
  if (stream.Memory()[kGiB - 1] != 0x12)  // 2^30 - 1 is a multiple of 3
    state.SkipWithError("the pattern is not where it belongs");
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_MBps"] = MBps(kGiB, engine / n);
  state.counters["memset_MBps"] = MBps(kGiB, reference / n);
  state.counters["ratio"] = reference / engine;
}
BENCHMARK(BM_PatternIntoMemory)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// A random pass: every value (0..255), and a range that needs rejection.
void BM_RandomPassIntoMemory(benchmark::State& state) {
  const int64_t size = int64_t{256} << 20;
  TMemoryStream stream;
  stream.SetSize(size);
  TPass pass;
  MakePass(pass, L"", true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) FillStreamRange(&stream, 0, size - 1, {pass}, nullptr);
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_RandomPassIntoMemory)->Args({0, 255})->Args({30, 229})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
