// The edit item in a real toolbar and popup: text rules, viewer classes,
// size and cursor, painting, in-place editing (every way it can end), and the
// action link. Keys reach the edit control as messages queued while editing
// starts, so the nested loop meets them as typed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "themes/TBExtItems.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;

namespace {

// Records the notices of text changes.
class TRecordingEditItem : public TTBEditItem {
 public:
  using TTBEditItem::TTBEditItem;
  void DoTextChanged(int Reason) override { Reasons.push_back(Reason); }
  std::vector<int> Reasons;
};

constexpr UINT kRunScript = WM_APP + 40;

// Runs a step of a test inside the nested loop (a disable, a focus change).
class TScriptWindow : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::function<void()> Step;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == kRunScript) {
      if (Step) Step();
      return;
    }
    TCustomControl::WndProc(m);
  }
};

class EditItemFixture : public ::testing::Test {
 public:
  void SetUp() override {
    Form = new TForm(Application);
    Form->SetBounds(60, 60, 500, 200);
    Bar = new TTestToolbar(Form);
    Bar->SetParent(Form);
    Other = new TScriptWindow(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 120, 100, 30);
    Before = AddItem(Form, Bar->Items, L"Before");
    Item = new TRecordingEditItem(Form);
    Item->SetText(L"old");
    Bar->Items->Add(Item);
    After = AddItem(Form, Bar->Items, L"After");
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Settle();
    Bar->Arrange();
    // As inside the menu loop: the toolbar holds the capture for the view.
    Bar->View->SetCaptureWnd(Bar->Handle());
    Item->Reasons.clear();
  }
  void TearDown() override {
    ReleaseCapture();
    delete Form;
    Settle();
  }
  TTBEditItemViewer* Viewer() { return dynamic_cast<TTBEditItemViewer*>(Bar->View->Find(Item)); }

  // Starts editing; Script queues what the user does once the control exists.
  // Answers EditLoop's result.
  bool Edit(const std::function<void(HWND edit)>& script) {
    Item->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
      EditSeen = e;
      script(e->Handle());
    };
    TTBEditItemViewer* v = Viewer();
    EXPECT_NE(v, nullptr);
    Bar->View->SetSelected(v);
    const bool result = v->EditLoop(Bar->View->GetCaptureWnd());
    Status = v->EditControlStatus();
    EXPECT_EQ(v->EditControl(), nullptr);
    return result;
  }
  static void Chars(HWND w, const wchar_t* text) {
    for (; *text; ++text) PostMessageW(w, WM_CHAR, *text, 1);
  }
  // Posts a step for the script window, run inside the nested loop.
  void Later(std::function<void()> step) {
    Other->Step = std::move(step);
    PostMessageW(Other->Handle(), kRunScript, 0, 0);
  }

  TForm* Form = nullptr;
  TTestToolbar* Bar = nullptr;
  TScriptWindow* Other = nullptr;
  TTBCustomItem* Before = nullptr;
  TRecordingEditItem* Item = nullptr;
  TTBCustomItem* After = nullptr;
  TEdit* EditSeen = nullptr;
  uint8_t Status = 0;
};

// Every way in-place editing ends: the status, whether the text is taken,
// whether the menu is asked to close.
struct TEnding {
  const char* name;
  std::function<void(EditItemFixture&, HWND)> act;
  bool extendedAccept;
  uint8_t status;
  bool accepted;
  bool closes;
};

}  // namespace

