/*
 * Keeps a tree of command items and reports each structural or visual change to registered
 * procedures, without drawing anything. Setters store a value and call Change, which sends the
 * notice from the parent, since procedures register with the item whose list they show. Notices
 * also climb out of embedded groups and across LinkSubitems, so a list that shows foreign items
 * hears of them too. Parent and link pointers are kept in pairs, and the destructor undoes both
 * sides. Shortcuts walk the same tree, running popup handlers on the way down before the match is
 * clicked.
 */
#include "toolbar/TBItem.h"

#include "toolbar/ToolbarStrings.h"

#ifdef _WIN32
#include "toolbar/TBDeferred.h"
#endif

namespace {

// Options whose change alters an item's size or look.
constexpr TTBItemOptions kResizeOptions = tboDefault | tboDropdownArrow | tboImageAboveCaption | tboNoRotation |
                                          tboSameWidth | tboToolbarStyle | tboToolbarSize;
// Deepest relay of one notice through embedded groups and links.
constexpr int kMaxRelayDepth = 10;
// Longest chain of LinkSubitems the shortcut search follows on one path.
constexpr int kMaxShortCutLinks = 25;

[[noreturn]] void RaiseIndexError() { throw ETBItemError(LoadStr(STBItemIndexOutOfRange)); }

// Pre-order search for an item with `sc` below `item` (through its link
// target); `top` receives the subitem of `item` on the path (nullptr when
// the match is a direct subitem).
TTBCustomItem* FindShortCutBelow(TTBCustomItem* item, TShortCut sc, int links, TTBCustomItem** top) {
  // A linked item is searched through its target's list alone; its own subitems are skipped, as
  // they are not the ones shown.
  TTBCustomItem* list = item;
  if (TTBCustomItem* target = item->LinkSubitems()) {
    // Links can form a ring, which would recurse without end. The count is passed by value, so it
    // limits each path by itself: 25 links are followed and a 26th gives up.
    if (links >= kMaxShortCutLinks) return nullptr;
    list = target;
    ++links;
  }
  for (int i = 0; i < list->Count(); ++i) {
    TTBCustomItem* sub = list->GetItem(i);
    if (sub->ShortCut() == sc) {
      if (top) *top = nullptr;
      return sub;
    }
    // Deeper levels pass nullptr because the caller wants only the first step. For a root holding
    // File, which holds the match, top becomes File; searched from File, the match is direct and
    // top is nullptr.
    if (TTBCustomItem* found = FindShortCutBelow(sub, sc, links, nullptr)) {
      if (top) *top = sub;
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// Follows one link only: if A links to B and B links to C, the result for A is B. Null comes back
// as null.
TTBCustomItem* ItemContainingItems(TTBCustomItem* AItem) {
  if (AItem && AItem->LinkSubitems()) return AItem->LinkSubitems();
  return AItem;
}

TTBCustomItem::TTBCustomItem(TComponent* AOwner) : TComponent(AOwner) {
#ifdef _WIN32
  TBDeferredUserCreated();
#endif
}

// Pointers from other items must be cut while this object is still a full item. Each deleted
// subitem calls Remove on this one, which lowers FItemCount and so ends the loop.
TTBCustomItem::~TTBCustomItem() {
  Destroying();
#ifdef _WIN32
  TBCancelDeferred(this);
#endif
  // Subitems go first, last first; each leaves this list as it goes.
  while (FItemCount > 0) delete FItems[static_cast<size_t>(FItemCount - 1)].Item;
  if (FParent) FParent->Remove(this);
  // Items that show this one's subitems forget it now, while it is whole
  // (the free notice comes when only the component is left).
  if (FLinkParents) {
    // Works on a copy with the member already reset, since the notices below run foreign code and
    // must find no link list here.
    std::vector<TTBCustomItem*> parents(*FLinkParents);
    FLinkParents.reset();
    for (TTBCustomItem* l : parents)
      if (l->FLinkSubitems == this) {
        l->FLinkSubitems = nullptr;
        l->Notify(tbicSubitemsChanged, -1, nullptr);
      }
  }
  if (FLinkSubitems) {
    // The target would otherwise keep a pointer to this freed item and relay notices through it.
    RemoveFromList(FLinkSubitems->FLinkParents, this);
    FLinkSubitems = nullptr;
  }
#ifdef _WIN32
  delete FActionLink;
  FActionLink = nullptr;
  delete FImagesChangeLink;
  FImagesChangeLink = nullptr;
  delete FSubMenuImagesChangeLink;
  FSubMenuImagesChangeLink = nullptr;
  TBDeferredUserDestroyed();
#endif
}

// ---------------------------------------------------------------------------
// The tree.

TTBCustomItem* TTBCustomItem::GetItem(int Index) const {
  if (Index < 0 || Index >= FItemCount) RaiseIndexError();
  return FItems[static_cast<size_t>(Index)].Item;
}

int TTBCustomItem::IndexOf(const TTBCustomItem* AItem) const {
  for (int i = 0; i < FItemCount; ++i)
    if (FItems[static_cast<size_t>(i)].Item == AItem) return i;
  return -1;
}

// The item must have no parent yet, and NewIndex may equal the count, which appends. Both checks
// come before any change, so a refused call leaves the tree as it was.
void TTBCustomItem::Insert(int NewIndex, TTBCustomItem* AItem) {
  if (AItem->FParent) throw ETBItemError(LoadStr(STBItemAlreadyInserted));
  if (NewIndex < 0 || NewIndex > FItemCount) RaiseIndexError();
  FItems.insert(FItems.begin() + NewIndex, TTBItemData{AItem});
  ++FItemCount;
  AItem->FParent = this;
  ViewBeginUpdate();
  // The destructor of this guard sends the end notice even when a procedure throws, so begin and
  // end stay paired.
  struct TEnd {
    TTBCustomItem* item;
    ~TEnd() { item->ViewEndUpdate(); }
  } end{this};
  Notify(tbicInserted, NewIndex, AItem);
  // The new parent may pass on other options than the item had before.
  AItem->RefreshOptions();
}

void TTBCustomItem::Delete(int Index) {
  if (Index < 0 || Index >= FItemCount) RaiseIndexError();
  TTBCustomItem* item = FItems[static_cast<size_t>(Index)].Item;
  // Sent before the removal, so procedures still find the item at Index with its parent set.
  Notify(tbicDeleting, Index, item);
  // The notice may have changed the list: find the item again.
  int now = IndexOf(item);
  if (now < 0) return;
  item->FParent = nullptr;
  FItems.erase(FItems.begin() + now);
  --FItemCount;
}

void TTBCustomItem::Remove(TTBCustomItem* Item) {
  int i = IndexOf(Item);
  if (i >= 0) Delete(i);
}

// NewIndex counts in the list after the removal: moving 0 to 2 in A, B, C first leaves B, C and
// then gives B, C, A. Delete clears the parent, without which Insert would refuse the item.
void TTBCustomItem::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= FItemCount) RaiseIndexError();
  TTBCustomItem* item = GetItem(CurIndex);
  ViewBeginUpdate();
  struct TEnd {
    TTBCustomItem* item;
    ~TEnd() { item->ViewEndUpdate(); }
  } end{this};
  Delete(CurIndex);
  Insert(NewIndex, item);
}

void TTBCustomItem::Clear() {
  while (FItemCount > 0) delete FItems[static_cast<size_t>(FItemCount - 1)].Item;
}

// ---------------------------------------------------------------------------
// Notices.

void TTBCustomItem::RegisterNotification(const TTBItemChangedProc& ANotify) {
  // A procedure registered twice is still called once per notice, but needs two calls of
  // UnregisterNotification to go.
  if (FNotifyList)
    for (TNotifyEntry& e : *FNotifyList)
      if (MethodsEqual(e.Proc, ANotify)) {
        ++e.RefCount;
        return;
      }
  if (!FNotifyList) FNotifyList = std::make_unique<std::vector<TNotifyEntry>>();
  FNotifyList->push_back(TNotifyEntry{ANotify, 1});
}

void TTBCustomItem::UnregisterNotification(const TTBItemChangedProc& ANotify) {
  if (!FNotifyList) return;
  for (auto it = FNotifyList->begin(); it != FNotifyList->end(); ++it) {
    if (!MethodsEqual(it->Proc, ANotify)) continue;
    if (--it->RefCount == 0) {
      FNotifyList->erase(it);
      // The list exists only while it has entries, so NotifyRelay must test the pointer again
      // after each call.
      if (FNotifyList->empty()) FNotifyList.reset();
    }
    return;
  }
}

void TTBCustomItem::Notify(TTBItemChangedAction Action, int Index, TTBCustomItem* Item) {
  NotifyRelay(Action, Index, Item, 0, this);
}

// Outer lists hear the notice before this item's own procedures. RelayedItem is the sender they
// are given: the embedded group itself, or, where a link is crossed from the item that raised the
// notice, the linking item, because that is what the outer list contains. Depth stops rings of
// groups and links.
void TTBCustomItem::NotifyRelay(TTBItemChangedAction Action, int Index, TTBCustomItem* Item, int Depth,
                                TTBCustomItem* RelayedItem) {
  if ((FItemStyle & tbisEmbeddedGroup) && FParent && Depth < kMaxRelayDepth)
    FParent->NotifyRelay(Action, Index, Item, Depth + 1, RelayedItem);
  if (FLinkParents && Depth < kMaxRelayDepth)
    for (TTBCustomItem* l : std::vector<TTBCustomItem*>(*FLinkParents))
      if (l != FParent && (l->FItemStyle & tbisEmbeddedGroup) && l->FParent)
        l->FParent->NotifyRelay(Action, Index, Item, Depth + 1, RelayedItem == this ? l : RelayedItem);
  // A procedure may unregister itself or others while it runs.
  size_t i = 0;
  while (FNotifyList && i < FNotifyList->size()) {
    TTBItemChangedProc proc = (*FNotifyList)[i].Proc;
    proc(RelayedItem, RelayedItem != this, Action, Index, Item);
    if (!FNotifyList || i >= FNotifyList->size()) break;
    // Moves on only if the same procedure is still at this place. If it removed itself or an
    // earlier entry, the next one has slid into position i and would be skipped by a step.
    if (MethodsEqual((*FNotifyList)[i].Proc, proc)) ++i;
  }
}

void TTBCustomItem::ViewBeginUpdate() { Notify(tbicSubitemsBeginUpdate, -1, nullptr); }
void TTBCustomItem::ViewEndUpdate() { Notify(tbicSubitemsEndUpdate, -1, nullptr); }

void TTBCustomItem::Change(bool NeedResize) {
  // An item without a parent is in no list, so nothing is sent.
  if (FParent) FParent->Notify(NeedResize ? tbicInvalidateAndResize : tbicInvalidate, -1, this);
}

void TTBCustomItem::EnabledChanged() { Change(false); }

bool TTBCustomItem::NeedToRecreateViewer(TTBItemViewer*) { return false; }

// For a linked submenu this runs on the link target, with Sender the item that was opened and
// FromLink true; the target's own handlers are the ones called.
void TTBCustomItem::DoPopup(TTBCustomItem* Sender, bool FromLink) {
  if (OnPopup) OnPopup(Sender, FromLink);
  if (!(FItemStyle & tbisCombo)) Click();
}

// ---------------------------------------------------------------------------
// Properties.

void TTBCustomItem::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Change(true);
}

void TTBCustomItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  Change(false);
  // FChecked is already set here, and siblings are set to false, which never comes back to this
  // branch, so the calls end after one round.
  if (Value) UncheckGroupSiblings();
}

