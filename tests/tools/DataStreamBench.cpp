// Speed of a checksum run over 256 MiB held by a document's edit stream (a
// base in memory, with and without a thousand edits) next to the same bytes
// in a plain memory stream. Not a test: figures only.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tools/XmCheckNumbers.h"
#include "tools/XmToolDataStream.h"

namespace {

constexpr int64_t kSize = int64_t(256) << 20;

TMemoryStream* NewBase() {
  auto* m = new TMemoryStream;
  m->SetSize(kSize);
  uint64_t x = 88172645463325252ull;
  auto* p = static_cast<uint8_t*>(m->Memory());
  for (int64_t i = 0; i < kSize; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    p[i] = static_cast<uint8_t>(x);
  }
  return m;
}

void Run(benchmark::State& state, TToolDataSource* source) {
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  for (auto _ : state) {
    list.CalculateChecksums(source, 0);
    benchmark::DoNotOptimize(crc.GetResultBytes());
  }
  state.SetBytesProcessed(state.iterations() * source->Stream()->GetSize());
}

void PlainMemory(benchmark::State& state) {
  std::unique_ptr<TMemoryStream> m(NewBase());
  TStreamToolSource source(m.get());
  Run(state, &source);
}

void EditStream(benchmark::State& state) {
  TEditStream edit(NewBase(), eaRead | eaWrite | eaResize);
  // Spread edits: an overwritten and an inserted run at each of N places.
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    const int64_t at = (kSize / state.range(0)) * i;
    edit.SetPosition(at);
    edit.WriteBuffer("edit", 4);
    edit.InsertBuffer("inserted", 8);
  }
  TLockableToolSource source(&edit);
  Run(state, &source);
}

BENCHMARK(PlainMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EditStream)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
