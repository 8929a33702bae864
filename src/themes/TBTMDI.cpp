// The MDI handler's items, the hooks that show them while a child is
// maximised, and the window list.
#include "themes/TBTMDI.h"

#include <algorithm>
#include <vector>

#include "themes/TBTLayout.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/ToolbarStrings.h"

namespace {

// Every live buttons item, and the GUI thread's hook and window-position
// watch while there is one.
std::vector<TTBTMDIButtonsItem*> g_buttonsItems;
// The focus hook goes through these to find the views whose icon needs repainting; a handler is
// listed from its constructor to its destructor.
std::vector<TTBTMDIHandler*> g_handlers;
HHOOK g_cbtHook = nullptr;

// Null until the application has a main form, so callers have to test the result.
TCustomForm* MainForm() { return Application ? Application->MainForm() : nullptr; }

TCustomForm* ActiveChild() {
  TCustomForm* main = MainForm();
  return main ? main->ActiveMDIChild() : nullptr;
}

// Whether Wnd is an MDI child of the main form.
bool IsMainFormChild(HWND wnd) {
  TCustomForm* main = MainForm();
  if (!main || !main->ClientHandle() || !wnd) return false;
  // Both tests are needed: a window may sit in the MDI client without being an MDI child, and a
  // child may belong to another client.
  return GetParent(wnd) == main->ClientHandle() && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_MDICHILD);
}

// The command goes to the child that is active at the time of the click and is dropped when there
// is none. WM_SYSCOMMAND carries the pointer's screen position in lParam, which GetMessagePos
// supplies in packed form.
void SendSysCommand(WPARAM command) {
  TCustomForm* child = ActiveChild();
  if (!child || !child->HandleAllocated()) return;
  SendMessageW(child->Handle(), WM_SYSCOMMAND, command, static_cast<LPARAM>(GetMessagePos()));
}

LRESULT CALLBACK CBTHook(int code, WPARAM wParam, LPARAM lParam) {
  // The hook runs before the window is destroyed, so a maximised child still reports itself as
  // zoomed. Passing false for it makes the buttons go as if it were already closed.
  if (code == HCBT_DESTROYWND) {
    const auto wnd = reinterpret_cast<HWND>(wParam);
    if (IsMainFormChild(wnd)) {
      // Updating an item can run code that creates or deletes others. The loop therefore walks a
      // copy and checks that each item is still listed before calling it.
      const std::vector<TTBTMDIButtonsItem*> items = g_buttonsItems;
      for (TTBTMDIButtonsItem* item : items)
        if (std::find(g_buttonsItems.begin(), g_buttonsItems.end(), item) != g_buttonsItems.end())
          item->UpdateMDIButtons(wnd, false);
    }
  } else if (code == HCBT_SETFOCUS) {
    // The icon follows the active child.
    if (IsMainFormChild(reinterpret_cast<HWND>(wParam)))
      for (TTBTMDIHandler* h : g_handlers)
        if (TTBView* view = h->View()) {
          // Only the viewer that draws the icon is repainted, not the whole view.
          for (int i = 0; i < view->ViewerCount(); ++i)
            if (view->Viewers(i)->Item() == h->SystemMenuItem()) view->Invalidate(view->Viewers(i));
        }
  }
  // The hook only watches; the next hook's answer is returned, so no action is blocked.
  return CallNextHookEx(g_cbtHook, code, wParam, lParam);
}

// A child maximised, restored or minimised: the buttons follow.
void ChildPosChanged(HWND wnd) {
  if (!IsMainFormChild(wnd)) return;
  const bool zoomed = IsZoomed(wnd) != FALSE;
  // Walks a copy for the same reason as in CBTHook: items may come and go during the updates.
  const std::vector<TTBTMDIButtonsItem*> items = g_buttonsItems;
  for (TTBTMDIButtonsItem* item : items)
    if (std::find(g_buttonsItems.begin(), g_buttonsItems.end(), item) != g_buttonsItems.end())
      item->UpdateMDIButtons(wnd, zoomed);
}

