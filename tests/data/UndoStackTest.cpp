#include <gtest/gtest.h>

#include "TestStreams.h"

namespace {

struct UndoDoc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  std::unique_ptr<TUndoStack> undo;
  explicit UndoDoc(const std::string& content)
      : bytes(std::make_shared<std::vector<uint8_t>>(Bytes(content))), base(new TTestBase(bytes)) {
    edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
    undo = std::make_unique<TUndoStack>(edit.get());
  }
  std::string Text() {
    auto v = ReadAll(edit.get());
    return std::string(v.begin(), v.end());
  }
};

TEST(UndoStack, DeletingBasePiecesAndInlineBytesPushesAGroupThatRestoresThem) {
  UndoDoc d("0123456789");
  d.edit->SetPosition(4);
  d.edit->InsertBuffer("ab", 2);  // 0123ab456789
  d.undo->Clear();
  d.edit->SetPosition(2);
  d.undo->PushRecord({ukInsert, 7, 2, 6, -1});
  const TUndoRecord* top = d.undo->Peek();
  EXPECT_EQ(top->Kind, ukGroupEnd);
  EXPECT_EQ(d.undo->Count(), 5);
  d.edit->Delete(6);
  EXPECT_EQ(d.Text(), "016789");
  int64_t p, c;
  uint8_t f;
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123ab456789");
  EXPECT_EQ(p, 2);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(f, 7);
  EXPECT_EQ(d.undo->Count(), 0);
  // Base bytes came back as base pieces, not copies.
  size_t fromBase = 0;
  d.edit->Tree().ForEach([&](TEditPiece* piece, int64_t) { return fromBase += piece->Source != nullptr, true; });
  EXPECT_EQ(fromBase, 4u);
  EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "");
}

TEST(UndoStack, GroupRecordsInOrder) {
  UndoDoc d("0123456789");
  d.edit->SetPosition(4);
  d.edit->InsertBuffer("ab", 2);
  d.undo->Clear();
  d.undo->PushRecord({ukInsert, 7, 2, 6, -1});
  std::vector<TUndoRecord*> popped;
  while (d.undo->Peek()) popped.push_back(d.undo->Pop());
  ASSERT_EQ(popped.size(), 5u);
  struct Expect {
    TUndoKind kind;
    int64_t pos, count, baseOffset;
  } expect[] = {{ukGroupEnd, 0, 6, 0}, {ukInsertFromBase, 2, 2, 4}, {ukInsert, 2, 2, -1},
                {ukInsertFromBase, 2, 2, 2}, {ukGroupBegin, 2, 6, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(popped[i]->Kind, expect[i].kind) << i;
    EXPECT_EQ(popped[i]->Count, expect[i].count) << i;
    if (expect[i].kind != ukGroupEnd) {
      EXPECT_EQ(popped[i]->Position, expect[i].pos) << i;
    }
    if (expect[i].kind == ukInsertFromBase) {
      EXPECT_EQ(popped[i]->BaseOffset, expect[i].baseOffset) << i;
    }
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(popped[2]->Data()), 2), "ab");
  for (auto* r : popped) TUndoStack::FreeRecord(r);
}

TEST(UndoStack, OverwriteOfBaseBytesIsAHeaderOnlyRelink) {
  UndoDoc d("0123456789");
  d.undo->PushRecord({ukOverwrite, 0, 3, 4, -1});
  ASSERT_EQ(d.undo->Count(), 1);
  EXPECT_EQ(d.undo->Peek()->Kind, ukReplaceWithBase);
  EXPECT_EQ(d.undo->Peek()->BaseOffset, 3);
  d.edit->SetPosition(3);
  d.edit->WriteBuffer("WXYZ", 4);
  int64_t p, c;
  uint8_t f;
  int changesFromUndo = 0;
  d.edit->OnChange = [&](TObject* sender) { changesFromUndo += sender == d.undo.get(); };
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123456789");
  EXPECT_FALSE(d.edit->Modified());
  EXPECT_EQ(changesFromUndo, 1);
  d.edit->Tree().ForEach([](TEditPiece* piece, int64_t s) {
    EXPECT_NE(piece->Source, nullptr);
    EXPECT_EQ(piece->SourceOffset, s);
    return true;
  });
}

TEST(UndoStack, EmptyStackTakesNoLock) {
  UndoDoc d("abc");
  d.base->RefuseRead = true;
  d.base->RefuseWrite = true;
  int before = d.base->DoLockCalls;
  int64_t p, c;
  uint8_t f;
  EXPECT_FALSE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.base->DoLockCalls, before);
}

