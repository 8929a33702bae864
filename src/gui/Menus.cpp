/*
 * Keeps system popup menus with the pictures of their items, and a map from forms to their Window
 * menus. A menu holds its HMENU from construction to destruction. The map owns nothing: an entry
 * leaves it when the menu is destroyed, when the form is given no menu, or when the form is
 * forgotten. Setting a menu also sends it to the form's MDI client if one exists.
 */
#include "gui/Menus.h"

#include <map>

#include "rtl/SysUtils.h"

namespace {

// Forms and their Window menus; an entry goes with its menu.
std::map<const TCustomForm*, TMenuItem*>& WindowMenus() {
  // Built on first use, so the map exists whenever a caller gets here.
  static std::map<const TCustomForm*, TMenuItem*> menus;
  return menus;
}

}  // namespace

TMenuItem::TMenuItem() : handle_(CreatePopupMenu()) {
  if (!handle_) RaiseLastOSError();
}

TMenuItem::~TMenuItem() {
  // A destroyed menu must not stay reachable through WindowMenu; one menu may serve several forms,
  // so all its entries go.
  std::erase_if(WindowMenus(), [this](const auto& e) { return e.second == this; });
  DestroyMenu(handle_);
}

int TMenuItem::Count() const { return GetMenuItemCount(handle_); }

void TMenuItem::Append(UINT flags, UINT_PTR id, const String& caption) {
  const bool separator = (flags & MF_SEPARATOR) != 0;
  if (!AppendMenuW(handle_, flags, id, separator ? nullptr : caption.c_str())) RaiseLastOSError();
}

void TMenuItem::SetItemBitmap(int position, HBITMAP bitmap) {
  TOwnedBitmap owned(bitmap);  // freed here where it cannot be set
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_BITMAP;
  if (!GetMenuItemInfoW(handle_, static_cast<UINT>(position), TRUE, &info)) RaiseLastOSError();
  // The previous handle has to be read before the item is overwritten, or its owner in bitmaps_
  // could not be found below.
  HBITMAP old = info.hbmpItem;
  info.hbmpItem = bitmap;
  if (!SetMenuItemInfoW(handle_, static_cast<UINT>(position), TRUE, &info)) RaiseLastOSError();
  if (bitmap) bitmaps_.push_back(std::move(owned));
  std::erase_if(bitmaps_, [old](const TOwnedBitmap& b) { return old && b == old; });  // frees the one it replaced
}

TMenuItem* WindowMenu(const TCustomForm* form) {
  auto it = WindowMenus().find(form);
  return it == WindowMenus().end() ? nullptr : it->second;
}

void ForgetWindowMenu(const TCustomForm* form) { WindowMenus().erase(form); }

void SetWindowMenu(TCustomForm* form, TMenuItem* menu) {
  if (!form) return;
  if (menu)
    WindowMenus()[form] = menu;
  else
    WindowMenus().erase(form);
  if (form->FormStyle() == fsMDIForm && form->ClientHandle()) {
    // No frame menu: the frame keeps its own (none); only the list moves.
    SendMessageW(form->ClientHandle(), WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(menu ? menu->Handle() : nullptr));
    // The client needs this after WM_MDISETMENU to rebuild the menu's list of children.
    SendMessageW(form->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
  }
}
