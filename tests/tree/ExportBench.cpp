// Time per row of the text and HTML exporters over 10,000 and 100,000 rows
// of a four-column string tree (it should stay flat as the tree grows).
#include <benchmark/benchmark.h>

#include "tree/LazyTreesExport.h"

namespace {

// Measures how long text, HTML and RTF export take on a flat string tree whose cell texts are
// generated on demand. The fixture builds the tree and a layout of four columns before the timed
// loop starts, so only the export is measured. The loops then export the same tree again and
// again, and DoNotOptimize keeps the results from being discarded.
struct TExportBenchTree {
  explicit TExportBenchTree(uint32_t rows) {
    tree.OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType type, String& text) {
      // The trailing <&> gives the HTML exporter characters to escape in each cell.
      if (type == ttNormal) text = L"Cell " + std::to_wstring(n->Index) + L"/" + std::to_wstring(c) + L" <&>";
    };
    tree.SetRootNodeCount(rows);
    for (TColumnIndex i = 0; i < 4; ++i) {
      TExportColumn c;
      c.Index = i;
      c.Caption = L"Column " + std::to_wstring(i);
      layout.Columns.push_back(c);
    }
  }
  TLazyStringTreeCore tree;
  TContentExportLayout layout;
};

void BM_ContentToText(benchmark::State& state) {
  TExportBenchTree t(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ContentToText(t.tree, t.layout, tstAll, L"\t"));
  // Items are rows, so the reported rate can be compared directly between the two tree sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContentToText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContentToHTML(benchmark::State& state) {
  TExportBenchTree t(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ContentToHTML(t.tree, t.layout, tstAll));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContentToHTML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContentToRTF(benchmark::State& state) {
  TExportBenchTree t(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ContentToRTF(t.tree, t.layout, tstAll));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContentToRTF)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
