// The program's real main window inside the test process: which control a
// shared key (Ctrl+C, Del) reaches, the check marks and the View toolbar
// following the active tab, the stored view values the boxes show without a
// document, and the insert-mode panel of the status bar.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "MainFormFixture.h"
#include "app/MainPanels.h"
#include "app/MainSettings.h"
#include "app/MainToolbars.h"
#include "app/Replace.h"
#include "app/Search.h"
#include "app/SectorNavigator.h"
#include "app/SearchResultsSheet.h"
#include "foundation/XmFormProgress.h"
#include "gui/WindowPlacings.h"
#include "themes/TBTDkPanels.h"
#include "themes/TBTSpinEdit.h"
#include "themes/TBTToolbar.h"
#include "foundation/XmMessageBoxes.h"
#include "gui/Hints.h"
#include "tools/ToolsHost.h"
#include "foundation/XmPersistentConfig.h"
#include "inspector/DataInspectorFrame.h"
#include "inspector/XmPropertyGrid.h"
#include "tools/ChecksumGen.h"
#include "tools/ChecksumPanel.h"

namespace {

using namespace mainformtest;

// ----- Ctrl+C and Del reach the focused control ----------------------------

enum class TFocusOn { HexEdit, TextBox, ChecksumList };

TEST_F(MainWindow, CtrlCAndDelReachTheFocusedControl) {
  TXmHexEdit* edit = StartOn(L"keys.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  // Deleting changes the file's size: the question is answered with OK.
  Main->Settings.DocumentWindows.Answers.AllowStreamResize = mrOk;

  // A text box of the main window beside the document.
  auto* box = new TEdit(Main);
  box->SetParent(Main);
  box->SetAlign(alTop);

  // One checksum row over the document, made through the checksum dialog.
  TScript script;
  script.Then([this] {
    TFormChecksumGen* f = GetFormChecksumGen(Main->Tools());
    if (!f->Visible()) return false;
    for (int i = 0; i < f->ListBoxAlgorithms->Count(); ++i) f->ListBoxAlgorithms->SetSelected(i, false);
    f->ListBoxAlgorithms->SetSelected(f->ListBoxAlgorithms->Items().IndexOf(L"CRC-32"), true);
    f->ActionOK->Update();
    PostMessageW(f->ButtonOK->Handle(), BM_CLICK, 0, 0);
    return true;
  });
  Main->RunCommand(TCommand::AnalyseChecksum1);
  ASSERT_FALSE(script.TimedOut());
  Settle();
  TChecksumPanel* checksums = nullptr;
  ASSERT_NE(Main->Panels().TabSheetChecksums, nullptr);
  for (int i = 0; i < Main->Panels().TabSheetChecksums->ControlCount(); ++i)
    if (auto* p = dynamic_cast<TChecksumPanel*>(Main->Panels().TabSheetChecksums->Controls(i))) checksums = p;
  ASSERT_NE(checksums, nullptr);
  ASSERT_EQ(checksums->Rows().size(), 1u);
  TListView* list = checksums->ListViewChecksums;

  struct TKeyCase {
    TFocusOn focus;
    WORD key;
    TShiftState shift;
    const char* bytesAfter;    // the document's bytes afterwards
    const wchar_t* clipboard;  // the clipboard afterwards
    const wchar_t* boxText;    // the text box afterwards
    size_t checksumRows;       // rows left in the checksum list
  };
  // Each case starts from bytes 2..4 selected, "world" selected in the box
  // and the checksum row selected; the row's text is the CRC-32 of all
  // eight bytes.
  const TKeyCase cases[] = {
      {TFocusOn::HexEdit, 'C', ssCtrl, "ABCDEFGH", L"43 44 45", L"hello world", 1},
      {TFocusOn::HexEdit, VK_DELETE, 0, "ABFGH", L"before", L"hello world", 1},
      {TFocusOn::TextBox, 'C', ssCtrl, "ABCDEFGH", L"world", L"hello world", 1},
      {TFocusOn::TextBox, VK_DELETE, 0, "ABCDEFGH", L"before", L"hello ", 1},
      {TFocusOn::ChecksumList, 'C', ssCtrl, "ABCDEFGH", L"68DCB61C", L"hello world", 1},
      {TFocusOn::ChecksumList, VK_DELETE, 0, "ABCDEFGH", L"before", L"hello world", 0},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "focus " << static_cast<int>(c.focus) << ", key " << c.key);
    while (edit->CanUndo()) edit->Undo();
    ASSERT_EQ(Bytes(edit), "ABCDEFGH");
    edit->SetSelStart(2);
    edit->SetSelLength(3);
    box->SetText(L"hello world");
    SendMessageW(box->Handle(), EM_SETSEL, 6, 11);
    ListView_SetItemState(list->Handle(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    TWinControl* target = c.focus == TFocusOn::HexEdit   ? static_cast<TWinControl*>(edit)
                          : c.focus == TFocusOn::TextBox ? static_cast<TWinControl*>(box)
                                                         : static_cast<TWinControl*>(list);
    ASSERT_TRUE(IdleUntil([] { return true; }, target));
    SetClipboardText(L"before");

    PostKey(target->Handle(), c.key, c.shift);
    WaitFor([&] {
      return Bytes(edit) == c.bytesAfter && ClipboardUnicodeText() == c.clipboard && box->GetText() == c.boxText &&
             checksums->Rows().size() == c.checksumRows;
    });

    EXPECT_EQ(Bytes(edit), c.bytesAfter);
    EXPECT_EQ(ClipboardUnicodeText(), c.clipboard);
    EXPECT_EQ(box->GetText(), c.boxText);
    EXPECT_EQ(checksums->Rows().size(), c.checksumRows);
  }
}

// ----- Checks and the View toolbar follow the active tab ----------------------

TEST_F(MainWindow, ChecksAndTheViewBoxesFollowTheActiveTab) {
  Start();
  TFormHexView* plain = Open(L"plain.bin", std::string(64, 'x'), true);
  TFormHexView* changed = Open(L"changed.bin", std::string(64, 'y'));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(changed, nullptr);
  changed->SetEncoding(1);
  changed->HexEdit->SetOffsetBase(obOct);
  changed->HexEdit->SetVisibleColumns(vcHex);
  changed->HexEdit->SetByteGroupSize(4);
  changed->HexEdit->SetBytesPerRow(8);
  // The plain one fits its rows to the window: the box shows that width
  // and takes no other.
  plain->HexEdit->SetFitRows(true);
  for (TFormHexView* view : {plain, changed}) {
    view->HexEdit->SetSelStart(0);
    view->HexEdit->SetSelLength(4);
  }
  SetClipboardText(L"4142");
  changed->HexEdit->SetFocus();

  struct TRow {
    TCommand command;
    bool plainChecked, changedChecked;
  };
  const TRow rows[] = {
      {TCommand::EncodingWindowsAnsi1, true, false}, {TCommand::EncodingOEM, false, true},
      {TCommand::OffsetBaseHexadecimal1, true, false}, {TCommand::OffsetBaseOctal1, false, true},
      {TCommand::ViewHexAndText1, true, false},      {TCommand::ViewHex1, false, true},
      {TCommand::SetByteGroupSizeTo1, true, false},  {TCommand::SetByteGroupSizeTo4, false, true},
      {TCommand::ViewFitRows1, true, false},
  };
  auto expectTab = [&](bool onChanged) {
    for (const TRow& r : rows)
      EXPECT_EQ(Main->Action(r.command)->Checked(), onChanged ? r.changedChecked : r.plainChecked)
          << CommandInfo(r.command).Name << (onChanged ? " on the changed document" : " on the plain one");
    // The plain document is read-only: its selection cannot be deleted.
    EXPECT_EQ(Main->Action(TCommand::EditDelete1)->Enabled(), onChanged);
    EXPECT_TRUE(Main->Action(TCommand::EditCopy1)->Enabled());
    // With text on the clipboard only the writable one can paste.
    EXPECT_EQ(Main->Action(TCommand::EditPasteInsert1)->Enabled(), onChanged);
    EXPECT_EQ(Main->Action(TCommand::EditPasteWrite1)->Enabled(), onChanged);
    EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), onChanged ? L"8" : IntToStr(plain->HexEdit->BytesPerRow()));
    EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Enabled(), onChanged);
    EXPECT_EQ(Main->Toolbars().TBTComboBoxCharset->ItemIndex(), onChanged ? 1 : 0);
    EXPECT_EQ(Main->Toolbars().TBTComboBoxOffsetBase->ItemIndex(), onChanged ? 2 : 0);
  };

