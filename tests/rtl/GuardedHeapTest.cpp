// The guarded heap: each fault it exists for, made to happen in a child run
// of this program (with and without KOV_GUARDED_HEAP=1), which must end with
// a report naming the access, the function and its file:line; and every
// form of new and delete, in whichever mode this program itself runs.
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
  } else if (mode == "null-write") {
    WriteThroughNull(nullptr);
  } else if (mode == "probe") {
    // Whether the page after a 13-byte block is out of reach (16 bytes on:
    // past the block's rounding).
    char* p = new char[13];
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(p + 16, &info, sizeof info);
    bool guarded = info.State != MEM_COMMIT || info.Protect == PAGE_NOACCESS;
    std::printf("enabled=%d guarded=%d\n", GuardedHeap::Enabled() ? 1 : 0, guarded ? 1 : 0);
    delete[] p;
    return 0;
  } else if (mode == "over-the-limit") {
    // KOV_GUARDED_HEAP_MAX_LIVE=10: the rest come from the C heap and go back to it.
    std::vector<std::unique_ptr<int>> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(std::make_unique<int>(i));
    GuardedHeap::TStats s = GuardedHeap::Stats();
    for (int i = 0; i < 100; ++i)
      if (*blocks[i] != i) return 2;
    blocks.clear();
    std::printf("live=%zu unguarded=%zu\n", s.Live, s.Unguarded);
    return 0;
  } else if (mode == "quarantine") {
    // KOV_GUARDED_HEAP_QUARANTINE_MB=1: at most 1 MiB of freed blocks kept.
    for (int i = 0; i < 1000; ++i) delete new TRecord{};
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

struct TFaultCase {
  const char* Mode;
  const char* Report;    // the report's first line says this
  const char* Function;  // the faulting frame's function
};

class GuardedHeapFault : public testing::TestWithParam<TFaultCase> {};

TEST_P(GuardedHeapFault, EndsTheProgramWithAReportNamingTheFunctionAndLine) {
  const TFaultCase& c = GetParam();
  TChildRun run = StartChild(c.Mode, kGuarded);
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
    testing::Values(TFaultCase{"write-after-free", "write of freed memory", "WriteAfterFree"},
                    TFaultCase{"read-after-free", "read of freed memory", "ReadAfterFree"},
                    TFaultCase{"read-past-end", "read of 0x", "ReadPastEnd"},
                    TFaultCase{"write-past-end", "write of 0x", "WritePastEnd"},
                    TFaultCase{"aligned-after-free", "write of freed memory", "WriteAfterAlignedFree"},
                    TFaultCase{"window-procedure", "write of freed memory", "TouchFreedInWindowProc"},
                    TFaultCase{"write-into-tail", "a write 1 bytes past the end of the block", "RunChild"},
                    TFaultCase{"double-free", "the block is freed twice", "FreeTwice"},
                    TFaultCase{"mismatched-free", "a block made by new[] is freed by delete", "FreeArrayAsScalar"}),
    [](const testing::TestParamInfo<TFaultCase>& info) {
      std::string name = info.param.Mode;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST(GuardedHeap, ReportsTheAllocationAndTheFreeOfAUsedBlock) {
  TChildRun run = StartChild("write-after-free", kGuarded);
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
  unsigned live = 0, unguarded = 0;
  const char* at = std::strstr(run.Output.c_str(), "live=");
  ASSERT_TRUE(at && std::sscanf(at, "live=%u unguarded=%u", &live, &unguarded) == 2) << run.Output;
  EXPECT_EQ(live, 10u);
  EXPECT_GE(unguarded, 90u);
}

TEST(GuardedHeap, KeepsFreedBlocksWithinTheQuarantineBudget) {
  TChildRun run = StartChild("quarantine", {"KOV_GUARDED_HEAP=1", "KOV_GUARDED_HEAP_QUARANTINE_MB=1"});
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
  unsigned quarantined = 0;
  const char* at = std::strstr(run.Output.c_str(), "quarantined=");
  ASSERT_TRUE(at && std::sscanf(at, "quarantined=%u", &quarantined) == 1) << run.Output;
  // A small block takes two pages (its own and the guard): 1 MiB holds 128.
  EXPECT_GT(quarantined, 64u);
  EXPECT_LE(quarantined, 128u);
}

// In whichever mode this program runs (scripts/test runs it both ways).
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
