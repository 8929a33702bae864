// Wheel panning: the middle button shows a small picture window at the
// press point, and the tree scrolls towards the mouse by its distance from
// there (past a dead zone), on timer 4 every 20 ms. A click without moving
// keeps scrolling until the next click; a drag pans while the button is held.
#include <windows.h>

#include <cstdlib>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/WindowClass.h"
#include "rtl/ResStr.h"
#include "tree/LazyTreesPanning.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"
#include "tree/TreeStrings.h"

namespace {
constexpr wchar_t PanningClassName[] = L"LTPanningWindow";
constexpr UINT PanningInterval = 20;

void RegisterPanningClass() {
  RegisterWindowClass({.Name = PanningClassName, .Proc = DefWindowProcW, .ReplaceOther = true});
}

// The panning window's own procedure: it only paints its picture.
LRESULT CALLBACK PanningWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until BeginWheelPanning stores the picture; the window does not own it, so the picture
  // has to outlive the window.
  auto* picture = reinterpret_cast<TBitmap*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (msg == WM_PAINT && picture) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    BitBlt(dc, 0, 0, picture->Width(), picture->Height(), picture->Canvas()->Handle(), 0, 0, SRCCOPY);
    EndPaint(w, &ps);
    return 0;
  }
  // Reports the background as erased, so nothing is filled before the picture is copied.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, msg, wp, lp);
}

// The window's shape: the picture's pixels other than fuchsia, row by row.
TOwnedRegion PanningRegion(TBitmap* picture) {
  TOwnedRegion region = EmptyRegion();
  for (int y = 0; y < picture->Height(); ++y) {
    // Reading the row as 32-bit values relies on the picture having been converted to pf32bit
    // first.
    const auto* row = reinterpret_cast<const uint32_t*>(picture->ScanLine(y));
    for (auto [from, to] : OpaqueRuns(row, picture->Width(), PanningTransparentPixel)) {
      // A run's end is exclusive, as are a region rectangle's right and bottom edges, so each run
      // adds a strip exactly one pixel high.
      CombineRgn(region, region, RectRegion(from, y, to, y + 1), RGN_OR);
    }
  }
  return region;
}
}  // namespace

bool TBaseLazyTree::CanPanHorizontally() { return rangeX_ > clientWidth_; }
bool TBaseLazyTree::CanPanVertically() { return rangeY_ > clientHeight_; }

