#pragma once
// Colours, fonts, pens, brushes, canvases, bitmaps and image lists over GDI.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/Components.h"
#include "rtl/Classes.h"

// Red in the lowest byte, green, blue; a negative value with the high byte
// 0xFF names a system colour (the low byte is the COLOR_ index).
using TColor = int32_t;
constexpr TColor clSystemColor = static_cast<int32_t>(0xFF000000);
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR, clBackground = clSystemColor | COLOR_BACKGROUND,
                 clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION,
                 clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION, clMenu = clSystemColor | COLOR_MENU,
                 clWindow = clSystemColor | COLOR_WINDOW, clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
                 clMenuText = clSystemColor | COLOR_MENUTEXT, clWindowText = clSystemColor | COLOR_WINDOWTEXT,
                 clCaptionText = clSystemColor | COLOR_CAPTIONTEXT,
                 clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER,
                 clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER,
                 clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE, clHighlight = clSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT, clBtnFace = clSystemColor | COLOR_BTNFACE,
                 clBtnShadow = clSystemColor | COLOR_BTNSHADOW, clGrayText = clSystemColor | COLOR_GRAYTEXT,
                 clBtnText = clSystemColor | COLOR_BTNTEXT,
                 clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT,
                 clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT, cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW,
                 cl3DLight = clSystemColor | COLOR_3DLIGHT, clInfoText = clSystemColor | COLOR_INFOTEXT,
                 clInfoBk = clSystemColor | COLOR_INFOBK, clHotLight = clSystemColor | COLOR_HOTLIGHT;

// The RGB value of a colour (system colours resolved); clNone gives black.
COLORREF ColorToRGB(TColor color);
// The screen's pixels per inch, as a screen DC reports them: fixed while the
// program runs, read once.
int ScreenPixelsPerInch();
// Tells new fonts that the system's message font may have changed (they
// start from it, read once until then).
void SystemFontsChanged();

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint32_t;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
using enum TFontPitch;
enum class TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };
using enum TFontQuality;

// Base of the GDI objects: OnChange fires after every change.
class TGraphicsObject : public TObject {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed();
};

class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  void Assign(const TFont& source);
  HFONT Handle();
  // Takes the attributes of an existing GDI font.
  void SetHandle(HFONT font);

  const String& Name() const { return name_; }
  void SetName(const String& v);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return height_; }
  void SetHeight(int v);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  uint8_t Charset() const { return charset_; }
  void SetCharset(uint8_t v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  TFontQuality Quality() const { return quality_; }
  void SetQuality(TFontQuality v);
  int Orientation() const { return orientation_; }
  void SetOrientation(int v);
  int PixelsPerInch = 96;

  bool SameAs(const TFont& other) const;

 private:
  void Reset();
  String name_ = L"Tahoma";
  int height_ = -11;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  uint8_t charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
  TFontQuality quality_ = fqDefault;
  int orientation_ = 0;
  HFONT handle_ = nullptr;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
using enum TPenStyle;

class TPen : public TGraphicsObject {
 public:
  ~TPen() override;
  void Assign(const TPen& source);
  HPEN Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle v);

 private:
  void Reset();
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  HPEN handle_ = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
using enum TBrushStyle;

class TBrush : public TGraphicsObject {
 public:
  ~TBrush() override;
  void Assign(const TBrush& source);
  HBRUSH Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle v);

 private:
  void Reset();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  HBRUSH handle_ = nullptr;
};

// Text output flags of TextRect.
enum TTextFormatFlag : uint32_t {
  tfBottom = DT_BOTTOM, tfCalcRect = DT_CALCRECT, tfCenter = DT_CENTER, tfEndEllipsis = DT_END_ELLIPSIS,
  tfLeft = DT_LEFT, tfNoPrefix = DT_NOPREFIX, tfRight = DT_RIGHT, tfSingleLine = DT_SINGLELINE,
  tfTop = DT_TOP, tfVerticalCenter = DT_VCENTER, tfWordBreak = DT_WORDBREAK, tfExpandTabs = DT_EXPANDTABS,
  tfPathEllipsis = DT_PATH_ELLIPSIS, tfHidePrefix = DT_HIDEPREFIX, tfRtlReading = DT_RTLREADING
};

