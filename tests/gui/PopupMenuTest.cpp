// Context menus of controls, pictures of system menu items and the change
// links of image lists.
#include <gtest/gtest.h>

#include "gui/GuiTestUtil.h"
#include "gui/Menus.h"
#include "gui/PopupMenus.h"
#include "gui/StdCtrls.h"

using namespace guitest;

namespace {

class TRecordingMenu : public TCustomPopupMenu {
 public:
  using TCustomPopupMenu::TCustomPopupMenu;
  std::vector<POINT> Shown;
  void Popup(int x, int y) override {
    TCustomPopupMenu::Popup(x, y);
    Shown.push_back({x, y});
    DoPopup(this);
  }
};

}  // namespace

TEST(ContextMenu, AControlShowsItsMenuWhereTheRequestPoints) {
  TTestForm<> f;
  auto* menu = new TRecordingMenu(f.get());
  int popups = 0;
  menu->OnPopup = [&](TObject* s) {
    EXPECT_EQ(s, menu);
    ++popups;
  };
  auto* edit = new TMemo(f.get());
  edit->SetParent(f.get());
  edit->SetBounds(10, 10, 100, 50);
  edit->SetPopupMenu(menu);
  auto* label = new TLabel(f.get());
  label->SetParent(f.get());
  label->SetBounds(10, 100, 100, 20);
  label->SetPopupMenu(menu);
  f->Show();
  SendMessageW(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(150, 160));
  ASSERT_EQ(menu->Shown.size(), 1u);
  EXPECT_EQ(menu->Shown[0].x, 150);
  EXPECT_EQ(menu->Shown[0].y, 160);
  EXPECT_EQ(menu->PopupComponent, edit);
  EXPECT_EQ(popups, 1);
  // From the keyboard (-1, -1): at the control's top-left corner.
  SendMessageW(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()), MAKELPARAM(-1, -1));
  ASSERT_EQ(menu->Shown.size(), 2u);
  POINT origin = edit->ClientToScreen({0, 0});
  EXPECT_EQ(menu->Shown[1].x, origin.x);
  EXPECT_EQ(menu->Shown[1].y, origin.y);
  // A control without a window gets its menu from its parent's request.
  POINT over = f->ClientToScreen({20, 110});
  SendMessageW(f->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f->Handle()), MAKELPARAM(over.x, over.y));
  ASSERT_EQ(menu->Shown.size(), 3u);
  EXPECT_EQ(menu->PopupComponent, label);
  // AutoPopup off: the control leaves the request to the default handling.
  menu->AutoPopup = false;
  f->SetPopupMenu(menu);
  SendMessageW(f->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f->Handle()), MAKELPARAM(150, 160));
  EXPECT_EQ(menu->Shown.size(), 3u);
  // A freed menu is forgotten.
  delete menu;
  EXPECT_EQ(edit->PopupMenu(), nullptr);
  EXPECT_EQ(label->PopupMenu(), nullptr);
  EXPECT_EQ(f->PopupMenu(), nullptr);
}

TEST(ImageListChanges, LinksHearOfEveryChangeUntilTheyGo) {
  auto* list = new TImageList(16, 16);
  auto* link = new TChangeLink();
  int changes = 0;
  link->OnChange = [&](TObject* s) {
    EXPECT_EQ(s, list);
    ++changes;
  };
  list->RegisterChanges(link);
  EXPECT_EQ(link->Sender(), list);
  TBitmap strip(32, 16, pf24bit);
  list->AddMasked(&strip, clNone);
  list->Clear();
  list->SetSize(24, 24);
  list->SetSize(24, 24);  // unchanged
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list->Width(), 24);
  delete link;  // unsubscribes itself
  list->Clear();
  EXPECT_EQ(changes, 3);
  auto* second = new TChangeLink();
  list->RegisterChanges(second);
  delete list;  // the link is left without a list
  EXPECT_EQ(second->Sender(), nullptr);
  delete second;
}

TEST(MenuItemPictures, AnItemShowsItsPictureAndTheMenuFreesEachOneItWasGiven) {
  auto bitmap = [] { return CreateBitmap(4, 4, 1, 32, nullptr); };
  HBITMAP first = bitmap(), second = bitmap(), third = bitmap();
  {
    TMenuItem menu;
    menu.Append(MF_STRING, 1, L"One");
    menu.Append(MF_SEPARATOR, 0, L"");
    menu.Append(MF_STRING | MF_CHECKED, 2, L"Two");
    ASSERT_EQ(menu.Count(), 3);
    menu.SetItemBitmap(0, first);
    menu.SetItemBitmap(2, second);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), 2, TRUE, &info));
    EXPECT_EQ(info.hbmpItem, second);
    EXPECT_TRUE(info.fState & MFS_CHECKED);
    // A new picture replaces the old one, which is freed.
    menu.SetItemBitmap(0, third);
    EXPECT_EQ(GetObjectType(first), 0u);
    ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info));
    EXPECT_EQ(info.hbmpItem, third);
    // An item that is not there: an error, and the picture is not kept.
    HBITMAP stray = bitmap();
    EXPECT_THROW(menu.SetItemBitmap(7, stray), Exception);
    EXPECT_EQ(GetObjectType(stray), 0u);
    EXPECT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_BITMAP));
  }
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_EQ(GetObjectType(third), 0u);
}
