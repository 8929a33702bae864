#pragma once
// Themed items on a real toolbar: one form shown for the whole suite (under
// Wine hiding a shown form costs seconds), the system's settings taken from
// the screen and fixed for each test.
#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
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

}  // namespace themestest
