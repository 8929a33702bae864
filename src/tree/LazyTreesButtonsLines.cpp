// The expand buttons and the tree lines of a row: the six button bitmaps,
// built again when what they depend on changes, and the line brush.
#include <windows.h>

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "gui/StyleServices.h"
#include "gui/GdiGuards.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesSolidFill.h"
#include "tree/LazyTreesWindow.h"

namespace {
// A framed square (filled or hollow) with a minus, and a plus when asked.
void DrawRectangleButton(TBitmap& bitmap, COLORREF frame, const TColor* fill, COLORREF stroke, bool plus) {
  HDC dc = bitmap.Canvas()->Handle();
  const int w = bitmap.Width(), h = bitmap.Height();
  const TOwnedPen framePen = SolidPen(1, frame), strokePen = SolidPen(1, stroke);
  {
    // A null fill selects the hollow brush, so the inside keeps the bitmap's transparent colour.
    // The block ends the use of the frame pen and the brush before the stroke pen is selected.
    const TOwnedBrush fillBrush(fill ? CreateSolidBrush(ColorToRGB(*fill)) : nullptr);
    TSelectedObject pen(dc, framePen);
    TSelectedObject brush(dc, fill ? fillBrush.Handle() : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    Rectangle(dc, 0, 0, w, h);
  }
  TSelectedObject pen(dc, strokePen);
  // The signs are placed from the width alone, which fits the square buttons drawn here. In a 9
  // pixel button mid is 4 and LineTo leaves out its end point, so the stroke covers 2 to 6, one
  // pixel clear of the frame on both sides.
  const int mid = w / 2;
  MoveToEx(dc, 2, mid, nullptr);
  LineTo(dc, w - 2, mid);
  if (plus) {
    MoveToEx(dc, mid, 2, nullptr);
    LineTo(dc, mid, w - 2);
  }
}

void DrawTriangleButton(TBitmap& bitmap, bool plus) {
  HDC dc = bitmap.Canvas()->Handle();
  // The points are fixed for a 9 x 9 button: the first triangle points down for an open node, the
  // second right for a closed one.
  const POINT minus[3] = {{0, 2}, {8, 2}, {4, 6}};
  const POINT closed[3] = {{2, 0}, {6, 4}, {2, 8}};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, plus ? closed : minus, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// The transparent colour goes with the pixels, because the copy's background is the source's fill
// and would show otherwise.
void CopyButton(TBitmap& target, TBitmap& source) {
  target.SetSize(source.Width(), source.Height());
  BitBlt(target.Canvas()->Handle(), 0, 0, source.Width(), source.Height(), source.Canvas()->Handle(), 0, 0, SRCCOPY);
  target.Transparent = source.Transparent;
  target.TransparentColor = source.TransparentColor;
}

// What a button bitmap is filled with, its transparent colour.
TColor ButtonFillColor(TBaseLazyTree& tree) {
  TLazyTreeCore& core = tree.Core();
  if (!(VistaOrLater && core.HasState(tsUseThemes) && core.PaintOptions().Contains(toUseExplorerTheme)) &&
      !IsCustomStyleActive())
    return clFuchsia;
  // Themed and styled glyphs are drawn over the main column's colour, so
  // their soft edges blend into it.
  const TColumnIndex main = tree.Header().UseColumns() ? tree.Header().MainColumn() : ColumnNone;
  // A main column that is missing or takes its parent's colour gives the tree's background.
  return main >= 0 && !tree.Header().Columns()[main].Options().Contains(coParentColor)
             ? static_cast<TColor>(tree.Header().Columns()[main].Color())
             : tree.Colors.BackGroundColor();
}
}  // namespace

// ---------------------------------------------------------------------------
// Button bitmaps and the line brush

void TBaseLazyTree::FillButtonBitmap(TBitmap& bitmap) {
  const TColor fill = ButtonFillColor(*this);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(ButtonWidth, ButtonHeight);
  bitmap.Transparent = true;
  bitmap.TransparentColor = fill;
  // Every pixel starts transparent, so what a glyph does not cover vanishes when the button is
  // drawn.
  FillSolid(bitmap.Canvas()->Handle(), {0, 0, ButtonWidth, ButtonHeight}, fill);
}

// Builds the buttons from the first source that applies: the custom style, the owner's event, the
// theme, or the tree's own drawing. The style branch clears needButtons so that the general one is
// passed over; the lines are built independently of both. New bitmaps replace the old ones, so a
// pointer from ButtonBitmap does not outlast a build.
void TBaseLazyTree::BuildButtonAndLineImages(bool needButtons, bool needLines) {
  if (needButtons && IsCustomStyleActive() && (StyleElements & seClient)) {
    // The style's closed and opened glyphs.
    ButtonWidth = ButtonHeight = 11;
    for (auto* b : {&plusBM_, &minusBM_, &hotPlusBM_, &hotMinusBM_, &selectedHotPlusBM_, &selectedHotMinusBM_}) {
      *b = std::make_unique<TBitmap>();
      FillButtonBitmap(**b);
    }
    const RECT r{0, 0, ButtonWidth, ButtonHeight};
    StyleServices()->DrawElement(plusBM_->Canvas()->Handle(), GetElementDetails(ttGlyphClosed), r);
    StyleServices()->DrawElement(minusBM_->Canvas()->Handle(), GetElementDetails(ttGlyphOpened), r);
    CopyButton(*hotPlusBM_, *plusBM_);
    CopyButton(*selectedHotPlusBM_, *plusBM_);
    CopyButton(*hotMinusBM_, *minusBM_);
    CopyButton(*selectedHotMinusBM_, *minusBM_);
    // Comes last, so the owner gets the style's glyphs to change; in the general branch below it
    // gets bitmaps holding only the fill.
    if (OnPrepareButtonBitmaps) {
      TTreeSize s{ButtonWidth, ButtonHeight};
      OnPrepareButtonBitmaps(this, plusBM_.get(), hotPlusBM_.get(), selectedHotPlusBM_.get(), minusBM_.get(),
                             hotMinusBM_.get(), selectedHotMinusBM_.get(), s);
    }
    needButtons = false;
  }
  if (needButtons) {
    SIZE size{9, 9};
    HTHEME theme = nullptr;
    if (core_->HasState(tsUseThemes) && TWinControl::HandleAllocated()) {
      theme = OpenThemeData(handle_, L"TREEVIEW");
      SIZE themed{};
      // The theme's size counts only from 1 to 100 pixels each way; a failed call or a size beyond
      // that leaves 9 x 9.
      if (theme && SUCCEEDED(GetThemePartSize(theme, nullptr, TVP_GLYPH, GLPS_OPENED, nullptr, TS_TRUE, &themed)) &&
          themed.cx > 0 && themed.cy > 0 && themed.cx <= 100 && themed.cy <= 100)
        size = themed;
    }
    ButtonWidth = size.cx;
    ButtonHeight = size.cy;
    for (auto* b : {&plusBM_, &minusBM_, &hotPlusBM_, &hotMinusBM_, &selectedHotPlusBM_, &selectedHotMinusBM_}) {
      *b = std::make_unique<TBitmap>();
      FillButtonBitmap(**b);
    }
    // The event takes the place of all drawing below, hot copies included, so the owner has to
    // paint all six bitmaps.
    if (OnPrepareButtonBitmaps) {
      TTreeSize s{ButtonWidth, ButtonHeight};
      OnPrepareButtonBitmaps(this, plusBM_.get(), hotPlusBM_.get(), selectedHotPlusBM_.get(), minusBM_.get(),
                             hotMinusBM_.get(), selectedHotMinusBM_.get(), s);
      ButtonWidth = s.cx;
      ButtonHeight = s.cy;
    } else if (theme) {
      RECT r{0, 0, ButtonWidth, ButtonHeight};
      DrawThemeBackground(theme, plusBM_->Canvas()->Handle(), TVP_GLYPH, GLPS_CLOSED, &r, nullptr);
      DrawThemeBackground(theme, minusBM_->Canvas()->Handle(), TVP_GLYPH, GLPS_OPENED, &r, nullptr);
      // Hot glyphs are asked of the theme only in the explorer look; otherwise the plain glyph is
      // repeated.
      if (core_->HasState(tsUseExplorerTheme)) {
        for (TBitmap* b : {hotPlusBM_.get(), selectedHotPlusBM_.get()})
          DrawThemeBackground(theme, b->Canvas()->Handle(), TVP_HOTGLYPH, GLPS_CLOSED, &r, nullptr);
        for (TBitmap* b : {hotMinusBM_.get(), selectedHotMinusBM_.get()})
          DrawThemeBackground(theme, b->Canvas()->Handle(), TVP_HOTGLYPH, GLPS_OPENED, &r, nullptr);
      } else {
        CopyButton(*hotPlusBM_, *plusBM_);
        CopyButton(*selectedHotPlusBM_, *plusBM_);
        CopyButton(*hotMinusBM_, *minusBM_);
        CopyButton(*selectedHotMinusBM_, *minusBM_);
      }
    } else {
      if (!core_->HasState(tsUseExplorerTheme)) {
        if (ButtonStyle == bsTriangle) {
          DrawTriangleButton(*minusBM_, false);
          DrawTriangleButton(*plusBM_, true);
        } else if (ButtonFillMode == fmShaded) {
          for (auto [b, name, plus] : {std::tuple{minusBM_.get(), L"LT_XPBUTTONMINUS", false},
                                       std::tuple{plusBM_.get(), L"LT_XPBUTTONPLUS", true}}) {
            // Kept across the load and set again after it, so a loaded picture and the drawn
            // fallback use the same transparent colour.
            const TColor transparent = b->TransparentColor;
            try {
              b->LoadFromResourceName(TreeResourceModule(), name);
            } catch (const Exception&) {
              // A module without the pictures still gets buttons.
              const TColor window = clWindow;
              FillButtonBitmap(*b);
              DrawRectangleButton(*b, ColorToRGB(Colors.TreeLineColor), &window,
                                  ColorToRGB(TControl::Font()->Color()), plus);
            }
            b->Transparent = true;
            b->TransparentColor = transparent;
          }
        } else {
          const TColor window = clWindow;
          const TColor background = Colors.BackGroundColor();
          // Null means hollow: any other fill mode leaves the inside transparent. The pointers
          // name locals that live until both buttons are drawn.
          const TColor* fill = ButtonFillMode == fmTreeColor     ? &background
                               : ButtonFillMode == fmWindowColor ? &window
                                                                 : nullptr;
          const COLORREF frame = ColorToRGB(Colors.TreeLineColor), stroke = ColorToRGB(TControl::Font()->Color());
          DrawRectangleButton(*minusBM_, frame, fill, stroke, false);
          DrawRectangleButton(*plusBM_, frame, fill, stroke, true);
        }
      }
      CopyButton(*hotPlusBM_, *plusBM_);
      CopyButton(*selectedHotPlusBM_, *plusBM_);
      CopyButton(*hotMinusBM_, *minusBM_);
      CopyButton(*selectedHotMinusBM_, *minusBM_);
    }
    if (theme) CloseThemeData(theme);
  }
  if (needLines) {
    // A custom style starts from the dotted bits, which stay if there is no handler or it changes
    // nothing.
    TLTLineStyleBits bits = LineStyle == lsSolid ? SolidLineBits() : DottedLineBits();
    if (LineStyle == lsCustomStyle && OnGetLineStyle) OnGetLineStyle(this, bits);
    lineBits_ = bits;
    // Monochrome rows are word-aligned: one word per row, the low byte the pixels.
    const TOwnedBitmap pattern(CreateBitmap(8, 8, 1, 1, bits.data()));
    // A monochrome brush takes its colours from the DC when used: 0 bits get the text colour, 1
    // bits the background colour. The lines can therefore change colour without a new brush, and
    // the line key holds no colour.
    dottedBrush_.Reset(CreatePatternBrush(pattern));
  }
}

// Compares what the images depend on with what they were last built from, and builds only the half
// that differs or is still missing. Anything new that the build reads has to join a key, or the
// old images stay. Colours enter as resolved RGB values, so a changed system colour counts; of the
// events only their presence does, so a handler that draws differently later is not noticed.
void TBaseLazyTree::EnsureButtonAndLineImages() {
  const std::vector<int64_t> buttons{static_cast<int>(ButtonStyle.Value()),
                                     static_cast<int>(ButtonFillMode.Value()),
                                     ColorToRGB(Colors.TreeLineColor),
                                     ColorToRGB(Colors.BackGroundColor()),
                                     ColorToRGB(clWindow),
                                     ColorToRGB(TControl::Font()->Color()),
                                     core_->HasState(tsUseThemes),
                                     core_->HasState(tsUseExplorerTheme),
                                     static_cast<bool>(OnPrepareButtonBitmaps),
                                     TWinControl::HandleAllocated(),
                                     // A style's glyphs, and the main column they stand on.
                                     reinterpret_cast<intptr_t>(IsCustomStyleActive() ? StyleServices() : nullptr),
                                     StyleElements & seClient,
                                     ColorToRGB(ButtonFillColor(*this))};
  const std::vector<int64_t> lines{static_cast<int>(LineStyle.Value()), static_cast<bool>(OnGetLineStyle)};
  const bool needButtons = buttons != buttonKey_ || !plusBM_, needLines = lines != lineKey_ || !dottedBrush_.Handle();
  if (!needButtons && !needLines) return;
  buttonKey_ = buttons;
  lineKey_ = lines;
  BuildButtonAndLineImages(needButtons, needLines);
}

void TBaseLazyTree::PaintOptionsChanged(TLTPaintOptions toBeSet, TLTPaintOptions toBeCleared) {
  if (!TWinControl::HandleAllocated()) return;
  const TLTPaintOptions changed = toBeSet + toBeCleared;
  // With a custom style active any option change goes on to the redraw, though the window theme is
  // applied only for the two theme options.
  if (IsLoading() ||
      !(changed.Contains(toThemeAware) || changed.Contains(toUseExplorerTheme) || IsCustomStyleActive()))
    return;
  // Visual styles and the explorer look (LazyTreesWindowFrame.cpp).
  if (changed.Contains(toThemeAware) || changed.Contains(toUseExplorerTheme)) ApplyWindowTheme();
  // The buttons follow on the next paint (their inputs changed).
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_VALIDATE | RDW_FRAME);
}

// selectedHot counts only together with hot, so a selected node whose button is not hot gets the
// plain bitmap.
TBitmap* TBaseLazyTree::ButtonBitmap(bool expanded, bool hot, bool selectedHot) {
  if (expanded) return hot ? (selectedHot ? selectedHotMinusBM_ : hotMinusBM_).get() : minusBM_.get();
  return hot ? (selectedHot ? selectedHotPlusBM_ : hotPlusBM_).get() : plusBM_.get();
}

void TBaseLazyTree::DrawExpandButton(HDC dc, PLazyNode node, int x, int y) {
  const bool expanded = node->States.Contains(vsExpanded);
  const bool hot = node == core_->CurrentHotNode() && hotButtonHit_;
  // The explorer look draws straight from the theme each time, so the glyph blends with what the
  // row already shows. If the theme cannot be opened, the bitmaps take over.
  if (core_->HasState(tsUseExplorerTheme) && !IsCustomStyleActive()) {
    if (HTHEME theme = OpenThemeData(handle_, L"TREEVIEW")) {
      RECT r{x, y, x + ButtonWidth, y + ButtonHeight};
      DrawThemeBackground(theme, dc, hot ? TVP_HOTGLYPH : TVP_GLYPH, expanded ? GLPS_OPENED : GLPS_CLOSED, &r,
                          nullptr);
      CloseThemeData(theme);
      return;
    }
  }
  TBitmap* b = ButtonBitmap(expanded, hot, core_->Selected(node));
  if (!b || b->Empty()) return;
  HDC source = b->Canvas()->Handle();
  if (b->Transparent)
    GdiTransparentBlt(dc, x, y, b->Width(), b->Height(), source, 0, 0, b->Width(), b->Height(),
                      ColorToRGB(b->TransparentColor));
  else
    BitBlt(dc, x, y, b->Width(), b->Height(), source, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// Tree lines

void TBaseLazyTree::DrawDottedHorizontalLine(HDC dc, int left, int right, int top) {
  if (!dottedBrush_.Handle()) EnsureButtonAndLineImages();
  // Only the gaps' colour is set here; the strokes use the text colour the caller has set, as
  // DrawTreeLines does.
  SetBkColor(dc, ColorToRGB(Colors.BackGroundColor()));
  // Both ends are included and may come in either order: 8 to 17 fills 10 pixels, since FillRect
  // leaves out the right edge.
  const RECT r{std::min(left, right), top, std::max(left, right) + 1, top + 1};
  FillRect(dc, &r, dottedBrush_.Handle());
}

void TBaseLazyTree::DrawDottedVerticalLine(HDC dc, int top, int bottom, int left, bool useSelectedBkColor) {
  if (!dottedBrush_.Handle()) EnsureButtonAndLineImages();
  TColor gaps = Colors.BackGroundColor();
  // On a selected row the gaps take the selection's colour, so the tree's background does not show
  // in them. A tree in popup mode counts as focused.
  if (useSelectedBkColor)
    gaps = Focused() || core_->PaintOptions().Contains(toPopupMode) ? Colors.FocusedSelectionColor
                                                                    : Colors.UnfocusedSelectionColor;
  SetBkColor(dc, ColorToRGB(gaps));
  const RECT r{left, std::min(top, bottom), left + 1, std::max(top, bottom) + 1};
  FillRect(dc, &r, dottedBrush_.Handle());
}

// The image holds one style per level, from the left, each drawn in a piece of indent pixels. With
// indent 18 and cellLeft 4, the piece at index 1 starts at x 22, its middle line stands at 31 and
// its horizontal one runs from 31 to 39, just before the next piece at 40.
void TBaseLazyTree::DrawTreeLines(HDC dc, PLazyNode node, const TLineImage& image, int cellLeft, int height,
                                  int vAlign) {
  const int indent = static_cast<int>(core_->Indent());
  const bool bands = LineMode == lmBands;
  TLineImage styles = image;
  if (bands) {
    const bool open = node->States.Contains(vsExpanded) && core_->GetFirstVisibleChild(node) != nullptr;
    styles = BandLineImage(image, open);
    // Bands draw their bottom line at y = height, so one is taken off to keep it in the row: 20
    // gives 19.
    --height;
  }
  const COLORREF oldText = SetTextColor(dc, ColorToRGB(bands ? Colors.GridLineColor : Colors.TreeLineColor));
  // Halves round to the even pixel by default: an indent of 19 gives 10, one of 17 gives 8.
  const int mid = static_cast<int>(std::lrint(indent / 2.0));
  const int lineY = vAlign - 1;
  // Strokes end inside their level: the next level's first pixel belongs to
  // what follows (an owner's cell background among them).
  const int end = indent - 1;
  for (size_t i = 0; i < styles.size(); ++i) {
    // Window events: the owner may move a level's piece.
    int x = cellLeft + static_cast<int>(i) * indent;
    // The owner may change x, and the strokes of this level follow it. Levels count from 0 with
    // toShowRoot, otherwise from 1.
    if (OnBeforeDrawTreeLine)
      OnBeforeDrawTreeLine(this, node, static_cast<int>(i) + (core_->PaintOptions().Contains(toShowRoot) ? 0 : 1), x);
    switch (styles[i]) {
      // Nothing joins from above, so the stroke begins at lineY; ltTopRight is the opposite and
      // ends there.
      case ltBottomRight:
        DrawDottedVerticalLine(dc, lineY, height, x + mid, false);
        DrawDottedHorizontalLine(dc, x + mid, x + end, lineY);
        break;
      case ltTopDown: DrawDottedVerticalLine(dc, 0, height, x + mid, false); break;
      case ltTopDownRight:
        DrawDottedVerticalLine(dc, 0, height, x + mid, false);
        DrawDottedHorizontalLine(dc, x + mid, x + end, lineY);
        break;
      case ltRight: DrawDottedHorizontalLine(dc, x + mid, x + end, lineY); break;
      case ltTopRight:
        DrawDottedVerticalLine(dc, 0, lineY, x + mid, false);
        DrawDottedHorizontalLine(dc, x + mid, x + end, lineY);
        break;
      // This style and ltLeftBottom stand at the level's left edge instead of its middle.
      case ltLeft: DrawDottedVerticalLine(dc, 0, height, x, false); break;
      case ltLeftBottom:
        DrawDottedVerticalLine(dc, 0, height, x, false);
        DrawDottedHorizontalLine(dc, x, x + end, height);
        break;
      case ltNone: break;
    }
  }
  SetTextColor(dc, oldText);
}