void TTBCustomItem::UncheckGroupSiblings() {
  // Group 0 means no group: such items are checked independently.
  if (FGroupIndex == 0 || !FParent) return;
  for (int i = 0; i < FParent->FItemCount; ++i) {
    TTBCustomItem* s = FParent->FItems[static_cast<size_t>(i)].Item;
    if (s != this && s->FGroupIndex == FGroupIndex) s->SetChecked(false);
  }
}

void TTBCustomItem::SetDisplayMode(TTBItemDisplayMode Value) {
  if (Value == FDisplayMode) return;
  FDisplayMode = Value;
  Change(true);
}

void TTBCustomItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  EnabledChanged();
}

void TTBCustomItem::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // A checked item that joins a group wins over the one checked there before.
  if (FChecked) UncheckGroupSiblings();
}

void TTBCustomItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  // Only gaining or losing an image changes the size: -1 to 3 re-measures, 3 to 5 just repaints.
  bool resize = (FImageIndex < 0) != (Value < 0);
  FImageIndex = Value;
  Change(resize);
}

void TTBCustomItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  Change(false);
}

void TTBCustomItem::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Change(true);
}

TTBItemOptions TTBCustomItem::FixOptions(TTBItemOptions Value) {
  // tboToolbarSize has no effect without tboToolbarStyle, so it is dropped here, which also keeps
  // equal settings comparing as equal.
  if (!(Value & tboToolbarStyle)) Value &= static_cast<TTBItemOptions>(~tboToolbarSize);
  return Value;
}

