#include <gtest/gtest.h>

#include <vector>

#include "gui/ComCtrls.h"
#include "gui/Dialogs.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

// A top-level dialog box of this thread with this caption, or nullptr.
HWND FindDialog(const String& caption) {
  struct Ctx {
    String Caption;
    HWND Found = nullptr;
  } ctx{caption};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(l);
        wchar_t cls[64] = {}, text[256] = {};
        GetClassNameW(w, cls, 64);
        GetWindowTextW(w, text, 256);
        if (String(cls) == L"#32770" && c->Caption == text && IsWindowVisible(w)) {
          c->Found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.Found;
}

// An MDI frame as the application's main form, with a panel along its top;
// freed and the main form restored at the end.
struct TMdiFrame {
  TCustomForm* OldMain = Application->MainForm();
  TForm* Frame = new TForm(Application);
  TPanel* Bar = new TPanel(Frame);
  TMdiFrame() {
    Application->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(0, 0, 600, 400);
    Bar->SetParent(Frame);
    Bar->SetHeight(30);
    Bar->SetAlign(alTop);
  }
  ~TMdiFrame() {
    delete Frame;
    Application->SetMainForm(OldMain);
  }
};

}  // namespace

TEST(Form, ModalDialogEndsWithTheModalResultOfAPostedButtonClick) {
  TTestForm<> f;
  f->SetBorderStyle(bsDialog);
  auto* ok = new TButton(f.get());
  ok->SetParent(f.get());
  ok->ModalResult = mrOk;
  int closes = 0;
  f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  HWND main = Application->Handle();
  PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST(Form, CloseQueryCanKeepAModalDialogOpen) {
  TTestForm<> f;
  int asked = 0;
  f->OnCloseQuery = [&](TObject*, bool& can) {
    can = ++asked > 1;
  };
  PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
  PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST(Form, AQuitMessageEndsAModalLoopAndIsPostedAgain) {
  TTestForm<> f;
  PostQuitMessage(7);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  MSG msg;
  bool quitAgain = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  EXPECT_TRUE(quitAgain);
  EXPECT_EQ(msg.wParam, 7u);
  // Leave the application usable for the other tests.
  Application->ProcessMessages();
  Application->ResetTerminated();
}

TEST(Application, RunEndsAtAQuitMessageAndReturnsItsCode) {
  const bool show = Application->ShowMainForm;
  Application->ShowMainForm = false;
  TTestForm<> f;
  PostMessageW(f->Handle(), WM_NULL, 0, 0);
  PostQuitMessage(5);
  EXPECT_EQ(Application->Run(), 5);
  EXPECT_TRUE(Application->Terminated());
  Application->ShowMainForm = show;
  Application->ResetTerminated();
}

TEST(Form, OtherWindowsAreDisabledOnlyWhileAModalLoopRuns) {
  TTestForm<> other;
  other->Show();
  TTestForm<> dialog;
  bool disabledDuring = false;
  dialog->OnShow = [&](TObject*) {
    disabledDuring = !IsWindowEnabled(other->Handle());
    PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
  };
  dialog->ShowModal();
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
}

TEST(Form, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
  struct Case {
    WORD Key;
    TModalResult Expected;
  };
  for (Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
    TTestForm<> f;
    auto* edit = new TEdit(f.get());
    edit->SetParent(f.get());
    auto* ok = new TButton(f.get());
    ok->SetParent(f.get());
    ok->SetTop(40);
    ok->SetDefault(true);
    ok->ModalResult = mrOk;
    auto* cancel = new TButton(f.get());
    cancel->SetParent(f.get());
    cancel->SetTop(80);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    f->SetActiveControl(edit);
    WORD key = c.Key;
    f->OnShow = [&](TObject*) {
      PostMessageW(edit->Handle(), WM_KEYDOWN, key, 1);
    };
    EXPECT_EQ(f->ShowModal(), c.Expected) << c.Key;
  }
}

TEST(Form, TabMovesTheFocusInTabOrderAndShiftTabBack) {
  TTestForm<> f;
  TEdit* edits[3];
  for (int i = 0; i < 3; ++i) {
    edits[i] = new TEdit(f.get());
    edits[i]->SetParent(f.get());
    edits[i]->SetTop(i * 30);
  }
  edits[2]->SetTabOrder(0);  // order: 2, 0, 1
  f->Show();
  edits[2]->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == edits[2]->Handle(); }));
  PostKey(edits[2]->Handle(), VK_TAB);
  EXPECT_EQ(GetFocus(), edits[0]->Handle());
  PostKey(edits[0]->Handle(), VK_TAB);
  EXPECT_EQ(GetFocus(), edits[1]->Handle());
  PostKey(edits[1]->Handle(), VK_TAB, ssShift);
  EXPECT_EQ(GetFocus(), edits[0]->Handle());
  EXPECT_EQ(f->ActiveControl(), edits[0]);
}

