/*
 * Wraps GDI fonts, pens, brushes, device contexts, bitmaps and image lists. Fonts, pens and
 * brushes make their handle on demand; a property change drops it and raises OnChange, which the
 * canvas listens to so that RequiredState selects the new handle before the next drawing that
 * needs it. A bitmap owns a memory DC, lends it to its canvas and takes it back before that DC is
 * deleted. Image lists pass their changes on to registered links. The defaults for new fonts are
 * shared by the whole process under a mutex.
 */
#include "gui/Graphics.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "gui/GdiGuards.h"
#include "gui/GuiStrings.h"
#include "rtl/WinClasses.h"

// Negative values stand for system colours, with the GetSysColor index in the low byte: a negative
// value ending in 0x0F gives GetSysColor(15), the button face. Other values lose their top byte
// and are used as plain RGB. clNone and clDefault have no RGB of their own and come out as black.
COLORREF ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) return 0;
  if (color < 0) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

int ScreenPixelsPerInch() {
  // Each screen DC asked for costs a window-server round trip under Wine,
  // and every font made asked for one.
  static const int ppi = GetDeviceCaps(TScreenDC(), LOGPIXELSY);
  return ppi;
}

// A canvas puts its own handler into OnChange of its font, pen and brush. Replacing that handler
// cuts the canvas off from changes, and it would go on drawing with the old selection.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
namespace {

// The system's message font, which every new font starts from. Asking the
// system for it costs about 0.1 ms under Wine, and the start makes some 170
// fonts: it is read once and again only after the system's fonts change.
struct TMessageFontDefault {
  // Guards the three fields below; they are read and written only while it is held.
  std::mutex Lock;
  bool Known = false;
  String Name;
  int Height = 0;
};

// Built on the first call, so a TFont made during static initialisation still finds it ready.
TMessageFontDefault& MessageFontDefault() {
  static TMessageFontDefault d;
  return d;
}

}  // namespace

// Only marks the default as stale. The next TFont constructed reads the system again; fonts that
// already exist keep their name and height.
void SystemFontsChanged() {
  TMessageFontDefault& d = MessageFontDefault();
  const std::lock_guard<std::mutex> hold(d.Lock);
  d.Known = false;
}

TFont::TFont() {
  TMessageFontDefault& d = MessageFontDefault();
  {
    // Held across the query and the copying, so that no thread sees a name from one reading with a
    // height from another.
    const std::lock_guard<std::mutex> hold(d.Lock);
    if (!d.Known) {
      NONCLIENTMETRICSW ncm{};
      ncm.cbSize = sizeof ncm;
      // When the query fails or gives no face name, Known stays false: this font keeps its
      // members' initial values and the next font asks again.
      if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0) && ncm.lfMessageFont.lfFaceName[0]) {
        d.Name = ncm.lfMessageFont.lfFaceName;
        // A negative LOGFONT height means character height, a positive one cell height. The sign
        // is forced negative, so 12 and -12 both become -12, which Size() reports as a positive
        // point size.
        d.Height = ncm.lfMessageFont.lfHeight < 0 ? ncm.lfMessageFont.lfHeight : -ncm.lfMessageFont.lfHeight;
        d.Known = true;
      }
    }
    if (d.Known) {
      name_ = d.Name;
      height_ = d.Height;
    }
  }
  PixelsPerInch = ScreenPixelsPerInch();
}

TFont::~TFont() { Reset(); }

void TFont::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

// Copies the look of the font but not its PixelsPerInch. The height is scaled to this font's own
// resolution so that the point size holds: -12 at 96 per inch becomes -18 at 144. The GDI handle
// is not shared; this font makes its own at the next Handle().
void TFont::Assign(const TFont& s) {
  if (&s == this) return;
  name_ = s.name_;
  height_ = s.height_;
  style_ = s.style_;
  color_ = s.color_;
  charset_ = s.charset_;
  pitch_ = s.pitch_;
  quality_ = s.quality_;
  orientation_ = s.orientation_;
  if (PixelsPerInch != s.PixelsPerInch && height_ != 0) height_ = MulDiv(height_, PixelsPerInch, s.PixelsPerInch);
  Reset();
  Changed();
}

