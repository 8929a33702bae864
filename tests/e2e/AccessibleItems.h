#pragma once
// Toolbar and menu items read as a screen reader reads them: the items are
// drawn, not windows, and the toolbar framework tells their names, roles,
// states and places through each view's accessibility object.
#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "KovDriver.h"
#include "rtl/SysUtils.h"

namespace e2e {

// Written out: the import library's IID_IAccessible resolves to a function
// thunk under mingw-w64.
inline constexpr GUID kIIDAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Each child of the view in `window` (a toolbar, a menu bar or a popup
// menu), in order, with the variant that names the child itself.
inline void ForEachAccessibleChild(HWND window, const std::function<void(IAccessible* item, VARIANT self)>& visit) {
  IAccessible* view = nullptr;
  if (!window || FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIIDAccessible,
                                                   reinterpret_cast<void**>(&view))) || !view)
    return;
  long count = 0;
  view->get_accChildCount(&count);
  for (long i = 1; i <= count; ++i) {
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = i;
    IDispatch* dispatch = nullptr;
    IAccessible* item = nullptr;
    if (view->get_accChild(child, &dispatch) == S_OK && dispatch) {
      dispatch->QueryInterface(kIIDAccessible, reinterpret_cast<void**>(&item));
      dispatch->Release();
    }
    if (!item) continue;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    visit(item, self);
    item->Release();
  }
  view->Release();
}

// A toolbar item's name and whether it is available, that is enabled and
// taking input (a label never is).
struct TAccItem {
  String Name;
  bool Available = false;
  bool operator==(const TAccItem&) const = default;
};

inline std::string Dump(const std::vector<TAccItem>& items) {
  std::string s;
  for (const TAccItem& i : items) s += " [" + StringToUtf8(i.Name) + (i.Available ? "]" : ", unavailable]");
  return s;
}

// An item of a toolbar or a menu: its name (in a menu the caption without
// "&", a tab and the shortcut), its role, state and place on the screen.
struct TAccMenuLine {
  String Name;
  long Role = 0;
  long State = 0;
  RECT Bounds{};
  bool Available = false;
  bool Submenu() const { return (State & STATE_SYSTEM_HASPOPUP) != 0; }
};

inline std::vector<TAccMenuLine> AccessibleMenuLines(HWND popup) {
  std::vector<TAccMenuLine> lines;
  ForEachAccessibleChild(popup, [&](IAccessible* item, VARIANT self) {
    TAccMenuLine line;
    BSTR name = nullptr;
    if (item->get_accName(self, &name) == S_OK && name) line.Name = name;
    SysFreeString(name);
    VARIANT role{};
    if (item->get_accRole(self, &role) == S_OK && role.vt == VT_I4) line.Role = role.lVal;
    VARIANT state{};
    if (item->get_accState(self, &state) == S_OK && state.vt == VT_I4) {
      line.State = state.lVal;
      line.Available = (state.lVal & STATE_SYSTEM_UNAVAILABLE) == 0;
    }
    long x = 0, y = 0, w = 0, h = 0;
    if (item->accLocation(&x, &y, &w, &h, self) == S_OK) line.Bounds = RECT{x, y, x + w, y + h};
    lines.push_back(line);
  });
  return lines;
}

inline std::vector<TAccItem> AccessibleItems(HWND toolbar) {
  std::vector<TAccItem> items;
  for (const TAccMenuLine& l : AccessibleMenuLines(toolbar)) items.push_back({l.Name, l.Available});
  return items;
}

// The items' rectangles on the screen.
inline std::vector<RECT> AccessibleItemRects(HWND toolbar) {
  std::vector<RECT> rects;
  for (const TAccMenuLine& l : AccessibleMenuLines(toolbar)) rects.push_back(l.Bounds);
  return rects;
}

// The default action of child `index` (0-based) of the view in `window`:
// a submenu item opens or closes its submenu. The item's answer: a view
// whose window is not the active one refuses (E_FAIL) and does nothing.
inline HRESULT AccessibleDefaultAction(HWND window, size_t index) {
  size_t i = 0;
  HRESULT result = E_INVALIDARG;  // no such child
  ForEachAccessibleChild(window, [&](IAccessible* item, VARIANT self) {
    if (i++ == index) result = item->accDoDefaultAction(self);
  });
  return result;
}

// A session whose test thread reads the program's items through COM.
class KovAccessibleSession : public KovSession {
 protected:
  void SetUp() override {
    KovSession::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    CoUninitialize();
    KovSession::TearDown();
  }
};

}  // namespace e2e