TEST(UndoStack, NestedGroupsReplayWhollyWithOneProgressRunThatCannotBeCancelled) {
  UndoDoc d("0123456789");
  TScriptedProgress progress;
  progress.CancelAtUpdate = 1;
  d.undo->BeginGroup(0, 0, 0);
  d.undo->PushRecord({ukDelete, 0, 0, 1, -1});
  d.edit->SetPosition(0);
  d.edit->InsertBuffer("A", 1);
  d.undo->BeginGroup(0, 0, 0);
  d.undo->PushRecord({ukOverwrite, 0, 5, 2, -1});
  d.edit->SetPosition(5);
  d.edit->WriteBuffer("xy", 2);
  d.undo->PushRecord({ukInsert, 0, 8, 2, -1});
  d.edit->SetPosition(8);
  d.edit->Delete(2);
  d.undo->EndGroup();
  d.undo->EndGroup();
  EXPECT_EQ(d.Text(), "A0123xy69");
  int64_t p, c;
  uint8_t f;
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123456789");
  EXPECT_EQ(progress.Inits, 1);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_FALSE(progress.LastAllowCancel);
  EXPECT_FALSE(progress.AnyUpdateAllowedCancel);
  EXPECT_EQ(progress.LastCaption, L"Undoing...");
  EXPECT_EQ(d.undo->Count(), 0);
  EXPECT_EQ(d.edit->LockCount(), 0);
}

TEST(UndoStack, RefusedLockPushesNothing) {
  UndoDoc d("abc");
  d.base->RefuseRead = true;
  d.base->RefuseWrite = true;
  EXPECT_THROW(d.undo->PushRecord({ukOverwrite, 0, 0, 2, -1}), EAbort);
  EXPECT_EQ(d.undo->Count(), 0);
}

}  // namespace

namespace {

// Bytes held in memory go into records of at most the record limit (lowered
// here from 2^31-1): the pieces are saved in several records of one group,
// and one undo restores the exact bytes.
TEST(UndoStack, LongRunsOfBytesInMemoryAreSavedInRecordsOfLimitedSize) {
  struct Case {
    const char* name;
    int64_t limit;
    TUndoKind kind;
    int64_t position, count;
    std::string savedBytes;  // the in-memory bytes the records must hold, in order
    int records;             // group markers included
  } cases[] = {
      {"delete across base and memory", 3, ukInsert, 3, 14, "abcdefghij", 8},
      {"overwrite inside memory", 4, ukOverwrite, 5, 10, "abcdefghij", 5},
      {"one byte a record", 1, ukInsert, 6, 5, "bcdef", 7},
      {"limit above the run", 100, ukOverwrite, 6, 3, "bcd", 1},
  };
  for (const Case& c : cases) {
    for (bool inspect : {true, false}) {
      UndoDoc d("0123456789");
      d.edit->SetPosition(5);
      d.edit->InsertBuffer("abcdefghij", 10);  // 01234abcdefghij56789
      d.undo->Clear();
      d.undo->SetRecordDataLimit(c.limit);
      d.undo->PushRecord({c.kind, 5, c.position, c.count, -1});
      EXPECT_EQ(d.undo->Count(), c.records) << c.name;
      if (inspect) {
        std::vector<TUndoRecord*> popped;
        while (d.undo->Peek()) popped.push_back(d.undo->Pop());
        std::string saved;
        for (auto it = popped.rbegin(); it != popped.rend(); ++it) {
          TUndoRecord* r = *it;
          if (r->Kind == ukInsert || r->Kind == ukOverwrite) {
            EXPECT_LE(r->Count, c.limit) << c.name;
            saved.append(reinterpret_cast<char*>(r->Data()), static_cast<size_t>(r->Count));
          }
          TUndoStack::FreeRecord(r);
        }
        EXPECT_EQ(saved, c.savedBytes) << c.name;
        continue;
      }
      d.edit->SetPosition(c.position);
      if (c.kind == ukInsert)
        d.edit->Delete(c.count);
      else
        d.edit->WriteBuffer(std::string(static_cast<size_t>(c.count), 'X').data(), c.count);
      int64_t p, n;
      uint8_t f;
      ASSERT_TRUE(d.undo->Undo(p, n, f)) << c.name;
      EXPECT_EQ(d.Text(), "01234abcdefghij56789") << c.name;
      EXPECT_EQ(d.undo->Count(), 0) << c.name;
      EXPECT_EQ(p, c.position) << c.name;
      EXPECT_EQ(n, c.count) << c.name;
      EXPECT_EQ(f, 5) << c.name;
      EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << c.name;
    }
  }
}

}  // namespace
