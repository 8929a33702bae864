/*
 * Checks the edit layer over a small in-memory base: what edits do to the text, whom they notify,
 * and when the base is locked or read. A test edits through the layer, then compares the text read
 * back, the recorded events and the counters of the base. Edits stay in the layer until
 * SaveInPlace, and a pending one keeps the base locked for writing. The base can be told to refuse
 * locks or to have unreadable holes, which shows how the layer passes such failures on.
 */
#include <gtest/gtest.h>

#include "TestStreams.h"

namespace {

struct Event {
  bool Before;
  TEditStreamChangeKind Kind;
  int64_t Position, Count;
  bool operator==(const Event&) const = default;
};

// bytes is declared before base because the base is built from it. The edit layer owns the base,
// so the plain pointer is good while edit lives. Both callbacks capture this, so a Fixture must
// stay where it was built.
struct Fixture {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  std::vector<Event> events;
  int changes = 0;

  explicit Fixture(const std::string& content, TEditAccess access = eaRead | eaWrite | eaResize)
      : bytes(std::make_shared<std::vector<uint8_t>>(Bytes(content))), base(new TTestBase(bytes)) {
    edit = std::make_unique<TEditStream>(base, access);
    edit->AddChangeListener([this](TEditStream*, bool b, TEditStreamChangeKind k, int64_t p, int64_t c) {
      events.push_back({b, k, p, c});
    });
    edit->OnChange = [this](TObject*) { ++changes; };
  }
  std::string Text() {
    auto v = ReadAll(edit.get());
    return std::string(v.begin(), v.end());
  }
};

TEST(EditStream, ConstructorNeedsReadAccessAndReadsTheBaseSize) {
  try {
    TEditStream s(nullptr, eaWrite);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, L"Read access to the data stream is required");
  }
  Fixture f("hello");
  EXPECT_EQ(f.edit->GetSize(), 5);
  EXPECT_FALSE(f.edit->Modified());
  EXPECT_EQ(f.base->LockCount(), 0);
}

TEST(EditStream, InsertAtPieceStartNotifiesAroundAndFiresOnChangeAfterTheLock) {
  Fixture f("abcdef");
  f.edit->LockAll(true, loReportInDialog);
  f.edit->SetPosition(3);
  f.edit->InsertBuffer("XY", 2);
  // The change listener has already been called before and after the insert, but OnChange waits
  // until the outer lock is released and then fires once.
  EXPECT_EQ(f.changes, 0);
  f.edit->Unlock();
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.events, (std::vector<Event>{{true, ckInsert, 3, 2}, {false, ckInsert, 3, 2}}));
  EXPECT_EQ(f.Text(), "abcXYdef");
  EXPECT_TRUE(f.edit->Modified());
}

TEST(EditStream, GrowingWriteAppendsOnlyWithResizeAccess) {
  Fixture f("0123456789");
  f.edit->SetPosition(6);
  f.edit->WriteBuffer("ABCDEFGHIJ", 10);
  // Ten bytes from 6 overwrite the last 4 and append 6. The event tells of the growth alone:
  // position 10, the old end, and count 6.
  EXPECT_EQ(f.events, (std::vector<Event>{{true, ckAppend, 10, 6}, {false, ckAppend, 10, 6}}));
  EXPECT_EQ(f.Text(), "012345ABCDEFGHIJ");

  Fixture g("0123456789", eaRead | eaWrite);
  g.edit->SetPosition(6);
  try {
    // Without resize access the write is refused as a whole; even the 4 bytes that would fit are
    // not written.
    g.edit->Write("ABCDEFGHIJ", 10);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, L"Size of the data stream cannot be changed");
  }
  EXPECT_EQ(g.Text(), "0123456789");
  EXPECT_FALSE(g.edit->Modified());
  EXPECT_TRUE(g.events.empty());
}

TEST(EditStream, OverwriteInsideCallsNoListenerButMarksModified) {
  Fixture f("0123456789");
  f.edit->SetPosition(2);
  f.edit->WriteBuffer("xx", 2);
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(f.edit->Modified());
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.Text(), "01xx456789");
}

TEST(EditStream, DeleteBeyondTheEndDeletesToTheEnd) {
  Fixture f("0123456789");
  f.edit->SetPosition(7);
  f.edit->Delete(100);
  EXPECT_EQ(f.events, (std::vector<Event>{{true, ckDelete, 7, 3}, {false, ckDelete, 7, 3}}));
  EXPECT_EQ(f.Text(), "0123456");
}

