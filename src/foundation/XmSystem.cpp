/*
 * Collects Windows helpers for paths and file names, shell lookups, icons and text measuring, and
 * a wait for a handle that runs in the background. Most are self-contained calls that report
 * failure by an empty or null result. The wait has a lifetime: TAsyncWait owns a thread that waits
 * for the handle or a cancel event and hands the result to the callback through Synchronize.
 * Destroying that object cancels the wait and blocks until the thread has finished.
 */
#include "foundation/XmSystem.h"

#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <vector>

#include "foundation/XmSysInfo.h"
#include "gui/GdiGuards.h"
#include "rtl/RtlStrings.h"
#include "rtl/WinClasses.h"

String ExtractFolderOrCurrentDir(std::wstring_view path) {
  String folder = AddTrailingBackslash(ExtractFolderPart(path));
  if (!folder.empty()) return folder;
  // The measuring call counts the terminator, the second one does not: for "C:\Work" they return 8
  // and 7.
  DWORD n = GetFullPathNameW(L".", 0, nullptr, nullptr);
  std::vector<wchar_t> buf(n + 1, 0);
  n = GetFullPathNameW(L".", static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  return AddTrailingBackslash(String(buf.data(), n));
}

bool IsExistingFile(std::wstring_view path) {
  DWORD a = GetFileAttributesW(String(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The root needs its trailing backslash, as in "C:\". A volume without a label and a failed query
// both give an empty string.
String GetVolumeLabel(std::wstring_view rootPath) {
  wchar_t buf[1025] = {};
  if (!GetVolumeInformationW(String(rootPath).c_str(), buf, 1025, nullptr, nullptr, nullptr, nullptr, 0)) return String();
  return buf;
}

String ShortenPathToWidth(HDC dc, std::wstring_view path, int width) {
  std::vector<wchar_t> buf(path.begin(), path.end());
  // DT_MODIFYSTRING can lengthen the text by up to four characters; the fifth extra element keeps
  // it terminated.
  buf.resize(path.size() + 5, 0);
  RECT r{0, 0, width, 0};
  DrawTextW(dc, buf.data(), static_cast<int>(path.size()), &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  return String(buf.data());
}

String MakeValidFileName(std::wstring_view path, bool prependCurrentFolder) {
  String folder = ExtractFolderPart(path);
  size_t slash = path.rfind(L'\\');
  // Only a backslash splits here, so a colon after the last one stays in the name and reaches the
  // cleanup: "D:\a:b.txt" gives "D:\" and "a:b.txt".
  folder = slash == std::wstring_view::npos ? String() : String(path.substr(0, slash + 1));
  String name(path.substr(folder.size()));
  String cleanFolder = folder.empty() ? ExtractFolderOrCurrentDir(L"") : folder;
  using Fn = int(WINAPI*)(PCWSTR, PWSTR);
  // Looked up once, by name and then by ordinal. If neither is found, the name is used without
  // cleanup.
  static Fn cleanup = [] {
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC p = shell ? GetProcAddress(shell, "PathCleanupSpec") : nullptr;
    if (!p && shell) p = GetProcAddress(shell, MAKEINTRESOURCEA(171));
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
  }();
  wchar_t buf[MAX_PATH] = {};
  // At most 259 characters are copied, so the zeroed buffer stays terminated.
  name.copy(buf, std::min<size_t>(name.size(), MAX_PATH - 1));
  if (cleanup) cleanup(cleanFolder.c_str(), buf);
  return (!folder.empty() || prependCurrentFolder ? cleanFolder : String()) + buf;
}

// ---------------------------------------------------------------------------
// Asynchronous waits

namespace {

class TWaitForObjectThread : public TThread {
 public:
  // The thread is created suspended and runs only when TAsyncWait starts it. The event is
  // manual-reset, so a cancel set before the wait begins still counts. The waited handle is never
  // closed here and has to stay valid until the wait is over.
  TWaitForObjectThread(HANDLE handle, DWORD timeout, TWaitFinishedEvent callback)
      : TThread(true), CancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)), Handle(handle), Timeout(timeout),
        Callback(std::move(callback)) {
    if (!CancelEvent) RaiseLastOSError();
  }
  ~TWaitForObjectThread() override {
    if (CancelEvent) CloseHandle(CancelEvent);
    CancelEvent = nullptr;
  }
  void Cancel() {
    Terminate();
    if (CancelEvent) SetEvent(CancelEvent);
  }

  String ErrorText;
  HANDLE CancelEvent;
  HANDLE Handle;
  DWORD Timeout;
  TWaitFinishedEvent Callback;
  TWaitForObjectResult WaitResult = worFailed;

 protected:
  void Execute() override {
    // The cancel event comes first because the lowest signalled index is reported: if both are
    // signalled, the cancel wins and no callback runs.
    HANDLE objs[2] = {CancelEvent, Handle};
    DWORD r = WaitForMultipleObjects(2, objs, FALSE, Timeout);
    if (r == WAIT_OBJECT_0) return;  // cancelled
    if (r == WAIT_OBJECT_0 + 1) WaitResult = worSignaled;
    else if (r == WAIT_ABANDONED_0 + 1) WaitResult = worAbandoned;
    else if (r == WAIT_TIMEOUT) WaitResult = worTimeout;
    else {
      WaitResult = worFailed;
      DWORD err = GetLastError();
      ErrorText = err ? SysErrorMessage(err) : LoadStr(SUnkOSError);
    }
    if (r == WAIT_ABANDONED_0) return;  // the cancel event is never abandoned
    // Synchronize blocks this thread while the callback runs in the main thread, so the result
    // fields do not change under it.
    Synchronize([this] {
      if (Callback) Callback(Handle, WaitResult, ErrorText);
    });
  }
};

class TAsyncWait : public TAsyncCall {
 public:
  explicit TAsyncWait(std::unique_ptr<TWaitForObjectThread> thread) : thread_(std::move(thread)) { thread_->Start(); }
  ~TAsyncWait() override {
    // Cancelling has to come first; with an infinite timeout WaitFor might otherwise never return.
    thread_->Cancel();
    thread_->WaitFor();  // serves a callback that already waits for the main thread
  }

 private:
  std::unique_ptr<TWaitForObjectThread> thread_;
};

}  // namespace

IAsyncCall WaitForObjectAsync(HANDLE handle, DWORD timeout, TWaitFinishedEvent callback) {
  return std::make_shared<TAsyncWait>(std::make_unique<TWaitForObjectThread>(handle, timeout, std::move(callback)));
}

// ---------------------------------------------------------------------------
// Windows, shell

void EnableSystemMenuClose(HWND window, bool enable) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

HWND GetForegroundFocusWindow() {
  HWND fg = GetForegroundWindow();
  // Without a foreground window the current thread is used, which leads to a plain GetFocus.
  DWORD thread = fg ? GetWindowThreadProcessId(fg, nullptr) : GetCurrentThreadId();
  if (thread == GetCurrentThreadId()) return GetFocus();
  // GetFocus sees only the calling thread's input queue, so the queues are joined for the one call
  // and separated again right after.
  if (!AttachThreadInput(GetCurrentThreadId(), thread, TRUE)) return nullptr;
  HWND focus = GetFocus();
  AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
  return focus;
}

bool IsShortcutFileType(std::wstring_view extension) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, String(extension).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  wchar_t type[512] = {};
  // One character is held back from the size, so the zeroed buffer stays terminated even if the
  // stored value is not.
  DWORD size = sizeof type - sizeof(wchar_t), kind = 0;
  LONG r = RegQueryValueExW(h, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(type), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS || kind != REG_SZ) return false;
  // The default value of the extension's key names the file type, whose key carries the IsShortcut
  // mark: ".lnk" leads to "lnkfile".
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, type, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  bool shortcut = RegQueryValueExW(h, L"IsShortcut", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(h);
  return shortcut;
}

String GetShortcutTarget(std::wstring_view shortcutFile) {
  HRESULT init = CoInitialize(nullptr);
  String target;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t buf[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(String(shortcutFile).c_str(), STGM_SHARE_DENY_WRITE)) &&
          SUCCEEDED(link->GetPath(buf, MAX_PATH, nullptr, 0)))
        target = buf;
      file->Release();
    }
    link->Release();
  }
  // Every successful CoInitialize needs its CoUninitialize, also when COM was already initialised
  // (S_FALSE). If the thread uses another threading model the call fails and must not be balanced.
  if (SUCCEEDED(init)) CoUninitialize();
  return target;
}

