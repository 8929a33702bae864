/*
 * Checks the number edit: how it reads decimal, hexadecimal, octal and floating-point text, names
 * faults, corrects entries and filters typing. Text is put straight into the focused window, and
 * the test then calls the check itself or moves the focus to set it off. A forced check either
 * repairs the entry or throws with the caret at the fault. The later tests run the edit inside a
 * modal dialog or next to a closing button, where the check has to wait or turn silent.
 */
#include <gtest/gtest.h>

#include "foundation/FormsStrings.h"
#include "foundation/XmNumEdit.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

// The edit has the focus, so texts set here count as the user's typing.
struct NumEditFixture : ::testing::Test {
  TTestForm<> Form;
  TXmNumEdit* E = nullptr;
  // Collects the messages of exceptions that reach the application, so a test can show that a
  // correction raised none.
  std::unique_ptr<TExceptionCatcher> Catcher = std::make_unique<TExceptionCatcher>();
  void SetUp() override {
    E = new TXmNumEdit(Form.get());
    E->SetParent(Form.get());
    E->ShowCorrectionMessage = false;
    Form->Show();
    E->SetFocus();
    // The tests rely on the focus, so setup fails here instead of letting them give misleading
    // results.
    ASSERT_TRUE(WaitFor([&] { return E->Focused(); }));
  }
  // The separator is global. Resetting it here also covers a test that stopped early after
  // changing it.
  void TearDown() override { FormatSettings.DecimalSeparator = L'.'; }
  // The message of a forced correction, or "" when the text is valid.
  String Check(const String& text) {
    // Writes to the window directly and not through a setter of the control, so the text stays
    // unchecked until Validate runs.
    SetWindowTextW(E->Handle(), text.c_str());
    try {
      E->Validate(true, false);
    } catch (const EConvertError& e) {
      return e.Message;
    }
    return L"";
  }
};

}  // namespace

TEST_F(NumEditFixture, FaultsAreNamedAndTheCaretStandsBeforeTheOffendingCharacter) {
  struct Case {
    TXmValueType Type;
    const wchar_t* Text;
    String Message;
    // The number of characters left of the caret: 2 for "12a", where it stands before the a.
    int Caret;  // -1: not checked
  };
  const String digit = LoadStr(SNumInvalidDigit);
  // Overflow is reported at the digit that causes it: 18 nines fit into 64 signed bits and the
  // nineteenth does not, so the caret is at 18, or 19 with a minus. In hexadecimal, 8 and 14 zeros
  // still fit and the last zero makes 2^63, giving 15. A bad exponent is reported at the e, not at
  // what follows it.
  const Case cases[] = {
      {vtDec, L"12a", digit, 2},
      {vtDec, L"99999999999999999999", Format(LoadStr(SNumTooLarge), {String(L"9223372036854775807")}), 18},
      {vtDec, L"-99999999999999999999", Format(LoadStr(SNumTooSmall), {String(L"-9223372036854775808")}), 19},
      {vtDec, L"9223372036854775807", L"", -1},
      {vtDec, L"-9223372036854775808", L"", -1},
      {vtDec, L"1.5", Format(LoadStr(SNumUnexpectedSeparator), {String(L".")}), 1},
      {vtDec, L"   ", LoadStr(SNumOnlyWhitespace), -1},
      {vtDec, L"1-2", LoadStr(SNumUnexpectedMinus), 1},
      {vtDec, L"-", digit, -1},
      {vtHex, L"1F 2A", L"", -1},
      {vtHex, L"7FFFFFFFFFFFFFFF", L"", -1},
      {vtHex, L"8000000000000000", Format(LoadStr(SNumTooLarge), {String(L"7FFFFFFFFFFFFFFF")}), 15},
      {vtHex, L"1G", digit, 1},
      {vtOct, L"778", digit, 2},
      {vtFloat, L"2e5", L"", -1},
      {vtFloat, L"1e", LoadStr(SNumInvalidExponent), 1},
      {vtFloat, L"1ex", LoadStr(SNumInvalidExponent), 1},
      {vtFloat, L"1e+", LoadStr(SNumInvalidExponent), 1},
      {vtFloat, L"1.5.3", Format(LoadStr(SNumUnexpectedSeparator), {String(L".")}), 3},
  };
  for (const Case& c : cases) {
    E->SetIntValue(0);  // switching notations reads the current entry
    E->SetValueType(c.Type);
    EXPECT_EQ(Check(c.Text), c.Message) << c.Text;
    if (c.Caret >= 0) {
      EXPECT_EQ(E->SelStart(), c.Caret) << c.Text;
    }
    if (!c.Message.empty()) {
      // The text must stay as typed so that the user can repair it at the caret.
      EXPECT_EQ(E->GetText(), c.Text);  // a forced correction keeps the text
    }
  }
}

