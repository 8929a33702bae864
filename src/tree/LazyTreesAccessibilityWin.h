#pragma once
// The trees' accessibility factory on Windows: objects are IAccessible
// interfaces, held with a reference each. Providers and their objects see
// a tree only through its accessible host.
#include <windows.h>

#include <oleacc.h>

#include <utility>

#include "tree/LazyTreesAccessibility.h"
#include "tree/LazyTreesTypes.h"

class TLazyTreeCore;

// One counted reference to an accessible object.
class TAccessiblePtr {
 public:
  TAccessiblePtr() = default;
  // Takes over a reference the caller owns.
  static TAccessiblePtr Attach(IAccessible* p) {
    TAccessiblePtr r;
    r.p_ = p;
    return r;
  }
  TAccessiblePtr(const TAccessiblePtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  TAccessiblePtr(TAccessiblePtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TAccessiblePtr& operator=(TAccessiblePtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~TAccessiblePtr() {
    if (p_) p_->Release();
  }
  IAccessible* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  IAccessible* p_ = nullptr;
};

// What the factory and the objects the providers make ask of a tree: the
// objects it holds, its window, and what a screen reader is told of it and
// its rows. The nodes, their states, the focus and the selection are the
// model's.
class TLTAccessibleHost {
 public:
  virtual ~TLTAccessibleHost() = default;
  // The objects made so far for the tree and for its focused item.
  virtual const TAccessiblePtr& Accessible() const = 0;
  virtual const TAccessiblePtr& AccessibleItem() const = 0;
  virtual TLazyTreeCore& AccessibleModel() = 0;
  // The window the objects stand for, or null while there is none.
  virtual HWND AccessibleWindow() { return nullptr; }
  virtual String AccessibleTreeName() { return String(); }
  // A cell's text, and the part of the cell shown on the screen (screen
  // coordinates; empty when none of it is in view).
  virtual String AccessibleText(PLazyNode node, TColumnIndex column) { return String(); }
  virtual RECT AccessibleCellRect(PLazyNode node, TColumnIndex column) { return RECT{}; }
  // What a node's image stands for, in words.
  virtual String AccessibleImageText(PLazyNode node, TLTImageKind kind, TColumnIndex column) { return String(); }
};

class TLTAccessibilityFactory : public TLTAccessibilityFactoryOf<TLTAccessibleHost, TAccessiblePtr> {
 public:
  // The program's single factory, made on first use.
  static TLTAccessibilityFactory& GetAccessibilityFactory();
  // The next object for `tree`, by its tree and item objects so far.
  TAccessiblePtr CreateIAccessible(TLTAccessibleHost* tree) const;
};
using ILTAccessibleProvider = TLTAccessibilityFactory::ILTAccessibleProvider;
