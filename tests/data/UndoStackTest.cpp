/*
 * Drives an undo stack over a piece-based edit stream and checks the text, the records and the
 * reported values after undo and redo. A record names the action that will undo a change: ukInsert
 * before a deletion, ukDelete before an insertion, ukOverwrite before bytes are replaced. It is
 * pushed before the edit, while the old bytes are still in the document. Undo then plays back the
 * newest record or whole group, and Redo applies the undone step again. The first tests push
 * records and edit by hand; the redo tests go through a small command runner that keeps that order
 * for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "TestStreams.h"

namespace {

// Member order matters here. The constructor passes bytes to the base, so bytes must be
// initialised first, and undo is declared after edit so that it is destroyed first, while the
// stream whose pointer it was given still exists.
struct UndoDoc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  // Kept as a raw pointer beside the stream so that tests can make the base refuse locks and can
  // count the lock calls.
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
  // The fields are kind, flags, position, count and base offset. The six bytes from 2 are
  // "23ab45", which lie in three pieces: base, memory, base. Each piece gets its own record, and
  // the two group markers bring the count to five.
  d.undo->PushRecord({ukInsert, 7, 2, 6, -1});
  const TUndoRecord* top = d.undo->Peek();
  EXPECT_EQ(top->Kind, ukGroupEnd);
  EXPECT_EQ(d.undo->Count(), 5);
  // The deletion comes after the push because the record had to take "ab" from the document; once
  // deleted, those two bytes exist nowhere in the base.
  d.edit->Delete(6);
  EXPECT_EQ(d.Text(), "016789");
  int64_t p, c;
  uint8_t f;
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123ab456789");
  // For a change split into several records, Undo still reports the position, count and flags of
  // the one record that was pushed, not those of a piece.
  EXPECT_EQ(p, 2);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(f, 7);
  EXPECT_EQ(d.undo->Count(), 0);
  // Base bytes came back as base pieces, not copies.
  size_t fromBase = 0;
  // The comma expression adds 1 for a piece that has a source and then returns true, which keeps
  // the walk going. The four base pieces are "01", "23", "45" and "6789"; "ab" is the one without
  // a source.
  d.edit->Tree().ForEach([&](TEditPiece* piece, int64_t) { return fromBase += piece->Source != nullptr, true; });
  EXPECT_EQ(fromBase, 4u);
  EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "");
}

TEST(UndoStack, GroupRecordsInOrder) {
  UndoDoc d("0123456789");
  d.edit->SetPosition(4);
  d.edit->InsertBuffer("ab", 2);
  d.undo->Clear();
  // Same document and record as in the test above, but here the records are taken off one by one
  // instead of being undone.
  d.undo->PushRecord({ukInsert, 7, 2, 6, -1});
  std::vector<TUndoRecord*> popped;
  while (d.undo->Peek()) popped.push_back(d.undo->Pop());
  ASSERT_EQ(popped.size(), 5u);
  // Listed in the order of popping, newest first. All three data records say position 2 because
  // they are replayed in this order: "45" goes in at 2, then "ab" at 2 pushes it right, then "23"
  // does the same, giving "23ab45".
  struct Expect {
    TUndoKind kind;
    int64_t pos, count, baseOffset;
  } expect[] = {{ukGroupEnd, 0, 6, 0}, {ukInsertFromBase, 2, 2, 4}, {ukInsert, 2, 2, -1},
                {ukInsertFromBase, 2, 2, 2}, {ukGroupBegin, 2, 6, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(popped[i]->Kind, expect[i].kind) << i;
    EXPECT_EQ(popped[i]->Count, expect[i].count) << i;
    // The position of the end marker is left unchecked; the begin marker is the one that must
    // carry the position of the step.
    if (expect[i].kind != ukGroupEnd) {
      EXPECT_EQ(popped[i]->Position, expect[i].pos) << i;
    }
    if (expect[i].kind == ukInsertFromBase) {
      EXPECT_EQ(popped[i]->BaseOffset, expect[i].baseOffset) << i;
    }
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(popped[2]->Data()), 2), "ab");
  // Pop hands the record over to the caller, so each one has to be given back through FreeRecord.
  for (auto* r : popped) TUndoStack::FreeRecord(r);
}

TEST(UndoStack, OverwriteOfBaseBytesIsAHeaderOnlyRelink) {
  UndoDoc d("0123456789");
  // All four bytes lie in a single base piece, so one record is enough and no group is made. It
  // turns into ukReplaceWithBase with offset 3, which points at the base instead of holding a copy
  // of "3456".
  d.undo->PushRecord({ukOverwrite, 0, 3, 4, -1});
  ASSERT_EQ(d.undo->Count(), 1);
  EXPECT_EQ(d.undo->Peek()->Kind, ukReplaceWithBase);
  EXPECT_EQ(d.undo->Peek()->BaseOffset, 3);
  d.edit->SetPosition(3);
  d.edit->WriteBuffer("WXYZ", 4);
  int64_t p, c;
  uint8_t f;
  int changesFromUndo = 0;
  // Set after the write, so only the undo can reach it. A change made by Undo must name the undo
  // stack as its sender, and must be announced once.
  d.edit->OnChange = [&](TObject* sender) { changesFromUndo += sender == d.undo.get(); };
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123456789");
  EXPECT_FALSE(d.edit->Modified());
  EXPECT_EQ(changesFromUndo, 1);
  // With the original size back, a piece at stream position s has to read from base offset s. This
  // shows the bytes were linked to the base again, since copies held in memory would have no
  // source.
  d.edit->Tree().ForEach([](TEditPiece* piece, int64_t s) {
    EXPECT_NE(piece->Source, nullptr);
    EXPECT_EQ(piece->SourceOffset, s);
    return true;
  });
}

TEST(UndoStack, EmptyStackTakesNoLock) {
  UndoDoc d("abc");
  // With both kinds of access refused, a lock attempt could not succeed. Undo has to see that the
  // stack is empty and return false before it tries one, which the unchanged call count proves.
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
  // The steps lead from "A0123456789" through "A0123xy6789" to "A0123xy69". One Undo call must
  // take back both groups in reverse: "78" returns at 8, "45" at 5, and last the "A" is deleted.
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
  // Stopping halfway would leave a group partly undone, so the progress run is opened with
  // cancelling switched off, even though the script is set to cancel at the first update.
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
  // The exception reaches the caller before its edit starts, and the stack stays as it was, so no
  // record is left behind for a change that never happened.
  EXPECT_THROW(d.undo->PushRecord({ukOverwrite, 0, 0, 2, -1}), EAbort);
  EXPECT_EQ(d.undo->Count(), 0);
}

}  // namespace

namespace {

// Bytes held in memory go into records of at most the record limit (lowered
// here from 2^31-1): the pieces are saved in several records of one group,
// and one undo restores the exact bytes.
TEST(UndoStack, LongRunsOfBytesInMemoryAreSavedInRecordsOfLimitedSize) {
  // In the first case, 14 bytes from 3 cover "34" and "56" in the base and ten bytes in memory. At
  // a limit of 3 the ten need four records (3+3+3+1); two base records and two markers make eight.
  // In the last case three bytes fit one record, so there is no group.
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
    // Popping the records to look at them uses them up, so each case runs twice on a fresh
    // document: once to inspect the records, once to undo them.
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
        // Popping gives the newest record first; walking the list backwards restores the order of
        // pushing, which is the order of the bytes in the document.
        for (auto it = popped.rbegin(); it != popped.rend(); ++it) {
          TUndoRecord* r = *it;
          // Group markers and records that refer to the base hold no bytes of their own, so
          // neither the limit nor the comparison applies to them.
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


// ----- Redo -------------------------------------------------------------

// The edits as the hex edit control records them, written as short
// commands: "w3:ab" overwrites at 3, "i2:xy" inserts at 2, "d4:3" deletes 3
// bytes at 4, "p2:3:xy" pastes "xy" over 3 bytes at 2 (one step), "z2:3"
// makes room for 3 bytes at 2 by zeros over the bytes there (as a paste
// into a source of fixed size does before it writes), "u" undo, "r" redo,
// "s" save.
struct Edits : UndoDoc {
  using UndoDoc::UndoDoc;
  // Returns what Undo or Redo returned, and true for the other commands. Positions and counts are
  // read with std::stoll, which stops at the first character that is not a digit, so "2:3:xy"
  // yields 2 and the rest "3:xy" yields 3.
  bool Run(const std::string& op) {
    int64_t p = 0, c = 0;
    uint8_t f = 0;
    if (op == "u") return undo->Undo(p, c, f);
    if (op == "r") return undo->Redo(p, c, f);
    if (op == "s") {
      edit->SaveInPlace();
      // Records may name a place in the base, and the save has just put new bytes there. After
      // "w0:Q" and a save, undoing from base offset 0 would find "Q" and not "0", so the stack is
      // emptied.
      undo->Clear();
      return true;
    }
    const int64_t pos = std::stoll(op.substr(1));
    const std::string rest = op.substr(op.find(':') + 1);
    switch (op[0]) {
      case 'w': Overwrite(pos, rest); break;
      case 'i': Insert(pos, rest); break;
      case 'd': Delete(pos, std::stoll(rest)); break;
      case 'z': Zeros(pos, std::stoll(rest)); break;
      case 'p': {
        const int64_t n = std::stoll(rest);
        // The group turns the deletion and the insertion into one step. Its position and count
        // describe the replaced selection, which is what Undo reports back.
        undo->BeginGroup(pos, n, 0);
        Delete(pos, n);
        Insert(pos, rest.substr(rest.find(':') + 1));
        undo->EndGroup();
        break;
      }
    }
    return true;
  }
  // The records of an overwrite of n bytes at pos, growth included.
  void RecordOverwrite(int64_t pos, int64_t n) {
    // Must run before the write, because it relies on the old size. For "w8:abc" on ten bytes,
    // existing is 2 and growth is 1. At the very end of the data existing is 0 and only growth is
    // recorded. A position past the end would make existing negative, so callers keep pos within
    // the size.
    const int64_t existing = std::min(n, edit->GetSize() - pos), growth = n - existing;
    if (growth > 0) undo->BeginGroup(pos, n, 0);
    if (existing > 0) undo->PushRecord({ukOverwrite, 0, pos, existing, -1});
    if (growth > 0) {
      // The grown bytes will start at the present end, so undo deletes them there. Being pushed
      // last, this record is undone first, before the overwritten bytes are put back.
      undo->PushRecord({ukDelete, 0, edit->GetSize(), growth, -1});
      undo->EndGroup();
    }
  }
  void Overwrite(int64_t pos, const std::string& bytes) {
    const auto n = static_cast<int64_t>(bytes.size());
    RecordOverwrite(pos, n);
    edit->SetPosition(pos);
    edit->WriteBuffer(bytes.data(), n);
  }
  void Zeros(int64_t pos, int64_t n) {
    RecordOverwrite(pos, n);
    edit->SetPosition(pos);
    // With false the zeros replace the bytes at the position instead of pushing them right, and
    // run past the end if needed: "z6:4" turns eight bytes into ten. That is why it takes the same
    // records as an overwrite.
    edit->ReserveBytes(false, n);
  }
  void Insert(int64_t pos, const std::string& bytes) {
    // Undoing an insertion needs only the place and the length, so this record carries none of the
    // text.
    undo->PushRecord({ukDelete, 0, pos, static_cast<int64_t>(bytes.size()), -1});
    edit->SetPosition(pos);
    edit->InsertBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  void Delete(int64_t pos, int64_t n) {
    // Pushed ahead of the deletion so that the stack can still find the bytes, either as pieces of
    // the base or as data to copy.
    undo->PushRecord({ukInsert, 0, pos, n, -1});
    edit->SetPosition(pos);
    edit->Delete(n);
  }
};

TEST(UndoStack, RedoAppliesTheUndoneStepsAgainUntilTheNextChange) {
  // Expected state after one command. Steps build on each other, so a wrong result early in a case
  // also shows up in the later ones.
  struct Step {
    const char* op;
    const char* text;  // the document afterwards
    bool modified, canUndo, canRedo;
    // Set to false where undo or redo meets an empty stack; the call must then return false and
    // leave the text alone.
    bool acted = true;  // undo or redo found something to do
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"an overwrite of base bytes, back and forth",
       {{"w3:ab", "012ab56789", true, true, false},
        {"u", "0123456789", false, false, true},
        {"r", "012ab56789", true, true, false},
        {"r", "012ab56789", true, true, false, false},
        {"u", "0123456789", false, false, true},
        {"u", "0123456789", false, false, true, false},
        {"r", "012ab56789", true, true, false}}},
      {"redo goes forward in the order of the edits",
       {{"i0:A", "A0123456789", true, true, false},
        {"i0:B", "BA0123456789", true, true, false},
        {"u", "A0123456789", true, true, true},
        {"u", "0123456789", false, false, true},
        {"r", "A0123456789", true, true, true},
        {"r", "BA0123456789", true, true, false},
        {"u", "A0123456789", true, true, true}}},
      {"a new change empties the redo stack",
       {{"w0:X", "X123456789", true, true, false},
        {"w1:Y", "XY23456789", true, true, false},
        {"u", "X123456789", true, true, true},
        {"u", "0123456789", false, false, true},
        {"i5:Z", "01234Z56789", true, true, false},
        {"r", "01234Z56789", true, true, false, false},
        {"u", "0123456789", false, false, true},
        {"r", "01234Z56789", true, true, false}}},
      {"a paste over a selection is one step both ways",
       {{"p2:3:xy", "01xy56789", true, true, false},
        {"u", "0123456789", false, false, true},
        {"r", "01xy56789", true, true, false},
        {"u", "0123456789", false, false, true},
        {"r", "01xy56789", true, true, false}}},
      {"a deletion of base bytes and memory bytes",
       {{"i4:ab", "0123ab456789", true, true, false},
        {"d2:6", "016789", true, true, false},
        {"u", "0123ab456789", true, true, true},
        {"u", "0123456789", false, false, true},
        {"r", "0123ab456789", true, true, true},
        {"r", "016789", true, true, false},
        {"u", "0123ab456789", true, true, true},
        {"r", "016789", true, true, false}}},
      {"an overwrite that grows the data",
       {{"w8:abc", "01234567abc", true, true, false},
        {"u", "0123456789", false, false, true},
        {"r", "01234567abc", true, true, false},
        {"u", "0123456789", false, false, true}}},
      {"a save empties both stacks; Modified follows the saved state",
       {{"w0:Q", "Q123456789", true, true, false},
        {"w1:R", "QR23456789", true, true, false},
        {"u", "Q123456789", true, true, true},
        {"s", "Q123456789", false, false, false},
        {"r", "Q123456789", false, false, false, false},
        {"w9:Z", "Q12345678Z", true, true, false},
        {"u", "Q123456789", false, false, true},
        {"r", "Q12345678Z", true, true, false},
        {"u", "Q123456789", false, false, true}}},
  };
  for (const Case& c : cases) {
    Edits d("0123456789");
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const std::string where = std::string(c.name) + ", step " + std::to_string(i) + " (" + s.op + ")";
      EXPECT_EQ(d.Run(s.op), s.acted) << where;
      EXPECT_EQ(d.Text(), s.text) << where;
      EXPECT_EQ(d.edit->Modified(), s.modified) << where;
      EXPECT_EQ(d.undo->Count() > 0, s.canUndo) << where;
      EXPECT_EQ(d.undo->RedoCount() > 0, s.canRedo) << where;
      EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << where;
      // Text() reads through the edit stream and would look right even if nothing had reached the
      // base, so after a save the base's own bytes are compared as well.
      if (std::string(s.op) == "s") {
        EXPECT_EQ(std::string(d.bytes->begin(), d.bytes->end()), s.text) << where;
      }
    }
  }
}

// Zeros made over bytes come back as zeros on redo, whatever lay under them:
// bytes of the file, bytes typed before, or the end of the data.
TEST(UndoStack, RedoOfZerosMadeOverBytesBringsTheZerosBack) {
  struct Case {
    const char* name;
    const char* before;  // edits made first
    const char* zeros;
    // Built with an explicit length, because a plain literal would end at its first zero byte.
    std::string zeroed;  // the document with the zeros
  } cases[] = {
      {"over bytes of the file", "", "z2:3", std::string("ab\0\0\0fgh", 8)},
      {"over bytes typed before", "w1:XYZ", "z2:3", std::string("aX\0\0\0fgh", 8)},
      {"over typed and file bytes", "w1:XY", "z2:3", std::string("aX\0\0\0fgh", 8)},
      {"over the end, growing", "", "z6:4", std::string("abcdef\0\0\0\0", 10)},
  };
  for (const Case& c : cases) {
    Edits d("abcdefgh");
    // An empty command has to be skipped: Run would call substr(1) on it, which throws
    // std::out_of_range.
    if (*c.before) d.Run(c.before);
    const std::string edited = d.Text();
    const bool editedFirst = *c.before != 0;
    d.Run(c.zeros);
    ASSERT_EQ(d.Text(), c.zeroed) << c.name;
    // The second round undoes a record that Redo itself made, so it checks that such a record is
    // as complete as the one first pushed.
    for (int round = 0; round < 2; ++round) {
      const std::string where = std::string(c.name) + ", round " + std::to_string(round);
      ASSERT_TRUE(d.Run("u")) << where;
      EXPECT_EQ(d.Text(), edited) << where;
      // Undo goes back only over the zeros. If bytes were typed before them, the document still
      // differs from the base and stays modified.
      EXPECT_EQ(d.edit->Modified(), editedFirst) << where;
      ASSERT_TRUE(d.Run("r")) << where;
      EXPECT_EQ(d.Text(), c.zeroed) << where;
      EXPECT_TRUE(d.edit->Modified()) << where;
      EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << where;
    }
    d.Run("s");
    EXPECT_EQ(std::string(d.bytes->begin(), d.bytes->end()), c.zeroed) << c.name;
  }
}

TEST(UndoStack, RedoReportsTheChangedBytesAndKeepsTheStepsFlagsForTheNextUndo) {
  Edits d("0123456789");
  // A one-record step with the pusher's flags.
  d.undo->PushRecord({ukOverwrite, 3, 4, 2, -1});
  d.edit->SetPosition(4);
  d.edit->WriteBuffer("ab", 2);
  // A group step: a deletion of 3 bytes at 1, then 2 bytes inserted there.
  d.undo->BeginGroup(1, 3, 2);
  // This deletion and the insertion after it push records with flags 0, yet the step must report
  // 2, the value given to BeginGroup. The text goes from "0123ab6789" to "0ab6789" and then to
  // "0xyab6789".
  d.Delete(1, 3);
  d.Insert(1, "xy");
  d.undo->EndGroup();
  ASSERT_EQ(d.Text(), "0xyab6789");
  int64_t p, c;
  uint8_t f;
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(1, 3, 2));
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(4, 2, 3));
  // Redo: the bytes the last change of the step left, and the step's flags.
  ASSERT_TRUE(d.undo->Redo(p, c, f));
  EXPECT_EQ(d.Text(), "0123ab6789");
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(4, 2, 3));
  ASSERT_TRUE(d.undo->Redo(p, c, f));
  EXPECT_EQ(d.Text(), "0xyab6789");
  // Undo of this step reported 3 bytes at 1, the deleted ones. Redo reports 2, because its last
  // change is the insertion of "xy".
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(1, 2, 2));
  // Undone again, the steps report as they did the first time.
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(1, 3, 2));
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(std::make_tuple(p, c, int(f)), std::make_tuple(4, 2, 3));
  EXPECT_EQ(d.Text(), "0123456789");
  // A step that only deletes leaves no bytes: the caret goes to where they were.
  Edits e("0123456789");
  e.Delete(2, 5);
  ASSERT_TRUE(e.undo->Undo(p, c, f));
  ASSERT_TRUE(e.undo->Redo(p, c, f));
  EXPECT_EQ(e.Text(), "01789");
  EXPECT_EQ(p, 2);
  EXPECT_EQ(c, 0);
}

TEST(UndoStack, WhatEmptiesTheRedoStackAndWhatKeepsIt) {
  int64_t p, c;
  uint8_t f;
  {
    // A record pushed for a change that was then refused: nothing changed.
    Edits d("0123456789");
    d.Run("w0:X");
    d.Run("u");
    // Pushing a record alone must not void the redo stack, since the edit may still be refused.
    // Taking the record off again leaves the one undone step available.
    d.undo->PushRecord({ukOverwrite, 0, 5, 2, -1});
    TUndoStack::FreeRecord(d.undo->Pop());
    EXPECT_EQ(d.undo->RedoCount(), 1);
    // A change made without a record (no command does that) voids it too.
    d.edit->SetPosition(9);
    // No record announces this write, so the redo stack must be voided by the change to the
    // document itself. Redoing "X" onto other data than it was undone from could damage the text.
    d.edit->WriteBuffer("Z", 1);
    EXPECT_EQ(d.undo->RedoCount(), 0);
    EXPECT_FALSE(d.undo->Redo(p, c, f));
    EXPECT_EQ(d.Text(), "012345678Z");
  }
  {
    // A failed edit's rollback keeps nothing to redo, and drops what was there.
    Edits d("0123456789");
    d.Run("w0:X");
    d.Run("w1:Y");
    d.Run("u");
    ASSERT_EQ(d.undo->RedoCount(), 1);
    // TakeBack reverts "w0:X" as Undo would, but where Undo would raise the redo count from 1 to
    // 2, this leaves it at 0.
    ASSERT_TRUE(d.undo->TakeBack(p, c, f));
    EXPECT_EQ(d.Text(), "0123456789");
    EXPECT_EQ(d.undo->RedoCount(), 0);
    EXPECT_FALSE(d.edit->Modified());
  }
  {
    // Clear empties both.
    Edits d("0123456789");
    d.Run("w0:X");
    d.Run("u");
    d.undo->Clear();
    EXPECT_EQ(d.undo->RedoCount(), 0);
    EXPECT_FALSE(d.undo->Redo(p, c, f));
  }
}

// A nested group comes back nested; redoing it under one progress run.
TEST(UndoStack, NestedGroupsRedoAsOneStep) {
  Edits d("0123456789");
  // The text runs through "A0123456789", "A01456789" and "A0145zz89" to "A0145zz8B9". The
  // positions are those at the time of each edit, so both undo and redo depend on replaying the
  // records in exact order.
  d.undo->BeginGroup(0, 10, 0);
  d.Insert(0, "A");
  d.undo->BeginGroup(3, 2, 0);
  d.Delete(3, 2);
  d.Overwrite(5, "zz");
  d.undo->EndGroup();
  d.Insert(8, "B");
  d.undo->EndGroup();
  const std::string edited = d.Text();
  ASSERT_EQ(edited, "A0145zz8B9");
  int64_t p, c;
  uint8_t f;
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123456789");
  ASSERT_TRUE(d.undo->Redo(p, c, f));
  EXPECT_EQ(d.Text(), edited);
  // Redo rebuilds the groups on the undo stack. A depth of 0 shows that each group it opened was
  // closed again; otherwise later records would be drawn into this step.
  EXPECT_EQ(d.undo->GroupDepth(), 0);
  EXPECT_EQ(d.undo->RedoCount(), 0);
  ASSERT_TRUE(d.undo->Undo(p, c, f));
  EXPECT_EQ(d.Text(), "0123456789");
  EXPECT_EQ(d.undo->Count(), 0);
  EXPECT_FALSE(d.edit->Modified());
}

}  // namespace
