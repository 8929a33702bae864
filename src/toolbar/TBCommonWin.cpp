/*
 * Gathers the Windows side of the toolbar code: message pumping, printing a window into a DC, the
 * halftone drag frame, upright text, monitor rectangles and small system queries. Painting helpers
 * work on the caller's DC and put back the state they change, except SelectNCUpdateRgn, whose
 * purpose is to leave a clip region selected. DrawRotatedText builds its font with
 * CreateRotatedFont from the font then selected in the DC, so the caller selects that font first.
 * At start-up the last block connects TBExceptionHandler to the application.
 */
#include "toolbar/TBCommonWin.h"

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBSettings.h"

// GetActiveWindow looks only at the calling thread's windows, so the answer holds for the thread
// that asks.
bool ApplicationIsActive() { return GetActiveWindow() != nullptr; }

void ProcessPaintMessages() {
  MSG msg;
  // The peek leaves the message in the queue and GetMessageW below fetches it. WM_QUIT comes
  // through in spite of the WM_PAINT filter; it is posted again so that the main message loop
  // still sees it and ends.
  while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) {
      PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!GetMessageW(&msg, nullptr, WM_PAINT, WM_PAINT)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchMessageW(&msg);
  }
}

void RemoveMessages(UINT AMin, UINT AMax) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, AMin, AMax, PM_REMOVE)) {
    // WM_QUIT ignores the filter range, and PM_REMOVE has already taken it out, so it must be
    // posted again or the program would not end.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
  }
}

void DeflateByNCArea(RECT& R, const TPoint& TopLeft, const TPoint& BottomRight) {
  R.left += TopLeft.x;
  R.top += TopLeft.y;
  R.right -= BottomRight.x;
  R.bottom -= BottomRight.y;
  // Margins larger than the rectangle leave it empty at its new left or top edge, not inverted:
  // left 10 and right 8 become 10 and 10.
  if (R.right < R.left) R.right = R.left;
  if (R.bottom < R.top) R.bottom = R.top;
}

void SelectNCUpdateRgn(HWND Wnd, HDC DC, HRGN Rgn) {
  // WM_NCPAINT passes 1 in place of a region handle when the whole frame needs painting. Neither 0
  // nor 1 is a handle to use, so the DC keeps its clipping.
  if (reinterpret_cast<uintptr_t>(Rgn) <= 1) return;
  RECT wr;
  GetWindowRect(Wnd, &wr);
  // SelectClipRgn takes a copy: the regions go at the end.
  const TOwnedRegion copy = EmptyRegion();
  if (CombineRgn(copy, Rgn, nullptr, RGN_COPY) != ERROR) {
    // The update region is in screen coordinates and a window DC counts from the window's corner:
    // for a window at (100, 50), the screen point (110, 60) becomes (10, 10). The copy is moved so
    // that the caller's region stays as it was.
    OffsetRgn(copy, -wr.left, -wr.top);
    SelectClipRgn(DC, copy);
  } else {
    SelectClipRgn(DC, RectRegion(0, 0, wr.right - wr.left, wr.bottom - wr.top));
  }
}

namespace {

struct TOwnedPrint {
  HWND Owner;
  HDC DC;
  LPARAM Flags;
};

BOOL CALLBACK PrintOwned(HWND w, LPARAM l) {
  auto* p = reinterpret_cast<TOwnedPrint*>(l);
  if (GetWindow(w, GW_OWNER) == p->Owner && IsWindowVisible(w))
    SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(p->DC), p->Flags);
  // TRUE keeps the enumeration going, since a window may own several others.
  return TRUE;
}

}  // namespace

