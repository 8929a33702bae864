// Views: the viewers of the shown item, the item's notices, updates and
// queries.
#include "toolbar/TBView.h"

#include "toolbar/TBAccObjects.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBPopup.h"
#include "toolbar/ToolbarStrings.h"

// Only stores the arguments; AfterConstruction registers with the parent item and builds the
// viewers. FIsPopup starts as the opposite of FIsToolbar, and SetIsToolbar keeps it so.
TTBView::TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                 bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TComponent(AOwner),
      FCustomizing(ACustomizing),
      FIsPopup(!AIsToolbar),
      FIsToolbar(AIsToolbar),
      FParentView(AParentView),
      FParentItem(AParentItem),
      FUsePriorityList(AUsePriorityList),
      FWindow(AWindow) {}

void TTBView::AfterConstruction() {
  if (FParentItem) {
    // The first call brings item notices, the second lets Notification clear FParentItem when the
    // item is freed before the view.
    FParentItem->RegisterNotification(TBMethod<&TTBView::ParentItemNotification>(this));
    FParentItem->FreeNotification(this);
  }
  LinkToParentItem();
}

// Popups and timers stop first, and the item notices are unregistered before FreeViewers, so that
// no notice reaches a half-emptied viewer list.
TTBView::~TTBView() {
  Destroying();
  CloseChildPopups();
  StopAllTimers();
  // The accessible object is reference counted and a client may still hold it, so it is told that
  // the view goes away.
  if (FAccObjectInstance) static_cast<TTBViewAccObject*>(FAccObjectInstance)->ClientIsDestroying();
  FAccObjectInstance = nullptr;
  if (FParentView && FParentView->FIsToolbar) {
    // The next popup of the toolbar shows at once.
    FParentView->FState |= vsNoAnimation;
    if (FParentView->FOpenViewer) FParentView->Invalidate(FParentView->FOpenViewer);
  }
  UnlinkFromParentItem();
  if (FParentItem) FParentItem->UnregisterNotification(TBMethod<&TTBView::ParentItemNotification>(this));
  FreeViewers();
  if (FParentView && FParentView->FOpenViewerView != this) FParentView->NotifyFocusEvent();
}

void TTBView::LinkToParentItem() {
  // FCurParentItem is the item whose children are shown and may differ from FParentItem. It then
  // needs its own FreeNotification; AfterConstruction made the one for FParentItem.
  FCurParentItem = ItemContainingItems(FParentItem);
  if (FCurParentItem) {
    if (FCurParentItem != FParentItem) FCurParentItem->FreeNotification(this);
    FCurParentItem->RegisterNotification(TBMethod<&TTBView::ItemNotification>(this));
  }
  RecreateAllViewers();
  InitiateActions();
}

void TTBView::InitiateActions() {
  if (ComponentState() & csDesigning) return;
  // By index: an item's update may rebuild the viewers (a window list adds
  // and frees its entries), which a copy of the old ones would not see.
  for (size_t i = 0; i < FViewers.size(); ++i) FViewers[i]->FItem->InitiateAction();
}

void TTBView::UnlinkFromParentItem() {
  if (FCurParentItem) FCurParentItem->UnregisterNotification(TBMethod<&TTBView::ItemNotification>(this));
  FCurParentItem = nullptr;
}

void TTBView::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // Compared by address: the component may be half destroyed.
  if (AComponent == static_cast<TComponent*>(FOpenViewerWindow)) {
    FOpenViewerWindow = nullptr;
    FOpenViewerView = nullptr;
    FOpenViewer = nullptr;
  }
  if (AComponent == static_cast<TComponent*>(FCurParentItem)) FCurParentItem = nullptr;
  if (AComponent == static_cast<TComponent*>(FParentItem)) FParentItem = nullptr;
}

// ---------------------------------------------------------------------------
// Viewers.

