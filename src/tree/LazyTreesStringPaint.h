#pragma once
// The string tree's part of painting a cell (its DoPaintNode): the normal
// text shortened with an ellipsis or wrapped, the static text after it,
// the text colours, and the font metrics taken at WM_SETFONT. The row and
// cell painting around it is the tree window's. Also the text measuring a
// window host answers the model with.
#include <windows.h>

#include "gui/Graphics.h"
#include "tree/LazyTreesStringTree.h"

// Options of the painting of one cell (bit = ordinal).
enum class TLTInternalPaintOption : uint8_t {
  poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines, poMainOnly,
  poSelectedOnly, poUnbuffered
};
using enum TLTInternalPaintOption;
using TLTInternalPaintOptions = TEnumSet<TLTInternalPaintOption, uint16_t>;

enum class TLTImageRole : uint8_t { irNormal, irState, irCheck, irOverlay };
using enum TLTImageRole;

struct TLTCellImage {
  int32_t Index = -1;
  int32_t XPos = 0, YPos = 0;
  bool Ghosted = false;
  TImageList* Images = nullptr;
};

// The record every step of painting a cell shares.
struct TLTPaintInfo {
  TCanvas* Canvas = nullptr;
  TLTInternalPaintOptions PaintOptions;
  PLazyNode Node = nullptr;
  TColumnIndex Column = ColumnNone;
  TColumnPosition Position = 0;
  RECT CellRect{};     // in row coordinates
  RECT ContentRect{};  // what is left for content
  int32_t NodeWidth = 0;
  TAlignment Alignment = taLeftJustify, CaptionAlignment = taLeftJustify;
  TBiDiMode BidiMode = bdLeftToRight;
  POINT BrushOrigin{};
  TLTCellImage ImageInfo[4];
};

// Routes a canvas font's change notification to a flag while it lives (and
// still to the handler the font had).
class TFontChangeHook {
 public:
  TFontChangeHook(TCanvas* canvas, bool& flag);
  ~TFontChangeHook();
  TFontChangeHook(const TFontChangeHook&) = delete;
  TFontChangeHook& operator=(const TFontChangeHook&) = delete;

 private:
  TFont* font_;
  TNotifyEvent previous_;
};

// What the text painting needs of the tree window.
class TStringTreePaintHost {
 public:
  virtual ~TStringTreePaintHost() = default;
  virtual TFont* Font() = 0;  // the tree's font
  virtual TColor NodeFontColor() { return Font()->Color(); }
  virtual TColor DisabledColor() { return clBtnShadow; }
  virtual TColor HotColor() { return clWindowText; }
  virtual TColor SelectionTextColor() { return clHighlightText; }
  virtual bool Enabled() { return true; }
  virtual bool Focused() { return false; }
  // The last drop mode of a drag over the tree was "on the node".
  virtual bool DropModeOnNode() { return false; }
};

class TStringTreeCellPainter {
 public:
  TStringTreeCellPainter(TLazyStringTreeCore& tree, TStringTreePaintHost& host) : tree_(tree), host_(host) {}
  virtual ~TStringTreeCellPainter() = default;

  void DoPaintNode(TLTPaintInfo& info);
  virtual void PaintNormalText(TLTPaintInfo& info, String text);
  virtual void PaintStaticText(const TLTPaintInfo& info, const String& text);
  // OnDrawText, then DrawTextW unless the handler drew the text itself.
  virtual void DoDrawText(TLTPaintInfo& info, const String& text, RECT cellRect, UINT drawFormat);
  // WM_SETFONT: text height and the width of "..." in the new font.
  void FontChanged(HFONT font);

 private:
  void SetupCellTextFont(TLTPaintInfo& info);
  void DisabledColorRule(TLTPaintInfo& info);
  TLazyStringTreeCore& tree_;
  TStringTreePaintHost& host_;
  bool fontChanged_ = false;
};

// Measuring on a canvas as the model asks its host to (the canvas's font
// selected first).
TTreeSize CanvasTextExtent(TCanvas* canvas, std::wstring_view text);
int CanvasTextHeight(TCanvas* canvas);
void CanvasCalcTextRect(TCanvas* canvas, std::wstring_view text, TTreeRect& r, uint32_t format);