UINT ExtractIconExCompat(std::wstring_view file, int index, HICON* large, HICON* small, UINT count) {
  return ExtractIconExW(String(file).c_str(), index, large, small, count);
}

// Tries the shell's stock icon, then the icon resource in user32, then the shared system icon.
// Whichever step succeeds, the caller owns the icon and has to destroy it.
HICON LoadSystemStockIcon(LPCWSTR id, bool small) {
  struct Row {
    ULONG_PTR id;
    int stock;  // -1: none
    int user32;
  } static const rows[] = {{32512, 2, 100}, {32513, 80, 103}, {32514, -1, 102}, {32515, 78, 101},
                           {32516, 79, 104}, {32517, -1, 105}, {32518, 77, 106}};
  const int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON), cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
  const Row* row = nullptr;
  for (const auto& r : rows)
    if (r.id == reinterpret_cast<ULONG_PTR>(id)) row = &r;
  if (row && row->stock >= 0) {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    if (SUCCEEDED(SHGetStockIconInfo(static_cast<SHSTOCKICONID>(row->stock), SHGSI_ICON | (small ? SHGSI_SMALLICON : 0), &info)) &&
        info.hIcon)
      return info.hIcon;
  }
  if (row) {
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
      if (HANDLE icon = LoadImageW(user32, MAKEINTRESOURCEW(row->user32), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR))
        return static_cast<HICON>(icon);
  }
  HANDLE shared = LoadImageW(nullptr, id, IMAGE_ICON, cx, cy, LR_SHARED);
  // A shared icon must not be destroyed, so the caller gets a copy.
  return shared ? CopyIcon(static_cast<HICON>(shared)) : nullptr;
}

