// Speed of the data layer: edits on a huge base, reads through many pieces,
// search beside memmem, and the tail move of an in-place save.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <random>

#include "TestStreams.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

void BM_RandomEditsOn100GiB(benchmark::State& state) {
  const int edits = 1000000;
  for (auto _ : state) {
    TEditStream edit(new TSyntheticBase(100 * kGiB), eaRead | eaWrite | eaResize);
    // The fixed seed gives each run the same positions, so that two runs can be compared.
    std::mt19937_64 rng(1);
    uint8_t byte = 0x5A;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < edits; ++i) {
      // The modulus keeps pos at least one byte before the last, so the one-byte write and delete
      // have a byte to act on. The size is asked anew since inserts and deletes change it.
      int64_t pos = static_cast<int64_t>(rng() % static_cast<uint64_t>(edit.GetSize() - 1));
      edit.SetPosition(pos);
      switch (i % 3) {
        case 0: edit.Write(&byte, 1); break;
        case 1: edit.Insert(&byte, 1); break;
        default: edit.Delete(1); break;
      }
    }
    // Timed by hand around the edits alone; the benchmark's own time also holds building and
    // destroying the stream.
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_edit"] = ns / edits;
    state.counters["pieces"] = static_cast<double>(edit.Tree().PieceCount());
    state.counters["tree_height"] = edit.Tree().Height();
  }
}
BENCHMARK(BM_RandomEditsOn100GiB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryPerOneByteOverwrite(benchmark::State& state) {
  const int edits = 200000;
  for (auto _ : state) {
    TEditStream edit(new TSyntheticBase(100 * kGiB), eaRead | eaWrite | eaResize);
    std::mt19937_64 rng(2);
    uint8_t byte = 1;
    // Warm the allocator's bookkeeping with the first edit.
    edit.SetPosition(0);
    edit.Write(&byte, 1);
    // The heap bytes in use before and after, divided by the edits, give the cost of one
    // overwrite. 200,000 random places in 100 GiB hardly ever coincide, so nearly each one starts
    // a change of its own.
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < edits; ++i) {
      edit.SetPosition(static_cast<int64_t>(rng() % static_cast<uint64_t>(100 * kGiB)));
      edit.Write(&byte, 1);
    }
    size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_overwrite"] = static_cast<double>(after - before) / edits;
  }
}
BENCHMARK(BM_MemoryPerOneByteOverwrite)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SequentialReadThrough100kPieces(benchmark::State& state) {
  const int64_t size = 256 << 20;
  auto* base = new TMemoryStream;
  base->SetSize(size);
  std::memset(base->Memory(), 0x11, static_cast<size_t>(size));
  TEditStream edit(base, eaRead | eaWrite | eaResize);
  uint8_t byte = 0x22;
  // 50,000 single-byte overwrites spread evenly: 100,000 pieces and more.
  for (int64_t i = 0; i < 50000; ++i) {
    // The step is 268,435,456 / 50,000 = 5368 bytes, so the last overwrite falls at 49,999 * 5368
    // + 7 = 268,394,639, still inside the base.
    edit.SetPosition(i * (size / 50000) + 7);
    edit.Write(&byte, 1);
  }
  // 128 KiB divides the 256 MiB evenly into 2048 reads, so the last one is not short.
  std::vector<uint8_t> block(131072);
  for (auto _ : state) {
    edit.LockAll(false, loReportInDialog);
    edit.SetPosition(0);
    for (int64_t p = 0; p < size; p += static_cast<int64_t>(block.size()))
      edit.Read(block.data(), static_cast<int32_t>(block.size()));
    edit.Unlock();
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["pieces"] = static_cast<double>(edit.Tree().PieceCount());
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SequentialReadThrough100kPieces)->Unit(benchmark::kMillisecond);

// The 256 MiB buffer shared by the search benchmarks. Get builds it on first use, before the timed
// loop, and later callers reuse it. The base pointer is kept beside the edit stream so that memmem
// can scan the same bytes directly.
struct SearchData {
  TMemoryStream* base;
  std::unique_ptr<TEditStream> edit;
  SearchData() {
    base = new TMemoryStream;
    base->SetSize(256 << 20);
    std::mt19937 rng(3);
    auto* p = reinterpret_cast<uint32_t*>(base->Memory());
    for (size_t i = 0; i < (256u << 20) / 4; ++i) p[i] = rng();
    // Byte 0xFF never occurs, so a one-byte pattern can be absent too.
    uint8_t* b = base->Memory();
    for (size_t i = 0; i < (256u << 20); ++i)
      if (b[i] == 0xFF) b[i] = 0xFE;
    edit = std::make_unique<TEditStream>(base, eaRead);
  }
  static SearchData& Get() {
    static SearchData d;
    return d;
  }
  // A pattern that does not occur, so the whole buffer is scanned.
  std::vector<uint8_t> Pattern(size_t n) {
    // Seeding by n gives each benchmark the same pattern for the same length. A random one of 4
    // bytes turns up among the 2^28 positions about once in 16 tries, hence the retry. n must be
    // at least 1: an empty pattern is found everywhere and the loop would not end.
    std::vector<uint8_t> p(n, 0xFF);
    if (n == 1) return p;
    std::mt19937 rng(static_cast<unsigned>(n) * 77);
    for (;;) {
      for (auto& b : p) b = static_cast<uint8_t>(rng());
      if (!memmem(base->Memory(), static_cast<size_t>(base->GetSize()), p.data(), n)) return p;
    }
  }
};

void BM_StreamSearcher(benchmark::State& state) {
  SearchData& d = SearchData::Get();
  TStreamSearcher s;
  s.SetStream(d.edit.get());
  s.SetPattern(d.Pattern(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    TStreamSearchResult r;
    s.FindFirst(r, 0);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * d.base->GetSize());
}
BENCHMARK(BM_StreamSearcher)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// Case folding through a character map goes through the shift table.
void BM_StreamSearcherIgnoringCase(benchmark::State& state) {
  SearchData& d = SearchData::Get();
  TStreamSearcher s;
  TCharMap mac;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  s.SetCharMap(mac);
  s.SetCaseSensitive(false);
  s.SetStream(d.edit.get());
  s.SetPattern(d.Pattern(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    TStreamSearchResult r;
    s.FindFirst(r, 0);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * d.base->GetSize());
}
BENCHMARK(BM_StreamSearcherIgnoringCase)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The yardstick for BM_StreamSearcher: same buffer, same lengths and, through Pattern, the same
// bytes to look for.
void BM_Memmem(benchmark::State& state) {
  SearchData& d = SearchData::Get();
  auto pattern = d.Pattern(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    void* hit = memmem(d.base->Memory(), static_cast<size_t>(d.base->GetSize()), pattern.data(), pattern.size());
    benchmark::DoNotOptimize(hit);
  }
  state.SetBytesProcessed(state.iterations() * d.base->GetSize());
}
BENCHMARK(BM_Memmem)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_SaveMovesTheTailAfterAnInsert(benchmark::State& state) {
  const size_t size = 256u << 20;
  auto bytes = std::make_shared<std::vector<uint8_t>>(size, 0x33);
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Whatever length the last save left, each pass starts again from 256 MiB.
    bytes->resize(size);
    auto* base = new TTestBase(bytes);
    TEditStream edit(base, eaRead | eaWrite | eaResize);
    // Ten bytes inserted at 4096 shift the 268,431,360 bytes behind them, which is the move being
    // measured.
    edit.SetPosition(4096);
    edit.InsertBuffer("0123456789", 10);
    state.ResumeTiming();
    edit.SaveInPlace();
    // The rate comes from the bytes the base reports as written, not from the size of the file.
    moved += base->BytesWritten;
  }
  state.SetBytesProcessed(moved);
}
BENCHMARK(BM_SaveMovesTheTailAfterAnInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
