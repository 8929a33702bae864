#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "TestStreams.h"

namespace {

constexpr int64_t kSize = 1 << 20;  // eight 128 KiB blocks

enum class Edit { InsertNearStart, DeleteNearStart, OverwriteOnly };
const char* Name(Edit e) {
  return e == Edit::InsertNearStart ? "insert" : e == Edit::DeleteNearStart ? "delete" : "overwrite";
}

struct Doc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  std::vector<uint8_t> model;
  std::vector<uint8_t> original;
  int outsideChanges = 0;

  explicit Doc(Edit e) {
    std::vector<uint8_t> v(kSize);
    std::mt19937 rng(42);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    bytes = std::make_shared<std::vector<uint8_t>>(v);
    base = new TTestBase(bytes);
    base->OnChange = [this](TObject*) { ++outsideChanges; };
    edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
    model = v;
    original = v;
    std::vector<uint8_t> ins(1000, 0xAB);
    switch (e) {
      case Edit::InsertNearStart:
        edit->SetPosition(100);
        edit->InsertBuffer(ins.data(), 1000);
        model.insert(model.begin() + 100, ins.begin(), ins.end());
        break;
      case Edit::DeleteNearStart:
        edit->SetPosition(100);
        edit->Delete(1000);
        model.erase(model.begin() + 100, model.begin() + 1100);
        break;
      case Edit::OverwriteOnly: {
        std::vector<uint8_t> big(400000, 0xCD);
        edit->SetPosition(50000);
        edit->WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
        std::copy(big.begin(), big.end(), model.begin() + 50000);
        edit->SetPosition(900000);
        edit->WriteBuffer(ins.data(), 1000);
        std::copy(ins.begin(), ins.end(), model.begin() + 900000);
        break;
      }
    }
  }
};

TEST(SaveInPlace, SmallCasesMoveAndResizeTheBase) {
  struct Case {
    const char* name;
    std::function<void(TEditStream&)> edit;
    std::string expect;
  } cases[] = {
      {"delete 3 at 2", [](TEditStream& s) { s.SetPosition(2), s.Delete(3); }, "0156789"},
      {"insert 2 at 4", [](TEditStream& s) { s.SetPosition(4), s.InsertBuffer("ab", 2); }, "0123ab456789"},
      {"insert then delete same", [](TEditStream& s) { s.SetPosition(4), s.InsertBuffer("ab", 2), s.SetPosition(4), s.Delete(2); },
       "0123456789"},
      {"append", [](TEditStream& s) { s.SetPosition(10), s.WriteBuffer("xyz", 3); }, "0123456789xyz"},
      {"truncate", [](TEditStream& s) { s.SetSize(3); }, "012"},
      {"swap halves by moves", [](TEditStream& s) { s.SetPosition(0), s.Delete(5), s.SetPosition(5), s.InsertBuffer("ABCDE", 5); },
       "56789ABCDE"},
      // Zero-filled growth is written as zeros, also where it was partly written.
      {"grow", [](TEditStream& s) { s.SetSize(13), s.SetPosition(11), s.WriteBuffer("x", 1); },
       std::string("0123456789\0x\0", 13)},
      {"reserve inside", [](TEditStream& s) { s.SetPosition(4), s.ReserveBytes(true, 3); },
       std::string("0123\0\0\0" "456789", 13)},
  };
  for (const Case& c : cases) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(Bytes("0123456789"));
    auto* base = new TTestBase(bytes);
    TEditStream edit(base, eaRead | eaWrite | eaResize);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    c.edit(edit);
    changes = 0;
    edit.SaveInPlace();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.expect) << c.name;
    EXPECT_FALSE(edit.Modified()) << c.name;
    EXPECT_EQ(changes, 1) << c.name;
    EXPECT_EQ(edit.Tree().PieceCount(), c.expect.empty() ? 0u : 1u) << c.name;
    EXPECT_EQ(base->LockCount(), 0) << c.name;
  }
}

