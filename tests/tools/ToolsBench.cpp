// Speed of the checksums over 256 MiB in memory, next to the system's
// command-line tools over the same bytes in a file, of the digests beside
// OpenSSL's library in the same run, and of Intel HEX export and import. Not
// a test: figures only.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(KOV_HAVE_LIBCRYPTO)
#include <openssl/evp.h>
#endif

#include "tools/XmCheckNumbers.h"
#include "tools/XmCpuFeatures.h"
#include "tools/XmHexExporter.h"
#include "tools/XmHexImporter.h"

namespace {

// A whole number of 128 KiB blocks (2048), which Generator relies on: it passes a full block at
// every step and doesn't check for a shorter last one.
constexpr size_t kSize = size_t(256) << 20;

// Filled on the first call and shared by all benchmarks afterwards. The callers fetch it before
// their timed loops, so the filling isn't in any figure. The fixed seed gives the same bytes in
// every run.
const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kSize);
    // A xorshift generator: the state must not start at zero, because shifts and XORs of zero stay
    // zero.
    uint64_t x = 88172645463325252ull;
    for (auto& b : d) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      b = static_cast<uint8_t>(x);
    }
    return d;
  }();
  return data;
}

template <typename G>
void Generator(benchmark::State& state) {
  // 0: portable, 1: every accelerated path, 2: the CRC-32C instruction alone.
  const bool accelerated = state.range(0) != 0;
  // Both switches are global and outlast this benchmark, so their old values are kept and put back
  // after the loop. Otherwise the next benchmark would run with this one's paths.
  const bool old = SetAcceleratedPathsEnabled(accelerated);
  // Mode 0 allows every feature here as well; it is the switch above that makes it portable.
  const TCpuFeatures oldAllowed = SetAllowedCpuFeatures(state.range(0) == 2 ? TCpuFeatures{false, false, true, false}
                                                                             : TCpuFeatures{true, true, true, true});
  const auto& data = Data();
  G g;
  for (auto _ : state) {
    g.Initialize(nullptr, 0);
    // In runner-sized blocks of 128 KiB.
    for (size_t pos = 0; pos < data.size(); pos += 131072) g.Update(data.data() + pos, 131072);
    g.Finalize();
    // Marks the result as used, so the compiler can't drop the work as dead.
    benchmark::DoNotOptimize(g.GetResultBytes());
  }
  SetAcceleratedPathsEnabled(old);
  SetAllowedCpuFeatures(oldAllowed);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.SetLabel(state.range(0) == 2 ? "SSE4.2 only" : accelerated ? "accelerated where available" : "portable");
}

// Writes the shared data to disk once, on first use. The stream closes as the lambda returns, so
// the file is complete before a tool reads it. main removes it under the same name.
std::string DataFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "kov_tools_bench.bin";
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Data().data()), static_cast<std::streamsize>(Data().size()));
    return p.string();
  }();
  return path;
}

// Times a command-line tool by wall clock, because its work happens in another process whose
// processor time isn't counted here. The figure thus includes starting the shell and the tool.
// Registrations must use UseManualTime, or SetIterationTime has no effect. A tool that isn't
// installed is reported as skipped.
void External(benchmark::State& state, const std::string& tool, const std::string& args) {
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError((tool + " is not installed").c_str());
    return;
  }
  const std::string command = tool + " " + args + " " + DataFile() + " >/dev/null";
  std::system(command.c_str());  // warm the page cache
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the tool failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

#if defined(KOV_HAVE_LIBCRYPTO)
// Processor time of the calling thread, so time spent waiting for a core doesn't count. Only the
// difference between two calls means anything.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The overloads choose the digest's OpenSSL name by the pointer's type alone. The pointer is never
// read, so the caller passes a null one.
const char* EvpName(TSHA1Generator*) { return "SHA1"; }
const char* EvpName(TSHA256Generator*) { return "SHA256"; }
const char* EvpName(TSHA512Generator*) { return "SHA512"; }
const char* EvpName(TMD5Generator*) { return "MD5"; }

