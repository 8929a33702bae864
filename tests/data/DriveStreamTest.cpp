// The sector logic of the drive streams over a disk image standing in for a
// device, and the device stream over a scripted machine: window, read-ahead,
// read-modify-write, bad sectors, kept windows and volume locking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "DriveSeam.h"
#include "FakeDeviceMachine.h"
#include "data/DataStrings.h"
#include "data/XmSearch.h"

namespace {

// The sector number is added because 13 * 512 is a multiple of 256: without it all sectors would
// hold the same bytes. With it, byte 1000 is 201 and byte 1512, one sector on, is 202, so data
// taken from a neighbouring sector shows up.
uint8_t Pattern(int64_t i) { return static_cast<uint8_t>(i * 13 + (i >> 9)); }

std::unique_ptr<TMemoryStream> Image(int64_t size) {
  auto m = std::make_unique<TMemoryStream>();
  m->SetSize(size);
  for (int64_t i = 0; i < size; ++i) m->Memory()[i] = Pattern(i);
  return m;
}

// Each test gets its own 1 MiB image, 2048 sectors of 512 bytes, and sets faults and reads
// counters on Dev directly. Bytes() casts the image back to the memory stream SetUp put there, so
// it must not be used with another kind of stream.
struct SeamFixture : ::testing::Test {
  TSeamDevice Dev;
  void SetUp() override { Dev.Image = Image(1 << 20); }
  uint8_t* Bytes() { return static_cast<TMemoryStream*>(Dev.Image.get())->Memory(); }
  // The 0xEE fill tells bytes the read left alone from bytes it delivered. The full count is
  // expected even over bad sectors, because a read lists them and still counts their bytes.
  std::vector<uint8_t> ReadAt(TStream& s, int64_t pos, int32_t n, uint8_t fill = 0xEE) {
    std::vector<uint8_t> v(static_cast<size_t>(n), fill);
    s.SetPosition(pos);
    EXPECT_EQ(s.Read(v.data(), n), n);
    return v;
  }
  // Taken from the image at the time of the call, not from Pattern, so it includes what a test has
  // written or flipped by then.
  std::vector<uint8_t> Expected(int64_t pos, int32_t n) {
    return std::vector<uint8_t>(Bytes() + pos, Bytes() + pos + n);
  }
};

TEST_F(SeamFixture, OneByteFillsTheWindowCentredOnItsSector) {
  TImageDriveStream d(Dev, L"img");
  EXPECT_EQ(ReadAt(d, 1000, 1), Expected(1000, 1));
  // 512 - 32768 clamps to 0: the window starts there.
  ASSERT_EQ(Dev.ReadLog.size(), 1u);
  EXPECT_EQ(Dev.ReadLog[0], std::make_pair(int64_t(0), 65536));
  EXPECT_EQ(d.Buffer().Start, 0);
  EXPECT_EQ(d.Buffer().Valid, 65536);
  // Inside the window: no device read.
  EXPECT_EQ(ReadAt(d, 60000, 5000), Expected(60000, 5000));
  EXPECT_EQ(Dev.DeviceReads, 1);
  // Further on: half the window before the sector, half after.
  EXPECT_EQ(ReadAt(d, 100000, 10), Expected(100000, 10));
  // Byte 100000 lies in sector 195, which starts at 99840. Going back 32768 bytes gives 67072, so
  // the window is sectors 131 to 258.
  EXPECT_EQ(Dev.ReadLog.back(), std::make_pair(int64_t((99840 - 32768) / 512), 65536));
  // At the end the window holds what is left.
  EXPECT_EQ(ReadAt(d, (1 << 20) - 3, 3), Expected((1 << 20) - 3, 3));
  EXPECT_EQ(d.Buffer().Start + d.Buffer().Valid, 1 << 20);
  // The last sector starts at 1048064. The window begins 32768 bytes before it and is cut at the
  // end of the image, which leaves 33280 bytes.
  EXPECT_EQ(d.Buffer().Valid, 32768 + 512);
}

TEST_F(SeamFixture, ReadsBeyondTheWindowGoDirectAndLongReadsSkipIt) {
  TImageDriveStream d(Dev, L"img");
  ReadAt(d, 0, 1);  // window [0, 64 KiB)
  // Most of this read lies after the window: the window part is copied, the
  // rest read directly, the window stays.
  EXPECT_EQ(ReadAt(d, 65000, 4000), Expected(65000, 4000));
  EXPECT_EQ(d.Buffer().Start, 0);
  // The window supplies bytes 65000 to 65535, 536 of them. The other 3464 start at sector 128 and
  // are rounded up to 7 whole sectors, 3584 bytes.
  EXPECT_EQ(Dev.ReadLog.back(), std::make_pair(int64_t(65536 / 512), 3584));
  // A read the window could not hold is read directly, without a reload.
  int reads = Dev.DeviceReads;
  EXPECT_EQ(ReadAt(d, 300001, 131072), Expected(300001, 131072));
  // Neither end lies on a sector boundary: the range starts 481 bytes into sector 585 and ends
  // inside sector 841. One transfer still has to do for all of it.
  EXPECT_EQ(Dev.DeviceReads, reads + 1);
  EXPECT_EQ(d.Buffer().Start, 0);
  // Past the end nothing; a read reaching past it is cut.
  std::vector<uint8_t> v(10);
  d.SetPosition(1 << 20);
  EXPECT_EQ(d.Read(v.data(), 10), 0);
  d.SetPosition((1 << 20) - 4);
  EXPECT_EQ(d.Read(v.data(), 10), 4);
  EXPECT_EQ(d.GetPosition(), 1 << 20);
}

TEST_F(SeamFixture, WholeSectorsGoStraightIntoAnAlignedBuffer) {
  Dev.FailingSectors = {700};
  TImageDriveStream d(Dev, L"img");
  TPageBuffer dest(200000);
  std::memset(dest.Data(), 0xEE, dest.Size());
  // 100 bytes of a sector, 300 whole sectors, 50 bytes of one more.
  const int64_t pos = 600 * 512 - 100;
  const int32_t n = 100 + 300 * 512 + 50;
  d.SetPosition(pos);
  EXPECT_EQ(d.Read(dest.Data() + 412, n), n);  // the whole sectors land on a sector boundary
  EXPECT_EQ(d.UnAccessibleSections(), (std::vector<TSection>{{700 * 512, 512}}));
  EXPECT_EQ(std::memcmp(dest.Data() + 412, Bytes() + pos, 100 * 512 + 100), 0);
  // Sector 700 is left out of the comparison. After the 100 leading bytes and 101 sectors come
  // sectors 701 to 899 and 50 bytes of sector 900.
  EXPECT_EQ(std::memcmp(dest.Data() + 412 + 101 * 512 + 100, Bytes() + 701 * 512, 199 * 512 + 50), 0);
  // The middle was read into the caller's memory in one transfer, retried
  // sector by sector for the bad one.
  EXPECT_NE(std::find(Dev.ReadLog.begin(), Dev.ReadLog.end(), std::make_pair(int64_t(600), 300 * 512)),
            Dev.ReadLog.end());
  EXPECT_EQ(d.Buffer().Start, -1);  // the window was not filled for it
}

TEST_F(SeamFixture, AWriteReadsAndRewritesOnlyTheSectorsItTouches) {
  TImageDriveStream d(Dev, L"img");
  const uint8_t three[3] = {1, 2, 3};
  d.SetPosition(511);
  EXPECT_EQ(d.Write(three, 3), 3);
  // Bytes 511 to 513 cover the end of sector 0 and the start of sector 1. Both sectors are touched
  // in part, so both must be read before the new bytes are merged in, or the write would destroy
  // their other bytes; 510 and 514 check that. One transfer then writes the two back.
  EXPECT_EQ(Dev.ReadLog, (std::vector<std::pair<int64_t, int32_t>>{{0, 512}, {1, 512}}));
  EXPECT_EQ(Dev.WriteLog, (std::vector<std::pair<int64_t, int32_t>>{{0, 1024}}));
  EXPECT_EQ(Bytes()[510], Pattern(510));
  EXPECT_EQ(Bytes()[511], 1);
  EXPECT_EQ(Bytes()[513], 3);
  EXPECT_EQ(Bytes()[514], Pattern(514));
  EXPECT_EQ(d.GetPosition(), 514);
  // Inside one sector: that sector once.
  Dev.ReadLog.clear();
  d.SetPosition(2000);
  d.Write(three, 2);
  EXPECT_EQ(Dev.ReadLog, (std::vector<std::pair<int64_t, int32_t>>{{3, 512}}));
}

TEST_F(SeamFixture, TheSizeNeverChanges) {
  TImageDriveStream d(Dev, L"img");
  uint8_t b[4] = {};
  d.SetPosition((1 << 20) - 2);
  // Two of the four bytes would still fit, yet the write is refused as a whole and before any
  // transfer, so no half of it reaches the device.
  try {
    d.Write(b, 4);
    FAIL() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message, L"Size of the data stream cannot be changed");
  }
  EXPECT_TRUE(Dev.WriteLog.empty());
  EXPECT_THROW(d.SetSize(10), EStreamError);
  EXPECT_EQ(d.Seek(5, soEnd), (1 << 20) + 5);  // seeking is not clamped
}