TEST(SaveInPlace, FixedSizeSourceRefusesAResizeBeforeWriting) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(Bytes("0123456789"));
  auto* base = new TTestBase(bytes, false);
  TEditStream edit(base, eaRead | eaWrite | eaResize);
  edit.SetPosition(0);
  edit.Delete(2);  // would move bytes before cutting the size
  try {
    edit.SaveInPlace();
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, L"Size of the data stream cannot be changed");
  }
  EXPECT_EQ(base->BytesWritten, 0);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
  TEditStream fixed(new TTestBase(bytes), eaRead | eaWrite);
  fixed.SetPosition(1);
  fixed.WriteBuffer("X", 1);
  fixed.SaveInPlace();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0X23456789");
}

TEST(SaveInPlace, OverwritesWriteOnlyChangedBytesAndAnInsertMovesTheTailOnce) {
  Doc o(Edit::OverwriteOnly);
  o.edit->SaveInPlace();
  EXPECT_EQ(o.base->BytesWritten, 401000);
  EXPECT_EQ(*o.bytes, o.model);

  Doc i(Edit::InsertNearStart);
  i.edit->SaveInPlace();
  EXPECT_EQ(i.base->BytesWritten, (kSize - 100) + 1000);
  EXPECT_EQ(*i.bytes, i.model);

  Doc d(Edit::DeleteNearStart);
  d.edit->SaveInPlace();
  EXPECT_EQ(d.base->BytesWritten, kSize - 1100);
  EXPECT_EQ(*d.bytes, d.model);
}

TEST(SaveInPlace, OwnWritesAreNotReportedAsOutsideChanges) {
  Doc d(Edit::InsertNearStart);
  d.base->SignalChangeOnWrite = true;
  d.edit->SaveInPlace();
  EXPECT_EQ(d.outsideChanges, 0);
  EXPECT_TRUE(static_cast<bool>(d.base->OnChange)) << "the handler is back";
  d.base->Changed();
  EXPECT_EQ(d.outsideChanges, 1);
}

TEST(SaveInPlace, UndoAfterASaveCannotCorruptTheContent) {
  Doc d(Edit::DeleteNearStart);
  // An undo record of the delete names base offsets 100..1099.
  auto bytes = d.bytes;
  TUndoStack undo(d.edit.get());
  d.edit->SetPosition(200);
  undo.PushRecord({ukInsert, 0, 200, 50, -1});
  d.edit->Delete(50);
  d.model.erase(d.model.begin() + 200, d.model.begin() + 250);
  d.edit->SaveInPlace();
  int64_t p, c;
  uint8_t f;
  EXPECT_FALSE(undo.Undo(p, c, f));
  EXPECT_EQ(undo.Count(), 0);
  EXPECT_EQ(ReadAll(d.edit.get()), d.model);
  EXPECT_EQ(*bytes, d.model);
}

