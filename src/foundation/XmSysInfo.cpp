/*
 * Lists the running processes from a system snapshot, adding image name and bitness where a
 * process can be opened, and answers Windows version questions from a version read once and kept.
 */
#include "foundation/XmSysInfo.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "foundation/FoundationStrings.h"

namespace {

struct TVersion {
  DWORD major = 0, minor = 0;
  TVersion() {
    // RtlGetVersion is not subject to the compatibility shims of GetVersionEx.
    using Fn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    // If the call fails, the version stays 0.0 and the questions for real Windows versions answer
    // false.
    if (fn && fn(&vi) == 0) {
      major = vi.dwMajorVersion;
      minor = vi.dwMinorVersion;
    }
  }
};

const TVersion& Version() {
  static const TVersion v;
  return v;
}

String QueryName(HANDLE process, bool fullPaths) {
  wchar_t buf[MAX_PATH] = {};
  if (fullPaths) {
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, buf, &size)) return String(buf, size);
    if (GetModuleFileNameExW(process, nullptr, buf, MAX_PATH)) return buf;
    return String();
  }
  return GetModuleBaseNameW(process, nullptr, buf, MAX_PATH) ? String(buf) : String();
}

}  // namespace

bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor) {
  const auto& v = Version();
  // The minor number counts only within the same major: 10.0 satisfies 6.1, while 6.0 does not.
  return (v.major == major && v.minor >= minor) || v.major > major;
}
bool IsWin2000OrLater() { return IsWindowsVersionAtLeast(5, 0); }
bool IsWinXPOrLater() { return IsWindowsVersionAtLeast(5, 1); }
bool IsWinVistaOrLater() { return IsWindowsVersionAtLeast(6, 0); }

TProcessBitness GetProcessBitness(HANDLE process) {
  BOOL wow = FALSE;
  if (!IsWow64Process(process, &wow)) return pbUnknown;
  // On 64-bit Windows only 32-bit processes run under WOW64, so the others are 64-bit.
  return wow ? pb32 : pb64;
}

bool GetProcessesInfo(bool fullPaths, TProcessesInfo& processes) {
  processes.clear();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W pe{};
  // Process32FirstW fails unless dwSize is set beforehand.
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    XmSysInfo::TProcessInfo info;
    info.PID = pe.th32ProcessID;
    // Process 0 cannot be opened, so its name and bitness are fixed.
    if (pe.th32ProcessID == 0) {
      info.FileName = LoadStr(SSystemIdleProcess);
      info.ProcessBitness = pb64;
    } else if (HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pe.th32ProcessID)) {
      info.FileName = QueryName(h, fullPaths);
      // The snapshot holds only the bare file name, so this fallback has no folder even when
      // fullPaths is set.
      if (info.FileName.empty()) info.FileName = pe.szExeFile;
      info.ProcessBitness = GetProcessBitness(h);
      CloseHandle(h);
    } else {
      info.FileName = pe.szExeFile;
      info.ProcessBitness = pbUnknown;
    }
    processes.push_back(std::move(info));
  }
  CloseHandle(snap);
  return true;
}
