/*
 * Implements the ownership tree of components and the free notifications that cross it. An owner
 * deletes its components when it is destroyed, and links made by FreeNotification tell others to
 * drop their pointers first. Notification also passes insertions and removals down to the owned
 * components.
 */
#include "gui/Components.h"

#include <algorithm>

#include "gui/GuiStrings.h"
#include "rtl/ResStr.h"

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole subtree first, so code called during the teardown can test IsDestroying.
  Destroying();
  // Tell everyone who asked, then free what we own.
  std::vector<TComponent*> notifies;
  // The loop walks a local list, so a listener that calls RemoveFreeNotification does not disturb
  // it.
  notifies.swap(freeNotifies_);
  for (TComponent* c : notifies) {
    auto& back = c->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::wstring_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  // A component has one owner at most, so it leaves the old one first.
  if (c->owner_) c->owner_->RemoveComponent(c);
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EInvalidOperation(Format(LoadStr(SDuplicateName), {c->name_}));
  components_.push_back(c);
  c->owner_ = this;
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  c->owner_ = nullptr;
  if (!IsDestroying()) Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
  // Reads the last entry anew each time, because deleting one component may remove others from the
  // list.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Keeps ~TComponent from calling RemoveComponent on this owner.
    c->owner_ = nullptr;
    if (!IsDestroying()) Notification(c, opRemove);
    c->BeforeDestruction();
    delete c;
  }
}

void TComponent::SetName(const String& name) {
  if (name == name_) return;
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this) throw EInvalidOperation(Format(LoadStr(SDuplicateName), {name}));
  }
  name_ = name;
}

void TComponent::Destroying() {
  if (state_ & csDestroying) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::BeginLoading() {
  state_ |= csLoading;
  for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
  // Owned components finish before their owner. The copy allows Loaded to change the list.
  for (TComponent* c : std::vector<TComponent*>(components_)) c->EndLoading();
  if (state_ & csLoading) Loaded();
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
    freeNotifies_.push_back(other);
  // The link is entered on both sides, once each, so whichever dies first tells the other.
  if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
    other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
  other->freeNotifies_.erase(std::remove(other->freeNotifies_.begin(), other->freeNotifies_.end(), this),
                             other->freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  for (TComponent* c : std::vector<TComponent*>(components_))
    if (c != component) c->Notification(component, operation);
}