TEST_F(EditItemFixture, TheOutcomeOfEveryEnding) {
  const TEnding endings[] = {
      {"Enter", [](EditItemFixture&, HWND e) { Chars(e, L"new\r"); }, false, esAccept | esClose, true, true},
      {"Tab", [](EditItemFixture&, HWND e) { Chars(e, L"new\t"); }, false, esAccept, true, false},
      {"Esc", [](EditItemFixture&, HWND e) { Chars(e, L"new\x1b"); }, false, 0, false, false},
      {"Esc extended", [](EditItemFixture&, HWND e) { Chars(e, L"new\x1b"); }, true, 0, false, false},
      {"focus lost",
       [](EditItemFixture& f, HWND e) {
         Chars(e, L"new");
         f.Later([&f] { ::SetFocus(f.Other->Handle()); });
       },
       false, esClose, false, true},
      {"Alt+F",
       [](EditItemFixture&, HWND e) {
         Chars(e, L"new");
         PostMessageW(e, WM_SYSKEYDOWN, 'F', 0x20000001 | (MapVirtualKeyW('F', MAPVK_VK_TO_VSC) << 16));
       },
       false, esClose, false, true},
      {"Alt released",
       [](EditItemFixture&, HWND e) {
         Chars(e, L"new");
         PostMessageW(e, WM_SYSKEYUP, VK_MENU, 0xC0000001);
       },
       false, esClose, false, true},
      {"click elsewhere",
       [](EditItemFixture& f, HWND e) {
         Chars(e, L"new");
         PostMessageW(f.Other->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
       },
       false, esKeepLooping, false, false},
      {"click elsewhere extended",
       [](EditItemFixture& f, HWND e) {
         Chars(e, L"new");
         PostMessageW(f.Other->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
       },
       true, esKeepLooping, true, false},
      {"item disabled extended",
       [](EditItemFixture& f, HWND e) {
         Chars(e, L"new");
         f.Later([&f] { f.Item->SetEnabled(false); });
       },
       true, esKeepLooping, true, false},
      {"modal end extended",
       [](EditItemFixture& f, HWND e) {
         Chars(e, L"new");
         f.Later([&f] { f.Bar->View->EndModal(); });
       },
       true, esKeepLooping, true, false},
  };
  for (const TEnding& e : endings) {
    SCOPED_TRACE(e.name);
    TearDown();
    SetUp();
    Item->SetExtendedAccept(e.extendedAccept);
    const bool closes = Edit([&](HWND w) { e.act(*this, w); });
    EXPECT_EQ(Status, e.status);
    EXPECT_EQ(closes, e.closes);
    EXPECT_EQ(Item->Text(), e.accepted ? L"new" : L"old");
    EXPECT_EQ(Item->Reasons, e.accepted ? std::vector<int>{tcrEditControl} : std::vector<int>{});
    Settle();  // what was left queued (a click, Alt+F) goes its way
  }
}

TEST_F(EditItemFixture, TabSelectsTheNextItemAndShiftTabThePreviousOne) {
  Edit([](HWND e) { Chars(e, L"x\t"); });
  EXPECT_EQ(Item->Text(), L"x");
  EXPECT_EQ(Bar->View->Selected()->Item(), After);
  {
    TModifiers shift(ssShift);
    Edit([](HWND e) { Chars(e, L"y\t"); });
  }
  EXPECT_EQ(Item->Text(), L"y");
  EXPECT_EQ(Bar->View->Selected()->Item(), Before);
}

TEST_F(EditItemFixture, AltWithKeypadDigitsKeepsEditing) {
  // Num Lock off: keypad 6 arrives as a right arrow with the keypad's scan
  // code 0x4D; keypad 5 as VK_CLEAR with 0x4C.
  const bool closes = Edit([&](HWND e) {
    PostMessageW(e, WM_SYSKEYDOWN, VK_RIGHT, 0x204D0001);
    PostMessageW(e, WM_SYSKEYDOWN, VK_CLEAR, 0x204C0001);
    PostMessageW(e, WM_SYSKEYDOWN, VK_NUMPAD0, 0x20520001);
    Chars(e, L"kept\r");
  });
  EXPECT_TRUE(closes);
  EXPECT_EQ(Item->Text(), L"kept");
  // The right arrow of the arrow cluster (extended) is an Alt key like any other.
  EXPECT_TRUE(Edit([&](HWND e) {
    Chars(e, L"gone");
    PostMessageW(e, WM_SYSKEYDOWN, VK_RIGHT, 0x214D0001);
  }));
  EXPECT_EQ(Status, esClose);
  EXPECT_EQ(Item->Text(), L"kept");
  Settle();
}

TEST_F(EditItemFixture, AVetoKeepsTheTextAndEnterStillCloses) {
  Item->SetOnAcceptText([](TObject*, String& text, bool& accept) { accept = text != L"bad"; });
  EXPECT_TRUE(Edit([](HWND e) { Chars(e, L"bad\r"); }));
  EXPECT_EQ(Item->Text(), L"old");
  EXPECT_TRUE(Item->Reasons.empty());
  // A handler may also change what is accepted.
  Item->SetOnAcceptText([](TObject*, String& text, bool&) { text += L"!"; });
  Edit([](HWND e) { Chars(e, L"good\r"); });
  EXPECT_EQ(Item->Text(), L"good!");
}

// A handler that raises while the control handles a key is reported by the
// application; one that raises from the loop itself leaves it. Either way
// the control goes.
TEST_F(EditItemFixture, AThrowingHandlerStillFreesTheControl) {
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message); };
  Item->SetOnAcceptText([](TObject*, String&, bool&) { throw Exception(L"handler failed"); });
  HWND editWnd = nullptr;
  EXPECT_TRUE(Edit([&](HWND e) {
    editWnd = e;
    Chars(e, L"x\r");
  }));
  EXPECT_FALSE(IsWindow(editWnd));
  EXPECT_EQ(reported, std::vector<String>{L"handler failed"});
  EXPECT_EQ(Item->Text(), L"old");

  Item->SetOnAcceptText(nullptr);
  Item->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
    editWnd = e->Handle();
    throw Exception(L"begin failed");
  };
  TTBEditItemViewer* v = Viewer();
  EXPECT_THROW(v->EditLoop(Bar->View->GetCaptureWnd()), Exception);
  EXPECT_EQ(v->EditControl(), nullptr);
  EXPECT_FALSE(IsWindow(editWnd));
  Application->OnException = nullptr;
  // Editing works again afterwards.
  EXPECT_TRUE(Edit([](HWND e) { Chars(e, L"y\r"); }));
  EXPECT_EQ(Item->Text(), L"y");
}