  Idle();
  ASSERT_EQ(Main->FrontDocumentWindow(), changed);
  expectTab(true);
  ShowTab(0);
  ASSERT_EQ(Main->FrontDocumentWindow(), plain);
  plain->HexEdit->SetFocus();
  Idle();
  expectTab(false);
  ShowTab(1);
  ASSERT_EQ(Main->FrontDocumentWindow(), changed);
  changed->HexEdit->SetFocus();
  Idle();
  expectTab(true);
}

// The box reads the active document's width at idle: a new document's
// width from the settings, and a fitted one's as its window's size changes.
TEST_F(MainWindow, TheBytesPerRowBoxShowsTheFittedWidthAsTheWindowResizes) {
  Start();
  Main->Settings.View.BytesPerRow = 8;
  TFormHexView* view = Open(L"fit.bin", std::string(256, 'z'));
  ASSERT_NE(view, nullptr);
  Idle();
  EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), L"8");

  view->SetWindowState(wsNormal);
  view->SetBounds(0, 0, 700, 300);
  view->HexEdit->SetFitRows(true);
  Idle();
  const int wide = view->HexEdit->BytesPerRow();
  EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), IntToStr(wide));
  view->SetBounds(0, 0, 350, 300);
  Idle();
  const int narrow = view->HexEdit->BytesPerRow();
  ASSERT_LT(narrow, wide);
  EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), IntToStr(narrow));
}

// ----- The boxes without a document: the stored values -----------------------

TEST_F(MainWindow, WithoutADocumentTheViewBoxesShowTheStoredValuesAndAreDisabled) {
  {
    bool created = false;
    GetAppOptions().ChooseStorage(created);
    TAppOptionsSettingsStore store(GetAppOptions());
    store.WriteInt64(L"\\", L"BytesPerRow", 24);
    store.WriteInt64(L"\\", L"Charset", 3);
    store.WriteInt64(L"\\", L"OffsetBase", 1);
  }
  // The values go to the file; the window reads them from there.
  FreeAppOptions();
  Start();
  Idle();
  EXPECT_EQ(Main->Settings.View.BytesPerRow, 24);
  EXPECT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), L"24");
  EXPECT_EQ(Main->Toolbars().TBTComboBoxCharset->ItemIndex(), 3);
  EXPECT_EQ(Main->Toolbars().TBTComboBoxOffsetBase->ItemIndex(), 1);
  for (TTBCustomItem* box : {static_cast<TTBCustomItem*>(Main->Toolbars().TBTComboBoxBytesPerRow),
                             static_cast<TTBCustomItem*>(Main->Toolbars().TBTComboBoxCharset),
                             static_cast<TTBCustomItem*>(Main->Toolbars().TBTComboBoxOffsetBase)})
    EXPECT_FALSE(box->Enabled()) << StringToUtf8(box->Name());

  // A new document takes them too.
  Main->RunCommand(TCommand::FileNew1);
  Idle();
  ASSERT_NE(Main->FrontDocumentWindow(), nullptr);
  EXPECT_EQ(Main->FrontDocumentWindow()->HexEdit->BytesPerRow(), 24);
  EXPECT_EQ(Main->FrontDocumentWindow()->HexEdit->OffsetBase(), obDec);
  EXPECT_TRUE(Main->Action(TCommand::EncodingEBCDIC1)->Checked());
  EXPECT_TRUE(Main->Toolbars().TBTComboBoxBytesPerRow->Enabled());
}

