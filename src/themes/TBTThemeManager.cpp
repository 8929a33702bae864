// The visual-styles binding and the theme manager: its hidden window, the
// global values the themes read, and the notifications of system changes.
#include <vssym32.h>

#include <algorithm>

#include "gui/WindowClass.h"
#include "gui/GdiGuards.h"
#include "themes/TBTDecisions.h"
#include "themes/TBTThemes.h"
#include "themes/TBTUtils.h"
#include "toolbar/TBSettings.h"

// Entries are null until bound, and stay null for functions the library lacks, so each is tested
// before it is called.
TVisualStylesApi VisualStylesApi;

TColor HotLightColor = clHighlight;
bool LowColorDisplay = false;
bool WhiteButtonFace = false;
bool PlainColors = false;
bool VisualStylesActive = false;
TColor ToolbarColor = clBtnFace, ToolbarTextColor = clBtnText;
bool UseFlatMenus = false;
TColor MenuBarColor = clMenu, MenuBarTextColor = clMenuText;
// Closed and reopened by every UpdateVariables, so a copy kept across a system change goes stale.
// Either all of them are open or all are null once it returns.
HTHEME ButtonTheme = nullptr, ScrollbarTheme = nullptr, RebarTheme = nullptr, ToolbarTheme = nullptr,
       WindowTheme = nullptr, ComboTheme = nullptr, ExplorerBarTheme = nullptr, StatusTheme = nullptr,
       SpinTheme = nullptr;

TTBTThemeManager* ThemeManager = nullptr;

namespace {

HMODULE g_uxtheme = nullptr;

// Runs parallel to kClasses: the handle at index i is opened with the class name at index i, so a
// new entry belongs in both at the same place.
HTHEME* const kHandles[] = {&ButtonTheme, &ScrollbarTheme, &RebarTheme,  &ToolbarTheme, &WindowTheme,
                            &ComboTheme,  &ExplorerBarTheme, &StatusTheme, &SpinTheme};
const wchar_t* const kClasses[] = {L"BUTTON", L"SCROLLBAR", L"REBAR",  L"TOOLBAR", L"WINDOW",
                                   L"COMBOBOX", L"EXPLORERBAR", L"STATUS", L"SPIN"};

const wchar_t kWindowClass[] = L"TTBTThemeManagerWindow";

}  // namespace

// True means the library is loaded, not that every entry was found; VisualStylesUsable tests those
// it needs.
bool BindVisualStylesApi() {
  if (g_uxtheme) return true;
  g_uxtheme = LoadLibraryW(L"uxtheme.dll");
  if (!g_uxtheme) return false;
  auto bind = [](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
        reinterpret_cast<void*>(GetProcAddress(g_uxtheme, name)));
  };
// The entry's name is also the exported name looked up, so the two must be spelled alike.
#define KOV_VS_BIND(name) bind(VisualStylesApi.name, #name);
  KOV_VISUAL_STYLES_ENTRIES(KOV_VS_BIND)
#undef KOV_VS_BIND
  return true;
}

void UnbindVisualStylesApi() {
  if (g_uxtheme) FreeLibrary(g_uxtheme);
  g_uxtheme = nullptr;
  // Cleared so that no entry points into the unloaded library.
  VisualStylesApi = TVisualStylesApi{};
}

bool VisualStylesUsable() {
  return g_uxtheme && VisualStylesApi.IsAppThemed && VisualStylesApi.IsThemeActive &&
         VisualStylesApi.IsAppThemed() && VisualStylesApi.IsThemeActive();
}

// ---------------------------------------------------------------------------

TTBTThemeManager::TTBTThemeManager() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  RegisterWindowClass({.Name = kWindowClass, .Proc = WindowProc});
  // Top level, not message-only: WM_SYSCOLORCHANGE and the other broadcasts
  // go to top-level windows only.
  window_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
  // Messages sent during creation come before this pointer is set, so the window procedure gives
  // them default handling only.
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Comes after the window is created, because the theme handles are opened for it.
  UpdateVariables();
}