TEST(Form, EnterAndExitFollowTheFocus) {
  TTestForm<> f;
  auto* a = new TEdit(f.get());
  a->SetParent(f.get());
  auto* b = new TEdit(f.get());
  b->SetParent(f.get());
  b->SetTop(30);
  std::vector<String> log;
  a->OnEnter = [&](TObject*) { log.push_back(L"enter a"); };
  a->OnExit = [&](TObject*) { log.push_back(L"exit a"); };
  b->OnEnter = [&](TObject*) { log.push_back(L"enter b"); };
  f->Show();
  a->SetFocus();
  b->SetFocus();
  std::vector<String> expected{L"enter a", L"exit a", L"enter b"};
  EXPECT_EQ(log, expected);
}

TEST(Form, MdiFrameHostsChildrenInItsClientWindow) {
  TMdiFrame mdi;
  TForm* frame = mdi.Frame;
  frame->Show();
  ASSERT_NE(frame->ClientHandle(), nullptr);
  RECT cr;
  GetWindowRect(frame->ClientHandle(), &cr);
  POINT p{cr.left, cr.top};
  ScreenToClient(frame->Handle(), &p);
  EXPECT_EQ(p.y, 30);  // the client window fills what the aligned panel leaves

  auto* a = new TForm(Application);
  a->SetFormStyle(fsMDIChild);
  a->SetCaption(L"A");
  a->Show();
  auto* b = new TForm(Application);
  b->SetFormStyle(fsMDIChild);
  b->SetCaption(L"B");
  b->Show();
  EXPECT_EQ(GetParent(a->Handle()), frame->ClientHandle());
  EXPECT_EQ(frame->MDIChildCount(), 2);
  EXPECT_EQ(frame->ActiveMDIChild(), b);
  a->BringToFront();
  EXPECT_EQ(frame->ActiveMDIChild(), a);
  delete a;
  EXPECT_EQ(frame->MDIChildCount(), 1);
  delete b;
}

