// The menu loop with real input: a driver thread sends mouse and keys while
// the main thread runs the loop, as a user would use the menus.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;

namespace {

// A form that keeps the system commands it gets instead of running them.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<std::pair<WPARAM, LPARAM>> SysCommands;

 protected:
  void WndProc(TMessage& m) override {
    // Windows uses the low four bits of the command itself, so they are masked off before the
    // comparison.
    if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_KEYMENU) {
      SysCommands.emplace_back(m.WParam, m.LParam);
      // Handled here and not passed on. Otherwise the real system menu would open and wait for
      // input that no test sends.
      m.Result = 0;
      return;
    }
    TForm::WndProc(m);
  }
};

// Builds a bar with a File menu, which has a Recent submenu, and an Edit menu, and a button
// outside them. The tests act from the driver thread and read the views through WaitFor and
// OnMain, since the objects belong to the main thread.
class MenuLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeScreen(Settings);
    // The delay before a submenu opens under the resting mouse, kept short so that hovering does
    // not slow the tests.
    Settings.Delay = 30;
    Settings.Cues = true;
    Form = new TTestForm(Application);
    Form->SetBounds(100, 100, 500, 350);
    Bar = new TTestToolbar(Form, tbvoHorizontal, true);
    Bar->SetParent(Form);
    Bar->SetBounds(0, 0, 500, 22);
    File = AddSubmenu(Form, Bar->Items, L"&File");
    // Open and Options share the accelerator O, while X belongs to Exit alone. The accelerator
    // test needs both cases.
    Open = AddItem(Form, File, L"&Open...", ShortCut('O', ssCtrl));
    Open->SetHelpContext(77);
    Options = AddItem(Form, File, L"&Options");
    Recent = AddSubmenu(Form, File, L"&Recent");
    RecentA = AddItem(Form, Recent, L"a.bin");
    RecentB = AddItem(Form, Recent, L"b.bin");
    // The default is the second item, so that running the default can be told from running the
    // first.
    RecentB->SetOptions(tboDefault);
    AddSeparator(Form, File);
    Exit = AddItem(Form, File, L"E&xit");
    Edit = AddSubmenu(Form, Bar->Items, L"&Edit");
    Undo = AddItem(Form, Edit, L"&Undo");
    Cut = AddItem(Form, Edit, L"Cu&t");
    Copy = AddItem(Form, Edit, L"&Copy");
    // Only items that run something get the handler. File, Recent and Edit have none, so a caption
    // in Clicked names a real command.
    for (TTBCustomItem* i : {Open, Options, RecentA, RecentB, Exit, Undo, Cut, Copy})
      i->OnClick = [this](TObject* s) {
        Clicked.push_back(static_cast<TTBCustomItem*>(s)->Caption());
        // Taken inside the handler: 0 proves that the menus were gone before the item ran, which a
        // look after the loop could not show.
        PopupsAtClick.push_back(VisiblePopups());
      };
    Button = new TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(300, 200, 100, 30);
    Button->SetCaption(L"Button");
    Button->OnClick = [this](TObject*) { ++ButtonClicks; };
    Form->Show();
    // The driver's keys go to the foreground window, so the form must be in front before a test
    // begins.
    SetForegroundWindow(Form->Handle());
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
  }
  POINT At(TTBCustomItem* item) { return Center(Bar->ItemRect(item)); }
  // Screen centre of an item's viewer in the open popup chain.
  static POINT InPopup(TTBView* root, TTBCustomItem* item) {
    // Follows the open popups from the root down. The item is found only while its popup is open,
    // otherwise the result is the point (-1, -1).
    for (TTBView* v = root; v; v = v->OpenViewerView())
      for (int i = 0; i < v->ViewerCount(); ++i)
        if (v->Viewers(i)->Item() == item) {
          RECT r = v->Viewers(i)->BoundsRect();
          // The rectangle is mapped as two points, its corners, from the window's coordinates to
          // those of the screen.
          MapWindowPoints(v->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
          return Center(r);
        }
    return {-1, -1};
  }
  // Depth 0 is the bar, 1 the popup opened from it and 2 that popup's submenu. The result is null
  // both when the chain is shorter and when nothing is selected there.
  TTBItemViewer* SelectedIn(int depth) {
    TTBView* v = Bar->View;
    for (int i = 0; v && i < depth; ++i) v = v->OpenViewerView();
    return v ? v->Selected() : nullptr;
  }
  bool SelectedItemIs(int depth, TTBCustomItem* item) {
    TTBItemViewer* s = SelectedIn(depth);
    return s && s->Item() == item;
  }
  void Expect(const std::vector<std::string>& problems) {
    // Reports what the driver found without stopping the test, so the checks after the drive still
    // run.
    for (auto& p : problems) ADD_FAILURE() << p;
  }

  TTBFixedSettings Settings;
  // Declared after Settings, whose address it takes, and therefore destroyed before it.
  TTBSettingsScope Scope{&Settings};
  TTestForm* Form = nullptr;
  TTestToolbar* Bar = nullptr;
  TButton* Button = nullptr;
  TTBCustomItem *File, *Open, *Options, *Recent, *RecentA, *RecentB, *Exit, *Edit, *Undo, *Cut, *Copy;
  std::vector<String> Clicked;
  std::vector<int> PopupsAtClick;
  int ButtonClicks = 0;
};

}  // namespace