TEST_F(EditItemFixture, AQuitMetWhileFlushingTypedCharactersIsPostedAgain) {
  Edit([](HWND e) {
    Chars(e, L"a");
    PostMessageW(e, WM_SYSKEYDOWN, 'F', 0x20000001);  // ends editing, left queued
    PostMessageW(e, WM_CHAR, L'b', 1);                // flushed
    PostQuitMessage(7);
  });
  EXPECT_EQ(Status, esClose);
  MSG msg;
  bool quit = false, charLeft = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(msg.wParam, 7u);
    }
    if (msg.message == WM_CHAR) charLeft = true;
  }
  EXPECT_TRUE(quit);
  EXPECT_FALSE(charLeft);
}

TEST_F(EditItemFixture, TheControlSitsInTheBoxWithTheItemsSettings) {
  Item->SetMaxLength(5);
  Item->SetCharCase(ecUpperCase);
  EXPECT_EQ(Item->Text(), L"OLD");
  RECT box{};
  int limit = 0;
  bool selectedAll = false, upper = false;
  Edit([&](HWND e) {
    GetWindowRect(e, &box);
    MapWindowPoints(nullptr, Bar->Handle(), reinterpret_cast<POINT*>(&box), 2);
    limit = static_cast<int>(SendMessageW(e, EM_GETLIMITTEXT, 0, 0));
    DWORD s = 0, t = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    selectedAll = s == 0 && t == 3;
    upper = (GetWindowLongPtrW(e, GWL_STYLE) & ES_UPPERCASE) != 0;
    EXPECT_EQ(GetParent(e), Bar->Handle());
    Chars(e, L"abcdefg\r");
  });
  TRect bounds = Viewer()->BoundsRect();
  InflateRect(&bounds, -3, -3);
  EXPECT_TRUE(EqualRect(&box, &bounds));
  EXPECT_EQ(limit, 5);
  EXPECT_TRUE(selectedAll);
  EXPECT_TRUE(upper);
  EXPECT_EQ(Item->Text(), L"ABCDE");
  EXPECT_NE(EditSeen, nullptr);
}

