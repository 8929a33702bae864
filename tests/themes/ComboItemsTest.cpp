// The combo box item in a real toolbar: the text taken from the list, typed
// text completed from it with the added part selected, Up and Down through
// the list while editing, F4 opening and closing the drop-down, and a
// drop-down list that opens on any click without an I-beam, the list's
// class and its events through the combo box, a click on an entry, and the
// roles screen readers see. Keys reach the in-place control as messages
// queued while editing starts.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "gui/GuiTestUtil.h"
#include "themes/LoopSteps.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTPopups.h"
#include "themes/TBTZudadez2Theme.h"
#include "themes/ThemedHost.h"
#include "themes/ThemedItemsFixture.h"
#include "themes/ThemesTestFixture.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;
using namespace themestest;

namespace {

class ComboItems : public TThemedItemsTest<500> {
 protected:
  void SetUp() override {
    TThemedItemsTest<500>::SetUp();
    Bar = new TTestToolbar(Form);
    Bar->SetParent(Form);
    Steps = new TLoopSteps(Bar);
    Steps->SetParent(Form);
    Steps->SetBounds(10, 200, 20, 20);
    Combo = new TTBTComboBoxItem(Bar);
    for (const wchar_t* s : {L"8", L"16", L"24", L"32", L"48", L"64", L"128", L"256", L"512", L"1024", L"4096"})
      Combo->Strings()->Add(s);
    Combo->OnChange = [this](TObject*, const String& text) { Changes.push_back(text); };
    Bar->Items->Add(Combo);
    Bar->Arrange();
    Settle();
    Bar->View->SetCaptureWnd(Bar->Handle());
  }
  void TearDown() override {
    ReleaseCapture();
    delete Bar;
    Settle();
    TCanvasTest::TearDown();
  }
  TTBTComboBoxItemViewer* Viewer() { return dynamic_cast<TTBTComboBoxItemViewer*>(Bar->View->Find(Combo)); }
  // Edits the combo box; Script queues what the user does once the
  // control exists.
  void Edit(const std::function<void(HWND edit)>& script) {
    Combo->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit* e) { script(e->Handle()); };
    TTBTComboBoxItemViewer* v = Viewer();
    ASSERT_NE(v, nullptr);
    Bar->View->SetSelected(v);
    v->EditLoop(Bar->View->GetCaptureWnd());
  }
  // Types Text key by key as the keyboard does (the loop translates each key
  // down into its character, which arrives before the key is released), then
  // runs After.
  void Type(HWND w, std::wstring text, std::function<void()> after) {
    if (text.empty()) {
      Then(std::move(after));
      return;
    }
    const WORD vk = text[0] == L'\b' ? VK_BACK : LOBYTE(VkKeyScanW(text[0]));
    PostMessageW(w, WM_KEYDOWN, vk, 1);
    Then([this, w, vk, rest = text.substr(1), after = std::move(after)]() mutable {
      PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
      Type(w, std::move(rest), std::move(after));
    });
  }
  static void Key(HWND w, WORD vk) {
    PostMessageW(w, WM_KEYDOWN, vk, 1);
    PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
  }
  // Queues a step to run once what was posted before it has been handled.
  void Then(std::function<void()> step) { Steps->Later(std::move(step)); }
  // The edit control's text and selection, read inside the loop.
  struct TSeen {
    String text;
    DWORD start = 0, end = 0;
  };
  static TSeen Read(HWND w) {
    TSeen s;
    wchar_t buf[64] = {};
    GetWindowTextW(w, buf, 64);
    s.text = buf;
    SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
  }

  TTestToolbar* Bar = nullptr;
  TLoopSteps* Steps = nullptr;
  TTBTComboBoxItem* Combo = nullptr;
  std::vector<String> Changes;
};

}  // namespace