// ----- Insert and overwrite on the status bar -------------------------------

TEST_F(MainWindow, ADoubleClickOnTheModePanelTogglesInsertAndOverwrite) {
  TXmHexEdit* edit = StartOn(L"mode.bin", "0123");
  ASSERT_NE(edit, nullptr);
  HWND bar = Main->StatusBar1->Handle();
  auto doubleClick = [&](int panel) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(bar, SB_GETRECT, panel, reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(bar, WM_LBUTTONUP, 0, at);
    SendMessageW(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(bar, WM_LBUTTONUP, 0, at);
    Settle();
  };
  const bool before = edit->InsertMode();
  const String textBefore = Main->StatusBar1->Panel(4).Text;
  struct TStep {
    int panel;
    bool toggles;
  };
  // The panel beside it leaves the mode alone; the mode panel flips it
  // each time, and its text follows.
  bool mode = before;
  for (const TStep& s : {TStep{3, false}, TStep{4, true}, TStep{4, true}}) {
    doubleClick(s.panel);
    if (s.toggles) mode = !mode;
    EXPECT_EQ(edit->InsertMode(), mode) << "after panel " << s.panel;
    EXPECT_EQ(Main->StatusBar1->Panel(4).Text == textBefore, mode == before) << "after panel " << s.panel;
  }
}

// ----- Commands from elsewhere while a progress run holds the program ----------

// A progress run pumps messages: a command another program posts meanwhile
// must not run inside it (Save as there replaced the stream the run was
// working on, and its end then failed an assertion). It is dropped; once
// the run is over, the same message runs.
TEST_F(MainWindow, ACommandPostedDuringAProgressRunIsDroppedAndRunsAfterIt) {
  TXmHexEdit* edit = StartOn(L"run.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  edit->SetSelStart(0);
  edit->SetSelLength(0);
  // Select all acts on the focused document: enabled, or the drop would be
  // no proof.
  auto selectAllEnabled = [&] { return Main->Action(TCommand::EditSelectAll1)->Enabled(); };
  ASSERT_TRUE(IdleUntil(selectAllEnabled, edit));
  const WPARAM selectAll = CommandId(TCommand::EditSelectAll1);

  InstallProgressWindow();
  TFormProgress* progress = GetProgressForm();
  double clock = 0;
  const auto realClock = progress->Now;
  progress->Now = [&] { return clock; };
  bool ranInside = false;
  {
    TProgressRun run(L"Working", L"bytes", 0, 10, true);
    EXPECT_FALSE(IsWindowEnabled(Main->Handle()));
    PostMessageW(Main->Handle(), WM_COMMAND, selectAll, 0);
    for (int i = 1; i <= 10; ++i) {
      clock += 1.0 / 86400;  // a second on: past the window's update pause: each update pumps messages
      UpdateProgress(L"Working", L"bytes", i, true);
    }
    ranInside = edit->SelLength() != 0;
  }
  progress->Now = realClock;
  SetProgressHandler(nullptr);
  Settle();
  EXPECT_FALSE(ranInside);
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_TRUE(IsWindowEnabled(Main->Handle()));

  ASSERT_TRUE(IdleUntil(selectAllEnabled, edit));
  PostMessageW(Main->Handle(), WM_COMMAND, selectAll, 0);
  WaitFor([&] { return edit->SelLength() == 8; });
  EXPECT_EQ(edit->SelLength(), 8);
}

// ----- The start: no settings store, the inspector's first row, the hints ---

TEST_F(MainWindow, WithoutASettingsStoreTheWindowSaysWhyLoadsNothingAndEndsTheProgram) {
  TFormMain::ChooseSettingsStorage = [](bool&) { throw EPersistentConfig(L"No place for the settings was found"); };
  String shown, caption;
  TScript script;
  script.Then([&] {
    HWND box = FindThreadDialog();
    if (!box) return false;
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    shown = text;
    GetWindowTextW(box, text, 512);
    caption = text;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  Main = new TFormMain(Application);
  TFormMain::ChooseSettingsStorage = nullptr;
  ASSERT_FALSE(script.TimedOut());
  // The program is told to end: its quit is taken here, or every later
  // modal loop of this test program would end at once.
  bool quit = false;
  for (int i = 0; i < 50 && !quit; ++i) {
    MSG msg;
    quit = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    if (!quit) Settle();
  }
  Application->ResetTerminated();
  EXPECT_TRUE(quit);
  EXPECT_EQ(shown, L"No place for the settings was found.");
  EXPECT_EQ(caption, Application->Title());
  EXPECT_TRUE(Main->Visible());
  EXPECT_FALSE(Main->SettingsLoaded);
  EXPECT_EQ(Main->StorageError, L"No place for the settings was found");
  // The defaults are in force.
  EXPECT_EQ(Main->Settings.View.BytesPerRow, 16);
}

TEST_F(MainWindow, AStorageFailureThatPassesOnLeavesNothingNamingTheWindow) {
  // What the choice does not turn into a message (here: no memory) ends
  // the construction.
  TFormMain::ChooseSettingsStorage = [](bool&) { throw std::bad_alloc(); };
  TCustomForm* mainForm = Application->MainForm();
  EXPECT_THROW(Main = new TFormMain(Application), std::bad_alloc);
  TFormMain::ChooseSettingsStorage = nullptr;
  EXPECT_EQ(Main, nullptr);
  EXPECT_EQ(Application->MainForm(), mainForm);
  EXPECT_EQ(FormMain, nullptr);
  // The find and replace dialogs name no registry outside a command.
  for (TFormSearch* f : {static_cast<TFormSearch*>(FormSearchInstance()), static_cast<TFormSearch*>(FormReplaceInstance())})
    if (f) {
      EXPECT_EQ(f->Documents(), nullptr);
    }
}

TEST_F(MainWindow, AFailureAfterTheWindowNamedItselfTakesTheNamesBack) {
  // The system refuses the main window's own window (the only MDI frame),
  // after the storage was chosen and the form named itself.
  static HHOOK hook = nullptr;
  static int refused = 0;
  refused = 0;
  hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HCBT_CREATEWND && refused == 0) {
          wchar_t name[64] = {};
          GetClassNameW(reinterpret_cast<HWND>(w), name, 64);
          if (String(name) == L"TKovMDIForm") {
            ++refused;
            return 1;
          }
        }
        return CallNextHookEx(hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  TCustomForm* mainForm = Application->MainForm();
  EXPECT_THROW(Main = new TFormMain(Application), Exception);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(Main, nullptr);
  EXPECT_EQ(Application->MainForm(), mainForm);
  EXPECT_EQ(FormMain, nullptr);
  // The find and replace dialogs name no registry outside a command.
  for (TFormSearch* f : {static_cast<TFormSearch*>(FormSearchInstance()), static_cast<TFormSearch*>(FormReplaceInstance())})
    if (f) {
      EXPECT_EQ(f->Documents(), nullptr);
    }
}

TEST_F(MainWindow, TheFindAndReplaceDialogsLetGoOfTheHistoriesOfAFreedWindow) {
  ASSERT_NE(StartOn(L"find.bin", "ABCDEFGH"), nullptr);
  // A search command hands the dialogs this window's histories.
  TScript script;
  script.Then([] {
    TFormSearch* find = FormSearchInstance();
    if (!find || !find->Visible()) return false;
    PostMessageW(find->ButtonCancel->Handle(), BM_CLICK, 0, 0);
    return true;
  });
  Main->RunCommand(TCommand::SearchFind1);
  ASSERT_FALSE(script.TimedOut());
  TFormSearch* find = FormSearchInstance();
  TFormReplace* replace = FormReplaceInstance();
  ASSERT_NE(find, nullptr);
  ASSERT_NE(replace, nullptr);
  ASSERT_EQ(find->SearchHistory, &Main->Settings.SearchPatterns);
  // The dialogs outlive the window.
  for (TFormHexView* view : std::vector<TFormHexView*>(Main->DocumentWindows())) view->Free();
  Settle();
  Main->Free();
  Main = nullptr;
  EXPECT_EQ(find->SearchHistory, nullptr);
  EXPECT_EQ(replace->SearchHistory, nullptr);
  EXPECT_EQ(replace->ReplaceHistory, nullptr);
}

TEST_F(MainWindow, AfterTheStartTheInspectorsFirstRowIsActiveAndItsArrayButtonsHaveHints) {
  Start();
  TXmPropertyGrid* grid = Main->Panels().DataInspectorFrame->DataInspectorGrid;
  ASSERT_GT(grid->RowCount(), 0);
  EXPECT_EQ(grid->ActiveRow(), 0);
  const std::pair<TCommand, const wchar_t*> hints[] = {
      {TCommand::DataInspectorFirstArrayItem1, L"First array item"},
      {TCommand::DataInspectorPrevArrayItem1, L"Previous array item"},
      {TCommand::DataInspectorNextArrayItem1, L"Next array item"},
      {TCommand::DataInspectorLastArrayItem1, L"Last array item"}};
  for (auto [command, hint] : hints) EXPECT_EQ(Main->Action(command)->Hint, hint);
  EXPECT_TRUE(Main->DoubleBuffered);
  EXPECT_TRUE(Main->TabPanel->DoubleBuffered);
  EXPECT_TRUE(Main->TabControl1->DoubleBuffered);
}

// ----- The handler table ---------------------------------------------------------

TEST_F(MainWindow, EveryCommandRunsItsTableEntryAndOnlyTheRuleEnablesIt) {
  Start();
  Idle();
  // Every action runs its command's entry; the "not yet" entries are the
  // rule's commands without handler, and those stay disabled and do nothing.
  for (const TCommandInfo& info : CommandTable) {
    SCOPED_TRACE(testing::Message() << std::string(info.Name, info.Name + wcslen(info.Name)));
    EXPECT_TRUE(static_cast<bool>(Main->Action(info.Id)->OnExecute));
    EXPECT_NE(TFormMain::CommandHandlers()[static_cast<size_t>(info.Id)], nullptr);
    EXPECT_EQ(TFormMain::CommandIsNotYetBuilt(info.Id), CommandHasNoHandler(info.Id));
    if (CommandHasNoHandler(info.Id)) {
      EXPECT_FALSE(Main->Action(info.Id)->Enabled());
    }
  }
  // An action runs its entry: the lock command turns the lock over.
  const bool locked = Main->Settings.ToolbarsLocked;
  Main->RunCommand(TCommand::ToolbarsLock1);
  EXPECT_NE(Main->Settings.ToolbarsLocked, locked);
  Main->RunCommand(TCommand::ToolbarsLock1);
  EXPECT_EQ(Main->Settings.ToolbarsLocked, locked);

  // Enabled is the rule's alone: an action without OnExecute (a handler
  // taken away) is enabled the same at the next idle pass.
  TAction* newFile = Main->Action(TCommand::FileNew1);
  ASSERT_TRUE(newFile->Enabled());
  newFile->OnExecute = nullptr;
  Idle();
  EXPECT_TRUE(newFile->Enabled());
}

// ----- The record exporters' line lengths in the settings ---------------------

TEST_F(MainWindow, TheExportLineLengthsLoadWithinTheExportersOwnLimits) {
  struct Case {
    const wchar_t* IntelHex;  // stored, or null for none
    const wchar_t* SRecord;
    int IntelHexLoaded, SRecordLoaded;
  };
  // Intel HEX takes 1 to 32 (default 32), S-records 1 to 16 (default 16); a
  // value out of range loads the default.
  const Case cases[] = {{nullptr, nullptr, 32, 16}, {L"32", L"16", 32, 16}, {L"20", L"7", 20, 7},
                        {L"33", L"17", 32, 16},     {L"0", L"0", 32, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.IntelHex ? StringToUtf8(c.IntelHex) : "none");
    {
      bool created = false;
      GetAppOptions().ChooseStorage(created);
      TAppOptionsSettingsStore store(GetAppOptions());
      if (c.IntelHex) store.WriteInt64(L"\\Export\\IntelHex", L"BytesPerLine", StrToInt64(c.IntelHex));
      if (c.SRecord) store.WriteInt64(L"\\Export\\SRecord", L"BytesPerLine", StrToInt64(c.SRecord));
    }
    FreeAppOptions();
    Start();
    EXPECT_EQ(Main->Settings.IntelHexBytesPerLine, c.IntelHexLoaded);
    EXPECT_EQ(Main->Settings.SRecordBytesPerLine, c.SRecordLoaded);
    TearDown();
    SetUp();
  }
}

// ----- Opening a file that is open already -------------------------------------

// The first document shows the tab row and hides the drive toolbar: the
// window is laid out once for both, and the docked panels placed once (each
// placing moves all their windows).
TEST_F(MainWindow, TheFirstDocumentPlacesTheDockedPanelsOnceAsItIsMadeAndShown) {
  Start();
  ASSERT_FALSE(Main->TabPanel->Visible());
  ASSERT_TRUE(Main->Toolbars().NavigatorToolbar->Visible());
  ASSERT_GT(Main->Toolbars().TBTDockRight->Width(), 0) << "the inspector's dock is empty";
  const String file = Folder + L"first.bin";
  WriteFileBytes(file, "abc");
  const RECT before = Main->Toolbars().TBTDockRight->BoundsRect();
  TFormHexView* view = nullptr;
  int placings = -1;
  {
    TWindowPlacings seen;
    view = Main->OpenFileDocumentWindow(file, false, -1);
    placings = seen.Of(Main->Toolbars().TBTDockRight->Handle());
  }
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Main->TabPanel->Visible());
  EXPECT_FALSE(Main->Toolbars().NavigatorToolbar->Visible());
  // It did move: the tab row is taller than the toolbar row it replaced.
  EXPECT_NE(Main->Toolbars().TBTDockRight->BoundsRect().top, before.top);
  EXPECT_EQ(placings, 1);
  Settle();
}

// The sector box and its labels are the navigator's, but a toolbar that
// holds them frees them when it goes first: the navigator writes the box
// while it lives and leaves it alone after (the guarded heap stops a write
// into the freed item).
TEST(SectorNavigator, TheBoxFollowsUntilItsToolbarFreesIt) {
  TSectorNavigator navigator(nullptr, [] { return static_cast<TFormHexView*>(nullptr); });
  auto bar = std::make_unique<TTBTToolbar>(nullptr);
  navigator.CreateItems(*bar, nullptr, nullptr);
  ASSERT_EQ(bar->Items()->Count(), 3);
  auto* box = dynamic_cast<TTBTSpinEditItem*>(bar->Items()->Items(1));
  ASSERT_NE(box, nullptr);
  navigator.ShowSectorCount(4000);
  navigator.ShowSector(12);
  EXPECT_EQ(box->MaxValue(), 4000.0);
  EXPECT_EQ(box->Value(), 12.0);
  bar.reset();
  navigator.ShowSectorCount(9);
  navigator.ShowSector(3);
  navigator.Step(TSectorStep::Next);
}

// The Standard toolbar's buttons are made as the settings keep them, once:
// reading the layout again with the same buttons leaves them as they are.
TEST_F(MainWindow, TheStandardToolbarTakesItsStoredButtonsAndReadingThemAgainRemakesNothing) {
  const TToolbarItems stored{TCommand::FileOpen1, TCommand::None, TCommand::SearchFind1, TCommand::SearchGoto1};
  {
    bool created = false;
    GetAppOptions().ChooseStorage(created);
    TAppOptionsSettingsStore store(GetAppOptions());
    WriteToolbarString(store, L"StandardToolbar", L"Items", ToolbarItemsToText(stored));
  }
  FreeAppOptions();
  Start();
  TMainToolbars& bars = Main->Toolbars();
  ASSERT_NE(bars.StandardToolbar, nullptr);
  EXPECT_EQ(bars.StandardToolbarItems(), stored);
  TTBCustomItem* items = bars.StandardToolbar->Items();
  ASSERT_EQ(items->Count(), static_cast<int>(stored.size()));
  std::vector<TTBCustomItem*> made;
  for (int i = 0; i < items->Count(); ++i) made.push_back(items->Items(i));
  EXPECT_EQ(static_cast<TTBTItem*>(made[0])->Action(), Main->Action(TCommand::FileOpen1));

  TAppOptionsSettingsStore store(GetAppOptions());
  bars.LoadLayout(store);
  ASSERT_EQ(items->Count(), static_cast<int>(made.size()));
  for (int i = 0; i < items->Count(); ++i) EXPECT_EQ(items->Items(i), made[i]) << i;
}

// The data inspector's toolbar (first, previous, next, last) is made with its
// buttons in it: they are put in once, not taken out and put in again at each
// button added. Each shows its own arrow, next to the one before.
TEST_F(MainWindow, TheInspectorsToolbarGetsItsButtonsInOneGo) {
  static std::vector<std::pair<HWND, UINT>> sent;
  sent.clear();
  HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROC,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code == HC_ACTION && (m->message == TB_ADDBUTTONSW || m->message == TB_DELETEBUTTON))
          sent.emplace_back(m->hwnd, m->message);
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Start();
  UnhookWindowsHookEx(hook);
  TToolBar* bar = Main->Panels().DataInspectorToolbar;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->HandleAllocated());
  const HWND w = bar->Handle();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::pair<HWND, UINT>(w, TB_ADDBUTTONSW)), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::pair<HWND, UINT>(w, TB_DELETEBUTTON)), 0);
  ASSERT_EQ(SendMessageW(w, TB_BUTTONCOUNT, 0, 0), 4);
  TBBUTTON first{};
  ASSERT_TRUE(SendMessageW(w, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&first)));
  EXPECT_GE(first.iBitmap, 0);
  for (int i = 1; i < 4; ++i) {
    TBBUTTON b{};
    ASSERT_TRUE(SendMessageW(w, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(b.iBitmap, first.iBitmap + i) << i;
  }
  EXPECT_EQ(bar->Parent(), Main->Panels().TabSheetDatainspector);
  EXPECT_TRUE(IsWindowVisible(w));
}

// The toolbars are the window's and their items the toolbars part's: a
// toolbar freed before the window takes its boxes and its toolbar-menu item
// with it, and the part, told of it, neither reads nor frees them again (the
// guarded heap catches either) through idle passes, the toolbar menu, the
// layout saved and the window's end.
TEST_F(MainWindow, AToolbarFreedBeforeTheWindowTakesItsItemsAndThePartLetsGo) {
  Start();
  TMainToolbars& bars = Main->Toolbars();
  ASSERT_NE(bars.ViewToolbar, nullptr);
  ASSERT_NE(bars.TBTComboBoxBytesPerRow, nullptr);
  ASSERT_NE(bars.ToolbarsMenu, nullptr);
  bars.ToolbarsMenu->OnPopup(bars.ToolbarsMenu, false);
  const int items = bars.ToolbarsMenu->Count();

  delete bars.ViewToolbar;
  EXPECT_EQ(bars.ViewToolbar, nullptr);
  EXPECT_EQ(bars.TBTComboBoxBytesPerRow, nullptr);
  EXPECT_EQ(bars.TBTItemFitRows, nullptr);
  EXPECT_EQ(bars.TBTComboBoxCharset, nullptr);
  EXPECT_EQ(bars.TBTComboBoxOffsetBase, nullptr);
  EXPECT_EQ(bars.ToolbarsMenu->Count(), items - 1);
  bars.ToolbarsMenu->OnPopup(bars.ToolbarsMenu, false);
  EXPECT_EQ(bars.ToolbarsMenu->Count(), items - 1);

  Idle();
  ASSERT_NE(Open(L"view.bin", "abc"), nullptr);
  Idle();
  Main->RunCommand(TCommand::ToolbarsLock1);
  EXPECT_TRUE(Main->Settings.ToolbarsLocked);
}

TEST_F(MainWindow, OpeningAnOpenFileAgainMovesItsCaretAndFlashesItWithoutASecondWindow) {
  Start();
  TFormHexView* first = Open(L"again.bin", std::string(64, 'a'));
  TFormHexView* other = Open(L"other.bin", "xyz");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Main->FrontDocumentWindow(), other);
  // Read-only asked this time: ignored, the open document is taken.
  EXPECT_EQ(Main->OpenFileDocumentWindow(Folder + L"again.bin", true, 16), first);
  // The flash is over in 1.5 s, which a slow pump can outlast: read at once.
  EXPECT_EQ(Main->DocumentFlash->Document(), first);
  EXPECT_TRUE(Main->DocumentFlash->Flashing());
  Settle();
  EXPECT_EQ(Main->DocumentWindows().size(), 2u);
  EXPECT_EQ(Main->FrontDocumentWindow(), first);
  EXPECT_EQ(first->HexEdit->SelStart(), 16);
  EXPECT_FALSE(first->HexEdit->ReadOnly());
  // Past the end: the caret at the end.
  Main->OpenFileDocumentWindow(Folder + L"again.bin", false, 1000);
  EXPECT_EQ(first->HexEdit->SelStart(), 64);

  // Under a modal dialog the document does not come to the front, but
  // still flashes and its caret moves.
  other->BringToFront();
  Settle();
  ASSERT_EQ(Main->FrontDocumentWindow(), other);
  Main->DocumentFlash->Stop();
  TFormHexView* active = nullptr;
  bool flashing = false;
  int64_t caret = -1;
  TScript script;
  script.Then([&] {
    HWND box = FindThreadDialog();
    if (!box) return false;
    Main->OpenFileDocumentWindow(Folder + L"again.bin", false, 8);
    active = Main->FrontDocumentWindow();
    flashing = Main->DocumentFlash->Flashing() && Main->DocumentFlash->Document() == first;
    caret = first->HexEdit->SelStart();
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  ShowMessageBox(L"A modal box", L"", MB_OK);
  ASSERT_FALSE(script.TimedOut());
  EXPECT_EQ(active, other);
  EXPECT_TRUE(flashing);
  EXPECT_EQ(caret, 8);
  EXPECT_EQ(Main->DocumentWindows().size(), 2u);
}

// ----- Recent files' menu items ------------------------------------------------------

TEST_F(MainWindow, TheRecentFilesMenuNumbersTheNewestFirstAndAnItemOpensOrFrontsItsFile) {
  Start();
  TFormHexView* a = Open(L"r1.bin", "1");
  Open(L"r2.bin", "2");
  ASSERT_NE(a, nullptr);
  const std::vector<String> captions = Main->RecentDocuments.MenuCaptions(true);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], L"&0 " + Folder + L"r2.bin");
  EXPECT_EQ(captions[1], L"&1 " + Folder + L"r1.bin");
  // An open file's item fronts it and moves the entry to the head.
  Main->RecentDocuments.OpenFile(1);
  Settle();
  EXPECT_EQ(Main->FrontDocumentWindow(), a);
  EXPECT_EQ(Main->DocumentWindows().size(), 2u);
  EXPECT_EQ(Main->Settings.RecentFiles.Items().at(0), Folder + L"r1.bin");
  // A closed file's item opens it again. The window goes when the message
  // loop comes to its release.
  a->Close();
  WaitFor([&] { return Main->DocumentWindows().size() == 1; });
  ASSERT_EQ(Main->DocumentWindows().size(), 1u);
  Main->RecentDocuments.OpenFile(0);
  Settle();
  ASSERT_EQ(Main->DocumentWindows().size(), 2u);
  EXPECT_EQ(Main->FrontDocumentWindow()->Document->FileName, Folder + L"r1.bin");
}

