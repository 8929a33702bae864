// The classic look of items (the themed layer replaces it): toolbar buttons
// with edges and arrows, menu items with their image column, check and
// radio marks, shortcut texts and submenu arrows; separators.
#include "toolbar/TBCommonWin.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBImageList.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

namespace {

void FillDither(HDC dc, const RECT& r) {
  // GDI paints a monochrome pattern brush in the DC's text and background colours, so both are set
  // for the fill and put back afterwards.
  COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillRect(dc, &r, HalftoneBrush());
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
}

void FillPolygon(HDC dc, const POINT* p, int n, COLORREF color) {
  const TOwnedPen pen = SolidPen(1, color);
  const TOwnedBrush brush = SolidBrush(color);
  // Pen and brush share one colour, so the outline belongs to the shape. The selections are
  // declared after the objects and so end before those are deleted.
  TSelectedObject selectedPen(dc, pen), selectedBrush(dc, brush);
  Polygon(dc, p, n);
}

// The small arrow of a drop-down button, pointing down (left in vertical
// views), around c.
void DrawDropArrow(HDC dc, POINT c, bool pointLeft, bool disabledShadow, COLORREF color) {
  auto draw = [&](int dx, int dy, COLORREF col) {
    POINT p[3];
    if (pointLeft) {
      p[0] = {c.x - 1 + dx, c.y + 2 + dy};
      p[1] = {c.x - 1 + dx, c.y - 2 + dy};
      p[2] = {c.x - 3 + dx, c.y + dy};
    } else {
      // Around c = (10, 10) this gives (8, 9), (12, 9) and (10, 11): five pixels wide and three
      // high.
      p[0] = {c.x - 2 + dx, c.y - 1 + dy};
      p[1] = {c.x + 2 + dx, c.y - 1 + dy};
      p[2] = {c.x + dx, c.y + 1 + dy};
    }
    FillPolygon(dc, p, 3, col);
  };
  if (disabledShadow) {
    // The highlight copy goes down first, one pixel right and below, so that the shadow colour
    // covers it where the two overlap.
    draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, GetSysColor(COLOR_BTNSHADOW));
  } else {
    draw(0, 0, color);
  }
}

// The system's submenu arrow glyph, copied through its mask in `color`.
void DrawMenuArrow(HDC dc, int x, int y, int w, int h, COLORREF color) {
  const TMemoryDC mono(dc);
  const TOwnedBitmap bmp(CreateBitmap(w, h, 1, 1, nullptr));
  TSelectedObject selectedBitmap(mono, bmp);
  RECT r{0, 0, w, h};
  DrawFrameControl(mono, &r, DFC_MENU, DFCS_MENUARROW);
  const TOwnedBrush brush = SolidBrush(color);
  TSelectedObject selectedBrush(dc, brush);
  // Blitting from a monochrome bitmap turns its 0 bits into the text colour and its 1 bits into
  // the background colour. Black and white keep the glyph a pure mask; other colours in the DC
  // would spoil the raster operation.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  // Where the glyph is black the brush paints; elsewhere the target stays.
  BitBlt(dc, x, y, w, h, mono, 0, 0, 0x00B8074A);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
}

void Polyline(HDC dc, POINT origin, const POINT* rel, int n, COLORREF color) {
  const TOwnedPen pen = SolidPen(1, color);
  TSelectedObject selected(dc, pen);
  std::vector<POINT> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = {origin.x + rel[i].x, origin.y + rel[i].y};
  ::Polyline(dc, p.data(), n);
}

}  // namespace

void TTBItemViewer::DrawItemCaption(TCanvas* Canvas, TRect ARect, const String& ACaption, bool ADrawDisabledShadow,
                                    UINT AFormat) {
  HDC dc = Canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  // The rectangle is taken by value, so both passes of a disabled caption start from the untouched
  // ARect.
  auto draw = [&](RECT r) {
    if (IsRotated())
      DrawRotatedText(dc, ACaption, r, AFormat);
    else
      DrawTextW(dc, ACaption.c_str(), static_cast<int>(ACaption.size()), &r, AFormat);
  };
  if (ADrawDisabledShadow) {
    COLORREF old = GetTextColor(dc);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(OffsetRectBy(ARect, 1, 1));
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    draw(ARect);
    SetTextColor(dc, old);
  } else {
    draw(ARect);
  }
}

void TTBItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                          bool UseDisabledShadow) {
  // Puts the canvas font and brush into the DC, where the later steps measure and draw directly.
  Canvas->SelectObjects();
  TPaintState s;
  s.DC = Canvas->Handle();
  TRect r = ClientAreaRect;
  const TTBItemStyle style = FItem->ItemStyle();
  const TTBItemOptions opts = FItem->EffectiveOptions();
  s.ToolbarStyle = IsToolbarStyle();
  // While the view is being customized, disabled items are drawn as enabled ones.
  s.ShowEnabled = FItem->Enabled() || (FView && FView->Customizing());
  s.Combo = (style & tbisCombo) != 0;
  s.Submenu = (style & tbisSubmenu) != 0;
  s.HasArrow = s.Submenu && (s.Combo || (opts & tboDropdownArrow));
  s.Vertical = FView && FView->Orientation() == tbvoVertical;
  s.Checked = FItem->Checked();
  s.Images = GetImageList();
  // Later steps use Images without a null test whenever this is set, so the list has to be part of
  // the condition.
  s.ImageShown = ImageShown() && s.Images;
  // A rotated item runs downwards, so its image is stacked over the text as well.
  s.ImageAboveCaption = IsRotated() || (opts & tboImageAboveCaption);
  s.ImageWidth = s.Images ? s.Images->Width() : 0;
  s.ImageHeight = s.Images ? s.Images->Height() : 0;
  s.Column = s.Images ? TBMulDiv(s.ImageWidth + 3, r.bottom, s.ImageHeight + 3) : r.bottom;
  s.FontColor = ColorToRGB(Canvas->Font()->Color());
  s.Selected = IsSelected;
  s.Pushed = IsPushed;
  s.DisabledShadow = UseDisabledShadow;

  if (s.ToolbarStyle) {
    PaintButtonFrame(s, r);
  } else if (IsSelected) {
    TRect f = r;
    // The highlight leaves out the image column, which gets its own edge in PaintImageOrCheck, and
    // below also the arrow part of an enabled combo.
    if (s.ImageShown || s.Checked) f.left += s.Column + 1;
    if (s.Combo && FItem->Enabled()) f.right -= SystemSettings().MenuCheckWidth();
    FillRect(s.DC, &f, Canvas->Brush()->Handle());
  }
  // Only the frame step narrows r; a menu line passes its full area on.
  s.R = r;
  PaintCaptionAndShortcut(Canvas, s);
  if (!s.ToolbarStyle && s.Submenu) PaintSubmenuArrow(s);
  if (s.ImageShown || (!s.ToolbarStyle && s.Checked)) PaintImageOrCheck(Canvas, s);
}