void TTBView::InsertViewer(int Index, TTBItemViewer* Viewer, bool InPriorityList) {
  FViewers.insert(FViewers.begin() + Index, Viewer);
  FViewerCount = static_cast<int>(FViewers.size());
  if (FUsePriorityList && InPriorityList) {
    // Front insertion makes the newest viewer rank first; items still loading are appended, which
    // keeps their insertion order.
    if (FNewViewersGetHighestPriority && !(Viewer->FItem->ComponentState() & csLoading))
      FPriorityList.insert(FPriorityList.begin(), Viewer);
    else
      FPriorityList.push_back(Viewer);
  }
}

int TTBView::InsertItemViewers(int Index, TTBCustomItem* AItem, int AGroupLevel) {
  // The limit ends the recursion of groups nested in a circle; levels 0 to 10 get viewers. The
  // result is the index after the last viewer inserted: a group with two plain children put at 3
  // fills 3 to 5 and returns 6.
  if (AGroupLevel > 10) return Index;
  TTBItemViewer* v = AItem->GetItemViewerClass(this).Create(this, AItem, AGroupLevel);
  InsertViewer(Index, v, true);
  ++Index;
  if (!FCustomizing && (AItem->ItemStyle() & tbisEmbeddedGroup)) {
    TTBCustomItem* list = ItemContainingItems(AItem);
    for (int j = 0; j < list->Count(); ++j) Index = InsertItemViewers(Index, list->GetItem(j), AGroupLevel + 1);
  }
  return Index;
}

void TTBView::DeleteViewer(int Index) {
  TTBItemViewer* v = FViewers[static_cast<size_t>(Index)];
  // The popup closes while its viewer is still in the list, and the selection and priority list
  // let go of the viewer before it is deleted.
  if (v == FOpenViewer) CloseChildPopups();
  if (v == FSelected) FSelected = nullptr;
  std::erase(FPriorityList, v);
  FViewers.erase(FViewers.begin() + Index);
  FViewerCount = static_cast<int>(FViewers.size());
  delete v;
}

void TTBView::FreeViewers() {
  FSelected = nullptr;
  FPriorityList.clear();
  std::vector<TTBItemViewer*> old;
  // The list is emptied before the first delete, so code run by a viewer's destructor finds no
  // dangling entries. FOpenViewer is not cleared here: RecreateAllViewers and the destructor call
  // CloseChildPopups first.
  old.swap(FViewers);
  FViewerCount = 0;
  for (TTBItemViewer* v : old) delete v;
}

void TTBView::RecreateAllViewers() {
  CloseChildPopups();
  FSelected = nullptr;
  InvalidatePositions();
  FreeViewers();
  // The order is system menu item, shown items, MDI buttons, chevron. The two counts mark off the
  // internal viewers, which stay out of the priority list. A system menu, 4 plain items, 3 buttons
  // and a chevron make 9 viewers, with 1 internal at the front and 4 at the end.
  FInternalViewersAtFront = FInternalViewersAtEnd = 0;
  if (TTBCustomItem* m = GetMDISystemMenuItem()) {
    InsertViewer(FViewerCount, m->GetItemViewerClass(this).Create(this, m, 0), false);
    ++FInternalViewersAtFront;
  }
  if (FCurParentItem)
    for (int i = 0; i < FCurParentItem->Count(); ++i) InsertItemViewers(FViewerCount, FCurParentItem->GetItem(i), 0);
  if (TTBCustomItem* b = GetMDIButtonsItem())
    for (int i = 0; i < b->Count(); ++i) {
      TTBCustomItem* it = b->GetItem(i);
      InsertViewer(FViewerCount, it->GetItemViewerClass(this).Create(this, it, 0), false);
      ++FInternalViewersAtEnd;
    }
  if (TTBCustomItem* c = GetChevronItem()) {
    InsertViewer(FViewerCount, c->GetItemViewerClass(this).Create(this, c, 0), false);
    ++FInternalViewersAtEnd;
  }
}

void TTBView::SetCustomizing(bool Value) {
  if (Value == FCustomizing) return;
  FCustomizing = Value;
  RecreateAllViewers();
}

void TTBView::SetUsePriorityList(bool Value) {
  if (Value == FUsePriorityList) return;
  FUsePriorityList = Value;
  // FPriorityList is filled by InsertViewer alone, so turning it on needs new viewers.
  RecreateAllViewers();
}

