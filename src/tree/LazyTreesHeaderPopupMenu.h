#pragma once
// The header's column menu as a system popup menu over a tree.
#include <windows.h>

#include "gui/PopupMenus.h"
#include "tree/LazyTreesHeaderPopup.h"

// What the menu needs of the tree it pops up for. The menu finds it as its
// PopupComponent.
class TLTHeaderPopupHost {
 public:
  virtual ~TLTHeaderPopupHost() = default;
  // The header whose columns, images and options the menu shows, and whose
  // columns it shows and hides.
  virtual TLTHeader& PopupHeader() = 0;
  // The window the menu belongs to.
  virtual HWND PopupOwnerWindow() = 0;
  // The fit item: every column fitted to its content.
  virtual void PopupFitColumns() = 0;
};

class TLTHeaderPopupMenu : public TCustomPopupMenu, public TLTHeaderPopupContent {
 public:
  explicit TLTHeaderPopupMenu(TComponent* owner) : TCustomPopupMenu(owner) {}
  // For a tree as PopupComponent: builds the items and shows them at the
  // screen point until the user picks one or leaves; anything else only
  // records the point.
  void Popup(int x, int y) override;
};