// The small icon a maximised child shows: its own, else the application's,
// else the system's.
HICON ChildSmallIcon() {
  // Icons the window has set itself come before those of its class, and small before big within
  // each pair. The handle returned is shared and must not be destroyed by the caller.
  HICON icon = nullptr;
  if (TCustomForm* child = ActiveChild(); child && child->HandleAllocated()) {
    icon = reinterpret_cast<HICON>(SendMessageW(child->Handle(), WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(child->Handle(), WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(child->Handle(), GCLP_HICONSM));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(child->Handle(), GCLP_HICON));
  }
  if (!icon && Application && Application->Handle())
    icon = reinterpret_cast<HICON>(GetClassLongPtrW(Application->Handle(), GCLP_HICON));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  return icon;
}

// The system sets the states of a window's system menu only when it shows
// it; read before, they may still be those of the restored window (Restore
// greyed on a maximised child). Set them from the window's style as the
// system would.
void RefreshSystemMenuStates(HWND wnd, HMENU menu) {
  const LONG style = GetWindowLongW(wnd, GWL_STYLE);
  const bool zoomed = style & WS_MAXIMIZE, iconic = style & WS_MINIMIZE;
  // Entries are addressed by command, so one that is missing from the menu is simply passed over.
  // For a maximised child, Size, Move and Maximise end up grey and Restore enabled.
  auto set = [menu](UINT command, bool grey) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
  };
  set(SC_SIZE, !(style & WS_THICKFRAME) || zoomed || iconic);
  set(SC_MOVE, zoomed);
  set(SC_MINIMIZE, !(style & WS_MINIMIZEBOX) || iconic);
  set(SC_MAXIMIZE, !(style & WS_MAXIMIZEBOX) || zoomed);
  set(SC_RESTORE, !zoomed && !iconic);
}

// The item info of a button or icon drawn in a menu bar.
TTBTItemInfo ButtonInfo(TTBItemViewer* v, bool IsSelected, bool IsPushed) {
  // Starts from zero, so fields not set below have defined values.
  TTBTItemInfo info{};
  info.ViewType = vtNormalToolbar;
  info.ItemOptions = ioToolbarStyle;
  if (v->Item()->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  info.Enabled = v->Item()->Enabled();
  info.Pushed = IsPushed;
  info.HoverKind = HoverKindOf(IsSelected, info.Enabled, v->View() && v->View()->MouseOverSelected());
  info.IsVertical = v->View() && v->View()->Orientation() == tbvoVertical;
  return info;
}

}  // namespace

// ---------------------------------------------------------------------------
// The system-menu item.

TTBTMDISystemMenuItem::TTBTMDISystemMenuItem(TComponent* AOwner)
    : TTBTCustomItem(AOwner), FImageList(new TImageList(16, 16)) {
  // The two redraw styles are taken off because the viewer's Paint ignores hover and pushed state;
  // repainting on those changes would show nothing new.
  FItemStyle = static_cast<TTBItemStyle>(
      (FItemStyle | tbisSubmenu | tbisDontSelectFirst) & ~(tbisRedrawOnSelChange | tbisRedrawOnMouseOverChange));
  // Makes minus the access key, matching the usual Alt+minus for the system menu of an MDI child.
  SetCaption(L"&-");
  TBitmap strip;
  strip.LoadFromResourceName(GetModuleHandleW(nullptr), L"TBTSYSMENUIMAGES");
  // Silver becomes transparent. The order of the pictures in the strip is fixed by the indexes in
  // Click: 0 close, 1 maximise, 2 minimise, 3 restore.
  FImageList->AddMasked(&strip, clSilver);
  SetSubMenuImages(FImageList);
}

TTBTMDISystemMenuItem::~TTBTMDISystemMenuItem() {
  // The submenu lets go of the images and the entries are removed before the image list is
  // deleted.
  SetSubMenuImages(nullptr);
  Clear();
  delete FImageList;
}

TTBItemViewerClass TTBTMDISystemMenuItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTMDISystemMenuItemViewer>();
}