void TTBCustomItem::SetOptions(TTBItemOptions Value) {
  Value = FixOptions(Value);
  if (Value == FOptions) return;
  FOptions = Value;
  RefreshOptions();
}

void TTBCustomItem::SetMaskOptions(TTBItemOptions Value) {
  if (Value == FMaskOptions) return;
  FMaskOptions = Value;
  RefreshOptions();
}

void TTBCustomItem::SetInheritOptions(bool Value) {
  if (Value == FInheritOptions) return;
  FInheritOptions = Value;
  RefreshOptions();
}

// The mask removes inherited options only; the item's own are added after it. With a parent at
// tboToolbarStyle and tboToolbarSize (256 + 512 = 768), a mask of 256 leaves 512, and FixOptions
// then drops that too, giving 0 if the item sets nothing itself.
void TTBCustomItem::RefreshOptions() {
  TTBItemOptions inherited =
      (FInheritOptions && FParent) ? static_cast<TTBItemOptions>(FParent->FEffectiveOptions & ~tboDefault) : 0;
  TTBItemOptions value = FixOptions(static_cast<TTBItemOptions>((inherited & ~FMaskOptions) | FOptions));
  // Stops the recursion where nothing changed, as the subitems below would get the same inherited
  // value.
  if (value == FEffectiveOptions) return;
  TTBItemOptions changed = value ^ FEffectiveOptions;
  FEffectiveOptions = value;
  if (changed & kResizeOptions) Change(true);
  for (int i = 0; i < FItemCount; ++i) {
    TTBCustomItem* sub = FItems[static_cast<size_t>(i)].Item;
    if (sub->FInheritOptions) sub->RefreshOptions();
  }
}

