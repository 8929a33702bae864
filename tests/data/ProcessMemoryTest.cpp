// The process memory stream over a faked process: the region table, reads
// and writes by protection, failures of the system calls, the process's end,
// and saving a document's edits into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "data/XmProcessMemory.h"

namespace {

constexpr int64_t kHighest64 = 0x7FFFFFFEFFFFll;
// Returned by Copy when it stops early; done then tells how many bytes went through.
constexpr uint32_t kPartialCopy = 299;

// Mixes three address bytes so that neighbouring pages differ and a read from the wrong place
// shows: 0x12345 gives 0x45 ^ 0x23 ^ 0x01 = 0x67.
uint8_t MemoryPattern(int64_t a) { return static_cast<uint8_t>(a ^ (a >> 8) ^ (a >> 16)); }

// A process's address space: regions in order from 0, their bytes, pages
// whose reads and writes fail, and an end on demand.
class TFakeProcess : public TMemoryAccess {
 public:
  struct TRegion {
    int64_t Base, Size;
    bool Committed;
    uint32_t Protection;
  };
  TProcessBitness BitnessValue = pb64;
  int64_t Highest = kHighest64;
  std::vector<TRegion> Regions;
  std::map<int64_t, uint8_t> Written;  // bytes written, by address
  std::set<int64_t> FailingPages;      // page numbers
  // Counted afresh for each WriteMemory call.
  size_t WriteLimit = SIZE_MAX;        // a write stops after this many bytes
  bool Exited = false;
  int Queries = 0, Reads = 0, Writes = 0;
  std::function<void()> OnExit;

  // Appends a region after the last one.
  TFakeProcess& Add(int64_t size, bool committed, uint32_t protection) {
    // Regions follow one another from 0 without gaps, which keeps them in the ascending order that
    // Query's search needs.
    int64_t base = Regions.empty() ? 0 : Regions.back().Base + Regions.back().Size;
    Regions.push_back({base, size, committed, protection});
    return *this;
  }
  // The rest of the address space, free.
  TFakeProcess& Rest() { return Add(Highest + 1 - (Regions.back().Base + Regions.back().Size), false, 0); }
  // Bytes written by a test win over the computed pattern, so the fake needs no real memory for
  // its huge address space.
  uint8_t ByteAt(int64_t a) const {
    auto it = Written.find(a);
    return it != Written.end() ? it->second : MemoryPattern(a);
  }
  void End() {
    // Set before the callback runs, so whatever the callback asks already sees an ended process.
    Exited = true;
    if (OnExit) OnExit();
  }

  TProcessBitness Bitness() override { return BitnessValue; }
  int64_t HighestApplicationAddress() override { return Highest; }
  bool Query(int64_t address, TRegionInfo& info) override {
    ++Queries;
    if (Exited) return false;
    // Finds the first region that starts after the address; the one before it is the only
    // candidate. With the fixture's regions 0x11000 finds 0x12000, steps back to 0x10000 and fits,
    // being 0x1000 into 0x2000 bytes. Addresses beyond the last region fail the length check.
    auto it = std::upper_bound(Regions.begin(), Regions.end(), address,
                               [](int64_t a, const TRegion& r) { return a < r.Base; });
    if (it == Regions.begin() || address - std::prev(it)->Base >= std::prev(it)->Size) return false;
    const TRegion& r = *std::prev(it);
    // An uncommitted region reports protection 0, whatever it was added with.
    info = {r.Base, r.Size, r.Committed, r.Committed ? r.Protection : 0};
    return true;
  }
  uint32_t ReadMemory(int64_t address, void* buffer, size_t count, size_t& done) override {
    ++Reads;
    return Copy(address, static_cast<uint8_t*>(buffer), count, done, false);
  }
  uint32_t WriteMemory(int64_t address, const void* buffer, size_t count, size_t& done) override {
    ++Writes;
    // The cast is harmless because Copy only reads from the buffer when write is true.
    return Copy(address, const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), count, done, true);
  }
  void WatchExit(std::function<void()> onExit) override { OnExit = std::move(onExit); }

