// Not a test: the panels' scene (View and Navigator toolbars with the edit
// family, "Special editors" and "Results" panels) under a theme, to be
// looked at. Modes: docked; float (Results floating); combo (the
// bytes-per-row list opened by a real click); palette (a colour palette
// submenu on the View toolbar opened by a real click, a cell hot); barpalette
// (a colour palette on a toolbar of its own, the mouse resting on a cell).
// Usage: themes_dkpanels_gallery [theme] [docked|float|combo|palette|barpalette] [seconds] [ready-file]
// The ready file is written once the scene shows what the mode asks for: a
// cold Wine start maps no window for seconds, so a screenshot taken at a
// fixed delay can catch an empty screen. Wait for the file, then take it.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "themes/DkPanelsScene.h"
#include "themes/TBTColorPalette.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"

namespace {

dkscene::TScene g_scene;
TTBTSubmenuItem* g_colours = nullptr;
TTBTColorPalette* g_palette = nullptr;
TTBTToolbar* g_paletteBar = nullptr;
String g_mode, g_readyFile;
DWORD g_shownAt = 0;

// The scene shows what the mode asks for, painted.
bool SceneReady() {
  if (GetTickCount() - g_shownAt < 1000) return false;  // the first paints and arrangement settle
  if (g_mode == L"combo") return g_scene.BytesPerRow->List()->ViewerCount() > 0;
  if (g_mode == L"palette") {
    TTBView* menu = g_scene.View->View()->OpenViewerView();
    auto* v = menu ? dynamic_cast<TTBTColorPaletteViewer*>(menu->Find(g_palette)) : nullptr;
    return v && v->HotIndex() == 10;
  }
  if (g_mode == L"barpalette") {
    auto* v = dynamic_cast<TTBTColorPaletteViewer*>(g_paletteBar->View()->Find(g_palette));
    return v && v->HotIndex() == 10;
  }
  return true;
}

void CALLBACK PollReady(HWND, UINT, UINT_PTR id, DWORD) {
  if (!SceneReady()) return;
  KillTimer(nullptr, id);
  // What is still to be painted is painted before the file says so.
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
  if (FILE* f = _wfopen(g_readyFile.c_str(), L"w")) {
    fputs("ready\n", f);
    fclose(f);
  }
}

// The screen point at (dx, dy) from the top-left of an item on a toolbar
// (negative: from the right or bottom).
POINT ItemPoint(TTBTToolbar* bar, TTBCustomItem* item, int dx, int dy) {
  const RECT b = bar->View()->Find(item)->BoundsRect();
  POINT p{dx >= 0 ? b.left + dx : b.right + dx, dy >= 0 ? b.top + dy : b.bottom + dy};
  ClientToScreen(bar->Handle(), &p);
  return p;
}

void ClickAt(POINT p) {
  SetCursorPos(p.x, p.y);
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

void CALLBACK OpenCombo(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ClickAt(ItemPoint(g_scene.View, g_scene.BytesPerRow, -5, 10));
}

void CALLBACK HoverCell(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  TTBView* menu = g_scene.View->View()->OpenViewerView();
  TTBItemViewer* v = menu ? menu->Find(g_palette) : nullptr;
  if (!v) return;
  const TPaletteRect c = PaletteCellRect(10, g_palette->ColCount());
  POINT p{v->BoundsRect().left + (c.Left + c.Right) / 2, v->BoundsRect().top + (c.Top + c.Bottom) / 2};
  ClientToScreen(menu->Window()->Handle(), &p);
  SetCursorPos(p.x, p.y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof(INPUT));
}

void CALLBACK HoverBarCell(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const TPaletteRect c = PaletteCellRect(10, g_palette->ColCount());
  const POINT p = ItemPoint(g_paletteBar, g_palette, (c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
  SetCursorPos(p.x, p.y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof(INPUT));
}

void CALLBACK OpenColours(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ClickAt(ItemPoint(g_scene.View, g_colours, 8, 8));
  SetTimer(nullptr, 0, 600, HoverCell);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const String theme = argc > 1 ? argv[1] : L"Default";
  const String mode = argc > 2 ? argv[2] : L"docked";
  const int seconds = argc > 3 ? _wtoi(argv[3]) : 30;
  g_mode = mode;
  g_readyFile = argc > 4 ? argv[4] : L"";
  TBTStartup();
  ThemeManager->SetEnableVisualStyles(false);
  MenuAnimation->SetAnimationMode(amNone);
  SetActiveTheme(theme);
  dkscene::TScene& s = g_scene = dkscene::Build(Application, 1000, 640);
  if (mode == L"palette") {
    g_colours = dkscene::AddItem<TTBTSubmenuItem>(s.Form, s.View->Items(), L"Colour");
    g_palette = new TTBTColorPalette(s.Form);
    g_palette->SetColor(RGB(255, 102, 0));
    g_colours->Add(g_palette);
    dkscene::AddItem(s.Form, g_colours, L"More colours...");
  }
  if (mode == L"barpalette") {
    g_paletteBar = dkscene::AddBar(s.Form, s.Top, 1, L"Colours");
    g_palette = new TTBTColorPalette(s.Form);
    g_palette->SetColor(RGB(255, 102, 0));
    g_paletteBar->Items()->Add(g_palette);
  }
  s.Form->SetCaption(L"Panels: " + theme);
  s.Form->Show();
  SetForegroundWindow(s.Form->Handle());
  if (mode == L"float") {
    s.Results->SetHideWhenInactive(false);
    s.Results->SetFloatingPosition(MakePoint(s.Form->Left() + 200, s.Form->Top() + 250));
    s.Results->SetFloating(true);
    s.Results->SetFloatingWidth(420);
  }
  g_shownAt = GetTickCount();
  if (!g_readyFile.empty()) SetTimer(nullptr, 0, 100, PollReady);
  if (mode == L"combo") SetTimer(nullptr, 0, 800, OpenCombo);
  if (mode == L"palette") SetTimer(nullptr, 0, 800, OpenColours);
  if (mode == L"barpalette") SetTimer(nullptr, 0, 800, HoverBarCell);
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int code = Application->Run();
  TBTShutdown();
  LocalFree(argv);
  return code;
}
