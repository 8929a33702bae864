#include "tree/LazyTreesHeaderPopupMenu.h"

#include <commctrl.h>

#include "gui/Menus.h"
#include "tree/LazyTreesWindow.h"

namespace {

// An image of a list as a menu item's picture: drawn on the menu's colour
// and opaque, as menus draw 32-bit pictures either by copying them or by
// blending them with their alpha.
HBITMAP MenuItemImage(TImageList* images, int index) {
  const int w = images->Width(), h = images->Height();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP result = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!result) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(result);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, result);
  const RECT r{0, 0, w, h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
  ImageList_Draw(images->Handle(), index, dc, 0, 0, ILD_TRANSPARENT);
  SelectObject(dc, old);
  DeleteDC(dc);
  GdiFlush();
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) px[i] |= 0xFF000000;
  return result;
}

}  // namespace

void TLTHeaderPopupMenu::Popup(int x, int y) {
  TCustomPopupMenu::Popup(x, y);
  auto* tree = dynamic_cast<TBaseLazyTree*>(PopupComponent);
  if (!tree) return;
  BuildItems(tree->Header(), tree);
  if (!OnResizeToFit) OnResizeToFit = [tree] { tree->AutoFitColumns(); };
  DoPopup(this);
  TMenuItem menu;
  TImageList* images = UseHeaderImages ? tree->Header().Images() : nullptr;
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
                                         tree->Handle(), nullptr);
  if (command > 0) MenuItemClicked(tree->Header(), tree, static_cast<size_t>(command - 1));
}