// The client window takes what the aligned controls leave in one move when
// the frame is sized: a move to the whole frame first (the frame's default
// handling) and a second to its place redrew the client twice.
TEST(Form, AnMdiFramesClientWindowFollowsAResizeToItsPlaceInOneMove) {
  TMdiFrame mdi;
  TForm* frame = mdi.Frame;
  frame->Show();
  HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  static HWND watched = nullptr;
  static int moves = 0;
  watched = client;
  moves = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        const auto* m = reinterpret_cast<CWPRETSTRUCT*>(l);
        if (code == HC_ACTION && m->hwnd == watched && m->message == WM_WINDOWPOSCHANGED) ++moves;
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  frame->SetBounds(0, 0, 700, 500);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(moves, 1);
  RECT frameClient, placed;
  GetClientRect(frame->Handle(), &frameClient);
  GetWindowRect(client, &placed);
  MapWindowPoints(nullptr, frame->Handle(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.right, frameClient.right);
  EXPECT_EQ(placed.bottom, frameClient.bottom);
}

// With no child there is nothing to scroll to: the frame's first showing,
// before the client's own layout has run, has no scroll bars to draw.
TEST(Form, AnMdiFrameIsShownWithoutScrollBarsBeforeItHasChildren) {
  TMdiFrame mdi;
  mdi.Frame->Show();
  HWND client = mdi.Frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetWindowLongW(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  RECT window, inside;
  GetWindowRect(client, &window);
  GetClientRect(client, &inside);
  // Only the sunken edge lies between the two.
  EXPECT_EQ(window.right - window.left - inside.right, 2 * GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(window.bottom - window.top - inside.bottom, 2 * GetSystemMetrics(SM_CYEDGE));
}

// Wine frees an MDI client's list of children as the client gets
// WM_DESTROY, which reaches it before its children's: a frame whose window
// goes while children are open must not have them read that list (they did:
// an access violation Wine caught and ignored, at each close of Kov with a
// document open).
TEST(Form, AnMdiFrameWhoseWindowGoesWithChildrenOpenReadsNothingFreed) {
  static LONG violations = 0;
  violations = 0;
  PVOID handler = AddVectoredExceptionHandler(1, [](EXCEPTION_POINTERS* e) -> LONG {
    if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&violations);
    return EXCEPTION_CONTINUE_SEARCH;
  });
  {
    TMdiFrame mdi;
    mdi.Frame->Show();
    // A window menu: the client lists its children there, and each child
    // takes itself off as it goes.
    HMENU bar = CreateMenu();
    HMENU windows = CreatePopupMenu();
    AppendMenuW(windows, MF_STRING, 1, L"Tile");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), L"Window");
    SendMessageW(mdi.Frame->ClientHandle(), WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                 reinterpret_cast<LPARAM>(windows));
    std::vector<TForm*> children;
    for (int i = 0; i < 3; ++i) {
      auto* child = new TForm(Application);
      child->SetFormStyle(fsMDIChild);
      child->SetCaption(Format(L"Child %d", {i}));
      child->Show();
      children.push_back(child);
    }
    Settle();
    ASSERT_EQ(mdi.Frame->MDIChildCount(), 3);
    // The frame's window goes first, as the main window's does when the
    // program ends.
    mdi.Frame->DestroyHandle();
    for (TForm* child : children) {
      EXPECT_FALSE(child->HandleAllocated());
      delete child;
    }
    SetMenu(mdi.Frame->Handle(), nullptr);
    DestroyMenu(bar);
  }
  RemoveVectoredExceptionHandler(handler);
  EXPECT_EQ(violations, 0);
}