// ---------------------------------------------------------------------------
// Notices of the shown item and of the parent item.

namespace {

int FindIndex(const std::vector<TTBItemViewer*>& v, const TTBCustomItem* item) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i]->Item() == item) return static_cast<int>(i);
  return -1;
}

}  // namespace

void TTBView::ItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                               TTBCustomItem* Item) {
  switch (Action) {
    case tbicInserted: {
      int at, level = 0;
      if (!Relayed) {
        // The new item is already in the list, so its viewer goes before that of the next item. As
        // the last item, or with the next one not shown, it goes ahead of the internal viewers at
        // the end: 9 viewers with 4 internal give 5.
        TTBCustomItem* next = Index + 1 < FCurParentItem->Count() ? FCurParentItem->GetItem(Index + 1) : nullptr;
        int n = next ? FindIndex(FViewers, next) : -1;
        at = n >= 0 ? n : FViewerCount - FInternalViewersAtEnd;
      } else {
        // Into an embedded group: after the group's earlier children.
        int g = FindIndex(FViewers, Sender);
        if (g < 0) break;
        level = FViewers[static_cast<size_t>(g)]->FGroupLevel + 1;
        TTBCustomItem* list = ItemContainingItems(Sender);
        at = g + 1;
        // Steps over earlier children and their deeper descendants. With the group at 2 and
        // children at 3 and 4, Index 1 passes the child at 3 (index 0) and stops at 4, whose item
        // has moved to index 2.
        while (at < FViewerCount && FViewers[static_cast<size_t>(at)]->FGroupLevel >= level) {
          TTBItemViewer* v = FViewers[static_cast<size_t>(at)];
          if (v->FGroupLevel == level && list->IndexOf(v->FItem) >= Index) break;
          ++at;
        }
      }
      InsertItemViewers(at, Item, level);
      InvalidatePositions();
      break;
    }
    case tbicDeleting: {
      int i = FindIndex(FViewers, Item);
      if (i < 0) break;
      int level = FViewers[static_cast<size_t>(i)]->FGroupLevel;
      // The deeper viewers that follow are the item's embedded children. i stays put because each
      // deletion moves the next viewer into its place.
      DeleteViewer(i);
      while (i < FViewerCount && FViewers[static_cast<size_t>(i)]->FGroupLevel > level) DeleteViewer(i);
      InvalidatePositions();
      break;
    }
    case tbicSubitemsChanged:
      if (Relayed) RecreateAllViewers();
      break;
    case tbicSubitemsBeginUpdate:
      BeginUpdate();
      break;
    case tbicSubitemsEndUpdate:
      EndUpdate();
      break;
    case tbicInvalidate:
      for (TTBItemViewer* v : FViewers)
        if (v->FItem == Item) Invalidate(v);
      break;
    case tbicInvalidateAndResize:
      InvalidatePositions();
      break;
    case tbicRecreateItemViewers:
      InvalidatePositions();
      for (int i = 0; i < FViewerCount; ++i) {
        // The new viewer takes over the old one's place, group level and priority rank, so the
        // internal counts stay right. References to the old one go before it is deleted.
        TTBItemViewer* old = FViewers[static_cast<size_t>(i)];
        if (old->FItem != Item) continue;
        if (old == FOpenViewer) CloseChildPopups();
        if (old == FSelected) FSelected = nullptr;
        TTBItemViewer* v = Item->GetItemViewerClass(this).Create(this, Item, old->FGroupLevel);
        FViewers[static_cast<size_t>(i)] = v;
        std::replace(FPriorityList.begin(), FPriorityList.end(), old, v);
        delete old;
      }
      break;
    case tbicSubMenuImagesChanged:
      // Reaches the open popups below this view as well; the call after the switch asks for
      // validation of this view alone.
      for (TTBView* v = this; v; v = v->FOpenViewerView) v->InvalidatePositions();
      break;
    case tbicNameChanged:
      return;
  }
  TryValidatePositions();
}