TEST_F(SeamFixture, AWriteStartingBeforeTheWindowUpdatesTheBytesItCovers) {
  TImageDriveStream d(Dev, L"img");
  ReadAt(d, 100000, 1);  // window [67072, 132608)
  ASSERT_EQ(d.Buffer().Start, 67072);
  std::vector<uint8_t> data(300, 0x5A);
  // Bytes 66900 to 67199 are written, 172 before the window and 128 at its start. The window must
  // take over those 128, or the next read would return the old bytes from it.
  d.SetPosition(66900);
  d.Write(data.data(), 300);
  int reads = Dev.DeviceReads;
  std::vector<uint8_t> back = ReadAt(d, 67072, 200);
  EXPECT_EQ(Dev.DeviceReads, reads);  // served by the window
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 128), std::vector<uint8_t>(128, 0x5A));
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 128, back.end()), Expected(67200, 72));
  // And one ending after the window.
  d.SetPosition(132500);
  d.Write(data.data(), 300);
  // Of the second write, 132500 to 132799, the first 108 bytes fall into the window. The read
  // stops at 132608, the window's end, and so checks 100 old and 108 new bytes.
  EXPECT_EQ(ReadAt(d, 132400, 208), Expected(132400, 208));
}

TEST_F(SeamFixture, AFailedWindowLoadLeavesNoWindow) {
  TImageDriveStream d(Dev, L"img");
  ReadAt(d, 0, 1);
  Dev.ThrowHard = true;
  std::vector<uint8_t> v(1);
  d.SetPosition(500000);
  // An error that is no device error reaches the caller instead of becoming a bad sector. The
  // window must then count as empty, since its old range cannot be relied on once a new load has
  // begun.
  EXPECT_THROW(d.Read(v.data(), 1), EReadError);
  EXPECT_EQ(d.Buffer().Start, -1);
  EXPECT_EQ(d.Buffer().Valid, 0);
  Dev.ThrowHard = false;
  EXPECT_EQ(ReadAt(d, 500000, 1), Expected(500000, 1));
  // A failed write re-reads the window; when that fails too it is empty.
  std::vector<uint8_t> data(10, 7);
  Dev.ThrowHard = true;
  d.SetPosition(500000);
  EXPECT_THROW(d.Write(data.data(), 10), EReadError);
  EXPECT_EQ(d.Buffer().Start, -1);
}

