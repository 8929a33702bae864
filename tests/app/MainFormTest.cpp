// The program's real main window inside the test process: which control a
// shared key (Ctrl+C, Del) reaches, the check marks and the View toolbar
// following the active tab, the stored view values the boxes show without a
// document, and the insert-mode panel of the status bar.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "MainFormFixture.h"
#include "app/SearchResultsSheet.h"
#include "foundation/XmFormProgress.h"
#include "themes/TBTDkPanels.h"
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
  Main->RememberedAnswer(TRememberedAnswer::AllowStreamResize) = mrOk;

  // A text box of the main window beside the document.
  auto* box = new TEdit(Main);
  box->SetParent(Main);
  box->SetAlign(alTop);

  // One checksum row over the document, made through the checksum dialog.
  TScript script;
  script.Then([] {
    TFormChecksumGen* f = GetFormChecksumGen();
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
  ASSERT_NE(Main->TabSheetChecksums, nullptr);
  for (int i = 0; i < Main->TabSheetChecksums->ControlCount(); ++i)
    if (auto* p = dynamic_cast<TChecksumPanel*>(Main->TabSheetChecksums->Controls(i))) checksums = p;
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
    HWND target = c.focus == TFocusOn::HexEdit   ? edit->Handle()
                  : c.focus == TFocusOn::TextBox ? box->Handle()
                                                 : list->Handle();
    SetFocus(target);
    Idle();
    ASSERT_EQ(GetFocus(), target);
    SetClipboardText(L"before");

    PostKey(target, c.key, c.shift);
    Settle();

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
  for (TFormHexView* doc : {plain, changed}) {
    doc->HexEdit->SetSelStart(0);
    doc->HexEdit->SetSelLength(4);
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
    EXPECT_EQ(Main->TBTComboBoxBytesPerRow->Text(), onChanged ? L"8" : IntToStr(plain->HexEdit->BytesPerRow()));
    EXPECT_EQ(Main->TBTComboBoxBytesPerRow->Enabled(), onChanged);
    EXPECT_EQ(Main->TBTComboBoxCharset->ItemIndex(), onChanged ? 1 : 0);
    EXPECT_EQ(Main->TBTComboBoxOffsetBase->ItemIndex(), onChanged ? 2 : 0);
  };

  Idle();
  ASSERT_EQ(Main->ActiveHexView(), changed);
  expectTab(true);
  ShowTab(0);
  ASSERT_EQ(Main->ActiveHexView(), plain);
  plain->HexEdit->SetFocus();
  Idle();
  expectTab(false);
  ShowTab(1);
  ASSERT_EQ(Main->ActiveHexView(), changed);
  changed->HexEdit->SetFocus();
  Idle();
  expectTab(true);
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
  EXPECT_EQ(Main->TBTComboBoxBytesPerRow->Text(), L"24");
  EXPECT_EQ(Main->TBTComboBoxCharset->ItemIndex(), 3);
  EXPECT_EQ(Main->TBTComboBoxOffsetBase->ItemIndex(), 1);
  for (TTBCustomItem* box : {static_cast<TTBCustomItem*>(Main->TBTComboBoxBytesPerRow),
                             static_cast<TTBCustomItem*>(Main->TBTComboBoxCharset),
                             static_cast<TTBCustomItem*>(Main->TBTComboBoxOffsetBase)})
    EXPECT_FALSE(box->Enabled()) << StringToUtf8(box->Name());

  // A new document takes them too.
  Main->RunCommand(TCommand::FileNew1);
  Idle();
  ASSERT_NE(Main->ActiveHexView(), nullptr);
  EXPECT_EQ(Main->ActiveHexView()->HexEdit->BytesPerRow(), 24);
  EXPECT_EQ(Main->ActiveHexView()->HexEdit->OffsetBase(), obDec);
  EXPECT_TRUE(Main->Action(TCommand::EncodingEBCDIC1)->Checked());
  EXPECT_TRUE(Main->TBTComboBoxBytesPerRow->Enabled());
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
  Idle();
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

  PostMessageW(Main->Handle(), WM_COMMAND, selectAll, 0);
  Settle();
  EXPECT_EQ(edit->SelLength(), 8);
}

// ----- The Results panel's pages are made when first shown ------------------

TEST_F(MainWindow, TheResultsPagesAreMadeWhenFirstShownInThePanelsColour) {
  Start();
  // Hidden at the start, without its pages (a good part of the start).
  EXPECT_FALSE(Main->ResultsPanel->Visible());
  EXPECT_EQ(Main->ResultsPageControl, nullptr);
  EXPECT_EQ(Main->TabSheetSearchResults, nullptr);
  Main->ShowSearchResults();
  Idle();
  ASSERT_NE(Main->ResultsPageControl, nullptr);
  EXPECT_TRUE(Main->ResultsPanel->Visible());
  EXPECT_EQ(Main->ResultsPageControl->PageCount(), 2);
  EXPECT_EQ(Main->ResultsPageControl->ActivePage(), static_cast<TTabSheet*>(Main->TabSheetSearchResults));
  // Made later, they take the colour the panels show, as the Special
  // editors' pages, made with the window, did.
  EXPECT_EQ(Main->ResultsPageControl->Color(), Main->SpecialEditorsPageControl->Color());
  EXPECT_EQ(Main->TabSheetChecksums->Color(), Main->TabSheetDatainspector->Color());
}

}  // namespace
