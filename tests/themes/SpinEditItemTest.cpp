// The spin edit item in a real themed toolbar: value and text, range,
// properties and their errors, stepping, the buttons with their auto-repeat
// (timer messages driven by the test), and the keys while editing.
#include "themes/TBTSpinEdit.h"
#include "themes/TBTToolbar.h"

#include <algorithm>

#include "themes/ThemedEditFixture.h"

using namespace themestest;

namespace {

class SpinEditItem : public TThemedEditTest<TTBTSpinEditItem> {
 protected:
  void SetUp() override {
    TThemedEditTest::SetUp();
    // Collects each reported value in order. The base SetUp has to come first, since the handler
    // is hung on the Item it provides.
    Item->OnValueChange = [this](TTBTCustomSpinEditItem* s, double v) {
      EXPECT_EQ(s, Item);
      Changes.push_back(v);
    };
    Item->SetEditWidth(120);
    // Lays the bar out with the new width, so that the bounds from which Press works out its point
    // are current.
    Bar->Arrange();
  }
  TTBTSpinEditViewer* Viewer() { return dynamic_cast<TTBTSpinEditViewer*>(ViewerOf()); }
  // A press on the button strip, in the upper or lower half.
  // The mouse is over it, so that the release counts as a click.
  void Press(bool up) {
    TTBTSpinEditViewer* v = Viewer();
    const TRect r = v->BoundsRect();
    // Relative to the viewer: three pixels from the right edge is on the button strip, and two
    // from the top or three from the bottom picks the half.
    const int x = r.right - r.left - 3, y = up ? 2 : r.bottom - r.top - 3;
    POINT screen{r.left + x, r.top + y};
    ClientToScreen(Bar->Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    // If the pointer does not get there, this ends Press only. The calling test goes on without a
    // button pressed.
    ASSERT_TRUE(guitest::MessageRetrievedAt(Bar->Handle(), screen));
    Bar->View->Select(v, true);
    bool onMenu = false;
    v->MouseDown(0, x, y, onMenu);
  }
  // The release: the framework runs the item, which edits the stepped text;
  // Esc ends that editing at once.
  void Release() {
    TTBTSpinEditViewer* v = Viewer();
    // The Esc is posted and not sent, so it waits in the queue until the editing that is just
    // beginning reads its messages.
    Item->OnBeginEdit = [this](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
      ++EditsBegun;
      PostMessageW(e->Handle(), WM_CHAR, VK_ESCAPE, 1);
    };
    const TRect r = v->BoundsRect();
    v->MouseUp(r.right - r.left - 3, 2, false);
    guitest::Settle();
  }
  // The utility windows of this thread (timers among them).
  static std::vector<HWND> UtilWindows() {
    std::vector<HWND> found;
    // The callback is a plain function pointer and cannot capture, so the vector is handed through
    // as the LPARAM. Returning TRUE keeps the enumeration going.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
          wchar_t cls[64] = {};
          GetClassNameW(w, cls, 64);
          if (String(cls) == L"TKovUtilWindow") reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The timer's message, as the system sends it when the interval passed.
  void Tick() {
    // The test has to find the timer's window and set TimerWindow before the first Tick.
    ASSERT_NE(TimerWindow, nullptr);
    // Sent directly, so a repeat takes place at once and the test need not wait for the real
    // interval.
    SendMessageW(TimerWindow, WM_TIMER, 1, 0);
  }
  HWND TimerWindow = nullptr;
  std::vector<double> Changes;
  int EditsBegun = 0;
};

}  // namespace

TEST_F(SpinEditItem, StartsAtZeroRightAlignedAndSnapping) {
  EXPECT_EQ(Item->Text(), L"0");
  EXPECT_EQ(Item->Alignment(), taRightJustify);
  EXPECT_EQ(Item->Decimal(), 2);
  EXPECT_EQ(Item->Increment(), 1.0);
  EXPECT_TRUE(Item->Snap());
  EXPECT_EQ(Item->ValueType(), evtInteger);
  EXPECT_EQ(Item->Value(), 0.0);
}

TEST_F(SpinEditItem, ATextThatIsNoNumberReadsAsTheLastValueSet) {
  struct TCase {
    const wchar_t* text;
    double value;
  };
  Item->SetValue(42);
  // Text that can be read gives its own value, with one operation worked out: "2*3" is 6.
  // Everything else gives 42: a division by zero, two operations, a fraction in an integer item,
  // an empty text. Reading "12" or "2*3" in between does not replace the 42, because only SetValue
  // does that.
  const TCase cases[] = {{L"12", 12}, {L"2*3", 6}, {L"-4", -4}, {L"7/0", 42}, {L"1+2+3", 42}, {L"12.5", 42},
                         {L"", 42}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << String(c.text));
    Item->SetText(c.text);
    EXPECT_EQ(Item->Value(), c.value);
  }
}

TEST_F(SpinEditItem, TheRangeLimitsWhatIsShownNotWhatIsReported) {
  Item->SetMinValue(0);
  Item->SetMaxValue(100);
  Item->SetValue(150);
  EXPECT_EQ(Item->Text(), L"100");
  // The report carries the 150 that was asked for, while Value reads the limited text and answers
  // 100.
  EXPECT_EQ(Changes, std::vector<double>{150});
  EXPECT_EQ(Item->Value(), 100);
  // Compared with the last value set and not with the 100 on show; otherwise this would count as a
  // change and be reported again.
  Item->SetValue(150);  // the same value again: no report
  EXPECT_EQ(Changes.size(), 1u);
  Item->SetValue(-3);
  EXPECT_EQ(Item->Text(), L"0");
}

TEST_F(SpinEditItem, PrefixHexAndTheirErrors) {
  Item->SetValueType(evtHex);
  Item->SetPrefix(L"$");
  Item->SetValue(255);
  EXPECT_EQ(Item->Text(), L"$FF");
  Item->SetText(L"FFFFFFFF");
  // Eight hex digits are read as a signed 32-bit number, so FFFFFFFF is -1. Writing that back uses
  // 64 bits and shows sixteen digits.
  EXPECT_EQ(Item->Value(), -1);
  Item->SetValue(Item->Value());
  EXPECT_EQ(Item->Text(), L"$FFFFFFFFFFFFFFFF");
  // Prefix and postfix refuse the same three texts.
  for (const wchar_t* bad : {L"a b", L"x1", L"-"}) {
    try {
      Item->SetPrefix(bad);
      // Reached only if nothing was thrown. It records the failure and lets the other cases run.
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message, L"Invalid prefix");
    }
    try {
      Item->SetPostfix(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message, L"Invalid postfix");
    }
  }
  // The refused texts have left the earlier values in place.
  EXPECT_EQ(Item->Prefix(), L"$");
  EXPECT_EQ(Item->Postfix(), L"");
  for (double bad : {0.0, -1.0}) {
    try {
      Item->SetIncrement(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message, L"Increment should be a positive value");
    }
  }
  EXPECT_EQ(Item->Increment(), 1.0);
}