TEST(Form, CtrlTabTurnsADialogsPagesWhereverItsFocusIs) {
  // A page control and a bare tab strip, each with the focus on one of its
  // pages, on the strip itself and outside both.
  TTestForm<> f;
  auto* pages = new TPageControl(f.get());
  pages->SetParent(f.get());
  pages->SetBounds(8, 8, 300, 150);
  TEdit* onPage[3];
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new TTabSheet(f.get());
    sheet->SetPageControl(pages);
    sheet->SetCaption(Format(L"Page %d", {i}));
    onPage[i] = new TEdit(f.get());
    onPage[i]->SetParent(sheet);
  }
  auto* outside = new TEdit(f.get());
  outside->SetParent(f.get());
  outside->SetBounds(8, 200, 100, 21);
  f->Show();
  struct Case {
    TWinControl* Focus;
    TShiftState Shift;
    int Expected;  // page after the key, from page 0
  };
  const Case cases[] = {{onPage[0], ssCtrl, 1}, {onPage[0], ssCtrl | ssShift, 2}, {pages, ssCtrl, 1},
                        {outside, ssCtrl, 1},   {outside, ssCtrl | ssShift, 2}};
  for (const Case& c : cases) {
    pages->SetActivePageIndex(0);
    c.Focus->SetFocus();
    ASSERT_EQ(GetFocus(), c.Focus->Handle());
    PostKey(c.Focus->Handle(), VK_TAB, c.Shift);
    EXPECT_EQ(pages->ActivePageIndex(), c.Expected) << c.Expected;
    EXPECT_EQ(pages->TabIndex(), c.Expected);
    // Never left in a page that was hidden.
    HWND focus = GetFocus();
    EXPECT_TRUE(focus && IsWindowVisible(focus));
    if (c.Focus == outside) {
      EXPECT_EQ(focus, outside->Handle());
    }
  }
  // Plain Tab still walks the controls; Ctrl+Alt+Tab is no page key.
  pages->SetActivePageIndex(0);
  outside->SetFocus();
  PostKey(outside->Handle(), VK_TAB, ssCtrl | ssAlt);
  EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(Form, CtrlTabTurnsABareTabStripWithOnChange) {
  TTestForm<> f;
  auto* tabs = new TTabControl(f.get());
  tabs->SetParent(f.get());
  tabs->SetBounds(8, 8, 300, 24);
  for (const wchar_t* t : {L"Text", L"Hex", L"Integer"}) tabs->Tabs().Add(t);
  auto* edit = new TEdit(f.get());
  edit->SetParent(f.get());
  edit->SetBounds(8, 40, 100, 21);
  int changes = 0;
  tabs->OnChange = [&](TObject*) { ++changes; };
  f->Show();
  tabs->SetTabIndex(0);
  edit->SetFocus();
  PostKey(edit->Handle(), VK_TAB, ssCtrl);
  EXPECT_EQ(tabs->TabIndex(), 1);
  PostKey(edit->Handle(), VK_TAB, ssCtrl | ssShift);
  PostKey(edit->Handle(), VK_TAB, ssCtrl | ssShift);
  EXPECT_EQ(tabs->TabIndex(), 2);  // wrapped around
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST(Form, AnActivatedMdiChildTakesTheKeyboardFromTheFrame) {
  // The frame's own control had the focus first; each document activated
  // then gets it for its first control, also when the frame is activated
  // again after another window.
  TMdiFrame mdi;
  TForm* frame = mdi.Frame;
  TPanel* bar = mdi.Bar;
  auto* frameEdit = new TEdit(frame);
  frameEdit->SetParent(bar);
  frame->Show();
  SetForegroundWindow(frame->Handle());
  frameEdit->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == frameEdit->Handle(); }));
  TEdit* edits[2];
  TForm* docs[2];
  for (int i = 0; i < 2; ++i) {
    docs[i] = new TForm(Application);
    docs[i]->SetFormStyle(fsMDIChild);
    edits[i] = new TEdit(docs[i]);
    edits[i]->SetParent(docs[i]);
    docs[i]->Show();
  }
  EXPECT_EQ(frame->ActiveMDIChild(), docs[1]);
  docs[0]->BringToFront();
  EXPECT_EQ(GetFocus(), edits[0]->Handle());
  docs[1]->BringToFront();
  EXPECT_EQ(GetFocus(), edits[1]->Handle());
  TTestForm<> other;
  other->Show();
  SetActiveWindow(other->Handle());
  ASSERT_NE(GetFocus(), edits[1]->Handle());
  SetActiveWindow(frame->Handle());
  EXPECT_EQ(GetFocus(), edits[1]->Handle());
  // The frame's control, chosen again, is where the frame's activation goes.
  frameEdit->SetFocus();
  SetActiveWindow(other->Handle());
  SetActiveWindow(frame->Handle());
  EXPECT_EQ(GetFocus(), frameEdit->Handle());
  delete docs[0];
  delete docs[1];
}

