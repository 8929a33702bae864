// Speed of the data, section and coloured-range bookkeeping when every hit
// of a pattern is replaced (2 bytes by 3) as one undo step, and when that
// step is undone, natively, without the control's window; and the memory
// the undo of an 8 GiB fill holds:
//   scripts/bench hexedit_undo_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/TestStreams.h"
#include "data/XmStreams.h"
#include "hexedit/TestSectionHost.h"
#include "hexedit/XmHexEditRanges.h"

namespace {

// The process's resident memory (VmRSS) and its peak since the last reset
// (VmHWM), in MiB.
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size() + 1)) / 1024.0;
  return -1;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// An 8 GiB fill over a file, written as the fill command writes it (a record
// of the overwrite, then blocks of 128 KiB), undone. The file is a base whose
// bytes are computed, so that only the fill's bytes are held in memory.
// Arg 1: the undo keeps what it takes away for the redo (Undo); arg 0: the
// same undo keeping nothing (TakeBack), as every undo did before redo, the
// reference. Counters: resident MiB before the undo (the fill's bytes), the
// most the undo added to it, after it; for Undo, what the redo added.
void BM_UndoOfAn8GiBFill(benchmark::State& state) {
  const bool keepForRedo = state.range(0) != 0;
  const int64_t size = int64_t{8} << 30;
  constexpr int64_t kBlock = 131072;
  std::vector<uint8_t> block(kBlock);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xA5 ^ i);
  auto bytesAre = [&](TEditStream& edit, bool filled) {
    for (int64_t p = 12345; p < size; p += 1 << 20) {
      uint8_t b = 0;
      edit.SetPosition(p);
      edit.ReadBuffer(&b, 1);
      if (b != (filled ? block[static_cast<size_t>(p % kBlock)] : TSyntheticBase::ByteAt(p))) return false;
    }
    return true;
  };
  for (auto _ : state) {
    state.PauseTiming();
    {
      TEditStream edit(new TSyntheticBase(size), eaRead | eaWrite | eaResize);
      TUndoStack undo(&edit);
      undo.PushRecord({ukOverwrite, 0, 0, size, -1});
      for (int64_t at = 0; at < size; at += kBlock) {
        edit.SetPosition(at);
        edit.WriteBuffer(block.data(), kBlock);
      }
      const double before = StatusMiB("VmRSS:");
      ResetPeakResident();
      int64_t p, n;
      uint8_t f;
      state.ResumeTiming();
      const bool undone = keepForRedo ? undo.Undo(p, n, f) : undo.TakeBack(p, n, f);
      state.PauseTiming();
      state.counters["rss_before_MiB"] = before;
      state.counters["undo_added_MiB"] = StatusMiB("VmHWM:") - before;
      state.counters["rss_after_MiB"] = StatusMiB("VmRSS:");
      if (!undone || !bytesAre(edit, false)) state.SkipWithError("the undo did not give back the file's bytes");
      if (keepForRedo) {
        const double beforeRedo = StatusMiB("VmRSS:");
        ResetPeakResident();
        if (!undo.Redo(p, n, f) || !bytesAre(edit, true)) state.SkipWithError("the redo did not fill again");
        state.counters["redo_added_MiB"] = StatusMiB("VmHWM:") - beforeRedo;
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOfAn8GiBFill)->ArgName("keep_for_redo")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The edit layer, undo stack, sections and coloured ranges of a control,
// kept in step by one change listener as the control keeps them.
struct TEditedData {
  TTestSectionHost host;
  std::unique_ptr<TEditStream> stream;
  std::unique_ptr<TUndoStack> undo;
  std::unique_ptr<TStreamSections> sections;
  std::unique_ptr<TFormats> ranges;

  explicit TEditedData(const std::vector<uint8_t>& bytes) : host(0, 16) {
    auto base = std::make_unique<TMemoryStream>();
    base->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream = std::make_unique<TEditStream>(base.release(), eaRead | eaWrite | eaResize);
    host.DataSize = stream->GetSize();
    undo = std::make_unique<TUndoStack>(stream.get());
    sections = std::make_unique<TStreamSections>(&host);
    ranges = std::make_unique<TFormats>([this] { return host.DataSize; });
    stream->AddChangeListener([this](TEditStream* s, bool before, TEditStreamChangeKind kind, int64_t position,
                                     int64_t count) {
      if (before) {
        if (kind == ckDelete) {
          sections->BeforeDelete(position, count);
          ranges->DeleteRange(position, position + count - 1);
        } else if (kind == ckAppend) {
          sections->BeforeAppend(position, count);
        } else {
          sections->BeforeInsert(position, count);
        }
        return;
      }
      host.DataSize = s->GetSize();
      sections->StreamChanged();
      if (kind != ckDelete) {
        auto added = std::make_unique<TFormat>(position, count, nullptr);
        if (ranges->InsertFormat(added) < 0) ranges->Reset();
      }
    });
  }

  // Each hit as the control writes it: the 2 old bytes deleted, the 3 new
  // ones inserted, both recorded, all in one group.
  void ReplaceEvery10thPair() {
    static const uint8_t replacement[3] = {0x11, 0x22, 0x33};
    TStreamLock lock(stream.get(), true, loInternal);
    undo->BeginGroup(0, 0, 0);
    auto record = [this](TUndoKind kind, int64_t position, int64_t count) {
      TUndoRecord r;
      r.Kind = kind;
      r.Position = position;
      r.Count = count;
      undo->PushRecord(r);
      stream->SetPosition(position);
    };
    for (int64_t p = 4; p + 2 <= stream->GetSize(); p += 11) {
      // What undoing each change replays: the deleted bytes put back, the inserted ones taken out.
      record(ukInsert, p, 2);
      stream->Delete(2);
      record(ukDelete, p, 3);
      stream->InsertBuffer(replacement, 3);
    }
    undo->EndGroup();
  }
};

void BM_UndoOfReplacingEveryHit(benchmark::State& state) {
  const int64_t hits = state.range(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(10 * hits), '.');
  TEditedData data(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    data.ReplaceEvery10thPair();
    state.ResumeTiming();
    int64_t position, count;
    uint8_t flags;
    data.undo->Undo(position, count, flags);
  }
  state.counters["formats"] = data.ranges->Count();
}
BENCHMARK(BM_UndoOfReplacingEveryHit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplacingEveryHit(benchmark::State& state) {
  const int64_t hits = state.range(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(10 * hits), '.');
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<TEditedData>(bytes);
    state.ResumeTiming();
    data->ReplaceEvery10thPair();
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReplacingEveryHit)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same data replaced again after the undo: the edits of the first run
// have left their pieces and ranges behind.
void BM_ReplacingEveryHitAfterItsUndo(benchmark::State& state) {
  const int64_t hits = state.range(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(10 * hits), '.');
  TEditedData data(bytes);
  int64_t position, count;
  uint8_t flags;
  data.ReplaceEvery10thPair();
  data.undo->Undo(position, count, flags);
  for (auto _ : state) {
    data.ReplaceEvery10thPair();
    state.PauseTiming();
    data.undo->Undo(position, count, flags);
    state.ResumeTiming();
  }
  state.counters["formats"] = data.ranges->Count();
}
BENCHMARK(BM_ReplacingEveryHitAfterItsUndo)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
