/*
 * Turns program counters into printed call stacks. Capture and FromContext hand a CONTEXT to Walk,
 * which unwinds it frame by frame with the function entries that LookupFunction finds. PrintStacks
 * gathers the frames of several stacks in g_frames, lets NameFrames fill in names from addr2line
 * under Wine, then prints them through Write. The frame table, the answer text and the script
 * buffers are static and shared, so PrintStacks holds one lock from gathering to printing. The
 * initialiser at the end installs the unhandled-exception filter, which prints a report and
 * terminates the process.
 */
#include "rtl/WinCrashReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "rtl/WinGuardedHeap.h"

namespace CrashReport {

namespace {

// The program's own image and its function table, looked up without the
// system's help: a stack is taken at every guarded allocation.
struct TImage {
  // The image covers Base up to but not including End.
  uintptr_t Base = 0, End = 0;
  const RUNTIME_FUNCTION* Functions = nullptr;
  size_t Count = 0;
};

// Reads the headers of the module as mapped in memory, so every RVA is simply added to the base.
// With no exception directory Count is 0 and LookupFunction finds nothing in the image.
TImage ReadImage(HMODULE module) {
  TImage image;
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  image.Base = reinterpret_cast<uintptr_t>(base);
  image.End = image.Base + nt->OptionalHeader.SizeOfImage;
  const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  image.Functions = reinterpret_cast<const RUNTIME_FUNCTION*>(base + d.VirtualAddress);
  image.Count = d.Size / sizeof(RUNTIME_FUNCTION);
  return image;
}

// Filled on first use rather than at start-up, because an allocation made by another file's static
// constructor may already need a stack.
const TImage& ProgramImage() {
  static const TImage image = ReadImage(GetModuleHandleW(nullptr));
  return image;
}

// Finds the unwind entry covering `pc` and sets the image base its RVAs are relative to. Null
// means that no entry covers it, which Walk takes for a leaf function.
PRUNTIME_FUNCTION LookupFunction(DWORD64 pc, DWORD64* imageBase) {
  const TImage& image = ProgramImage();
  if (pc >= image.Base && pc < image.End) {
    *imageBase = image.Base;
    auto rva = static_cast<DWORD>(pc - image.Base);
    const RUNTIME_FUNCTION* end = image.Functions + image.Count;
    // The table is sorted by BeginAddress, so the entry wanted is the one before the first that
    // begins after `rva`. With functions beginning at 0x1000 and 0x1400, an rva of 0x1010 finds
    // the second and steps back to the first.
    const RUNTIME_FUNCTION* f = std::upper_bound(
        image.Functions, end, rva, [](DWORD r, const RUNTIME_FUNCTION& e) { return r < e.BeginAddress; });
    // Nothing begins at or before `rva`, or the table is empty; stepping back would leave the
    // array.
    if (f == image.Functions) return nullptr;
    --f;
    // An address in the gap after a function's end belongs to no entry.
    return rva < f->EndAddress ? const_cast<PRUNTIME_FUNCTION>(f) : nullptr;
  }
  // Code outside the program's image, such as a system DLL's, still goes through the system's
  // look-up.
  return RtlLookupFunctionEntry(pc, imageBase, nullptr);
}

// Walks `context` up the stack; the first frame is context.Rip itself.
int Walk(CONTEXT& context, void** frames, int max, int skip) {
  // The limits are those of the calling thread. A context whose Rsp lies elsewhere is walked
  // without the range checks and relies on the progress check alone.
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  bool ownStack = context.Rsp >= low && context.Rsp < high;
  int n = 0;
  for (int depth = 0; n < max && context.Rip; ++depth) {
    // Skipped frames are still unwound but take no room in `frames`, so `max` counts stored frames
    // only.
    if (depth >= skip) frames[n++] = reinterpret_cast<void*>(context.Rip);
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION f = LookupFunction(context.Rip, &imageBase);
    DWORD64 sp = context.Rsp;
    if (f) {
      void* handlerData = nullptr;
      DWORD64 establisher = 0;
      // Rewrites `context` in place to the caller's registers, including Rip and Rsp.
      // UNW_FLAG_NHANDLER asks for no handler, so none is run.
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, f, &context, &handlerData, &establisher, nullptr);
    } else {
      // A leaf function: the return address is on top of the stack.
      if (ownStack && (sp < low || sp + 8 > high)) break;
      context.Rip = *reinterpret_cast<DWORD64*>(sp);
      context.Rsp = sp + 8;
    }
    // A caller's frame lies higher on the stack. A step that does not raise Rsp means bad unwind
    // data and could loop for ever; the first step is exempt.
    if (context.Rsp <= sp && depth > 0) break;
    if (ownStack && (context.Rsp < low || context.Rsp >= high)) break;
  }
  return n;
}

// Null stands for both "no handle" and a failed query, so callers need one test.
HANDLE ErrorOutput() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Output is best effort: without a handle the text is dropped, and a failed write is ignored.
void Write(const char* text, size_t length) {
  HANDLE h = ErrorOutput();
  if (!h) return;
  DWORD written = 0;
  WriteFile(h, text, static_cast<DWORD>(length), &written, nullptr);
}

// ---------------------------------------------------------------------------
// Names for addresses: the toolchain's addr2line, run as a Unix program
// under Wine (Wine's own symbol reader does not read the debug information
// this compiler writes). A Unix program started from Windows has no process
// handle to wait on, so a shell writes the answer to a file under another
// name and renames it when complete.

using TToUnix = char*(CDECL*)(LPCWSTR);
using TToDos = WCHAR*(CDECL*)(LPCSTR);

// Both pointers stay null outside Wine; PrintStacks needs both before it tries to name frames.
struct TWine {
  TToUnix ToUnix = nullptr;
  TToDos ToDos = nullptr;
};

TWine Wine() {
  TWine w;
  HMODULE k = GetModuleHandleW(L"kernel32.dll");
  // Wine's ntdll exports wine_get_version, which tells it from Windows.
  if (!k || !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return w;
  w.ToUnix = reinterpret_cast<TToUnix>(reinterpret_cast<void*>(GetProcAddress(k, "wine_get_unix_file_name")));
  w.ToDos = reinterpret_cast<TToDos>(reinterpret_cast<void*>(GetProcAddress(k, "wine_get_dos_file_name")));
  return w;
}

// A Unix path as a Windows one, in `out`; false when it does not exist.
bool DosPath(const TWine& wine, const char* unixPath, wchar_t* out, size_t size) {
  // The returned string belongs to the caller and is freed to the process heap on either outcome.
  WCHAR* dos = wine.ToDos(unixPath);
  if (!dos) return false;
  bool ok = wcslen(dos) < size && GetFileAttributesW(dos) != INVALID_FILE_ATTRIBUTES;
  if (ok) wcscpy(out, dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return ok;
}

bool UnixPath(const TWine& wine, const wchar_t* dosPath, char* out, size_t size) {
  char* unixPath = wine.ToUnix(dosPath);
  if (!unixPath) return false;
  // The path is later put in single quotes inside a double-quoted shell argument, so one holding
  // either quote would break the command and is refused.
  bool ok = strlen(unixPath) < size && !strchr(unixPath, '\'') && !strchr(unixPath, '"');
  if (ok) strcpy(out, unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return ok;
}

struct TFrameInfo {
  uintptr_t Address;  // as printed
  HMODULE Module;
  uintptr_t TextOffset;  // from the start of the module's .text; ~0 when elsewhere
  const char* Names;     // addr2line's lines for the frame (into the answer buffer)
  // Needed because Names is not terminated at the frame's end: the next frame's lines follow in
  // the same buffer.
  size_t NamesLength;
};

// Four full stacks, 4 * 24 = 96 frames, shared by all stacks of one report.
constexpr int kMaxReportFrames = 4 * kMaxFrames;
TFrameInfo g_frames[kMaxReportFrames];
// Holds the answers for all modules one after another, since the Names pointers refer to it until
// printing is done.
char g_answer[128 * 1024];

// With .text at RVA 0x1000, an address 0x1234 into the module gives 0x234. This is the form
// addr2line expects when given -j .text.
uintptr_t TextOffset(HMODULE module, uintptr_t address) {
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
  uintptr_t rva = address - reinterpret_cast<uintptr_t>(base);
  for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
    if (!memcmp(s->Name, ".text\0\0", 8) && rva >= s->VirtualAddress && rva < s->VirtualAddress + s->Misc.VirtualSize)
      return rva - s->VirtualAddress;
  return ~uintptr_t{0};
}

// Whether the module is the system's (Wine's own libraries carry no
// information addr2line can read).
bool SystemModule(const wchar_t* path) {
  // A failed query gives 0 and a short buffer gives the size needed; both count as "not the
  // system's".
  wchar_t system[MAX_PATH];
  UINT n = GetWindowsDirectoryW(system, MAX_PATH);
  return n && n < MAX_PATH && !_wcsnicmp(path, system, n);
}

// Runs addr2line over the frames of `module` and points their Names at its
// answer, which is appended to g_answer from `used` on.
size_t NameFrames(const TWine& wine, HMODULE module, int count, size_t used) {
  // Each early return leaves `used` and the frames' Names as they were, so PrintStacks falls back
  // to module+offset for this module.
  wchar_t modulePath[MAX_PATH];
  if (!GetModuleFileNameW(module, modulePath, MAX_PATH) || SystemModule(modulePath)) return used;
  static char unixModule[MAX_PATH * 2], tool[MAX_PATH * 2], unixAnswer[MAX_PATH * 2];
  if (!UnixPath(wine, modulePath, unixModule, sizeof unixModule)) return used;
  const char* configured = getenv("KOV_ADDR2LINE");
  snprintf(tool, sizeof tool, "%s", configured && *configured ? configured : "/usr/bin/x86_64-w64-mingw32-addr2line");
  wchar_t shell[MAX_PATH], toolDos[MAX_PATH];
  if (!DosPath(wine, "/bin/sh", shell, MAX_PATH) || !DosPath(wine, tool, toolDos, MAX_PATH)) return used;
  wchar_t temp[MAX_PATH], answer[MAX_PATH], partial[MAX_PATH];
  // The 40 characters held back cover what is appended: at most 35 for the file name with two
  // ten-digit numbers, and 5 for ".part".
  if (!GetTempPathW(MAX_PATH - 40, temp)) return used;
  swprintf(answer, MAX_PATH, L"%lskov-crash-%lu-%lu.txt", temp, GetCurrentProcessId(), GetTickCount());
  swprintf(partial, MAX_PATH, L"%ls.part", answer);
  if (!UnixPath(wine, answer, unixAnswer, sizeof unixAnswer)) return used;

  static char script[16 * 1024];
  // The parser below depends on these options: -a starts each answer with its address, -p keeps a
  // function and its location on one line, and -i adds the inlined callers.
  int at = snprintf(script, sizeof script, "'%s' -a -f -C -i -p -j .text -e '%s'", tool, unixModule);
  for (int i = 0; i < count; ++i)
    if (g_frames[i].Module == module && g_frames[i].TextOffset != ~uintptr_t{0} && at < static_cast<int>(sizeof script) - 200)
      at += snprintf(script + at, sizeof script - at, " 0x%llx", static_cast<unsigned long long>(g_frames[i].TextOffset));
  // The mv follows a semicolon, so it runs even when addr2line fails; an empty answer then ends
  // the wait below instead of the time-out.
  snprintf(script + at, sizeof script - at, " >'%s.part' 2>/dev/null; mv '%s.part' '%s'", unixAnswer, unixAnswer, unixAnswer);
  // CreateProcessW may write to its command line, so this must be a modifiable array.
  static wchar_t command[20 * 1024];
  swprintf(command, sizeof command / sizeof *command, L"\"%ls\" -c \"%hs\"", shell, script);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return used;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  DWORD start = GetTickCount();
  while (GetFileAttributesW(answer) == INVALID_FILE_ATTRIBUTES) {
    // Unsigned subtraction stays right when the tick count wraps. After a minute the names are
    // given up, not the report.
    if (GetTickCount() - start > 60000) {
      DeleteFileW(partial);
      return used;
    }
    Sleep(20);
  }
  HANDLE f = CreateFileW(answer, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD got = 0;
  if (f != INVALID_HANDLE_VALUE) {
    // One byte is kept for the terminator. If the file could not be opened or read, `got` stays 0
    // and the loop below has no lines.
    ReadFile(f, g_answer + used, static_cast<DWORD>(sizeof g_answer - used - 1), &got, nullptr);
    CloseHandle(f);
  }
  DeleteFileW(answer);
  char* text = g_answer + used;
  char* end = text + got;
  *end = 0;
  // "0x<offset>: name at file:line", then " (inlined by) ..." lines.
  for (char* line = text; line < end;) {
    char* next = strchr(line, '\n');
    if (!next) next = end;
    unsigned long long offset = 0;
    char* colon = nullptr;
    // For "0x234: Foo at a.cpp:10" the offset is 0x234 and `colon` stops at the first colon; lines
    // of another shape are passed over.
    if (line[0] == '0' && line[1] == 'x' && (offset = strtoull(line, &colon, 16), colon && *colon == ':')) {
      char* names = colon + 2;
      char* last = next;
      // Extends the answer over the inlined callers that follow, so `last` ends on the newline
      // after the final one.
      while (last < end && last + 1 < end && !strncmp(last + 1, " (inlined by)", 13)) {
        char* more = strchr(last + 1, '\n');
        last = more ? more : end;
      }
      // The same offset may occur in several frames, through recursion or in several stacks, and
      // each of them gets the names.
      for (int i = 0; i < count; ++i)
        if (g_frames[i].Module == module && g_frames[i].TextOffset == offset && !g_frames[i].Names) {
          g_frames[i].Names = names;
          g_frames[i].NamesLength = static_cast<size_t>(last - names);
        }
      next = last;
    }
    line = next + 1;
  }
  // The extra byte keeps this answer's terminator, where strchr stops, from being overwritten by
  // the next module's answer.
  return used + got + 1;
}

}  // namespace

int Capture(void** frames, int max, int skip) {
  CONTEXT context;
  RtlCaptureContext(&context);
  // The first frame is this function.
  return Walk(context, frames, max, skip + 1);
}

const void* FunctionStart(const void* pc) {
  DWORD64 imageBase = 0;
  PRUNTIME_FUNCTION f = LookupFunction(reinterpret_cast<DWORD64>(pc), &imageBase);
  return f ? reinterpret_cast<const void*>(imageBase + f->BeginAddress) : nullptr;
}

int FromContext(const CONTEXT& context, void** frames, int max) {
  // Walk changes the context it is given, so it works on a copy and the caller's still describes
  // the fault.
  CONTEXT c = context;
  return Walk(c, frames, max, 0);
}

void Print(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have: for 3000 characters only the 2047 that
  // fit are written, and an error prints nothing.
  if (n > 0) Write(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

void PrintStacks(const TTitledStack* stacks, int count) {
  static SRWLOCK lock = SRWLOCK_INIT;
  AcquireSRWLockExclusive(&lock);
  int n = 0;
  // How many frames of each stack went into g_frames, where the stacks lie back to back. There is
  // room for 96 / 24 + 4 = 8 stacks; further ones are left out.
  int shown[kMaxReportFrames / kMaxFrames + 4] = {};
  for (int s = 0; s < count && s < static_cast<int>(std::size(shown)); ++s)
    for (int i = 0; i < stacks[s].Count && n < kMaxReportFrames; ++i) {
      auto a = reinterpret_cast<uintptr_t>(stacks[s].Frames[i]);
      // A return address points after the call: its line is the byte before.
      uintptr_t lookup = stacks[s].ReturnAddresses || i > 0 ? a - 1 : a;
      HMODULE m = nullptr;
      // The module's reference count is left alone, so there is no handle to release afterwards.
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(lookup), &m);
      // Past a frame in no module the walk has lost its way (a system
      // callback's frame it cannot unwind): what follows is noise.
      if (!m && i > 0) break;
      // The printed address stays the original one; only the module and .text offset come from the
      // adjusted `lookup`.
      g_frames[n++] = {a, m, m ? TextOffset(m, lookup) : ~uintptr_t{0}, nullptr, 0};
      ++shown[s];
    }
  TWine wine = Wine();
  if (wine.ToUnix && wine.ToDos) {
    size_t used = 0;
    HMODULE done[kMaxReportFrames];
    int doneCount = 0;
    for (int i = 0; i < n; ++i) {
      HMODULE m = g_frames[i].Module;
      // One addr2line run names all frames of a module, so each module is handled only once.
      if (!m || std::find(done, done + doneCount, m) != done + doneCount) continue;
      done[doneCount++] = m;
      used = NameFrames(wine, m, n, used);
    }
  }
  int f = 0;
  for (int s = 0; s < count && s < static_cast<int>(std::size(shown)); ++s) {
    if (stacks[s].Title) Print("%s\n", stacks[s].Title);
    // `i` restarts with each stack while `f` runs on through g_frames, matching the order in which
    // they were gathered.
    for (int i = 0; i < shown[s] && f < n; ++i, ++f) {
      const TFrameInfo& info = g_frames[f];
      if (info.Names) {
        Print("    #%d 0x%llx in ", i, static_cast<unsigned long long>(info.Address));
        // The inlined callers' lines keep their own indentation.
        for (const char* p = info.Names; p < info.Names + info.NamesLength;) {
          const char* e = static_cast<const char*>(memchr(p, '\n', info.Names + info.NamesLength - p));
          size_t len = e ? static_cast<size_t>(e - p) : static_cast<size_t>(info.Names + info.NamesLength - p);
          if (p != info.Names) Write("       ", 7);
          Write(p, len);
          Write("\n", 1);
          p += len + 1;
        }
        continue;
      }
      // Without names the frame shows the module's file name and the offset from its base, or "?"
      // and 0 when it lies in no module.
      wchar_t path[MAX_PATH] = L"?";
      if (info.Module) GetModuleFileNameW(info.Module, path, MAX_PATH);
      const wchar_t* name = wcsrchr(path, L'\\');
      Print("    #%d 0x%llx (%ls+0x%llx)\n", i, static_cast<unsigned long long>(info.Address), name ? name + 1 : path,
            static_cast<unsigned long long>(info.Module ? info.Address - reinterpret_cast<uintptr_t>(info.Module) : 0));
    }
  }
  ReleaseSRWLockExclusive(&lock);
}

void PrintException(const EXCEPTION_RECORD& record, const CONTEXT& context) {
  // For an access violation the first parameter is the kind of access (0 read, 1 write, 8
  // execution) and the second the address touched.
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const char* kind = record.ExceptionInformation[0] == 1   ? "write to"
                       : record.ExceptionInformation[0] == 8 ? "execution of"
                                                             : "read of";
    Print("Access violation: %s 0x%llx at 0x%llx\n", kind,
          static_cast<unsigned long long>(record.ExceptionInformation[1]),
          reinterpret_cast<unsigned long long>(record.ExceptionAddress));
  } else {
    Print("Exception 0x%08lx at 0x%llx\n", record.ExceptionCode,
          reinterpret_cast<unsigned long long>(record.ExceptionAddress));
  }
  void* frames[kMaxFrames];
  int n = FromContext(context, frames, kMaxFrames);
  // The first frame is the faulting instruction itself, so it is looked up unadjusted; the frames
  // after it are return addresses.
  TTitledStack stack{nullptr, frames, n, false};
  PrintStacks(&stack, 1);
}

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

LONG WINAPI UnhandledFilter(EXCEPTION_POINTERS* e) {
  // The C++ run-time's own exceptions go on to its handler, which lets them
  // end in std::terminate.
  if ((e->ExceptionRecord->ExceptionCode & 0x20FFFFFF) == 0x20474343)
    return g_previousFilter ? g_previousFilter(e) : EXCEPTION_CONTINUE_SEARCH;
  // Only the first fault is reported. One on another thread meanwhile, or inside the report
  // itself, ends the process at once.
  static LONG entered = 0;
  if (InterlockedExchange(&entered, 1)) TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
  Print("\n==%lu== The program stopped on an unhandled exception.\n", GetCurrentProcessId());
  PrintException(*e->ExceptionRecord, *e->ContextRecord);
  TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// Reached both from the guarded heap's set-up and from the initialiser below. A second
// installation would store UnhandledFilter as its own predecessor, and a C++ exception would then
// recurse without end.
void InstallUnhandledFilter() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_previousFilter = SetUnhandledExceptionFilter(UnhandledFilter);
}

namespace {

// Programs started with somewhere to print on get the report; a program
// without (Kov.exe started from the desktop) keeps the system's handling.
const bool g_installed = [] {
  // Asking Enabled() also makes the guarded heap decide its mode if nothing has yet, and that may
  // itself install the filter.
  if (ErrorOutput() || GuardedHeap::Enabled()) InstallUnhandledFilter();
  return true;
}();

}  // namespace

}  // namespace CrashReport