 private:
  // Serves both directions byte by byte, keeping what was copied before a failure and reporting it
  // in done. It does not look at region protections, so when a test sees a forbidden access
  // refused, the stream itself refused it from its table.
  uint32_t Copy(int64_t address, uint8_t* buffer, size_t count, size_t& done, bool write) {
    done = 0;
    if (Exited) return 5;
    for (; done < count; ++done) {
      int64_t a = address + static_cast<int64_t>(done);
      if (FailingPages.count(a / 4096) || (write && done >= WriteLimit)) return kPartialCopy;
      if (write)
        Written[a] = buffer[done];
      else
        buffer[done] = ByteAt(a);
    }
    return 0;
  }
};

using namespace memprot;

// free | read-only | read-write | reserved | no access | guard+rw | write-copy | exec-write-copy | free...
struct MemoryFixture : ::testing::Test {
  // S owns the fake from SetUp on. P is a plain second pointer for steering it and is valid only
  // while its owner lives.
  TFakeProcess* P = new TFakeProcess;
  std::unique_ptr<TForeignMemoryStream> S;
  void SetUp() override {
    // The regions start at 0, 0x10000, 0x12000, 0x14000, 0x18000, 0x19000, 0x1A000, 0x1B000 and
    // 0x1C000; the tests' addresses depend on these sizes. They must be in place before the stream
    // is made, since it takes its table then.
    P->Add(0x10000, false, 0)
        .Add(0x2000, true, ReadOnly)
        .Add(0x2000, true, ReadWrite)
        .Add(0x4000, false, ReadWrite)
        .Add(0x1000, true, NoAccess)
        .Add(0x1000, true, Guard | ReadWrite)
        .Add(0x1000, true, WriteCopy)
        .Add(0x1000, true, ExecuteWriteCopy)
        .Rest();
    S = std::make_unique<TForeignMemoryStream>(4711, std::unique_ptr<TMemoryAccess>(P));
  }
  // Expects the full count even when parts cannot be read: such bytes keep the fill value and are
  // listed as inaccessible sections.
  std::vector<uint8_t> ReadAt(int64_t a, int32_t n, uint8_t fill = 0xEE) {
    std::vector<uint8_t> v(static_cast<size_t>(n), fill);
    S->SetPosition(a);
    EXPECT_EQ(S->Read(v.data(), n), n);
    return v;
  }
  std::vector<uint8_t> Expected(int64_t a, int n) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(P->ByteAt(a + i));
    return v;
  }
};

TEST_F(MemoryFixture, TheTableHoldsEveryRegionWithNoAccessForUncommittedOnes) {
  ASSERT_EQ(S->GetMemoryRegionCount(), 9);
  EXPECT_EQ(S->GetMemoryRegions(0), (TMemoryRegion{0, 0xFFFF, NoAccess}));
  EXPECT_EQ(S->GetMemoryRegions(1), (TMemoryRegion{0x10000, 0x11FFF, ReadOnly}));
  // Added with ReadWrite but not committed, so the table must show it as NoAccess.
  EXPECT_EQ(S->GetMemoryRegions(3), (TMemoryRegion{0x14000, 0x17FFF, NoAccess}));  // reserved
  EXPECT_EQ(S->GetMemoryRegions(8).Last, kHighest64);
  // Addresses start at 0, so the size is one more than the highest address.
  EXPECT_EQ(S->GetSize(), kHighest64 + 1);
  EXPECT_EQ(S->Bitness(), pb64);
  try {
    S->GetMemoryRegions(-1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, L"List index out of bounds (-1)");
  }
  EXPECT_THROW(S->GetMemoryRegions(9), EListError);
}

