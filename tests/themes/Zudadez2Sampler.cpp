// Not a test: paints what the Zudadez2 theme draws (a toolbar with its grip
// and buttons, a popup menu opened from a menu bar item, edit items with
// their buttons, a dock panel, a floating frame and a status bar) into a
// bitmap file, to look at.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "gui/Graphics.h"
#include "themes/TBTStartup.h"
#include "themes/TBTUtils.h"
#include "themes/TBTZudadez2Theme.h"

namespace {

// The struct is value-initialised, so fields not given here, such as PopupMargin and
// IsPopupParent, start at zero or false and the caller sets them afterwards.
TTBTItemInfo Item(int viewType, int options, bool enabled, TTBTHoverKind hover, bool pushed = false,
                  bool selected = false) {
  TTBTItemInfo i{};
  i.ViewType = viewType;
  i.ItemOptions = options;
  i.Enabled = enabled;
  i.HoverKind = hover;
  i.Pushed = pushed;
  i.Selected = selected;
  return i;
}

// Sets the canvas font before painting, so a caption does not depend on what was drawn earlier.
// The negative height asks GDI for a character height without internal leading, and DT_VCENTER
// works only together with DT_SINGLELINE.
void Caption(TTBTTheme* t, TCanvas* c, RECT r, const TTBTItemInfo& i, const wchar_t* text) {
  c->Font()->SetName(L"Tahoma");
  c->Font()->SetHeight(-11);
  t->PaintCaption(c, r, i, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, false);
}

// Writes an uncompressed 32-bit BMP. The bitmap must be pf32bit, since four bytes are written for
// each pixel and such rows need no padding.
void Save(TBitmap* b, const wchar_t* path) {
  const int w = b->Width(), h = b->Height();
  BITMAPFILEHEADER f{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  f.bfType = 0x4D42;
  f.bfOffBits = sizeof f + sizeof info;
  // For the 420 by 300 bitmap this is 54 bytes of headers plus 420 * 300 * 4, which is 504054.
  f.bfSize = f.bfOffBits + static_cast<DWORD>(w * h * 4);
  FILE* out = _wfopen(path, L"wb");
  if (!out) return;
  fwrite(&f, sizeof f, 1, out);
  fwrite(&info, sizeof info, 1, out);
  // GDI may still hold batched drawing calls, and ScanLine reads the pixels directly, so the batch
  // has to be finished first.
  GdiFlush();
  // A positive biHeight means the rows are stored bottom up, so the last scan line goes out first.
  for (int y = h - 1; y >= 0; --y) fwrite(b->ScanLine(y), 4, static_cast<size_t>(w), out);
  fclose(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The theme must be registered before AcquireTheme can find it by name.
  TBTZudadez2ThemeStartup();
  TTBTTheme* acquired = AcquireTheme(L"Zudadez2");
  auto* t = dynamic_cast<TTBTZudadez2Theme*>(acquired);
  auto bitmap = std::make_unique<TBitmap>(420, 300, pf32bit);
  TCanvas* c = bitmap->Canvas();
  const RECT all{0, 0, 420, 300};
  FillRectColor(c->Handle(), all, clBtnFace);

  // Menu bar with an open item, and its popup below.
  const RECT bar{0, 0, 420, 22};
  // The empty rectangle stands for no dock; the next two are the painted area and its clip.
  t->PaintBackgnd(c, RECT{}, bar, bar, t->GetViewColor(vtMenuBar), false, vtMenuBar);
  TTBTItemInfo open = Item(vtMenuBar, ioToolbarStyle, true, hkMouseHover, true);
  open.IsPopupParent = true;
  t->PaintButton(c, RECT{4, 2, 44, 21}, open);
  Caption(t, c, RECT{4, 2, 44, 21}, open, L"File");
  Caption(t, c, RECT{48, 2, 88, 21}, Item(vtMenuBar, ioToolbarStyle, true, hkNone), L"Edit");
  // The top row 20 is also the last row of the item, whose exclusive bottom is 21. This overlap
  // lets the frame open towards the item.
  RECT popup{4, 20, 164, 150};
  TTBTPopupInfo pi{};
  pi.ViewType = vtPopupMenu;
  pi.ParentRect = RECT{4, 2, 44, 21};
  t->PaintPopupNCArea(c, popup, pi);
  // The popup rectangle less its border, 1 pixel at the sides and 2 at the top and bottom.
  RECT inner{5, 22, 163, 148};
  t->PaintBackgnd(c, RECT{}, inner, inner, t->GetViewColor(vtPopupMenu), false, vtPopupMenu);
  const wchar_t* items[] = {L"Open...", L"Save", L"", L"Recent files", L"Exit"};
  // Items paint in their own coordinates (the viewer's origin at 0, 0).
  for (int k = 0; k < 5; ++k) {
    // The tops come out as 24, 46, 68, 76 and 98: the separator at index 2 is only 8 high, so the
    // last two items follow it at 76.
    const int top = k <= 2 ? 24 + k * 22 : 24 + 2 * 22 + 8 + (k - 3) * 22;
    const int height = k == 2 ? 8 : 22;
    const int dcState = SaveDC(c->Handle());
    SetViewportOrgEx(c->Handle(), 5, top, nullptr);
    RECT r{0, 0, 158, height};
    TTBTItemInfo i = Item(vtPopupMenu, k == 3 ? ioSubmenuItem : 0, k != 4, k == 1 ? hkMouseHover : hkNone, false,
                          k == 0);
    i.PopupMargin = 24;
    if (k == 2) {
      t->PaintSeparator(c, r, i, true, false);
    } else {
      t->PaintMenuItem(c, r, i);
      RECT text = r;
      // Text starts 8 pixels to the right of the 24 pixel margin that holds the check mark.
      text.left += 32;
      t->PaintCaption(c, text, i, items[k], DT_SINGLELINE | DT_VCENTER | DT_LEFT, false);
      if (k == 0) t->PaintCheckMark(c, RECT{1, 0, 24, r.bottom}, i);
    }
    // RestoreDC also puts back the pen, brush and font selected at SaveDC without the canvas
    // knowing, so a Refresh follows each restore before the canvas paints again.
    RestoreDC(c->Handle(), dcState);
    c->Refresh();
  }

  // A docked toolbar with a grip, buttons in each state, a separator, an
  // edit with a spin button and a combo with a drop-down button.
  const RECT tb{180, 30, 410, 58};
  TTBTToolbarInfo ti{};
  ti.ViewType = vtNormalToolbar;
  ti.AllowDrag = true;
  ti.DragHandleStyle = tbtDragDouble;
  const int saved = SaveDC(c->Handle());
  SetViewportOrgEx(c->Handle(), tb.left, tb.top, nullptr);
  t->PaintToolbarNCArea(c, RECT{0, 0, tb.right - tb.left, tb.bottom - tb.top}, ti);
  RestoreDC(c->Handle(), saved);
  c->Refresh();
  // The columns are hot, pushed and checked, giving a hot, a hot and pushed, a checked and a plain
  // button.
  const int states[4][3] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    RECT r{196 + k * 26, 33, 218 + k * 26, 55};
    TTBTItemInfo i = Item(vtNormalToolbar, ioToolbarStyle, true, states[k][0] ? hkMouseHover : hkNone,
                          states[k][1] != 0, states[k][2] != 0);
    t->PaintButton(c, r, i);
    Caption(t, c, r, i, L"AB");
  }
  const int sepState = SaveDC(c->Handle());
  SetViewportOrgEx(c->Handle(), 300, 33, nullptr);
  t->PaintSeparator(c, RECT{0, 0, 6, 22}, Item(vtNormalToolbar, ioToolbarStyle, true, hkNone), false, false);
  RestoreDC(c->Handle(), sepState);
  c->Refresh();
  TTBTItemInfo ei = Item(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover);
  TTBTEditInfo edit{};
  edit.RightBtnWidth = 14;
  edit.RightBtnInfo = TTBTEditBtnInfo{ebtSpin, ebfHot | ebfDownPressed};
  t->PaintEditFrame(c, RECT{310, 35, 360, 53}, ei, edit);
  // Only the button kind and state change; the width of 14 carries over from the spin button.
  edit.RightBtnInfo = TTBTEditBtnInfo{ebtDropDown, 0};
  TTBTItemInfo hot = Item(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover);
  t->PaintEditFrame(c, RECT{362, 35, 406, 53}, hot, edit);

  // MDI buttons.
  const UINT kinds[3] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  for (int k = 0; k < 3; ++k)
    t->PaintMDIButton(c, RECT{340 + k * 24, 2, 362 + k * 24, 20}, Item(vtMenuBar, ioToolbarStyle, true, k == 2 ? hkMouseHover : hkNone), kinds[k]);

  // A dock panel with its caption and close button, and a floating toolbar frame.
  TTBTDockPanelInfo dp{};
  dp.ViewType = vtDockPanelClass;
  dp.IsVertical = true;
  dp.BorderSize = POINT{3, 3};
  dp.CloseButtonState = cbsVisible | cbsHot;
  dp.Caption = L"Special editors";
  // The painter takes the panel's body colour from the canvas brush, so it has to be set before
  // the call.
  c->Brush()->SetColor(t->GetViewColor(vtDockPanelClass));
  t->PaintDockPanelNCArea(c, RECT{180, 70, 410, 160}, dp);
  TTBTWindowInfo wi{};
  wi.ViewType = vtNormalToolbar | vtFloating;
  wi.FloatingBorderSize = POINT{3, 3};
  wi.ClientWidth = 150;
  wi.ClientHeight = 60;
  wi.ShowCaption = true;
  wi.CloseButtonState = cbsVisible;
  wi.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  wi.Caption = L"Navigator";
  wi.Active = true;
  const int saved2 = SaveDC(c->Handle());
  SetViewportOrgEx(c->Handle(), 10, 170, nullptr);
  c->Brush()->SetColor(t->GetViewColor(vtNormalToolbar));
  // The outer size is the client size plus a border of 3 on both sides, 150 + 6 by 60 + 6, with
  // the caption height added.
  t->PaintFloatingBorder(c, RECT{0, 0, 156, 66 + GetSystemMetrics(SM_CYSMCAPTION)}, wi);
  RestoreDC(c->Handle(), saved2);
  c->Refresh();

  // Status bar.
  t->PaintStatusBar(c, RECT{0, 276, 420, 300}, sbpBackground);
  // The pane and the gripper go over the background, so they have to be painted after it.
  t->PaintStatusBar(c, RECT{0, 276, 120, 300}, sbpPane);
  t->PaintStatusBar(c, RECT{396, 276, 420, 300}, sbpGripper);

  Save(bitmap.get(), argc > 1 ? argv[1] : L"zudadez2.bmp");
  bitmap.reset();
  // Released through the pointer AcquireTheme returned, and before the shutdown ends the
  // registration.
  ReleaseTheme(acquired);
  TBTZudadez2ThemeShutdown();
  return 0;
}