// Cancel and write errors at the first, a middle and the last block.
TEST(SaveInPlace, FaultsAtFirstMiddleAndLastBlock) {
  for (Edit e : {Edit::InsertNearStart, Edit::DeleteNearStart, Edit::OverwriteOnly}) {
    int writes;
    int reads;
    int updates;
    {
      Doc dry(e);
      TScriptedProgress progress;
      dry.base->ReadCalls = 0;
      dry.edit->SaveInPlace();
      writes = dry.base->WriteCalls;
      reads = dry.base->ReadCalls;
      updates = progress.Updates;
      ASSERT_GE(writes, 3) << Name(e);
    }
    for (int which : {0, 1, 2}) {
      const std::string where = std::string(Name(e)) + (which == 0 ? " first" : which == 1 ? " middle" : " last");
      // Cancel: offered only before the first byte is written.
      {
        Doc d(e);
        TScriptedProgress progress;
        progress.CancelAtUpdate = which == 0 ? 1 : which == 1 ? updates / 2 : updates;
        d.edit->SaveInPlace();
        EXPECT_EQ(progress.Inits, progress.Closes) << where;
        if (which == 0) {
          EXPECT_TRUE(d.edit->Modified()) << where;
          EXPECT_EQ(d.base->BytesWritten, 0) << where;
          EXPECT_EQ(static_cast<int64_t>(d.bytes->size()), kSize) << where;
          EXPECT_EQ(ReadAll(d.edit.get()), d.model) << where;
          progress.CancelAtUpdate = 0;
          d.edit->SaveInPlace();
          EXPECT_EQ(*d.bytes, d.model) << where;
        } else {
          EXPECT_FALSE(d.edit->Modified()) << where;
          EXPECT_EQ(*d.bytes, d.model) << where;
        }
      }
      // A write or read error of the source: whatever was rewritten, the
      // document still shows its content, and saving again completes it.
      for (bool reading : {false, true}) {
        if (reading && reads < 3) continue;  // an overwrite reads no base bytes
        const std::string what = where + (reading ? " read error" : " write error");
        Doc d(e);
        TScriptedProgress progress;
        int total = reading ? reads : writes;
        int at = which == 0 ? 1 : which == 1 ? total / 2 : total;
        d.base->ReadCalls = 0;
        (reading ? d.base->FailAtRead : d.base->FailAtWrite) = at;
        String message;
        try {
          d.edit->SaveInPlace();
          ADD_FAILURE() << what << ": no error";
        } catch (const EStreamError& x) {
          message = x.Message;
        }
        EXPECT_EQ(progress.Inits, progress.Closes) << what;
        EXPECT_NE(message.find(reading ? L"A sector could not be read" : L"The device is not ready"), String::npos)
            << what;
        // A read error before the first write leaves the source as it was
        // (an enlarged one is cut back) and needs no word about it.
        const bool untouched = reading && which == 0;
        EXPECT_EQ(message.find(L"still holds all its changes") != String::npos, !untouched) << what;
        EXPECT_EQ(message.find(L"before anything was written") != String::npos, untouched) << what;
        if (untouched) {
          EXPECT_EQ(*d.bytes, d.original) << what;
          EXPECT_EQ(d.edit->BaseRewritten(), false) << what;
        }
        // An insert grew the source first; the error says so.
        EXPECT_EQ(message.find(L"enlarged from 1048576 to 1049576 bytes") != String::npos,
                  e == Edit::InsertNearStart && !untouched)
            << what;
        EXPECT_TRUE(d.edit->Modified()) << what;
        EXPECT_FALSE(d.edit->SaveBroken()) << what;
        EXPECT_TRUE(static_cast<bool>(d.base->OnChange)) << what;
        EXPECT_EQ(d.base->LockCount(), 1) << what << ": only the lock of the unsaved changes is left";
        d.base->FailAtWrite = 0;
        d.base->FailAtRead = 0;
        EXPECT_EQ(d.edit->Tree().CheckInvariants(d.edit->GetSize()), "") << what;
        EXPECT_EQ(ReadAll(d.edit.get()), d.model) << what;
        d.edit->SaveInPlace();
        EXPECT_EQ(*d.bytes, d.model) << what;
        EXPECT_FALSE(d.edit->Modified()) << what;
      }
    }
  }
}

TEST(SaveInPlace, AFailedGrowthIsUndoneOrReported) {
  Doc d(Edit::InsertNearStart);
  d.base->FailSetSize = true;
  EXPECT_THROW(d.edit->SaveInPlace(), EStreamError);
  EXPECT_EQ(static_cast<int64_t>(d.bytes->size()), kSize);
  EXPECT_EQ(d.base->BytesWritten, 0);
  EXPECT_FALSE(d.edit->SaveBroken());
  d.base->FailSetSize = false;
  d.edit->SaveInPlace();
  EXPECT_EQ(*d.bytes, d.model);
}

}  // namespace

namespace {

// A document whose edits are recorded for undo, as the hex edit control
// records them.
struct TRecordedDoc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  TEditStream edit;
  TUndoStack undo;