void HandleWMPrint(HWND Wnd, TMessage& Message, TTBNCPaintProc NCPaint, void* AppData) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  const LPARAM flags = Message.LParam;
  Message.Result = 1;
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) return;
  RECT wr;
  GetWindowRect(Wnd, &wr);
  if (flags & PRF_NONCLIENT) {
    const TSavedDC saved(dc);
    NCPaint(Wnd, dc, AppData);
  }
  if (flags & PRF_CLIENT) {
    POINT org{0, 0};
    ClientToScreen(Wnd, &org);
    RECT cr;
    GetClientRect(Wnd, &cr);
    const TSavedDC saved(dc);
    POINT old;
    // The DC's origin stands for the window's corner and the client area starts further in, so the
    // origin moves by the difference: client corner (104, 80) in a window at (100, 50) gives (4,
    // 30). The saved DC undoes this before the children are printed.
    OffsetViewportOrgEx(dc, org.x - wr.left, org.y - wr.top, &old);
    IntersectClipRect(dc, 0, 0, cr.right, cr.bottom);
    if (flags & PRF_ERASEBKGND) SendMessageW(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  }
  if (flags & PRF_CHILDREN) {
    for (HWND c = GetWindow(Wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c)) continue;
      RECT r;
      GetWindowRect(c, &r);
      const TSavedDC saved(dc);
      POINT old;
      OffsetViewportOrgEx(dc, r.left - wr.left, r.top - wr.top, &old);
      // PRF_CHILDREN makes a child print its own children in turn, so this loop visits only the
      // direct ones.
      SendMessageW(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    }
  }
  if (flags & PRF_OWNED) {
    TOwnedPrint p{Wnd, dc, flags};
    EnumThreadWindows(GetWindowThreadProcessId(Wnd, nullptr), PrintOwned, reinterpret_cast<LPARAM>(&p));
  }
}

namespace {

// The frame of thickness `size` inside `r` as a region (none for no rectangle).
TOwnedRegion HalftoneFrameRegion(const RECT* r, SIZE size) {
  if (!r) return {};
  TOwnedRegion outer = RectRegion(*r);
  RECT in{r->left + size.cx, r->top + size.cy, r->right - size.cx, r->bottom - size.cy};
  // When the thickness uses up the whole rectangle there is no hole to cut, and the frame is the
  // full rectangle.
  if (in.right > in.left && in.bottom > in.top) CombineRgn(outer, outer, RectRegion(in), RGN_DIFF);
  return outer;
}

}  // namespace

void DrawHalftoneInvertRect(HDC DC, const RECT* NewRect, const RECT* OldRect, SIZE NewSize, SIZE OldSize) {
  const TOwnedRegion a = HalftoneFrameRegion(NewRect, NewSize), b = HalftoneFrameRegion(OldRect, OldSize);
  // The handle is taken before the XOR but still names the right region, because CombineRgn writes
  // its result into a. With only one rectangle given, that frame is painted whole.
  const HRGN paint = a ? a.Handle() : b.Handle();
  if (a && b) CombineRgn(a, a, b, RGN_XOR);  // only what differs: no flicker
  if (!paint) return;
  const TOwnedBrush brush = HalftoneBrush();
  const TSavedDC saved(DC);  // the clip region and the brush
  ExtSelectClipRgn(DC, paint, RGN_AND);
  RECT box;
  GetRgnBox(paint, &box);
  SelectObject(DC, brush);
  // PATINVERT XORs the brush with the screen, so painting the same frame a second time restores
  // the pixels. The caller must therefore pass the last rectangle and size as the old ones, and a
  // null new rectangle to erase the frame.
  PatBlt(DC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
}

int GetTextHeight(HDC DC) {
  TEXTMETRICW tm{};
  GetTextMetricsW(DC, &tm);
  return tm.tmHeight;
}

int GetTextExtentX(HDC DC, const String& S) {
  SIZE sz{};
  GetTextExtentPoint32W(DC, S.c_str(), static_cast<int>(S.size()), &sz);
  return sz.cx;
}

int GetTextWidth(HDC DC, const String& S, bool Prefix) {
  return GetTextExtentX(DC, Prefix ? StripAccelChars(S) : S);
}

namespace {

int CALLBACK FaceExists(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM l) {
  *reinterpret_cast<bool*>(l) = true;
  // One match is enough; 0 stops the enumeration.
  return 0;
}

}  // namespace

TOwnedFont CreateRotatedFont(HDC DC) {
  LOGFONTW lf{};
  GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof lf, &lf);
  // Angles are in tenths of a degree, counterclockwise: 270 degrees makes the text run from top to
  // bottom.
  lf.lfEscapement = lf.lfOrientation = 2700;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  String face = lf.lfFaceName;
  if (SameText(face, L"MS Sans Serif") || SameText(face, L"Microsoft Sans Serif")) {
    TEXTMETRICW tm{};
    GetTextMetricsW(DC, &tm);
    // A negative height asks for the character height without internal leading, which keeps Arial
    // the size of the face it replaces: 13 less 3 gives -10.
    lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
    face = L"Arial";
  }
  // The vertical variant of a face is "@" + its name, when the name leaves
  // room for the "@" in the characters a face name holds.
  if (String vertical = VerticalFaceName(face); !vertical.empty()) {
    LOGFONTW probe{};
    probe.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(probe.lfFaceName, vertical.c_str(), LF_FACESIZE - 1);
    bool exists = false;
    EnumFontFamiliesExW(DC, &probe, FaceExists, reinterpret_cast<LPARAM>(&exists), 0);
    if (exists) face = vertical;
  }
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  // wcsncpy adds no zero when the name fills all the characters it may copy.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return TOwnedFont(CreateFontIndirectW(&lf));
}