// ----- The open-file message ---------------------------------------------------

TEST_F(MainWindow, TheOpenFileMessageOpensOnlyNamesTheWindowPostedItself) {
  Start();
  const String file = Folder + L"posted.bin";
  WriteFileBytes(file, "abc");
  // A name from elsewhere (here: this test's own string) is dropped.
  const String forged = file;
  PostMessageW(Main->Handle(), WM_KOV_OPENFILE, reinterpret_cast<WPARAM>(forged.c_str()), 0);
  Settle();
  EXPECT_TRUE(Main->DocumentWindows().empty());
  // Posted by the window: opened when the message loop comes to it, with
  // the read-only flag of the low byte.
  Main->OpenMessages.PostOpenFile(file, true);
  EXPECT_TRUE(Main->DocumentWindows().empty());
  Settle();
  ASSERT_EQ(Main->DocumentWindows().size(), 1u);
  EXPECT_EQ(Main->DocumentWindows()[0]->Document->FileName, file);
  EXPECT_TRUE(Main->DocumentWindows()[0]->HexEdit->ReadOnly());
  EXPECT_TRUE(Main->OpenMessages.NothingPending());
}

// ----- The tab strip: hints, drags over tabs of other widths, Alt+number -----

// The tab control's hint for a point of its client area.
THintInfo TabHint(TFormMain* main, POINT at) {
  THintInfo info;
  info.HintStr = L"before";
  info.CursorPos = at;
  TMessage m{CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info), 0};
  main->TabControl1->WindowProc(m);
  return info;
}
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST_F(MainWindow, ATabsHintIsTheFullFileNameOfItsDocument) {
  Start();
  TFormHexView* file = Open(L"hinted.bin", "1234");
  Main->RunCommand(TCommand::FileNew1);
  Settle();
  ASSERT_EQ(Main->TabControl1->Tabs().Count(), 2);
  const RECT tab0 = Main->TabControl1->TabRect(0), tab1 = Main->TabControl1->TabRect(1);
  THintInfo info = TabHint(Main, Centre(tab0));
  EXPECT_EQ(info.HintStr, file->Document->FileName);
  EXPECT_EQ(info.HintStr, Folder + L"hinted.bin");
  EXPECT_TRUE(EqualRect(&info.CursorRect, &tab0));
  // An untitled document's tab and the strip beside the tabs: no hint.
  EXPECT_EQ(TabHint(Main, Centre(tab1)).HintStr, L"");
  EXPECT_EQ(TabHint(Main, {tab1.right + 40, Centre(tab1).y}).HintStr, L"");
}

