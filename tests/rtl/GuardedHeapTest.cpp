// The guarded heap: each fault it exists for, made to happen in a child run
// of this program (with and without KOV_GUARDED_HEAP=1), which must end with
// a report naming the access, the function and its file:line: for blocks on
// pages of their own (every block with KOV_GUARDED_HEAP_PAGES_FROM=0) and
// for the small blocks carved from runs; and every form of new and delete,
// in whichever mode this program itself runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "rtl/ChildRun.h"
#include "rtl/WinGuardedHeap.h"

// The faults below are on purpose.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;

// Made during static initialisation and freed at exit: memory from before
// the program's first line must free correctly under the guard too.
std::vector<std::string> g_madeBeforeMain(50, std::string(64, 's'));

// The faults, each in a function of its own that the report must name. The
// pointers pass through Opaque, so the compiler keeps every access.
template <class T>
T* Opaque(T* p) {
  asm volatile("" : "+r"(p));
  return p;
}

struct TRecord {
  int Values[10];
};
// Above KOV_GUARDED_HEAP_PAGES_FROM's default: on pages of its own.
struct TPageSized {
  char Bytes[2000];
};
__attribute__((noinline)) TPageSized* MakePageSizedHere() { return new TPageSized; }
__attribute__((noinline)) TPageSized* MakePageSizedThere() { return new TPageSized; }

__attribute__((noinline)) void WriteAfterFree(TRecord* r) { Opaque(r)->Values[3] = 7; }
__attribute__((noinline)) int ReadAfterFree(TRecord* r) { return Opaque(r)->Values[9]; }
__attribute__((noinline)) int ReadPastEnd(const char* p, int at) { return Opaque(p)[at]; }
__attribute__((noinline)) void WritePastEnd(char* p, int at) { Opaque(p)[at] = 1; }
__attribute__((noinline)) void WriteIntoTail(char* p, int at) { Opaque(p)[at] = 1; }
// (The barrier after the delete keeps it from becoming a jump that leaves
// no frame of this function.)
__attribute__((noinline)) void FreeTwice(int* p) {
  delete Opaque(p);
  delete Opaque(p);
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void FreeArrayAsScalar(int* p) {
  delete Opaque(p);
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void WriteThroughNull(int* p) { *Opaque(p) = 1; }
__attribute__((noinline)) void WriteBeforeStart(char* p) { Opaque(p)[-1] = 1; }

struct TLink {
  TLink* Next;
  int Value;
};
__attribute__((noinline)) int ReadThroughFreed(TLink* l) { return Opaque(l)->Next->Value; }

// A run (16 pages) holds 819 records with their margins. Of 3000 records,
// the 1000th lies in a run that one of them opened and the carving has left:
// once all are freed, that run has no live block.
TRecord* FreedRecordOfAReleasedRun() {
  std::vector<TRecord*> records;
  records.reserve(3000);
  for (int i = 0; i < 3000; ++i) records.push_back(new TRecord{});
  for (TRecord* r : records) delete r;
  return records[1000];
}

struct alignas(64) TWide {
  char Bytes[100];
};
__attribute__((noinline)) void WriteAfterAlignedFree(TWide* w) { Opaque(w)->Bytes[0] = 1; }

// A window procedure's caller under Wine catches a fault in it and goes on;
// the guard must stop the program all the same.
TRecord* g_freedForWindow = nullptr;
__attribute__((noinline)) void TouchFreedInWindowProc() { Opaque(g_freedForWindow)->Values[0] = 1; }
LRESULT CALLBACK FaultingWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_APP) {
    TouchFreedInWindowProc();
    return 1;
  }
  return DefWindowProcW(h, msg, w, l);
}

