// What undo and redo hold in memory, and what a failed allocation leaves:
// an undo keeps for the redo what it takes away without copying its bytes,
// so it holds no more than an undo that keeps nothing for redo; a redo
// moves the kept pieces back; and whichever allocation fails, no byte is
// wrong and no step is lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CountingAllocator.h"
#include "TestStreams.h"

namespace {

uint8_t FileByteAt(int64_t p) { return static_cast<uint8_t>(p * 7 + 3); }

// A document over a file of 4 units, edited as the hex editor edits: fills
// and pastes write blocks of an eighth of a unit.
struct TMemoryDoc {
  int64_t unit;
  std::shared_ptr<std::vector<uint8_t>> file;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  std::unique_ptr<TUndoStack> undo;

  explicit TMemoryDoc(int64_t unitBytes)
      : unit(unitBytes), file(std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(4 * unitBytes))) {
    for (size_t p = 0; p < file->size(); ++p) (*file)[p] = FileByteAt(static_cast<int64_t>(p));
    base = new TTestBase(file);
    edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
    undo = std::make_unique<TUndoStack>(edit.get());
  }
  void WriteBlocks(int64_t pos, int64_t n, uint8_t seed) {
    const int64_t blockSize = unit / 8;
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    for (int64_t done = 0; done < n; done += blockSize) {
      const int64_t k = std::min(blockSize, n - done);
      for (int64_t i = 0; i < k; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + (done + i) * 13);
      edit->SetPosition(pos + done);
      edit->WriteBuffer(block.data(), k);
    }
  }
  void Fill(int64_t pos, int64_t n, uint8_t seed) {
    undo->PushRecord({ukOverwrite, 0, pos, n, -1});
    WriteBlocks(pos, n, seed);
  }
  void Paste(int64_t pos, int64_t n, uint8_t seed) {
    undo->PushRecord({ukDelete, 0, pos, n, -1});
    edit->SetPosition(pos);
    edit->ReserveBytes(true, n);
    WriteBlocks(pos, n, seed);
  }
  void Delete(int64_t pos, int64_t n) {
    undo->PushRecord({ukInsert, 0, pos, n, -1});
    edit->SetPosition(pos);
    edit->Delete(n);
  }
  std::vector<uint8_t> Content() { return ReadAll(edit.get()); }
};

struct TMemoryCase {
  const char* name;
  std::function<void(TMemoryDoc&, int64_t unit)> before;  // edits made first
  std::function<void(TMemoryDoc&, int64_t unit)> step;    // the step undone and redone
};

// A case's document with its step made, and its content before and after
// the step.
struct TSteppedDoc : TMemoryDoc {
  std::vector<uint8_t> before, after;
  TSteppedDoc(const TMemoryCase& c, int64_t unitBytes) : TMemoryDoc(unitBytes) {
    if (c.before) c.before(*this, unit);
    before = Content();
    c.step(*this, unit);
    after = Content();
  }
};

const std::vector<TMemoryCase>& MemoryCases() {
  using D = TMemoryDoc;
  static const std::vector<TMemoryCase> cases = {
      {"a fill over bytes of the file", nullptr, [](D& d, int64_t u) { d.Fill(u, 2 * u, 1); }},
      {"a fill over bytes filled before", [](D& d, int64_t u) { d.Fill(u, 2 * u, 1); },
       [](D& d, int64_t u) { d.Fill(u, 2 * u, 2); }},
      {"a fill over file bytes and bytes filled before", [](D& d, int64_t u) { d.Fill(u / 2, u, 1); },
       [](D& d, int64_t u) { d.Fill(0, 2 * u, 2); }},
      {"a paste inserted", nullptr, [](D& d, int64_t u) { d.Paste(u, 2 * u, 3); }},
      {"a paste over a selection", nullptr,
       [](D& d, int64_t u) {
         d.undo->BeginGroup(u, u / 2, 0);
         d.Delete(u, u / 2);
         d.Paste(u, 2 * u, 4);
         d.undo->EndGroup();
       }},
      {"a deletion of pasted bytes and file bytes", [](D& d, int64_t u) { d.Paste(u, 2 * u, 5); },
       [](D& d, int64_t u) { d.Delete(u / 2, 2 * u); }},
  };
  return cases;
}

