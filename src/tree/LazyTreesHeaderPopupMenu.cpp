#include "tree/LazyTreesHeaderPopupMenu.h"

#include <commctrl.h>

#include "gui/Menus.h"

namespace {

// An image of a list as a menu item's picture: drawn on the menu's colour
// and opaque, as menus draw 32-bit pictures either by copying them or by
// blending them with their alpha. The menu takes a copy of its own.
HBITMAP MenuItemImage(TImageList* images, int index) {
  TBitmap picture(images->Width(), images->Height(), pf32bit);
  TCanvas* canvas = picture.Canvas();
  canvas->Brush()->SetColor(clMenu);
  canvas->FillRect({0, 0, picture.Width(), picture.Height()});
  ImageList_Draw(images->Handle(), index, canvas->Handle(), 0, 0, ILD_TRANSPARENT);
  GdiFlush();
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.ScanLine(y));
    for (int x = 0; x < picture.Width(); ++x) row[x] |= 0xFF000000;
  }
  return static_cast<HBITMAP>(CopyImage(picture.Handle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

void TLTHeaderPopupMenu::Popup(int x, int y) {
  TCustomPopupMenu::Popup(x, y);
  auto* host = dynamic_cast<TLTHeaderPopupHost*>(PopupComponent);
  if (!host) return;
  TLTHeader& header = host->PopupHeader();
  BuildItems(header, PopupComponent);
  DoPopup(this);
  TMenuItem menu;
  TImageList* images = UseHeaderImages ? header.Images() : nullptr;
  for (size_t i = 0; i < Items.size(); ++i) {
    const TLTPopupItem& item = Items[i];
    UINT flags = item.Separator ? MF_SEPARATOR : MF_STRING;
    if (item.Checked) flags |= MF_CHECKED;
    if (!item.Enabled) flags |= MF_GRAYED;
    menu.Append(flags, i + 1, item.Caption);
    if (images && !item.Separator && item.ImageIndex >= 0 && item.ImageIndex < images->Count())
      if (HBITMAP picture = MenuItemImage(images, item.ImageIndex)) menu.SetItemBitmap(static_cast<int>(i), picture);
  }
  // The command comes back here rather than as WM_COMMAND to the tree.
  const int command = ::TrackPopupMenuEx(menu.Handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y,
                                         host->PopupOwnerWindow(), nullptr);
  if (command <= 0) return;
  const size_t index = static_cast<size_t>(command - 1);
  // Without a handler of the owner's the fit item fits the tree the menu
  // popped up for this time: one menu may serve several trees.
  if (!OnResizeToFit && index < Items.size() && Items[index].Name == ResizeToFitItemName) host->PopupFitColumns();
  else MenuItemClicked(header, PopupComponent, index);
}
