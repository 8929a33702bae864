#pragma once
// System helpers: paths and file names, asynchronous waits on kernel
// handles, shell links and icons, focus, text ink measuring.
#include <cstdint>
#include <functional>
#include <memory>

#include "rtl/SysUtils.h"

// Adds "\" unless the path is empty or ends with "\" or ":".
String AddTrailingBackslash(std::wstring_view path);
// Up to and including the last "\"; "C:" for "C:file"; else empty.
String ExtractFolderPart(std::wstring_view path);
// The text after the folder part; with `cutAtColon`, before its first ":"
// (drops a stream suffix such as ":Zone.Identifier").
String ExtractNamePart(std::wstring_view path, bool cutAtColon);
// ".txt" for "Text files|*.txt": the extension of the second field.
String GetFilterExtension(std::wstring_view filterItem);

#ifdef _WIN32
#include <windows.h>

// The folder part with "\", or the current folder when there is none.
String ExtractFolderOrCurrentDir(std::wstring_view path);
bool IsExistingFile(std::wstring_view path);
String GetVolumeLabel(std::wstring_view rootPath);
String ShortenPathToWidth(HDC dc, std::wstring_view path, int width);
// The name part cleaned of characters a file name may not hold.
String MakeValidFileName(std::wstring_view path, bool prependCurrentFolder);

enum TWaitForObjectResult : uint8_t { worAbandoned = 0, worSignaled = 1, worTimeout = 2, worFailed = 3 };
using TWaitFinishedEvent = std::function<void(HANDLE handle, TWaitForObjectResult result, const String& errorText)>;

// A running wait; releasing the last reference cancels it (a callback that
// already waits for the main thread runs before the release returns).
class TAsyncCall {
 public:
  virtual ~TAsyncCall() = default;
};
using IAsyncCall = std::shared_ptr<TAsyncCall>;
// Waits on another thread; the callback runs at most once, on the main
// thread, unless the wait was cancelled first.
IAsyncCall WaitForObjectAsync(HANDLE handle, DWORD timeout, TWaitFinishedEvent callback);

void EnableSystemMenuClose(HWND window, bool enable);
HWND GetForegroundFocusWindow();

bool IsShortcutFileType(std::wstring_view extension);
String GetShortcutTarget(std::wstring_view shortcutFile);
UINT ExtractIconExCompat(std::wstring_view file, int index, HICON* large, HICON* small, UINT count);
// A new icon handle of a system icon (IDI_*), which the caller destroys.
HICON LoadSystemStockIcon(LPCWSTR id, bool small);
// Runs `proc` with the file-system redirection of 32-bit processes off
// (nothing to switch in a 64-bit program).
void ExecuteWithoutFsRedirection(const std::function<void()>& proc);

// The bounding box of the ink of `text` drawn at (0, 0) in `font`.
RECT GetTextInkRect(std::wstring_view text, HDC compatibleDc, HFONT font);
SIZE GetTextInkSize(std::wstring_view text, HDC compatibleDc, HFONT font);
SIZE GetTextWidthCompat(HDC dc, std::wstring_view text);
#endif
