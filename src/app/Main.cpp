// The program's entry: an empty main window until the main form exists.
#include <windows.h>

#include "app/AppStrings.h"
#include "foundation/XmApplication.h"
#include "foundation/XmLanguage.h"
#include "rtl/SysUtils.h"

namespace {

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCmd) {
  // The language is settled before any text is loaded; the language-choice
  // run ends here.
  int exitCode = 0;
  if (!XmLanguage::InitializeStartup(exitCode)) return exitCode;
  try {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    const String title = LoadStr(SAppTitle);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, L"MAINICON");
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = L"TFormMain";
    if (!RegisterClassExW(&wc)) RaiseLastOSError();
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance, nullptr);
    if (!hwnd) RaiseLastOSError();
    ShowWindow(hwnd, showCmd);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
  } catch (const Exception& e) {
    MessageBoxW(nullptr, e.Message.c_str(), L"Kov", MB_ICONERROR | MB_OK);
    return 1;
  }
}