TEST_F(SpinEditItem, SwitchingToIntegersRoundsTheIncrementToAtLeastOne) {
  Item->SetValueType(evtFloat);
  Item->SetIncrement(0.25);
  Item->SetValue(1.5);
  EXPECT_EQ(Item->Text(), L"1.50");
  Item->SetValueType(evtInteger);
  // 0.25 would round to 0, which is no valid increment, so it is raised to 1.
  EXPECT_EQ(Item->Increment(), 1.0);
  EXPECT_EQ(Item->Text(), L"2");  // 1.5 rounds to even
  Item->SetValueType(evtFloat);
  Item->SetIncrement(2.6);
  Item->SetValueType(evtHex);
  // 2.6 is rounded to the nearest whole number, and a hex item needs a whole increment as an
  // integer one does.
  EXPECT_EQ(Item->Increment(), 3.0);
}

TEST_F(SpinEditItem, StepsSnapToTheIncrementIn64Bits) {
  struct TCase {
    double increment, from;
    int step;
    double to;
  };
  const TCase cases[] = {
      {5, 12, 1, 15}, {5, 12, -1, 10}, {5, 15, 1, 20}, {1, 3e9, 1, 3000000001.0}, {1, 5e9, -1, 4999999999.0},
      {10000, 0, 1, 10000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.increment << " " << c.from << " " << c.step);
    Item->SetIncrement(c.increment);
    Item->SetValue(c.from);
    Item->Step(c.step);
    EXPECT_EQ(Item->Value(), c.to);
  }
  Item->SetValue(3e9);
  EXPECT_EQ(Item->Text(), L"3000000000");
  EXPECT_EQ(Item->AsInteger(), 3000000000LL);
  // The handler overrides the computed value: the step down lands on 3e9 - 100, although the
  // increment is still 10000.
  Item->OnStep = [](TTBTCustomSpinEditItem*, int step, double old, double& v) { v = old + 100 * step; };
  Item->Step(-1);
  EXPECT_EQ(Item->Value(), 3e9 - 100);
}