TEST_F(ComboItems, ItemIndexTakesTheEntryTextAndMinusOneLeavesTheText) {
  Combo->SetItemIndex(2);
  EXPECT_EQ(Combo->Text(), L"24");
  EXPECT_EQ(Changes, std::vector<String>{L"24"});
  Combo->SetItemIndex(-1);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(Combo->Text(), L"24");
  Combo->SetItemIndex(99);  // beyond the entries: kept, no text
  EXPECT_EQ(Combo->ItemIndex(), 99);
  EXPECT_EQ(Combo->Text(), L"24");
  EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(ComboItems, TypingCompletesFromTheListWithTheAddedPartSelected) {
  struct {
    const wchar_t* typed;
    const wchar_t* shown;
    DWORD selStart, selEnd;
  } const cases[] = {{L"1", L"16", 1, 2}, {L"12", L"128", 2, 3}, {L"40", L"4096", 2, 4}, {L"16", L"16", 2, 2},
                     {L"9", L"9", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const void*>(c.typed));
    TSeen seen;
    Edit([&](HWND e) {
      SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      Type(e, c.typed, [&seen, e] {
        seen = Read(e);
        PostMessageW(e, WM_CHAR, L'\r', 1);
      });
    });
    EXPECT_EQ(seen.text, c.shown);
    EXPECT_EQ(seen.start, c.selStart);
    EXPECT_EQ(seen.end, c.selEnd);
    EXPECT_EQ(Combo->Text(), c.shown);
  }
  // Deleting never completes again.
  TSeen seen;
  Edit([&](HWND e) {
    SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12"));
    SendMessageW(e, EM_SETSEL, 2, 2);
    Type(e, L"\b", [&seen, e] {
      seen = Read(e);
      PostMessageW(e, WM_CHAR, 27, 1);
    });
  });
  EXPECT_EQ(seen.text, L"1");
}

TEST_F(ComboItems, UpAndDownStepThroughTheListAndStopAtItsEnds) {
  Combo->SetItemIndex(0);
  std::vector<TSeen> seen;
  std::vector<int> index;
  Edit([&](HWND e) {
    auto look = [&, e] {
      seen.push_back(Read(e));
      index.push_back(Combo->ItemIndex());
    };
    Key(e, VK_UP);
    Then(look);
    Key(e, VK_DOWN);
    Then(look);
    Then([&] { Combo->SetItemIndex(10); });
    Key(e, VK_DOWN);
    Then(look);
    Key(e, VK_UP);
    Then(look);
    Then([e] { PostMessageW(e, WM_CHAR, 27, 1); });
  });
  ASSERT_EQ(seen.size(), 4u);
  const wchar_t* texts[] = {L"8", L"16", L"4096", L"1024"};
  const int indexes[] = {0, 1, 10, 9};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].text, texts[i]) << i;
    EXPECT_EQ(index[i], indexes[i]) << i;
    EXPECT_EQ(seen[i].start, 0u) << i;  // all selected, also at the ends
    EXPECT_EQ(seen[i].end, seen[i].text.size()) << i;
  }
}

TEST_F(ComboItems, F4OpensTheDropDownAndClosesItAgain) {
  std::vector<int> lists;
  Edit([&](HWND e) {
    Key(e, VK_F4);
    Then([&] { lists.push_back(Combo->List()->ViewerCount()); });
    Key(e, VK_F4);
    Then([&] { lists.push_back(Combo->List()->ViewerCount()); });
    Then([e] { PostMessageW(e, WM_CHAR, 27, 1); });
  });
  EXPECT_EQ(lists, (std::vector<int>{1, 0}));
}