// Rebuilds the submenu from the active child's system menu at each click, so it has the entries
// and states of that moment. The old entries go first; without an active child the submenu stays
// empty.
void TTBTMDISystemMenuItem::Click() {
  TTBTCustomItem::Click();
  Clear();
  TCustomForm* child = ActiveChild();
  if (!child || !child->HandleAllocated()) return;
  // FALSE asks for the window's own menu, which belongs to the window and is not destroyed here.
  HMENU menu = GetSystemMenu(child->Handle(), FALSE);
  if (!menu) return;
  // Must come before the loop, which copies the grey states into the items.
  RefreshSystemMenuStates(child->Handle(), menu);
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
    // An entry that cannot be read is left out and the rest still appear.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi)) continue;
    if (mi.fType & MFT_SEPARATOR) {
      Add(new TTBTSeparatorItem(this));
      continue;
    }
    auto* item = new TTBTCustomItem(this);
    item->SetEnabled(!(mi.fState & MFS_GRAYED));
    wchar_t text[1024];
    // If there is no text, the buffer is ended at once so the caption is empty rather than
    // whatever was on the stack.
    if (GetMenuStringW(menu, static_cast<UINT>(i), text, 1024, MF_BYPOSITION) <= 0) text[0] = 0;
    item->SetCaption(text);
    // The whole command is kept for OnClick, so the entry works without the menu it was copied
    // from.
    item->Tag = static_cast<intptr_t>(mi.wID);
    // The system uses the low four bits of these commands itself, so they are masked off for the
    // comparison: 0xF063 still counts as SC_CLOSE, 0xF060.
    switch (mi.wID & 0xFFF0) {
      case SC_MINIMIZE: item->SetImageIndex(2); break;
      case SC_MAXIMIZE: item->SetImageIndex(1); break;
      case SC_CLOSE:
        item->SetImageIndex(0);
        item->SetOptions(item->Options() | tboDefault);
        break;
      case SC_RESTORE: item->SetImageIndex(3); break;
      default: break;
    }
    item->OnClick = [](TObject* sender) {
      SendSysCommand(static_cast<WPARAM>(static_cast<TComponent*>(sender)->Tag));
    };
    Add(item);
  }
}

// The small icon plus one pixel on each side, which Paint takes off again: a 16-pixel icon gives
// 18.
void TTBTMDISystemMenuItemViewer::CalcSize(TCanvas*, int& AWidth, int& AHeight) {
  AWidth = GetSystemMetrics(SM_CXSMICON) + 2;
  AHeight = GetSystemMetrics(SM_CYSMICON) + 2;
}

void TTBTMDISystemMenuItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  RECT r = ClientAreaRect;
  InflateRect(&r, -1, -1);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // The shared icon is copied at the size needed; LR_COPYFROMRESOURCE lets the system load a
  // better fitting image from the resource instead of stretching. The copy belongs to this method,
  // which destroys it after drawing.
  auto icon = static_cast<HICON>(CopyImage(ChildSmallIcon(), IMAGE_ICON, w, h, LR_COPYFROMRESOURCE));
  if (!icon) return;
  DrawIconEx(Canvas->Handle(), r.left, r.top, icon, w, h, 0, nullptr, DI_NORMAL);
  DestroyIcon(icon);
}

// ---------------------------------------------------------------------------
// The buttons.

TTBTMDIButtonItem::TTBTMDIButtonItem(TComponent* AOwner, TTBTMDIButtonType AType)
    : TTBCustomItem(AOwner), FButtonType(AType) {
  // The buttons take no part in selection and stand at the right end of the bar.
  FItemStyle = static_cast<TTBItemStyle>((FItemStyle & ~tbisSelectable) | tbisRightAlign);
  OnClick = [this](TObject*) {
    // Indexed by the button type, so the order has to follow that enumeration; kKinds in the
    // viewer's Paint depends on the same order.
    static constexpr WPARAM kCommands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
    SendSysCommand(kCommands[static_cast<int>(FButtonType)]);
  };
}

TTBItemViewerClass TTBTMDIButtonItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTMDIButtonItemViewer>();
}

// Takes the theme's reductions off the system's menu button size, or 2 and 4 when no theme is
// active. The result is held at 0 or above in case a reduction exceeds the system size.
void TTBTMDIButtonItemViewer::CalcSize(TCanvas*, int& AWidth, int& AHeight) {
  // Controls of the new style (every 64-bit Windows): the caption buttons' size.
  const int dw = ActiveTheme ? ActiveTheme->MenuMDIDW() : 2;
  const int dh = ActiveTheme ? ActiveTheme->MenuMDIDH() : 4;
  AWidth = std::max(GetSystemMetrics(SM_CXMENUSIZE) - dw, 0);
  AHeight = std::max(GetSystemMetrics(SM_CYMENUSIZE) - dh, 0);
}

void TTBTMDIButtonItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                    bool) {
  if (!ActiveTheme) return;
  static constexpr UINT kKinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  auto* item = static_cast<TTBTMDIButtonItem*>(FItem);
  ActiveTheme->PaintMDIButton(Canvas, ClientAreaRect, ButtonInfo(this, IsSelected, IsPushed),
                              kKinds[static_cast<int>(item->ButtonType())]);
}

TTBTMDISepItem::TTBTMDISepItem(TComponent* AOwner) : TTBSeparatorItem(AOwner) {
  SetBlank(true);
  FItemStyle = static_cast<TTBItemStyle>(FItemStyle | tbisNoLineBreak | tbisRightAlign);
}

TTBItemViewerClass TTBTMDISepItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTMDISepItemViewer>();
}

// A gap of 2 pixels along the toolbar and 6 across it, so the two values change places with the
// orientation.
void TTBTMDISepItemViewer::CalcSize(TCanvas*, int& AWidth, int& AHeight) {
  const bool vertical = FView && FView->Orientation() == tbvoVertical;
  AWidth = vertical ? 6 : 2;
  AHeight = vertical ? 2 : 6;
}

TTBTMDIButtonsItem::TTBTMDIButtonsItem(TComponent* AOwner, TTBTMDIHandler* AHandler)
    : TTBCustomItem(AOwner), FHandler(AHandler) {
  // As an embedded group the separators and buttons appear in the toolbar itself, in the order
  // they are added below.
  FItemStyle = static_cast<TTBItemStyle>(FItemStyle | tbisEmbeddedGroup);
  FSep1 = new TTBTMDISepItem(this);
  FMinimizeItem = new TTBTMDIButtonItem(this, tbmbMinimize);
  FRestoreItem = new TTBTMDIButtonItem(this, tbmbRestore);
  FSep2 = new TTBTMDISepItem(this);
  FCloseItem = new TTBTMDIButtonItem(this, tbmbClose);
  Add(FSep1);
  Add(FMinimizeItem);
  Add(FRestoreItem);
  Add(FSep2);
  Add(FCloseItem);
  // The first item installs the hook and the position watch for all, and the last one to go
  // removes them. The hook covers only the current thread, so these items have to be created on
  // the thread that owns the MDI windows.
  if (g_buttonsItems.empty()) {
    const DWORD thread = GetCurrentThreadId();
    g_cbtHook = SetWindowsHookExW(WH_CBT, CBTHook, nullptr, thread);
    AddWindowPosWatch(ChildPosChanged);
  }
  g_buttonsItems.push_back(this);
  UpdateMDIButtons(nullptr, false);
}

TTBTMDIButtonsItem::~TTBTMDIButtonsItem() {
  // Off the list before anything else, so that neither the hook nor the watch can reach an item
  // that is being destroyed.
  std::erase(g_buttonsItems, this);
  if (g_buttonsItems.empty()) {
    if (g_cbtHook) UnhookWindowsHookEx(g_cbtHook);
    RemoveWindowPosWatch(ChildPosChanged);
    g_cbtHook = nullptr;
  }
  Clear();
}

// Shows or hides the system menu item, the buttons and the separators together, depending on
// whether some child is maximised. ShowIfWnd replaces the state of Wnd, whose own window may not
// tell the coming state yet; a null Wnd means that all children are asked.
void TTBTMDIButtonsItem::UpdateMDIButtons(HWND Wnd, bool ShowIfWnd) {
  bool show = false;
  TCustomForm* main = MainForm();
  if (main)
    for (int i = 0; i < main->MDIChildCount() && !show; ++i) {
      TCustomForm* child = main->MDIChildren(i);
      if (!child->HandleAllocated()) continue;
      HWND h = child->Handle();
      // One maximised child is enough, and the loop ends at the first.
      show = h == Wnd ? ShowIfWnd : IsZoomed(h) != FALSE;
    }
  TCustomForm* active = ActiveChild();
  // Minimise stays enabled while no active child with a window is there to say otherwise.
  const bool canMinimize =
      !active || !active->HandleAllocated() || (GetWindowLongW(active->Handle(), GWL_STYLE) & WS_MINIMIZEBOX);
  bool changed = false;
  auto set = [&](TTBCustomItem* item, bool enabled) {
    // Position changes arrive often, for instance while a child is being moved. Items already in
    // the wanted state are left alone, so the toolbar is laid out again only when something really
    // changed.
    if (!item || (item->Visible() == show && item->Enabled() == enabled)) return;
    item->SetVisible(show);
    item->SetEnabled(enabled);
    changed = true;
  };
  set(FHandler ? FHandler->SystemMenuItem() : nullptr, true);
  set(FSep1, true);
  set(FMinimizeItem, canMinimize);
  set(FRestoreItem, true);
  set(FSep2, true);
  set(FCloseItem, true);
  if (changed && FHandler && FHandler->View()) {
    TTBView* view = FHandler->View();
    // The positions are dropped and worked out again at once, so the toolbar does not keep a
    // layout with the old set of items.
    view->InvalidatePositions();
    view->ValidatePositions();
  }
}