  explicit TRecordedDoc(std::vector<uint8_t> content)
      : bytes(std::make_shared<std::vector<uint8_t>>(std::move(content))),
        base(new TTestBase(bytes)),
        edit(base, eaRead | eaWrite | eaResize),
        undo(&edit) {}
  void Delete(int64_t position, int64_t count) {
    undo.PushRecord({ukInsert, 0, position, count, -1});
    edit.SetPosition(position);
    edit.Delete(count);
  }
  void Insert(int64_t position, const std::string& text) {
    undo.PushRecord({ukDelete, 0, position, static_cast<int64_t>(text.size()), -1});
    edit.SetPosition(position);
    edit.InsertBuffer(text.data(), static_cast<int32_t>(text.size()));
  }
  void Overwrite(int64_t position, const std::string& text) {
    undo.PushRecord({ukOverwrite, 0, position, static_cast<int64_t>(text.size()), -1});
    edit.SetPosition(position);
    edit.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  int UndoAll() {
    int64_t p, c;
    uint8_t f;
    int steps = 0;
    while (undo.Undo(p, c, f)) ++steps;
    return steps;
  }
  std::string Text() {
    auto v = ReadAll(&edit);
    return std::string(v.begin(), v.end());
  }
  std::string BaseText() const { return std::string(bytes->begin(), bytes->end()); }
};

// Once a failed save has written to the source, the document differs from it
// whatever is undone: only a successful save marks it saved again.
TEST(SaveInPlace, AfterAFailedSaveWroteToTheSourceOnlyASaveClearsModified) {
  TRecordedDoc d(Bytes("abcdefgh"));
  d.Delete(0, 2);
  d.base->FailAtWrite = 1;
  EXPECT_THROW(d.edit.SaveInPlace(), EStreamError);
  d.base->FailAtWrite = 0;
  EXPECT_EQ(d.undo.Count(), 0) << "records naming source offsets are void";
  d.Insert(0, "X");
  EXPECT_EQ(d.UndoAll(), 1);
  EXPECT_EQ(d.Text(), "cdefgh");
  EXPECT_TRUE(d.edit.Modified());
  d.edit.SetModified(false);  // as the hex edit control does after a save
  EXPECT_TRUE(d.edit.Modified());
  EXPECT_EQ(d.base->LockCount(), 1) << "the source stays open for the pending save";
  d.edit.SaveInPlace();
  EXPECT_EQ(d.BaseText(), "cdefgh");
  EXPECT_FALSE(d.edit.Modified());
  EXPECT_EQ(d.base->LockCount(), 0);
  // A successful save ends the state: undo clears Modified again.
  d.Insert(0, "Y");
  EXPECT_EQ(d.UndoAll(), 1);
  EXPECT_FALSE(d.edit.Modified());
}

// Bytes moved before the failure: the source is neither old nor new, the
// document keeps showing its content and stays modified through undos.
TEST(SaveInPlace, AFailedSaveThatMovedBytesKeepsTheDocumentModified) {
  std::vector<uint8_t> original(300000);
  std::mt19937 rng(3);
  for (auto& b : original) b = static_cast<uint8_t>(rng());
  TRecordedDoc d(original);
  std::vector<uint8_t> model = original;
  d.Delete(100, 1000);
  model.erase(model.begin() + 100, model.begin() + 1100);
  d.base->FailAtWrite = 2;
  EXPECT_THROW(d.edit.SaveInPlace(), EStreamError);
  d.base->FailAtWrite = 0;
  ASSERT_NE(*d.bytes, original);
  ASSERT_NE(*d.bytes, model);
  for (int i = 0; i < 3; ++i) d.Overwrite(5000 + i, "Z");
  EXPECT_EQ(d.UndoAll(), 3);
  EXPECT_TRUE(d.edit.Modified());
  EXPECT_EQ(ReadAll(&d.edit), model);
  d.edit.SaveInPlace();
  EXPECT_EQ(*d.bytes, model);
  EXPECT_FALSE(d.edit.Modified());
}

// A save that failed before writing any byte leaves the undo history and
// Modified as they were: undoing everything gives back the unchanged source.
TEST(SaveInPlace, AFailureBeforeTheFirstWriteKeepsTheUndoHistory) {
  struct Case {
    const char* name;
    std::function<void(TTestBase&)> fault;
  } cases[] = {
      {"first read fails", [](TTestBase& b) { b.FailAtRead = 1; }},
      {"growing the source fails", [](TTestBase& b) { b.FailSetSize = true; }},
  };
  for (const Case& c : cases) {
    TRecordedDoc d(Bytes("abcdefgh"));
    d.Delete(0, 2);       // moves bytes: the save reads before it writes
    d.Insert(6, "XYZ");  // grows the source first
    d.base->ReadCalls = 0;
    d.base->WriteCalls = 0;
    c.fault(*d.base);
    EXPECT_THROW(d.edit.SaveInPlace(), EStreamError) << c.name;
    d.base->FailAtRead = 0;
    d.base->FailSetSize = false;
    EXPECT_EQ(d.base->WriteCalls, 0) << c.name;
    EXPECT_EQ(d.BaseText(), "abcdefgh") << c.name;
    EXPECT_TRUE(d.edit.Modified()) << c.name;
    EXPECT_EQ(d.undo.Count(), 2) << c.name;
    EXPECT_EQ(d.UndoAll(), 2) << c.name;
    EXPECT_EQ(d.Text(), "abcdefgh") << c.name;
    EXPECT_FALSE(d.edit.Modified()) << c.name;
  }
}

// A source that refuses a write before taking a byte of it (no permission
// to write) is as it was when the refused write was the first: the error
// says that nothing was written, and the document keeps its undo history.
// Refused after an earlier write went through, the source may be partly
// rewritten, and the error says that.
TEST(SaveInPlace, AWriteRefusedBeforeTheFirstByteSaysNothingWasWritten) {
  struct Case {
    int refusedWrite;
    bool untouched;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusedWrite);
    TRecordedDoc d(Bytes("abcdefgh"));
    d.Overwrite(1, "X");
    d.Overwrite(5, "Y");  // a second piece: a second write
    d.base->WriteCalls = 0;
    d.base->RefuseAtWrite = c.refusedWrite;
    String message;
    try {
      d.edit.SaveInPlace();
      ADD_FAILURE() << "no error";
    } catch (const EStreamError& e) {
      message = e.Message;
    }
    d.base->RefuseAtWrite = 0;
    EXPECT_NE(message.find(L"Access is denied."), String::npos) << StringToUtf8(message);
    EXPECT_EQ(message.find(L"before anything was written") != String::npos, c.untouched) << StringToUtf8(message);
    EXPECT_EQ(message.find(L"partly rewritten") != String::npos, !c.untouched) << StringToUtf8(message);
    EXPECT_EQ(d.BaseText() == "abcdefgh", c.untouched) << d.BaseText();
    EXPECT_TRUE(d.edit.Modified());
    EXPECT_EQ(d.Text(), "aXcdeYgh");
    EXPECT_EQ(d.undo.Count(), c.untouched ? 2 : 0);
    d.edit.SaveInPlace();
    EXPECT_EQ(d.BaseText(), "aXcdeYgh");
    EXPECT_FALSE(d.edit.Modified());
  }
}

}  // namespace

