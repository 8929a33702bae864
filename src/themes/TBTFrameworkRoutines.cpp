/*
 * Paints vertical captions and drag-frame outlines directly with GDI, and pumps waiting paint
 * messages. The routines are independent of each other and carry no state from call to call. Both
 * painting routines borrow the caller's DC: they select their own objects into it, put the
 * previous ones back and then delete what they created.
 */
#include "themes/TBTFrameworkRoutines.h"

#include <algorithm>

void DrawRotatedText(HDC dc, const std::wstring& caption, const RECT& r, UINT format) {
  LOGFONTW lf{};
  GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
  // GDI counts these angles in tenths of a degree, so 2700 is 270 degrees. Escapement and
  // orientation are set alike because the compatible graphics mode expects them to match.
  lf.lfEscapement = lf.lfOrientation = 2700;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // The text without its "&" markers, and where the accelerator falls.
  std::wstring text;
  // Counts characters of the stripped text, not of the caption: "A&&B&c" becomes "A&Bc" with accel
  // 3. With several markers the last one wins, and a lone "&" at the end is dropped.
  int accel = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < caption.size() && caption[i + 1] == L'&') {
        text += L'&';
        ++i;
      } else if (i + 1 < caption.size()) {
        accel = static_cast<int>(text.size());
      }
      continue;
    }
    text += caption[i];
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Across the rotated text runs the line height: its top lies at the right.
  int x = r.right;
  // For r.left 0, r.right 20 and a line height of 14 this gives x = 17, so the line covers 3 to
  // 17.
  if (format & DT_VCENTER) x = (r.left + r.right + tm.tmHeight) / 2;
  const int y = r.top;
  if (!(format & DT_NOCLIP)) {
    SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  if (accel >= 0 && !(format & DT_HIDEPREFIX)) {
    SIZE before{}, with{};
    GetTextExtentPoint32W(dc, text.c_str(), accel, &before);
    GetTextExtentPoint32W(dc, text.c_str(), accel + 1, &with);
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int lineX = x - tm.tmAscent - 1;
    MoveToEx(dc, lineX, y + before.cx, nullptr);
    LineTo(dc, lineX, y + with.cx);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // The DC was saved with the rotated font already selected, so restoring it keeps that font in
  // place; it still has to be selected out before it can be deleted.
  if (!(format & DT_NOCLIP)) RestoreDC(dc, -1);
  SelectObject(dc, old);
  DeleteObject(font);
}

namespace {

// The caller owns the returned region. When the borders meet in the middle there is no hole and
// the whole rectangle is returned.
HRGN FrameRegion(const RECT& r, SIZE size) {
  HRGN outer = CreateRectRgnIndirect(&r);
  RECT inner = r;
  InflateRect(&inner, -size.cx, -size.cy);
  if (inner.right > inner.left && inner.bottom > inner.top) {
    HRGN hole = CreateRectRgnIndirect(&inner);
    CombineRgn(outer, outer, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  return outer;
}

}  // namespace

void DrawHalftoneInvertRect(HDC dc, const RECT* newRect, const RECT* oldRect, SIZE newSize, SIZE oldSize) {
  if (!newRect && !oldRect) return;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  RECT box{0, 0, 0, 0};
  if (newRect) {
    HRGN f = FrameRegion(*newRect, newSize);
    // XOR drops the pixels that both frames share. They are inverted already and would be erased
    // by a second inversion.
    CombineRgn(rgn, rgn, f, RGN_XOR);
    DeleteObject(f);
    UnionRect(&box, &box, newRect);
  }
  if (oldRect) {
    HRGN f = FrameRegion(*oldRect, oldSize);
    CombineRgn(rgn, rgn, f, RGN_XOR);
    DeleteObject(f);
    UnionRect(&box, &box, oldRect);
  }
  static const WORD kHalftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kHalftone);
  HBRUSH brush = CreatePatternBrush(pattern);
  const int saved = SaveDC(dc);
  ExtSelectClipRgn(dc, rgn, RGN_AND);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
  SelectObject(dc, oldBrush);
  RestoreDC(dc, saved);
  DeleteObject(brush);
  DeleteObject(pattern);
  DeleteObject(rgn);
}

void ProcessPaintMessages() {
  MSG msg;
  // PeekMessage returns WM_QUIT whatever the filter says, hence the test below. WM_PAINT keeps
  // coming back until the window's update region is empty, so the loop relies on the window
  // procedures validating what they paint.
  while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchMessageW(&msg);
  }
}