TEST_F(SpinEditItem, HoldingAButtonStepsAtOnceThenAfter400ThenEvery100) {
  Item->SetValue(10);
  Changes.clear();
  const std::vector<HWND> before = UtilWindows();
  Press(true);
  // The press creates the timer and with it a window. The one that was not in the list taken
  // before the press is the timer's.
  for (HWND w : UtilWindows())
    if (std::find(before.begin(), before.end(), w) == before.end()) TimerWindow = w;
  TTBTSpinEditViewer* v = Viewer();
  EXPECT_EQ(v->BtnState(), ebsUp);
  // The first step comes with the press itself, before any timer message.
  EXPECT_EQ(Item->Value(), 11);
  ASSERT_NE(v->BtnTimer(), nullptr);
  EXPECT_TRUE(v->BtnTimer()->Enabled());
  EXPECT_EQ(v->BtnTimer()->Interval(), kSpinFirstRepeat);
  TTBTItemInfo info{};
  info.Enabled = true;
  TTBTEditInfo edit{};
  v->GetEditInfo(edit, info);
  EXPECT_EQ(edit.RightBtnInfo.ButtonType, ebtSpin);
  EXPECT_EQ(edit.RightBtnInfo.ButtonState, ebfPressed);
  Tick();
  EXPECT_EQ(Item->Value(), 12);
  // The first tick steps and also shortens the interval from the first delay to the repeat delay.
  EXPECT_EQ(v->BtnTimer()->Interval(), kSpinNextRepeat);
  Tick();
  Tick();
  EXPECT_EQ(Item->Value(), 14);
  // One report for each step: the press and three ticks.
  EXPECT_EQ(Changes, (std::vector<double>{11, 12, 13, 14}));
  Release();
  EXPECT_EQ(Viewer()->BtnState(), ebsNone);
  EXPECT_EQ(Viewer()->BtnTimer(), nullptr);
  EXPECT_EQ(EditsBegun, 1);  // the release edits the stepped text
  // Esc ends the editing but does not undo the steps.
  EXPECT_EQ(Item->Value(), 14);
}

TEST_F(SpinEditItem, TheLowerHalfStepsDownAndShowsItPressed) {
  Item->SetValue(10);
  Press(false);
  TTBTSpinEditViewer* v = Viewer();
  EXPECT_EQ(v->BtnState(), ebsDown);
  EXPECT_EQ(Item->Value(), 9);
  TTBTItemInfo info{};
  // The item itself stays enabled. The drawing flags follow what is passed in here, so disabled,
  // hot and pressed can appear together.
  info.Enabled = false;
  info.HoverKind = hkMouseHover;
  TTBTEditInfo edit{};
  v->GetEditInfo(edit, info);
  EXPECT_EQ(edit.RightBtnInfo.ButtonState, ebfDisabled | ebfHot | ebfDownPressed);
  // Losing the mouse capture ends the hold without a release: the timer is gone and no button
  // counts as pressed.
  v->LosingCapture();
  EXPECT_EQ(v->BtnTimer(), nullptr);
  EXPECT_EQ(v->BtnState(), ebsNone);
}

TEST_F(SpinEditItem, ADisabledItemIgnoresPressesAndTheEditPartIsNoButton) {
  Item->SetValue(10);
  Item->SetEnabled(false);
  Press(true);
  EXPECT_EQ(Viewer()->BtnState(), ebsNone);
  EXPECT_EQ(Viewer()->BtnTimer(), nullptr);
  EXPECT_EQ(Item->Value(), 10);
  TTBTSpinEditViewer* v = Viewer();
  const int width = v->BoundsRect().right - v->BoundsRect().left;
  const int strip = v->GetIndentAfter();
  EXPECT_EQ(strip, ActiveTheme->EditBtnWidth() + 2);
  // The answer is true at the strip's left border and false one pixel further right, inside the
  // spin buttons.
  EXPECT_TRUE(v->IsPtInButtonPart(width - strip, 2));
  EXPECT_FALSE(v->IsPtInButtonPart(width - strip + 1, 2));
  EXPECT_EQ(v->GetAccRole(), 52);
  // The in-place control stays left of the strip.
  TRect box;
  v->GetEditControlBounds(box);
  EXPECT_LE(box.right - 3, v->BoundsRect().right - strip);
}

