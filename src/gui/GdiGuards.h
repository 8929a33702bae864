#pragma once
// The one way the program owns GDI objects and device contexts: owners that
// free what they hold (brushes, pens, fonts, regions, bitmaps; window,
// screen, frame, made and memory DCs) and guards that give back what a scope
// changed in a DC (a selected object, the saved state, the clip region) on
// every exit. Code that makes a GDI object by hand keeps it in one of these.
#include <windows.h>

#include <utility>

// Fills R with one colour (a brush made and freed for the call).
void FillSolidRect(HDC DC, const RECT& R, COLORREF Color);

// How an owner frees what it holds: a GDI object, or a DC that was made.
struct TDeleteGdiObject {
  static void Free(HGDIOBJ Object) { DeleteObject(Object); }
};
struct TDeleteMadeDC {
  static void Free(HDC DC) { DeleteDC(DC); }
};

// Owns one GDI object (DeleteObject at the end), or with TDeleteMadeDC a DC
// that was made. Moves, never copies; a null handle owns nothing. Converts
// to its handle type, so it is passed as is.
template <class H, class Deleter = TDeleteGdiObject>
class TGdiObject {
 public:
  TGdiObject() = default;
  explicit TGdiObject(H Handle) : h_(Handle) {}
  ~TGdiObject() { Reset(); }
  TGdiObject(TGdiObject&& Other) noexcept : h_(Other.Release()) {}
  TGdiObject& operator=(TGdiObject&& Other) noexcept {
    if (this != &Other) Reset(Other.Release());
    return *this;
  }
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  H Handle() const { return h_; }
  operator H() const { return h_; }
  // Gives the handle up without freeing it.
  H Release() { return std::exchange(h_, nullptr); }
  // Frees the held object and takes Handle.
  void Reset(H Handle = nullptr) {
    H old = std::exchange(h_, Handle);
    if (old && old != Handle) Deleter::Free(old);
  }

 private:
  H h_ = nullptr;
};

using TOwnedBrush = TGdiObject<HBRUSH>;
using TOwnedPen = TGdiObject<HPEN>;
using TOwnedFont = TGdiObject<HFONT>;
using TOwnedRegion = TGdiObject<HRGN>;
using TOwnedBitmap = TGdiObject<HBITMAP>;

inline TOwnedBrush SolidBrush(COLORREF Color) { return TOwnedBrush(CreateSolidBrush(Color)); }
inline TOwnedPen SolidPen(int Width, COLORREF Color) { return TOwnedPen(CreatePen(PS_SOLID, Width, Color)); }
// Every other pixel set, alternating by row: the half-tone of drag frames
// and dithered fills (text colour where clear, background where set).
TOwnedBrush HalftoneBrush();
inline TOwnedRegion RectRegion(int Left, int Top, int Right, int Bottom) {
  return TOwnedRegion(CreateRectRgn(Left, Top, Right, Bottom));
}
inline TOwnedRegion RectRegion(const RECT& R) { return RectRegion(R.left, R.top, R.right, R.bottom); }
// A region with nothing in it, for CombineRgn and GetClipRgn to fill.
inline TOwnedRegion EmptyRegion() { return RectRegion(0, 0, 0, 0); }

// Selects an object into a DC for the life of the scope and puts the one it
// replaced back. A null object selects nothing.
class TSelectedObject {
 public:
  TSelectedObject(HDC DC, HGDIOBJ Object) : dc_(DC), old_(Object ? SelectObject(DC, Object) : nullptr) {}
  ~TSelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window's DC for the life of the scope: its client area's (GetDC; a null
// window gives the screen's) or the whole window's (GetWindowDC).
enum class TDCArea { Client, Window };
class TWindowDC {
 public:
  explicit TWindowDC(HWND Wnd, TDCArea Area = TDCArea::Client)
      : wnd_(Wnd), dc_(Area == TDCArea::Window ? GetWindowDC(Wnd) : GetDC(Wnd)) {}
  // GetDCEx with its flags (DCX_...) and clip region.
  TWindowDC(HWND Wnd, DWORD Flags, HRGN Clip = nullptr) : wnd_(Wnd), dc_(GetDCEx(Wnd, Clip, Flags)) {}
  ~TWindowDC() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Handle() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};

// The DC a window frame paints into: the one given (printing), else the
// window's whole-window DC for the life of the scope.
class TFrameDC {
 public:
  TFrameDC(HWND Wnd, HDC Given) : wnd_(Wnd), dc_(Given ? Given : GetWindowDC(Wnd)), own_(!Given) {}
  ~TFrameDC() {
    if (own_ && dc_) ReleaseDC(wnd_, dc_);
  }
  TFrameDC(const TFrameDC&) = delete;
  TFrameDC& operator=(const TFrameDC&) = delete;
  HDC Handle() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
  bool own_;
};

// The screen's DC for the life of the scope.
class TScreenDC : public TWindowDC {
 public:
  TScreenDC() : TWindowDC(nullptr) {}
};

// Owns a DC that was made (CreateDC, CreateCompatibleDC; DeleteDC at the
// end), not one lent by a window.
using TOwnedDC = TGdiObject<HDC, TDeleteMadeDC>;

// A memory DC (CreateCompatibleDC) for the life of the scope. The caller
// selects its bitmap with TSelectedObject, so that the bitmap is put out of
// the DC before either is freed.
class TMemoryDC : public TOwnedDC {
 public:
  explicit TMemoryDC(HDC CompatibleWith = nullptr) : TOwnedDC(CreateCompatibleDC(CompatibleWith)) {}
};

// Saves a DC's state (SaveDC) and restores it (clip region, origins,
// selected objects, colours) on every exit.
class TSavedDC {
 public:
  explicit TSavedDC(HDC DC) : dc_(DC), saved_(SaveDC(DC)) {}
  ~TSavedDC() {
    if (saved_) RestoreDC(dc_, saved_);
  }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// Keeps a DC's clip region as it was when the scope began and selects it
// again at the end (none where there was none). The constructor with a
// region selects that one (a copy; null: no clipping) meanwhile.
class TClipRegion {
 public:
  explicit TClipRegion(HDC DC) : dc_(DC), saved_(EmptyRegion()) { had_ = GetClipRgn(DC, saved_) == 1; }
  TClipRegion(HDC DC, HRGN Select) : TClipRegion(DC) { SelectClipRgn(DC, Select); }
  ~TClipRegion() { SelectClipRgn(dc_, Previous()); }
  // The clip region the scope began with (device units), null for none.
  HRGN Previous() const { return had_ ? saved_.Handle() : nullptr; }
  TClipRegion(const TClipRegion&) = delete;
  TClipRegion& operator=(const TClipRegion&) = delete;

 private:
  HDC dc_;
  TOwnedRegion saved_;
  bool had_ = false;
};