// ---------------------------------------------------------------------------
// Bad sectors

TEST_F(SeamFixture, ABadSectorIsListedNotReadAndRememberedUntilTheReload) {
  Dev.FailingSectors = {200};  // bytes 102400 .. 102911
  TImageDriveStream d(Dev, L"img");
  std::vector<uint8_t> v = ReadAt(d, 102000, 1500);
  // The window's read failed and was retried sector by sector.
  EXPECT_EQ(Dev.ReadLog[0], std::make_pair(int64_t(135), 65536));
  EXPECT_EQ(Dev.DeviceReads, 1 + 128);
  ASSERT_EQ(d.GetUnAccessibleSectionCount(), 1);
  EXPECT_EQ(d.GetUnAccessibleSections(0), (TSection{102400, 512}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 400), Expected(102000, 400));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 400, v.begin() + 912), std::vector<uint8_t>(512, 0xEE));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 912, v.end()), Expected(102912, 588));
  // The next window over it does not ask for it again.
  Dev.ReadLog.clear();
  // This moves the window to sectors 209 to 336, away from the bad one. The next read then needs a
  // load over sectors 137 to 264, which has to go round sector 200.
  ReadAt(d, 140000, 1);
  ReadAt(d, 103000, 1);
  for (auto& r : Dev.ReadLog) EXPECT_FALSE(r.first <= 200 && 200 < r.first + r.second / 512) << r.first;
  // Skips and determinations see it.
  d.SetPosition(102400);
  EXPECT_EQ(d.SkipUnAccessibleForward(true, false), 512);
  EXPECT_EQ(d.GetPosition(), 102912);
  EXPECT_EQ(d.SkipUnAccessibleBackward(true, false), 512);
  EXPECT_EQ(d.GetPosition(), 102400);
  EXPECT_EQ(d.SkipUnAccessibleForward(false, false), 0);
  d.SetPosition(100000);
  d.DetermineUnAccessibleSections(true, false, 5000);
  EXPECT_EQ(d.UnAccessibleSections(), (std::vector<TSection>{{102400, 512}}));
  EXPECT_EQ(d.GetPosition(), 105000);
  // Writing into it still fails, and says so.
  std::vector<uint8_t> data(4, 1);
  d.SetPosition(102500);
  // A read over the sector lists it and returns the full count. A write raises the device error
  // instead, so the caller cannot take its bytes for saved.
  EXPECT_THROW(d.Write(data.data(), 4), EOSError);
  // The write's reload forgot it; the sector mended meanwhile reads.
  Dev.FailingSectors.clear();
  d.ReloadBuffer();
  EXPECT_EQ(ReadAt(d, 102400, 512), Expected(102400, 512));
  EXPECT_EQ(d.GetUnAccessibleSectionCount(), 0);
}