void TTBView::ParentItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                                     TTBCustomItem* Item) {
  if (Action == tbicSubitemsChanged) {
    // ItemContainingItems may now give another item, so the old one is unregistered before
    // FCurParentItem is replaced.
    UnlinkFromParentItem();
    LinkToParentItem();
    TryValidatePositions();
  } else if (Action == tbicSubMenuImagesChanged && FParentItem != FCurParentItem) {
    // When both fields name the same item, ItemNotification is registered there too and handles
    // this action, hence the test.
    for (TTBView* v = this; v; v = v->FOpenViewerView) v->InvalidatePositions();
    TryValidatePositions();
  }
}

// ---------------------------------------------------------------------------
// Queries.

TTBItemViewer* TTBView::Find(TTBCustomItem* Item) {
  // Throws for an item without a viewer, so callers need no null test; IndexOf answers -1 instead.
  // If several viewers show the item, the first is returned.
  int i = FindIndex(FViewers, Item);
  if (i < 0) throw ETBItemError(LoadStr(STBViewerNotFound));
  return FViewers[static_cast<size_t>(i)];
}

int TTBView::IndexOf(const TTBItemViewer* AViewer) const {
  if (!AViewer) return -1;
  for (int i = 0; i < FViewerCount; ++i)
    if (FViewers[static_cast<size_t>(i)] == AViewer) return i;
  return -1;
}

TTBItemViewer* TTBView::ViewerFromPoint(const TPoint& P) {
  ValidatePositions();
  for (TTBItemViewer* v : FViewers)
    if (v->FShow && RectContains(v->FBoundsRect, P)) return v;
  return nullptr;
}

bool TTBView::ContainsView(TTBView* AView) {
  for (TTBView* v = AView; v; v = v->FParentView)
    if (v == this) return true;
  return false;
}

TTBView* TTBView::GetRootView() {
  TTBView* v = this;
  while (v->FParentView) v = v->FParentView;
  return v;
}

TTBView* TTBView::GetParentToolbarView() {
  for (TTBView* v = this; v; v = v->FParentView)
    if (v->FIsToolbar) return v;
  return nullptr;
}

TTBItemViewer* TTBView::HighestPriorityViewer() {
  ValidatePositions();
  // The internal viewers are inserted outside FPriorityList, so with that list in use they cannot
  // be picked here.
  const std::vector<TTBItemViewer*>& order = FUsePriorityList ? FPriorityList : FViewers;
  for (TTBItemViewer* v : order)
    if (v->FShow && !(v->FItem->ItemStyle() & tbisSeparator)) return v;
  return nullptr;
}

void TTBView::GetOffEdgeControlList(std::vector<TControl*>& List) {
  for (TTBItemViewer* v : FViewers)
    if (v->FOffEdge)
      if (auto* ci = dynamic_cast<TTBControlItem*>(v->FItem); ci && dynamic_cast<TWinControl*>(ci->Control()))
        List.push_back(ci->Control());
}

// Capture and the done action are read from the root view, so a whole chain of popups shares them.
HWND TTBView::GetCaptureWnd() { return GetRootView()->FCaptureWnd; }

bool TTBView::IsModalEnding() { return GetRootView()->FDoneActionData.DoneAction != tbdaNone; }

// ---------------------------------------------------------------------------
// Updates.

void TTBView::BeginUpdate() { ++FUpdating; }

void TTBView::EndUpdate() {
  // Nested updates validate on the outermost end; a surplus EndUpdate is ignored.
  if (FUpdating > 0 && --FUpdating == 0) TryValidatePositions();
}

void TTBView::InvalidatePositions() {
  // A layout already invalid needs no second repaint, so repeated calls are cheap.
  if (!FValidated) return;
  FValidated = false;
  if (FWindow && FWindow->HandleAllocated()) InvalidateShown(FWindow->Handle(), nullptr, true);
}

void TTBView::ValidatePositions() {
  if (!FValidated && FPositionsChanging == 0) UpdatePositions();
}

void TTBView::TryValidatePositions() {
  // While updating, destroying or loading, the layout is left as it is; a later ValidatePositions
  // can make up for it.
  if (FUpdating != 0 || IsDestroying()) return;
  if (FParentItem && (FParentItem->ComponentState() & csLoading)) return;
  if (FParentItem && FParentItem->Owner() && (FParentItem->Owner()->ComponentState() & csLoading)) return;
  ValidatePositions();
}

