// Speed of the searcher's matching loop beside glibc's memmem, and on
// patterns and data that defeat its filter and shifts.
//
// BM_SearchBesideMemmem: needles of 4 to 4,096 random bytes that do not occur
// in 256 MiB of random bytes, forward and backward, exact and ignoring case
// through the Macintosh map. The kernel scans the bytes in place, as memmem
// does; the searcher reads them through an edit stream in 128 KiB blocks.
// The reference is memmem itself, run on a copy prepared beforehand so that
// it answers the same question: reversed (needle too) for a backward search,
// with every byte replaced by the lowest byte showing the same character for
// a folded one. Both are timed in thread CPU time, alternately, and the
// medians reported with their ratio; read_GB/s is the searcher's reading
// of the blocks alone.
//
// BM_MemmemOverFile: the native reference of data_file_search_bench.
//
// BM_AdversarialSearch: 4,096-byte patterns (4,095 zeros then 01; "ab"
// repeated then "c"; random a and b) over 1 GiB of zeros, of "ab" repeated
// or of random a and b, beside the same pattern over random bytes. Each run
// times both and reports the slowdown of the adversarial data against the
// random data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSearchNeedles.h"
#include "TestStreams.h"

namespace {

constexpr int64_t kSearched = int64_t{1} << 30;

// A base of `size` bytes that repeats one unit, so a gibibyte costs only the
// unit's memory; reading it costs a copy, as reading a cached file does.
class TRepeatingBase : public TStream {
 public:
  TRepeatingBase(std::vector<uint8_t> unit, int64_t size) : unit_(std::move(unit)), size_(size) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size_ - pos_));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t done = 0; done < n;) {
      const int64_t at = (pos_ + done) % static_cast<int64_t>(unit_.size());
      const int64_t k = std::min<int64_t>(n - done, static_cast<int64_t>(unit_.size()) - at);
      std::memcpy(out + done, unit_.data() + at, static_cast<size_t>(k));
      done += k;
    }
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { throw EWriteError(L"read only"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t p = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size_ + offset;
    pos_ = std::clamp<int64_t>(p, 0, size_);
    return pos_;
  }
  int64_t GetSize() override { return size_; }

 private:
  std::vector<uint8_t> unit_;
  int64_t size_;
  int64_t pos_ = 0;
};

std::vector<uint8_t> Unit(const std::string& text) {
  // 1 MiB, a whole number of repetitions of the text.
  std::vector<uint8_t> v(size_t(1) << 20);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(text[i % text.size()]);
  return v;
}

// 1 MiB as well, so both kinds of data are read from the same cache level.
std::vector<uint8_t> RandomUnit() {
  std::vector<uint8_t> v(size_t(1) << 20);
  std::mt19937_64 rng(27);
  for (size_t i = 0; i < v.size(); i += 8) {
    const uint64_t x = rng();
    std::memcpy(&v[i], &x, 8);
  }
  return v;
}

// Seconds for one search through the whole stream (no match is found).
double TimeSearch(TStreamSearcher& s, std::vector<uint8_t> unit, bool backward) {
  TEditStream edit(new TRepeatingBase(std::move(unit), kSearched), eaRead);
  s.SetStream(&edit);
  s.SetBackward(backward);
  TStreamSearchResult r;
  const auto start = std::chrono::steady_clock::now();
  s.FindFirst(r, backward ? kSearched : 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.Status != ssNotFound) throw Exception(L"the pattern was found");
  s.SetStream(nullptr);
  return seconds;
}

// 1 MiB of random a and b.
std::vector<uint8_t> RandomTwoLetters(unsigned seed) {
  std::vector<uint8_t> v(size_t(1) << 20);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>('a' + rng() % 2);
  return v;
}