TEST_F(SeamFixture, AWriteOverABadSectorMendsItsPlaceInTheWindow) {
  Dev.FailingSectors = {201};
  TImageDriveStream d(Dev, L"img");
  ReadAt(d, 102000, 1);
  ASSERT_EQ(d.Buffer().BadSectors.Ranges(), (std::vector<TSection>{{102912, 512}}));
  // The sector heals for writing; the write covers it from sector 200 to 202.
  Dev.FailingSectors.clear();
  // 1536 bytes from 102400 are exactly sectors 200 to 202, with the remembered bad one in the
  // middle and no sector covered in part.
  std::vector<uint8_t> data(1536, 0x33);
  d.SetPosition(102400);
  d.Write(data.data(), 1536);
  // The entry has to go when the new bytes come in. Were it kept, the read below would pass over
  // sector 201 and leave the fill in its place.
  EXPECT_TRUE(d.Buffer().BadSectors.Empty());
  int reads = Dev.DeviceReads;
  EXPECT_EQ(ReadAt(d, 102400, 1536), data);
  EXPECT_EQ(Dev.DeviceReads, reads);
}

TEST(BadSectorList, RangesMergeAndSplit) {
  TBadSectorList l;
  l.Add(1024, 512);
  l.Add(0, 512);
  l.Add(512, 512);
  EXPECT_EQ(l.Ranges(), (std::vector<TSection>{{0, 1536}}));
  l.Add(4096, 512);
  l.Add(2048, 2048);
  EXPECT_EQ(l.Ranges(), (std::vector<TSection>{{0, 1536}, {2048, 2560}}));
  // Bytes 512 to 2559 go. The first range loses its tail and the second its first 512 bytes; the
  // gap between them does no harm.
  l.Remove(512, 2048);
  EXPECT_EQ(l.Ranges(), (std::vector<TSection>{{0, 512}, {2560, 2048}}));
  EXPECT_EQ(l.Find(511)->Start, 0);
  EXPECT_EQ(l.Find(512), nullptr);
  EXPECT_EQ(l.Find(4607)->Start, 2560);
  std::vector<TSection> in;
  // The query covers bytes 300 to 2699, and ranges are handed out cut to it: 300 to 511 is 212
  // bytes, 2560 to 2699 is 140.
  l.ForEachIn(300, 2400, [&](int64_t a, int64_t n) { in.push_back({a, n}); });
  EXPECT_EQ(in, (std::vector<TSection>{{300, 212}, {2560, 140}}));
}

// ---------------------------------------------------------------------------
// The lockable stream of disk documents

struct LockableFixture : SeamFixture {
  // The factory inside S refers to Dev, which belongs to the base fixture and is therefore
  // destroyed after S. Tests that release S into an edit layer must not use S afterwards.
  std::unique_ptr<TLockableDriveStream> S;
  std::vector<String> Errors, Warnings;
  void SetUp() override {
    SeamFixture::SetUp();
    S = std::make_unique<TLockableDriveStream>(L"\\\\.\\PhysicalDrive7", SeamFactory(Dev));
    S->OnLockError = [this](TObject*, const String& m, bool, TLockOptions) { Errors.push_back(m); };
    S->OnPartialWriteAccess = [this](const String& m) { Warnings.push_back(m); };
  }
};

