/*
 * Measures and paints the text of tree cells with GDI calls on a canvas's context. For each cell
 * the painter gets the texts from the tree, paints the normal text and then, where allowed, the
 * static text beside it, placed by the node width the first step may have measured anew. The font
 * is set up from the tree's defaults, then changed by the paint handler, and the disabled colour
 * comes last so that it wins. A hook on the canvas font reports through a flag whether the handler
 * changed it. Text height and ellipsis width are measured separately, when the tree's font
 * changes.
 */
#include "tree/LazyTreesStringPaint.h"
#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"

#include <algorithm>

namespace {
// The canvas's font and colours selected into its context.
HDC FontReady(TCanvas* canvas) {
  // The size is thrown away; the call is made because it selects the font, which the raw GDI calls
  // on the handle rely on.
  canvas->TextExtent(String());
  return canvas->Handle();
}

UINT AlignmentFlag(TAlignment a) {
  switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

}  // namespace

// The flag is held by reference and must outlive the hook. The old handler is read through font_,
// so font_ has to be declared before previous_ in the class.
TFontChangeHook::TFontChangeHook(TCanvas* canvas, bool& flag) : font_(canvas->Font()), previous_(font_->OnChange) {
  TNotifyEvent previous = previous_;
  // The old handler is captured by value and still called, so whoever listened before misses no
  // change.
  font_->OnChange = [&flag, previous](TObject* sender) {
    flag = true;
    if (previous) previous(sender);
  };
}

// Puts the old handler back, so hooks nested on one font must end in reverse order.
TFontChangeHook::~TFontChangeHook() { font_->OnChange = previous_; }

TTreeSize CanvasTextExtent(TCanvas* canvas, std::wstring_view text) {
  HDC dc = FontReady(canvas);
  // Starts at zero, so a failed call gives an empty size rather than random values.
  SIZE s{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
  return {s.cx, s.cy};
}

int CanvasTextHeight(TCanvas* canvas) {
  TEXTMETRICW tm{};
  GetTextMetricsW(FontReady(canvas), &tm);
  // Ascent plus descent, without the external leading between lines.
  return tm.tmHeight;
}

// The format is passed on as it is: only with DT_CALCRECT does this measure and adjust `r`;
// without it the text is drawn.
void CanvasCalcTextRect(TCanvas* canvas, std::wstring_view text, TTreeRect& r, uint32_t format) {
  RECT rc = ToRect(r);
  DrawTextW(FontReady(canvas), text.data(), static_cast<int>(text.size()), &rc, format);
  r = FromRect(rc);
}

void TStringTreeCellPainter::DoPaintNode(TLTPaintInfo& info) {
  // Stays in place for both texts, until the cell is done.
  TFontChangeHook hook(info.Canvas, fontChanged_);
  auto e = TVSTGetCellTextEventArgs::Create(info.Node, info.Column);
  tree_.DoGetText(e);
  // No text from the events: nothing is painted (not even the default text,
  // nor a static text, which follows the normal one).
  if (e.CellText.empty()) return;
  PaintNormalText(info, e.CellText);
  if (tree_.Alignment() != taCenter && !info.Node->States.Contains(vsMultiline) &&
      tree_.StringOptions().Contains(toShowStaticText) && !e.StaticText.empty())
    PaintStaticText(info, e.StaticText);
}

// Later settings overrule earlier ones: normal or disabled colour, then hot colour, then selection
// colour. A hot node that is selected keeps its underline but loses the hot colour.
void TStringTreeCellPainter::SetupCellTextFont(TLTPaintInfo& info) {
  TFont* font = info.Canvas->Font();
  // Starts from the tree's font each time, so nothing set for the cell before is carried over.
  font->Assign(*host_.Font());
  font->SetColor(host_.Enabled() ? host_.NodeFontColor() : host_.DisabledColor());
  bool explorer = tree_.HasState(tsUseExplorerTheme);
  PLazyNode node = info.Node;
  if (tree_.PaintOptions().Contains(toHotTrack) && node == tree_.CurrentHotNode() && !explorer) {
    font->SetStyle(font->Style() | fsUnderline);
    font->SetColor(host_.HotColor());
  }
  bool columnSelected = info.Column == tree_.FocusedColumn() || tree_.SelectionOptions().Contains(toFullRowSelect);
  if (info.PaintOptions.Contains(poDrawSelection) && columnSelected && !explorer) {
    // The drop target takes the selection colour without needing the focus; any other node must be
    // selected while the tree has the focus or toPopupMode is on.
    bool qualifies = node == tree_.DropTargetNode()
                         ? host_.DropModeOnNode() || tree_.Selected(node)
                         : tree_.Selected(node) && (host_.Focused() || tree_.PaintOptions().Contains(toPopupMode));
    if (qualifies) font->SetColor(host_.SelectionTextColor());
  }
}

// Called after the paint handler, so a disabled node stays in the disabled colour whatever the
// handler chose.
void TStringTreeCellPainter::DisabledColorRule(TLTPaintInfo& info) {
  if (info.Node->States.Contains(vsDisabled) || !host_.Enabled()) info.Canvas->Font()->SetColor(host_.DisabledColor());
}

void TStringTreeCellPainter::PaintNormalText(TLTPaintInfo& info, String text) {
  TCanvas* canvas = info.Canvas;
  PLazyNode node = info.Node;
  SetupCellTextFont(info);
  RECT r = info.ContentRect;
  r.left += tree_.TextMargin();
  r.right -= tree_.TextMargin();
  UINT format;
  if (node->States.Contains(vsMultiline)) {
    tree_.DoPaintText(node, canvas, info.Column, ttNormal);
    // Computed after the handler ran, since the handler may have changed the font.
    int height = tree_.ComputeNodeHeight(canvas, node, info.Column, String());
    DisabledColorRule(info);
    format = AlignmentFlag(info.Alignment) | DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL;
    if (info.BidiMode != bdLeftToRight) format |= DT_RTLREADING;
    // DT_VCENTER works only with DT_SINGLELINE, so wrapped text is centred by hand: 20 high in 50
    // takes 15 off the top and the bottom. Text that is too high starts at the top.
    if (height < r.bottom - r.top) {
      int shrink = (r.bottom - r.top - height) / 2;
      r.top += shrink;
      r.bottom -= shrink;
    }
  } else {
    // Setting up the font has already fired the hook; cleared here, the flag reports only what the
    // handler changes.
    fontChanged_ = false;
    int ellipsisWidth = tree_.EllipsisWidth();
    tree_.DoPaintText(node, canvas, info.Column, ttNormal);
    if (fontChanged_) {
      // Measured again in the font the handler chose; the cache keeps its width.
      info.NodeWidth = CanvasTextExtent(canvas, text).cx + 2 * tree_.TextMargin();
      // The cached ellipsis width belongs to the tree's own font and does not fit the new one.
      ellipsisWidth = 0;
    }
    DisabledColorRule(info);
    format = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;
    if (info.BidiMode != bdLeftToRight) format |= DT_RTLREADING;
    if (info.Column < 0) {
      format |= AlignmentFlag(info.Alignment);
    } else if (info.NodeWidth - 2 * tree_.TextMargin() > r.right - r.left) {
      // The node width includes both margins: 108 with margins of 4 is 100 of text, which is
      // shortened when only 84 are free.
      text = tree_.DoShortenString(canvas, node, info.Column, text, r.right - r.left, ellipsisWidth);
      // A shortened centred text is drawn from the left.
      if (info.Alignment == taRightJustify) format |= DT_RIGHT;
    } else {
      format |= AlignmentFlag(info.Alignment);
    }
  }
  // Keeps the background already painted behind the letters.
  SetBkMode(FontReady(canvas), TRANSPARENT);
  DoDrawText(info, text, r, format);
}

void TStringTreeCellPainter::DoDrawText(TLTPaintInfo& info, const String& text, RECT cellRect, UINT drawFormat) {
  bool defaultDraw = true;
  // Prepares the context before the handler, which may draw on it directly.
  FontReady(info.Canvas);
  if (tree_.OnDrawText)
    tree_.OnDrawText(&tree_, info.Canvas, info.Node, info.Column, text, FromRect(cellRect), defaultDraw);
  // The font is selected again, since the handler may have changed it.
  if (defaultDraw) DrawTextW(FontReady(info.Canvas), text.c_str(), static_cast<int>(text.size()), &cellRect, drawFormat);
}

void TStringTreeCellPainter::PaintStaticText(const TLTPaintInfo& info, const String& text) {
  TCanvas* canvas = info.Canvas;
  PLazyNode node = info.Node;
  // Drops what the normal text's handler did to the font, so the static text starts from the
  // tree's own.
  canvas->Font()->Assign(*host_.Font());
  if (tree_.SelectionOptions().Contains(toFullRowSelect)) {
    bool selectedLook = node == tree_.DropTargetNode()
                            ? host_.DropModeOnNode() || tree_.Selected(node)
                            : tree_.Selected(node) && (host_.Focused() || tree_.PaintOptions().Contains(toPopupMode));
    if (node == tree_.DropTargetNode() || tree_.Selected(node))
      canvas->Font()->SetColor(selectedLook ? host_.SelectionTextColor() : host_.NodeFontColor());
  }
  tree_.DoPaintText(node, canvas, info.Column, ttStatic);
  if (node->States.Contains(vsDisabled) || !host_.Enabled()) canvas->Font()->SetColor(host_.DisabledColor());
  RECT r = info.ContentRect;
  // Leaves out the part the normal text takes: with a node width of 60 and a margin of 4,
  // left-aligned cells start 64 further right. In right-aligned cells the right edge moves in
  // instead.
  if (info.Alignment == taRightJustify)
    r.right -= info.NodeWidth + tree_.TextMargin();
  else
    r.left += info.NodeWidth + tree_.TextMargin();
  HDC dc = FontReady(canvas);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}

void TStringTreeCellPainter::FontChanged(HFONT font) {
  const TMemoryDC dc{TScreenDC()};
  // Without a context the tree keeps its earlier metrics.
  if (!dc) return;
  // Declared after the context, so it is destroyed first, while the context still exists. A null
  // font is measured as the system font.
  const TSelectedObject selectedFont(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE ellipsis{};
  GetTextExtentPoint32W(dc, L"...", 3, &ellipsis);
  tree_.FontMetricsChanged(tm.tmHeight, ellipsis.cx);
}