TEST(EditStream, AccessErrors) {
  struct Case {
    const char* name;
    TEditAccess access;
    std::function<void(TEditStream&)> op;
    const wchar_t* message;
  } cases[] = {
      {"write read-only", eaRead, [](TEditStream& s) { s.WriteBuffer("x", 1); }, L"No write access to the data stream"},
      {"insert fixed", eaRead | eaWrite, [](TEditStream& s) { s.InsertBuffer("x", 1); },
       L"Size of the data stream cannot be changed"},
      {"delete fixed", eaRead | eaWrite, [](TEditStream& s) { s.Delete(1); }, L"Size of the data stream cannot be changed"},
      {"set size fixed", eaRead | eaWrite, [](TEditStream& s) { s.SetSize(2); },
       L"Size of the data stream cannot be changed"},
      {"reserve read-only", eaRead, [](TEditStream& s) { s.ReserveBytes(false, 1); },
       L"No write access to the data stream"},
  };
  // Access is fixed when the layer is built, so each case needs its own Fixture. ADD_FAILURE,
  // unlike FAIL, does not leave the test, so one failing case does not hide the others.
  for (const Case& c : cases) {
    Fixture f("abc", c.access);
    try {
      c.op(*f.edit);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Message, c.message) << c.name;
    }
    EXPECT_EQ(f.Text(), "abc") << c.name;
    EXPECT_FALSE(f.edit->Modified()) << c.name;
  }
}

TEST(EditStream, GrowthAndReservedBytesAreZero) {
  Fixture f("abc");
  f.edit->SetSize(6);
  f.edit->SetPosition(1);
  f.edit->ReserveBytes(true, 2);
  f.edit->SetPosition(6);
  // Growing gives a, b, c and three zeros, and the two bytes inserted at 1 make that 8 bytes. From
  // position 6 two bytes are left to replace, so two more are added and the size becomes 10.
  f.edit->ReserveBytes(false, 4);  // replaces 2 bytes, appends 2
  auto v = ReadAll(f.edit.get());
  EXPECT_EQ(v, (std::vector<uint8_t>{'a', 0, 0, 'b', 'c', 0, 0, 0, 0, 0}));
}

TEST(EditStream, BaseStaysWriteLockedWhileModifiedOnly) {
  Fixture f("abcdef");
  // A write lock that changes nothing releases the base at once.
  f.edit->LockAll(true, loReportInDialog);
  EXPECT_EQ(f.base->LockState(), lsWrite);
  f.edit->Unlock();
  EXPECT_EQ(f.base->LockCount(), 0);
  TUndoStack undo(f.edit.get());
  undo.PushRecord({ukOverwrite, 0, 1, 1, -1});
  f.edit->SetPosition(1);
  f.edit->WriteBuffer("X", 1);
  // No lock is held by the test here. This one lock on the base belongs to the unsaved change and
  // stays until undo or saving removes that change.
  EXPECT_EQ(f.base->LockCount(), 1);
  EXPECT_EQ(f.base->LockState(), lsWrite);
  int64_t p, c;
  uint8_t fl;
  ASSERT_TRUE(undo.Undo(p, c, fl));
  EXPECT_FALSE(f.edit->Modified());
  EXPECT_EQ(f.base->LockCount(), 0) << "undoing everything releases the base";
  f.edit->SetPosition(0);
  f.edit->WriteBuffer("Y", 1);
  f.edit->SaveInPlace();
  EXPECT_EQ(f.base->LockCount(), 0);
  // A read lock now opens the base read-only again.
  f.edit->LockAll(false, loReportInDialog);
  EXPECT_EQ(f.base->LockState(), lsRead);
  f.edit->Unlock();
}

TEST(EditStream, ReadCacheServesLocksInsideItsWindow) {
  Fixture f("0123456789abcdef");
  f.edit->CacheSection(4, 8);
  // Counted after CacheSection, so opening the base to fill the window [4, 12) does not matter.
  // The lock of bytes 5 to 7 then has to do without the base.
  int opened = f.base->DoLockCalls;
  f.edit->Lock(5, 3, false, loInternal);
  EXPECT_EQ(f.base->DoLockCalls, opened);
  uint8_t buf[3];
  f.edit->SetPosition(5);
  EXPECT_EQ(f.edit->Read(buf, 3), 3);
  f.edit->Unlock();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "567");
  EXPECT_EQ(f.base->DoLockCalls, opened);
  f.edit->Lock(2, 4, false, loInternal);
  EXPECT_EQ(f.base->DoLockCalls, opened + 1) << "reaching outside the window locks the base";
  f.edit->Unlock();
  // The same window again reads nothing new; Count 0 drops it.
  f.edit->CacheSection(4, 8);
  EXPECT_EQ(f.base->DoLockCalls, opened + 1);
  f.edit->CacheSection(0, 0);
  f.edit->Lock(5, 3, false, loInternal);
  EXPECT_EQ(f.base->DoLockCalls, opened + 2);
  f.edit->Unlock();
  // The write lock that opens the base for writing drops the cache.
  f.edit->CacheSection(4, 8);
  EXPECT_EQ(f.edit->CacheCount(), 8);
  f.edit->SetPosition(0);
  f.edit->WriteBuffer("Z", 1);
  EXPECT_EQ(f.edit->CacheCount(), 0);
  // The "Z" is not saved yet, so the base is still locked for writing and asking for a cache has
  // no effect.
  f.edit->CacheSection(4, 8);
  EXPECT_EQ(f.edit->CacheCount(), 0) << "no window while the base is write-locked";
}

