// Not a test: the panels' scene (View and Navigator toolbars, "Special
// editors" and "Results" panels) under a theme, to be looked at.
// Usage: themes_dkpanels_gallery [theme] [float|docked] [seconds]
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include "themes/TBTMenuAnimation.h"
#include "themes/TBTStartup.h"
#include "themes/DkPanelsScene.h"
#include "themes/TBTThemes.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const String theme = argc > 1 ? argv[1] : L"Default";
  const bool floating = argc > 2 && wcscmp(argv[2], L"float") == 0;
  const int seconds = argc > 3 ? _wtoi(argv[3]) : 30;
  TBTStartup();
  ThemeManager->SetEnableVisualStyles(false);
  MenuAnimation->SetAnimationMode(amNone);
  SetActiveTheme(theme);
  dkscene::TScene s = dkscene::Build(Application, 1000, 640);
  s.Form->SetCaption(L"Panels: " + theme);
  s.Form->Show();
  SetForegroundWindow(s.Form->Handle());
  if (floating) {
    s.Results->SetHideWhenInactive(false);
    s.Results->SetFloatingPosition(MakePoint(s.Form->Left() + 200, s.Form->Top() + 250));
    s.Results->SetFloating(true);
    s.Results->SetFloatingWidth(420);
  }
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int code = Application->Run();
  TBTShutdown();
  LocalFree(argv);
  return code;
}