// Arguments: pattern (0: 4,095 zeros then 01 over zeros; 1: "ab" repeated
// then "c" over "ab" repeated; 2: random a and b over random a and b, where
// a quarter of the windows pass the two-character filter), backward,
// ignoring case through the Macintosh map.
void BM_AdversarialSearch(benchmark::State& state) {
  static const std::vector<uint8_t> random = RandomUnit();
  const int kind = static_cast<int>(state.range(0));
  const bool periodic = kind == 1, backward = state.range(1) != 0, folded = state.range(2) != 0;
  std::vector<uint8_t> pattern;
  if (kind == 2) {
    pattern = RandomTwoLetters(5);
    pattern.resize(4096);
  } else if (periodic) {
    pattern = Unit("ab");
    pattern.resize(4095);
    pattern.push_back('c');
  } else {
    pattern.assign(4095, 0);
    pattern.push_back(1);
  }
  TStreamSearcher s;
  if (folded) {
    TCharMap mac;
    TControlChars controls;
    GetBuiltInMacCharMap(mac, controls);
    s.SetCharMap(mac);
    s.SetCaseSensitive(false);
  }
  s.SetPattern(pattern);
  double adversarial = 0, plain = 0;
  int64_t comparisons = 0;
  for (auto _ : state) {
    const double a =
        TimeSearch(s, kind == 2 ? RandomTwoLetters(6) : Unit(periodic ? "ab" : std::string(1, '\0')), backward);
    comparisons = s.Comparisons();
    const double p = TimeSearch(s, random, backward);
    adversarial += a;
    plain += p;
    state.SetIterationTime(a);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["adversarial_GB/s"] = kSearched / (adversarial / runs) / 1e9;
  state.counters["random_GB/s"] = kSearched / (plain / runs) / 1e9;
  state.counters["slowdown"] = adversarial / plain;
  state.counters["compared/byte"] = static_cast<double>(comparisons) / kSearched;
  state.SetLabel(std::string(kind == 2 ? "random ab" : periodic ? "(ab)^2047 c" : "0^4095 01") +
                 (backward ? " backward" : " forward") + (folded ? " folded" : " exact"));
}
BENCHMARK(BM_AdversarialSearch)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The Macintosh map folded as the searcher folds it when case is ignored,
// and each byte's lowest twin under it (the byte a folded copy holds).
void FoldedMacMap(TCharMap& map, std::array<uint8_t, 256>& lowest) {
  TStreamSearcher s;
  TControlChars controls;
  GetBuiltInMacCharMap(map, controls);
  s.SetCharMap(map);
  s.SetCaseSensitive(false);
  s.Prepare(false);
  map = s.CharMap();
  for (size_t b = 0; b < 256; ++b) {
    size_t c = 0;
    while (map[c] != map[b]) ++c;
    lowest[b] = static_cast<uint8_t>(c);
  }
}

// 256 MiB of random bytes and the copies memmem reads as the reference.
struct TMemmemScene {
  static constexpr size_t kSize = size_t(256) << 20;
  std::vector<uint8_t> data, reversed, folded, foldedReversed;
  TCharMap map;  // the Macintosh map, folded as the searcher folds it
  std::array<uint8_t, 256> lowest{};  // each byte's lowest twin under `map`
  TMemoryStream* base = new TMemoryStream;
  std::unique_ptr<TEditStream> edit;

  TMemmemScene() : data(kSize) {
    std::mt19937_64 rng(3);
    for (size_t i = 0; i < kSize; i += 8) {
      const uint64_t x = rng();
      std::memcpy(&data[i], &x, 8);
    }
    FoldedMacMap(map, lowest);
    reversed.assign(data.rbegin(), data.rend());
    folded = Fold(data);
    foldedReversed.assign(folded.rbegin(), folded.rend());
    base->WriteBuffer(data.data(), static_cast<int64_t>(kSize));
    edit = std::make_unique<TEditStream>(base, eaRead);
  }
  static TMemmemScene& Get() {
    static TMemmemScene scene;
    return scene;
  }
  std::vector<uint8_t> Fold(const std::vector<uint8_t>& v) const {
    std::vector<uint8_t> f(v.size());
    for (size_t i = 0; i < v.size(); ++i) f[i] = lowest[v[i]];
    return f;
  }
  const std::vector<uint8_t>& Reference(bool backward, bool fold) const {
    return fold ? (backward ? foldedReversed : folded) : (backward ? reversed : data);
  }
  // Random bytes that occur nowhere, not even folded.
  std::vector<uint8_t> Needle(size_t n) const {
    std::mt19937 rng(static_cast<unsigned>(n) * 77);
    std::vector<uint8_t> p(n);
    for (;;) {
      for (auto& b : p) b = static_cast<uint8_t>(rng());
      const std::vector<uint8_t> f = Fold(p);
      if (!memmem(folded.data(), kSize, f.data(), n)) return p;
    }
  }
};

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double TimeOnce(F&& f) {
  const double start = ThreadSeconds();
  f();
  return ThreadSeconds() - start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Arguments: needle length, backward, ignoring case.
void BM_SearchBesideMemmem(benchmark::State& state) {
  TMemmemScene& scene = TMemmemScene::Get();
  const size_t n = static_cast<size_t>(state.range(0));
  const bool backward = state.range(1) != 0, folded = state.range(2) != 0;
  const std::vector<uint8_t> needle = scene.Needle(n);
  std::vector<uint8_t> refNeedle = folded ? scene.Fold(needle) : needle;
  if (backward) std::reverse(refNeedle.begin(), refNeedle.end());
  const std::vector<uint8_t>& reference = scene.Reference(backward, folded);
  TCharMap identity;
  GetIdentityCharMap(identity);
  TSearchKernel kernel;
  kernel.Prepare(needle, folded ? scene.map : identity, backward);
  TStreamSearcher searcher;
  if (folded) {
    searcher.SetCharMap(scene.map);
    searcher.SetCaseSensitive(false);
  }
  searcher.SetBackward(backward);
  searcher.SetPattern(needle);
  searcher.SetStream(scene.edit.get());
  const int64_t size = static_cast<int64_t>(TMemmemScene::kSize);
  std::vector<double> kernelTimes, searcherTimes, memmemTimes, readTimes;
  std::vector<uint8_t> block(TStreamSearcher::BlockSize);
  for (auto _ : state) {
    int64_t comparisons = 0, hit = 0;
    kernelTimes.push_back(TimeOnce([&] {
      int64_t at = backward ? size - static_cast<int64_t>(n) : 0;
      TSearchKernel::TBlockScan scan{scene.data.data(), 0, size, at};
      hit = backward ? kernel.ScanBackward(scan, at, comparisons) : kernel.ScanForward(scan, at, comparisons);
    }));
    TStreamSearchResult r;
    searcherTimes.push_back(TimeOnce([&] { searcher.FindFirst(r, backward ? size : 0); }));
    const void* found = nullptr;
    memmemTimes.push_back(TimeOnce([&] { found = memmem(reference.data(), reference.size(), refNeedle.data(), n); }));
    // What reading alone costs the searcher: the same blocks, no search.
    readTimes.push_back(TimeOnce([&] {
      TStreamLock lock(scene.edit.get(), false, loInternal);
      for (int64_t at = 0; at < size; at += TStreamSearcher::BlockSize) {
        scene.edit->SetPosition(at);
        scene.edit->Read(block.data(), static_cast<int32_t>(block.size()));
      }
    }));
    if (hit >= 0 || r.Status != ssNotFound || found) throw Exception(L"the needle was found");
    state.SetIterationTime(kernelTimes.back());
  }
  const double kernelSeconds = Median(kernelTimes), searcherSeconds = Median(searcherTimes),
               memmemSeconds = Median(memmemTimes);
  state.counters["kernel_GB/s"] = size / kernelSeconds / 1e9;
  state.counters["searcher_GB/s"] = size / searcherSeconds / 1e9;
  state.counters["memmem_GB/s"] = size / memmemSeconds / 1e9;
  state.counters["read_GB/s"] = size / Median(readTimes) / 1e9;
  state.counters["kernel/memmem"] = memmemSeconds / kernelSeconds;
  state.counters["searcher/memmem"] = memmemSeconds / searcherSeconds;
  state.SetLabel(std::string(backward ? "backward" : "forward") + (folded ? " folded" : " exact") + " unit " +
                 std::to_string(kernel.FilterUnit()));
}
BENCHMARK(BM_SearchBesideMemmem)
    ->ArgsProduct({{4, 8, 16, 32, 64, 256, 4096}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The reference of data_file_search_bench (the searcher over a file under
// Wine): glibc's memmem over the file KOV_FILE_SEARCH_BENCH_FILE names,
// mapped (exact) or folded into memory the way the searcher folds (ignoring
// case through the Macintosh map), with the same needles. memmem has no
// backward form: a backward search is timed as memmem of the reversed
// needle over the same bytes, as long over random data. memmem_ms: the file
// mapped once, its pages mapped in already; fresh_ms (16 bytes forward):
// mapped anew for each search. Medians of the thread's processor time, as
// the Windows program notes its own (the load moves wall-clock times).
struct TFileScene {
  std::string error;
  int fd = -1;
  size_t size = 0;
  const uint8_t* mapped = nullptr;
  std::vector<uint8_t> folded;
  std::array<uint8_t, 256> lowest{};
  std::map<size_t, std::vector<uint8_t>> needles;

  TFileScene() {
    const char* name = std::getenv("KOV_FILE_SEARCH_BENCH_FILE");
    if (!name || !*name) {
      error = "KOV_FILE_SEARCH_BENCH_FILE names no file (scripts/bench data_file_search_bench makes one)";
      return;
    }
    fd = open(name, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
      error = std::string("cannot open ") + name + ": " + std::strerror(errno);
      return;
    }
    size = static_cast<size_t>(st.st_size);
    void* m = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) {
      error = std::string("cannot map ") + name + ": " + std::strerror(errno);
      return;
    }
    mapped = static_cast<const uint8_t*>(m);
    TCharMap map;
    FoldedMacMap(map, lowest);
    folded.resize(size);
    for (size_t i = 0; i < size; ++i) folded[i] = lowest[mapped[i]];
  }
  static TFileScene& Get() {
    static TFileScene scene;
    return scene;
  }
  std::vector<uint8_t> Fold(const std::vector<uint8_t>& v) const {
    std::vector<uint8_t> f(v.size());
    for (size_t i = 0; i < v.size(); ++i) f[i] = lowest[v[i]];
    return f;
  }
  // As data_file_search_bench takes it: the first candidate absent folded.
  const std::vector<uint8_t>& Needle(size_t n) {
    auto known = needles.find(n);
    if (known != needles.end()) return known->second;
    for (unsigned attempt = 0;; ++attempt) {
      std::vector<uint8_t> p = FileSearchNeedle(n, attempt);
      const std::vector<uint8_t> f = Fold(p);
      if (!memmem(folded.data(), size, f.data(), n)) return needles[n] = p;
    }
  }
};

// Arguments: needle length, backward, ignoring case.
void BM_MemmemOverFile(benchmark::State& state) {
  TFileScene& scene = TFileScene::Get();
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  const size_t n = static_cast<size_t>(state.range(0));
  const bool backward = state.range(1) != 0, fold = state.range(2) != 0;
  std::vector<uint8_t> needle = fold ? scene.Fold(scene.Needle(n)) : scene.Needle(n);
  if (backward) std::reverse(needle.begin(), needle.end());
  const uint8_t* data = fold ? scene.folded.data() : scene.mapped;
  std::vector<double> times, fresh;
  const void* found = nullptr;
  for (auto _ : state) {
    times.push_back(TimeOnce([&] { found = memmem(data, scene.size, needle.data(), n); }));
    if (!fold && !backward && n == 16) {
      fresh.push_back(TimeOnce([&] {
        void* m = mmap(nullptr, scene.size, PROT_READ, MAP_SHARED, scene.fd, 0);
        if (m == MAP_FAILED) return;
        found = memmem(m, scene.size, needle.data(), n);
        munmap(m, scene.size);
      }));
    }
    state.SetIterationTime(times.back());
  }
  if (found) {
    state.SkipWithError("the needle was found");
    return;
  }
  state.counters["memmem_ms"] = Median(times) * 1e3;
  if (!fresh.empty()) state.counters["fresh_ms"] = Median(fresh) * 1e3;
  state.SetLabel("FILESEARCH n=" + std::to_string(n) + (backward ? " backward" : " forward") +
                 (fold ? " folded" : " exact"));
}
BENCHMARK(BM_MemmemOverFile)
    ->ArgsProduct({{4, 8, 16, 32, 64, 256}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