// ---------------------------------------------------------------------------
// The handler.

TTBTMDIHandler::TTBTMDIHandler(TComponent* AOwner) : TComponent(AOwner) {
  // The system menu item must exist before the buttons item, whose constructor already runs
  // UpdateMDIButtons and asks this handler for it.
  FSystemMenuItem = new TTBTMDISystemMenuItem(this);
  FButtonsItem = new TTBTMDIButtonsItem(this, this);
  g_handlers.push_back(this);
  FButtonsItem->UpdateMDIButtons(nullptr, false);
}

// Toolbar and view give up the items and the notification before the items are deleted; the other
// way round they would be left with dangling pointers.
TTBTMDIHandler::~TTBTMDIHandler() {
  SetToolbar(nullptr);
  SetView(nullptr);
  std::erase(g_handlers, this);
  delete FButtonsItem;
  delete FSystemMenuItem;
}

void TTBTMDIHandler::SetView(TTBView* Value) {
  if (Value == FView) return;
  TTBView* old = FView;
  // Stored before either view rebuilds its viewers, so code that asks the handler during the
  // rebuild gets the new view.
  FView = Value;
  if (old) {
    old->RemoveFreeNotification(this);
    old->RecreateAllViewers();
  }
  if (FView) {
    FView->FreeNotification(this);
    FView->RecreateAllViewers();
  }
}

void TTBTMDIHandler::SetToolbar(TTBCustomToolbar* Value) {
  if (Value == FToolbar) return;
  // The old toolbar loses the two items only if they are still this handler's; items set by
  // someone else in the meantime stay.
  if (TTBCustomToolbar* old = FToolbar) {
    // The toolbar's setters rebuild its viewers.
    if (old->MDIButtonsItem() == FButtonsItem) old->SetMDIButtonsItem(nullptr);
    if (old->MDISystemMenuItem() == FSystemMenuItem) old->SetMDISystemMenuItem(nullptr);
    old->RemoveFreeNotification(this);
  }
  FToolbar = Value;
  if (FToolbar) {
    // Asks to be told when the toolbar is destroyed, so that Notification can clear the pointer.
    FToolbar->FreeNotification(this);
    FToolbar->SetMDIButtonsItem(FButtonsItem);
    FToolbar->SetMDISystemMenuItem(FSystemMenuItem);
  }
}

// A toolbar or view that is going away is only forgotten. The setters would call into it and
// rebuild viewers while it is being destroyed.
void TTBTMDIHandler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FToolbar) FToolbar = nullptr;
  if (Operation == opRemove && AComponent == FView) FView = nullptr;
}

void TTBTMDIHandler::SetStretchButtons(bool Value) {
  if (Value == FStretchButtons) return;
  FStretchButtons = Value;
  for (TTBTMDIButtonItem* b : {FButtonsItem->MinimizeItem(), FButtonsItem->RestoreItem(), FButtonsItem->CloseItem()})
    b->SetStretch(Value);
}

// Compares with the style bit itself, so Change runs only when the stretching really switches.
void TTBTMDIButtonItem::SetStretch(bool Value) {
  if (Value == ((FItemStyle & tbisStretch) != 0)) return;
  FItemStyle = static_cast<TTBItemStyle>(Value ? (FItemStyle | tbisStretch) : (FItemStyle & ~tbisStretch));
  Change(true);
}

// ---------------------------------------------------------------------------
// The window list.

