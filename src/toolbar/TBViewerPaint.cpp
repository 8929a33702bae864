// The classic look of items (the themed layer replaces it): toolbar buttons
// with edges and arrows, menu items with their image column, check and
// radio marks, shortcut texts and submenu arrows; separators.
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBImageList.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

namespace {

void FillDither(HDC dc, const RECT& r) {
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP bmp = CreateBitmap(8, 8, 1, 1, kPattern);
  HBRUSH brush = CreatePatternBrush(bmp);
  COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillRect(dc, &r, brush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  DeleteObject(brush);
  DeleteObject(bmp);
}

void FillPolygon(HDC dc, const POINT* p, int n, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
  Polygon(dc, p, n);
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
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
      p[0] = {c.x - 2 + dx, c.y - 1 + dy};
      p[1] = {c.x + 2 + dx, c.y - 1 + dy};
      p[2] = {c.x + dx, c.y + 1 + dy};
    }
    FillPolygon(dc, p, 3, col);
  };
  if (disabledShadow) {
    draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, GetSysColor(COLOR_BTNSHADOW));
  } else {
    draw(0, 0, color);
  }
}

// The system's submenu arrow glyph, copied through its mask in `color`.
void DrawMenuArrow(HDC dc, int x, int y, int w, int h, COLORREF color) {
  HDC mono = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, bmp);
  RECT r{0, 0, w, h};
  DrawFrameControl(mono, &r, DFC_MENU, DFCS_MENUARROW);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ ob = SelectObject(dc, brush);
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  // Where the glyph is black the brush paints; elsewhere the target stays.
  BitBlt(dc, x, y, w, h, mono, 0, 0, 0x00B8074A);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  SelectObject(dc, ob);
  DeleteObject(brush);
  SelectObject(mono, old);
  DeleteObject(bmp);
  DeleteDC(mono);
}

void Polyline(HDC dc, POINT origin, const POINT* rel, int n, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ op = SelectObject(dc, pen);
  std::vector<POINT> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = {origin.x + rel[i].x, origin.y + rel[i].y};
  ::Polyline(dc, p.data(), n);
  SelectObject(dc, op);
  DeleteObject(pen);
}

}  // namespace