TEST_F(MenuLoop, ClickHoverAndKeysRunTheActionOnceAfterThePopupsClosed) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1 && SelectedItemIs(0, File); }, "File open");
    // The position is worked out on the main thread, because the popup exists only since the click
    // and its viewers belong to that thread.
    d.MoveTo(d.OnMainPoint([&] { return InPopup(Bar->View, Recent); }));
    d.WaitFor([&] { return VisiblePopups() == 2; }, "Recent opened after the delay");
    // The mouse opened Recent without selecting anything in it, so the first Down lands on its
    // first item.
    d.Key(VK_DOWN);
    d.WaitFor([&] { return SelectedItemIs(2, RecentA); }, "a.bin selected");
    d.Key(VK_RETURN);
    d.WaitFor([&] { return !Clicked.empty(); }, "the click");
  }));
  EXPECT_EQ(Clicked, std::vector<String>{L"a.bin"});
  EXPECT_EQ(PopupsAtClick, std::vector<int>{0});
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Bar->View->State() & vsModal);
}

TEST_F(MenuLoop, AClickOutsideClosesTheMenuAndReachesTheWindowUnderTheMouse) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "File open");
    // Read on the main thread while the menu is still open. The single click that follows must
    // both close the menu and press the button.
    POINT at = d.OnMainPoint([&] {
      RECT r;
      GetWindowRect(Button->Handle(), &r);
      return Center(r);
    });
    d.Click(at);
    d.WaitFor([&] { return VisiblePopups() == 0 && !(Bar->View->State() & vsModal); }, "the menu closed");
    d.WaitFor([&] { return ButtonClicks == 1; }, "the button got the click");
  }));
  EXPECT_TRUE(Clicked.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuLoop, ArrowKeysWalkAcrossThePopupsAndEscapeClosesThemOneByOne) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1 && !SelectedIn(1); }, "File open, nothing selected");
    // With nothing selected in File, Right moves on to the next menu of the bar. The count stays
    // at 1 because Edit's popup replaces File's, and a menu reached by key starts with its first
    // item selected.
    d.Key(VK_RIGHT);
    d.WaitFor([&] { return SelectedItemIs(0, Edit) && SelectedItemIs(1, Undo) && VisiblePopups() == 1; },
              "Edit open with its first item");
    d.Key(VK_DOWN);
    d.WaitFor([&] { return SelectedItemIs(1, Cut); }, "Cut");
    d.Key(VK_LEFT);
    d.WaitFor([&] { return SelectedItemIs(0, File) && SelectedItemIs(1, Open); }, "back to File");
    // Open is selected, so two steps pass Options and reach Recent.
    d.Key(VK_DOWN);
    d.Key(VK_DOWN);
    d.WaitFor([&] { return SelectedItemIs(1, Recent); }, "Recent");
    d.Key(VK_RIGHT);
    d.WaitFor([&] { return VisiblePopups() == 2 && SelectedItemIs(2, RecentA); }, "Recent open");
    // Inside a submenu Left closes just that submenu. At the first level, as above, it moves to
    // the neighbouring menu.
    d.Key(VK_LEFT);
    d.WaitFor([&] { return VisiblePopups() == 1 && SelectedItemIs(1, Recent); }, "Recent closed");
    // The first Escape takes away the popup but leaves the bar in its loop with File selected. It
    // takes a second one to end the loop.
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return VisiblePopups() == 0 && (Bar->View->State() & vsModal) && SelectedItemIs(0, File); },
              "File closed, the bar still in the loop");
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the loop ended");
  }));
  EXPECT_TRUE(Clicked.empty());
  EXPECT_TRUE(Form->SysCommands.empty());
}