TEST_F(SpinEditItem, APressOnTheTextEditsItWhereverThePointerIsByNow) {
  // A real toolbar, whose press handling is under test. The pointer has
  // gone on to the lower button by the time the toolbar reads the press on
  // the text: the press, not the pointer, decides.
  auto* bar = new TTBTToolbar(Form);
  bar->SetParent(Form);
  auto* spin = new TTBTSpinEditItem(bar);
  spin->SetEditWidth(120);
  bar->Items()->Add(spin);
  spin->SetValue(3);
  std::vector<double> changes;
  spin->OnValueChange = [&](TTBTCustomSpinEditItem*, double v) { changes.push_back(v); };
  int editsBegun = 0;
  spin->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
    ++editsBegun;
    // Enter ends the editing with the text untouched, so neither a new value nor a report may
    // follow.
    PostMessageW(e->Handle(), WM_CHAR, VK_RETURN, 1);
  };
  guitest::Settle();
  TTBItemViewer* v = bar->View()->Find(spin);
  ASSERT_NE(v, nullptr);
  const TRect r = v->BoundsRect();
  POINT button{r.right - 3, r.bottom - 3};
  ClientToScreen(bar->Handle(), &button);
  SetCursorPos(button.x, button.y);
  ASSERT_TRUE(guitest::MessageRetrievedAt(bar->Handle(), button));
  // The release waits in the queue: a press taken as one on a button ends
  // with it instead of holding the button down.
  const LPARAM text = MAKELPARAM(r.left + 6, (r.top + r.bottom) / 2);
  PostMessageW(bar->Handle(), WM_LBUTTONUP, 0, text);
  // The message carries the point on the text, six pixels from the left, while the cursor is still
  // over the lower button. Had the pointer decided, the value would have stepped from 3 to 2.
  SendMessageW(bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, text);
  guitest::Settle();
  EXPECT_EQ(editsBegun, 1);
  EXPECT_EQ(spin->Value(), 3);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(bar->View()->State() & vsModal);
  // The form owns the bar and would keep it beyond this test, with handlers that refer to the
  // test's locals.
  delete bar;
}

TEST_F(SpinEditItem, ArrowKeysStepWhileEditingAndSelectTheText) {
  Item->SetValue(7);
  String text;
  int selLength = 0;
  Edit([&](HWND e) {
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_DOWN);
    // Queued behind the arrow keys and ahead of the Esc, so the text and selection are read while
    // the edit control still exists.
    Later([&] {
      text = EditSeen->GetText();
      selLength = EditSeen->SelLength();
    });
    Chars(e, L"\x1b");
  });
  EXPECT_EQ(text, L"8");
  EXPECT_EQ(selLength, 1);
  // The leading 7 is the SetValue above, as Changes is not cleared here. The keys then go up to 8
  // and 9 and back to 8.
  EXPECT_EQ(Changes, (std::vector<double>{7, 8, 9, 8}));
  EXPECT_EQ(Item->Value(), 8);  // steps set the value; Esc keeps it
}

TEST_F(SpinEditItem, EnterSetsTheTypedValueClampedButReportedAsTyped) {
  Item->SetMinValue(0);
  Item->SetMaxValue(100);
  Item->SetValue(5);
  Changes.clear();
  std::vector<String> typed;
  Item->OnChange = [&](TObject*, const String& t) { typed.push_back(t); };
  Edit([&](HWND e) {
    Type(L"150");
    Chars(e, L"\r");
  });
  EXPECT_EQ(Item->Text(), L"100");
  // Enter reports the 150 that was typed, although the item then holds 100.
  EXPECT_EQ(Changes, std::vector<double>{150});
  EXPECT_EQ(Item->Value(), 100);
  ASSERT_FALSE(typed.empty());
  // OnChange follows the typing from its first character, "1", and at the end also gets the
  // limited text, "100".
  EXPECT_EQ(typed.front(), L"1");
  EXPECT_EQ(typed.back(), L"100");
}

TEST_F(SpinEditItem, TypedTextThatIsNoNumberKeepsTheValue) {
  Item->SetValue(5);
  Changes.clear();
  Edit([&](HWND e) {
    Type(L"abc");
    Chars(e, L"\r");
  });
  EXPECT_EQ(Item->Text(), L"5");
  // The unreadable text falls back to the last value, 5. Setting 5 again is no change, so nothing
  // is reported.
  EXPECT_TRUE(Changes.empty());
}

TEST_F(SpinEditItem, TabSetsTheTypedValueToo) {
  Item->SetValue(5);
  Changes.clear();
  Edit([&](HWND e) {
    Type(L"2*21");
    Chars(e, L"\t");
  });
  // Tab works the expression out, 2 * 21 = 42, and the item shows the result in place of the typed
  // text.
  EXPECT_EQ(Item->Text(), L"42");
  EXPECT_EQ(Changes, std::vector<double>{42});
}
