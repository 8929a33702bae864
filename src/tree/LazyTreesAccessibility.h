#pragma once
// Accessible objects of trees come from providers registered with one
// program-wide factory. Nothing in the program registers a provider, so a
// tree normally answers no accessibility request; a screen reader's package
// or a test plugs one in. Which provider is asked is decided here, apart
// from the object type (IAccessible on Windows, anything nullable in tests).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class TTree, class TObject>
class TLTAccessibilityFactoryOf {
 public:
  class ILTAccessibleProvider {
   public:
    virtual ~ILTAccessibleProvider() = default;
    virtual TObject CreateIAccessible(TTree* tree) = 0;
  };
  using PProvider = std::shared_ptr<ILTAccessibleProvider>;

  void RegisterAccessibleProvider(const PProvider& provider) {
    if (provider && std::find(providers_.begin(), providers_.end(), provider) == providers_.end())
      providers_.push_back(provider);
  }
  void UnRegisterAccessibleProvider(const ILTAccessibleProvider* provider) {
    std::erase_if(providers_, [&](const PProvider& p) { return p.get() == provider; });
  }
  size_t ProviderCount() const { return providers_.size(); }

  // The object for a tree that has (or has not yet) its own object and its
  // focused item's object. The first provider makes the tree's object; an
  // item object already made is kept; otherwise the later providers are
  // asked first (last down to the second), the first one last.
  TObject CreateIAccessible(TTree* tree, bool hasTreeObject, const TObject& itemObject) const {
    if (!tree || providers_.empty()) return TObject{};
    if (!hasTreeObject) return providers_[0]->CreateIAccessible(tree);
    if (itemObject) return itemObject;
    for (size_t i = providers_.size() - 1; i >= 1; --i)
      if (TObject o = providers_[i]->CreateIAccessible(tree)) return o;
    return providers_[0]->CreateIAccessible(tree);
  }

 private:
  std::vector<PProvider> providers_;
};
