// Speed of the per-paint and per-key work of the control's portable core:
// the text of a row, a relayout, a hit test and the row mapping over many
// sections.
#include <benchmark/benchmark.h>

#include <vector>

#include "hexedit/TestSectionHost.h"
#include "hexedit/XmHexEditHitTest.h"
#include "hexedit/XmHexEditText.h"

namespace {

// Times the text, layout and hit-test work by running each in a loop on prepared data. Setup stays
// outside the timed loops, and results go through DoNotOptimize so that the compiler cannot drop
// the calls. Each loop changes its offset or input between rounds.
struct TRange {
  int64_t Start;
  int64_t Length;
};

void BM_RowHexText(benchmark::State& state) {
  TXmHexTextFormats f;
  f.SetByteGroupSize(4);
  std::vector<uint8_t> row(static_cast<size_t>(state.range(0)), 0xA5);
  std::vector<TRange> unreadable{{40, 3}};
  int64_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.BytesToGroupedHexText(row.data(), offset, static_cast<int>(row.size()), 0, unreadable));
    benchmark::DoNotOptimize(f.BytesToText(row.data(), offset, static_cast<int>(row.size()),
                                           TXmHexTextFormats::cmDisplay, unreadable));
    // Moving on a row each round means bytes 40 to 42 are met just once: in the third round with
    // 16 bytes a row, in the first with 4096.
    offset += static_cast<int64_t>(row.size());
  }
}
BENCHMARK(BM_RowHexText)->Arg(16)->Arg(4096);

void BM_Relayout(benchmark::State& state) {
  TXmHexEditLayout l;
  TLayoutInput in;
  in.ClientWidth = 1920;
  in.ClientHeight = 1080;
  in.DataSize = int64_t{100} << 30;
  for (auto _ : state) {
    // Flipping the lowest bit gives each Update an input that differs from the last.
    in.ExtraLineSpacing ^= 1;
    l.Update(in);
    benchmark::DoNotOptimize(l.CompleteUpdate(in.DataSize / 16, 0));
  }
}
BENCHMARK(BM_Relayout);

void BM_HitTestAndRowsOverManySections(benchmark::State& state) {
  TTestSectionHost host{int64_t{100} << 30, 16};
  TStreamSections sections{&host};
  const int64_t step = host.DataSize / 10000;
  // Odd i only, so 5000 folded sections alternate with unfolded gaps of the same length. This has
  // to precede CompleteUpdate, which takes the resulting row count.
  for (int64_t i = 1; i < 10000; i += 2) sections.AddRawSection(i * step, (i + 1) * step - 1, true);
  TXmHexEditLayout l;
  TLayoutInput in;
  in.ClientWidth = 1920;
  in.ClientHeight = 1080;
  in.DataSize = host.DataSize;
  l.Update(in);
  l.CompleteUpdate(sections.RowCount(), 0);
  THitTestState hs;
  int64_t offset = 0;
  for (auto _ : state) {
    int64_t column, row;
    bool nibble;
    hs.TopRow = sections.OffsetToRow(offset);
    benchmark::DoNotOptimize(HitTest(l, sections, hs, 300, 500, column, row, nibble, false));
    benchmark::DoNotOptimize(sections.RowToOffset(row));
    // The stride of 32436224 bytes is about three steps, so successive rounds land near different
    // sections; the modulus keeps offset inside the data.
    offset = (offset + 7919 * 4096) % host.DataSize;
  }
}
BENCHMARK(BM_HitTestAndRowsOverManySections);

}  // namespace

BENCHMARK_MAIN();