// Compares point sizes instead of raw heights, so heights that round to the same size count as
// equal. Quality and orientation are not compared.
bool TFont::SameAs(const TFont& o) const {
  return PixelsPerInch == o.PixelsPerInch && charset_ == o.charset_ && color_ == o.color_ &&
         SameText(name_, o.name_) && pitch_ == o.pitch_ && Size() == o.Size() && style_ == o.style_;
}

// Makes the GDI font at the first call and keeps it until a setter, Assign or SetHandle calls
// Reset. The font object owns the handle, so callers must neither delete it nor hold on to it
// across a property change.
HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) != 0;
    lf.lfUnderline = (style_ & fsUnderline) != 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) != 0;
    lf.lfCharSet = charset_;
    // Both angles are in tenths of a degree, 900 being text that runs upwards. They are set alike
    // because GDI's compatible graphics mode wants them equal.
    lf.lfEscapement = lf.lfOrientation = orientation_;
    // Indexed by the value of quality_, so the order here must follow TFontQuality; a new quality
    // needs its entry in the same place.
    static const BYTE qualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY, NONANTIALIASED_QUALITY,
                                     ANTIALIASED_QUALITY, CLEARTYPE_QUALITY};
    lf.lfQuality = qualities[static_cast<int>(quality_)];
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // Cuts a long name to 31 characters and the closing null, the most lfFaceName holds.
    lstrcpynW(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    handle_ = CreateFontIndirectW(&lf);
  }
  return handle_;
}

// Copies the properties out of `font` and does not keep the handle: the caller still owns it, and
// the next Handle() builds a new font from the copied values. Colour and quality stay as they
// were. If `font` cannot be read, nothing changes.
void TFont::SetHandle(HFONT font) {
  LOGFONTW lf{};
  if (!GetObjectW(font, sizeof lf, &lf)) return;
  name_ = lf.lfFaceName;
  height_ = lf.lfHeight;
  // Weight is reduced to bold or not, with the limit at FW_BOLD (700): a weight of 600 comes back
  // as normal.
  style_ = (lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
           (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0);
  charset_ = lf.lfCharSet;
  orientation_ = lf.lfOrientation;
  // The low two bits hold the pitch and the upper bits the family: 0x22 & 3 is 2, VARIABLE_PITCH.
  pitch_ = (lf.lfPitchAndFamily & 3) == FIXED_PITCH      ? fpFixed
           : (lf.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                         : fpDefault;
  Reset();
  Changed();
}

// Body of the setters whose value goes into the LOGFONT. An equal value returns early, so the
// handle survives and no OnChange is raised; otherwise the handle is dropped and rebuilt at the
// next Handle().
#define KOV_FONT_SETTER(Fn, field, T)   \
  void TFont::Fn(T v) {                 \
    if (field == v) return;             \
    field = v;                          \
    Reset();                            \
    Changed();                          \
  }
KOV_FONT_SETTER(SetHeight, height_, int)
KOV_FONT_SETTER(SetStyle, style_, TFontStyles)
KOV_FONT_SETTER(SetCharset, charset_, uint8_t)
KOV_FONT_SETTER(SetPitch, pitch_, TFontPitch)
KOV_FONT_SETTER(SetQuality, quality_, TFontQuality)
KOV_FONT_SETTER(SetOrientation, orientation_, int)
#undef KOV_FONT_SETTER

void TFont::SetName(const String& v) {
  // An empty name is ignored, so the font keeps the face it has.
  if (name_ == v || v.empty()) return;
  name_ = v;
  Reset();
  Changed();
}

void TFont::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;  // the colour is not part of the GDI font
  Changed();
}

// Points and height have opposite signs. At 96 per inch, 8 points give -MulDiv(8, 96, 72) = -11,
// and -11 gives back 8 (8.25 rounded). A positive height, which means cell height, shows as a
// negative size.
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }

// ---------------------------------------------------------------------------
TPen::~TPen() { Reset(); }
void TPen::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}
void TPen::Assign(const TPen& s) {
  color_ = s.color_;
  width_ = s.width_;
  style_ = s.style_;
  Reset();
  Changed();
}
// Makes the pen at the first call and keeps it until Reset. A system colour is looked up at that
// moment, so the kept pen holds the RGB it had then.
HPEN TPen::Handle() {
  if (!handle_) {
    // Indexed by style_, so the order must follow TPenStyle. CreatePen honours the dashed and
    // dotted styles only for pens at most one pixel wide.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    handle_ = CreatePen(styles[static_cast<int>(style_)], width_, ColorToRGB(color_));
  }
  return handle_;
}
void TPen::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  Reset();
  Changed();
}
void TPen::SetWidth(int v) {
  if (width_ == v) return;
  width_ = v;
  Reset();
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (style_ == v) return;
  style_ = v;
  Reset();
  Changed();
}

TBrush::~TBrush() { Reset(); }
void TBrush::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}
void TBrush::Assign(const TBrush& s) {
  color_ = s.color_;
  style_ = s.style_;
  Reset();
  Changed();
}
// The brush is cached like the pen, with one exception in ownership: for bsClear the handle is a
// stock object that belongs to the system.
HBRUSH TBrush::Handle() {
  if (!handle_) {
    if (style_ == bsClear) {
      handle_ = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      return handle_;  // stock objects are never deleted (DeleteObject ignores them)
    }
    if (style_ == bsSolid) {
      handle_ = CreateSolidBrush(ColorToRGB(color_));
    } else {
      // Indexed by the value of style_, so the order must follow TBrushStyle. bsSolid and bsClear
      // are handled above and never reach this table.
      static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      handle_ = CreateHatchBrush(hatches[static_cast<int>(style_)], ColorToRGB(color_));
    }
  }
  return handle_;
}
void TBrush::SetColor(TColor v) {
  // On a clear brush even the same colour goes through, because setting a colour also turns the
  // brush solid.
  if (color_ == v && style_ != bsClear) return;
  color_ = v;
  if (style_ == bsClear) style_ = bsSolid;
  Reset();
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (style_ == v) return;
  style_ = v;
  Reset();
  Changed();
}

// ---------------------------------------------------------------------------
TCanvas::TCanvas() {
  // Puts the DC's original font back and clears the flag, which makes the next RequiredState
  // select the handle built from the new properties. The pen and brush handlers below work the
  // same way. All three capture `this`, so a canvas must stay at its address.
  font_.OnChange = [this](TObject*) {
    if (fontSel_ && dc_) {
      SelectObject(dc_, oldFont_);
      fontSel_ = false;
    }
  };
  pen_.OnChange = [this](TObject*) {
    if (penSel_ && dc_) {
      SelectObject(dc_, oldPen_);
      penSel_ = false;
    }
  };
  brush_.OnChange = [this](TObject*) {
    if (brushSel_ && dc_) {
      SelectObject(dc_, oldBrush_);
      brushSel_ = false;
    }
  };
}

// The members are still alive here; their destructors then delete the handles after the DC has let
// go of them.
TCanvas::~TCanvas() { DeselectHandles(); }

// Asks CreateHandle for a DC when there is none yet. The result can still be null, which
// RequiredState turns into an exception.
HDC TCanvas::Handle() {
  if (!dc_) CreateHandle();
  return dc_;
}

// Borrows `dc` and frees neither the old nor the new one. The old DC gets its original objects
// back first, so it must still exist: detach the canvas before deleting a DC it holds.
void TCanvas::SetHandle(HDC dc) {
  if (dc_ == dc) return;
  DeselectHandles();
  dc_ = dc;
}

// A flag is true only while dc_ holds this canvas's object, and the matching old..._ handle is
// valid only then. Clearing the flags makes the next RequiredState select afresh.
void TCanvas::DeselectHandles() {
  if (!dc_) return;
  if (fontSel_) SelectObject(dc_, oldFont_);
  if (penSel_) SelectObject(dc_, oldPen_);
  if (brushSel_) SelectObject(dc_, oldBrush_);
  fontSel_ = penSel_ = brushSel_ = false;
}