TEST_F(EditItemFixture, ARealClickInTheToolbarEditsInsideTheMenuLoop) {
  Bar->View->SetCaptureWnd(nullptr);
  Item->OnBeginEdit = [](TTBEditItem*, TTBEditItemViewer*, TEdit* e) { Chars(e->Handle(), L"typed\r"); };
  const TRect r = Viewer()->BoundsRect();
  SendMessageW(Bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 10, r.top + 5));
  Settle();
  EXPECT_EQ(Item->Text(), L"typed");
  EXPECT_FALSE(Bar->View->State() & vsModal);
}

// A click on a disabled edit item enters the toolbar's menu loop (the
// toolbar's press) and must end it again: nothing edits, and no loop is left
// holding the mouse after the click.
TEST_F(EditItemFixture, AClickOnADisabledItemEndsTheMenuLoop) {
  Bar->View->SetCaptureWnd(nullptr);
  Item->SetEnabled(false);
  bool edited = false;
  Item->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit*) { edited = true; };
  const std::vector<std::string> problems = Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint([&] { return Center(Bar->ItemRect(Item)); }));
    if (!d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the loop ended")) d.Key(VK_ESCAPE);
  });
  for (const std::string& p : problems) ADD_FAILURE() << p;
  EXPECT_FALSE(edited);
  EXPECT_NE(GetCapture(), Bar->Handle());
  EXPECT_EQ(Item->Text(), L"old");
}

TEST_F(EditItemFixture, TextRulesAndTheirNotices) {
  Item->SetText(L"old");
  EXPECT_TRUE(Item->Reasons.empty());  // the same text: no notice
  Item->SetText(L"Old");
  EXPECT_EQ(Item->Reasons, std::vector<int>{tcrSetProperty});  // case-sensitive
  Item->SetCharCase(ecUpperCase);
  Item->SetText(L"abc");
  EXPECT_EQ(Item->Text(), L"ABC");
  Item->SetCharCase(ecLowerCase);
  EXPECT_EQ(Item->Text(), L"abc");
  Item->Clear();
  EXPECT_EQ(Item->Text(), L"");
  EXPECT_FALSE(Item->IsEditWidthStored());
  Item->SetEditWidth(65);
  EXPECT_TRUE(Item->IsEditWidthStored());
  EXPECT_FALSE(Item->IsEditOptionsStored());
}

TEST_F(EditItemFixture, AVerticalToolbarShowsAButtonUnlessAskedForTheEdit) {
  EXPECT_NE(Viewer(), nullptr);
  Bar->View->SetOrientation(tbvoVertical);
  Bar->Arrange();
  TTBItemViewer* v = Bar->View->Find(Item);
  EXPECT_EQ(dynamic_cast<TTBEditItemViewer*>(v), nullptr);
  Bar->View->SetOrientation(tbvoHorizontal);
  Bar->Arrange();
  EXPECT_NE(Viewer(), nullptr);
  Bar->View->SetOrientation(tbvoVertical);
  Item->SetEditOptions(tboUseEditWhenVertical);
  Bar->Arrange();
  EXPECT_NE(Viewer(), nullptr);
}