int RunChild(const std::string& mode) {
  if (mode == "write-after-free") {
    auto* r = new TRecord{};
    delete r;
    WriteAfterFree(r);
  } else if (mode == "read-after-free") {
    auto* r = new TRecord{};
    delete r;
    std::printf("%d\n", ReadAfterFree(r));
  } else if (mode == "read-past-end") {
    char* p = new char[13];
    // 16: past the end and the rounding to 16 bytes, on the guard page.
    std::printf("%d\n", ReadPastEnd(p, 16));
  } else if (mode == "write-past-end") {
    auto* p = static_cast<char*>(::operator new(4096));
    WritePastEnd(p, 4096);
  } else if (mode == "write-into-tail") {
    char* p = new char[13];
    // Within the block's last 16 bytes: no fault, found at the free.
    WriteIntoTail(p, 14);
    delete[] p;
  } else if (mode == "double-free") {
    FreeTwice(new int(1));
  } else if (mode == "mismatched-free") {
    FreeArrayAsScalar(new int[4]);
  } else if (mode == "aligned-after-free") {
    auto* w = new TWide;
    delete w;
    WriteAfterAlignedFree(w);
  } else if (mode == "window-procedure") {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FaultingWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KovGuardedHeapTest";
    RegisterClassW(&wc);
    HWND h = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    auto* r = new TRecord{};
    delete r;
    g_freedForWindow = r;
    PostMessageW(h, WM_APP, 0, 0);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      DispatchMessageW(&m);
      if (m.message == WM_APP) break;
    }
  } else if (mode == "run-read-after-free") {
    std::printf("%d\n", ReadAfterFree(FreedRecordOfAReleasedRun()));
  } else if (mode == "run-write-after-free") {
    WriteAfterFree(FreedRecordOfAReleasedRun());
  } else if (mode == "run-freed-pointer") {
    // Live neighbours keep the freed block's run in use: it reads as 0xfd.
    auto* before = new TLink{};
    auto* link = new TLink{new TLink{nullptr, 5}, 1};
    auto* after = new TLink{};
    delete link;
    std::printf("%d\n", ReadThroughFreed(link));
    delete before;
    delete after;
  } else if (mode == "run-write-after-free-found-later" || mode == "run-write-after-free-found-at-exit") {
    // Past a run's worth of blocks freed again: the three lie in a run no
    // block made before (this function's argument) shares.
    static TRecord* fillers[1000];
    for (TRecord*& f : fillers) f = new TRecord{};
    auto* before = new TRecord{};
    auto* r = new TRecord{};
    auto* after = new TRecord{};
    for (TRecord* f : fillers) delete f;
    delete r;
    WriteAfterFree(r);
    std::printf("written unnoticed\n");
    std::fflush(stdout);
    if (mode == "run-write-after-free-found-at-exit") return 0;
    // Once the carving has left the run and no block of it is live, the
    // run goes.
    delete before;
    delete after;
    for (TRecord*& f : fillers) f = new TRecord{};
    for (TRecord* f : fillers) delete f;
  } else if (mode == "write-before-start") {
    char* p = new char[13];
    WriteBeforeStart(p);
    delete[] p;
  } else if (mode == "null-write") {
    WriteThroughNull(nullptr);
  } else if (mode == "probe") {
    // Whether the page after a block of 4096 bytes is out of reach.
    char* p = new char[4096];
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(p + 4096, &info, sizeof info);
    bool guarded = info.State != MEM_COMMIT || info.Protect == PAGE_NOACCESS;
    std::printf("enabled=%d guarded=%d\n", GuardedHeap::Enabled() ? 1 : 0, guarded ? 1 : 0);
    delete[] p;
    return 0;
  } else if (mode == "over-the-limit") {
    // KOV_GUARDED_HEAP_MAX_LIVE=10: further blocks of pages of their own
    // come from the C heap and go back to it.
    std::vector<std::unique_ptr<TPageSized>> blocks;
    blocks.reserve(100);
    for (int i = 0; i < 100; ++i) {
      blocks.push_back(std::make_unique<TPageSized>());
      blocks.back()->Bytes[0] = static_cast<char>(i);
    }
    GuardedHeap::TStats s = GuardedHeap::Stats();
    for (int i = 0; i < 100; ++i)
      if (blocks[i]->Bytes[0] != static_cast<char>(i)) return 2;
    blocks.clear();
    std::printf("pages=%zu unguarded=%zu\n", s.LivePageBlocks, s.Unguarded);
    return 0;
  } else if (mode == "site-pages") {
    // 1000 blocks of page size from one site, then one from another.
    std::vector<TPageSized*> blocks;
    blocks.reserve(1001);
    size_t before = GuardedHeap::Stats().LivePageBlocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(MakePageSizedHere());
    size_t fromOneSite = GuardedHeap::Stats().LivePageBlocks - before;
    before += fromOneSite;
    blocks.push_back(MakePageSizedThere());
    std::printf("one site=%zu another=%zu\n", fromOneSite, GuardedHeap::Stats().LivePageBlocks - before);
    for (TPageSized* b : blocks) delete b;
    return 0;
  } else if (mode == "new-bytes") {
    // Blocks of a run (new, and carved again after a run's worth was
    // freed), of pages of their own, and one above the fill limit.
    auto unset = [](size_t size) {
      auto* p = static_cast<unsigned char*>(::operator new(size));
      size_t n = 0;
      for (size_t i = 0; i < size; ++i) n += p[i] == 0xCD;
      ::operator delete(p, size);
      return n == size ? 1 : 0;
    };
    int run = unset(40);
    for (int i = 0; i < 3000; ++i) delete new TRecord{};
    int again = unset(40), pages = unset(100000);
    auto* huge = static_cast<unsigned char*>(::operator new(size_t{65} << 20));
    int hugeZero = huge[0] == 0 && huge[(size_t{65} << 20) - 1] == 0;
    ::operator delete(huge);
    std::printf("run=%d again=%d pages=%d huge-zero=%d\n", run, again, pages, hugeZero);
    return 0;
  } else if (mode == "quarantine") {
    // KOV_GUARDED_HEAP_QUARANTINE_MB=1: at most 1 MiB of freed blocks kept.
    for (int i = 0; i < 1000; ++i) delete new TPageSized;
    std::printf("quarantined=%zu\n", GuardedHeap::Stats().Quarantined);
    for (int i = 0; i < 20000; ++i) delete new TRecord{};
    std::printf("quarantined=%zu\n", GuardedHeap::Stats().Quarantined);
    return 0;
  } else {
    return 3;
  }
  std::printf("no fault\n");
  return 0;
}

