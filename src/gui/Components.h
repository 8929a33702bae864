#pragma once
// Components: ownership, names, free notification and the loading state.
// Portable: the toolbar framework's item tree is built on it and tested natively.
#include <cstdint>
#include <string_view>
#include <vector>

#include "rtl/Classes.h"

enum class TOperation { opInsert, opRemove };
using enum TOperation;

enum TComponentStateFlag : uint32_t {
  csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16, csUpdating = 32
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  TComponent* FindComponent(std::wstring_view name) const;
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  // Frees the owned components, last first.
  void DestroyComponents();

  const String& Name() const { return name_; }
  virtual void SetName(const String& name);
  uint32_t ComponentState() const { return state_; }
  bool IsDestroying() const { return (state_ & csDestroying) != 0; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  // Marks the component (and what it owns) as being destroyed.
  void Destroying();
  // Wraps construction of a component built in code the way reading a form
  // does: csLoading until EndLoading, which calls Loaded on it and what it owns.
  void BeginLoading();
  void EndLoading();

  // `other` hears of this component's removal (and this of `other`'s).
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded() { state_ &= ~csLoading; }
  // Runs while the object is still whole, before its destructors: owners and
  // Free call it; a plain delete skips it.
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete.
  void Free() {
    BeforeDestruction();
    delete this;
  }

  intptr_t Tag = 0;

 protected:
  uint32_t state_ = 0;

 private:
  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};