// A double holds whole numbers exactly up to 2^53 = 9007199254740992. The value one higher would
// come back as that number if it passed through a double on the way.
TEST_F(NumEditFixture, IntegersBeyondTheExactRangeOfDoublesStayExact) {
  struct Case {
    TXmValueType Type;
    const wchar_t* Text;
    int64_t Value;
  };
  // The row of octal sevens is 21 digits of 3 bits, 63 bits in all, which is the largest signed
  // value. A float entry loses its fraction, so 12.9 gives 12.
  const Case cases[] = {{vtDec, L"9007199254740993", 9007199254740993LL},
                        {vtDec, L"-9223372036854775807", -9223372036854775807LL},
                        {vtHex, L"7FFFFFFFFFFFFFFF", INT64_MAX},
                        {vtHex, L"1F 2A", 0x1F2A},
                        {vtOct, L"777777777777777777777", 0x7FFFFFFFFFFFFFFFLL},
                        {vtFloat, L"12.9", 12}};
  for (const Case& c : cases) {
    E->SetValueType(c.Type);
    SetWindowTextW(E->Handle(), c.Text);
    EXPECT_EQ(E->GetIntValue(), c.Value) << c.Text;
  }
  E->SetValueType(vtDec);
  E->SetIntValue(9007199254740993LL);
  EXPECT_EQ(E->GetText(), L"9007199254740993");
  E->SetValueType(vtHex);  // between integer notations nothing is lost
  // This is 2^53 + 1 in hexadecimal, so the last bit survived the change of notation.
  EXPECT_EQ(E->GetText(), L"20000000000001");
  // An exact range check: 2^53 + 1 is above a maximum of 2^53.
  E->SetValueType(vtDec);
  // The limit is passed as a double. If the entry were also compared as a double, 9007199254740993
  // would round down to the limit and be accepted.
  E->SetMaxValue(9007199254740992.0);
  E->SetMinValue(0);
  EXPECT_EQ(Check(L"9007199254740993"), Format(LoadStr(SNumTooLarge), {String(L"9007199254740992")}));
  EXPECT_EQ(Check(L"9007199254740992"), L"");
}

// Spaces between hex digits are valid input, but the correction writes the joined form, moves the
// caret behind its four digits and keeps that form as the last valid text.
TEST_F(NumEditFixture, HexGroupsAreJoinedByTheCorrection) {
  E->SetValueType(vtHex);
  SetWindowTextW(E->Handle(), L"1F 2A");
  EXPECT_TRUE(E->Validate(true, false));
  EXPECT_EQ(E->GetText(), L"1F2A");
  EXPECT_EQ(E->SelStart(), 4);
  EXPECT_EQ(E->LastValidText(), L"1F2A");
}

TEST_F(NumEditFixture, FloatsUseTheLocaleSeparator) {
  FormatSettings.DecimalSeparator = L',';
  E->SetValueType(vtFloat);
  SetWindowTextW(E->Handle(), L"1,5");
  EXPECT_DOUBLE_EQ(E->GetFloatValue(), 1.5);
  E->SetValueType(vtDec);
  // The message names the separator in force, here the comma.
  EXPECT_EQ(Check(L"1,5"), Format(LoadStr(SNumUnexpectedSeparator), {String(L",")}));
  FormatSettings.DecimalSeparator = L'.';
  // "1,5" is no valid decimal entry, and changing the notation reads the current entry, so a plain
  // 0 goes in first.
  E->SetIntValue(0);
  E->SetValueType(vtFloat);
  E->SetFloatValue(12.5);
  // Floating-point values are shown here with three decimals.
  EXPECT_EQ(E->GetText(), L"12.500");
}