// A link to itself counts as none. The old target is fully released before the new one is taken,
// so an item stands in the FLinkParents of its present target only.
void TTBCustomItem::SetLinkSubitems(TTBCustomItem* Value) {
  if (Value == this) Value = nullptr;
  if (Value == FLinkSubitems) return;
  if (FLinkSubitems) {
    RemoveFromList(FLinkSubitems->FLinkParents, this);
    RemoveFreeNotification(FLinkSubitems);
  }
  FLinkSubitems = Value;
  if (Value) {
    Value->FreeNotification(this);
    AddToList(Value->FLinkParents, this);
  }
  Notify(tbicSubitemsChanged, -1, nullptr);
}

// ---------------------------------------------------------------------------
// Component tree.

TComponent* TTBCustomItem::GetParentComponent() const {
  if (FParent && FParent->FParentComponent) return FParent->FParentComponent;
  return FParent;
}

void TTBCustomItem::SetParentComponent(TComponent* Value) {
  // Insert refuses an item that still has a parent, so it leaves the old one first. A null Value
  // just detaches it.
  if (FParent) FParent->Remove(this);
  if (!Value) return;
  if (auto* item = dynamic_cast<TTBCustomItem*>(Value))
    item->Add(this);
  else if (auto* host = dynamic_cast<ITBItems*>(Value))
    host->GetItems()->Add(this);
}

void TTBCustomItem::SetName(const String& NewName) {
  if (NewName == Name()) return;
  TComponent::SetName(NewName);
  if (FParent) FParent->Notify(tbicNameChanged, -1, this);
}

void TTBCustomItem::Loaded() {
  TComponent::Loaded();
#ifdef _WIN32
  // Checking defaults keeps values that loading has set from being overwritten by the action.
  if (Action()) ActionChange(Action(), true);
#endif
}

void TTBCustomItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The component may be half destroyed: compare addresses only.
  if (FLinkParents)
    for (TTBCustomItem* l : std::vector<TTBCustomItem*>(*FLinkParents))
      if (static_cast<TComponent*>(l) == AComponent) RemoveFromList(FLinkParents, l);
  if (FLinkSubitems && static_cast<TComponent*>(FLinkSubitems) == AComponent) SetLinkSubitems(nullptr);
#ifdef _WIN32
  // A freed action has already let go of its link; its OnExecute goes too.
  if (const auto* ref = OnClick.target<TActionExecuteRef>();
      ref && static_cast<TComponent*>(ref->Action) == AComponent)
    OnClick = nullptr;
  if (FActionLink && !FActionLink->Action()) {
    delete FActionLink;
    FActionLink = nullptr;
  }
  // A freed image list: its change links are already released.
  if (FImages && AComponent == static_cast<TComponent*>(FImages)) {
    FImages = nullptr;
    delete FImagesChangeLink;
    FImagesChangeLink = nullptr;
    if (!IsDestroying()) Change(true);
  }
  // These images belong to the subitems, so the notice is about this item's own list, while
  // FImages above concerns the item in its parent's list. One list may serve as both, so both
  // tests run.
  if (FSubMenuImages && AComponent == static_cast<TComponent*>(FSubMenuImages)) {
    FSubMenuImages = nullptr;
    delete FSubMenuImagesChangeLink;
    FSubMenuImagesChangeLink = nullptr;
    if (!IsDestroying()) Notify(tbicSubMenuImagesChanged, -1, nullptr);
  }
