#include "tree/LazyTreesHeaderPopupMenu.h"

#include "tree/LazyTreesWindow.h"

void TLTHeaderPopupMenu::Popup(int x, int y) {
  TCustomPopupMenu::Popup(x, y);
  auto* tree = dynamic_cast<TBaseLazyTree*>(PopupComponent);
  if (!tree) return;
  BuildItems(tree->Header(), tree);
  if (!OnResizeToFit) OnResizeToFit = [tree] { tree->AutoFitColumns(); };
  DoPopup(this);
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  for (size_t i = 0; i < Items.size(); ++i) {
    const TLTPopupItem& item = Items[i];
    UINT flags = item.Separator ? MF_SEPARATOR : MF_STRING;
    if (item.Checked) flags |= MF_CHECKED;
    if (!item.Enabled) flags |= MF_GRAYED;
    ::AppendMenuW(menu, flags, i + 1, item.Separator ? nullptr : item.Caption.c_str());
  }
  // The command comes back here rather than as WM_COMMAND to the tree.
  const int command = ::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y,
                                         tree->Handle(), nullptr);
  ::DestroyMenu(menu);
  if (command > 0) MenuItemClicked(tree->Header(), tree, static_cast<size_t>(command - 1));
}
