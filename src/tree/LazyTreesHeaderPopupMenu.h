#pragma once
// The header's column menu as a system popup menu over a tree.
#include "gui/PopupMenus.h"
#include "tree/LazyTreesHeaderPopup.h"

class TLTHeaderPopupMenu : public TCustomPopupMenu, public TLTHeaderPopupContent {
 public:
  explicit TLTHeaderPopupMenu(TComponent* owner) : TCustomPopupMenu(owner) {}
  // For a tree as PopupComponent: builds the items and shows them at the
  // screen point until the user picks one or leaves; anything else only
  // records the point.
  void Popup(int x, int y) override;
};
