/*
 * Drives a stream through nested locks, refusals, reads, seeks and resizes, and checks what it
 * reports and how often it turns to its source. Switches such as RefuseRead and RefuseWrite make
 * locks fail, while counters such as DoLockCalls and GetSizeCalls show whether the source was
 * really asked. A lock that returns lrNotGranted still has to be paired with an Unlock, whereas
 * one that raises does not count. Size and failures outlive a single lock, so several tests first
 * let the stream learn its size and only then refuse access.
 */
#include <gtest/gtest.h>

#include "TestStreams.h"
#include "data/DataStrings.h"

namespace {

// Collects what a stream reports: Failed counts failures, Messages keeps their texts. The handlers
// capture this, so the object must stay where it is for as long as the stream may report.
struct Reports {
  std::vector<String> Messages;
  int Failed = 0;
  void Attach(TTestBase& s) {
    s.OnLockFailed = [this](TObject*) { ++Failed; };
    s.OnLockError = [this](TObject*, const String& m, bool, TLockOptions) { Messages.push_back(m); };
  }
};

TEST(LockableStream, NestingOpensOnceAndClosesAtLastUnlock) {
  TTestBase s(Bytes("0123456789"));
  ASSERT_EQ(s.LockAll(false, loInternal), lrGranted);
  EXPECT_EQ(s.LockAll(false, loInternal), lrGranted);
  EXPECT_EQ(s.LockCount(), 2);
  s.Unlock();
  EXPECT_TRUE(s.Open());
  s.Unlock();
  EXPECT_FALSE(s.Open());
  // Two locks were granted, but only the outermost one reached the source, and only the last
  // Unlock closed it.
  EXPECT_EQ(s.DoLockCalls, 1);
  EXPECT_EQ(s.DoUnlockCalls, 1);
  EXPECT_EQ(s.LockState(), lsNone);
}

// Reads inside a lock, each locking again, take the size the outermost
// lock found; a document searched block by block asks its file once.
TEST(LockableStream, ReadsInsideALockAskTheSizeOnce) {
  TTestBase s(std::vector<uint8_t>(1000, 5));
  ASSERT_EQ(s.LockAll(true, loInternal), lrGranted);
  // Taken after the lock, because the outermost lock may itself ask for the size.
  const int before = s.GetSizeCalls;
  uint8_t block[100];
  // Ten reads of 100 use up the 1000 bytes, so the eleventh finds the end and returns 0, still
  // without asking for the size.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Read(block, 100), 100);
  EXPECT_EQ(s.Read(block, 100), 0);
  EXPECT_EQ(s.GetSizeCalls, before);
  // Its own writes still count.
  s.SetPosition(1000);
  // Writing 10 bytes at 1000 extends the stream, and the size held by the lock must follow to
  // 1010.
  s.WriteBuffer(block, 10);
  EXPECT_EQ(s.Seek(0, soEnd), 1010);
  s.Unlock();
}

TEST(LockableStream, WriteInsideReadRaisesAndChangesNothing) {
  TTestBase s(Bytes("abc"));
  ASSERT_EQ(s.LockAll(false, loInternal), lrGranted);
  try {
    s.LockAll(true, loInternal);
    FAIL() << "no exception";
  } catch (const ELockableStreamError& e) {
    EXPECT_EQ(e.Message, L"Cannot lock data stream for write access, since previous locks only requested read access.");
  }
  // The raising call left the count at 1, so the single Unlock below is enough to close the
  // stream.
  EXPECT_EQ(s.LockCount(), 1);
  EXPECT_EQ(s.LockState(), lsRead);
  s.Unlock();
  EXPECT_EQ(s.LockCount(), 0);
}

TEST(LockableStream, RefusedWriteFallsBackToReadUntilLastUnlock) {
  TTestBase s(Bytes("abc"));
  Reports r;
  r.Attach(s);
  s.RefuseWrite = true;
  // The result says the write lock was refused, yet the stream is now open for reading and the
  // call counts as one lock.
  EXPECT_EQ(s.LockAll(true, loInternal), lrNotGranted);
  EXPECT_TRUE(s.ReadFallback());
  EXPECT_EQ(s.LockState(), lsRead);
  EXPECT_EQ(s.LockAll(false, loInternal), lrGranted);
  s.Unlock();
  // The fallback does not try writing again while locks are held: asking for it raises, as it does
  // inside a plain read lock.
  EXPECT_THROW(s.LockAll(true, loInternal), ELockableStreamError);
  // Pairs with the refused write lock; the Unlock before it paired with the nested read lock.
  s.Unlock();
  EXPECT_FALSE(s.Open());
  EXPECT_EQ(s.LockCount(), 0);
  // The write lock that raised added no second message or failure.
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_EQ(r.Failed, 1);
}

TEST(LockableStream, NoReadFallbackLeavesNothingOpen) {
  TTestBase s(Bytes("abc"));
  s.RefuseWrite = true;
  EXPECT_EQ(s.LockAll(true, loInternal | loNoReadFallback), lrNotGranted);
  EXPECT_EQ(s.LockState(), lsNone);
  EXPECT_FALSE(s.Open());
  s.Unlock();
  // Only the write attempt reached the source; no attempt to open for reading followed it.
  EXPECT_EQ(s.DoLockCalls, 1);
}

TEST(LockableStream, NoRetryAfterFailureRefusesUntriedUntilReset) {
  TTestBase s(Bytes("abc"));
  Reports r;
  r.Attach(s);
  s.RefuseRead = true;
  EXPECT_EQ(s.LockAll(false, loInternal), lrNotGranted);
  s.Unlock();
  // Refused from the remembered failure: the source is not asked again and no second message is
  // reported, but an Unlock is still due.
  EXPECT_EQ(s.LockAll(false, loInternal), lrNotGranted);
  s.Unlock();
  EXPECT_EQ(s.DoLockCalls, 1);
  EXPECT_EQ(r.Messages.size(), 1u);
  // Without the flag it is tried again.
  EXPECT_EQ(s.LockAll(false, loReportInDialog), lrNotGranted);
  s.Unlock();
  EXPECT_EQ(s.DoLockCalls, 2);
  // Forgets the remembered failure. Without this the next loInternal lock would be refused untried
  // even though the source now allows reading.
  s.ResetFailedLocks();
  s.RefuseRead = false;
  EXPECT_EQ(s.LockAll(false, loInternal), lrGranted);
  s.Unlock();
}

TEST(LockableStream, MessagesGetOneFinalPeriodAndHandlerWins) {
  struct Case {
    // A period is added after a closing letter, while an empty text and one ending in a period,
    // bracket or exclamation mark stay as they are.
    String raised, reported;
  } cases[] = {{L"Access denied", L"Access denied."}, {L"Access denied.", L"Access denied."}, {L"", L""},
               {L"Sharing violation)", L"Sharing violation)"}, {L"No such file", L"No such file."}, {L"Odd end!", L"Odd end!"}};
  for (const Case& c : cases) {
    TTestBase s(Bytes("abc"));
    Reports r;
    r.Attach(s);
    s.RefuseRead = true;
    s.RefusalMessage = c.raised;
    String got;
    // Starts as true so that finding false afterwards proves the handler ran and was told of a
    // read lock.
    bool handlerForWrite = true;
    EXPECT_EQ(s.LockAll(false, 0, [&](const String& m, bool w, TLockOptions) { got = m, handlerForWrite = w; }),
              lrNotGranted);
    s.Unlock();
    EXPECT_EQ(got, c.reported) << StringToUtf8(c.raised);
    EXPECT_FALSE(handlerForWrite);
    EXPECT_TRUE(r.Messages.empty()) << "the handler replaces OnLockError";
    // The handler takes over the message only; OnLockFailed fires all the same.
    EXPECT_EQ(r.Failed, 1);
  }
}

TEST(LockableStream, SilentAbortIsRefusedWithoutReport) {
  TTestBase s(Bytes("abc"));
  Reports r;
  r.Attach(s);
  // An abort without a message still refuses the lock, but calls neither OnLockFailed nor
  // OnLockError.
  s.AbortSilently = true;
  EXPECT_EQ(s.LockAll(false, loReportInDialog), lrNotGranted);
  s.Unlock();
  EXPECT_EQ(r.Failed, 0);
  EXPECT_TRUE(r.Messages.empty());
}

TEST(LockableStream, UnlockedReadListsTheRangeAndAdvances) {
  TTestBase s(Bytes("0123456789"));
  s.Seek(0, soEnd);  // learns the size 10
  s.SetPosition(4);
  s.RefuseRead = true;
  uint8_t buf[8];
  // The filler shows that Read leaves the bytes it could not get untouched.
  std::memset(buf, 0xEE, sizeof buf);
  // The cached size cuts the request from 8 bytes to the 6 between 4 and 10. They count as read
  // although the lock is refused, and appear as one section with start 4 and length 6.
  EXPECT_EQ(s.Read(buf, 8), 6);
  ASSERT_EQ(s.GetUnAccessibleSectionCount(), 1);
  EXPECT_EQ(s.GetUnAccessibleSections(0), (TSection{4, 6}));
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(s.GetPosition(), 10);
}

TEST(LockableStream, SeekWithoutLockUsesTheCachedSize) {
  auto data = std::make_shared<std::vector<uint8_t>>(100, 7);
  TTestBase s(data);
  EXPECT_EQ(s.GetSize(), 100);
  s.RefuseRead = true;
  // Results are clamped to 0 through 100. The order matters: the last case seeks -30 from the 20
  // left by the case before it and ends at 0.
  struct Case {
    int64_t offset;
    TSeekOrigin origin;
    int64_t expect;
  } cases[] = {{-10, soEnd, 90}, {5, soEnd, 100}, {-5, soBeginning, 0}, {20, soBeginning, 20}, {-30, soCurrent, 0}};
  for (const Case& c : cases) EXPECT_EQ(s.Seek(c.offset, c.origin), c.expect);
}

TEST(LockableStream, SequentialUnlockedReadsContinueWhereTheyStopped) {
  TTestBase s(Bytes("abcdef"));
  uint8_t a[3], b[3];
  ASSERT_EQ(s.Read(a, 3), 3);
  ASSERT_EQ(s.Read(b, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "def");
}

TEST(LockableStream, SetSizeOfFixedStreamRaisesBeforeLocking) {
  // The second argument makes the size fixed, and SetSize raises on that before it tries to open
  // anything.
  TTestBase s(Bytes("abc"), false);
  try {
    s.SetSize(10);
    FAIL();
  } catch (const ELockableStreamError& e) {
    EXPECT_EQ(e.Message, L"Size of the data stream cannot be changed");
  }
  EXPECT_EQ(s.DoLockCalls, 0);
  // This stream may be resized but refuses every lock, so SetSize gets as far as locking, raises
  // another message and leaves no lock behind.
  TTestBase r(Bytes("abc"));
  r.RefuseWrite = true;
  r.RefuseRead = true;
  try {
    r.SetSize(10);
    FAIL();
  } catch (const ELockableStreamError& e) {
    EXPECT_EQ(e.Message, L"Failed to resize the data stream");
  }
  EXPECT_EQ(r.LockCount(), 0);
}

TEST(LockableStream, ChangesUnderALockFireOnceAtTheLastUnlock) {
  TTestBase s(Bytes("abc"));
  int fired = 0;
  s.OnChange = [&](TObject*) { ++fired; };
  s.LockAll(false, loInternal);
  s.LockAll(false, loInternal);
  // The three changes are only noted while the two locks are held, and together they fire once
  // when the count reaches 0.
  s.Changed();
  s.Changed();
  s.Changed();
  s.Unlock();
  EXPECT_EQ(fired, 0);
  s.Unlock();
  EXPECT_EQ(fired, 1);
  s.Changed();
  EXPECT_EQ(fired, 2);
  // Accepting the present state drops a pending change.
  s.LockAll(false, loInternal);
  s.Changed();
  s.AcceptCurrentState();
  s.Unlock();
  EXPECT_EQ(fired, 2);
}

TEST(LockableStream, SectionRangeChecks) {
  TTestBase s(Bytes("abc"));
  try {
    s.DetermineUnAccessibleSections(true, false, -1);
    FAIL();
  } catch (const ESectionStreamError& e) {
    EXPECT_EQ(e.Message,
              L"The access rights for a data section could not be determined,\r\nsince at least one of the queried "
              L"positions is out of valid range");
  }
  // Lets the stream learn its size while it still can; with it the 10 bytes asked for at position
  // 1 are cut to the 2 that exist.
  EXPECT_EQ(s.GetSize(), 3);
  s.RefuseRead = true;
  s.SetPosition(1);
  s.DetermineUnAccessibleSections(true, false, 10);
  ASSERT_EQ(s.GetUnAccessibleSectionCount(), 1);
  EXPECT_EQ(s.GetUnAccessibleSections(0), (TSection{1, 2}));
  EXPECT_EQ(s.GetPosition(), 3);
}

}  // namespace