TEST_F(LockableFixture, TheSecondLockServesTheKeptWindow) {
  ASSERT_EQ(S->LockAll(false, loInternal), lrGranted);
  EXPECT_EQ(ReadAt(*S, 1000, 1), Expected(1000, 1));
  EXPECT_EQ(S->GetSectorSize(), 512u);
  S->Unlock();
  // Unlocking closes the drive, but its window stays with the lockable stream. Bytes 1200 to 1299
  // lie in that window, [0, 65536), so the second lock opens the device again without reading from
  // it.
  EXPECT_EQ(S->Drive(), nullptr);
  int reads = Dev.DeviceReads;
  ASSERT_EQ(S->LockAll(false, loInternal), lrGranted);
  EXPECT_EQ(ReadAt(*S, 1200, 100), Expected(1200, 100));
  S->Unlock();
  EXPECT_EQ(Dev.DeviceReads, reads);
  EXPECT_EQ(Dev.Opens, 2);
  EXPECT_EQ(Dev.Modes, (std::vector<uint16_t>{0x40, 0x40}));
  // Without an explicit lock every call opens the device once.
  EXPECT_EQ(S->GetSize(), 1 << 20);
  EXPECT_EQ(Dev.Opens, 3);
}

TEST_F(LockableFixture, AWindowOfAnotherGeometryIsNotServedAgain) {
  ReadAt(*S, 1000, 1);
  Dev.Capacity = 32768;  // another medium
  // The flipped byte makes old data visible: Expected reads the changed image, so serving byte
  // 1000 from the kept window would fail. The new capacity takes effect when the next open sets up
  // its window.
  Bytes()[1000] ^= 0xFF;
  int reads = Dev.DeviceReads;
  EXPECT_EQ(ReadAt(*S, 1000, 1), Expected(1000, 1));
  EXPECT_EQ(Dev.DeviceReads, reads + 1);
}

TEST_F(LockableFixture, TheBufferModeFollowsTheThumbBetweenAndDuringLocks) {
  S->SetSectorBufferMode(sbmSmall);
  ReadAt(*S, 500000, 1);
  // A small window is 2048 bytes, four sectors. Byte 500000 is in sector 976 and half the window
  // goes before it, so sectors 974 to 977 are loaded.
  EXPECT_EQ(Dev.ReadLog.back(), std::make_pair(int64_t(976 - 2), 2048));
  S->SetSectorBufferMode(sbmFull);
  ReadAt(*S, 800000, 1);
  EXPECT_EQ(Dev.ReadLog.back().second, 65536);
  {
    TStreamLock lock(S.get(), false, loInternal);
    // The drive is already open here, so the new mode has to reach its window at once and not just
    // at the next lock.
    S->SetSectorBufferMode(sbmSmall);
    ReadAt(*S, 300000, 1);
    EXPECT_EQ(Dev.ReadLog.back().second, 2048);
  }
  EXPECT_EQ(S->PreferredBufferMode(), sbmSmall);
  S->SetSectorBufferMode(sbmNone);
  int reads = Dev.DeviceReads;
  EXPECT_EQ(ReadAt(*S, 400000, 3), Expected(400000, 3));
  EXPECT_EQ(Dev.DeviceReads, reads + 1);
  EXPECT_EQ(Dev.ReadLog.back(), std::make_pair(int64_t(781), 512));
}

TEST_F(LockableFixture, OpenFailuresAreReportedWithTheDrive) {
  ReadAt(*S, 0, 1);  // the size is known from now on
  Dev.OpenError = 21;
  std::vector<uint8_t> v(4, 0xEE);
  S->SetPosition(0);
  // Byte 0 is still in the kept window, but the read has to open the device first, and that fails.
  // The section lists the 4 bytes asked for, not the whole sector.
  EXPECT_EQ(S->Read(v.data(), 4), 4);  // unaccessible, not an error
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0, 4}}));
  ASSERT_EQ(Errors.size(), 1u);
  // The expected text gains a full stop where the system message ends in a character above '.',
  // such as a letter. A message that already ends in a full stop stays as it is.
  EXPECT_EQ(Errors[0], L"Drive \"\\\\.\\PhysicalDrive7\" cannot be opened for reading. " + SysErrorMessage(21) +
                           (SysErrorMessage(21).back() > L'.' ? L"." : L""));
  // Failed reads are remembered: no second report until they are reset.
  EXPECT_EQ(S->Read(v.data(), 4), 4);
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(LockableFixture, AWriteLockLocksTheVolumesWarnsAboutTheRestAndUnlocks) {
  Dev.LockVolumesResult = L"\r\nDrive \"\\\\?\\Volume{x}\" cannot be opened for writing. Access is denied.";
  {
    TStreamLock lock(S.get(), true, loInternal);
    ASSERT_TRUE(lock.Granted());
    EXPECT_EQ(Dev.VolumeLocks, 1);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].substr(0, 58), L"Only a part of the drive \"\\\\.\\PhysicalDrive7\" could be ope");
    const uint8_t b = 0x42;
    S->SetPosition(77);
    EXPECT_EQ(S->Write(&b, 1), 1);
  }
  EXPECT_EQ(Dev.VolumeUnlocks, 1);
  EXPECT_EQ(Bytes()[77], 0x42);
  EXPECT_EQ(Dev.Modes, std::vector<uint16_t>{0x42});
  // A read lock locks nothing.
  ReadAt(*S, 0, 1);
  EXPECT_EQ(Dev.VolumeLocks, 1);
  EXPECT_EQ(Dev.VolumeUnlocks, 1);
}

