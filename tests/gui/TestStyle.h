#pragma once
// An application style for tests: fixed system colours, element colours
// from a table the test fills, and every element drawn as a solid fill of
// its own colour, so a test knows which element landed on a pixel.
#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "gui/StyleServices.h"

namespace guitest {

class TTestStyle : public TCustomStyleServices {
 public:
  static constexpr TColor Highlight = 0x2080F0, BtnFace = 0x405060, TreeView = 0xE0F0D0;

  bool IsSystemStyle() const override { return false; }
  TColor GetSystemColor(TColor color) const override {
    return color == clHighlight ? Highlight : color == clBtnFace ? BtnFace : color;
  }
  TColor GetStyleColor(TStyleColor) const override { return TreeView; }
  bool GetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) const override {
    auto it = Colors.find({Key(details), kind});
    if (it == Colors.end()) return false;
    color = it->second;
    return true;
  }
  bool DrawElement(HDC dc, const TThemedElementDetails& details, const RECT& r) override {
    Drawn.push_back(details);
    HBRUSH b = CreateSolidBrush(FillOf(details));
    FillRect(dc, &r, b);
    DeleteObject(b);
    return true;
  }
  // The colour an element is drawn in: distinct per element and state.
  static COLORREF FillOf(const TThemedElementDetails& d) {
    return RGB(40 + 50 * static_cast<int>(d.Element), 20 + 9 * d.State, 160);
  }
  template <class E>
  void SetColor(E element, TElementColor kind, TColor color) {
    Colors[{Key(GetElementDetails(element)), kind}] = color;
  }

  std::map<std::pair<int, TElementColor>, TColor> Colors;
  std::vector<TThemedElementDetails> Drawn;

 private:
  static int Key(const TThemedElementDetails& d) { return static_cast<int>(d.Element) * 256 + d.State; }
};

// Installs a style for a scope; the system look again afterwards.
class TStyleScope {
 public:
  explicit TStyleScope(TCustomStyleServices* style) { SetStyleServices(style); }
  ~TStyleScope() { SetStyleServices(nullptr); }
  TStyleScope(const TStyleScope&) = delete;
  TStyleScope& operator=(const TStyleScope&) = delete;
};

}  // namespace guitest