void TBaseLazyTree::BeginWheelPanning(POINT position) {
  if (!TWinControl::HandleAllocated()) return;
  // Panning runs on the same timer as automatic scrolling, so a pending scroll is dropped first.
  KillTreeTimer(AutoScrollTimer);
  core_->DoStateChange({tsWheelPanning, tsWheelScrolling}, {tsScrollPending, tsScrolling});
  autoScroll_.WheelPanning = true;
  // This client position is the origin from which the cursor choice and the drag threshold are
  // measured.
  autoScroll_.LastClickPos = {position.x, position.y};
  RegisterPanningClass();
  panningImage_ = std::make_unique<TBitmap>();
  if (const TOwnedBitmap b(static_cast<HBITMAP>(LoadImageW(TreeResourceModule(),
                                                            PanningImageName(CanPanHorizontally(), CanPanVertically()),
                                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
      b)
    panningImage_->LoadFromHandle(b);
  if (panningImage_->Empty()) {
    // The panning states are already set at this point, so they are undone before the error is
    // raised.
    EndWheelPanning();
    RaiseTreeError(LoadStr(SWheelPanningImage), 0);
  }
  panningImage_->SetPixelFormat(pf32bit);
  POINT screen = position;
  ::ClientToScreen(handle_, &screen);
  const int w = panningImage_->Width(), h = panningImage_->Height();
  // A popup is placed in screen coordinates, here centred on the press point: a 32 pixel wide
  // picture starts 16 pixels to its left.
  panningWindow_ = CreateWindowExW(WS_EX_TOOLWINDOW, PanningClassName, nullptr, WS_POPUP, screen.x - w / 2,
                                   screen.y - h / 2, w, h, handle_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (panningWindow_) {
    SetWindowRgn(panningWindow_, PanningRegion(panningImage_.get()).Release(), FALSE);  // the window owns it now
    // The picture is stored before the procedure is swapped and the window shown, so the first
    // paint finds it.
    SetWindowLongPtrW(panningWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panningImage_.get()));
    SetWindowLongPtrW(panningWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanningWindowProc));
    // Shown without activation, so the tree's window stays the active one.
    ShowWindow(panningWindow_, SW_SHOWNOACTIVATE);
    UpdateWindow(panningWindow_);
  }
  ::SetFocus(handle_);
  // With the capture, mouse messages keep coming while the pointer is outside the tree.
  SetCapture(handle_);
  UpdatePanningCursor(position.x, position.y);
  SetTreeTimer(AutoScrollTimer, PanningInterval);
}

void TBaseLazyTree::EndWheelPanning() {
  // Makes repeated calls harmless, since several messages may end the same panning.
  if (!core_->TreeStates().Intersects({tsWheelPanning, tsWheelScrolling}) && !panningWindow_) return;
  KillTreeTimer(AutoScrollTimer);
  // The states are cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window at
  // once; the handler then no longer sees panning and does not come back in here.
  core_->DoStateChange({}, {tsWheelPanning, tsWheelScrolling});
  autoScroll_.WheelPanning = false;
  scrollDirections_ = {};
  if (TWinControl::HandleAllocated() && GetCapture() == handle_) ReleaseCapture();
  if (panningWindow_) {
    // The window goes before its picture, because its procedure paints through a plain pointer to
    // panningImage_.
    DestroyWindow(panningWindow_);
    panningWindow_ = nullptr;
  }
  panningImage_.reset();
  if (panningCursor_) {
    DestroyCursor(panningCursor_);
    panningCursor_ = nullptr;
  }
  // Forgetting the name makes the next panning load its cursor again.
  panningCursorName_ = nullptr;
  ::SetCursor(Screen->Cursors(Cursor()));
}

void TBaseLazyTree::UpdatePanningCursor(int x, int y) {
  const wchar_t* name = ::PanningCursorName(CanPanHorizontally(), CanPanVertically(),
                                          x - static_cast<int>(autoScroll_.LastClickPos.X),
                                          y - static_cast<int>(autoScroll_.LastClickPos.Y));
  // Compares pointers, not text. The names are string literals, so an unequal pointer for the same
  // text would only cost another load.
  if (name != panningCursorName_) {
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(TreeResourceModule(), name, IMAGE_CURSOR, 0, 0, 0));
    // On failure the previous cursor and name stay, and the next mouse move tries again.
    if (!cursor) return;
    if (panningCursor_) DestroyCursor(panningCursor_);
    panningCursor_ = cursor;
    panningCursorName_ = name;
  }
  ::SetCursor(panningCursor_);
}

bool TBaseLazyTree::HandlePanningMessage(TMessage& m) {
  // Either state counts as panning. A press sets both; passing the drag threshold clears
  // tsWheelScrolling, while a release before that clears tsWheelPanning. A drag therefore ends on
  // release, and a plain click goes on.
  const bool panning = core_->TreeStates().Intersects({tsWheelPanning, tsWheelScrolling});
  switch (m.Msg) {
    case WM_MBUTTONDOWN: {
      if (!Header().States.Empty()) return false;
      // The casts to short keep the sign of coordinates left of or above the client area.
      const POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      if (core_->MiscOptions().Contains(toWheelPanning) && !panning && (CanPanHorizontally() || CanPanVertically())) {
        BeginWheelPanning(p);
        m.Result = 0;
        return true;
      }
      // A middle press during panning ends it, and the false result lets the message be handled
      // further.
      EndWheelPanning();
      return false;
    }
    case WM_MBUTTONUP:
      if (!panning) return false;
      // A click without moving keeps scrolling until the next click.
      if (core_->HasState(tsWheelScrolling))
        core_->DoStateChange({}, {tsWheelPanning});
      else
        EndWheelPanning();
      m.Result = 0;
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Any click ends panning, and does nothing else.
      if (!panning) return false;
      EndWheelPanning();
      m.Result = 0;
      return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // The wheel message itself is not used up, so it can still be handled after panning ends.
      if (panning) EndWheelPanning();
      return false;
    case WM_MOUSEMOVE: {
      if (!panning) return false;
      const int x = static_cast<short>(LOWORD(m.LParam)), y = static_cast<short>(HIWORD(m.LParam));
      // Moving the held button past the drag threshold turns the click into a drag.
      if (core_->TreeStates().Contains(tsWheelPanning) && core_->HasState(tsWheelScrolling) &&
          (std::abs(x - autoScroll_.LastClickPos.X) >= GetSystemMetrics(SM_CXDRAG) ||
           std::abs(y - autoScroll_.LastClickPos.Y) >= GetSystemMetrics(SM_CYDRAG)))
        core_->DoStateChange({}, {tsWheelScrolling});
      DoAutoScroll(x, y);
      UpdatePanningCursor(x, y);
      m.Result = 0;
      return true;
    }
    case WM_SETCURSOR:
      if (!panning || !panningCursor_) return false;
      ::SetCursor(panningCursor_);
      // A result of 1 tells Windows that the cursor has been set.
      m.Result = 1;
      return true;
    case WM_CAPTURECHANGED:
      // LParam names the window gaining the capture, so the tree taking it again does not end
      // panning.
      if (panning && reinterpret_cast<HWND>(m.LParam) != handle_) EndWheelPanning();
      return false;
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
    case WM_DESTROY:
      // The window is tested as well, so a picture window left without a panning state is also
      // removed.
      if (panning || panningWindow_) EndWheelPanning();
      return false;
    default: return false;
  }
}
