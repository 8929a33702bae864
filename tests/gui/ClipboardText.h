#pragma once
// Text put on the system clipboard, as another program's copy puts it.
#include <windows.h>

#include <cstring>
#include <string>

namespace guitest {

// False when the clipboard could not be opened.
inline bool PutClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (h) {
    std::memcpy(GlobalLock(h), text.c_str(), bytes);
    GlobalUnlock(h);
    if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
  }
  CloseClipboard();
  return h != nullptr;
}

}  // namespace guitest