TEST_F(MemoryFixture, ProtectionsDecideWhatCanBeReadAndWritten) {
  // Execute alone permits no reading, Guard takes away all access whatever it is combined with,
  // and the extra bits 0x200 and 0x400 change nothing.
  struct {
    uint32_t P;
    bool R, W;
  } cases[] = {{NoAccess, false, false},      {ReadOnly, true, false},          {ReadWrite, true, true},
               {WriteCopy, true, true},       {Execute, false, false},          {ExecuteRead, true, false},
               {ExecuteReadWrite, true, true}, {ExecuteWriteCopy, true, true},   {Guard | ReadWrite, false, false},
               {Guard | ExecuteRead, false, false}, {ReadWrite | 0x200, true, true}, {ReadOnly | 0x400, true, false}};
  for (auto& c : cases) {
    EXPECT_EQ(IsReadableProtection(c.P), c.R) << c.P;
    EXPECT_EQ(IsWritableProtection(c.P), c.W) << c.P;
  }
}

TEST_F(MemoryFixture, AReadFromFreeIntoReadOnlyListsTheFreePartAndReadsTheRest) {
  // Half of the 0x200 bytes lie in free memory and half in the read-only region. The position
  // still moves over all of them, to 0x10100.
  std::vector<uint8_t> v = ReadAt(0xFF00, 0x200);
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0xFF00, 0x100}}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 0x100), std::vector<uint8_t>(0x100, 0xEE));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 0x100, v.end()), Expected(0x10000, 0x100));
  EXPECT_EQ(S->GetPosition(), 0x10100);
  // Across no-access, guard and write-copy pages: only the readable are read.
  v = ReadAt(0x18800, 0x2000);
  // 0x800 bytes of the no-access page and the whole guard page touch, so they are listed as one
  // section of 0x1800.
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0x18800, 0x1800}}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 0x1800, v.end()), Expected(0x1A000, 0x800));
}

TEST_F(MemoryFixture, ReadableRegionsInARowAreReadInOneCall) {
  int reads = P->Reads;
  std::vector<uint8_t> v = ReadAt(0x10000, 0x4000);  // read-only, then read-write
  EXPECT_EQ(v, Expected(0x10000, 0x4000));
  // The two regions differ in protection, but both are readable and adjoin, so one ReadMemory call
  // covers them.
  EXPECT_EQ(P->Reads, reads + 1);
  reads = P->Reads;
  ReadAt(0x1A000, 0x2000);  // write-copy, execute-write-copy
  EXPECT_EQ(P->Reads, reads + 1);
  reads = P->Reads;
  ReadAt(0x11000, 0xA000);  // read-only and read-write; then reserved, no access, guard; write-copy
  // The readable runs are 0x11000 to 0x13FFF and 0x1A000 to 0x1AFFF, hence two calls; the stretch
  // between them is not tried.
  EXPECT_EQ(P->Reads, reads + 2);
}

TEST_F(MemoryFixture, AReadFailingHalfwayListsWhatWasNotRead) {
  // Only the fake knows of this failure. The table still calls the page readable, so the stream
  // finds out during the read.
  P->FailingPages = {0x13};  // the second page of the read-write region
  // Covers 0x12800 to 0x147FF: 0x800 good bytes, the failing page of 0x1000, then 0x800 reserved
  // bytes. The last two parts merge into one section although one failed in the call and the other
  // by the table.
  std::vector<uint8_t> v = ReadAt(0x12800, 0x1000 + 0x1000);
  // The failed page and the reserved region after it.
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0x13000, 0x1800}}));
  EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 0x800), Expected(0x12800, 0x800));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 0x800, v.begin() + 0x1800), std::vector<uint8_t>(0x1000, 0xEE));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 0x1800, v.end()), std::vector<uint8_t>(0x800, 0xEE));  // reserved
}