TTBTThemeManager::~TTBTThemeManager() {
  // Must precede the unbinding: CloseThemeData is reached through the table that unbinding clears.
  CloseVisualStyleHandles();
  UnbindVisualStylesApi();
  if (window_) {
    // Cut off first, so messages sent while the window is destroyed no longer reach this object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void TTBTThemeManager::AddNotification(TObject* object) { notifies_.push_back(object); }

// Removes one registration, so an object added twice needs two calls; an unknown object is
// ignored. The list does not own its objects, which must unregister before they die.
void TTBTThemeManager::RemoveNotification(TObject* object) {
  auto it = std::find(notifies_.begin(), notifies_.end(), object);
  if (it != notifies_.end()) notifies_.erase(it);
}

LRESULT TTBTThemeManager::Broadcast(UINT msg, WPARAM param1, LPARAM param2) {
  if (notifies_.empty()) return 0;
  TMessage m{msg, param1, param2, 0};
  // A notifiee may unregister itself (or others) while it is told.
  const std::vector<TObject*> targets = notifies_;
  // Each target is looked up in the live list again, so one removed during the round is skipped.
  // All share one message, so the result is whatever the last of them leaves.
  for (TObject* o : targets)
    if (std::find(notifies_.begin(), notifies_.end(), o) != notifies_.end()) DispatchTo(o, m);
  return m.Result;
}

void TTBTThemeManager::Notify() {
  if (notifies_.empty()) return;
  // Every object gets phase 1 before any gets phase 2, and likewise for phase 3.
  for (WPARAM phase = 1; phase <= 3; ++phase) Broadcast(MSG_SYSCHANGE, phase, 0);
}

void TTBTThemeManager::CloseVisualStyleHandles() {
  for (HTHEME* h : kHandles) {
    if (*h && VisualStylesApi.CloseThemeData) VisualStylesApi.CloseThemeData(*h);
    *h = nullptr;
  }
}

// Recomputes all the globals from scratch in dependency order: display depth, style handles,
// toolbar colours, then the menu choice built on those colours.
void TTBTThemeManager::UpdateVariables() {
  RecreateStockObjects();
  {
    const TScreenDC screen;
    LowColorDisplay = IsLowColorDisplay(GetDeviceCaps(screen, BITSPIXEL), GetDeviceCaps(screen, PLANES));
  }
  WhiteButtonFace = GetSysColor(COLOR_BTNFACE) == RGB(255, 255, 255);
  PlainColors = LowColorDisplay || WhiteButtonFace;

  // Released even if styles stay enabled, since handles opened before a theme change no longer fit
  // the new theme.
  CloseVisualStyleHandles();
  UnbindVisualStylesApi();
  VisualStylesActive = false;
  if (enableVisualStyles_) {
    BindVisualStylesApi();
    VisualStylesActive = VisualStylesUsable();
    if (VisualStylesActive) {
      bool failed = false;
      for (size_t i = 0; i < std::size(kHandles) && !failed; ++i) {
        *kHandles[i] = VisualStylesApi.OpenThemeData ? VisualStylesApi.OpenThemeData(window_, kClasses[i]) : nullptr;
        // The first class that fails to open ends the loop, and the handles already opened are
        // given up below.
        failed = *kHandles[i] == nullptr;
      }
      // Without its handles a style could draw nothing: count it as
      // inactive so the classic look is drawn instead.
      if (failed) {
        CloseVisualStyleHandles();
        VisualStylesActive = false;
      }
    }
  }

  ToolbarColor = clBtnFace;
  ToolbarTextColor = clBtnText;
  // Each colour is asked for separately, and one that cannot be read keeps its system default.
  if (VisualStylesActive && ToolbarTheme && VisualStylesApi.GetThemeColor) {
    COLORREF c;
    if (SUCCEEDED(VisualStylesApi.GetThemeColor(ToolbarTheme, 0, 0, TMT_FILLCOLOR, &c)))
      ToolbarColor = static_cast<TColor>(c);
    if (SUCCEEDED(VisualStylesApi.GetThemeColor(ToolbarTheme, 0, 0, TMT_TEXTCOLOR, &c)))
      ToolbarTextColor = static_cast<TColor>(c);
  }

  const TFlatMenuChoice choice =
      ChooseFlatMenus(SystemSettings().FlatMenus(), flatMenuStyle_, ToolbarColor, ToolbarTextColor);
  UseFlatMenus = choice.UseFlatMenus;
  MenuBarColor = choice.MenuBarColor;
  MenuBarTextColor = choice.MenuBarTextColor;
}

void TTBTThemeManager::SetEnableVisualStyles(bool value) {
  if (value == enableVisualStyles_) return;
  enableVisualStyles_ = value;
  // The globals are renewed before anyone is told, so objects read the new values while handling
  // the notice.
  UpdateVariables();
  Notify();
}

void TTBTThemeManager::SetFlatMenuStyle(int value) {
  if (value == flatMenuStyle_) return;
  flatMenuStyle_ = value;
  UpdateVariables();
  Notify();
}

LRESULT CALLBACK TTBTThemeManager::WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TTBTThemeManager*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (self) {
    HandleExceptionsIn([&] {
      switch (msg) {
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
        case WM_THEMECHANGED:
          self->UpdateVariables();
          self->Notify();
          break;
        case WM_ACTIVATEAPP:
          // Activation sends phase 4 and deactivation 5, apart from the 1 to 3 of a system change;
          // no globals are recomputed.
          self->Broadcast(MSG_SYSCHANGE, wp ? 4 : 5, 0);
          break;
      }
    });
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// ---------------------------------------------------------------------------

int GetSystemParameter(int param) {
  KOV_ASSERT(ThemeManager != nullptr);
  switch (param) {
    case 1: return ThemeManager->FlatMenuStyle();
    // The code runs backwards: 0 means enabled and 2 disabled. SetSystemParameter takes any
    // nonzero value as disabled, so a value read here can be written back.
    case 2: return ThemeManager->EnableVisualStyles() ? 0 : 2;
    default: return -1;
  }
}

void SetSystemParameter(int param, int value) {
  KOV_ASSERT(ThemeManager != nullptr);
  if (param == 1)
    ThemeManager->SetFlatMenuStyle(value);
  else if (param == 2)
    ThemeManager->SetEnableVisualStyles(value == 0);
}

void AddSystemChangeNotification(TObject* object) {
  // Without a manager the call does nothing and is not remembered, so an object must register
  // after the manager exists.
  if (ThemeManager) ThemeManager->AddNotification(object);
}

void RemoveSystemChangeNotification(TObject* object) {
  if (ThemeManager) ThemeManager->RemoveNotification(object);
}
