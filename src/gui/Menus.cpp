#include "gui/Menus.h"

#include <map>

#include "rtl/SysUtils.h"

namespace {

// Forms and their Window menus; an entry goes with its menu.
std::map<const TCustomForm*, TMenuItem*>& WindowMenus() {
  static std::map<const TCustomForm*, TMenuItem*> menus;
  return menus;
}

}  // namespace

TMenuItem::TMenuItem() : handle_(CreatePopupMenu()) {
  if (!handle_) RaiseLastOSError();
}

TMenuItem::~TMenuItem() {
  std::erase_if(WindowMenus(), [this](const auto& e) { return e.second == this; });
  DestroyMenu(handle_);
}

int TMenuItem::Count() const { return GetMenuItemCount(handle_); }

TMenuItem* WindowMenu(const TCustomForm* form) {
  auto it = WindowMenus().find(form);
  return it == WindowMenus().end() ? nullptr : it->second;
}

void SetWindowMenu(TCustomForm* form, TMenuItem* menu) {
  if (!form) return;
  if (menu)
    WindowMenus()[form] = menu;
  else
    WindowMenus().erase(form);
  if (form->FormStyle() == fsMDIForm && form->ClientHandle()) {
    // No frame menu: the frame keeps its own (none); only the list moves.
    SendMessageW(form->ClientHandle(), WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(menu ? menu->Handle() : nullptr));
    SendMessageW(form->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
  }
}