using rtltest::StartChild;
using rtltest::TChildRun;

const std::vector<std::string> kGuarded{"KOV_GUARDED_HEAP=1"};
// Every block on pages of its own.
const std::vector<std::string> kEveryBlockOnPages{"KOV_GUARDED_HEAP=1", "KOV_GUARDED_HEAP_PAGES_FROM=0",
                                                  "KOV_GUARDED_HEAP_SITE_PAGES=0"};

struct TFaultCase {
  const char* Name;
  const char* Mode;
  bool EveryBlockOnPages;
  const char* Report;    // the report's first line says this
  const char* Function;  // the first frame's function: the access, or the free or check that found it
};

class GuardedHeapFault : public testing::TestWithParam<TFaultCase> {};

TEST_P(GuardedHeapFault, EndsTheProgramWithAReportNamingTheFunctionAndLine) {
  const TFaultCase& c = GetParam();
  TChildRun run = StartChild(c.Mode, c.EveryBlockOnPages ? kEveryBlockOnPages : kGuarded);
  EXPECT_EQ(run.ExitCode, kAccessViolation) << run.Output;
  EXPECT_EQ(run.Output.find("no fault"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find(std::string("Guarded heap: ") + c.Report), std::string::npos) << run.Output;
  // The first frame names the function, this file and a line.
  size_t first = run.Output.find("#0 0x");
  ASSERT_NE(first, std::string::npos) << run.Output;
  std::string frame = run.Output.substr(first, run.Output.find('\n', first) - first);
  EXPECT_NE(frame.find(c.Function), std::string::npos) << run.Output;
  EXPECT_NE(frame.find("GuardedHeapTest.cpp:"), std::string::npos) << run.Output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GuardedHeapFault,
    testing::Values(
        // Blocks on pages of their own: found at the instruction.
        TFaultCase{"write-after-free", "write-after-free", true, "write of freed memory", "WriteAfterFree"},
        TFaultCase{"read-after-free", "read-after-free", true, "read of freed memory", "ReadAfterFree"},
        TFaultCase{"read-past-end", "read-past-end", true, "read of 0x", "ReadPastEnd"},
        TFaultCase{"write-past-end", "write-past-end", false, "write of 0x", "WritePastEnd"},
        TFaultCase{"aligned-after-free", "aligned-after-free", false, "write of freed memory", "WriteAfterAlignedFree"},
        TFaultCase{"window-procedure", "window-procedure", true, "write of freed memory", "TouchFreedInWindowProc"},
        TFaultCase{"write-into-tail", "write-into-tail", true, "a write 1 bytes past the end of the block", "RunChild"},
        // Blocks of runs.
        TFaultCase{"write-into-margin", "write-into-tail", false, "a write 1 bytes past the end of the block", "RunChild"},
        TFaultCase{"write-before-start", "write-before-start", false, "a write 1 bytes before the start of the block",
                   "RunChild"},
        TFaultCase{"run-read-after-free", "run-read-after-free", false, "read of freed memory", "ReadAfterFree"},
        TFaultCase{"run-write-after-free", "run-write-after-free", false, "write of freed memory", "WriteAfterFree"},
        TFaultCase{"run-freed-pointer", "run-freed-pointer", false, "read through a pointer read from freed memory",
                   "ReadThroughFreed"},
        TFaultCase{"run-write-after-free-found-later", "run-write-after-free-found-later", false,
                   "a write of freed memory", "RunChild"},
        TFaultCase{"double-free", "double-free", false, "the block is freed twice", "FreeTwice"},
        TFaultCase{"mismatched-free", "mismatched-free", false, "a block made by new[] is freed by delete",
                   "FreeArrayAsScalar"}),
    [](const testing::TestParamInfo<TFaultCase>& info) {
      std::string name = info.param.Name;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// A write into a freed block whose run stays in use is found later, with
// the stacks of its free and allocation: when its run goes, or at the end.
TEST(GuardedHeap, AWriteIntoAFreedBlockOfARunIsFoundWhenTheRunGoesOrAtTheEnd) {
  for (const char* mode : {"run-write-after-free-found-later", "run-write-after-free-found-at-exit"}) {
    TChildRun run = StartChild(mode, kGuarded);
    EXPECT_EQ(run.ExitCode, kAccessViolation) << run.Output;
    // The write itself went unnoticed.
    EXPECT_NE(run.Output.find("written unnoticed"), std::string::npos) << run.Output;
    const char* when = std::string(mode).ends_with("at-exit") ? "found at the program's end" : "found when its run was released";
    EXPECT_NE(run.Output.find(when), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("(offset 12 in the block"), std::string::npos) << run.Output;
    size_t freed = run.Output.find("freed by:"), allocated = run.Output.find("allocated by:");
    ASSERT_NE(freed, std::string::npos) << run.Output;
    ASSERT_NE(allocated, std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("RunChild", freed), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("RunChild", allocated), std::string::npos) << run.Output;
  }
}

TEST(GuardedHeap, ReportsTheAllocationAndTheFreeOfAUsedBlock) {
  TChildRun run = StartChild("write-after-free", kEveryBlockOnPages);
  size_t freed = run.Output.find("freed by:"), allocated = run.Output.find("allocated by:");
  ASSERT_NE(freed, std::string::npos) << run.Output;
  ASSERT_NE(allocated, std::string::npos) << run.Output;
  // Both name the function that made and freed it.
  EXPECT_NE(run.Output.find("RunChild", freed), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("RunChild", allocated), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("The block of 40 bytes"), std::string::npos) << run.Output;
}

TEST(GuardedHeap, IsOffByDefault) {
  TChildRun off = StartChild("probe", {});
  EXPECT_EQ(off.ExitCode, 0u) << off.Output;
  EXPECT_NE(off.Output.find("enabled=0 guarded=0"), std::string::npos) << off.Output;
  TChildRun on = StartChild("probe", kGuarded);
  EXPECT_EQ(on.ExitCode, 0u) << on.Output;
  EXPECT_NE(on.Output.find("enabled=1 guarded=1"), std::string::npos) << on.Output;
}

TEST(GuardedHeap, ReportsOtherCrashesWithTheirStackToo) {
  TChildRun run = StartChild("null-write", {});
  EXPECT_EQ(run.ExitCode, kAccessViolation) << run.Output;
  EXPECT_NE(run.Output.find("Access violation: write to 0x0"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("WriteThroughNull"), std::string::npos) << run.Output;
}

TEST(GuardedHeap, BlocksBeyondTheLiveLimitComeFromTheCHeapAndGoBackToIt) {
  TChildRun run = StartChild("over-the-limit", {"KOV_GUARDED_HEAP=1", "KOV_GUARDED_HEAP_MAX_LIVE=10"});
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  unsigned pages = 0, unguarded = 0;
  const char* at = std::strstr(run.Output.c_str(), "pages=");
  ASSERT_TRUE(at && std::sscanf(at, "pages=%u unguarded=%u", &pages, &unguarded) == 2) << run.Output;
  EXPECT_EQ(pages, 10u);
  EXPECT_GE(unguarded, 90u);
}

// A site's first 256 blocks get pages of their own, then every 64th; the
// count is the site's own.
TEST(GuardedHeap, ASiteThatMakesManyBlocksGetsPagesForItsFirstOnesThenForEvery64th) {
  for (const char* limit : {"", "KOV_GUARDED_HEAP_SITE_PAGES=0"}) {
    std::vector<std::string> environment{"KOV_GUARDED_HEAP=1"};
    if (*limit) environment.push_back(limit);
    TChildRun run = StartChild("site-pages", environment);
    EXPECT_EQ(run.ExitCode, 0u) << run.Output;
    unsigned oneSite = 0, another = 0;
    const char* at = std::strstr(run.Output.c_str(), "one site=");
    ASSERT_TRUE(at && std::sscanf(at, "one site=%u another=%u", &oneSite, &another) == 2) << run.Output;
    // 256, then the 256th, 320th, ... 960th after them.
    EXPECT_EQ(oneSite, *limit ? 1000u : 256u + 12u) << limit;
    EXPECT_EQ(another, 1u) << limit;
  }
}

// A member nobody set reads as 0xcd, not as the zero a plain heap's new
// pages often give: a pointer so read faults where it is used.
TEST(GuardedHeap, ANewBlockReadsAsNeverWrittenUpToTheFillLimit) {
  TChildRun run = StartChild("new-bytes", kGuarded);
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_NE(run.Output.find("run=1 again=1 pages=1 huge-zero=1"), std::string::npos) << run.Output;
}

TEST(GuardedHeap, KeepsFreedBlocksWithinTheQuarantineBudget) {
  TChildRun run = StartChild("quarantine", {"KOV_GUARDED_HEAP=1", "KOV_GUARDED_HEAP_QUARANTINE_MB=1",
                                            "KOV_GUARDED_HEAP_SITE_PAGES=0"});
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  unsigned pageBlocks = 0, runBlocks = 0;
  const char* at = std::strstr(run.Output.c_str(), "quarantined=");
  ASSERT_TRUE(at && std::sscanf(at, "quarantined=%u quarantined=%u", &pageBlocks, &runBlocks) == 2) << run.Output;
  // A block of one page takes two (its own and the guard): 1 MiB holds 128.
  EXPECT_GT(pageBlocks, 64u);
  EXPECT_LE(pageBlocks, 128u);
  // A block of 40 bytes in a run takes 80 with its margins: 1 MiB holds 13,107.
  EXPECT_GT(runBlocks, 13000u);
  EXPECT_LE(runBlocks, 13107u);
}

// In whichever mode this program runs (ctest runs it both ways).
TEST(GuardedHeap, EveryFormOfNewAndDeleteKeepsItsBytesAndAlignment) {
  auto check = [](void* p, size_t size, size_t align) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << size << " bytes aligned to " << align;
    std::memset(p, 0x5A, size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(static_cast<unsigned char*>(p)[i], 0x5A);
  };
  for (size_t size : {size_t{0}, size_t{1}, size_t{13}, size_t{16}, size_t{4095}, size_t{4096}, size_t{100000}}) {
    void* a = ::operator new(size);
    check(a, size, 16);
    ::operator delete(a, size);
    void* b = ::operator new[](size);
    check(b, size, 16);
    ::operator delete[](b, size);
    void* c = ::operator new(size, std::nothrow);
    check(c, size, 16);
    ::operator delete(c, std::nothrow);
    void* d = ::operator new[](size, std::nothrow);
    check(d, size, 16);
    ::operator delete[](d);
    for (size_t align : {size_t{32}, size_t{64}, size_t{4096}, size_t{65536}}) {
      auto al = static_cast<std::align_val_t>(align);
      void* e = ::operator new(size, al);
      check(e, size, align);
      ::operator delete(e, size, al);
      void* f = ::operator new[](size, al, std::nothrow);
      check(f, size, align);
      ::operator delete[](f, al, std::nothrow);
      void* g = ::operator new(size, al, std::nothrow);
      check(g, size, align);
      ::operator delete(g, al);
      void* h = ::operator new[](size, al);
      check(h, size, align);
      ::operator delete[](h, size, al);
    }
  }
  // Blocks made before main are still whole.
  for (const std::string& s : g_madeBeforeMain) EXPECT_EQ(s, std::string(64, 's'));
}

// Blocks of every size in a changing mix, as a program makes and frees
// them: each keeps its bytes while others come and go, and all are freed.
TEST(GuardedHeap, ManyBlocksMadeAndFreedInAnyOrderKeepTheirBytes) {
  struct TMade {
    unsigned char* Bytes;
    size_t Size;
    unsigned char Fill;
  };
  const GuardedHeap::TStats before = GuardedHeap::Stats();
  std::vector<TMade> made;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  auto check = [](const TMade& m) {
    for (size_t i = 0; i < m.Size; ++i)
      if (m.Bytes[i] != m.Fill) return false;
    return true;
  };
  for (int round = 0; round < 60000; ++round) {
    if (made.empty() || next() % 3 != 0) {
      size_t size = next() % 16 == 0 ? next() % 5000 : next() % 200;
      TMade m{new unsigned char[size], size, static_cast<unsigned char>(next())};
      std::memset(m.Bytes, m.Fill, size);
      made.push_back(m);
    } else {
      size_t at = next() % made.size();
      ASSERT_TRUE(check(made[at])) << "block " << at << " of " << made[at].Size << " bytes";
      delete[] made[at].Bytes;
      made[at] = made.back();
      made.pop_back();
    }
  }
  for (const TMade& m : made) {
    ASSERT_TRUE(check(m));
    delete[] m.Bytes;
  }
  made.clear();
  made.shrink_to_fit();
  EXPECT_EQ(GuardedHeap::Stats().Live, before.Live);
}

TEST(GuardedHeap, CHeapAndGuardedBlocksLiveSideBySide) {
  std::vector<void*> c;
  std::vector<std::unique_ptr<std::string>> cpp;
  for (int i = 0; i < 200; ++i) {
    c.push_back(std::malloc(static_cast<size_t>(i) + 1));
    cpp.push_back(std::make_unique<std::string>(static_cast<size_t>(i) + 20, 'c'));
    std::memset(c.back(), i, static_cast<size_t>(i) + 1);
  }
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(static_cast<unsigned char*>(c[i])[i], static_cast<unsigned char>(i));
    EXPECT_EQ(GuardedHeap::Owns(c[i]), false);
    EXPECT_EQ(GuardedHeap::Owns(cpp[i].get()), GuardedHeap::Enabled());
    std::free(c[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strncmp(argv[i], "--child=", 8)) {
      int result = RunChild(argv[i] + 8);
      std::fflush(stdout);
      return result;
    }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
