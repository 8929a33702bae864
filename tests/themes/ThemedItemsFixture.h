#pragma once
// Themed items on a real toolbar: one form shown for the whole suite (under
// Wine hiding a shown form costs seconds), the system's settings taken from
// the screen and fixed for each test.
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "themes/TBTItems.h"
#include "themes/TBTThemes.h"
#include "themes/ThemesTestFixture.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

namespace themestest {

template <int FormWidth = 400>
class TThemedItemsTest : public TCanvasTest {
 protected:
  static void SetUpTestSuite() {
    Form = new TForm(Application);
    Form->SetBounds(100, 100, FormWidth, 300);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    guitest::Settle();
  }
  static void TearDownTestSuite() {
    delete Form;
    Form = nullptr;
  }
  void SetUp() override {
    TCanvasTest::SetUp();
    tbtest::TakeScreen(Settings);
    Settings.Delay = 30;
  }
  void Expect(const std::vector<std::string>& problems) {
    for (auto& p : problems) ADD_FAILURE() << p;
  }

  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  static inline TForm* Form = nullptr;
};

// Items under test in the one submenu of a toolbar, opened in a popup of its
// own (no menu loop). The theme goes back to the default after each test.
class TThemedSubmenuTest : public TThemedItemsTest<> {
 protected:
  void MakeMenu(const wchar_t* caption) {
    Bar = new tbtest::TTestToolbar(Form, tbvoHorizontal, true);
    Bar->SetParent(Form);
    Bar->SetBounds(0, 0, 400, 22);
    Menu = new TTBTSubmenuItem(Bar);
    Menu->SetCaption(caption);
    Bar->Items->Add(Menu);
  }
  void TearDown() override {
    Popup.reset();
    delete Bar;
    if (ActiveThemeName() != L"Default") SetActiveTheme(L"Default");
    guitest::Settle();
    TCanvasTest::TearDown();
  }
  // Opens the menu in its popup and paints it once.
  void OpenPopup() {
    Popup = tbtest::OpenItemPopup(Menu, {150, 150});
    UpdateWindow(Popup->Handle());
    guitest::Settle();
  }

  tbtest::TTestToolbar* Bar = nullptr;
  TTBTSubmenuItem* Menu = nullptr;
  std::unique_ptr<TTBPopupWindow> Popup;
};

}  // namespace themestest