// Readies the DC for a drawing call; the flags tell which of font, pen and brush it uses. Objects
// are selected once and stay selected until a change or a new DC, while colours and background
// mode are set every time, as they can change without a new selection. With all flags false it
// only makes sure there is a DC.
void TCanvas::RequiredState(bool font, bool pen, bool brush) {
  HDC dc = Handle();
  if (!dc) throw EInvalidOperation(L"Canvas does not allow drawing");
  if (font) {
    if (!fontSel_) {
      oldFont_ = SelectObject(dc, font_.Handle());
      fontSel_ = true;
    }
    SetTextColor(dc, ColorToRGB(font_.Color()));
  }
  if (pen && !penSel_) {
    oldPen_ = SelectObject(dc, pen_.Handle());
    penSel_ = true;
  }
  if (brush) {
    if (!brushSel_) {
      oldBrush_ = SelectObject(dc, brush_.Handle());
      brushSel_ = true;
    }
    SetBkColor(dc, ColorToRGB(brush_.Color()));
    // A clear brush lets text and the gaps of dashed lines show what lies beneath; any other style
    // fills them with the brush colour.
    SetBkMode(dc, brush_.Style() == bsClear ? TRANSPARENT : OPAQUE);
  }
}

void TCanvas::MoveTo(int x, int y) {
  RequiredState(false, true, false);
  MoveToEx(dc_, x, y, nullptr);
  penPos_ = {x, y};
}
void TCanvas::LineTo(int x, int y) {
  // The brush matters even for a line: its colour and mode decide how the gaps of a dashed pen are
  // painted.
  RequiredState(false, true, true);
  ::LineTo(dc_, x, y);
  penPos_ = {x, y};
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
  RequiredState(false, true, true);
  ::Rectangle(dc_, l, t, r, b);
}
void TCanvas::FillRect(const RECT& r) {
  RequiredState(false, false, true);
  ::FillRect(dc_, &r, brush_.Handle());
}
void TCanvas::FrameRect(const RECT& r) {
  RequiredState(false, false, true);
  ::FrameRect(dc_, &r, brush_.Handle());
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
  RequiredState(false, true, true);
  ::Ellipse(dc_, l, t, r, b);
}
void TCanvas::Polygon(const POINT* points, int count) {
  RequiredState(false, true, true);
  ::Polygon(dc_, points, count);
}
void TCanvas::TextOut(int x, int y, const String& text) {
  RequiredState(true, false, true);
  ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}