TEST(EditStream, ReadAcrossAnUnreadableBaseRangeListsItAndLeavesItsBytes) {
  Fixture f("0123456789abcdef");
  f.base->Holes = {{6, 3}};
  // The second pass reads through a cache of bytes 2 to 13. It has to remember the hole at 6 to 8,
  // so that the result is the same as from the base itself.
  for (bool cached : {false, true}) {
    if (cached) f.edit->CacheSection(2, 12);
    std::vector<uint8_t> buf(10, '.');
    f.edit->SetPosition(3);
    EXPECT_EQ(f.edit->Read(buf.data(), 10), 10);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), "345...9abc") << "cached " << cached;
    ASSERT_EQ(f.edit->GetUnAccessibleSectionCount(), 1);
    EXPECT_EQ(f.edit->GetUnAccessibleSections(0), (TSection{6, 3}));
  }
}

TEST(EditStream, WritesSkipUnwritableBytesAndCountThem) {
  Fixture f("0123456789");
  f.base->Holes = {{4, 2}};
  f.edit->SetPosition(2);
  // Bytes 2 to 7 are written, of which 4 and 5 cannot be. "CD" is dropped there without an error,
  // and the returned count still includes it.
  EXPECT_EQ(f.edit->Write("ABCDEF", 6), 6);
  f.base->Holes.clear();
  EXPECT_EQ(f.Text(), "01AB45EF89");
}

TEST(EditStream, SkippingUnaccessibleBytes) {
  Fixture f("0123456789");
  f.base->Holes = {{3, 4}};
  f.edit->SetPosition(3);
  EXPECT_EQ(f.edit->SkipUnAccessibleForward(true, false), 4);
  EXPECT_EQ(f.edit->GetPosition(), 7);
  EXPECT_EQ(f.edit->SkipUnAccessibleBackward(true, false), 4);
  EXPECT_EQ(f.edit->GetPosition(), 3);
  // Skipping stops at the first inline piece.
  Fixture g("0123456789");
  g.edit->SetPosition(2);
  g.edit->InsertBuffer("XY", 2);
  g.edit->SetPosition(2);
  EXPECT_EQ(g.edit->SkipUnAccessibleForward(true, false), 0);
  // A refused lock skips everything.
  f.base->RefuseRead = true;
  f.edit->SetPosition(4);
  // When the base cannot be opened, its bytes count as unaccessible throughout: 6 from position 4
  // to the end, then all 10 on the way back.
  EXPECT_EQ(f.edit->SkipUnAccessibleForward(true, false), 6);
  EXPECT_EQ(f.edit->GetPosition(), 10);
  EXPECT_EQ(f.edit->SkipUnAccessibleBackward(true, false), 10);
  EXPECT_EQ(f.edit->GetPosition(), 0);
}

TEST(EditStream, RefusedBaseLockEndsAnEditSilentlyAndChangesNothing) {
  Fixture f("abc");
  f.base->RefuseWrite = true;
  f.base->RefuseRead = true;
  f.edit->SetPosition(1);
  // The base is locked before anyone is told of the change, so not even the "before" event is
  // sent. Both lock counts must be back at 0 after the exception.
  EXPECT_THROW(f.edit->InsertBuffer("x", 1), EAbort);
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(f.edit->Modified());
  EXPECT_EQ(f.base->LockCount(), 0);
  EXPECT_EQ(f.edit->LockCount(), 0);
}

TEST(EditStream, EnumPiecesCutsOrReportsWholePieces) {
  Fixture f("0123456789");
  f.edit->SetPosition(5);
  f.edit->InsertBuffer("XYZ", 3);
  struct P {
    int64_t pos, len;
    bool base;
    int64_t so;
    bool operator==(const P&) const = default;
  };
  std::vector<P> cut, whole;
  f.edit->SetPosition(3);
  f.edit->EnumPieces(4, false, [&](int64_t p, int64_t l, bool b, int64_t s) { return cut.push_back({p, l, b, s}), true; });
  // The text is now 01234XYZ56789, and the range is bytes 3 to 6. That cuts two bytes from the end
  // of the first base piece, whose source offset moves to 3, and two from the inline piece.
  EXPECT_EQ(cut, (std::vector<P>{{3, 2, true, 3}, {5, 2, false, 0}}));
  // The position is still 3, as enumerating does not move it. Whole pieces are reported now, while
  // the one starting at 8 lies outside the range.
  f.edit->EnumPieces(4, true, [&](int64_t p, int64_t l, bool b, int64_t s) { return whole.push_back({p, l, b, s}), true; });
  EXPECT_EQ(whole, (std::vector<P>{{0, 5, true, 0}, {5, 3, false, 0}}));
}