TEST_F(MainWindow, ATabDraggedOverANeighbourOfAnotherWidthDoesNotSwapBack) {
  Start();
  Open(L"n.bin", "1");
  Open(L"a-much-wider-tab-caption-for-the-second-document.bin", "2");
  TXmTabControl* tabs = Main->TabControl1;
  ASSERT_EQ(tabs->Tabs().Count(), 2);
  auto* narrow = tabs->Tabs().Objects(0);
  const RECT n = tabs->TabRect(0), w = tabs->TabRect(1);
  ASSERT_LT(n.right - n.left + 10, w.right - w.left) << "the second tab must be wider";
  HWND h = tabs->Handle();
  const int y = Centre(n).y;
  auto drag = [&](int fromX, int toX) {
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, y));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, y));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX + 1, y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(toX + 1, y));
    Settle();
  };
  // The narrow tab onto the wide one's near end: moved there, the mouse
  // would be over the wide tab again, so the move is undone and stays so.
  drag(Centre(n).x, w.left + 4);
  EXPECT_EQ(tabs->Tabs().Objects(0), narrow);
  // Onto the wide one's far end: the mouse stays over the moved tab.
  drag(Centre(n).x, w.right - 6);
  EXPECT_EQ(tabs->Tabs().Objects(1), narrow);
}