TEST_F(LockableFixture, BadSectorsAreUnaccessibleSectionsOfTheDocument) {
  Dev.FailingSectors = {200};
  ReadAt(*S, 102000, 1);  // finds it, while loading the window
  // Remembered between locks: the determination needs no read.
  int reads = Dev.DeviceReads;
  S->SetPosition(100000);
  // The range 100000 to 109999 lies in the window of sectors 135 to 262 kept from the first read.
  // The bad sectors remembered with it answer this call and the skips below without a transfer.
  S->DetermineUnAccessibleSections(true, false, 10000);
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{102400, 512}}));
  EXPECT_EQ(S->GetPosition(), 110000);
  S->SetPosition(102600);
  // Starting inside the sector, the forward skip covers what is left of it, 102912 - 102600 = 312.
  // The backward skip then takes all 512 bytes.
  EXPECT_EQ(S->SkipUnAccessibleForward(true, false), 312);
  EXPECT_EQ(S->SkipUnAccessibleBackward(true, false), 512);
  EXPECT_EQ(S->GetPosition(), 102400);
  EXPECT_EQ(Dev.DeviceReads, reads);
  std::vector<uint8_t> v = ReadAt(*S, 102300, 300);
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{102400, 200}}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 100, v.end()), std::vector<uint8_t>(200, 0xEE));
  // The refresh forgets it: read again, found again.
  {
    TStreamLock lock(S.get(), false, loInternal);
    S->ReloadBuffer();
  }
  EXPECT_GT(Dev.DeviceReads, reads);
  S->SetPosition(100000);
  S->DetermineUnAccessibleSections(true, false, 10000);
  EXPECT_EQ(S->UnAccessibleSections().size(), 1u);
}

TEST_F(LockableFixture, SearchPassesOverABadSectorAndFindsThePatternAfterIt) {
  const uint8_t pat[] = {'K', 'o', 'v', '!', 0x00, 0xFF};
  std::memcpy(Bytes() + 102600, pat, sizeof pat);  // inside the bad sector
  // The copy at 102600 must not be found, although the image holds it, because its sector cannot
  // be read. This one starts 89 bytes into sector 201, so the search has to pick up again right
  // behind the gap.
  std::memcpy(Bytes() + 103001, pat, sizeof pat);
  Dev.FailingSectors = {200};
  TEditStream edit(S.release(), eaRead | eaWrite);
  TStreamSearcher searcher;
  searcher.SetPattern(std::vector<uint8_t>(pat, pat + sizeof pat));
  searcher.SetStream(&edit);
  TStreamSearchResult r;
  searcher.FindFirst(r, 0);
  EXPECT_EQ(r.Status, ssFound);
  EXPECT_EQ(r.Position, 103001);
}

TEST_F(LockableFixture, TheDocumentsCacheListsABadSectorFoundWhileCaching) {
  Dev.FailingSectors = {200};
  auto* base = S.get();
  TEditStream edit(S.release(), eaRead | eaWrite);
  edit.CacheSection(100000, 8000);
  std::vector<uint8_t> v = ReadAt(edit, 102000, 1000);
  // The cache covers bytes 100000 to 107999 and was filled across the bad sector. It must remember
  // the gap, or the read would pass off 512 meaningless bytes as data.
  EXPECT_EQ(edit.UnAccessibleSections(), (std::vector<TSection>{{102400, 512}}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 400, v.begin() + 912), std::vector<uint8_t>(512, 0xEE));
  EXPECT_EQ(base->LockCount(), 0);
}