TEST_F(ComboItems, ADropDownListOpensOnAnyClickWithoutAnIBeam) {
  Combo->SetDropDownList(true);
  Combo->SetText(L"64");
  Bar->Arrange();
  TTBTComboBoxItemViewer* v = Viewer();
  ASSERT_NE(v, nullptr);
  const RECT b = v->BoundsRect();
  for (int x : {2, RectWidth(b) / 2, RectWidth(b) - 2}) {
    HCURSOR cursor = nullptr;
    v->GetCursor(MakePoint(x, RectHeight(b) / 2), cursor);
    EXPECT_EQ(cursor, nullptr) << x;
    EXPECT_FALSE(v->IsPtInButtonPart(x, RectHeight(b) / 2)) << x;
  }
  Combo->SetDropDownList(false);
  EXPECT_TRUE(v->IsPtInButtonPart(2, RectHeight(b) / 2));
  EXPECT_FALSE(v->IsPtInButtonPart(RectWidth(b) - 2, RectHeight(b) / 2));  // the arrow
  Combo->SetDropDownList(true);
  int shownIndex = -2;
  bool edited = false;
  Combo->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit*) { edited = true; };
  Expect(Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint([&] {
      const RECT r = Bar->ItemRect(Combo);
      return POINT{r.left + 4, (r.top + r.bottom) / 2};  // in the box, far from the arrow
    }));
    d.WaitFor([&] { return Combo->List()->ViewerCount() == 1; }, "the list open");
    shownIndex = static_cast<int>(d.OnMain([&] { return Combo->List()->Viewers(0)->HoverIndex(); }));
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return Combo->List()->ViewerCount() == 0; }, "the list closed");
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the menu loop ended");
  }));
  EXPECT_FALSE(edited);
  EXPECT_EQ(shownIndex, 5);  // the entry of the text
}

TEST_F(ComboItems, UnderZudadez2TheDropDownIsAListPopupWithoutShadowOrSound) {
  TBTZudadez2ThemeStartup();
  SetActiveTheme(L"Zudadez2");
  auto* menu = new TTBTSubmenuItem(Bar);
  menu->SetCaption(L"Menu");
  menu->Add(new TTBTItem(Bar));
  Bar->Items->Add(menu);
  Bar->Arrange();
  struct TOpened {
    int viewType;
    bool shadows, sound;
  };
  auto open = [&](TTBCustomItem* item) {
    Settings.Sounds.clear();
    TTBItemViewer* v = Bar->View->Find(item);
    // Recorded as the view's open popup, which closes (and frees) it.
    TTBPopupWindow* popup = item->CreatePopup(Bar->View, v, false, false, false, TPoint{150, 150}, tbpaLeft);
    auto* themed = dynamic_cast<TTBTPopupWindow*>(popup);
    EXPECT_NE(themed, nullptr);
    TOpened o{themed ? themed->ViewType() : 0, themed && themed->ShadowsAllowed(),
              std::find(Settings.Sounds.begin(), Settings.Sounds.end(), L"MenuPopup") != Settings.Sounds.end()};
    Bar->View->CloseChildPopups();
    return o;
  };
  const TOpened list = open(Combo);
  const TOpened plain = open(menu);
  SetActiveTheme(L"Default");
  TBTZudadez2ThemeShutdown();
  EXPECT_EQ(list.viewType, vtListPopup);
  EXPECT_FALSE(list.shadows);
  EXPECT_FALSE(list.sound);
  // A menu beside it still gets both.
  EXPECT_EQ(plain.viewType, vtPopupMenu);
  EXPECT_TRUE(plain.shadows);
  EXPECT_TRUE(plain.sound);
}

namespace {

class TTaggedList : public TTBTStringList {
 public:
  using TTBTStringList::TTBTStringList;
};

class TTaggedCombo : public TTBTComboBoxItem {
 public:
  using TTBTComboBoxItem::TTBTComboBoxItem;
  TTBTStringListClass GetStringListClass() override { return StringListClassOf<TTaggedList>(); }
};

}  // namespace