TEST_F(MenuLoop, SpaceOnTheBarOpensTheWindowsSystemMenu) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "File open");
    // Space has to arrive with the bar still in the loop and no popup open, so File is closed by
    // Escape and not by a click elsewhere.
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return VisiblePopups() == 0; }, "File closed");
    d.Key(VK_SPACE);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the loop ended");
  }));
  ASSERT_EQ(Form->SysCommands.size(), 1u);
  EXPECT_EQ(Form->SysCommands[0].first & 0xFFF0, SC_KEYMENU);
  // SC_KEYMENU with a space as its parameter is how Windows is asked for a window's system menu.
  EXPECT_EQ(Form->SysCommands[0].second, L' ');
}

// The loop holds the capture; another program coming to the front must end
// it (the menu would otherwise stay open, its capture holding the mouse).
TEST_F(MenuLoop, AnotherApplicationBecomingActiveEndsTheLoop) {
  TOtherApplication other;
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1 && (Bar->View->State() & vsModal); }, "File open");
    other.Activate();
    // If the loop does not end by itself, the failure is noted and the loop cancelled on the main
    // thread. Without that the main thread would stay in the menu and the drive could not finish.
    if (!d.WaitFor([&] { return !(Bar->View->State() & vsModal) && VisiblePopups() == 0; }, "the loop ended"))
      d.OnMain([&] {
        Bar->View->CancelMode();  // the keys go to the other window now
        return 0;
      });
  }));
  EXPECT_TRUE(Clicked.empty());
  // Asks only that the bar has let go of the mouse.
  EXPECT_NE(GetCapture(), Bar->Handle());
}

// A press on a disabled item of the bar ends the running loop at the press;
// nothing opens and nothing runs.
TEST_F(MenuLoop, APressOnADisabledBarItemEndsTheRunningLoop) {
  TTBCustomItem* help = AddItem(Form, Bar->Items, L"&Help");
  help->SetEnabled(false);
  // The item was added after SetUp, so the bar must be arranged before At can find its rectangle.
  Bar->Arrange();
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1 && (Bar->View->State() & vsModal); }, "File open");
    d.MoveTo(d.OnMainPoint([&] { return At(help); }));
    // Moving onto the disabled item selects it and closes File, but does not end the loop. The
    // next check pins that down, so the end can be put down to the press.
    d.WaitFor([&] { return SelectedItemIs(0, help) && VisiblePopups() == 0; }, "Help under the mouse");
    d.Check(d.OnMain([&] { return static_cast<intptr_t>((Bar->View->State() & vsModal) != 0); }) != 0,
            "the loop still runs before the press");
    // Press and release are sent apart, so that the wait between them shows the loop ending before
    // the release.
    d.LeftDown();
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the loop ended at the press");
    d.LeftUp();
  }));
  EXPECT_TRUE(Clicked.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuLoop, AUniqueAcceleratorRunsItsItemASharedOneOnlySelects) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "File open");
    d.Key('O');
    d.WaitFor([&] { return SelectedItemIs(1, Open); }, "Open selected");
    // The same key moves on from Open to Options, as both answer to it. Neither runs, which the
    // check on Clicked confirms.
    d.Key('O');
    d.WaitFor([&] { return SelectedItemIs(1, Options); }, "Options selected");
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(Clicked.size()); }) == 0, "nothing ran yet");
    d.Key('X');
    d.WaitFor([&] { return !Clicked.empty(); }, "Exit ran");
  }));
  EXPECT_EQ(Clicked, std::vector<String>{L"E&xit"});
}