TEST_F(LockableFixture, ASavedEditIsReadBackFromTheWindow) {
  auto* base = S.get();
  TEditStream edit(S.release(), eaRead | eaWrite);
  ReadAt(edit, 100000, 1);
  std::vector<uint8_t> data(300, 0x6B);
  edit.SetPosition(66900);  // reaches into the window [67072, 132608)
  edit.Write(data.data(), 300);
  // Up to here the 300 bytes are a pending change in the layer. Saving writes them to 66900 to
  // 67199 on the device and must also update the window, whose first 128 bytes they replace.
  edit.SaveInPlace();
  EXPECT_FALSE(edit.Modified());
  EXPECT_EQ(Bytes()[67199], 0x6B);
  int reads = Dev.DeviceReads;
  EXPECT_EQ(ReadAt(*base, 67072, 128), std::vector<uint8_t>(128, 0x6B));
  EXPECT_EQ(Dev.DeviceReads, reads);
}

// ---------------------------------------------------------------------------
// The device stream over the machine

struct DeviceFixture : ::testing::Test {
  TFakeMachine M;
  TFakeDevice* Disk = nullptr;
  std::vector<String> Asked;
  void SetUp() override {
    Disk = &M.AddHardDisk(0, 1 << 20, "ATA", "Disk");
    Disk->Bytes.resize(1 << 20);
    for (size_t i = 0; i < Disk->Bytes.size(); ++i) Disk->Bytes[i] = Pattern(static_cast<int64_t>(i));
  }
  // The callback notes the volume it is asked about and gives a fixed answer. It captures the
  // fixture, so it must not be called once the test has ended.
  TConfirmDismountEvent Answer(bool yes) {
    return [this, yes](const String& volume, const String&) {
      Asked.push_back(volume);
      return yes;
    };
  }
};

TEST_F(DeviceFixture, TransfersAreWholeAlignedSectors) {
  TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x42, false);
  EXPECT_EQ(d.GetSize(), 1 << 20);
  EXPECT_EQ(d.GetBytesPerSector(), 512u);
  EXPECT_EQ(d.Buffer().Capacity, 2u * 63 * 512);
  std::vector<uint8_t> v(3);
  d.SetPosition(1000);
  d.Read(v.data(), 3);
  EXPECT_EQ(v, std::vector<uint8_t>(Disk->Bytes.begin() + 1000, Disk->Bytes.begin() + 1003));
  const uint8_t b[3] = {9, 8, 7};
  d.SetPosition(511);
  d.Write(b, 3);
  EXPECT_EQ(Disk->Bytes[511], 9);
  EXPECT_EQ(Disk->Bytes[513], 7);
  EXPECT_EQ(Disk->Writes.back(), std::make_pair(int64_t(0), 1024u));
  Disk->BadSectors = {1500};
  v.resize(700);
  d.SetPosition(1500 * 512 - 100);
  EXPECT_EQ(d.Read(v.data(), 700), 700);
  EXPECT_EQ(d.UnAccessibleSections(), (std::vector<TSection>{{1500 * 512, 512}}));
}

TEST_F(DeviceFixture, OpenAndGeometryFailuresRaiseWithTheDrive) {
  Disk->ReadOpenError = devio::ErrorAccessDenied;
  try {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x40, false);
    FAIL();
  } catch (const ESecStrmCreateError& e) {
    EXPECT_EQ(e.Message, L"Drive \"\\\\.\\PhysicalDrive0\" cannot be opened. " + SysErrorMessage(5));
  }
  try {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x40, true);
    FAIL();
  } catch (const ESecStrmCreateError& e) {
    EXPECT_EQ(e.Message, SysErrorMessage(5));
  }
  Disk->ReadOpenError = 0;
  // Now the open succeeds but both geometry answers are missing, so construction fails at a later
  // step, with the drive already open.
  Disk->GeometryEx.reset();
  Disk->Geometry.reset();
  try {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x40, false);
    FAIL();
  } catch (const ESecStrmCreateError& e) {
    EXPECT_EQ(e.Message, L"Error while querying drive informations");
  }
  // The stream's own destructor does not run when its constructor throws, so the failed
  // construction itself has to see that the handle is closed.
  EXPECT_EQ(M.OpenHandles(), 0);
  EXPECT_THROW(TNTDriveStream::CreateForQuery(M, L"\\\\.\\C:", false), ESecStrmCreateError);
}

