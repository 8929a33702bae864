// The entries in the registry, and the administrative run that sets them.
#include <shlobj.h>

#include "app/ExplorerAboutStrings.h"
#include "app/ExplorerEntries.h"
#include "rtl/ResStr.h"

namespace {

// While empty, ExplorerProgramPath asks Windows for the running program's file.
String g_programPath;
std::function<void()> g_notify;

// Key names below "*\shell". Entries already registered are found and removed by these names
// alone, so a changed name would leave the old keys behind.
const wchar_t kOpenVerb[] = L"Kov";
const wchar_t kReadOnlyVerb[] = L"KovReadonly";

}  // namespace

String ExplorerProgramPath() {
  if (!g_programPath.empty()) return g_programPath;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller n
    // means a complete path. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

namespace {

// Registry functions return their error code directly, so it is taken from `status` and not from
// GetLastError.
void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) throw EOSError(SysErrorMessage(static_cast<uint32_t>(status)), status);
}

String ShellKey(const wchar_t* verb) { return String(L"*\\shell\\") + verb; }

bool HasEntry(const wchar_t* verb) {
  HKEY key = nullptr;
  // A key that cannot be opened, for whatever reason, counts as no entry.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (ShellKey(verb) + L"\\command").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  String value;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // `size` is in bytes. The extra character leaves room for a terminator, which a registry
    // string may lack; wcsnlen then cuts the text at the first null.
    value.resize(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) == ERROR_SUCCESS)
      value.resize(wcsnlen(value.c_str(), size / sizeof(wchar_t)));
    else
      value.clear();
  }
  RegCloseKey(key);
  // An entry that names another path counts as absent: it is overwritten when wanted and left
  // alone when not.
  return value.find(ExplorerProgramPath()) != String::npos;
}

void SetDefaultValue(HKEY parent, const String& subKey, const String& text) {
  HKEY key = nullptr;
  Check(RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  // The length is in bytes and includes the terminating null, as REG_SZ requires.
  LSTATUS s = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  // Closed before the check, which may throw and would otherwise leak the key.
  RegCloseKey(key);
  Check(s);
}

void WriteEntry(const wchar_t* verb, const String& caption, const String& command) {
  // Bit 1 of "EditFlags" on "*"; the other bits are kept.
  HKEY star = nullptr;
  Check(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"*", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &star, nullptr));
  uint32_t flags = 0;
  DWORD type = 0, size = sizeof flags;
  // A missing value, or one that is not exactly four bytes long, is treated as no flags set.
  if (RegQueryValueExW(star, L"EditFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) != ERROR_SUCCESS ||
      size != sizeof flags)
    flags = 0;
  flags |= 2;
  LSTATUS s = RegSetValueExW(star, L"EditFlags", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  RegCloseKey(star);
  Check(s);
  SetDefaultValue(HKEY_CLASSES_ROOT, ShellKey(verb), caption);
  // The command comes last. HasEntry looks only at this key, so a first registration that failed
  // earlier is not taken for a finished entry and is written again next time.
  SetDefaultValue(HKEY_CLASSES_ROOT, ShellKey(verb) + L"\\command", command);
}

void RemoveEntry(const wchar_t* verb) {
  LSTATUS s = RegDeleteTreeW(HKEY_CLASSES_ROOT, ShellKey(verb).c_str());
  // A key that is already gone is the result wanted, not an error.
  if (s != ERROR_FILE_NOT_FOUND) Check(s);
}

void NotifyShell() {
  if (g_notify)
    g_notify();
  else
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace

bool HasExplorerOpenEntry() { return HasEntry(kOpenVerb); }
bool HasExplorerOpenReadOnlyEntry() { return HasEntry(kReadOnlyVerb); }

// The entries are handled one after the other; an error at the first leaves the second untouched.
void SetExplorerContextMenu(bool openEntry, bool readOnlyEntry) {
  bool changed = false;
  auto apply = [&](const wchar_t* verb, bool wanted, bool present, int caption, const String& command) {
    if (wanted == present) return;
    // Set before the registry is touched, so that an entry written or removed only in part is
    // still announced.
    changed = true;
    if (wanted)
      WriteEntry(verb, LoadStr(caption), command);
    else
      RemoveEntry(verb);
  };
  // Whatever was written before an error still reaches the shell.
  try {
    apply(kOpenVerb, openEntry, HasExplorerOpenEntry(), SExplorerOpenEntry, ExplorerOpenCommand(ExplorerProgramPath()));
    apply(kReadOnlyVerb, readOnlyEntry, HasExplorerOpenReadOnlyEntry(), SExplorerOpenReadOnlyEntry,
          ExplorerOpenReadOnlyCommand(ExplorerProgramPath()));
  } catch (...) {
    if (changed) NotifyShell();
    throw;
  }
  if (changed) NotifyShell();
}

// The result says whether the command was recognized, not whether it worked: a failure still
// returns true, with exitCode 1. When it returns false, exitCode is left as it was.
bool RunAdminCommand(const std::vector<String>& params, int32_t& exitCode) {
  bool openEntry = false, readOnlyEntry = false;
  if (!ParseExplorerContextMenuCommand(params, openEntry, readOnlyEntry)) return false;
  try {
    SetExplorerContextMenu(openEntry, readOnlyEntry);
    exitCode = 0;
  } catch (...) {
    // Every exception ends here as an exit code, since the caller of an administrative run learns
    // the outcome only from that.
    exitCode = 1;
  }
  return true;
}

void SetExplorerProgramPath(const String& path) { g_programPath = path; }
void SetExplorerChangeNotifier(std::function<void()> notify) { g_notify = std::move(notify); }