TEST_F(ComboItems, TheListIsOfTheClassTheComboBoxNamesAndItsOnlySubitem) {
  auto* tagged = new TTaggedCombo(Bar);
  EXPECT_NE(dynamic_cast<TTaggedList*>(tagged->List()), nullptr);
  EXPECT_EQ(tagged->Count(), 1);
  EXPECT_EQ(tagged->GetItem(0), tagged->List());
  EXPECT_EQ(tagged->List()->Owner(), tagged);
  EXPECT_EQ(tagged->MinListWidth(), 64);
  // A combo box nothing asked for its list still drops one down.
  auto* untouched = new TTBTComboBoxItem(Bar);
  Bar->Items->Add(untouched);
  Bar->Arrange();
  TTBPopupWindow* popup =
      untouched->CreatePopup(Bar->View, Bar->View->Find(untouched), false, false, false, TPoint{150, 150}, tbpaLeft);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(untouched->List()->ViewerCount(), 1);
  Bar->View->CloseChildPopups();
  delete tagged;
}

// The list's events, set through the combo box: the row height and widths
// it measures, the rows it clears and draws (or leaves to the list), and
// the image index of each entry and of the box.
TEST_F(ComboItems, TheListsEventsReachTheOwnerThroughTheComboBox) {
  TSquareImages images;
  Combo->SetSubMenuImages(images.List());
  Combo->SetShowListImages(true);
  std::vector<int> drawn, cleared, measured;
  std::vector<std::pair<String, int>> adjusted;
  int heights = 0;
  Combo->SetOnMeasureHeight([&](TTBTCustomList* sender, TCanvas*, int& h) {
    EXPECT_EQ(sender, Combo->List());
    ++heights;
    h = 23;
  });
  Combo->SetOnMeasureWidth([&](TTBTCustomList*, TCanvas*, int index, int& w) {
    measured.push_back(index);
    if (index == 10) w = 180;
  });
  Combo->SetOnClearItem([&](TTBTCustomList*, TCanvas*, const RECT&, int index, int, bool&) { cleared.push_back(index); });
  Combo->SetOnDrawItem([&](TTBTCustomList*, TCanvas* c, const RECT& r, int index, int, bool& drawDefault) {
    drawn.push_back(index);
    if (index != 1) return;
    FillRectColor(c->Handle(), r, clLime);  // the owner draws this one itself
    drawDefault = false;
  });
  Combo->OnAdjustImageIndex = [&](TTBTComboBoxItem* sender, const String& text, int index, int& image) {
    EXPECT_EQ(sender, Combo);
    adjusted.emplace_back(text, index);
    image = index < 0 ? 3 : index % 4;
  };
  ASSERT_TRUE(Combo->OnDrawItem());
  TTBPopupWindow* popup =
      Combo->CreatePopup(Bar->View, Bar->View->Find(Combo), false, false, false, TPoint{150, 150}, tbpaLeft);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(Combo->List()->ViewerCount(), 1);
  UpdateWindow(popup->Handle());
  Settle();
  TTBTCustomListViewer* v = Combo->List()->Viewers(0);
  EXPECT_GT(heights, 0);
  EXPECT_EQ(v->ItemHeight(), 23);
  EXPECT_NE(std::find(measured.begin(), measured.end(), 10), measured.end());
  EXPECT_GE(RectWidth(v->BoundsRect()), 180);
  // The shown rows (the first eight) were cleared and drawn; row 1 is the
  // owner's lime.
  for (int i = 0; i < v->VisibleItems(); ++i) {
    EXPECT_NE(std::find(cleared.begin(), cleared.end(), i), cleared.end()) << i;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), i), drawn.end()) << i;
  }
  {
    TBitmap shot(RectWidth(v->BoundsRect()), RectHeight(v->BoundsRect()), pf32bit);
    SelectViewFont(v->View(), shot.Canvas(), Combo->List());
    v->Paint(shot.Canvas(), MakeRect(0, 0, shot.Width(), shot.Height()), false, false, false);
    GdiFlush();
    const int y = v->ItemHeight() + v->ItemHeight() / 2;
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(shot.ScanLine(y))[shot.Width() / 2] & 0xFFFFFF, 0x00FF00u);
  }
  // Each shown entry the list drew itself asked with its text and index.
  for (int i = 0; i < v->VisibleItems(); ++i) {
    if (i != 1) {
      EXPECT_NE(std::find(adjusted.begin(), adjusted.end(), std::make_pair(Combo->Strings()->Get(i), i)),
                adjusted.end())
          << i;
    }
  }
  Bar->View->CloseChildPopups();
  // The box asks with its text and -1, once until the text changes.
  adjusted.clear();
  Combo->SetText(L"48");
  EXPECT_EQ(Combo->GetImageIndex(), 3);
  EXPECT_EQ(Combo->GetImageIndex(), 3);
  EXPECT_EQ(adjusted, (std::vector<std::pair<String, int>>{{L"48", -1}}));
  Combo->SetItemIndex(2);  // a list change
  EXPECT_EQ(Combo->GetImageIndex(), 3);
  EXPECT_EQ(adjusted.size(), 2u);
}