// The memory an undo holds beyond what the document held before it, with
// or without keeping what it takes away for the redo.
int64_t UndoPeak(const TMemoryCase& c, int64_t unit, bool keepForRedo) {
  TSteppedDoc d(c, unit);
  int64_t p, n;
  uint8_t f;
  TPeakMeasure memory;
  EXPECT_TRUE(keepForRedo ? d.undo->Undo(p, n, f) : d.undo->TakeBack(p, n, f)) << c.name;
  return memory.Peak();
}

TEST(UndoMemory, AnUndoKeepsForTheRedoWithoutACopyAndTheRedoMovesItBack) {
  constexpr int64_t kUnit = int64_t{1} << 20;
  // Record headers and the piles' growth, never the bytes (the steps hold
  // megabytes).
  constexpr int64_t kHeaders = 16384;
  for (const TMemoryCase& c : MemoryCases()) {
    const int64_t keeping = UndoPeak(c, kUnit, true), keepingNothing = UndoPeak(c, kUnit, false);
    EXPECT_LE(keeping, keepingNothing + kHeaders) << c.name << ": " << keeping << " against " << keepingNothing;
    TSteppedDoc d(c, kUnit);
    int64_t p, n;
    uint8_t f;
    for (int round = 0; round < 2; ++round) {
      const std::string where = std::string(c.name) + ", round " + std::to_string(round);
      ASSERT_TRUE(d.undo->Undo(p, n, f)) << where;
      ASSERT_EQ(d.Content(), d.before) << where;
      TPeakMeasure memory;
      ASSERT_TRUE(d.undo->Redo(p, n, f)) << where;
      EXPECT_LT(memory.Peak(), kHeaders) << where;
      ASSERT_EQ(d.Content(), d.after) << where;
      EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << where;
    }
  }
}

// Every allocation an undo or a redo makes is failed in turn. A step that
// fails before it changed anything leaves both stacks as they were; an
// undo that cannot keep the way forward goes on without offering redo;
// and whatever happened, undoing what is left gives back the file.
TEST(UndoMemory, AFailedAllocationLosesNoStepAndNoByte) {
  constexpr int64_t kUnit = 32768;
  for (const TMemoryCase& c : MemoryCases()) {
    for (bool redo : {false, true}) {
      for (int failing = 1;; ++failing) {
        const std::string where =
            std::string(c.name) + (redo ? ", redo" : ", undo") + ", allocation " + std::to_string(failing);
        TSteppedDoc d(c, kUnit);
        const std::vector<uint8_t>& before = d.before;
        const std::vector<uint8_t>& after = d.after;
        int64_t p, n;
        uint8_t f;
        if (redo) {
          ASSERT_TRUE(d.undo->Undo(p, n, f)) << where;
        }
        const int undoSteps = d.undo->Count(), redoSteps = d.undo->RedoCount();
        const uint64_t serial = d.edit->EditSerial();
        bool failed = false;
        counting_allocator::FailAllocation(failing);
        try {
          EXPECT_TRUE(redo ? d.undo->Redo(p, n, f) : d.undo->Undo(p, n, f)) << where;
        } catch (...) {
          failed = true;
        }
        const int asked = counting_allocator::AllocationsSinceArmed();
        counting_allocator::FailAllocation(0);
        ASSERT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << where;
        if (!failed) {
          ASSERT_EQ(d.Content(), redo ? after : before) << where;
          // Redo is offered only with the way forward whole.
          if (!redo && d.undo->RedoCount() > 0) {
            ASSERT_TRUE(d.undo->Redo(p, n, f)) << where;
            ASSERT_EQ(d.Content(), after) << where;
          }
        } else if (d.edit->EditSerial() == serial) {
          EXPECT_EQ(d.Content(), redo ? before : after) << where;
          EXPECT_EQ(d.undo->Count(), undoSteps) << where;
          EXPECT_EQ(d.undo->RedoCount(), redoSteps) << where;
        }
        while (d.undo->Undo(p, n, f)) {
        }
        ASSERT_EQ(d.Content(), *d.file) << where;
        EXPECT_FALSE(d.edit->Modified()) << where;
        if (asked < failing) break;  // the step ran without meeting the failure
      }
    }
  }
}

}  // namespace
