// Undo of a deletion of 2.5 GiB of pasted bytes: the undo records copy the
// bytes held in memory, and the undo must give back every byte exactly.
#include <benchmark/benchmark.h>

#include <chrono>

#include "TestStreams.h"

namespace {

constexpr int64_t kSize = int64_t{5} << 29;  // 2.5 GiB
constexpr int32_t kChunk = 61440;            // the hex edit control's paste chunk

uint8_t PatternAt(int64_t p) { return static_cast<uint8_t>((p * 2654435761u) >> 13); }

void Fill(std::vector<uint8_t>& chunk, int64_t at) {
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = PatternAt(at + static_cast<int64_t>(i));
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_UndoOfDeleting2_5GiBOfPastedBytes(benchmark::State& state) {
  for (auto _ : state) {
    TEditStream edit(nullptr, eaRead | eaWrite | eaResize);
    TUndoStack undo(&edit);
    std::vector<uint8_t> chunk(kChunk);
    // Pasted as the control pastes from its store: room first, then chunks.
    edit.SetPosition(0);
    edit.ReserveBytes(true, kSize);
    for (int64_t at = 0; at < kSize; at += kChunk) {
      const int64_t n = std::min<int64_t>(kChunk, kSize - at);
      chunk.resize(static_cast<size_t>(n));
      Fill(chunk, at);
      edit.SetPosition(at);
      edit.WriteBuffer(chunk.data(), n);
    }
    auto t = std::chrono::steady_clock::now();
    undo.PushRecord({ukInsert, 0, 0, kSize, -1});
    state.counters["record_s"] = Seconds(t);
    state.counters["records"] = undo.Count();
    t = std::chrono::steady_clock::now();
    edit.SetPosition(0);
    edit.Delete(kSize);
    state.counters["delete_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    int64_t p, c;
    uint8_t f;
    if (!undo.Undo(p, c, f)) state.SkipWithError("nothing undone");
    state.counters["undo_s"] = Seconds(t);
    if (edit.GetSize() != kSize || c != kSize) state.SkipWithError("size differs after the undo");
    std::vector<uint8_t> got(1 << 20), want(1 << 20);
    for (int64_t at = 0; at < kSize; at += static_cast<int64_t>(got.size())) {
      edit.SetPosition(at);
      edit.ReadBuffer(got.data(), static_cast<int64_t>(got.size()));
      Fill(want, at);
      if (got != want) {
        state.SkipWithError("bytes differ after the undo");
        break;
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UndoOfDeleting2_5GiBOfPastedBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