TTBTMDIWindowItem::TTBTMDIWindowItem(TComponent* AOwner) : TTBTCustomItem(AOwner), FWindowMenu(new TMenuItem) {
  FItemStyle = static_cast<TTBItemStyle>(FItemStyle | tbisEmbeddedGroup);
  SetCaption(LoadStr(STBMDIWindowItemDefCaption));
  // While the main form is still being created the application may not know it yet, so the first
  // form on the screen is taken for now. InitiateAction moves to the real main form later.
  if (!(ComponentState() & csDesigning) && Application) {
    TCustomForm* form = Application->MainForm();
    if (!form && Screen && Screen->FormCount() > 0) form = Screen->Forms(0);
    if (form) Attach(form);
  }
}

TTBTMDIWindowItem::~TTBTMDIWindowItem() {
  // The form must let go of the menu before it is deleted below.
  Attach(nullptr);
  Clear();
  delete FWindowMenu;
}

// Makes FWindowMenu the window menu of AForm and takes it off the form before. Null only detaches.
void TTBTMDIWindowItem::Attach(TCustomForm* AForm) {
  if (AForm != FForm) {
    if (FForm) {
      // A menu that someone else has put in its place is left alone.
      if (WindowMenu(FForm) == FWindowMenu) SetWindowMenu(FForm, nullptr);
      FForm->RemoveFreeNotification(this);
    }
    FForm = AForm;
    if (FForm) FForm->FreeNotification(this);
  }
  // Also done when the form is the same, which puts the menu back if it was replaced since.
  if (FForm) SetWindowMenu(FForm, FWindowMenu);
}

void TTBTMDIWindowItem::Notification(TComponent* AComponent, TOperation Operation) {
  TTBTCustomItem::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FForm) return;
  // Told from the form's last destructor: the form is no form any more and
  // is not read; its client, which held the menu, has gone before it.
  if (WindowMenu(FForm) == FWindowMenu) ForgetWindowMenu(FForm);
  FForm = nullptr;
}

void TTBTMDIWindowItem::EnabledChanged() {
  TTBTCustomItem::EnabledChanged();
  // The window entries have no state of their own and follow this item; InitiateAction gives new
  // ones the same state.
  for (int i = 0; i < Count(); ++i) GetItem(i)->SetEnabled(Enabled());
}

// Brings the entries in line with the system's list of open children. The client is told to
// refresh the menu first, then the number of items is matched, and last every item is filled again
// from its menu position.
void TTBTMDIWindowItem::InitiateAction() {
  TTBTCustomItem::InitiateAction();
  if (ComponentState() & csDesigning) return;
  if (Application && Application->MainForm()) Attach(Application->MainForm());
  if (FForm && FForm->ClientHandle()) SendMessageW(FForm->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
  HMENU menu = FWindowMenu->Handle();
  // The system puts a separator before the list.
  const int n = std::max(GetMenuItemCount(menu) - 1, 0);
  while (Count() > n) delete GetItem(Count() - 1);
  // Items already there are kept and reused; only the missing ones are made.
  while (Count() < n) {
    auto* item = new TTBTCustomItem(this);
    item->SetEnabled(Enabled());
    item->SetFontSettings(*FontSettings());
    item->OnClick = [](TObject* sender) {
      // The main form gets the same command as from a native menu choice. It is posted, so this
      // click handler has returned before the form acts on it.
      if (TCustomForm* main = Application ? Application->MainForm() : nullptr; main && main->HandleAllocated())
        PostMessageW(main->Handle(), WM_COMMAND, static_cast<WPARAM>(static_cast<TComponent*>(sender)->Tag), 0);
    };
    Add(item);
  }
  for (int i = 0; i < n; ++i) {
    auto* item = static_cast<TTBTCustomItem*>(GetItem(i));
    // One further on than the item's index, to pass over the separator at position 0.
    const UINT pos = static_cast<UINT>(i + 1);
    // Command, text and check mark are read anew each time, since opening, closing or activating a
    // child can change what stands at a position.
    item->Tag = static_cast<intptr_t>(GetMenuItemID(menu, static_cast<int>(pos)));
    wchar_t text[1024];
    if (GetMenuStringW(menu, pos, text, 1024, MF_BYPOSITION) <= 0) text[0] = 0;
    item->SetCaption(text);
    item->SetChecked((GetMenuState(menu, pos, MF_BYPOSITION) & MF_CHECKED) != 0);
    item->SetFontSettings(*FontSettings());
  }
  // Called last, so a handler finds the complete list and may adjust it.
  if (OnUpdate) OnUpdate(this);
}