TEST_F(EditItemFixture, SizeCursorAndPainting) {
  Item->SetEditWidth(80);
  Bar->Arrange();
  TTBEditItemViewer* v = Viewer();
  const TRect r = v->BoundsRect();
  EXPECT_EQ(r.right - r.left, 80);
  HCURSOR cursor = nullptr;
  v->GetCursor(MakePoint(10, (r.bottom - r.top) / 2), cursor);
  EXPECT_EQ(cursor, LoadCursorW(nullptr, IDC_IBEAM));
  cursor = nullptr;
  v->GetCursor(MakePoint(1, 1), cursor);  // the 2-pixel rim is not the box
  EXPECT_EQ(cursor, nullptr);
  Item->SetEnabled(false);
  v->GetCursor(MakePoint(10, (r.bottom - r.top) / 2), cursor);
  EXPECT_EQ(cursor, nullptr);
  Item->SetEnabled(true);
  auto shot = Paint(Bar);
  // Frame in the button face, the box in the window colour.
  EXPECT_EQ(PixelOf(shot.get(), r.left + 1, r.top + 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(PixelOf(shot.get(), r.right - 3, r.top + 3), GetSysColor(COLOR_WINDOW));
  EXPECT_GT(CountColor(shot.get(), r, GetSysColor(COLOR_WINDOWTEXT)), 0);  // the text
}

TEST_F(EditItemFixture, InAMenuTheCaptionSitsLeftOfTheBox) {
  TTBCustomItem* menu = AddSubmenu(Form, Bar->Items, L"Menu");
  auto* edit = new TTBEditItem(Form);
  edit->SetEditCaption(L"&Row width");
  menu->Add(edit);
  const auto popup = OpenItemPopup(menu, {100, 100});
  ASSERT_NE(popup, nullptr);
  auto* v = dynamic_cast<TTBEditItemViewer*>(popup->View()->Find(edit));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetCaptionText(), L"&Row width");
  EXPECT_FALSE(v->IsToolbarStyle());
  TRect box;
  v->GetEditControlBounds(box);
  SIZE s{};
  {
    const TScreenDC dc;
    const TSelectedObject font(dc, popup->View()->GetFont()->Handle());
    GetTextExtentPoint32W(dc, L"Row width", 9, &s);
  }
  EXPECT_EQ(box.left, v->BoundsRect().left + s.cx + 10);
  String value;
  EXPECT_TRUE(v->GetAccValue(value));
  EXPECT_EQ(v->GetAccRole(), 42);
}

TEST_F(EditItemFixture, AnEditActionFillsEmptyValuesAndLinkedOnesFollow) {
  TTBEditAction action(nullptr);
  EXPECT_EQ(action.EditWidth(), 64);
  EXPECT_FALSE(action.DisableIfNoHandler);
  action.SetEditCaption(L"Width");
  action.SetText(L"16");
  action.SetEditWidth(90);
  int accepted = 0;
  action.SetOnAcceptText([&](TObject*, String&, bool&) { ++accepted; });
  auto* linked = new TRecordingEditItem(Form);
  Bar->Items->Add(linked);
  linked->SetAction(&action);
  EXPECT_EQ(linked->EditCaption(), L"Width");
  EXPECT_EQ(linked->Text(), L"16");
  EXPECT_EQ(linked->Reasons, std::vector<int>{tcrActionLink});
  EXPECT_EQ(linked->EditWidth(), 64);  // not copied when assigned
  String s = L"x";
  EXPECT_TRUE(linked->DoAcceptText(s));
  EXPECT_EQ(accepted, 1);
  auto* link = dynamic_cast<TTBEditItemActionLink*>(linked->ActionLink());
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsTextLinked());
  EXPECT_TRUE(link->IsOnAcceptTextLinked());
  EXPECT_FALSE(link->IsEditWidthLinked());
  EXPECT_FALSE(linked->IsTextStored());
  // The link hands a value on only while the item still shows the action's.
  link->SetText(L"32");
  EXPECT_EQ(linked->Text(), L"32");
  linked->SetText(L"own");
  EXPECT_FALSE(link->IsTextLinked());
  link->SetText(L"64");
  EXPECT_EQ(linked->Text(), L"own");
  linked->SetOnAcceptText(nullptr);
  EXPECT_FALSE(link->IsOnAcceptTextLinked());
  linked->SetAction(nullptr);
}