// One digest beside OpenSSL's (libcrypto's EVP interface) in the same run,
// taking turns: 256 passes over a 1 MiB buffer (as `openssl speed -evp ALG
// -bytes 1048576` does), fed in the runner's 128 KiB blocks, timed on this
// thread's processor time. Run it on one core (taskset -c N) for steady
// figures.
// "ratio" is our speed over OpenSSL's.
template <typename G>
void DigestBesideOpenSSL(benchmark::State& state) {
  const bool old = SetAcceleratedPathsEnabled(true);
  const uint8_t* buffer = Data().data();
  constexpr size_t kBuffer = size_t(1) << 20, kBlock = 131072, kPasses = 256;
  const EVP_MD* md = EVP_get_digestbyname(EvpName(static_cast<G*>(nullptr)));
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  G g;
  // Starts at the largest size a digest can have, because EVP_DigestFinal_ex writes before the
  // length is known. The first run cuts it to the real length, which makes the comparison below
  // possible and is enough for later runs of the same digest.
  std::vector<uint8_t> theirs(EVP_MAX_MD_SIZE);
  auto ours = [&] {
    g.Initialize(nullptr, 0);
    for (size_t pass = 0; pass < kPasses; ++pass)
      for (size_t pos = 0; pos < kBuffer; pos += kBlock) g.Update(buffer + pos, kBlock);
    g.Finalize();
  };
  auto openssl = [&] {
    unsigned length = 0;
    EVP_DigestInit_ex(ctx, md, nullptr);
    for (size_t pass = 0; pass < kPasses; ++pass)
      for (size_t pos = 0; pos < kBuffer; pos += kBlock) EVP_DigestUpdate(ctx, buffer + pos, kBlock);
    EVP_DigestFinal_ex(ctx, theirs.data(), &length);
    theirs.resize(length);
  };
  // One untimed run of each gives the results to compare and brings the buffer into the caches
  // before timing starts.
  ours();
  openssl();
  if (g.GetResultBytes() != theirs) state.SkipWithError("the digests differ");
  double oursSeconds = 0, theirSeconds = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    // Turn about, so neither always runs on a warmer or cooler core.
    double ourTime = 0, theirTime = 0;
    // With oursFirst true, turn 0 runs ours and turn 1 openssl; with it false, turn 0 runs openssl
    // and turn 1 ours. The second conditional repeats the test so that each time lands in the
    // matching variable.
    for (int turn = 0; turn < 2; ++turn) {
      const double t0 = ThreadSeconds();
      (turn == 0) == oursFirst ? ours() : openssl();
      ((turn == 0) == oursFirst ? ourTime : theirTime) = ThreadSeconds() - t0;
    }
    oursFirst = !oursFirst;
    oursSeconds += ourTime;
    theirSeconds += theirTime;
    // The benchmark's own time column shows our digest only; OpenSSL's time appears just in the
    // counters.
    state.SetIterationTime(ourTime);
  }
  EVP_MD_CTX_free(ctx);
  SetAcceleratedPathsEnabled(old);
  // 1 MiB times 256 passes is 268435456 bytes per iteration for each side. The rates divide by
  // 1e6, so they are in decimal megabytes.
  const double bytes = static_cast<double>(kBuffer * kPasses) * static_cast<double>(state.iterations());
  state.counters["ours_MB/s"] = bytes / oursSeconds / 1e6;
  state.counters["openssl_MB/s"] = bytes / theirSeconds / 1e6;
  // Both sides hash the same bytes, so the speeds' ratio is the inverse of the times': 0.2 s for
  // ours against 0.3 s for OpenSSL gives 1.5.
  state.counters["ratio"] = theirSeconds / oursSeconds;
}
// The iteration counts here are even, so each side goes first equally often.
BENCHMARK_TEMPLATE(DigestBesideOpenSSL, TSHA1Generator)
    ->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DigestBesideOpenSSL, TSHA256Generator)
    ->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DigestBesideOpenSSL, TSHA512Generator)
    ->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DigestBesideOpenSSL, TMD5Generator)
    ->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
#endif

class TBenchView : public TPlainExportView {
 public:
  explicit TBenchView(TStream* s) : TPlainExportView(s) {}
};

// A read-only stream over the shared data, without copying it.
class TDataStream : public TStream {
 public:
  TDataStream(const uint8_t* p, int64_t n) : p_(p), n_(n) {}
  // Gives what is left when less than count remains: at position 90 of 100, a request for 16
  // returns 10. The lower bound of 0 covers a position past the end, where the difference is
  // negative.
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t k = std::max<int64_t>(0, std::min<int64_t>(count, n_ - pos_));
    std::memcpy(buffer, p_ + pos_, static_cast<size_t>(k));
    pos_ += k;
    return static_cast<int32_t>(k);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  // The position isn't limited to the data's size; Read answers with 0 bytes beyond the end.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : n_ + offset;
    return pos_;
  }
  int64_t GetSize() override { return n_; }

 private:
  const uint8_t* p_;
  int64_t n_, pos_ = 0;
};