// Writes the text and moves the pen position to its right end: text 40 wide at x = 10 leaves it at
// x = 50, ready for the next piece.
void TCanvas::TextOutExact(int x, int y, const String& text) {
  RequiredState(true, false, true);
  SIZE size{};
  GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  MoveToEx(dc_, x + size.cx, y, nullptr);
  penPos_ = {x + size.cx, y};
}
// `r` is not const because DrawTextW writes the measured rectangle into it when `flags` has
// DT_CALCRECT; nothing is drawn then.
void TCanvas::TextRect(RECT& r, const String& text, uint32_t flags) {
  RequiredState(true, false, true);
  DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, flags);
}
void TCanvas::TextRect(const RECT& r, int x, int y, const String& text) {
  RequiredState(true, false, true);
  // The text is always clipped to `r`. Unless the brush is clear, the whole of `r` is filled with
  // the brush colour first, not just the cells behind the characters.
  ExtTextOutW(dc_, x, y, ETO_CLIPPED | (brush_.Style() != bsClear ? ETO_OPAQUE : 0), &r, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}
SIZE TCanvas::TextExtent(const String& text) {
  RequiredState(true, false, false);
  SIZE s{};
  GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &s);
  return s;
}
void TCanvas::Draw(int x, int y, TBitmap* bmp) {
  if (!bmp || bmp->Empty()) return;
  RequiredState(false, false, false);
  HDC src = bmp->Canvas()->Handle();
  // Per-pixel alpha comes first: a transparent 32-bit bitmap is blended and its TransparentColor
  // is not looked at. AC_SRC_ALPHA expects premultiplied colours, so half-transparent pure red is
  // stored with red near 128, not 255.
  if (bmp->Transparent && bmp->PixelFormat() == pf32bit) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc_, x, y, bmp->Width(), bmp->Height(), src, 0, 0, bmp->Width(), bmp->Height(), bf);
  } else if (bmp->Transparent && bmp->TransparentColor != clNone) {
    GdiTransparentBlt(dc_, x, y, bmp->Width(), bmp->Height(), src, 0, 0, bmp->Width(), bmp->Height(),
                      ColorToRGB(bmp->TransparentColor));
  } else {
    BitBlt(dc_, x, y, bmp->Width(), bmp->Height(), src, 0, 0, SRCCOPY);
  }
}
// Copies every pixel, whatever the bitmap's Transparent says. The HALFTONE mode stays set in the
// DC afterwards.
void TCanvas::StretchDraw(const RECT& r, TBitmap* bmp) {
  if (!bmp || bmp->Empty()) return;
  RequiredState(false, false, false);
  SetStretchBltMode(dc_, HALFTONE);
  StretchBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp->Canvas()->Handle(), 0, 0, bmp->Width(),
             bmp->Height(), SRCCOPY);
}
void TCanvas::CopyRect(const RECT& d, TCanvas* source, const RECT& s) {
  RequiredState(false, false, false);
  StretchBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, source->Handle(), s.left, s.top,
             s.right - s.left, s.bottom - s.top, SRCCOPY);
}
// GetPixel gives CLR_INVALID for a point outside the clip region, which is reported as clNone.
TColor TCanvas::Pixel(int x, int y) {
  COLORREF c = GetPixel(Handle(), x, y);
  return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}
void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixel(Handle(), x, y, ColorToRGB(c)); }
RECT TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return r;
}
void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}
// Counted down before the lock is released, so lockCount_ changes only while the lock is held.
void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}
bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

// ---------------------------------------------------------------------------
class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* owner) : owner_(owner) {}
  // Called by the bitmap before its DC goes away; the canvas takes its font, pen and brush out of
  // that DC and asks for a new one when next used.
  void Detach() { SetHandle(nullptr); }

 protected:
  // May run nested: Recreate ends by calling the canvas's Handle(), which comes back here with dc_
  // already made. The outer SetHandle then sees the same DC and does nothing.
  void CreateHandle() override {
    if (!owner_->dc_) owner_->Recreate();
    SetHandle(owner_->dc_);
  }

 private:
  TBitmap* owner_;
};

TBitmap::TBitmap(int width, int height, TPixelFormat format) : width_(width), height_(height), format_(format) {
  Recreate();
}

TBitmap::~TBitmap() {
  // The canvas goes first, while the DC it has objects selected into still exists.
  canvas_.reset();
  Release();
}

