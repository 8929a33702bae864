// Speed of the searcher on patterns and data that defeat its shift table:
// 4,096-byte patterns (4,095 zeros then 01; "ab" repeated then "c") over
// 1 GiB of zeros or of "ab" repeated, beside the same pattern over random
// bytes. Each run times both and reports the slowdown of the adversarial
// data against the random data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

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

// Arguments: pattern (0: 4,095 zeros then 01 over zeros; 1: "ab" repeated
// then "c" over "ab" repeated), backward, ignoring case through the
// Macintosh map.
void BM_AdversarialSearch(benchmark::State& state) {
  static const std::vector<uint8_t> random = RandomUnit();
  const bool periodic = state.range(0) != 0, backward = state.range(1) != 0, folded = state.range(2) != 0;
  std::vector<uint8_t> pattern;
  if (periodic) {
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
    const double a = TimeSearch(s, Unit(periodic ? "ab" : std::string(1, '\0')), backward);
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
  state.SetLabel(std::string(periodic ? "(ab)^2047 c" : "0^4095 01") + (backward ? " backward" : " forward") +
                 (folded ? " folded" : " exact"));
}
BENCHMARK(BM_AdversarialSearch)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