TEST(Form, CtrlF4TypedAheadClosesOneDocumentEach) {
  // Keys typed while a document closes are queued for its windows; each
  // must close the next document instead of going with the closed one.
  int freed = 0;
  TMdiFrame mdi;
  mdi.Frame->Show();
  SetForegroundWindow(mdi.Frame->Handle());
  for (int i = 0; i < 4; ++i) {
    auto* doc = new TForm(Application);
    doc->SetFormStyle(fsMDIChild);
    auto* edit = new TEdit(doc);
    edit->SetParent(doc);
    doc->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    doc->OnDestroy = [&](TObject*) { ++freed; };
    doc->Show();
  }
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == mdi.Frame->Handle(); }));
  ASSERT_EQ(mdi.Frame->MDIChildCount(), 4);
  // Three Ctrl+F4 queued before any is read, as a quick typist's are.
  std::vector<INPUT> keys;
  auto key = [&](WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(in);
  };
  for (int i = 0; i < 3; ++i) {
    key(VK_CONTROL, false);
    key(VK_F4, false);
    key(VK_F4, true);
    key(VK_CONTROL, true);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
  EXPECT_TRUE(WaitFor([&] { return freed == 3; }));
  EXPECT_EQ(mdi.Frame->MDIChildCount(), 1);
}

TEST(Form, CloseActionFreeReleasesTheFormLater) {
  bool destroyed = false;
  auto* f = new TForm(Application);
  f->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  f->OnDestroy = [&](TObject*) { destroyed = true; };
  f->AfterConstruction();
  f->Show();
  f->Close();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(WaitFor([&] { return destroyed; }));
}

TEST(Application, ExceptionsOfHandlersGoToOnException) {
  TExceptionCatcher catcher;
  TTestForm<> f;
  auto* b = new TButton(f.get());
  b->SetParent(f.get());
  b->OnClick = [](TObject*) { throw EConvertError(L"bad number"); };
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(catcher.Messages.size(), 1u);
  EXPECT_EQ(catcher.Messages[0], L"bad number");
  b->OnClick = [](TObject*) { Abort(); };
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(catcher.Messages.size(), 1u);  // the silent abort shows nothing
}

TEST(Application, TheErrorBoxIsTitledWithTheApplicationTitle) {
  String old = Application->Title();
  Application->SetTitle(L"Kov test title");
  String seenText;
  TTimer closer(nullptr);
  closer.SetInterval(20);
  closer.OnTimer = [&](TObject*) {
    if (HWND box = FindDialog(L"Kov test title")) {
      HWND text = GetDlgItem(box, 0xFFFF);
      wchar_t buf[256] = {};
      if (text) GetWindowTextW(text, buf, 256);
      seenText = buf;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      closer.SetEnabled(false);
    }
  };
  Application->ShowException(Exception(L"Disk full"));
  Application->SetTitle(old);
  EXPECT_EQ(seenText, L"Disk full.");
}

