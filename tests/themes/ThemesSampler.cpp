// Not a test: a window that shows what the Default theme draws, classic on
// the left and with the visual style's classes on the right, and a popup
// with drawn drop shadows, to be looked at (and screenshot) by eye.
// Usage: themes_sampler [seconds]   (closes itself after that long, default 30)
#include <windows.h>

#include <cwchar>

#include "gui/Forms.h"
#include "themes/TBTDefaultTheme.h"
#include "themes/TBTStartup.h"
#include "themes/TBTUtils.h"
#include "themes/ThemesStyleClasses.h"

namespace {

TTBTItemInfo Info(int viewType, int options, bool enabled = true, TTBTHoverKind hover = hkNone) {
  TTBTItemInfo i{};
  i.ViewType = viewType;
  i.ItemOptions = options;
  i.Enabled = enabled;
  i.HoverKind = hover;
  return i;
}

// Paints one column of samples at X.
void PaintSamples(TCanvas* c, int x, TImageList* images) {
  TTBTTheme* t = ActiveTheme;
  HDC dc = c->Handle();
  auto label = [&](int y, const wchar_t* text) {
    c->Font()->SetColor(clWindowText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(x, y, text);
    c->Brush()->SetStyle(bsSolid);
  };
  const int col = x + 110;
  int y = 8;
  // Toolbar buttons: normal, hot, pushed, checked, disabled, split.
  label(y + 4, L"buttons");
  FillRectColor(dc, RECT{col - 4, y - 4, col + 240, y + 28}, t->GetViewColor(vtNormalToolbar));
  TTBTItemInfo infos[5] = {Info(vtNormalToolbar, ioToolbarStyle), Info(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover),
                           Info(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover),
                           Info(vtNormalToolbar, ioToolbarStyle), Info(vtNormalToolbar, ioToolbarStyle, false)};
  infos[2].Pushed = true;
  infos[3].Selected = true;
  for (int i = 0; i < 5; ++i) {
    const RECT r{col + i * 28, y, col + i * 28 + 24, y + 22};
    t->PaintButton(c, r, infos[i]);
    t->PaintImage(c, RECT{r.left + 4, r.top + 3, r.left + 20, r.top + 19}, infos[i], images, 0);
  }
  TTBTItemInfo split = Info(vtNormalToolbar, ioToolbarStyle | ioCombo, true, hkMouseHover);
  split.ComboPart = cpSplitLeft;
  const int sx = col + 145;
  t->PaintButton(c, RECT{sx, y, sx + 24, y + 22}, split);
  split.ComboPart = cpSplitRight;
  t->PaintButton(c, RECT{sx + 24, y, sx + 24 + t->SplitBtnArrowWidth(), y + 22}, split);
  TTBTItemInfo chevron = Info(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover);
  t->PaintChevron(c, RECT{sx + 50, y, sx + 66, y + 22}, chevron);

  // A popup with a hot item, a checked one, a separator and a submenu arrow.
  y += 40;
  label(y + 4, L"popup");
  const RECT popup{col, y, col + 180, y + 86};
  TTBTPopupInfo p{};
  p.ViewType = vtPopupMenu;
  FillRectColor(dc, popup, t->GetViewColor(vtPopupMenu));
  t->PaintPopupNCArea(c, popup, p);
  const int margin = 22;
  c->Font()->Assign(*Screen->MenuFont());
  auto item = [&](int top, const wchar_t* text, TTBTItemInfo i) {
    i.PopupMargin = margin;
    const RECT r{col + 3, top, col + 177, top + 20};
    t->PaintMenuItem(c, r, i);
    c->Font()->SetColor(t->GetItemTextColor(i));
    RECT cr{r.left + margin + 4, r.top, r.right - 20, r.bottom};
    t->PaintCaption(c, cr, i, text, DT_SINGLELINE | DT_VCENTER, false);
  };
  TTBTItemInfo hot = Info(vtPopupMenu, ioAppActive | ioSubmenuItem, true, hkMouseHover);
  item(y + 3, L"Hot submenu", hot);
  TTBTItemInfo checked = Info(vtPopupMenu, ioAppActive);
  checked.Selected = true;
  item(y + 23, L"Checked", checked);
  TTBTItemInfo mark = Info(vtPopupMenu, ioAppActive);
  t->PaintCheckMark(c, RECT{col + 3, y + 23, col + 3 + margin, y + 43}, mark);
  t->PaintSeparator(c, RECT{col + 3, y + 43, col + 177, y + 51}, Info(vtPopupMenu, 0), true, false);
  item(y + 51, L"Disabled", Info(vtPopupMenu, ioAppActive | ioSubmenuItem, false));

  // A docked toolbar's frame with grip and close button, an edit field with a
  // spin button, the status bar gripper, MDI buttons.
  y += 104;
  label(y + 4, L"borders");
  TTBTToolbarInfo tb{};
  tb.ViewType = vtNormalToolbar;
  tb.AllowDrag = true;
  tb.BorderStyle = tbtBorderSingle;
  tb.ClientWidth = 90;
  tb.ClientHeight = 26;
  tb.CloseButtonState = cbsVisible;
  tb.EffectiveColor = t->GetViewColor(vtNormalToolbar);
  c->Brush()->SetColor(tb.EffectiveColor);
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, col, y, nullptr);
  t->PaintToolbarNCArea(c, RECT{0, 0, 90, 26}, tb);
  RestoreDC(dc, saved);
  TTBTItemInfo edit = Info(vtNormalToolbar, 0, true, hkMouseHover);
  TTBTEditInfo e{};
  e.RightBtnWidth = 13;
  e.RightBtnInfo = {ebtSpin, ebfHot};
  t->PaintEditFrame(c, RECT{col + 100, y + 2, col + 170, y + 24}, edit, e);
  t->PaintStatusBar(c, RECT{col + 180, y + 2, col + 198, y + 20}, sbpGripper);
  TTBTItemInfo mdi = Info(vtNormalToolbar, ioToolbarStyle);
  t->PaintMDIButton(c, RECT{col + 205, y + 4, col + 221, y + 18}, mdi, DFCS_CAPTIONMIN);
  t->PaintMDIButton(c, RECT{col + 222, y + 4, col + 238, y + 18}, mdi, DFCS_CAPTIONCLOSE);

  // A floating frame and a dock panel frame.
  y += 40;
  label(y + 4, L"frames");
  const int sm = GetSystemMetrics(SM_CYSMCAPTION);
  TTBTWindowInfo w{};
  w.ClientWidth = 114;
  w.ClientHeight = 40;
  w.ShowCaption = true;
  w.FloatingBorderSize = {3, 3};
  w.CloseButtonState = cbsVisible;
  w.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  w.Caption = L"Floating";
  w.Active = true;
  w.ParentHandle = GetDesktopWindow();
  const int saved2 = SaveDC(dc);
  SetViewportOrgEx(dc, col, y, nullptr);
  t->PaintFloatingBorder(c, RECT{0, 0, 120, 46 + sm}, w);
  RestoreDC(dc, saved2);
  TTBTDockPanelInfo dp{};
  dp.IsVertical = true;
  dp.ShowCaption = true;
  dp.CloseButtonState = cbsVisible;
  dp.Caption = L"Panel";
  t->PaintDockPanelNCArea(c, RECT{col + 130, y, col + 240, y + 70}, dp);
}

class TSampler : public TCustomControl {
 public:
  explicit TSampler(TComponent* owner) : TCustomControl(owner), images_(16, 16) {
    TBitmap strip(16, 16, pf24bit);
    HDC dc = strip.Canvas()->Handle();
    HBRUSH back = CreateSolidBrush(RGB(255, 0, 255)), blue = CreateSolidBrush(RGB(0, 90, 200)),
           yellow = CreateSolidBrush(RGB(250, 210, 0));
    RECT all{0, 0, 16, 16}, a{2, 2, 12, 12}, b{6, 6, 14, 14};
    FillRect(dc, &all, back);
    FillRect(dc, &a, blue);
    FillRect(dc, &b, yellow);
    DeleteObject(back);
    DeleteObject(blue);
    DeleteObject(yellow);
    images_.AddMasked(&strip, clFuchsia);
  }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clWindow);
    Canvas()->FillRect(ClientRect());
    ThemeManager->SetEnableVisualStyles(false);
    PaintSamples(Canvas(), 8, &images_);
    // The visual style's classes, opened here when the manager found the
    // style incomplete (Wine's "Light" has no EXPLORERBAR).
    ThemeManager->SetEnableVisualStyles(true);
    {
      themestest::TStyleClasses classes(Handle());
      if (VisualStylesActive) PaintSamples(Canvas(), 380, &images_);
    }
    ThemeManager->SetEnableVisualStyles(false);
  }

 private:
  TImageList images_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR cmd, int) {
  const int seconds = cmd && *cmd ? _wtoi(cmd) : 30;
  TBTStartup();
  auto* form = Application->CreateForm<TForm>();
  form->SetCaption(L"Default theme");
  form->SetBounds(20, 20, 760, 330);
  auto* sampler = new TSampler(form);
  sampler->SetParent(form);
  sampler->SetAlign(alClient);
  form->Show();
  // A plain popup with drawn shadows below and right of it, opened once the
  // form is up, as menus are.
  static HWND popup = nullptr;
  static TShadows* shadows = nullptr;
  SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"popup with shadows",
                            WS_POPUP | WS_VISIBLE | WS_BORDER, 560, 270, 160, 60, nullptr, nullptr, nullptr, nullptr);
    shadows = new TShadows(RECT{}, RECT{560, 270, 720, 330}, 4, 61, false);
    shadows->Show(popup);
  });
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int code = Application->Run();
  delete shadows;
  if (popup) DestroyWindow(popup);
  TBTShutdown();
  return code;
}
