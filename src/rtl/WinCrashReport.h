#pragma once
// Crash reports of the Windows programs: a fault's address and the call
// stack, each frame named by function and file:line, on the standard error
// output. Linked into every program with the guarded heap (WinGuardedHeap),
// whose faults it reports too. Nothing here allocates through operator new:
// it runs while the heap may be the thing that broke.
#include <windows.h>

#include <cstddef>

namespace CrashReport {

constexpr int kMaxFrames = 24;

struct TStack {
  void* Frames[kMaxFrames];
  int Count;
};

// The calling thread's stack, without this function and `skip` more frames.
// Cheap (no locks, no system symbol look-up): the guarded heap takes one at
// every allocation and free.
int Capture(void** frames, int max, int skip);
// The start of the function holding `pc` (its entry point), or null where
// the function has no unwind information.
const void* FunctionStart(const void* pc);
// The stack of a thread stopped in `context` (its first frame the faulting
// instruction).
int FromContext(const CONTEXT& context, void** frames, int max);

// Text to the standard error output, unbuffered (printf-style; at most 2 KiB
// per call).
void Print(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Writes each stack under its title, every frame as "#n address in function
// at file:line" (inlined callers on lines of their own). The frames of
// modules with debug information are named by the toolchain's addr2line
// where the program runs under Wine; elsewhere they show as module+offset.
struct TTitledStack {
  const char* Title;
  const void* const* Frames;
  int Count;
  bool ReturnAddresses;  // all frames but a fault's first are return addresses
};
void PrintStacks(const TTitledStack* stacks, int count);

// Describes an exception (code, and for access violations the kind of access
// and the address) and prints the stack of `context`.
void PrintException(const EXCEPTION_RECORD& record, const CONTEXT& context);

// The program's unhandled-exception filter: the report, then the process ends
// with the exception's code. Installed at start-up where there is a standard
// error output to print on or the guarded heap is on.
void InstallUnhandledFilter();

}  // namespace CrashReport