TEST_F(MainWindow, AltNumbersFrontTheirTabsAndAltFiveWithFourTabsDoesNothing) {
  Start();
  std::vector<TFormHexView*> docs;
  for (const wchar_t* name : {L"t1.bin", L"t2.bin", L"t3.bin", L"t4.bin"}) docs.push_back(Open(name, "x"));
  ShowTab(1);
  ASSERT_EQ(Main->FrontDocumentWindow(), docs[1]);
  ShowTab(4);  // Alt+5
  EXPECT_EQ(Main->FrontDocumentWindow(), docs[1]);
  ShowTab(3);
  EXPECT_EQ(Main->FrontDocumentWindow(), docs[3]);
}

// ----- The read-only panel's flash ---------------------------------------------

TEST_F(MainWindow, TheReadOnlyPanelFlashesTwiceAndIsPlainTextAgain) {
  Start();
  Open(L"ro.bin", "x", true);
  Main->FlashReadOnlyPanel();
  std::vector<bool> phases{Main->PanelFlashOn};
  EXPECT_TRUE(Main->TimerPanelFlash->Enabled());
  EXPECT_EQ(Main->PanelFlashCount, 2);
  while (Main->TimerPanelFlash->Enabled() && phases.size() < 10) {
    Main->TimerPanelFlash->OnTimer(Main->TimerPanelFlash);
    phases.push_back(Main->PanelFlashOn);
  }
  EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(Main->PanelFlashCount, 0);
  // Panel 3 is plain text again.
  const LRESULT type = SendMessageW(Main->StatusBar1->Handle(), SB_GETTEXTLENGTHW, spReadOnly, 0);
  EXPECT_EQ(HIWORD(type) & SBT_OWNERDRAW, 0);
}