void ExecuteWithoutFsRedirection(const std::function<void()>& proc) { proc(); }

RECT GetTextInkRect(std::wstring_view text, HDC compatibleDc, HFONT font) {
  RECT result{0, 0, 0, 0};
  const TMemoryDC dc(compatibleDc);
  if (!dc) return result;
  // With an opaque background the path would take in the background box as well as the glyphs.
  SetBkMode(dc, TRANSPARENT);
  const TSelectedObject selected(dc, font);
  BeginPath(dc);
  TextOutW(dc, 0, 0, text.data(), static_cast<int>(text.size()));
  EndPath(dc);
  // Text that leaves no outline, such as blanks alone, gives no region; the normal text extent is
  // used instead.
  if (const TOwnedRegion rgn(PathToRegion(dc)); rgn) {
    GetRgnBox(rgn, &result);
  } else {
    SIZE s{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
    result = RECT{0, 0, s.cx, s.cy};
  }
  return result;
}

SIZE GetTextInkSize(std::wstring_view text, HDC compatibleDc, HFONT font) {
  RECT r = GetTextInkRect(text, compatibleDc, font);
  // One pixel is added in each direction: left 2 and right 10 give 9, and an empty rectangle gives
  // 1 by 1.
  return SIZE{r.right - r.left + 1, r.bottom - r.top + 1};
}

SIZE GetTextWidthCompat(HDC dc, std::wstring_view text) {
  SIZE s{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
  return s;
}