void DrawRotatedText(HDC DC, const String& Text, const RECT& R, UINT Format) {
  // The font must be made before it is selected, as it is derived from the one in the DC. The
  // order of declaration also matters: selectedFont goes first at the end, so the font is out of
  // the DC when it is deleted.
  const TOwnedFont font(CreateRotatedFont(DC));
  const TSelectedObject selectedFont(DC, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(DC, &tm);
  // The accelerator's place in the text as drawn.
  String text = Text;
  int accel = -1;
  if (!(Format & DT_NOPREFIX)) {
    String plain;
    for (size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] == L'&') {
        if (i + 1 < Text.size() && Text[i + 1] == L'&') {
          plain += L'&';
          ++i;
        } else if (i + 1 < Text.size()) {
          // The index is into the text without its marks, and a later single "&" replaces an
          // earlier one: "&Save &As" gives "Save As" and index 5.
          accel = static_cast<int>(plain.size());
        }
        continue;
      }
      plain += Text[i];
    }
    text = plain;
  }
  const int room = R.bottom - R.top;
  if (Format & DT_END_ELLIPSIS) {
    if (room < 3) {
      text = text.substr(0, 1);
    } else if (GetTextExtentX(DC, text) > room) {
      while (!text.empty() && GetTextExtentX(DC, text + L"...") > room) text.pop_back();
      text += L"...";
    }
    if (accel >= static_cast<int>(text.size()) - 3) accel = -1;
  }
  const int length = GetTextExtentX(DC, text);
  // Turned clockwise: the text's top faces right, so it lies left of x.
  const int x = (R.left + R.right + tm.tmHeight) / 2;
  int y = R.top;
  // The text's length runs down the screen, so DT_CENTER shares out the height, not the width.
  if (Format & DT_CENTER) y = R.top + (room - length) / 2;
  const TSavedDC saved(DC);
  if (!(Format & DT_NOCLIP)) IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
  SetBkMode(DC, TRANSPARENT);
  TextOutW(DC, x, y, text.c_str(), static_cast<int>(text.size()));
  if (accel >= 0 && !(Format & DT_HIDEPREFIX)) {
    int from = GetTextExtentX(DC, text.substr(0, static_cast<size_t>(accel)));
    int len = GetTextExtentX(DC, text.substr(static_cast<size_t>(accel), 1));
    const TOwnedPen pen = SolidPen(1, GetTextColor(DC));
    const TSelectedObject selectedPen(DC, pen);
    const int lineX = x - tm.tmHeight + 2;  // 2 pixels inside the descent
    MoveToEx(DC, lineX, y + from, nullptr);
    LineTo(DC, lineX, y + from + len);
  }
}

bool AreFlatMenusEnabled() { return SystemSettings().FlatMenus(); }
bool AreKeyboardCuesEnabled() { return SystemSettings().KeyboardCues(); }
// 64-bit Windows is always NT 5.1 or later.
bool IsWindowsXP() { return true; }
int GetMenuShowDelay() { return SystemSettings().MenuShowDelay(); }