TEST_F(MenuLoop, KeysWithTheLeftButtonHeldAreIgnoredButF1) {
  std::vector<std::pair<WORD, intptr_t>> help;
  // The handler belongs to the application and refers to a local vector, so it is taken away again
  // before the test returns.
  Application->OnHelp = [&](WORD command, intptr_t data, bool&) {
    help.emplace_back(command, data);
    return true;
  };
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "File open");
    d.MoveTo(d.OnMainPoint([&] { return InPopup(Bar->View, Open); }));
    d.WaitFor([&] { return SelectedItemIs(1, Open); }, "Open under the mouse");
    d.LeftDown();
    d.Key(VK_DOWN);
    // Down would have moved the selection to Options. Nothing is supposed to change here, so the
    // state is checked at once and not waited for.
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(SelectedItemIs(1, Open)); }) != 0, "Down was ignored");
    // F1 gets through in spite of the held button. It ends the loop and asks for help with the
    // selected item's context, the 77 given to Open in SetUp.
    d.Key(VK_F1);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "F1 ended the loop");
    // The loop is over by now, so this release must not click Open although the press was on it.
    d.LeftUp();
  }));
  Application->OnHelp = nullptr;
  EXPECT_EQ(help, (std::vector<std::pair<WORD, intptr_t>>{{HELP_CONTEXT, 77}}));
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(MenuLoop, ADoubleClickOnASubmenuItemRunsItsDefaultItem) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "File open");
    // Recent has no handler of its own, so the click that arrives must come from b.bin, its
    // default item.
    d.DoubleClick(d.OnMainPoint([&] { return InPopup(Bar->View, Recent); }));
    d.WaitFor([&] { return !Clicked.empty(); }, "the default item ran");
  }));
  EXPECT_EQ(Clicked, std::vector<String>{L"b.bin"});
}

