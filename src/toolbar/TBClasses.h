#pragma once
// "Classes" of the framework's objects: factories that the overridable
// operations return (GetItemViewerClass, GetPopupWindowClass, GetViewClass),
// with the class identity for comparisons. A factory runs the constructor
// and then AfterConstruction, where virtual operations of the final class
// are in force (C++ constructors do not reach overrides).
#include <typeinfo>

class TComponent;
class TTBCustomItem;
class TTBItemViewer;
class TTBView;
class TTBPopupWindow;

struct TTBItemViewerClass {
  TTBItemViewer* (*Create)(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel) = nullptr;
  const std::type_info* Type = nullptr;
  explicit operator bool() const { return Create != nullptr; }
  bool operator==(const TTBItemViewerClass& o) const { return Type == o.Type || (Type && o.Type && *Type == *o.Type); }
};

template <class T>
TTBItemViewerClass ItemViewerClassOf() {
  TTBItemViewerClass c;
  c.Create = [](TTBView* v, TTBCustomItem* i, int g) -> TTBItemViewer* { return new T(v, i, g); };
  c.Type = &typeid(T);
  return c;
}

struct TTBPopupWindowClass {
  TTBPopupWindow* (*Create)(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing) = nullptr;
  const std::type_info* Type = nullptr;
  explicit operator bool() const { return Create != nullptr; }
};

// The popup window's view is made in AfterConstruction (GetViewClass is virtual).
template <class T>
TTBPopupWindowClass PopupWindowClassOf() {
  TTBPopupWindowClass c;
  c.Create = [](TComponent* o, TTBView* pv, TTBCustomItem* i, bool cust) -> TTBPopupWindow* {
    T* w = new T(o, pv, i, cust);
    try {
      w->AfterConstruction();
    } catch (...) {
      delete w;
      throw;
    }
    return w;
  };
  c.Type = &typeid(T);
  return c;
}

struct TTBViewClass {
  TTBView* (*Create)(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, class TWinControl* AWindow,
                     bool AIsToolbar, bool ACustomizing, bool AUsePriorityList) = nullptr;
  const std::type_info* Type = nullptr;
  explicit operator bool() const { return Create != nullptr; }
};

// The view links to its item and builds its viewers in AfterConstruction.
template <class T>
TTBViewClass ViewClassOf() {
  TTBViewClass c;
  c.Create = [](TComponent* o, TTBView* pv, TTBCustomItem* pi, TWinControl* w, bool tb, bool cust,
                bool prio) -> TTBView* {
    T* v = new T(o, pv, pi, w, tb, cust, prio);
    try {
      v->AfterConstruction();
    } catch (...) {
      delete v;
      throw;
    }
    return v;
  };
  c.Type = &typeid(T);
  return c;
}
