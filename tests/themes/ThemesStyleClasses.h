#pragma once
// Opens the visual-style classes the Default theme draws with, for as long
// as it lives, when the theme manager counted the style as inactive because
// another class is missing (Wine's "Light" style has no EXPLORERBAR). It lets
// the tests and the sampler draw the visual-style look of the theme anyway.
#include <utility>

#include "themes/TBTThemes.h"

namespace themestest {

class TStyleClasses {
 public:
  explicit TStyleClasses(HWND window) {
    if (VisualStylesActive || !VisualStylesUsable()) return;
    for (auto [handle, name] : kClasses) *handle = VisualStylesApi.OpenThemeData(window, name);
    VisualStylesActive = true;
    opened_ = true;
  }
  ~TStyleClasses() {
    if (!opened_) return;
    for (auto [handle, name] : kClasses) {
      if (*handle) VisualStylesApi.CloseThemeData(*handle);
      *handle = nullptr;
    }
    VisualStylesActive = false;
  }
  TStyleClasses(const TStyleClasses&) = delete;
  TStyleClasses& operator=(const TStyleClasses&) = delete;
  // The classes had to be opened here.
  bool Opened() const { return opened_; }
  static inline const std::pair<HTHEME*, const wchar_t*> kClasses[] = {
      {&ButtonTheme, L"BUTTON"},  {&RebarTheme, L"REBAR"},   {&ToolbarTheme, L"TOOLBAR"}, {&WindowTheme, L"WINDOW"},
      {&ComboTheme, L"COMBOBOX"}, {&StatusTheme, L"STATUS"}, {&SpinTheme, L"SPIN"}};

 private:
  bool opened_ = false;
};

}  // namespace themestest