#endif
}

// ---------------------------------------------------------------------------
// Clicks and shortcuts.

void TTBCustomItem::Click() {
  if (!FEnabled) return;
#ifdef _WIN32
  bool autoCheckLinked = FActionLink && FActionLink->IsAutoCheckLinked();
#else
  bool autoCheckLinked = false;
#endif
  // With a linked AutoCheck the toggle is left to the action; doing it here too would flip the
  // state twice.
  if (FAutoCheck && !autoCheckLinked) SetChecked(!FChecked);
#ifdef _WIN32
  TBasicAction* action = Action();
  // A handler of the item's own replaces the action. One that merely runs the action falls through
  // to the link below.
  if (OnClick && action && !IsActionExecute(OnClick, action)) {
    OnClick(this);
    return;
  }
  if (FActionLink && !(ComponentState() & csDesigning)) {
    FActionLink->Execute(this);
    return;
  }
#endif
  if (OnClick) OnClick(this);
}

void TTBCustomItem::InitiateAction() {
#ifdef _WIN32
  if (FActionLink) FActionLink->Update();
#endif
}

String TTBCustomItem::GetShortCutText() const {
  size_t tab = FCaption.find(L'\t');
  // "Open\tCtrl+O" has its tab at 4, so the text from 5 on, "Ctrl+O", is returned. "Open\t" ends
  // with the tab and falls back to FShortCut.
  if (tab != String::npos && tab + 1 < FCaption.size()) return FCaption.substr(tab + 1);
  if (FShortCut != scNone) return ShortCutToText(FShortCut);
  return {};
}

bool TTBCustomItem::IsShortCut(TShortCut AShortCut) {
  if (AShortCut == scNone) return false;
  // Popup events may rebuild the tree on the way down: each restart searches
  // anew, but a tree that never settles must not hold the key forever.
  for (int restarts = 0; restarts < 100; ++restarts) {
    TTBCustomItem* top = nullptr;
    // Only tests that a match exists, so no popup handler runs for a foreign key; the top found
    // here is replaced by the search further down.
    if (!FindShortCutBelow(this, AShortCut, 0, &top)) return false;
    TTBCustomItem* cur = this;
    for (;;) {
      // A disabled item anywhere on the path blocks the shortcut.
      if (!cur->FEnabled) return false;
      if (!(ComponentState() & csDesigning)) {
        TTBCustomItem* list = ItemContainingItems(cur);
        // Actions update their items first, so the enabled tests that follow see the current
        // state.
        for (int i = 0; i < list->Count(); ++i) list->GetItem(i)->InitiateAction();
      }
      if (!(cur->FItemStyle & tbisEmbeddedGroup)) {
        if (TTBCustomItem* link = cur->FLinkSubitems) TBCallShowingExceptions([&] { link->DoPopup(cur, true); });
        TBCallShowingExceptions([&] { cur->DoPopup(cur, false); });
      }
      // The handlers just run may have added, removed or disabled items, so the match is looked up
      // again from here and no earlier result is used.
      TTBCustomItem* match = FindShortCutBelow(cur, AShortCut, 0, &top);
      if (!match) break;  // start over from this item
      if (top) {
        cur = top;
        continue;
      }
      if (!match->FEnabled) return false;
      TBCallShowingExceptions([&] { match->Click(); });
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
TTBSeparatorItem::TTBSeparatorItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  // Clears the selection and redraw flags from the base default and marks the item as a separator
  // that ignores clicks, which makes IsMouseSelectable false.
  FItemStyle = static_cast<TTBItemStyle>(
      (FItemStyle & ~(tbisSelectable | tbisRedrawOnSelChange | tbisRedrawOnMouseOverChange)) | tbisSeparator |
      tbisClicksTransparent);
}

void TTBSeparatorItem::SetBlank(bool Value) {
  if (Value == FBlank) return;
  FBlank = Value;
  // Blank keeps its room, so a repaint is enough.
  Change(false);
}
