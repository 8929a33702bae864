// The process memory stream on a real process (the target program started
// beside the test), and the drive streams over a disk image file.
//
// Wine's ReadProcessMemory and WriteProcessMemory ignore page protection and
// succeed even on freed memory; they fail only once the process has ended.
// So protections are checked through the region table, failures through the
// ended process.
#include <gtest/gtest.h>

#include <cstdio>

#include "DriveSeam.h"
#include "MemoryTargetProcess.h"
#include "data/XmProcessMemory.h"
#include "gui/PumpUntil.h"
#include "rtl/WinClasses.h"

namespace {

// TargetByte takes an offset from the start of a region, so a result of n bytes is comparable only
// with a read that begins at that region's address.
std::vector<uint8_t> Known(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = TMemoryTarget::TargetByte(i);
  return v;
}

// The buffer starts as 0xEE, so bytes the stream could not supply stand out. Read must still
// return the full n over unreadable memory or sectors; a failure shows in the bytes and in
// UnAccessibleSections, not in the count.
std::vector<uint8_t> ReadAt(TStream& s, int64_t a, int32_t n) {
  std::vector<uint8_t> v(static_cast<size_t>(n), 0xEE);
  s.SetPosition(a);
  EXPECT_EQ(s.Read(v.data(), n), n);
  return v;
}

TEST(ProcessMemoryOnATarget, KnownBytesAtTheirAddressesAndProtectionsInTheTable) {
  TMemoryTarget t;
  ASSERT_TRUE(t.Started()) << t.Why();
  TForeignMemoryStream s(t.Pid, 3);
  EXPECT_EQ(s.Bitness(), pb64);
  // Looks the region up by address on each call and returns a copy, because an auto return type
  // drops references.
  auto region = [&](const char* name) { return s.GetMemoryRegions(static_cast<int>(s.RegionIndexOf(t.Address(name)))); };
  struct {
    const char* Name;
    uint32_t Protection;
  } cases[] = {{"rw", PAGE_READWRITE}, {"ro", PAGE_READONLY}, {"noaccess", PAGE_NOACCESS},
               {"guard", PAGE_READWRITE | PAGE_GUARD}};
  for (auto& c : cases) {
    TMemoryRegion r = region(c.Name);
    EXPECT_EQ(r.Protection, c.Protection) << c.Name;
    EXPECT_EQ(r.Start, t.Address(c.Name)) << c.Name;
    // Last is inclusive, hence the + 1: a region from 0x1000 to 0x1FFF holds 4096 bytes.
    EXPECT_EQ(r.Last - r.Start + 1, static_cast<int64_t>(t.Regions[c.Name].Size)) << c.Name;
  }
  EXPECT_EQ(ReadAt(s, t.Address("rw"), 3 * 4096), Known(3 * 4096));
  EXPECT_TRUE(s.UnAccessibleSections().empty());
  EXPECT_EQ(ReadAt(s, t.Address("ro"), 2 * 4096), Known(2 * 4096));
  for (const char* name : {"noaccess", "guard"}) {
    EXPECT_EQ(ReadAt(s, t.Address(name), 4096), std::vector<uint8_t>(4096, 0xEE)) << name;
    // Exactly one section is expected in the second round too, so each read has to start the list
    // afresh instead of adding to the one before.
    EXPECT_EQ(s.UnAccessibleSections(), (std::vector<TSection>{{t.Address(name), 4096}})) << name;
  }
  // The table is contiguous from 0 up to the end of the address space.
  EXPECT_EQ(s.GetMemoryRegions(0).Start, 0);
  for (int i = 1; i < s.GetMemoryRegionCount(); ++i)
    ASSERT_EQ(s.GetMemoryRegions(i).Start, s.GetMemoryRegions(i - 1).Last + 1);
  EXPECT_EQ(s.GetSize(), s.GetMemoryRegions(s.GetMemoryRegionCount() - 1).Last + 1);
}

TEST(ProcessMemoryOnATarget, ASavedEditIsReadByTheTargetAndReadOnlyMemoryIsRefused) {
  TMemoryTarget t;
  ASSERT_TRUE(t.Started()) << t.Why();
  // The test never deletes s itself and uses it only while doc is alive.
  auto* s = new TForeignMemoryStream(t.Pid, 3);
  TEditStream doc(s, eaRead | eaWrite);
  const uint8_t b = 0x5C;
  // Offset 4100 is byte 4 of the region's second page, so the edit does not sit on a page or
  // region start.
  doc.SetPosition(t.Address("rw") + 4100);
  doc.Write(&b, 1);
  EXPECT_EQ(t.Peek(t.Address("rw") + 4100), TMemoryTarget::TargetByte(4100));  // not before the save
  doc.SaveInPlace();
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(t.Peek(t.Address("rw") + 4100), 0x5C);
  // The system would write read-only memory here; the table refuses.
  s->SetPosition(t.Address("ro") + 1);
  // Written to s directly, not through doc, so the refusal has to come at the write itself and not
  // at a later save.
  EXPECT_THROW(s->Write(&b, 1), EMemoryStreamError);
  EXPECT_EQ(t.Peek(t.Address("ro") + 1), TMemoryTarget::TargetByte(1));
}

TEST(ProcessMemoryOnATarget, AfterTheTargetEndsNothingReadsAndASaveFails) {
  auto t = std::make_unique<TMemoryTarget>();
  ASSERT_TRUE(t->Started()) << t->Why();
  // Taken while the target still runs, as the address is needed after it has ended.
  const int64_t rw = t->Address("rw");
  auto* s = new TForeignMemoryStream(t->Pid, 3);
  int exits = 0;
  s->OnProcessExit = [&](TObject*) { ++exits; };
  TEditStream doc(s, eaRead | eaWrite);
  const uint8_t b = 0x77;
  doc.SetPosition(rw + 10);
  // Leaves an edit pending before the target ends, so that the save below has something to write.
  doc.Write(&b, 1);
  EXPECT_EQ(t->Exit(), 0u);
  // The exit handler may run only after Exit has returned, so its count is waited for.
  ASSERT_TRUE(guitest::PumpUntil([&] { return exits == 1; }, 5000));
  EXPECT_TRUE(s->ProcessExited());
  EXPECT_THROW(doc.SaveInPlace(), EStreamError);
  EXPECT_TRUE(doc.Modified());
  std::vector<uint8_t> v = ReadAt(*s, rw, 16);
  EXPECT_EQ(v, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(s->UnAccessibleSections(), (std::vector<TSection>{{rw, 16}}));
  // Refresh replaces the table with a single inaccessible region, which must still span the same
  // size.
  int64_t size = s->GetSize();
  s->Refresh();
  ASSERT_EQ(s->GetMemoryRegionCount(), 1);
  EXPECT_EQ(s->GetMemoryRegions(0).Protection, PAGE_NOACCESS);
  EXPECT_EQ(s->GetSize(), size);
}

TEST(ProcessMemoryOnATarget, OpeningFailuresNameTheProcess) {
  try {
    TForeignMemoryStream s(0xFFFFFFF0u, 1);
    FAIL();
  } catch (const EMemoryStreamCreateError& e) {
    // The ID appears in the message as hexadecimal digits without a prefix.
    EXPECT_EQ(e.Message, L"Process with ID FFFFFFF0 cannot be opened with the required access-rights");
  }
  // Process ID 0 is the system idle process, which Windows does not let anyone open.
  EXPECT_THROW(TForeignMemoryStream(0u, uint8_t(1)), EMemoryStreamCreateError);
}

// ---------------------------------------------------------------------------
// Drive streams over a disk image file

TEST(DriveStreamOverAnImageFile, LocksReadWriteAndBadSectors) {
  wchar_t dir[MAX_PATH], name[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // With 0 as the unique number, the call picks a free name and also creates the file, so it
  // exists from here until DeleteFileW.
  GetTempFileNameW(dir, L"kdi", 0, name);
  {
    TFileStream f(name, fmCreate);
    std::vector<uint8_t> bytes(1 << 20);
    // Each byte holds its sector number modulo 256: sector 299 is filled with 43, sector 300 with
    // 44.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 512);
    f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  {
    TSeamDevice dev;
    dev.Image = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareDenyWrite);
    dev.FailingSectors = {300};
    // dev is declared before s and so outlives it.
    TLockableDriveStream s(L"image", SeamFactory(dev));
    // Reads one good sector and the failing one after it; the good half must arrive intact.
    std::vector<uint8_t> v = ReadAt(s, 299 * 512, 1024);
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 512), std::vector<uint8_t>(512, 299 % 256));
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 512, v.end()), std::vector<uint8_t>(512, 0xEE));
    EXPECT_EQ(s.UnAccessibleSections(), (std::vector<TSection>{{300 * 512, 512}}));
    const uint8_t b[2] = {0xA1, 0xA2};
    // Across two sectors inside the window: written, and read back from it.
    s.SetPosition(150015);
    // Sector 293 starts at 293 * 512 = 150016, so the first byte lands at the end of sector 292
    // and the second at the start of 293.
    s.Write(b, 2);
    // Counted after the write, so only a device read caused by the read-back could change it.
    int reads = dev.DeviceReads;
    EXPECT_EQ(ReadAt(s, 150014, 4), (std::vector<uint8_t>{292 % 256, 0xA1, 0xA2, 293 % 256}));
    EXPECT_EQ(dev.DeviceReads, reads);
  }
  {
    // Opened after the drive stream and its device are destroyed, so the bytes come from the file
    // and not from the window.
    TFileStream f(name, fmOpenRead);
    uint8_t b[2];
    f.SetPosition(150015);
    f.ReadBuffer(b, 2);
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(b[1], 0xA2);
  }
  DeleteFileW(name);
}

}  // namespace
