#pragma once
// The trees' accessibility factory on Windows: objects are IAccessible
// interfaces, held with a reference each.
#include <windows.h>

#include <oleacc.h>

#include <utility>

#include "tree/LazyTreesAccessibility.h"

class TBaseLazyTree;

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

class TLTAccessibilityFactory : public TLTAccessibilityFactoryOf<TBaseLazyTree, TAccessiblePtr> {
 public:
  // The program's single factory, made on first use.
  static TLTAccessibilityFactory& GetAccessibilityFactory();
  // The next object for `tree`, by its tree and item objects so far.
  TAccessiblePtr CreateIAccessible(TBaseLazyTree* tree) const;
};
using ILTAccessibleProvider = TLTAccessibilityFactory::ILTAccessibleProvider;
