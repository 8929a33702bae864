// The chevron: the button at a shrunk toolbar's end whose menu lists the
// items the toolbar has no room for.
#include "toolbar/TBToolbar.h"
#include "gui/GdiGuards.h"

TTBChevronItem::TTBChevronItem(TTBCustomToolbar* AToolbar) : TTBCustomItem(nullptr), FToolbar(AToolbar) {
  FItemStyle |= tbisSubmenu | tbisNoAutoOpen;
}

// Gives nullptr when the item was made without a toolbar.
TTBView* TTBChevronItem::GetChevronParentView() { return FToolbar ? FToolbar->FView : nullptr; }

TTBItemViewerClass TTBChevronItem::GetItemViewerClass(TTBView*) { return ItemViewerClassOf<TTBChevronItemViewer>(); }

namespace {

// Two chevrons: downward (a vertical toolbar) or rightward, one row per byte.
const uint8_t kVerticalGlyph[8] = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};
const uint8_t kHorizontalGlyph[8] = {0xCC, 0x66, 0x33, 0x66, 0xCC, 0, 0, 0};

// Bit 0x80 >> x of a row byte is column x counted from the left. The loops stop at the edges of r
// as well as at 8, so r crops the pattern: a rectangle 5 pixels wide shows columns 0 to 4 only.
void DrawGlyph(HDC dc, const uint8_t* rows, const RECT& r, COLORREF color) {
  const TOwnedBrush b = SolidBrush(color);
  for (int y = 0; y < 8 && r.top + y < r.bottom; ++y)
    for (int x = 0; x < 8 && r.left + x < r.right; ++x)
      if (rows[y] & (0x80 >> x)) {
        RECT px{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1};
        FillRect(dc, &px, b);
      }
}

}  // namespace

void TTBChevronItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                 bool) {
  HDC dc = Canvas->Handle();
  RECT r = ClientAreaRect;
  const bool enabled = FItem->Enabled();
  // Without a view the item counts as not designing, and further down as not vertical.
  const bool designing = FView && (FView->ComponentState() & csDesigning);
  if (enabled && !designing) {
    if (IsPushed)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (IsSelected)
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  // The box is 5 wide and 8 high on a vertical toolbar, 8 wide and 5 high otherwise, and DrawGlyph
  // crops the pattern to it.
  RECT g = vertical ? RECT{r.right - 9, r.top + 2, r.right - 4, r.top + 10} : RECT{r.left + 2, 4, r.left + 10, 9};
  if (IsPushed) OffsetRect(&g, 1, 1);
  const uint8_t* rows = vertical ? kVerticalGlyph : kHorizontalGlyph;
  if (enabled) {
    DrawGlyph(dc, rows, g, GetSysColor(COLOR_BTNTEXT));
  } else {
    // The highlight copy lies one pixel lower and goes first, so that the shadow copy covers it
    // where the two overlap.
    RECT low = g;
    OffsetRect(&low, 0, 1);
    DrawGlyph(dc, rows, low, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawGlyph(dc, rows, g, GetSysColor(COLOR_BTNSHADOW));
  }
}