namespace {

// A context menu of two items at a point.
struct TContext {
  TTBPopupMenu* Menu;
  TTBCustomItem *X, *Y;
  int Popups = 0;
  std::vector<String> Clicked;
  std::vector<int> PopupsAtClick;
  // The handlers keep a pointer to this object, so it has to stay in place while the menu can
  // still be used.
  explicit TContext(TComponent* owner) : Menu(new TTBPopupMenu(owner)) {
    X = AddItem(owner, Menu->Items(), L"&X item");
    Y = AddItem(owner, Menu->Items(), L"&Y item");
    for (TTBCustomItem* i : {X, Y})
      i->OnClick = [this, i](TObject*) {
        Clicked.push_back(i->Caption());
        PopupsAtClick.push_back(VisiblePopups());
      };
    Menu->OnPopup = [this](TObject* sender) {
      EXPECT_EQ(sender, Menu);
      ++Popups;
    };
  }
};

POINT InFirstPopup(TTBCustomItem* item) {
  TTBView* v = FirstPopupView();
  if (!v) return {-1, -1};
  // The item must be in the open popup, as the viewer that is found is used without a check.
  RECT r = v->Find(item)->BoundsRect();
  MapWindowPoints(v->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  return Center(r);
}

}  // namespace

TEST_F(MenuLoop, APopupMenuIgnoresTheFirstReleaseAndCanReturnItsItemUnclicked) {
  TContext c(Form);
  RECT form;
  GetWindowRect(Form->Handle(), &form);
  TTBCustomItem* result = nullptr;
  // At the bottom right corner the menu opens up and left of the point: the
  // release of the press that opened it comes outside the menu.
  const POINT corner{Settings.WorkArea.right - 1, Settings.WorkArea.bottom - 1};
  // The second function runs on the main thread and stays in PopupEx until the driver has closed
  // the menu, so result is set when Drive returns.
  Expect(Drive(
      [&](TDriver& d) {
        d.WaitFor([&] { return VisiblePopups() == 1; }, "the menu open");
        d.MoveTo(corner);
        d.LeftUp();
        d.Check(d.OnMain([&] { return static_cast<intptr_t>(VisiblePopups()); }) == 1, "the first release closed it");
        // Only the first release is forgiven, as it may belong to the press that opened the menu.
        d.LeftUp();  // a second one outside ends the menu
        d.WaitFor([&] { return VisiblePopups() == 0; }, "the menu closed");
      },
      [&] { result = c.Menu->PopupEx(corner.x, corner.y, true); }));
  EXPECT_EQ(result, nullptr);
  Expect(Drive(
      [&](TDriver& d) {
        d.WaitFor([&] { return VisiblePopups() == 1; }, "the menu open");
        d.Click(d.OnMainPoint([&] { return InFirstPopup(c.X); }));
      },
      [&] { result = c.Menu->PopupEx(form.left + 50, form.top + 50, true); }));
  EXPECT_EQ(result, c.X);
  // Gives a click that was merely posted the time to arrive, so that an empty list really means
  // none was made.
  Settle();
  EXPECT_TRUE(c.Clicked.empty());  // returned, not clicked
  EXPECT_EQ(c.Popups, 2);
  // Without ReturnClickedItemOnly the click comes after the menu closed.
  Expect(Drive(
      [&](TDriver& d) {
        d.WaitFor([&] { return VisiblePopups() == 1; }, "the menu open");
        // Nothing is selected at first: one Down selects X and the second Y.
        d.Key(VK_DOWN);
        d.Key(VK_DOWN);
        d.Key(VK_RETURN);
      },
      [&] { result = c.Menu->PopupEx(form.left + 50, form.top + 50, false); }));
  EXPECT_EQ(result, c.Y);
  Settle();
  EXPECT_EQ(c.Clicked, std::vector<String>{L"&Y item"});
  EXPECT_EQ(c.PopupsAtClick, std::vector<int>{0});
  // OnPopup comes once for each PopupEx, whether the menu ends with an item or without.
  EXPECT_EQ(c.Popups, 3);
}

TEST_F(MenuLoop, APopupMenuAtTheScreenCornersLiesWhereThePlacementSays) {
  TContext c(Form);
  const RECT work = Settings.WorkArea;
  // The right and bottom edges of a RECT lie just outside it, so the last point inside is one
  // less.
  for (POINT at : {POINT{work.left, work.top}, POINT{work.right - 1, work.top}, POINT{work.left, work.bottom - 1},
                   POINT{work.right - 1, work.bottom - 1}}) {
    RECT shown{};
    Expect(Drive(
        [&](TDriver& d) {
          d.WaitFor([&] { return VisiblePopups() == 1; }, "the menu open");
          // The window is measured while the menu is open, because its size is known only then and
          // it is gone after Escape.
          d.OnMain([&] {
            GetWindowRect(FirstPopupView()->Window()->Handle(), &shown);
            return 0;
          });
          d.Key(VK_ESCAPE);
        },
        [&] { EXPECT_EQ(c.Menu->PopupEx(at.x, at.y, false), nullptr); }));
    RECT placed = PlacementAtPoint(at, work, shown.right - shown.left, shown.bottom - shown.top);
    EXPECT_EQ(shown.left, placed.left) << at.x << "," << at.y;
    EXPECT_EQ(shown.top, placed.top) << at.x << "," << at.y;
    // These four checks do not rely on PlacementAtPoint: even if it were wrong in the same way as
    // the menu, the menu must still lie within the work area.
    EXPECT_GE(shown.left, work.left);
    EXPECT_LE(shown.right, work.right);
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.bottom, work.bottom);
  }
  EXPECT_TRUE(c.Clicked.empty());
}

TEST_F(MenuLoop, AQuitWhileAMenuIsOpenEndsItAndKeepsTheExitCode) {
  TContext c(Form);
  // No driver is needed here: the menu's own loop on this thread delivers the timer message.
  TTimer quit(nullptr);
  quit.SetInterval(50);
  quit.OnTimer = [&](TObject*) {
    // Stops the timer after its first tick, so that just one quit is posted.
    quit.SetEnabled(false);
    PostQuitMessage(42);
  };
  TTBCustomItem* result = c.Menu->PopupEx(200, 200, false);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(VisiblePopups(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  MSG msg{};
  // The quit must still be in the queue after the menu has ended, or an outer message loop would
  // never hear of it. Taking it out here also keeps it from ending the message loops of later
  // tests.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 42u);
}