TEST_F(NumEditFixture, CorrectionsBringBackALimitOrTheLastValidText) {
  struct Case {
    TXmCorrectionMethod Method;
    const wchar_t* Entry;
    const wchar_t* Result;
  };
  // Rounding goes to the nearer limit, so with a range of 1 to 10 the entry 12 becomes 10 and 0
  // becomes 1. "x" has no value to round, so it falls back to the last valid 5, as the other
  // method does for all its entries.
  const Case cases[] = {{cmRoundOnRangeError, L"12", L"10"}, {cmRoundOnRangeError, L"0", L"1"},
                        {cmRoundOnRangeError, L"x", L"5"},   {cmLastValidText, L"12", L"5"},
                        {cmLastValidText, L"0", L"5"}};
  for (const Case& c : cases) {
    E->CorrectionMethod = c.Method;
    E->SetMinValue(1);
    E->SetMaxValue(10);
    // Makes 5 the last valid text before the bad entry goes in.
    E->SetIntValue(5);
    SetWindowTextW(E->Handle(), c.Entry);
    EXPECT_TRUE(E->Validate(true, false)) << c.Entry;
    EXPECT_EQ(E->GetText(), c.Result) << c.Entry;
  }
  // Equal limits mean no range.
  E->SetMinValue(0);
  E->SetMaxValue(0);
  SetWindowTextW(E->Handle(), L"123456");
  EXPECT_EQ(E->GetIntValue(), 123456);
}

// A change of notation rewrites the shown value: 255 is ff in hexadecimal and 377 in octal, as
// 3*64 + 7*8 + 7. The second argument of IntToOctText is the least number of digits, so 8 becomes
// 0010.
TEST_F(NumEditFixture, NotationAndLetterCaseOfShownValues) {
  E->SetValueType(vtHex);
  E->SetValueFormatting(vfLowerCaseChars);
  E->SetIntValue(255);
  EXPECT_EQ(E->GetText(), L"ff");
  E->SetValueType(vtDec);
  EXPECT_EQ(E->GetText(), L"255");
  E->SetValueType(vtOct);
  EXPECT_EQ(E->GetText(), L"377");
  EXPECT_EQ(IntToOctText(8, 4), L"0010");
  E->SetValueType(vtHex);
  E->SetValueFormatting(vfUpperCaseChars);
  EXPECT_EQ(E->GetText(), L"FF");
}

TEST_F(NumEditFixture, TypingDropsCharactersOutsideTheNotation) {
  E->SetValueType(vtHex);
  E->SetValueFormatting(vfUpperCaseChars);
  SetWindowTextW(E->Handle(), L"");
  // g, the minus, Z and the space are dropped. The letters a and f are kept and turned into
  // capitals, which leaves 1AF.
  SendChars(E->Handle(), L"1g-aZ f");
  EXPECT_EQ(E->GetText(), L"1AF");
  // Backspace also arrives as a character and must get through the filter.
  SendMessageW(E->Handle(), WM_CHAR, VK_BACK, 1);
  EXPECT_EQ(E->GetText(), L"1A");
  {
    TModifiers ctrl(ssCtrl);
    SendMessageW(E->Handle(), WM_CHAR, L'z', 1);  // with Ctrl: passed on unfiltered
  }
  E->SetIntValue(0);
  E->SetValueType(vtDec);
  SetWindowTextW(E->Handle(), L"");
  // The minus is allowed in decimal, but the point and the e are not, so the digits close up to
  // -15.
  SendChars(E->Handle(), L"-1.5e");
  EXPECT_EQ(E->GetText(), L"-15");
}

