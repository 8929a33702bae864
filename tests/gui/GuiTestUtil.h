#pragma once
// Helpers of the GUI tests: message pumping with a deadline, keys with
// modifiers through the keyboard state, clicks at control points, and
// painting controls into memory bitmaps.
#include <windows.h>

#include <memory>
#include <string>

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/Graphics.h"
#include "gui/PumpUntil.h"

namespace guitest {

// Pumps until `done` or `ms`, handing each message through the application
// when there is one (its key handling: controls' own keys, the frame's
// document switching), as its loop would.
inline bool PumpMessagesUntil(const std::function<bool()>& done, unsigned ms) {
  return PumpUntil(done, ms, [](MSG& msg) {
    if (Application) Application->DispatchOne(msg);
    else DispatchToWindow(msg);
  });
}

// Pumps until `done` or 3 s; true when done.
inline bool WaitFor(const std::function<bool()>& done, unsigned ms = 3000) { return PumpMessagesUntil(done, ms); }

// Pumps until this thread has retrieved a message sent with the pointer at
// `p` (the place GetMessagePos gives, which a view reads for a press); true
// when it did before `ms`. Messages to `w` that do nothing are posted while
// none waits, so that one comes.
inline bool MessageRetrievedAt(HWND w, POINT p, unsigned ms = 30000) {
  return PumpMessagesUntil(
      [&] {
        const DWORD pos = GetMessagePos();
        if (static_cast<short>(LOWORD(pos)) == p.x && static_cast<short>(HIWORD(pos)) == p.y) return true;
        if (!HIWORD(GetQueueStatus(QS_POSTMESSAGE))) PostMessageW(w, WM_NULL, 0, 0);
        return false;
      },
      ms);
}

// Lets everything queued now be handled.
inline void Settle() {
  PumpMessagesUntil([] { return false; }, 50);
}

// Sets the modifier keys the thread sees.
inline void SetModifiers(TShiftState shift) {
  BYTE ks[256] = {};
  GetKeyboardState(ks);
  auto set = [&](int vk, bool down) { ks[vk] = down ? 0x80 : 0; };
  set(VK_SHIFT, shift & ssShift);
  set(VK_LSHIFT, shift & ssShift);
  set(VK_CONTROL, shift & ssCtrl);
  set(VK_LCONTROL, shift & ssCtrl);
  set(VK_MENU, shift & ssAlt);
  set(VK_LMENU, shift & ssAlt);
  SetKeyboardState(ks);
}

struct TModifiers {
  explicit TModifiers(TShiftState s) { SetModifiers(s); }
  ~TModifiers() { SetModifiers(0); }
};

// A key sent straight to a window (no dialog-key handling).
inline void SendKey(HWND w, WORD vk) {
  SendMessageW(w, WM_KEYDOWN, vk, 1);
  SendMessageW(w, WM_KEYUP, vk, 0xC0000001);
}

inline void SendChars(HWND w, const wchar_t* text) {
  for (; *text; ++text) SendMessageW(w, WM_CHAR, *text, 1);
}

// A key through the message loop (shortcuts and dialog keys apply).
inline void PostKey(HWND w, WORD vk, TShiftState shift = 0) {
  TModifiers m(shift);
  PostMessageW(w, WM_KEYDOWN, vk, 1);
  Application->ProcessMessages();
  PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
  Application->ProcessMessages();
}

// The first visible dialog box (a message box, a system dialog) of a thread.
inline HWND FindThreadDialog(DWORD threadId = GetCurrentThreadId()) {
  HWND found = nullptr;
  EnumThreadWindows(
      threadId,
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (std::wstring(cls) != L"#32770" || !IsWindowVisible(w)) return TRUE;
        *reinterpret_cast<HWND*>(l) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

inline void Click(HWND w, int x, int y) {
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The control's client area painted into a fresh 32-bit bitmap; bitmap
// coordinates are client coordinates.
inline std::unique_ptr<TBitmap> Paint(TWinControl* c) {
  RECT wr, cr;
  GetWindowRect(c->Handle(), &wr);
  GetClientRect(c->Handle(), &cr);
  POINT o{0, 0};
  ClientToScreen(c->Handle(), &o);
  auto bmp = std::make_unique<TBitmap>(std::max<int>(cr.right, 1), std::max<int>(cr.bottom, 1), pf32bit);
  bmp->Canvas()->Brush()->SetColor(clFuchsia);
  bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  c->PaintTo(bmp->Canvas()->Handle(), wr.left - o.x, wr.top - o.y);
  return bmp;
}

// The extent of `text` in `font`, measured on the screen.
inline SIZE TextExtentIn(TFont* font, const String& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return s;
}

inline COLORREF PixelOf(TBitmap* b, int x, int y) {
  uint8_t* p = b->ScanLine(y) + x * 4;
  return RGB(p[2], p[1], p[0]);
}

// Number of pixels in a rectangle of the bitmap that have this colour.
inline int CountColor(TBitmap* b, const RECT& r, COLORREF c) {
  int n = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, b->Height()); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, b->Width()); ++x)
      if (PixelOf(b, x, y) == c) ++n;
  return n;
}

// A visible form for one test; freed at the end.
template <class T = TForm>
struct TTestForm {
  std::unique_ptr<T> Form;
  TTestForm() : Form(std::make_unique<T>(Application)) {
    Form->SetBounds(40, 40, 400, 300);
  }
  T* operator->() { return Form.get(); }
  T* get() { return Form.get(); }
};

// The clipboard's text ("<no clipboard>" when it cannot be opened).
inline String ClipboardUnicodeText() {
  String text;
  if (!OpenClipboard(nullptr)) return L"<no clipboard>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// Collects exceptions that reach the application instead of showing a box.
struct TExceptionCatcher {
  std::vector<String> Messages;
  TExceptionCatcher() {
    Application->OnException = [this](TObject*, const Exception& e) { Messages.push_back(e.Message); };
  }
  ~TExceptionCatcher() { Application->OnException = nullptr; }
};

}  // namespace guitest