// Order matters: the canvas lets go of the DC, the DC lets go of the bitmap, and only then are
// both deleted, since GDI does not delete a bitmap that is selected into a DC. Does nothing
// harmful when the bitmap is already empty.
void TBitmap::Release() {
  if (canvas_) static_cast<TBitmapCanvas*>(canvas_.get())->Detach();
  if (dc_) {
    SelectObject(dc_, oldBmp_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
}

// Builds a new DIB section and DC from width_, height_ and format_, carries the old picture over
// and binds the canvas to the new DC. Callers that want a blank bitmap call Release first.
// Pointers got from ScanLine are no longer valid afterwards.
void TBitmap::Recreate() {
  // Keep the old picture where it overlaps the new size.
  HBITMAP old = bitmap_;
  HDC oldDc = dc_;
  HGDIOBJ oldSel = oldBmp_;
  int oldW = 0, oldH = 0;
  if (old) {
    BITMAP bm{};
    GetObjectW(old, sizeof bm, &bm);
    oldW = bm.bmWidth;
    oldH = bm.bmHeight;
  }
  if (canvas_) static_cast<TBitmapCanvas*>(canvas_.get())->Detach();
  bitmap_ = nullptr;
  dc_ = nullptr;
  bits_ = nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  // A DIB needs at least one pixel each way, so a zero size still gets a 1 by 1 bitmap while
  // width_ and height_ stay 0.
  bi.bmiHeader.biWidth = std::max(width_, 1);
  // The negative height makes the DIB top-down, with row 0 first in memory, as ScanLine counts on.
  bi.bmiHeader.biHeight = -std::max(height_, 1);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = format_ == pf32bit ? 32 : 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) throw EOutOfMemory(L"Out of system resources");
  bits_ = static_cast<uint8_t*>(bits);
  std::memset(bits_, 0, static_cast<size_t>(BytesPerLine()) * std::max(height_, 1));
  dc_ = CreateCompatibleDC(nullptr);
  oldBmp_ = SelectObject(dc_, bitmap_);
  if (oldDc) {
    // Going from 100 by 50 to 80 by 60 copies 80 by 50; the ten new rows keep the zeros from
    // above. BitBlt also converts between 24 and 32 bits.
    BitBlt(dc_, 0, 0, std::min(oldW, width_), std::min(oldH, height_), oldDc, 0, 0, SRCCOPY);
    SelectObject(oldDc, oldSel);
    DeleteDC(oldDc);
  }
  if (old) DeleteObject(old);
  if (canvas_) canvas_->Handle();
}

void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_ && bitmap_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Recreate();
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
  if (f == format_ && bitmap_) return;
  format_ = f;
  Recreate();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
  return canvas_.get();
}

// Rows of a DIB are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4, so
// 16 bytes instead of 15.
int TBitmap::BytesPerLine() const {
  int bpp = format_ == pf32bit ? 32 : 24;
  return ((std::max(width_, 1) * bpp + 31) / 32) * 4;
}

uint8_t* TBitmap::ScanLine(int row) {
  if (!bitmap_) Recreate();
  if (row < 0 || row >= height_) throw ERangeError();
  // GDI may still hold drawing calls in its batch; they must reach the bitmap before its memory is
  // touched directly.
  GdiFlush();
  return bits_ + static_cast<size_t>(row) * BytesPerLine();
}

void TBitmap::Assign(TBitmap* s) {
  if (s == this) return;
  format_ = s->format_;
  width_ = s->width_;
  height_ = s->height_;
  // Released first so that Recreate finds no old picture to carry over. Format and size are
  // already equal, so both bitmaps have the same row length and the bits can be copied in one
  // block.
  Release();
  Recreate();
  if (s->bitmap_) std::memcpy(bits_, s->bits_, static_cast<size_t>(BytesPerLine()) * std::max(height_, 1));
  Transparent = s->Transparent;
  TransparentColor = s->TransparentColor;
}

// Copies the picture and leaves `bmp` with the caller. The pixel format of this bitmap is kept.
// `bmp` must not be selected into another DC, as GDI allows a bitmap in only one at a time.
void TBitmap::LoadFromHandle(HBITMAP bmp) {
  BITMAP bm{};
  if (!GetObjectW(bmp, sizeof bm, &bm)) throw EInvalidGraphic(LoadStr(SInvalidBitmap));
  width_ = bm.bmWidth;
  height_ = std::abs(bm.bmHeight);
  Release();
  Recreate();
  const TMemoryDC src;
  const TSelectedObject selected(src, bmp);
  BitBlt(dc_, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
}

void TBitmap::LoadFromResourceName(HINSTANCE inst, const wchar_t* name) {
  const TOwnedBitmap bmp(static_cast<HBITMAP>(LoadImageW(inst, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!bmp) RaiseLastOSError();
  LoadFromHandle(bmp);
}

// ---------------------------------------------------------------------------
TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}
void TChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

TImageList::TImageList(int width, int height) : TImageList(nullptr, width, height) {}
TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height) {
  list_ = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4);
}
TImageList::~TImageList() {
  Destroying();
  // Links may outlive the list; without this their destructors would unregister from a list that
  // is gone.
  for (TChangeLink* l : links_) l->sender_ = nullptr;
  links_.clear();
  if (list_) ImageList_Destroy(list_);
}
// The old list is destroyed with its images, so after a real change of size they have to be added
// again.
void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  if (list_) ImageList_Destroy(list_);
  width_ = width;
  height_ = height;
  list_ = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4);
  Change();
}
// A link belongs to one list at a time: it is taken off its former list first, and registering it
// twice adds it once.
void TImageList::RegisterChanges(TChangeLink* link) {
  if (!link) return;
  if (link->sender_ && link->sender_ != this) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}
