#pragma once
// A toolbar's items as its accessibility object tells them to a screen
// reader across processes (the items are drawn, not windows): names,
// availability and places on the screen.
#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <vector>

#include "rtl/SysUtils.h"

namespace e2e {

// Written out: the import library's IID_IAccessible resolves to a function
// thunk under mingw-w64.
constexpr GUID kIIDAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// COM for the test's thread while it lives.
struct TComApartment {
  TComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~TComApartment() { CoUninitialize(); }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
};

// Each item's accessibility object in the toolbar's order (with COM
// initialised).
inline void ForEachAccessibleItem(HWND toolbar, const std::function<void(IAccessible* item)>& visit) {
  IAccessible* view = nullptr;
  if (!toolbar || FAILED(AccessibleObjectFromWindow(toolbar, static_cast<DWORD>(OBJID_CLIENT), kIIDAccessible,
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
    visit(item);
    item->Release();
  }
  view->Release();
}

inline VARIANT AccSelf() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// An item's name and whether it is available, that is enabled and taking
// input (a label never is).
struct TAccItem {
  String Name;
  bool Available = false;
  bool operator==(const TAccItem&) const = default;
};

inline std::vector<TAccItem> AccessibleItems(HWND toolbar) {
  std::vector<TAccItem> items;
  ForEachAccessibleItem(toolbar, [&](IAccessible* item) {
    TAccItem found;
    BSTR name = nullptr;
    if (item->get_accName(AccSelf(), &name) == S_OK && name) found.Name = name;
    SysFreeString(name);
    VARIANT state{};
    if (item->get_accState(AccSelf(), &state) == S_OK && state.vt == VT_I4)
      found.Available = (state.lVal & STATE_SYSTEM_UNAVAILABLE) == 0;
    items.push_back(found);
  });
  return items;
}

// The items' rectangles on the screen.
inline std::vector<RECT> AccessibleItemRects(HWND toolbar) {
  std::vector<RECT> rects;
  ForEachAccessibleItem(toolbar, [&](IAccessible* item) {
    long x = 0, y = 0, w = 0, h = 0;
    if (item->accLocation(&x, &y, &w, &h, AccSelf()) == S_OK) rects.push_back({x, y, x + w, y + h});
  });
  return rects;
}

}  // namespace e2e