TPoint TTBView::UpdatePositions() {
  TPoint size = MakePoint(0, 0);
  DoUpdatePositions(size);
  return size;
}

void TTBView::Invalidate(TTBItemViewer* AViewer) {
  if (!FValidated || !AViewer || !FWindow || !FWindow->HandleAllocated()) return;
  if (!AViewer->FShow || RectIsEmpty(AViewer->FBoundsRect)) return;
  if (dynamic_cast<TTBControlItem*>(AViewer->FItem)) return;
  AViewer->State |= tbvsInvalidated;
  InvalidateShown(FWindow->Handle(), &AViewer->FBoundsRect, false);
}

// ---------------------------------------------------------------------------
// Settings of the layout.

void TTBView::SetOrientation(TTBViewOrientation Value) {
  // An unchanged value keeps the layout. A new one only marks it invalid, as in the offset and
  // size setters below, so several can be set before one new layout.
  if (Value == FOrientation) return;
  FOrientation = Value;
  InvalidatePositions();
}

void TTBView::SetWrapOffset(int Value) {
  if (Value == FWrapOffset) return;
  FWrapOffset = Value;
  InvalidatePositions();
}

void TTBView::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  InvalidatePositions();
}

void TTBView::SetChevronOffset(int Value) {
  if (Value == FChevronOffset) return;
  FChevronOffset = Value;
  InvalidatePositions();
}

void TTBView::SetChevronSize(int Value) {
  if (Value == FChevronSize) return;
  FChevronSize = Value;
  InvalidatePositions();
}

void TTBView::SetIsToolbar(bool Value) {
  FIsToolbar = Value;
  FIsPopup = !Value;
  InvalidatePositions();
}

void TTBView::SetBackgroundColor(TColor Value) {
  if (Value == FBackgroundColor) return;
  FBackgroundColor = Value;
  if (FWindow) FWindow->Invalidate();
}

// ---------------------------------------------------------------------------
// Operations of subclasses.

void TTBView::AutoSize(int, int) {}
TTBCustomItem* TTBView::GetChevronItem() { return nullptr; }
TTBCustomItem* TTBView::GetMDIButtonsItem() { return nullptr; }
TTBCustomItem* TTBView::GetMDISystemMenuItem() { return nullptr; }

void TTBView::GetMargins(TTBViewOrientation AOrientation, TRect& Margins) {
  // Left and right add up to 8 when floating, which TTBCustomToolbar::GetWrapSizes takes as the
  // narrowest wrap width to try.
  Margins = AOrientation == tbvoFloating ? MakeRect(4, 2, 4, 1) : MakeRect(0, 0, 0, 0);
}

TFont* TTBView::GetFont() {
  if (TFont* f = ToolbarSystemFont()) return f;
  return FWindow ? FWindow->Font() : nullptr;
}

// ---------------------------------------------------------------------------
// Accessibility.

IAccessible* TTBView::GetAccObject() {
  // The caller gets a reference to release on either path: a new object is handed out without
  // AddRef, an existing one with it.
  if (!FAccObjectInstance) {
    FAccObjectInstance = new TTBViewAccObject(this);
    return static_cast<TTBViewAccObject*>(FAccObjectInstance);
  }
  auto* a = static_cast<TTBViewAccObject*>(FAccObjectInstance);
  a->AddRef();
  return a;
}

bool TTBView::HandleWMGetObject(TMessage& Message) {
  // The object id is a negative 32-bit value; the cast drops the upper half of a 64-bit LParam,
  // which could otherwise spoil the comparison.
  if (static_cast<LONG>(Message.LParam) != OBJID_CLIENT || !InitializeOleAcc()) return false;
  IAccessible* a = GetAccObject();
  Message.Result = AccLresultFromObject(Message.WParam, a);
  // The result keeps the object alive by itself, so the reference from GetAccObject is given back.
  a->Release();
  return true;
}