// Base bytes put back piece by piece (as the undo of many small edits does)
// are read with one read of the base per run that continues in the base;
// a run ends where the next piece is inline, zeros or elsewhere in the base.
TEST(EditStream, PiecesThatContinueEachOtherInTheBaseAreReadAtOnce) {
  std::string content(4000, ' ');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  Fixture f(content);
  f.edit->LockAll(true, loInternal);
  for (int64_t p = 10; p < 3990; p += 10) {
    f.edit->SetPosition(p);
    f.edit->WriteBuffer("##", 2);
  }
  for (int64_t p = 10; p < 3990; p += 10) {
    f.edit->SetPosition(p);
    f.edit->ReplaceWithBase(p, 2);
  }
  f.edit->Unlock();
  // Putting the base bytes back must leave the pieces split, about 797 of them. Had they been
  // merged, a single read below would prove nothing.
  ASSERT_GT(f.edit->Tree().PieceCount(), 700u);
  // Unreadable bytes inside the run keep their place in the document.
  f.base->Holes = {{1234, 7}};
  // The second range, bytes 5 to 24, crosses five pieces and must still cost one read. The third
  // starts 4 bytes before the hole, which must not split the read either.
  const struct {
    int64_t from, count;
    int reads;
  } cases[] = {{0, 4000, 1}, {5, 20, 1}, {1230, 300, 1}, {3985, 15, 1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> buf(static_cast<size_t>(c.count), '.');
    f.edit->SetPosition(c.from);
    const int before = f.base->ReadCalls;
    f.edit->LockAll(false, loInternal);
    EXPECT_EQ(f.edit->Read(buf.data(), static_cast<int32_t>(c.count)), c.count);
    f.edit->Unlock();
    EXPECT_EQ(f.base->ReadCalls - before, c.reads) << "from " << c.from;
    for (int64_t i = 0; i < c.count; ++i) {
      const int64_t at = c.from + i;
      const bool hole = at >= 1234 && at < 1241;
      ASSERT_EQ(buf[static_cast<size_t>(i)], hole ? '.' : static_cast<uint8_t>(content[static_cast<size_t>(at)])) << at;
    }
    const bool holeInside = c.from < 1241 && c.from + c.count > 1234;
    ASSERT_EQ(f.edit->GetUnAccessibleSectionCount(), holeInside ? 1 : 0) << "from " << c.from;
    if (holeInside) {
      EXPECT_EQ(f.edit->GetUnAccessibleSections(0), (TSection{1234, 7}));
    }
  }
  f.base->Holes.clear();
  // An inline piece and a jump in the base each end a run.
  f.edit->LockAll(true, loInternal);
  f.edit->SetPosition(100);
  f.edit->WriteBuffer("XY", 2);
  f.edit->SetPosition(200);
  f.edit->Delete(50);
  f.edit->Unlock();
  std::vector<uint8_t> buf(400);
  f.edit->SetPosition(0);
  const int before = f.base->ReadCalls;
  f.edit->LockAll(false, loInternal);
  f.edit->ReadBuffer(buf.data(), 400);
  f.edit->Unlock();
  // The base is read for 0 to 99, 102 to 199 and 250 to 449. "XY" needs no read but ends the first
  // run, and the deleted 50 bytes make the base jump from 200 to 250.
  EXPECT_EQ(f.base->ReadCalls - before, 3);
  std::string expected = content.substr(0, 400 + 50);
  expected.replace(100, 2, "XY");
  expected.erase(200, 50);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), expected);
}

TEST(EditStream, ReplaceWithBaseRelinksOnlyInlinePieces) {
  Fixture f("0123456789");
  f.edit->SetPosition(2);
  f.edit->WriteBuffer("ab", 2);
  f.edit->SetPosition(2);
  f.edit->LockAll(true, loInternal);
  // The four bytes from 2 span the inline "ab" and two bytes that still come from the base. Just
  // the first two need to be linked back.
  f.edit->ReplaceWithBase(2, 4);
  f.edit->Unlock();
  EXPECT_EQ(f.Text(), "0123456789");
  int sources = 0;
  f.edit->Tree().ForEach([&](TEditPiece* p, int64_t s) {
    // The text alone would not show whether "ab" was linked to the base or copied. So every piece
    // must have a source, at the same offset as its place in the document.
    EXPECT_EQ(p->SourceOffset, s);
    sources += p->Source != nullptr;
    return true;
  });
  EXPECT_EQ(sources, static_cast<int>(f.edit->Tree().PieceCount()));
}

}  // namespace