TEST_F(MemoryFixture, WritesGoToWritableRegionsAndFailByAddressElsewhere) {
  const uint8_t b[2] = {0xAB, 0xCD};
  S->SetPosition(0x12000);
  EXPECT_EQ(S->Write(b, 2), 2);
  EXPECT_EQ(P->ByteAt(0x12001), 0xCD);
  S->SetPosition(0x1A000);  // write-copy
  EXPECT_EQ(S->Write(b, 2), 2);
  S->SetPosition(0x1B000);  // execute-write-copy
  EXPECT_EQ(S->Write(b, 2), 2);
  struct {
    int64_t At;
    // The message names the first byte that cannot be written, not where the write began: starting
    // at 0x13FFF the first byte is writable, so 0x14000 is named.
    const wchar_t* Address;
  } refused[] = {{0x11FFF, L"0x11FFF"}, {0x13FFF, L"0x14000"}, {0x19000, L"0x19000"}, {0x18FFF, L"0x18FFF"}};
  for (auto& r : refused) {
    int writes = P->Writes;
    S->SetPosition(r.At);
    try {
      S->Write(b, 2);
      FAIL() << r.Address;
    } catch (const EMemoryStreamError& e) {
      EXPECT_EQ(e.Message, String(L"The memory of the process at address ") + r.Address +
                               L" cannot be written: it is not writable, or no longer exists.");
    }
    // The whole range is checked before any system call, so even the writable byte at 0x13FFF
    // stays as it was.
    EXPECT_EQ(P->Writes, writes) << "nothing written";
  }
  EXPECT_EQ(P->ByteAt(0x13FFF), MemoryPattern(0x13FFF));
  S->SetPosition(kHighest64);
  EXPECT_THROW(S->Write(b, 2), EMemoryStreamError);  // beyond the end: the size is fixed
}

TEST_F(MemoryFixture, APartialWriteFailsWithTheAddressWhereItStopped) {
  // Three of the eight bytes get through, at 0x12100 to 0x12102, so the error must name 0x12103.
  P->WriteLimit = 3;
  const uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  S->SetPosition(0x12100);
  try {
    S->Write(b, 8);
    FAIL();
  } catch (const EMemoryStreamError& e) {
    // The first 57 characters reach just past the address; the rest of the text is not compared.
    EXPECT_EQ(e.Message.substr(0, 57), L"Writing to the memory of the process at address 0x12103 f");
  }
  // A failed write leaves the position at its start, even though some bytes arrived.
  EXPECT_EQ(S->GetPosition(), 0x12100);
}

TEST_F(MemoryFixture, SeekClampsAndSkipsFollowTheTable) {
  EXPECT_EQ(S->Seek(kHighest64 * 2, soBeginning), S->GetSize());
  EXPECT_EQ(S->Seek(-5, soBeginning), 0);
  EXPECT_EQ(S->Seek(-1, soEnd), kHighest64);
  // From inside free memory to the next readable region.
  S->SetPosition(0x100);
  // The result is the number of bytes skipped, and the position moves along with it.
  EXPECT_EQ(S->SkipUnAccessibleForward(true, false), 0x10000 - 0x100);
  EXPECT_EQ(S->GetPosition(), 0x10000);
  // Asking for write access as well makes the read-only region something to skip, up to 0x12000.
  // The next call already stands on an acceptable byte and returns 0.
  EXPECT_EQ(S->SkipUnAccessibleForward(true, true), 0x2000);  // read-only is not writable
  EXPECT_EQ(S->SkipUnAccessibleForward(true, true), 0);
  S->SetPosition(0x14000);
  EXPECT_EQ(S->SkipUnAccessibleForward(true, false), 0x1A000 - 0x14000);  // past reserved, no access, guard
  // None follows: to the end.
  S->SetPosition(0x1C000);
  EXPECT_EQ(S->SkipUnAccessibleForward(true, false), S->GetSize() - 0x1C000);
  EXPECT_EQ(S->SkipUnAccessibleForward(true, false), 0);
  // Backwards: the unacceptable bytes right before the position.
  S->SetPosition(0x1A000);
  // Judges the bytes before the position: guard, no-access and reserved regions are passed, and
  // the skip stops at 0x14000 because 0x13FFF is readable.
  EXPECT_EQ(S->SkipUnAccessibleBackward(true, false), 0x1A000 - 0x14000);
  EXPECT_EQ(S->GetPosition(), 0x14000);
  S->SetPosition(0x10000);
  // With nothing readable before it the skip runs down to 0, and from there a further call returns
  // 0.
  EXPECT_EQ(S->SkipUnAccessibleBackward(true, false), 0x10000);
  EXPECT_EQ(S->SkipUnAccessibleBackward(true, false), 0);
  S->SetPosition(0x12000);
  EXPECT_EQ(S->SkipUnAccessibleBackward(false, true), 0x12000);  // read-only and free before it
}