// 64 MiB, the first quarter of the shared data.
constexpr int64_t kHexPayload = 64 << 20;

void IntelHexExport(benchmark::State& state) {
  TDataStream doc(Data().data(), kHexPayload);
  TBenchView view(&doc);
  TXm32BitIntelHexExporter e;
  e.HexEdit = &view;
  e.StartOffset = 0;
  // EndOffset is the last byte included, hence the minus one.
  e.EndOffset = kHexPayload - 1;
  // The output's memory is reserved once, so the figure is the exporter's.
  TMemoryStream out;
  // The hex digits alone take two characters per byte; the third share leaves room for what each
  // record adds around them.
  out.SetSize(kHexPayload * 3);
  for (auto _ : state) e.ExportToStream(&out, XmHexExporter::ecASCII, false);
  // Counts the bytes exported, not the longer text, so export and import figures can be compared.
  state.SetBytesProcessed(state.iterations() * kHexPayload);
  state.SetLabel("payload bytes");
}

void IntelHexImport(benchmark::State& state) {
  TDataStream doc(Data().data(), kHexPayload);
  TBenchView view(&doc);
  TXm32BitIntelHexExporter e;
  e.HexEdit = &view;
  e.StartOffset = 0;
  e.EndOffset = kHexPayload - 1;
  TMemoryStream text;
  // The text to import is made once, before the timing, and read again in each iteration.
  e.ExportToStream(&text, XmHexExporter::ecASCII, false);
  // The document's memory is reserved once, so the figure is the importer's.
  TMemoryStream target;
  target.SetSize(kHexPayload);
  for (auto _ : state) {
    // Emptying the target and rewinding the text stay out of the figure. Without the rewind the
    // importer would start at the end of the text, where the export or the previous import left
    // it.
    state.PauseTiming();
    target.SetSize(0);
    TStreamToolSource source(&target);
    text.SetPosition(0);
    state.ResumeTiming();
    TXmIntelHexImporter importer;
    importer.HexEdit = &source;
    importer.Import(&text);
    // Keeps an import that stopped early from passing as a fast one.
    if (target.GetSize() != kHexPayload) state.SkipWithError("import gave another size");
  }
  state.SetBytesProcessed(state.iterations() * kHexPayload);
  state.SetLabel("payload bytes");
}

}  // namespace

BENCHMARK_TEMPLATE(Generator, TCRC32Generator)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// Only CRC-32C also runs mode 2, which shows its instruction without the other accelerated paths.
BENCHMARK_TEMPLATE(Generator, TCRC32CGenerator)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Generator, TSHA1Generator)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Generator, TSHA256Generator)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Generator, TSHA512Generator)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// MD5 is measured in portable mode alone.
BENCHMARK_TEMPLATE(Generator, TMD5Generator)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, sha256sum, "sha256sum", "")->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, sha1sum, "sha1sum", "")->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, md5sum, "md5sum", "")->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
// The third argument goes between the tool's name and the file on the command line, here to choose
// the digest.
BENCHMARK_CAPTURE(External, openssl_sha256, "openssl", "dgst -sha256")
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, openssl_sha1, "openssl", "dgst -sha1")
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, openssl_sha512, "openssl", "dgst -sha512")
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(External, openssl_md5, "openssl", "dgst -md5")
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(IntelHexExport)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(IntelHexImport)->Iterations(4)->Unit(benchmark::kMillisecond);

// Prints the detected features first, so the accelerated figures can be read against what the
// processor offers. The data file is removed at the end; if no benchmark made it, the removal
// simply does nothing.
int main(int argc, char** argv) {
  const TCpuFeatures& f = DetectedCpuFeatures();
  std::printf("processor: SHA %s, PCLMUL %s, SSE4.2 %s, AVX2 %s\n", f.SHA ? "yes" : "no", f.PCLMUL ? "yes" : "no",
              f.SSE42 ? "yes" : "no", f.AVX2 ? "yes" : "no");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(std::filesystem::temp_directory_path() / "kov_tools_bench.bin");
  return 0;
}
