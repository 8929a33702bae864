/*
 * Checks message dialogs that can remember their answer, the wrapper around the system's message
 * box, and the choice of the window that owns a popup. The calls that show a box block until it
 * closes, so a timer is set up first; it ticks inside the box's own message loop, finds the box,
 * inspects it and closes it. What a callback sees is stored in local variables and checked after
 * the call returns. Several tests change state of the global Application object and must put it
 * back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/XmMessageBoxes.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

// The visible message box of this thread, or nullptr.
HWND FindMessageBox() { return FindThreadDialog(); }

// Reads at most 255 characters, which is ample for the titles compared here.
String WindowText(HWND w) {
  wchar_t buf[256] = {};
  GetWindowTextW(w, buf, 256);
  return buf;
}

// Runs `act` on the first visible dialog form that has the check box.
struct TDialogDriver {
  // The timer's handler captures this, so the driver must stay in place and be declared before the
  // call that shows the dialog.
  TTimer Timer{nullptr};
  explicit TDialogDriver(std::function<void(TForm*)> act) {
    Timer.SetInterval(20);
    Timer.OnTimer = [this, act](TObject*) {
      for (int i = 0; i < Screen->FormCount(); ++i) {
        auto* f = dynamic_cast<TForm*>(Screen->Forms(i));
        // The check box tells the dialog from other open forms, and the visibility test holds the
        // action back until the dialog is on screen.
        if (f && f->HandleAllocated() && IsWindowVisible(f->Handle()) && f->FindComponent(L"AutoAnswerCheckBox")) {
          // Switched off before act runs: act may handle messages itself, and a further tick would
          // then start it a second time.
          Timer.SetEnabled(false);
          act(f);
          return;
        }
      }
    };
  }
};

// Sets the check box and presses the button with the given component name, such as "OK". The click
// is posted, so the dialog closes after the timer handler has returned.
void Answer(TForm* f, const wchar_t* button, bool tick) {
  auto* check = dynamic_cast<TCheckBox*>(f->FindComponent(L"AutoAnswerCheckBox"));
  check->SetChecked(tick);
  auto* b = dynamic_cast<TButton*>(f->FindComponent(button));
  PostMessageW(b->Handle(), BM_CLICK, 0, 0);
}

}  // namespace

// A non-zero remembered value is returned as the answer. No driver is set up here, so a dialog
// would stay open with nothing to close it.
TEST(AutoAnswer, ARememberedAnswerIsReturnedWithoutAsking) {
  int remembered = mrYes;
  int forms = Screen->FormCount();
  EXPECT_EQ(AutoAnswerMessageDlg(L"Resize the stream?", mtConfirmation, mbYesNo, 0, remembered), mrYes);
  EXPECT_EQ(Screen->FormCount(), forms);
}

TEST(AutoAnswer, TickedOfferedAnswersAreRememberedButNeverCancel) {
  struct Case {
    const wchar_t* Button;
    bool Tick;
    int Result;
    int Remembered;
  };
  // With the box ticked, OK is stored and Cancel leaves 0. OK without the tick is returned but not
  // stored.
  const Case cases[] = {{L"OK", true, mrOk, mrOk}, {L"Cancel", true, mrCancel, 0}, {L"OK", false, mrOk, 0}};
  for (const Case& c : cases) {
    // Must start at 0 in each round, since any other value would skip the dialog.
    int remembered = 0;
    TDialogDriver d([&](TForm* f) { Answer(f, c.Button, c.Tick); });
    EXPECT_EQ(AutoAnswerMessageDlg(L"Copy only the visible bytes?", mtConfirmation, mbOKCancel, 0, remembered),
              c.Result);
    EXPECT_EQ(remembered, c.Remembered) << c.Button << c.Tick;
    // The driver has already switched itself off, so this second question must return without a
    // dialog.
    if (remembered) {
      EXPECT_EQ(AutoAnswerMessageDlg(L"again", mtConfirmation, mbOKCancel, 0, remembered), mrOk);
    }
  }
}

// An answer whose button the question did not offer (a dialog closed
// another way) is never remembered, even with the box ticked.
TEST(AutoAnswer, AnAnswerWhoseButtonWasNotOfferedIsNotRemembered) {
  struct Case {
    TMsgDlgButtons Buttons;
    int Result;
    int Remembered;
  };
  // Yes is not stored for a question with OK and Cancel, yet the same Yes is stored when the
  // question offers Yes and No. The result is returned in both cases.
  const Case cases[] = {{mbOKCancel, mrYes, 0}, {mbOKCancel, mrIgnore, 0}, {mbYesNo, mrYes, mrYes}};
  for (const Case& c : cases) {
    int remembered = 0;
    TDialogDriver d([&](TForm* f) {
      dynamic_cast<TCheckBox*>(f->FindComponent(L"AutoAnswerCheckBox"))->SetChecked(true);
      // Ends the dialog without pressing a button, which allows results that no button on it
      // stands for.
      f->SetModalResult(c.Result);
    });
    EXPECT_EQ(AutoAnswerMessageDlg(L"Go on?", mtConfirmation, c.Buttons, 0, remembered), c.Result);
    EXPECT_EQ(remembered, c.Remembered) << c.Result;
  }
}

// The Help button asks for the question's help context in its help file.
TEST(AutoAnswer, HelpAsksForTheContextInTheGivenHelpFile) {
  struct Request {
    WORD Command;
    intptr_t Data;
    String File;
  };
  std::vector<Request> requests;
  // The help handler and help file belong to the global Application. The new handler captures
  // local variables, so it has to be replaced again before the test ends.
  auto previous = Application->OnHelp;
  Application->HelpFile = L"program.chm";
  Application->OnHelp = [&](WORD command, intptr_t data, bool&) {
    // The help file is read during the request, while the dialog is open. It must then be the
    // question's file and not the program's own "program.chm".
    requests.push_back({command, data, Application->CurrentHelpFile()});
    return true;
  };
  int helpContext = 0;
  String helpFile;
  int remembered = 0;
  TDialogDriver d([&](TForm* f) {
    helpContext = f->HelpContext;
    helpFile = f->HelpFile;
    // Sent, not posted, so the help request is complete before Answer closes the dialog.
    SendMessageW(dynamic_cast<TButton*>(f->FindComponent(L"Help"))->Handle(), BM_CLICK, 0, 0);
    Answer(f, L"OK", false);
  });
  EXPECT_EQ(AutoAnswerMessageDlgPosHelp(L"Resize?", mtConfirmation, MsgBtn(mbOK) | MsgBtn(mbHelp), 4711, -1, -1,
                                        L"questions.chm", remembered),
            mrOk);
  Application->OnHelp = previous;
  Application->HelpFile.clear();
  EXPECT_EQ(helpContext, 4711);
  EXPECT_EQ(helpFile, L"questions.chm");
  // One click must lead to exactly one request. The assertion also guards the element accesses
  // below.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Command, HELP_CONTEXT);
  EXPECT_EQ(requests[0].Data, 4711);
  EXPECT_EQ(requests[0].File, L"questions.chm");
}

TEST(AutoAnswer, TheCheckBoxNamesTheKindOfMessageAndStandsAboveTheButtons) {
  struct Case {
    TMsgDlgType Type;
    const wchar_t* Caption;
  };
  const Case cases[] = {{mtWarning, L"Do not show this warning again"},
                        {mtError, L"Do not show this error again"},
                        {mtInformation, L"Do not show this information again"},
                        {mtConfirmation, L"Do not ask this question again"},
                        {mtCustom, L"Do not show this message again"}};
  for (const Case& c : cases) {
    // The values are copied out inside the callback, so the checks after the call need no access
    // to the dialog.
    String caption;
    bool below = false, inside = false;
    TDialogDriver d([&](TForm* f) {
      auto* check = dynamic_cast<TCheckBox*>(f->FindComponent(L"AutoAnswerCheckBox"));
      auto* msg = dynamic_cast<TControl*>(f->FindComponent(L"Message"));
      auto* ok = dynamic_cast<TButton*>(f->FindComponent(L"OK"));
      caption = check->Caption();
      // True when the check box starts at or under the lower edge of the message and the button
      // starts at or under the lower edge of the check box.
      below = check->Top() >= msg->Top() + msg->Height() && ok->Top() >= check->Top() + check->Height();
      // The dialog must have grown with the added check box, or the button would be cut off at the
      // bottom.
      inside = ok->Top() + ok->Height() <= f->ClientHeight();
      Answer(f, L"OK", false);
    });
    int remembered = 0;
    AutoAnswerMessageDlg(L"Something happened.", c.Type, MsgBtn(mbOK), 0, remembered);
    EXPECT_EQ(caption, c.Caption);
    EXPECT_TRUE(below) << c.Caption;
    EXPECT_TRUE(inside) << c.Caption;
  }
}

// The title follows the icon flag when the caption is empty. Without an icon, as with MB_OK alone,
// it is the application's title.
TEST(MsgBox, AnEmptyCaptionIsChosenFromTheIcon) {
  String title = Application->Title();
  struct Case {
    UINT Flags;
    String Caption;
  };
  const Case cases[] = {{MB_ICONWARNING, L"Warning"},  {MB_ICONERROR, L"Error"},
                        {MB_ICONINFORMATION, L"Information"}, {MB_ICONQUESTION, L"Confirm"},
                        {MB_OK, title}};
  for (const Case& c : cases) {
    String seen;
    TTimer t(nullptr);
    t.SetInterval(20);
    t.OnTimer = [&](TObject*) {
      if (HWND box = FindMessageBox()) {
        seen = WindowText(box);
        t.SetEnabled(false);
        // Closes the box as if OK had been pressed. The title has to be read before this.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    };
    EXPECT_EQ(ShowMessageBox(L"Text", L"", c.Flags | MB_OK), IDOK);
    EXPECT_EQ(seen, c.Caption) << c.Flags;
  }
}

namespace {
// The flags the system's message box was made with (its dialog receives
// its parameters with WM_INITDIALOG).
UINT g_boxStyle = 0;
// Globals, because a Windows hook procedure is a plain function and cannot capture the test's
// variables.
bool g_boxSeen = false;
// Called before a window of this thread receives a sent message. The outer parameter points to a
// CWPSTRUCT, and for WM_INITDIALOG that structure's lParam carries the dialog's creation
// parameter.
LRESULT CALLBACK WatchBoxParams(int code, WPARAM w, LPARAM l) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
  if (code == HC_ACTION && m->message == WM_INITDIALOG && m->lParam) {
    const auto* p = reinterpret_cast<const MSGBOXPARAMSW*>(m->lParam);
    // The size field tells message box parameters from what another dialog may pass along with
    // WM_INITDIALOG.
    if (p->cbSize == sizeof(MSGBOXPARAMSW)) {
      g_boxStyle = p->dwStyle;
      g_boxSeen = true;
    }
  }
  // Passed on in every case so that other hooks of the thread keep working.
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

// A program that reads right to left shows its boxes in that order.
TEST(MsgBox, RightToLeftProgramsGetRightToLeftReading) {
  for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft, bdRightToLeftReadingOnly}) {
    Application->BiDiMode = mode;
    g_boxSeen = false;
    // Limited to the current thread and installed before the box is made, since WM_INITDIALOG
    // arrives while it is being created.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchBoxParams, nullptr, GetCurrentThreadId());
    TTimer t(nullptr);
    t.SetInterval(20);
    t.OnTimer = [&](TObject*) {
      if (HWND box = FindMessageBox()) {
        t.SetEnabled(false);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    };
    EXPECT_EQ(ShowMessageBox(L"Text", L"Kov", MB_OK), IDOK);
    // The hook is removed and the reading direction reset before the assertion, which would leave
    // the test at once on failure.
    UnhookWindowsHookEx(hook);
    Application->BiDiMode = bdLeftToRight;
    ASSERT_TRUE(g_boxSeen) << "the box's parameters were not seen";
    // Both right-to-left modes must set the reading flag, and left-to-right must not.
    EXPECT_EQ((g_boxStyle & MB_RTLREADING) != 0, mode != bdLeftToRight) << static_cast<int>(mode);
  }
}

// A quit message ends the box without an answer. The result is then 0, which is no button's
// number, and the other windows must be usable again.
TEST(MsgBox, AQuitMessageDuringTheBoxGivesZero) {
  TTestForm<> other;
  other->Show();
  TTimer t(nullptr);
  t.SetInterval(20);
  int ticks = 0;
  t.OnTimer = [&](TObject*) {
    if (HWND box = FindMessageBox()) {
      // The first tick posts the quit message. If the box is still there at tick 51, after about a
      // second, it is cancelled with OK and the check for 0 fails instead of the test hanging.
      if (ticks++ == 0) {
        PostQuitMessage(3);  // the box's own loop ends on it
      } else if (ticks > 50) {
        t.SetEnabled(false);
        PostMessageW(box, WM_COMMAND, IDOK, 0);  // never hang the test
      }
    }
  };
  EXPECT_EQ(ShowMessageBox(L"Closing?", L"Kov", MB_OKCANCEL), 0);
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  MSG msg;
  // Removes quit messages still in the queue, which would end the message loop of a later test.
  // The application's terminated state is reset for the same reason.
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  Application->ResetTerminated();
}

TEST(MsgBox, ABoxOpenedInsideAnotherHoldsItsOwnHookAndBothAreRemoved) {
  // Expected to become 2, then 1: two hooks while both boxes are open, one after the inner box has
  // closed.
  std::vector<int> hooks;  // inside the inner box, then back in the outer one
  int inner = -1;
  TTimer outerTimer(nullptr), innerTimer(nullptr);
  outerTimer.SetInterval(20);
  innerTimer.SetInterval(20);
  innerTimer.SetEnabled(false);
  innerTimer.OnTimer = [&](TObject*) {
    // "#32770" is the window class of system dialogs. Both boxes share it, so the title tells them
    // apart.
    if (HWND box = FindWindowW(L"#32770", L"Inner")) {
      innerTimer.SetEnabled(false);
      hooks.push_back(OpenMessageBoxHooks());
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  };
  outerTimer.OnTimer = [&](TObject*) {
    HWND box = FindWindowW(L"#32770", L"Outer");
    if (!box) return;
    // Must be off before the inner box opens, because its message loop also delivers timer ticks
    // and each would open yet another box.
    outerTimer.SetEnabled(false);
    // A second box from inside the first one's loop.
    innerTimer.SetEnabled(true);
    // Blocks inside the timer handler until innerTimer has closed the inner box. Only then is the
    // second count taken and the outer box cancelled.
    inner = ShowMessageBox(L"Second question", L"Inner", MB_OKCANCEL);
    hooks.push_back(OpenMessageBoxHooks());
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(ShowMessageBox(L"First question", L"Outer", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(inner, IDOK);
  EXPECT_EQ(hooks, (std::vector<int>{2, 1}));
  EXPECT_EQ(OpenMessageBoxHooks(), 0);
}

TEST(PopupOwner, AToolWindowChainLeadsToTheFirstOrdinaryWindow) {
  TTestForm<> main;
  main->Show();
  TTestForm<> tool1;
  tool1->SetBorderStyle(bsToolWindow);
  tool1->Show();
  // For a top-level window this index sets the owner, not a parent. The chain runs from tool2 to
  // tool1 to main.
  SetWindowLongPtrW(tool1->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main->Handle()));
  TTestForm<> tool2;
  tool2->SetBorderStyle(bsToolWindow);
  tool2->Show();
  SetWindowLongPtrW(tool2->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(tool1->Handle()));
  SetActiveWindow(tool2->Handle());
  // The search starts at the active window, so the test means nothing unless activation worked.
  ASSERT_EQ(GetActiveWindow(), tool2->Handle());
  EXPECT_EQ(GetPopupOwnerWindow(), main->Handle());
  SetActiveWindow(main->Handle());
  EXPECT_EQ(GetPopupOwnerWindow(), main->Handle());
  EnableWindow(main->Handle(), FALSE);  // a disabled window owns nothing
  // With its one ordinary window disabled, the search falls back to the application's window.
  EXPECT_EQ(GetPopupOwnerWindow(), Application->Handle());
  EnableWindow(main->Handle(), TRUE);
}

TEST(AutoAnswer, AGivenPositionPlacesTheDialog) {
  // Starts at -1, -1, so a callback that never ran cannot pass for the expected 123, 77.
  POINT seen{-1, -1};
  TDialogDriver d([&](TForm* f) {
    seen = {f->Left(), f->Top()};
    Answer(f, L"OK", false);
  });
  int remembered = 0;
  AutoAnswerMessageDlgPosHelp(L"Placed.", mtInformation, MsgBtn(mbOK), 0, 123, 77, L"", remembered);
  EXPECT_EQ(seen.x, 123);
  EXPECT_EQ(seen.y, 77);
}