int GetInputLocaleCodePage() {
  // The low word of a keyboard layout handle is the input language. An answer of 0 from this
  // function means that no usable code page was found.
  LANGID lang = LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
  wchar_t buf[16] = {};
  if (!GetLocaleInfoW(MAKELCID(lang, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, buf, 16)) return 0;
  int32_t cp = 0;
  if (!TryStrToInt(buf, cp) || cp <= 0 || !IsValidCodePage(static_cast<UINT>(cp))) return 0;
  return cp;
}

bool UsingMultipleMonitors() {
  int n = GetSystemMetrics(SM_CMONITORS);
  // A count of 0 means that the query failed and is treated as one monitor.
  return n != 0 && n != 1;
}

RECT GetRectOfPrimaryMonitor(bool WorkArea) {
  RECT r{};
  // If the work area cannot be read, the whole primary screen is returned.
  if (WorkArea && SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return r;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {
RECT MonitorRect(HMONITOR m, bool workArea) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // A monitor that cannot be queried falls back to the primary one.
  if (!m || !GetMonitorInfoW(m, &mi)) return GetRectOfPrimaryMonitor(workArea);
  return workArea ? mi.rcWork : mi.rcMonitor;
}
}  // namespace

RECT GetRectOfMonitorContainingRect(const RECT& R, bool WorkArea) {
  if (!UsingMultipleMonitors()) return GetRectOfPrimaryMonitor(WorkArea);
  return MonitorRect(MonitorFromRect(&R, MONITOR_DEFAULTTONEAREST), WorkArea);
}

RECT GetRectOfMonitorContainingPoint(POINT P, bool WorkArea) {
  if (!UsingMultipleMonitors()) return GetRectOfPrimaryMonitor(WorkArea);
  return MonitorRect(MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST), WorkArea);
}

bool NeedToPlaySound(const wchar_t* Alias) {
  String key = String(L"AppEvents\\Schemes\\Apps\\.Default\\") + Alias + L"\\.Current";
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  BYTE probe[8];
  DWORD size = sizeof probe, type = 0;
  // Reads the key's unnamed value. Only whether it holds text matters, so 8 bytes are enough:
  // ERROR_MORE_DATA already proves a longer value, and a size of one wchar_t is no more than the
  // terminating zero.
  LONG r = RegQueryValueExW(k, nullptr, nullptr, &type, probe, &size);
  RegCloseKey(k);
  if (r == ERROR_MORE_DATA) return true;
  return r == ERROR_SUCCESS && size > sizeof(wchar_t) && probe[0] != 0;
}

bool CallTrackMouseEvent(HWND Wnd, DWORD Flags) {
  // A request for leave without hover goes to TrackMouseLeave; those with hover use the system's
  // default hover time.
  if ((Flags & TME_LEAVE) && !(Flags & TME_HOVER)) return TrackMouseLeave(Wnd, Flags);
  TRACKMOUSEEVENT t{sizeof t, Flags, Wnd, HOVER_DEFAULT};
  return TrackMouseEvent(&t) != FALSE;
}

// Gives nullptr while there is no Screen object, so callers must check.
TFont* ToolbarSystemFont() { return Screen ? Screen->MenuFont() : nullptr; }

void CallNotifyWinEvent(DWORD Event, HWND Wnd, LONG ObjectId, LONG ChildId) {
  using TNotify = void(WINAPI*)(DWORD, HWND, LONG, LONG);
  // Looked up once, on the first call; if the function is not found, later calls do nothing.
  static TNotify notify = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<TNotify>(reinterpret_cast<void*>(GetProcAddress(user, "NotifyWinEvent")))
                : nullptr;
  }();
  if (notify) notify(Event, Wnd, ObjectId, ChildId);
}

namespace {
// Exceptions of handlers the framework runs go to the application's box.
const bool kExceptionHandlerInstalled = [] {
  // Runs during static initialisation, before main. Application is tested when an exception
  // arrives, not here, because it may not exist yet; without it the exception is dropped.
  TBExceptionHandler() = [](const Exception& e) {
    if (Application) Application->HandleException(&e);
  };
  return true;
}();
}  // namespace
