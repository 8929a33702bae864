#pragma once
// A toolbar stand-in for the themed items: the framework's test host of a
// toolbar view, answering the themed view type and erasing through the
// theme, with helpers that add themed items.
#include "gui/GuiTestUtil.h"
#include "themes/TBTItems.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTPopups.h"
#include "themes/TBTToolbar.h"
#include "themes/ThemesTestFixture.h"
#include "themes/ThemedToolbarHost.h"

namespace themestest {

template <class T = TTBTItem>
T* AddThemed(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption, int imageIndex = -1) {
  auto* item = new T(owner);
  item->SetCaption(caption);
  item->SetImageIndex(imageIndex);
  parent->Add(item);
  return item;
}

inline TTBTSeparatorItem* AddThemedSeparator(TComponent* owner, TTBCustomItem* parent) {
  auto* item = new TTBTSeparatorItem(owner);
  parent->Add(item);
  return item;
}

// A list of 16 x 16 images, each a filled square of its own colour inside a
// transparent border of 2 pixels.
class TSquareImages {
 public:
  explicit TSquareImages(int count = 4) : list_(16, 16) {
    TBitmap strip(16 * count, 16, pf24bit);
    HDC dc = strip.Canvas()->Handle();
    for (int i = 0; i < count; ++i) {
      RECT all{16 * i, 0, 16 * i + 16, 16};
      HBRUSH mask = CreateSolidBrush(RGB(255, 0, 255));
      FillRect(dc, &all, mask);
      DeleteObject(mask);
      RECT in{16 * i + 2, 2, 16 * i + 14, 14};
      HBRUSH b = CreateSolidBrush(Color(i));
      FillRect(dc, &in, b);
      DeleteObject(b);
    }
    list_.AddMasked(&strip, clFuchsia);
  }
  TImageList* List() { return &list_; }
  static COLORREF Color(int index) {
    static constexpr COLORREF kColors[] = {RGB(200, 30, 30), RGB(30, 160, 30), RGB(30, 30, 200), RGB(200, 160, 0)};
    return kColors[index % 4];
  }

 private:
  TImageList list_;
};

// A form with themed docks, made by each test: the screen's settings in
// force, the theme back to the default afterwards.
class TThemedDocksTest : public TCanvasTest {
 protected:
  void MakeForm(int left, int top, int width, int height) {
    tbtest::TakeScreen(Settings);
    Form = new TForm(Application);
    Form->SetBounds(left, top, width, height);
    Form->SetColor(clBtnFace);
  }
  void TearDown() override {
    if (ActiveThemeName() != L"Default") SetActiveTheme(L"Default");
    delete Form;
    guitest::Settle();
    TCanvasTest::TearDown();
  }
  TTBTDock* AddDock(TTBDockPosition p) {
    auto* d = new TTBTDock(Form);
    d->SetPosition(p);
    d->SetParent(Form);
    return d;
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TForm* Form = nullptr;
};

// A form with a themed toolbar stand-in, the screen's settings in force and
// popups shown at once (no animation).
class TThemedWindowTest : public TCanvasTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    tbtest::TakeScreen(Settings);
    MenuAnimation->SetAnimationMode(amNone);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    Bar = new TThemedToolbar(Form);
    Bar->SetParent(Form);
    Form->Show();
    guitest::Settle();
  }
  void TearDown() override {
    delete Form;
    guitest::Settle();
    TCanvasTest::TearDown();
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TForm* Form = nullptr;
  TThemedToolbar* Bar = nullptr;
};

}  // namespace themestest
