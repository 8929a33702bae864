// How long the inspector takes to fill its rows for one caret position, and
// the number text it relies on.
#include <benchmark/benchmark.h>

#include <random>

#include "inspector/DataInspectorConverters.h"
#include "rtl/NumberText.h"

namespace {

// Maps each byte to the character of the same number, so the encoding itself adds next to no time
// to the measured rows.
class TLatin1 : public TSingleByteEncoding {
 public:
  String GetString(const TBytes& bytes) const override { return String(bytes.begin(), bytes.end()); }
  TBytes GetBytes(std::wstring_view text) const override { return TBytes(text.begin(), text.end()); }
};

void BM_AllRowsOfOneWindow(benchmark::State& state) {
  TDataInspector inspector;
  TLatin1 latin1;
  inspector.SetAnsiCharEncoding(&latin1);
  for (auto make : BuiltInDataTypeConverters()) inspector.AddDataTypeConverter(*make());
  std::mt19937 rng(1);
  TBytes window(32);
  for (auto& b : window) b = static_cast<uint8_t>(rng());
  for (auto _ : state) {
    // Setting the data is part of the measured time. Position 16 of 32 leaves sixteen bytes after
    // the caret, just enough for a GUID row.
    inspector.SetData(window, 16);
    for (int i = 0; i < inspector.GetDataTypeConverterCount(); ++i) benchmark::DoNotOptimize(inspector.GetDataAsStr(i));
  }
}
BENCHMARK(BM_AllRowsOfOneWindow);

void BM_FloatToStr(benchmark::State& state) {
  double v = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FloatToStr(v));
    // Changes the number on each pass, 0.1 to 0.10001 at first, so the time does not rest on a
    // single value's digits.
    v *= 1.0001;
  }
}
BENCHMARK(BM_FloatToStr);

void BM_TryStrToFloat(benchmark::State& state) {
  double v;
  for (auto _ : state) benchmark::DoNotOptimize(TryStrToFloat(L"-1.23456789012345E-67", v));
}
BENCHMARK(BM_TryStrToFloat);

}  // namespace

BENCHMARK_MAIN();