TEST_F(MemoryFixture, DeterminingListsTheUnacceptableChunks) {
  S->SetPosition(0x11000);
  // Asks for write access only, over 0x11000 to 0x19FFF. The rest of the read-only region is
  // listed, the read-write one is left out, and the three regions after it merge into 0x6000
  // bytes.
  S->DetermineUnAccessibleSections(false, true, 0x9000);
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0x11000, 0x1000}, {0x14000, 0x6000}}));
  EXPECT_EQ(S->GetPosition(), 0x1A000);
  S->SetPosition(kHighest64 - 10);
  S->DetermineUnAccessibleSections(true, false, 100);
  // Only 11 of the 100 bytes exist from here to the end, so the section is cut to those.
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{kHighest64 - 10, 11}}));
  EXPECT_THROW(S->DetermineUnAccessibleSections(true, false, -1), ESectionStreamError);
}

TEST_F(MemoryFixture, TheEndOfTheProcessIsReportedAndLeavesNothingReadable) {
  int exits = 0;
  S->OnProcessExit = [&](TObject* sender) {
    EXPECT_EQ(sender, S.get());
    ++exits;
  };
  P->End();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(S->ProcessExited());
  int reads = P->Reads;
  ReadAt(0x12000, 16);
  EXPECT_EQ(S->UnAccessibleSections(), (std::vector<TSection>{{0x12000, 16}}));
  // The stream knows that the process is gone and lists the range without a ReadMemory call.
  EXPECT_EQ(P->Reads, reads);
  const uint8_t b = 1;
  S->SetPosition(0x12000);
  EXPECT_THROW(S->Write(&b, 1), EMemoryStreamError);
  // The table taken again is one no-access region of the old size.
  int64_t size = S->GetSize();
  // Query fails now, so no regions can be listed; the old size is kept and the position goes back
  // to 0.
  S->Refresh();
  ASSERT_EQ(S->GetMemoryRegionCount(), 1);
  EXPECT_EQ(S->GetMemoryRegions(0), (TMemoryRegion{0, size - 1, NoAccess}));
  EXPECT_EQ(S->GetPosition(), 0);
}

TEST(ProcessMemory, AddressSpaceLimits) {
  EXPECT_THROW(TForeignMemoryStream(0, std::make_unique<TFakeProcess>()), EMemoryStreamCreateError);
  try {
    // The PID is checked before the access object is needed: the message is about the PID although
    // the pointer is null.
    TForeignMemoryStream(0, nullptr);
  } catch (const EMemoryStreamCreateError& e) {
    EXPECT_EQ(e.Message, L"PID cannot be 0!");
  }
  auto unknown = std::make_unique<TFakeProcess>();
  unknown->BitnessValue = pbUnknown;
  try {
    TForeignMemoryStream s(1, std::move(unknown));
    FAIL();
  } catch (const EMemoryStreamError& e) {
    EXPECT_EQ(e.Message, L"Unknown process address space. Only 32 and 64 bit address spaces are supported");
  }
  auto huge = std::make_unique<TFakeProcess>();
  // The size is the highest address plus one, which would overflow int64_t here; INT64_MAX - 1 is
  // the largest that fits.
  huge->Highest = INT64_MAX;
  try {
    TForeignMemoryStream s(1, std::move(huge));
    FAIL();
  } catch (const EMemoryStreamError& e) {
    EXPECT_EQ(e.Message,
              L"The process address space is larger (0x7FFFFFFFFFFFFFFF) than the supported maximum (0x7FFFFFFFFFFFFFFE).");
  }
  // A 32-bit process ends with the region holding 2^32 - 1, even when it
  // reaches beyond.
  auto p32 = std::make_unique<TFakeProcess>();
  p32->BitnessValue = pb32;
  // The second region runs from 0xFFFF0000 to 0x10000FFFF and holds 0xFFFFFFFF, so the table ends
  // with it and the third is left out. Highest keeps its 64-bit default, so it is the bitness that
  // sets this end.
  p32->Add(0xFFFF0000ll, false, 0).Add(0x20000, true, ReadWrite).Add(0x100000, false, 0);
  TForeignMemoryStream s(1, std::move(p32));
  EXPECT_EQ(s.GetMemoryRegionCount(), 2);
  EXPECT_EQ(s.GetSize(), 0x100010000ll);
}