void TTBItemViewer::DrawItemCaption(TCanvas* Canvas, TRect ARect, const String& ACaption, bool ADrawDisabledShadow,
                                    UINT AFormat) {
  HDC dc = Canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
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
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  TRect r = ClientAreaRect;
  const TTBItemStyle style = FItem->ItemStyle();
  const TTBItemOptions opts = FItem->EffectiveOptions();
  const bool toolbarStyle = IsToolbarStyle();
  const bool designing = (FItem->ComponentState() & csDesigning) != 0;
  const bool showEnabled = FItem->Enabled() || (FView && FView->Customizing());
  const bool combo = (style & tbisCombo) != 0;
  const bool submenu = (style & tbisSubmenu) != 0;
  const bool hasArrow = submenu && (combo || (opts & tboDropdownArrow));
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  const bool checked = FItem->Checked();
  const bool capture = FView && FView->Capture();
  TImageList* images = GetImageList();
  const bool imageShown = ImageShown() && images;
  const int imgW = images ? images->Width() : 0, imgH = images ? images->Height() : 0;
  const int column = images ? TBMulDiv(imgW + 3, r.bottom, imgH + 3) : r.bottom;
  const COLORREF fontColor = ColorToRGB(Canvas->Font()->Color());
  const bool arrowShadow = UseDisabledShadow && !showEnabled;

  if (toolbarStyle) {
    TRect button = r, drop = MakeRect(0, 0, 0, 0);
    if (hasArrow) {
      if (combo) {
        button.right -= 11;
        drop = MakeRect(r.right - 11, r.top, r.right, r.bottom);
      } else {
        drop = vertical ? MakeRect(0, r.bottom - 11, r.right, r.bottom - 3)
                        : MakeRect(r.right - 11, 0, r.right - 3, r.bottom);
      }
    }
    const bool selectedEnabled = IsSelected && showEnabled;
    if (selectedEnabled || checked || designing) {
      bool sunken = (combo ? (IsPushed && capture) : IsPushed) || checked;
      RECT e = button;
      DrawEdge(dc, &e, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      if (combo && (selectedEnabled || designing)) {
        RECT d = drop;
        DrawEdge(dc, &d, (IsPushed && !capture) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
    }
    if (hasArrow) {
      TRect a = combo ? MakeRect(r.right - 11, r.top, r.right - 2, r.bottom) : drop;
      POINT c{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
      if (IsPushed && !combo) c = {c.x + 1, c.y + 1};
      DrawDropArrow(dc, c, vertical && !combo, arrowShadow, fontColor);
    }
    r = combo ? button : r;
    InflateRect(&r, -1, -1);
    if (checked && !selectedEnabled) FillDither(dc, r);
    InflateRect(&r, -1, -1);
    if (checked || (IsPushed && IsSelected)) r = OffsetRectBy(r, 1, 1);
    if (hasArrow && !combo) (vertical ? r.bottom : r.right) -= 8;
  } else if (IsSelected) {
    TRect f = r;
    if (imageShown || checked) f.left += column + 1;
    if (combo && FItem->Enabled()) f.right -= SystemSettings().MenuCheckWidth();
    FillRect(dc, &f, Canvas->Brush()->Handle());
  }

  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const bool hidePrefix = !(AreKeyboardCuesEnabled() || !FView || !(FView->Style() & vsUseHiddenAccels) ||
                            (FView->State() & vsShowAccels));
  if (CaptionShown()) {
    TRect tr = r;
    UINT fmt;
    if (toolbarStyle) {
      if (imageShown) {
        if (IsRotated() || (opts & tboImageAboveCaption))
          tr.top += imgH + 1;
        else
          tr.left += imgW + 1;
      }
      fmt = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    } else {
      tr.left += column + 3;
      if (RectHeight(tr) - tm.tmHeight - tm.tmExternalLeading == 4) --tr.bottom;
      tr.top += tm.tmExternalLeading;
      fmt = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    }
    if (hidePrefix) fmt |= DT_HIDEPREFIX;
    DrawItemCaption(Canvas, tr, GetCaptionText(), UseDisabledShadow, fmt);
  }

  if (!toolbarStyle) {
    const String sc = FItem->GetShortCutText();
    if (!sc.empty()) {
      TRect sr = r;
      sr.right -= RectHeight(r);
      sr.left = sr.right - GetTextExtentX(dc, sc);
      if (RectHeight(sr) - tm.tmHeight - tm.tmExternalLeading == 4) --sr.bottom;
      sr.top += tm.tmExternalLeading;
      DrawItemCaption(Canvas, sr, sc, UseDisabledShadow, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (submenu) {
      const int cw = GetSystemMetrics(SM_CXMENUCHECK), ch = GetSystemMetrics(SM_CYMENUCHECK);
      if (combo) {
        const bool selectedEnabled = IsSelected && FItem->Enabled();
        RECT e{r.right - cw - (selectedEnabled ? 0 : 1), r.top, r.right, r.bottom};
        if (!IsSelected)
          DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
        else if (!FItem->Enabled())
          DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_LEFT);
        else
          DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
      }
      const int x = r.right - cw, y = r.top + (RectHeight(r) - ch) / 2;
      if (UseDisabledShadow) {
        DrawMenuArrow(dc, x + 1, y + 1, cw, ch, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawMenuArrow(dc, x, y, cw, ch, GetSysColor(COLOR_BTNSHADOW));
      } else {
        DrawMenuArrow(dc, x, y, cw, ch, fontColor);
      }
    }
  }

  if (imageShown || (!toolbarStyle && checked)) {
    TRect ir;
    if (toolbarStyle) {
      ir = r;
      if (IsRotated() || (opts & tboImageAboveCaption))
        ir.bottom = ir.top + imgH + 2;
      else
        ir.right = ir.left + imgW + 2;
    } else {
      ir = MakeRect(r.left, r.top, r.left + column, r.bottom);
      if ((IsSelected && showEnabled) || checked) {
        RECT e = ir;
        DrawEdge(dc, &e, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        if (checked && !IsSelected) {
          RECT in = ir;
          InflateRect(&in, -1, -1);
          FillDither(dc, in);
        }
      }
      if (checked) ir = OffsetRectBy(ir, 1, 1);
    }
    if (imageShown) {
      const int x = ir.left + (RectWidth(ir) - imgW) / 2, y = ir.top + (RectHeight(ir) - imgH) / 2;
      if (auto* tbImages = dynamic_cast<TTBCustomImageList*>(images))
        tbImages->DrawState(Canvas, x, y, FItem->ImageIndex(), showEnabled, IsSelected, checked);
      else
        images->Draw(Canvas, x, y, FItem->ImageIndex(), showEnabled);
    } else {
      const POINT c{(ir.left + ir.right) / 2, (ir.top + ir.bottom) / 2};
      const COLORREF text = GetSysColor(COLOR_BTNTEXT), light = GetSysColor(COLOR_BTNHIGHLIGHT);
      if (FItem->RadioItem()) {
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HBRUSH brush = CreateSolidBrush(text);
        HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
        RoundRect(dc, c.x - 3, c.y - 3, c.x + 2, c.y + 2, 2, 2);
        SelectObject(dc, op);
        DeleteObject(pen);
        pen = CreatePen(PS_SOLID, 1, light);
        SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, c.x - 4, c.y - 4, c.x + 3, c.y + 3, 6, 6);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
        DeleteObject(brush);
      } else {
        static const POINT kMark[7] = {{-2, -2}, {0, 0}, {4, -4}, {4, -3}, {0, 1}, {-2, -1}, {-2, -2}};
        static const POINT kLight[5] = {{-3, -2}, {-3, -1}, {0, 2}, {5, -3}, {5, -5}};
        const POINT o{c.x - 2, c.y + 1};
        Polyline(dc, o, kMark, 7, text);
        Polyline(dc, o, kLight, 5, light);
      }
    }
  }
}

void TTBSeparatorItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  auto* sep = dynamic_cast<TTBSeparatorItem*>(FItem);
  if (sep && sep->Blank()) return;
  Canvas->SelectObjects();
  HDC dc = Canvas->Handle();
  const TRect& r = ClientAreaRect;
  const bool toolbarStyle = IsToolbarStyle();
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  const bool lineSep = (State & tbvsLineSep) != 0;
  bool horizontal = !toolbarStyle || vertical;
  if (lineSep) horizontal = !horizontal;
  if (horizontal) {
    int inset = 0;
    if (!toolbarStyle)
      inset = 12;
    else if (lineSep)
      inset = (FView && FView->Orientation() == tbvoFloating) ? 1 : 4;
    RECT e{r.left + inset, RectHeight(r) / 2 - 1, r.right - inset, RectHeight(r) / 2 + 1};
    DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
  } else {
    int inset = lineSep ? 4 : 0;
    RECT e{RectWidth(r) / 2 - 1, r.top + inset, RectWidth(r) / 2 + 1, r.bottom - inset};
    DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
  }
}