void TImageList::UnRegisterChanges(TChangeLink* link) {
  if (!link) return;
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  if (link->sender_ == this) link->sender_ = nullptr;
}
void TImageList::Change() {
  // Walks a copy, because a handler may register or remove links. The second look at links_ skips
  // a link removed meanwhile, which may already be destroyed.
  for (TChangeLink* l : std::vector<TChangeLink*>(links_))
    if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->Change();
  if (OnChange) OnChange(this);
}
int TImageList::Count() const { return ImageList_GetImageCount(list_); }
// Cuts the strip into images as wide as the list's and returns the index of the first, or -1 on
// failure: a strip 64 wide in a 16-wide list holding 3 images adds four and returns 3.
int TImageList::AddMasked(TBitmap* strip, TColor mask) {
  TBitmap copy;
  copy.SetPixelFormat(pf24bit);  // the mask colour needs opaque pixels
  copy.SetSize(strip->Width(), strip->Height());
  copy.Canvas()->Draw(0, 0, strip);
  // With clNone the bottom left pixel of the strip names the mask colour.
  COLORREF m = mask == clNone ? GetPixel(copy.Canvas()->Handle(), 0, strip->Height() - 1) : ColorToRGB(mask);
  // ImageList_AddMasked needs the bitmap outside any DC.
  TOwnedBitmap ddb;
  {
    const TScreenDC dc;
    const TMemoryDC mem(dc);
    ddb.Reset(CreateCompatibleBitmap(dc, copy.Width(), copy.Height()));
    TSelectedObject selected(mem, ddb);
    BitBlt(mem, 0, 0, copy.Width(), copy.Height(), copy.Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  int first = ImageList_AddMasked(list_, ddb, m);
  Change();
  return first;
}
void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  // Lives until the end of the call, so the DC has its own colours back after the drawing. A
  // disabled image is blended half and half with the button face colour.
  TImageTypeColors colors(canvas->Handle(), this);
  ImageList_DrawEx(list_, index, canvas->Handle(), x, y, 0, 0, CLR_NONE, enabled ? CLR_NONE : GetSysColor(COLOR_BTNFACE),
                   (enabled ? ILD_TRANSPARENT : (ILD_TRANSPARENT | ILD_BLEND50)) | ImageTypeStyle());
}
void TImageList::SetImageType(TImageType value) {
  if (value == imageType_) return;
  imageType_ = value;
  Change();
}
UINT TImageList::ImageTypeStyle() const { return imageType_ == itMask ? ILD_MASK : 0; }

// Sets black on white for drawing masks and remembers the former colours. For a null list or
// another image type dc_ is not set, and the destructor then leaves the DC alone.
TImageTypeColors::TImageTypeColors(HDC dc, const TImageList* list) {
  if (!list || list->ImageType() != itMask) return;
  dc_ = dc;
  text_ = SetTextColor(dc, RGB(0, 0, 0));
  back_ = SetBkColor(dc, RGB(255, 255, 255));
}
TImageTypeColors::~TImageTypeColors() {
  if (!dc_) return;
  SetTextColor(dc_, text_);
  SetBkColor(dc_, back_);
}
void TImageList::Clear() {
  ImageList_RemoveAll(list_);
  Change();
}

int FontTextHeight(TFont* font) {
  const TScreenDC dc;
  // Declared after `dc`, so the font is taken out before the DC is released. The result is ascent
  // plus descent, without the external leading between lines.
  TSelectedObject selected(dc, font->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}