// Drawing surface over a device context. Font, pen and brush are selected
// into the DC when it is used; Lock serialises use between threads.
class TCanvas : public TObject {
 public:
  TCanvas();
  ~TCanvas() override;
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }

  TFont* Font() { return &font_; }
  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  POINT PenPos() const { return penPos_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void FillRect(const RECT& r);
  void FrameRect(const RECT& r);
  void Ellipse(int l, int t, int r, int b);
  void Polygon(const POINT* points, int count);
  // Virtual so that a device can watch what is drawn on it (a print preview, a test).
  virtual void TextOut(int x, int y, const String& text);
  // Draws where TextOut would, without clipping or spacing, and leaves the
  // pen at the end of the text.
  void TextOutExact(int x, int y, const String& text);
  void TextRect(RECT& r, const String& text, uint32_t flags);
  void TextRect(const RECT& r, int x, int y, const String& text);
  SIZE TextExtent(const String& text);
  int TextWidth(const String& text) { return TextExtent(text).cx; }
  int TextHeight(const String& text) { return TextExtent(text).cy; }
  void Draw(int x, int y, class TBitmap* bitmap);
  void StretchDraw(const RECT& r, class TBitmap* bitmap);
  void CopyRect(const RECT& dest, TCanvas* source, const RECT& src);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor c);
  RECT ClipRect();

  // Selects the font, pen and brush into the DC, for drawing with the
  // system's calls on Handle().
  void SelectObjects() { RequiredState(true, true, true); }
  // Puts the DC's own objects back (before the DC's state is restored by
  // other means, such as RestoreDC); the next drawing selects them again.
  void Refresh() { DeselectHandles(); }

  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return lockCount_; }

  TNotifyEvent OnChange;

 protected:
  virtual void CreateHandle() {}
  void RequiredState(bool font, bool pen, bool brush);
  void DeselectHandles();
  HDC dc_ = nullptr;

 private:
  TFont font_;
  TPen pen_;
  TBrush brush_;
  POINT penPos_{};
  HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
  bool fontSel_ = false, penSel_ = false, brushSel_ = false;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

enum class TPixelFormat { pf24bit, pf32bit };
using enum TPixelFormat;

// A device-independent bitmap (top-down DIB section) with a canvas on a
// memory DC; ScanLine gives direct access to the rows.
class TBitmap : public TObject {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat format = pf32bit);
  ~TBitmap() override;
  void SetSize(int width, int height);
  void SetPixelFormat(TPixelFormat f);
  TPixelFormat PixelFormat() const { return format_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  HBITMAP Handle() const { return bitmap_; }
  TCanvas* Canvas();
  uint8_t* ScanLine(int row);
  int BytesPerLine() const;
  void Assign(TBitmap* source);
  // Copies a device-dependent or DIB bitmap handle (not taken over).
  void LoadFromHandle(HBITMAP bmp);
  // A bitmap resource of a module.
  void LoadFromResourceName(HINSTANCE inst, const wchar_t* name);
  // Alpha-premultiplied pixels for AlphaBlend.
  bool Transparent = false;
  TColor TransparentColor = clNone;

 private:
  void Recreate();
  void Release();
  class TBitmapCanvas;
  int width_ = 0, height_ = 0;
  TPixelFormat format_ = pf32bit;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ oldBmp_ = nullptr;
  uint8_t* bits_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
};

// A bitmap handle that holds no readable bitmap.
KOV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

class TImageList;

// What a list draws of its images: the pictures, or their masks (each
// image's opaque pixels in black, its transparent ones left untouched).
enum class TImageType : uint8_t { itImage, itMask };
using enum TImageType;

// ---- Image-list change links (toolbar items, trees) ----
// A client's subscription to changes of one image list; freeing the link
// unsubscribes it.
class TChangeLink : public TObject {
 public:
  ~TChangeLink() override;
  TImageList* Sender() const { return sender_; }
  // Fired with the image list after it changed.
  TNotifyEvent OnChange;
  virtual void Change();

 private:
  friend class TImageList;
  TImageList* sender_ = nullptr;
};

// Same-size images, masked, in one system image list. A component, so that
// clients hear of its freeing; it tells its change links of every change.
class TImageList : public TComponent {
 public:
  TImageList(int width = 16, int height = 16);
  explicit TImageList(TComponent* owner, int width = 16, int height = 16);
  ~TImageList() override;
  HIMAGELIST Handle() const { return list_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // New image size; the images are dropped.
  void SetSize(int width, int height);
  int Count() const;
  // Adds a strip of images side by side; pixels of `mask` colour are
  // transparent (clNone: the strip's bottom-left pixel).
  int AddMasked(TBitmap* strip, TColor mask);
  virtual void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void Clear();
  TImageType ImageType() const { return imageType_; }
  // A change redraws the list's clients (its change links hear of it).
  void SetImageType(TImageType value);
  // The drawing flags the type adds to a caller's own (ILD_MASK for masks).
  UINT ImageTypeStyle() const;

  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);
  // Tells every change link (and OnChange) that the images changed.
  virtual void Change();
  TNotifyEvent OnChange;

 private:
  int width_, height_;
  HIMAGELIST list_ = nullptr;
  TImageType imageType_ = itImage;
  std::vector<TChangeLink*> links_;
};

// A mask comes out of a monochrome bitmap in the DC's text colour: a
// mask-type list draws in black on white for the guard's life, whatever
// text was drawn before.
class TImageTypeColors {
 public:
  TImageTypeColors(HDC dc, const TImageList* list);
  ~TImageTypeColors();
  TImageTypeColors(const TImageTypeColors&) = delete;
  TImageTypeColors& operator=(const TImageTypeColors&) = delete;

 private:
  HDC dc_ = nullptr;
  COLORREF text_ = 0, back_ = 0;
};

// A shared screen DC for measuring (released at once).
int FontTextHeight(TFont* font);