TEST_F(DeviceFixture, APhysicalDiskLocksEveryVolumeOnItAlsoOneSpreadOverTwoDisks) {
  M.AddHardDisk(1, 1 << 20, "B", "B");
  M.AddVolume(L'C', L"c", {{0, 500000}});
  // D has its first extent on disk 1 and its second on disk 0, so looking at the first extent
  // alone would miss it. E is on disk 1 only and must be left as it is.
  M.AddVolume(L'D', L"d", {{1, 400000}, {0, 300000}});
  M.AddVolume(L'E', L"e", {{1, 400000}});
  {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x42, true);
    EXPECT_EQ(d.LockVolumes(Answer(false)), L"");
    EXPECT_TRUE(M.Device(L"\\\\?\\Volume{c}").Locked);
    EXPECT_TRUE(M.Device(L"\\\\?\\Volume{d}").Locked);
    EXPECT_FALSE(M.Device(L"\\\\?\\Volume{e}").Locked);
    EXPECT_EQ(M.Device(L"\\\\?\\Volume{d}").DismountCalls, 1);
    EXPECT_TRUE(Asked.empty());
    d.UnlockVolumes();
    EXPECT_FALSE(M.Device(L"\\\\?\\Volume{d}").Locked);
  }
  EXPECT_EQ(M.OpenHandles(), 0);
}

TEST_F(DeviceFixture, AVolumeInUseIsDismountedOnlyWhenTheUserSaysSo) {
  M.AddVolume(L'C', L"c", {{0, 500000}});
  // The refusal stays set for the three blocks below, and DismountCalls adds up across them: 0,
  // then 1, then still 1.
  M.Device(L"\\\\?\\Volume{c}").LockError = devio::ErrorAccessDenied;
  {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x42, true);
    String errors = d.LockVolumes(Answer(false));
    EXPECT_EQ(Asked, std::vector<String>{L"C:\\"});
    EXPECT_EQ(M.Device(L"\\\\?\\Volume{c}").DismountCalls, 0);
    EXPECT_NE(errors.find(L"Drive \"\\\\?\\Volume{c}\" cannot be opened for writing."), String::npos);
  }
  {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x42, true);
    // Consent makes up for the lock the volume still refuses: it is dismounted, and no error is
    // reported.
    EXPECT_EQ(d.LockVolumes(Answer(true)), L"");
    EXPECT_EQ(M.Device(L"\\\\?\\Volume{c}").DismountCalls, 1);
  }
  // Without anyone to ask, the volume stays mounted.
  {
    TNTDriveStream d(M, L"\\\\.\\PhysicalDrive0", 0x42, true);
    EXPECT_FALSE(d.LockVolumes(nullptr).empty());
    EXPECT_EQ(M.Device(L"\\\\?\\Volume{c}").DismountCalls, 1);
  }
  EXPECT_EQ(M.OpenHandles(), 0);
}

TEST_F(DeviceFixture, ADriveLetterLocksItsOwnVolumeAndNoLeadsToThePartialWarning) {
  TFakeDevice& c = M.AddVolume(L'C', L"", {{0, 500000}});
  c.Bytes.resize(500000 / 512 * 512);
  c.LockError = devio::ErrorAccessDenied;
  std::vector<String> warnings;
  TLockableDriveStream s(L"\\\\.\\C:", NTDriveStreamFactory(M));
  s.OnConfirmDismount = Answer(false);
  s.OnPartialWriteAccess = [&](const String& m) { warnings.push_back(m); };
  {
    TStreamLock lock(&s, true, loInternal);
    EXPECT_TRUE(lock.Granted());
  }
  // The question names "C:" here, while the lock of a physical disk asked about "C:\". The no
  // costs a warning, not the lock.
  EXPECT_EQ(Asked, std::vector<String>{L"C:"});
  EXPECT_EQ(c.DismountCalls, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], L"Only a part of the drive \"\\\\.\\C:\" could be opened for writing. For the other parts no "
                         L"write access was granted.\r\n\r\nIf you write in sections of mounted file systems and try "
                         L"to save these changes, Windows will signal an access denied error.");
  // A volume that locks is dismounted without a question and unlocked at the end.
  c.LockError = 0;
  Asked.clear();
  warnings.clear();
  {
    // The same stream is locked a second time, so the refusal before must not carry over into this
    // lock.
    TStreamLock lock(&s, true, loInternal);
    EXPECT_TRUE(c.Locked);
  }
  EXPECT_FALSE(c.Locked);
  EXPECT_EQ(c.DismountCalls, 1);
  EXPECT_TRUE(Asked.empty());
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(M.OpenHandles(), 0);
}

}  // namespace