// A button's edges and drop-down arrow; R becomes the area inside.
void TTBItemViewer::PaintButtonFrame(const TPaintState& S, TRect& R) {
  const HDC dc = S.DC;
  // MouseDown captures only for the button part. For a pushed combo, capture therefore means the
  // button half is down, and no capture means the arrow half is.
  const bool capture = FView && FView->Capture();
  const bool designing = (FItem->ComponentState() & csDesigning) != 0;
  const TRect r = R;
  TRect button = r, drop = MakeRect(0, 0, 0, 0);
  if (S.HasArrow) {
    if (S.Combo) {
      // A combo is split in two: at width 40 the button covers 0 to 29 and the arrow part 29 to
      // 40. Otherwise the arrow area lies inside the one button.
      button.right -= 11;
      drop = MakeRect(r.right - 11, r.top, r.right, r.bottom);
    } else {
      drop = S.Vertical ? MakeRect(0, r.bottom - 11, r.right, r.bottom - 3)
                        : MakeRect(r.right - 11, 0, r.right - 3, r.bottom);
    }
  }
  const bool selectedEnabled = S.Selected && S.ShowEnabled;
  if (selectedEnabled || S.Checked || designing) {
    bool sunken = (S.Combo ? (S.Pushed && capture) : S.Pushed) || S.Checked;
    RECT e = button;
    DrawEdge(dc, &e, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    if (S.Combo && (selectedEnabled || designing)) {
      RECT d = drop;
      DrawEdge(dc, &d, (S.Pushed && !capture) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }
  if (S.HasArrow) {
    // Both kinds centre the arrow alike: with a right edge of 40, the combo gives (29 + 38) / 2 =
    // 33 and the plain button (29 + 37) / 2 = 33.
    TRect a = S.Combo ? MakeRect(r.right - 11, r.top, r.right - 2, r.bottom) : drop;
    POINT c{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
    if (S.Pushed && !S.Combo) c = {c.x + 1, c.y + 1};
    DrawDropArrow(dc, c, S.Vertical && !S.Combo, S.DisabledShadow && !S.ShowEnabled, S.FontColor);
  }
  R = S.Combo ? button : r;
  InflateRect(&R, -1, -1);
  // Filled between the two insets, so the pattern reaches the edge while the content keeps one
  // more pixel of margin. A checked button under the selection is left without it.
  if (S.Checked && !selectedEnabled) FillDither(dc, R);
  InflateRect(&R, -1, -1);
  // The content moves with the sunken look, one pixel right and down.
  if (S.Checked || (S.Pushed && S.Selected)) R = OffsetRectBy(R, 1, 1);
  // Keeps image and caption off the arrow. A combo needs no such cut, since its R already ends at
  // the button part.
  if (S.HasArrow && !S.Combo) (S.Vertical ? R.bottom : R.right) -= 8;
}

// The caption, and on a menu line the shortcut at its right.
void TTBItemViewer::PaintCaptionAndShortcut(TCanvas* Canvas, const TPaintState& S) {
  const HDC dc = S.DC;
  const TRect& r = S.R;
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Underlines are hidden only if the system's keyboard cues are off, the view uses
  // vsUseHiddenAccels and vsShowAccels is not set. Without a view they stay visible.
  const bool hidePrefix = !(AreKeyboardCuesEnabled() || !FView || !(FView->Style() & vsUseHiddenAccels) ||
                            (FView->State() & vsShowAccels));
  if (CaptionShown()) {
    TRect tr = r;
    UINT fmt;
    if (S.ToolbarStyle) {
      if (S.ImageShown) {
        if (S.ImageAboveCaption)
          tr.top += S.ImageHeight + 1;
        else
          tr.left += S.ImageWidth + 1;
      }
      fmt = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    } else {
      tr.left += S.Column + 3;
      if (RectHeight(tr) - tm.tmHeight - tm.tmExternalLeading == 4) --tr.bottom;
      tr.top += tm.tmExternalLeading;
      fmt = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    }
    if (hidePrefix) fmt |= DT_HIDEPREFIX;
    DrawItemCaption(Canvas, tr, GetCaptionText(), S.DisabledShadow, fmt);
  }
  if (S.ToolbarStyle) return;
  const String sc = FItem->GetShortCutText();
  if (!sc.empty()) {
    TRect sr = r;
    sr.right -= RectHeight(r);
    sr.left = sr.right - GetTextExtentX(dc, sc);
    if (RectHeight(sr) - tm.tmHeight - tm.tmExternalLeading == 4) --sr.bottom;
    sr.top += tm.tmExternalLeading;
    // Ampersands in a shortcut text are literal characters, not accelerator marks.
    DrawItemCaption(Canvas, sr, sc, S.DisabledShadow, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// A menu line's submenu arrow, with the split edge of a combo item.
void TTBItemViewer::PaintSubmenuArrow(const TPaintState& S) {
  const HDC dc = S.DC;
  const TRect& r = S.R;
  const int cw = GetSystemMetrics(SM_CXMENUCHECK), ch = GetSystemMetrics(SM_CYMENUCHECK);
  if (S.Combo) {
    const bool selectedEnabled = S.Selected && FItem->Enabled();
    RECT e{r.right - cw - (selectedEnabled ? 0 : 1), r.top, r.right, r.bottom};
    // An unselected combo gets an etched dividing line, a selected but disabled one a sunken line,
    // and a selected enabled one a filled box. The fill is why this comes before the arrow.
    if (!S.Selected)
      DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
    else if (!FItem->Enabled())
      DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_LEFT);
    else
      DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
  }
  const int x = r.right - cw, y = r.top + (RectHeight(r) - ch) / 2;
  if (S.DisabledShadow) {
    DrawMenuArrow(dc, x + 1, y + 1, cw, ch, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawMenuArrow(dc, x, y, cw, ch, GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawMenuArrow(dc, x, y, cw, ch, S.FontColor);
  }
}

// The image, or the check mark (a dot for a radio item) of a checked menu line.
void TTBItemViewer::PaintImageOrCheck(TCanvas* Canvas, const TPaintState& S) {
  const HDC dc = S.DC;
  const TRect& r = S.R;
  TRect ir;
  if (S.ToolbarStyle) {
    ir = r;
    if (S.ImageAboveCaption)
      ir.bottom = ir.top + S.ImageHeight + 2;
    else
      ir.right = ir.left + S.ImageWidth + 2;
  } else {
    ir = MakeRect(r.left, r.top, r.left + S.Column, r.bottom);
    // The cell behind the image or mark is sunken when checked and raised when merely selected.
    // The dither is added only while the line is not selected.
    if ((S.Selected && S.ShowEnabled) || S.Checked) {
      RECT e = ir;
      DrawEdge(dc, &e, S.Checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
      if (S.Checked && !S.Selected) {
        RECT in = ir;
        InflateRect(&in, -1, -1);
        FillDither(dc, in);
      }
    }
    if (S.Checked) ir = OffsetRectBy(ir, 1, 1);
  }
  if (S.ImageShown) {
    const int x = ir.left + (RectWidth(ir) - S.ImageWidth) / 2, y = ir.top + (RectHeight(ir) - S.ImageHeight) / 2;
    // Only this list type can draw the selected and checked looks; any other list is told just
    // whether the item is enabled.
    if (auto* tbImages = dynamic_cast<TTBCustomImageList*>(S.Images))
      tbImages->DrawState(Canvas, x, y, FItem->ImageIndex(), S.ShowEnabled, S.Selected, S.Checked);
    else
      S.Images->Draw(Canvas, x, y, FItem->ImageIndex(), S.ShowEnabled);
    // An image takes the place of the mark, so a checked line with an image shows its state by the
    // sunken cell alone. Paint calls this for toolbar buttons only with an image, so the code
    // below serves menu lines.
    return;
  }
  const POINT c{(ir.left + ir.right) / 2, (ir.top + ir.bottom) / 2};
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  if (FItem->RadioItem()) {
    const TOwnedPen dotPen = SolidPen(1, text), ringPen = SolidPen(1, light);
    const TOwnedBrush dotBrush = SolidBrush(text);
    {
      // The inner block puts the old pen and brush back before the ring selects its own.
      TSelectedObject pen(dc, dotPen), brush(dc, dotBrush);
      RoundRect(dc, c.x - 3, c.y - 3, c.x + 2, c.y + 2, 2, 2);
    }
    // The hollow brush keeps the ring from painting over the dot inside it.
    TSelectedObject pen(dc, ringPen), brush(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, c.x - 4, c.y - 4, c.x + 3, c.y + 3, 6, 6);
  } else {
    // Offsets from o. With c = (10, 10), o is (8, 11): the mark runs (6, 9), (8, 11), (12, 7) and
    // returns one pixel lower to its start, which makes the stroke thicker.
    static const POINT kMark[7] = {{-2, -2}, {0, 0}, {4, -4}, {4, -3}, {0, 1}, {-2, -1}, {-2, -2}};
    static const POINT kLight[5] = {{-3, -2}, {-3, -1}, {0, 2}, {5, -3}, {5, -5}};
    const POINT o{c.x - 2, c.y + 1};
    Polyline(dc, o, kMark, 7, text);
    Polyline(dc, o, kLight, 5, light);
  }
}

void TTBSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  auto* sep = dynamic_cast<TTBSeparatorItem*>(FItem);
  // A blank separator takes up its space but draws nothing.
  if (sep && sep->Blank()) return;
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  const TRect& r = ClientAreaRect;
  const bool toolbarStyle = IsToolbarStyle();
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  const bool lineSep = (State & tbvsLineSep) != 0;
  // Menus and vertical toolbars get a line across, horizontal toolbars an upright one. A separator
  // at a row break turns the other way.
  bool horizontal = !toolbarStyle || vertical;
  if (lineSep) horizontal = !horizontal;
  if (horizontal) {
    int inset = 0;
    if (!toolbarStyle)
      inset = 12;
    else if (lineSep)
      inset = (FView && FView->Orientation() == tbvoFloating) ? 1 : 4;
    // A band two pixels high around the middle, of which only the top edge is drawn: height 10
    // gives 4 to 6. The middle is counted from 0, so the area must start there.
    RECT e{r.left + inset, RectHeight(r) / 2 - 1, r.right - inset, RectHeight(r) / 2 + 1};
    DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
  } else {
    int inset = lineSep ? 4 : 0;
    RECT e{RectWidth(r) / 2 - 1, r.top + inset, RectWidth(r) / 2 + 1, r.bottom - inset};
    DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
  }
}