// The source is flushed once, after the last byte of the save reached it,
// whatever the save moved; a save with nothing to write flushes nothing.
TEST(SaveInPlace, FlushesTheSourceOnceAfterItsLastWrite) {
  struct TCase {
    const char* name;
    std::function<void(TRecordedDoc&)> edit;
    std::string expected;
  };
  const std::vector<TCase> cases{
      {"one byte typed", [](TRecordedDoc& d) { d.Overwrite(2, "X"); }, "abXdefgh"},
      {"insert moving the tail", [](TRecordedDoc& d) { d.Insert(1, "YZ"); }, "aYZbcdefgh"},
      {"cut at the end only", [](TRecordedDoc& d) { d.Delete(5, 3); }, "abcde"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedDoc d(Bytes("abcdefgh"));
    d.edit.SaveInPlace();
    EXPECT_EQ(d.base->FlushCalls, 0) << "an unmodified document flushed";
    c.edit(d);
    d.edit.SaveInPlace();
    EXPECT_EQ(d.BaseText(), c.expected);
    EXPECT_EQ(d.base->FlushCalls, 1);
    EXPECT_EQ(d.base->WriteCallsAtFlush, d.base->WriteCalls) << "a write came after the flush";
    EXPECT_FALSE(d.edit.Modified());
  }
}

// A flush that fails (the disk full or gone while the cache was written
// back) is a failed save: the document stays modified with its content, and
// a later save that flushes clears it.
TEST(SaveInPlace, AFailedFlushIsAFailedSave) {
  TRecordedDoc d(Bytes("abcdefgh"));
  d.Overwrite(2, "X");
  d.base->FlushError = L"No space left on the disk";
  try {
    d.edit.SaveInPlace();
    ADD_FAILURE() << "the save reported success";
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message.find(L"No space left on the disk"), String::npos) << StringToUtf8(e.Message);
  }
  EXPECT_TRUE(d.edit.Modified());
  EXPECT_EQ(d.Text(), "abXdefgh");
  d.base->FlushError.clear();
  d.edit.SaveInPlace();
  EXPECT_EQ(d.BaseText(), "abXdefgh");
  EXPECT_FALSE(d.edit.Modified());
  EXPECT_EQ(d.base->FlushCalls, 2);
}
