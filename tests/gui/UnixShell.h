#pragma once
// Under Wine, a test can do to a file what only the system below can: run a
// Unix shell command on it (make it immutable, write it as a program that
// knows nothing of Windows' share modes). Elsewhere these say they cannot.
#include <windows.h>

#include <string>

namespace guitest {

// The Unix name of a Windows path; empty where Wine gives none.
inline std::string UnixFileName(const std::wstring& windowsName) {
  using TUnixName = char*(CDECL*)(LPCWSTR);
  static const auto convert = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(windowsName.c_str());
  if (!name) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs `script` with /bin/sh and waits (at most 30 s) for its end; true when
// its last command succeeded. A Unix program gives Wine no handle to wait
// on, so the shell leaves its exit code in a file beside `scratch` (a
// Windows path in a writable folder, removed again).
inline bool RunUnixShell(const std::string& script, const std::wstring& scratch) {
  const std::string done = UnixFileName(scratch);
  if (done.empty() || script.find('"') != std::string::npos) return false;
  DeleteFileW(scratch.c_str());
  const std::string full = script + "; echo $? >'" + done + ".part'; mv '" + done + ".part' '" + done + "'";
  std::wstring command = L"Z:\\bin\\sh -c \"" + std::wstring(full.begin(), full.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return false;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  for (const DWORD start = GetTickCount(); GetFileAttributesW(scratch.c_str()) == INVALID_FILE_ATTRIBUTES; Sleep(10))
    if (GetTickCount() - start > 30000) return false;
  char code[8] = {};
  DWORD got = 0;
  HANDLE h = CreateFileW(scratch.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ReadFile(h, code, sizeof code - 1, &got, nullptr);
    CloseHandle(h);
  }
  DeleteFileW(scratch.c_str());
  return got > 0 && code[0] == '0' && (code[1] == '\n' || code[1] == 0);
}

// A file made immutable (chattr +i) for the scope: no program may open it
// for writing, and writes through a handle opened before fail ("access
// denied"), whatever the user's rights. Made() is false where that cannot
// be done (not Wine, no such file system, no capability to do it).
class TImmutableFile {
 public:
  TImmutableFile(const std::wstring& file, const std::wstring& scratch)
      : unixName_(UnixFileName(file)), scratch_(scratch) {
    made_ = !unixName_.empty() && unixName_.find('\'') == std::string::npos &&
            RunUnixShell("chattr +i '" + unixName_ + "'", scratch_);
  }
  ~TImmutableFile() { Release(); }
  TImmutableFile(const TImmutableFile&) = delete;
  TImmutableFile& operator=(const TImmutableFile&) = delete;
  bool Made() const { return made_; }
  // Writable again (also at the end of the scope, so the file can go).
  void Release() {
    if (made_) RunUnixShell("chattr -i '" + unixName_ + "'", scratch_);
    made_ = false;
  }

 private:
  std::string unixName_;
  std::wstring scratch_;
  bool made_ = false;
};

}  // namespace guitest