// A click on an entry of the open drop-down takes its text and tells the
// owner, once.
TEST_F(ComboItems, AClickOnAnEntryTakesItsTextAndFiresOnItemClick) {
  Combo->SetDropDownList(true);
  Bar->Arrange();
  int clicks = 0;
  String textAtClick;
  Combo->OnItemClick = [&](TObject* sender) {
    EXPECT_EQ(sender, Combo);
    ++clicks;
    textAtClick = Combo->Text();
  };
  Expect(Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint([&] {
      const RECT r = Bar->ItemRect(Combo);
      return POINT{r.left + 4, (r.top + r.bottom) / 2};
    }));
    // The popup exists before it is shown in its place: a pointer moved
    // there earlier lands on whatever was below and hot-tracks nothing.
    d.WaitFor(
        [&] {
          return Combo->List()->ViewerCount() == 1 &&
                 IsWindowVisible(Combo->List()->Viewers(0)->View()->Window()->Handle());
        },
        "the list open");
    const POINT p = d.OnMainPoint([&] {
      TTBTCustomListViewer* v = Combo->List()->Viewers(0);
      RECT r = v->BoundsRect();
      MapWindowPoints(v->View()->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
      return POINT{r.left + 10, r.top + 3 * v->ItemHeight() + v->ItemHeight() / 2};
    });
    d.MoveTo(p);
    d.WaitFor([&] { return Combo->List()->ViewerCount() == 1 && Combo->List()->Viewers(0)->HoverIndex() == 3; },
              "entry 3 hot");
    d.Click(p);
    d.WaitFor([&] { return Combo->List()->ViewerCount() == 0 && !(Bar->View->State() & vsModal); }, "closed");
  }));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(textAtClick, L"32");
  EXPECT_EQ(Combo->ItemIndex(), 3);
  EXPECT_EQ(Changes, std::vector<String>{L"32"});
}

// Screen readers meet the drop-down and the combo box as combo boxes, the
// themed edit item as text.
TEST_F(ComboItems, DropDownsAreComboBoxesToScreenReaders) {
  auto* dropDown = new TTBTCustomDropDownItem(Bar);
  auto* edit = new TTBTEditItem(Bar);
  Bar->Items->Add(dropDown);
  Bar->Items->Add(edit);
  Bar->Arrange();
  EXPECT_EQ(Viewer()->GetAccRole(), ROLE_SYSTEM_COMBOBOX);
  ASSERT_NE(dynamic_cast<TTBTDropDownItemViewer*>(Bar->View->Find(dropDown)), nullptr);
  EXPECT_EQ(Bar->View->Find(dropDown)->GetAccRole(), ROLE_SYSTEM_COMBOBOX);
  EXPECT_EQ(Bar->View->Find(edit)->GetAccRole(), ROLE_SYSTEM_TEXT);
}