// The error box runs a message loop of its own, in which a failure posted
// meanwhile (the file monitor's) reaches the application: it is shown after
// the box, once however often it came.
TEST(Application, AnExceptionRaisedWhileTheErrorBoxIsShownIsShownAfterIt) {
  const String old = Application->Title();
  Application->SetTitle(L"Kov nested errors");
  std::vector<String> shown;
  HWND lastBox = nullptr;
  int raised = 0;
  TTimer failing(nullptr);
  failing.SetEnabled(false);
  failing.SetInterval(10);
  failing.OnTimer = [&](TObject*) {
    if (++raised == 3) failing.SetEnabled(false);
    throw Exception(L"The watch has ended");
  };
  TTimer closer(nullptr);
  closer.SetInterval(20);
  closer.OnTimer = [&](TObject*) {
    HWND box = FindDialog(L"Kov nested errors");
    if (!box || box == lastBox) return;
    if (shown.empty() && raised < 3) {
      failing.SetEnabled(true);
      return;
    }
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    shown.push_back(text);
    lastBox = box;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  const Exception first(L"Disk full");
  Application->HandleException(&first);
  Application->SetTitle(old);
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(shown, (std::vector<String>{L"Disk full.", L"The watch has ended."}));
}

TEST(MessageDialog, NamesItsPartsAndMapsButtonsToResults) {
  std::unique_ptr<TForm> d(CreateMessageDialog(L"Overwrite the file?", mtConfirmation, mbYesNoCancel));
  auto* msg = dynamic_cast<TLabel*>(d->FindComponent(L"Message"));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->Caption(), L"Overwrite the file?");
  EXPECT_NE(d->FindComponent(L"Image"), nullptr);
  EXPECT_EQ(d->Caption(), L"Confirm");
  auto* no = dynamic_cast<TButton*>(d->FindComponent(L"No"));
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->ModalResult, mrNo);
  auto* yes = dynamic_cast<TButton*>(d->FindComponent(L"Yes"));
  EXPECT_TRUE(yes->Default());
  EXPECT_TRUE(dynamic_cast<TButton*>(d->FindComponent(L"Cancel"))->Cancel);
  // Buttons stand below the text, inside the client area.
  EXPECT_GE(no->Top(), msg->Top() + msg->Height());
  EXPECT_LE(no->Top() + no->Height(), d->ClientHeight());
  PostMessageW(no->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(d->ShowModal(), mrNo);
}

TEST(Form, AFailingCloseQueryKeepsTheModalDialogOpenAndReportsTheError) {
  TExceptionCatcher catcher;
  TTestForm<> f;
  int asked = 0;
  f->OnCloseQuery = [&](TObject*, bool& can) {
    if (++asked == 1) throw EConvertError(L"not a number");
    can = true;
  };
  PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
  PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(catcher.Messages, std::vector<String>{L"not a number"});
}

namespace {
struct TFormWithState : TForm {
  std::vector<String> Log;
  std::vector<String>* Out;
  TFormWithState(TComponent* owner, std::vector<String>* out) : TForm(owner), Out(out) {
    Log.push_back(L"settings");
    OnDestroy = [this](TObject*) { *Out = Log; };  // uses its own member
  }
};
}  // namespace

TEST(Form, OnDestroyRunsWhileTheFormIsWholeWhenItsOwnerFreesIt) {
  std::vector<String> saved;
  auto* owner = new TComponent(nullptr);
  auto* f = new TFormWithState(owner, &saved);
  f->AfterConstruction();
  delete owner;
  EXPECT_EQ(saved, std::vector<String>{L"settings"});
  saved.clear();
  auto* g = new TFormWithState(nullptr, &saved);
  g->AfterConstruction();
  g->Free();
  EXPECT_EQ(saved, std::vector<String>{L"settings"});
}

TEST(Font, ANewFontStartsFromTheMessageFontAndFollowsItWhenTheSystemsFontsChange) {
  NONCLIENTMETRICSW original{};
  original.cbSize = sizeof original;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof original, &original, 0));
  struct TRestore {
    NONCLIENTMETRICSW Metrics;
    ~TRestore() {
      SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0);
      SystemFontsChanged();
    }
  } restore{original};
  EXPECT_EQ(TFont().Name(), String(original.lfMessageFont.lfFaceName));
  // The user picks another message font; the system tells every top-level
  // window, and fonts made from then on take it.
  NONCLIENTMETRICSW changed = original;
  wcscpy_s(changed.lfMessageFont.lfFaceName, L"Courier New");
  changed.lfMessageFont.lfHeight = -17;
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof changed, &changed, 0));
  TForm* form = new TForm(Application);
  SendMessageW(form->Handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  delete form;
  // As the system keeps it (it may name the face it stands for).
  NONCLIENTMETRICSW now{};
  now.cbSize = sizeof now;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof now, &now, 0));
  ASSERT_EQ(now.lfMessageFont.lfHeight, -17);
  TFont after;
  EXPECT_EQ(after.Name(), String(now.lfMessageFont.lfFaceName));
  EXPECT_EQ(after.Height(), -17);
}