// Cancelling must not be held up by a bad entry: no exception is reported and the text returns to
// the last valid 42.
TEST_F(NumEditFixture, ADialogCancelledWithAnInvalidEntryRestoresItSilently) {
  auto* cancel = new TButton(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetTop(40);
  cancel->ModalResult = mrCancel;
  cancel->Cancel = true;
  E->SetIntValue(42);
  SetWindowTextW(E->Handle(), L"4x2");
  TExceptionCatcher catcher;
  // ShowModal needs a hidden form, and the fixture has already shown it.
  Form->Hide();
  // Waits in the queue until ShowModal runs its message loop, then ends the dialog.
  PostMessageW(cancel->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_TRUE(catcher.Messages.empty());
  EXPECT_EQ(E->GetText(), L"42");
}

TEST_F(NumEditFixture, AForcedCorrectionKeepsTheDialogOpen) {
  auto* ok = new TButton(Form.get());
  ok->SetParent(Form.get());
  ok->SetTop(40);
  ok->ModalResult = mrOk;
  ok->SetDefault(true);
  // Starts at -1, so the final 12 proves that the click handler ran and read the repaired entry.
  int64_t read = -1;
  ok->OnClick = [&](TObject*) { read = E->GetIntValue(); };
  auto* cancel = new TButton(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetTop(80);
  cancel->ModalResult = mrCancel;
  SetWindowTextW(E->Handle(), L"12a");
  TExceptionCatcher catcher;
  int round = 0;
  // Posted from OnShow, so the click is handled once the modal loop is running.
  Form->OnShow = [&](TObject*) {
    PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  };
  Application->OnIdle = [&](TObject*, bool&) {
    // Once the first click was refused, fix the entry and try again.
    if (round == 0 && !catcher.Messages.empty()) {
      // Keeps the repair to a single time, since the caught message stays in the list on later
      // idle calls.
      round = 1;
      SetWindowTextW(E->Handle(), L"12");
      PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
    }
  };
  Form->Hide();
  TModalResult r = Form->ShowModal();
  // The handler captures local variables and must not outlive the test.
  Application->OnIdle = nullptr;
  EXPECT_EQ(r, mrOk);
  // The refused click reports its fault once, and the second click adds nothing.
  ASSERT_EQ(catcher.Messages.size(), 1u);
  EXPECT_EQ(catcher.Messages[0], LoadStr(SNumInvalidDigit));
  EXPECT_EQ(read, 12);
}

TEST_F(NumEditFixture, LeavingTheControlChecksItButNotWhileOnADialogButton) {
  E->CorrectionMethod = cmLastValidText;
  E->SetIntValue(7);
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetTop(40);
  auto* ok = new TButton(Form.get());
  ok->SetParent(Form.get());
  ok->SetTop(80);
  // A button with a modal result counts as one that closes the dialog.
  ok->ModalResult = mrOk;
  E->SetFocus();
  SetWindowTextW(E->Handle(), L"7x");
  ok->SetFocus();  // a dialog-closing button: the check waits
  Settle();
  EXPECT_EQ(E->GetText(), L"7x");
  other->SetFocus();  // and moving on from it runs the check
  EXPECT_TRUE(WaitFor([&] { return E->GetText() == L"7"; }));
  // The correction hands the focus back to where the user went.
  EXPECT_TRUE(WaitFor([&] { return other->Focused(); }));
  // This time the focus goes directly to an ordinary control, so "8y" is replaced by the last
  // valid 7 with no button in between.
  E->SetFocus();
  SetWindowTextW(E->Handle(), L"8y");
  other->SetFocus();
  EXPECT_TRUE(WaitFor([&] { return E->GetText() == L"7"; }));
  EXPECT_TRUE(Catcher->Messages.empty());
}

// While the check waits, the edit keeps a pointer to the closing button. Deleting the button must
// clear that pointer and also start the waiting check, as no later focus change may come to do it.
TEST_F(NumEditFixture, AClosingButtonFreedWhileTheCheckWaitsIsForgottenAndTheCheckRuns) {
  struct Case {
    const char* What;
    bool FocusElsewhere;  // the focus went on from the button to another window
  };
  for (const Case& c : {Case{"focus on the button", false}, Case{"focus in another window", true}}) {
    SCOPED_TRACE(c.What);
    E->CorrectionMethod = cmLastValidText;
    E->SetIntValue(7);
    auto* ok = new TButton(Form.get());
    ok->SetParent(Form.get());
    ok->SetTop(40);
    ok->ModalResult = mrOk;
    E->SetFocus();
    SetWindowTextW(E->Handle(), L"7x");
    ok->SetFocus();  // a dialog-closing button: the check waits
    Settle();
    // The deletion below tests nothing unless the edit has noted the button by now.
    ASSERT_EQ(E->ActiveDlgCloseButton(), ok);
    EXPECT_EQ(E->GetText(), L"7x");
    TTestForm<> other;
    if (c.FocusElsewhere) {
      // No focus change inside the form tells the edit of the button's end.
      other->Show();
      SetForegroundWindow(other->Handle());
      SetFocus(other->Handle());
      Settle();
      // Makes sure the focus really left the form, or this case would repeat the first one.
      ASSERT_EQ(GetFocus(), other->Handle());
    }
    delete ok;
    // Cleared by the time delete returns. The check itself may run a little later, so the next
    // line waits for it.
    EXPECT_EQ(E->ActiveDlgCloseButton(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return E->GetText() == L"7"; }));
    EXPECT_TRUE(Catcher->Messages.empty());
  }
}