// ----- The document lists of the tools --------------------------------------------

TEST_F(MainWindow, TheFileDocumentListLeavesOutUntitledAndDeletedFilesAndKeepsItsSelection) {
  Start();
  TFormHexView* kept = Open(L"kept.bin", "1");
  TFormHexView* gone = Open(L"gone.bin", "2");
  Main->RunCommand(TCommand::FileNew1);
  Settle();
  ASSERT_EQ(Main->DocumentWindows().size(), 3u);
  auto* combo = new TComboBox(Main);
  combo->SetParent(Main);
  FillDocumentList(Main->Tools(), combo, true, true, AllKindsSet);
  ASSERT_EQ(combo->Items().Count(), 3);
  ASSERT_TRUE(SelectDocumentInList(combo, kept->Document));
  EXPECT_FALSE(SelectDocumentInList(combo, kept->Document));
  ASSERT_TRUE(DeleteFileW(gone->Document->FileName.c_str()));
  FillDocumentList(Main->Tools(), combo, false, true, AllKindsSet);
  ASSERT_EQ(combo->Items().Count(), 1);
  EXPECT_EQ(combo->Items()[0], kept->Document->FileName);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_FALSE(SelectDocumentInList(combo, nullptr));
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(MainWindow, ClosingTheDocumentsOfFilesLeavesOneWhoseCloseIsRefused) {
  Start();
  TFormHexView* a = Open(L"close-a.bin", "aa");
  TFormHexView* b = Open(L"close-b.bin", "bb");
  TFormHexView* other = Open(L"close-c.bin", "cc");
  // One byte overwritten in each: changed, the size kept.
  for (TFormHexView* d : {a, b}) {
    d->HexEdit->SetSelStart(0);
    d->HexEdit->SetSelLength(1);
    d->HexEdit->SetSelBytes({0x41});
    ASSERT_TRUE(d->HexEdit->Modified());
  }
  // a's question: No (closes); b's: Cancel (stays).
  TScript script;
  for (int answer : {IDNO, IDCANCEL})
    script.Then([answer] {
      HWND box = FindThreadDialog();
      if (!box) return false;
      PostMessageW(box, WM_COMMAND, answer, 0);
      return true;
    });
  Main->Tools().CloseDocumentsOfFiles({a->Document->FileName, b->Document->FileName});
  ASSERT_FALSE(script.TimedOut());
  Settle();
  EXPECT_EQ(Main->DocumentWindows(), (std::vector<TFormHexView*>{b, other}));
  EXPECT_TRUE(b->HexEdit->Modified());
}

// ----- The Results panel's pages are made when first shown ------------------

TEST_F(MainWindow, TheResultsPagesAreMadeWhenFirstShownInThePanelsColour) {
  Start();
  // Hidden at the start, without its pages (a good part of the start).
  EXPECT_FALSE(Main->Panels().ResultsPanel->Visible());
  EXPECT_EQ(Main->Panels().ResultsPageControl, nullptr);
  EXPECT_EQ(Main->Panels().TabSheetSearchResults, nullptr);
  Main->ShowSearchResults();
  Idle();
  ASSERT_NE(Main->Panels().ResultsPageControl, nullptr);
  EXPECT_TRUE(Main->Panels().ResultsPanel->Visible());
  EXPECT_EQ(Main->Panels().ResultsPageControl->PageCount(), 2);
  EXPECT_EQ(Main->Panels().ResultsPageControl->ActivePage(), static_cast<TTabSheet*>(Main->Panels().TabSheetSearchResults));
  // Made later, they take the colour the panels show, as the Special
  // editors' pages, made with the window, did.
  EXPECT_EQ(Main->Panels().ResultsPageControl->Color(), Main->Panels().SpecialEditorsPageControl->Color());
  EXPECT_EQ(Main->Panels().TabSheetChecksums->Color(), Main->Panels().TabSheetDatainspector->Color());
}

}  // namespace
