/*
 * Tells where the program runs from and whether it is an installed copy, picks the settings
 * folders from that, handles whole files, code pages and version blocks, and starts processes and
 * waits for them. IsInstalledCopy joins the first parts: it takes the InternalName from the
 * program's own version block, looks up the matching uninstall key and compares folders. The
 * version getters go through GetFileVersionString. The process starters end in FinishWait once
 * there is a process handle to wait on; they return 0 or a Windows error code. No state is kept
 * between calls.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <memory>
#include <vector>

#include "foundation/XmStartupTools.h"

namespace XmStartup {

String GetProgramFileName() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    // A return equal to the buffer size means the path was cut off, so only a smaller count is
    // accepted. A path of 300 characters fills the first 260, and the retry with 520 succeeds.
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return String();
    if (n < buf.size()) return String(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

bool IsInstalledCopy() {
  String program = GetProgramFileName();
  String name = GetFileInternalName(program);
  if (name.empty()) return false;
  // An InternalName of "Foo" leads to the key "...\Uninstall\Foo_is1". A program without that
  // version entry counts as not installed.
  String key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name + L"_is1";
  HKEY hk;
  String location;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hk) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(hk, L"InstallLocation", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      if (size < 2) size = 2;
      // The size is in bytes, and registry strings need not be zero-terminated. The extra element
      // stays zero and ends the text: 10 bytes give 6 elements, of which the query fills 5.
      std::vector<wchar_t> buf(size / 2 + 1, 0);
      if (RegQueryValueExW(hk, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) ==
          ERROR_SUCCESS)
        location = buf.data();
    }
    RegCloseKey(hk);
  }
  // If the key or the value could not be read, location is still empty and the answer is false, so
  // the copy is treated as portable.
  return IsSameInstallFolder(location, program);
}

TAppSettingsLocations GetAppSettingsLocations() {
  if (IsInstalledCopy()) return {aslCurrentUser, aslAllUsers};
  return {aslPortableSingleUser};
}

String GetAppSettingsFolder(std::wstring_view company, std::wstring_view product, TAppSettingsLocation location) {
  String c = MakeFolderNameSafe(company, false), p = MakeFolderNameSafe(product, false);
  int csidl;
  switch (location) {
    case aslCurrentUser: csidl = CSIDL_APPDATA; break;
    case aslAllUsers: csidl = CSIDL_COMMON_APPDATA; break;
    // The portable folder ignores company and product. ExtractFileFolder keeps the backslash, so
    // "D:\App\x.exe" gives "D:\App\Settings".
    case aslPortableSingleUser: return ExtractFileFolder(GetProgramFileName()) + L"Settings";
    default: return String();
  }
  wchar_t buf[MAX_PATH] = {};
  // A folder that does not exist can be reported with S_FALSE, which FAILED does not catch, so the
  // buffer is tested too. The product folder is only named here, not created.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return String();
  return String(buf) + L"\\" + c + L"\\" + p;
}

String RenameFileExtension(std::wstring_view path, std::wstring_view ext) {
  // PathRenameExtensionW works in place in a buffer of MAX_PATH characters, so at most 259 fit
  // beside the terminator. Longer paths, and results that would no longer fit, give an empty
  // string.
  if (path.size() >= MAX_PATH) return String();
  wchar_t buf[MAX_PATH] = {};
  path.copy(buf, path.size());
  String e(ext);
  if (!PathRenameExtensionW(buf, e.c_str())) return String();
  return buf;
}

namespace {
// Reads the attributes from the directory entry, without opening the file itself. On false,
// attributes is left unset.
bool FindAttributes(std::wstring_view path, DWORD& attributes) {
  if (path.empty()) return false;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(String(path).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  attributes = fd.dwFileAttributes;
  return true;
}
}  // namespace

bool FolderExists(std::wstring_view path) {
  // The trailing backslash is dropped first, so "D:\Data\" and "D:\Data" give the same answer.
  DWORD a = GetFileAttributesW(String(RemoveTrailingBackslash(path)).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExistsNotFolder(std::wstring_view path) {
  DWORD a;
  // The order matters: a has a value only after FindAttributes has returned true.
  return FindAttributes(path, a) && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Works from the end of the path towards the root and creates folders on the way back. For
// "C:\A\B" it first calls itself for "C:\A", whose parent "C:" is a bare drive and ends the
// recursion; then A and B are made in that order. A failure at one level stops the levels below
// it.
bool CreateFolderPath(std::wstring_view path) {
  if (path.empty()) return false;
  String p = RemoveTrailingBackslash(path);
  // Only a bare drive ("X:") or the root of the current drive is taken as
  // there; a short relative name is a folder like any other.
  const bool bareDrive = p.size() == 2 && p[1] == L':';
  if (p.empty() || bareDrive || FolderExists(p)) return true;
  String parent = RemoveTrailingBackslash(ExtractFileFolder(p));
  // A path ending in ":" is its own folder part, so going on would recurse without end.
  if (parent == p) return true;
  // A relative path of one component is made in the current folder.
  if (!parent.empty() && !CreateFolderPath(parent)) return false;
  // Made meanwhile by someone else counts; a file of that name does not.
  return CreateDirectoryW(p.c_str(), nullptr) || FolderExists(p);
}

String CodePageToWide(std::string_view bytes, uint32_t codePage, uint32_t flags) {
  if (bytes.empty()) return String();
  // The first call only measures, the second converts. Lengths are passed explicitly, so no
  // terminator is needed or counted. With MB_ERR_INVALID_CHARS in flags, a single invalid byte
  // makes the whole result empty.
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return String();
  String s(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), s.data(), n);
  return s;
}

std::string WideToCodePage(std::wstring_view text, uint32_t codePage) {
  if (text.empty()) return std::string();
  // The last two arguments have to stay null for CP_UTF8, which rejects them.
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string ReadFileBytes(std::wstring_view path) {
  HANDLE h = CreateFileW(String(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string data;
  LARGE_INTEGER size;
  // The limit keeps the size within what one ReadFile call and its DWORD count can take.
  if (GetFileSizeEx(h, &size) && size.QuadPart < 0x7FFFFFFF) {
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as a failure, so the caller gets the whole content or nothing. An empty
    // file looks the same as a failed read.
    if (!data.empty() && (!ReadFile(h, data.data(), static_cast<DWORD>(data.size()), &read, nullptr) ||
                          read != data.size()))
      data.clear();
  }
  CloseHandle(h);
  return data;
}

bool WriteFileBytes(std::wstring_view path, std::string_view content) {
  String p(path);
  // The old file has to go first, because CREATE_NEW fails while the name exists. If it cannot be
  // deleted, the function returns false and leaves it as it was.
  if (GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(p.c_str())) return false;
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
            written == content.size();
  CloseHandle(h);
  return ok;
}

bool GetFileVersionString(std::wstring_view fileName, std::wstring_view entryName, uint32_t& langAndCodePage,
                          String& value) {
  value.clear();
  String file(fileName);
  DWORD dummy = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &dummy);
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return false;
  void* p = nullptr;
  UINT len = 0;
  // Four bytes are exactly one pair of language and code page. A file that lists two translations
  // has 8 bytes here and is turned down.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &p, &len) || len != 4 || !p) return false;
  const uint16_t* words = static_cast<const uint16_t*>(p);
  // The language goes into the low word and the code page into the high word: 0x0409 and 0x04B0
  // give 0x04B00409. It is set even when the entry looked up below is missing.
  langAndCodePage = words[0] | (static_cast<uint32_t>(words[1]) << 16);
  // An empty entry name asks for the language only, as GetFileLanguageID does; value stays empty.
  if (entryName.empty()) return true;
  // String tables are named by language and code page as four hex digits each, for example
  // "040904B0".
  String sub = L"\\StringFileInfo\\" + IntToHex(words[0], 4) + IntToHex(words[1], 4) + L"\\" + String(entryName);
  if (!VerQueryValueW(block.data(), sub.c_str(), &p, &len) || !p) return false;
  const wchar_t* text = static_cast<const wchar_t*>(p);
  // The length counts characters and can include the terminator, so the text ends at the first
  // zero or at len, whichever comes first.
  size_t n = 0;
  while (n < len && text[n]) ++n;
  value.assign(text, n);
  return true;
}

bool GetFileLanguageID(std::wstring_view fileName, uint16_t& langId) {
  uint32_t lc;
  String v;
  if (!GetFileVersionString(fileName, L"", lc, v)) return false;
  langId = static_cast<uint16_t>(lc & 0xFFFF);
  return true;
}

namespace {
// A missing entry and an unreadable file both give an empty string.
String Entry(std::wstring_view fileName, const wchar_t* name) {
  uint32_t lc;
  String v;
  return GetFileVersionString(fileName, name, lc, v) ? v : String();
}
}  // namespace

String GetFileCompanyName(std::wstring_view fileName) { return Entry(fileName, L"CompanyName"); }
String GetFileProductName(std::wstring_view fileName) { return Entry(fileName, L"ProductName"); }
String GetFileInternalName(std::wstring_view fileName) { return Entry(fileName, L"InternalName"); }

namespace {

uint32_t WaitForProcess(HANDLE process, TMessageProcessor* processor) {
  for (;;) {
    // Without a processor only paint and sent messages wake the wait: windows keep redrawing,
    // while keyboard and mouse input stays in the queue.
    DWORD mask = processor ? QS_ALLINPUT : (QS_PAINT | QS_SENDMESSAGE);
    DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, mask);
    if (r == WAIT_OBJECT_0) return 0;
    // With one handle in the wait, index 1 means that messages arrived, not that the process
    // ended, so the loop waits again afterwards.
    if (r == WAIT_OBJECT_0 + 1) {
      if (processor) {
        processor->ProcessMessages(process);
      } else {
        MSG msg;
        // Sent messages are delivered by PeekMessage itself.
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
      }
      continue;
    }
    // Zero stands for success here, so a failure without an error code is reported as
    // ERROR_GEN_FAILURE.
    return GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
  }
}

// Sets exitCode only when both the wait and the query succeed; otherwise the caller's value stays.
// The handle remains the caller's to close.
uint32_t FinishWait(HANDLE process, TMessageProcessor* processor, uint32_t& exitCode) {
  uint32_t err = WaitForProcess(process, processor);
  if (err == 0) {
    DWORD code;
    if (GetExitCodeProcess(process, &code)) exitCode = code;
    else err = GetLastError();
  }
  return err;
}

}  // namespace

uint32_t RunAndWait(std::wstring_view commandLine, uint16_t showCmd, TMessageProcessor* processor, uint32_t& exitCode) {
  // CreateProcessW may write into the command line, so it gets a private, zero-terminated copy.
  std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = showCmd;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &si, &pi)) {
    DWORD err = GetLastError();
    // Cancelling is not treated as an error. The result is then 0 with exitCode untouched, so
    // callers who must tell the cases apart need to preset exitCode.
    return err == ERROR_CANCELLED ? 0 : err;
  }
  CloseHandle(pi.hThread);
  uint32_t err = FinishWait(pi.hProcess, processor, exitCode);
  CloseHandle(pi.hProcess);
  return err;
}

uint32_t ShellExecuteAndWait(std::wstring_view verb, std::wstring_view fileName, std::wstring_view parameters,
                             std::wstring_view directory, void* wnd, int showCmd, TMessageProcessor* processor,
                             uint32_t& exitCode) {
  // The views need not be zero-terminated; these copies are, and they live until the call is over.
  String v(verb), f(fileName), p(parameters), d(directory);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  // SEE_MASK_NOCLOSEPROCESS is what makes hProcess available for the wait. SEE_MASK_FLAG_NO_UI
  // suppresses the shell's error boxes, so a failure shows only in the returned code.
  sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
  sei.hwnd = static_cast<HWND>(wnd);
  sei.lpVerb = v.empty() ? nullptr : v.c_str();
  sei.lpFile = f.c_str();
  sei.lpParameters = p.empty() ? nullptr : p.c_str();
  sei.lpDirectory = d.empty() ? nullptr : d.c_str();
  sei.nShow = showCmd;
  if (!ShellExecuteExW(&sei)) {
    DWORD err = GetLastError();
    return err == ERROR_CANCELLED ? 0 : (err ? err : ERROR_GEN_FAILURE);
  }
  if (!sei.hProcess) return 0;  // handed to an already running program: nothing to wait for
  uint32_t err = FinishWait(sei.hProcess, processor, exitCode);
  CloseHandle(sei.hProcess);
  return err;
}

uint32_t RunElevatedAndWait(std::wstring_view fileName, std::wstring_view parameters, std::wstring_view directory,
                            void* wnd, int showCmd, TMessageProcessor* processor, uint32_t& exitCode) {
  // The "runas" verb asks for elevation. A user who declines causes ERROR_CANCELLED, which comes
  // back as 0.
  return ShellExecuteAndWait(L"runas", fileName, parameters, directory, wnd, showCmd, processor, exitCode);
}

uint32_t ShellOpenAndWait(std::wstring_view fileName, std::wstring_view parameters, std::wstring_view directory,
                          void* wnd, int showCmd, TMessageProcessor* processor, uint32_t& exitCode) {
  return ShellExecuteAndWait(L"open", fileName, parameters, directory, wnd, showCmd, processor, exitCode);
}

}  // namespace XmStartup