TEST(ProcessMemory, RegionsAreFoundByBinarySearchAmongMany) {
  auto p = std::make_unique<TFakeProcess>();
  p->Highest = 0x7FFFFFFFll;
  // Sizes cycle through one, two and three pages, so an index cannot be computed from an address
  // by division. Alternating protections make each neighbour differ.
  for (int i = 0; i < 20000; ++i) p->Add(0x1000 * (1 + i % 3), true, i % 2 ? ReadWrite : NoAccess);
  p->Rest();
  // Kept because p is empty once the stream has taken the fake.
  TFakeProcess* raw = p.get();
  TForeignMemoryStream s(1, std::move(p));
  ASSERT_EQ(s.GetMemoryRegionCount(), 20001);
  // Building the table costs one query per region, with none repeated.
  EXPECT_EQ(raw->Queries, 20001);
  for (int i = 0; i < 20001; i += 97) {
    const TMemoryRegion& r = s.GetMemoryRegions(i);
    // Both the first and the last byte of a region must lead to its index, which catches a search
    // that is off by one at a border.
    EXPECT_EQ(s.RegionIndexOf(r.Start), static_cast<size_t>(i));
    EXPECT_EQ(s.RegionIndexOf(r.Last), static_cast<size_t>(i));
  }
  EXPECT_THROW(s.RegionIndexOf(-1), EMemoryStreamError);
  EXPECT_THROW(s.RegionIndexOf(s.GetSize()), EMemoryStreamError);
}

TEST_F(MemoryFixture, ASavedEditReachesTheProcessAndAFailedSaveKeepsTheDocumentModified) {
  // The document takes the stream over from S, so base and P remain valid only as long as doc
  // does.
  TForeignMemoryStream* base = S.get();
  TEditStream doc(S.release(), eaRead | eaWrite);
  const uint8_t b = 0x99;
  doc.SetPosition(0x12345);
  doc.Write(&b, 1);
  doc.SaveInPlace();
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(P->ByteAt(0x12345), 0x99);
  // The region becomes read-only after the edit: the save fails naming the byte.
  doc.SetPosition(0x12346);
  doc.Write(&b, 1);
  ASSERT_TRUE(doc.Modified());
  // Changes the fake only; the stream goes by its table until Refresh reads the regions again.
  P->Regions[2].Protection = ReadOnly;
  base->Refresh();
  try {
    doc.SaveInPlace();
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message.find(L"at address 0x12346"), String::npos) << StringToUtf8(e.Message);
  }
  EXPECT_TRUE(doc.Modified());
  // The refused save left the process byte alone, so the edit exists only in the document.
  EXPECT_EQ(P->ByteAt(0x12346), MemoryPattern(0x12346));
  // After the process ended every save fails, and the edit stays.
  P->Regions[2].Protection = ReadWrite;
  base->Refresh();
  P->End();
  EXPECT_THROW(doc.SaveInPlace(), EStreamError);
  EXPECT_TRUE(doc.Modified());
  std::vector<uint8_t> v(2, 0xEE);
  doc.SetPosition(0x12345);
  // The two bytes now come from different places: 0x12345 was saved and must be fetched from the
  // ended process, while 0x12346 is still an edit held by the document. Only the first is
  // therefore listed as inaccessible.
  EXPECT_EQ(doc.Read(v.data(), 2), 2);
  EXPECT_EQ(v[1], 0x99);  // the edit is still shown
  EXPECT_EQ(doc.UnAccessibleSections(), (std::vector<TSection>{{0x12345, 1}}));
}

}  // namespace
