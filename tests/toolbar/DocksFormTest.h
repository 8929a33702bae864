#pragma once
// The gallery's docks form shown for each test, the screen's settings fixed.
#include <gtest/gtest.h>

#include "gui/GuiTestUtil.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

namespace tbtest {

class TDocksFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeScreen(Settings);
    Form = new TFormDocks(Application);
    Form->AfterConstruction();
    Form->Show();
    SetForegroundWindow(Form->Handle());
    guitest::Settle();
  }
  void TearDown() override {
    delete Form;
    guitest::Settle();
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TFormDocks* Form = nullptr;
};

}  // namespace tbtest
