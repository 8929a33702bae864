// The options dialog on a stand-in main window: two open documents' hex
// edits, a data inspector model, settings in memory.
#include "EditDialogsTestFixture.h"
#include "MemorySettingsStore.h"
#include "app/Options.h"
#include "app/OptionsStrings.h"
#include "hexedit/HexView.h"
#include "themes/TBTDefaultTheme.h"
#include "themes/TBTStartup.h"
#include "themes/TBTThemes.h"

namespace {

using namespace editdialogstest;

// Stands in for the main window behind the dialog. It answers from plain fields and keeps whatever
// the dialog hands over, so a test sets the fields before a showing and reads them after it.
class TTestOptionsHost : public TOptionsHost {
 public:
  TCustomForm* OptionsOwner() override { return Owner; }
  const TMainSettings& Settings() override { return Values; }
  // Takes over the settings whole and passes their view part on to the listed hex edits. Applied
  // counts the calls, so a test can tell a refused or cancelled dialog (0) from one OK (1).
  void ApplySettings(const TMainSettings& settings) override {
    Values = settings;
    ++Applied;
    for (TXmHexEdit* e : Documents) ApplyHexViewSettings(*e, settings.View);
  }
  bool MultipleInstances() override { return Multiple; }
  void SetMultipleInstances(bool value) override { Multiple = value; }
  bool PortableSettings() override { return Portable; }
  TXmPersistenceType PersistenceType() override { return Persistence; }
  void SetPersistenceType(TXmPersistenceType type) override { Persistence = type; }
  TSettingsStore& Store() override { return StoreInMemory; }
  // Replaces the list instead of adding to it: without the clearing, an OK with 26 types followed
  // by one with 27 would leave 53. The converters stay the caller's, as the const list of unique
  // pointers cannot be moved from.
  void SetDataInspectorConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) override {
    Inspector.ClearDataTypeConverters();
    for (const auto& c : converters) Inspector.AddDataTypeConverter(*c);
  }

  TCustomForm* Owner = nullptr;
  TMainSettings Values;
  int Applied = 0;
  bool Multiple = false;
  bool Portable = false;
  TXmPersistenceType Persistence = ptPreserve;
  // Receives the data type list when the dialog is freed, so the dialog has to go before its host
  // does.
  apptest::TMemorySettingsStore StoreInMemory;
  TDataInspector Inspector;
  std::vector<TXmHexEdit*> Documents;
};

class OptionsDialog : public EditDialogs {
 protected:
  void SetUp() override {
    EditDialogs::SetUp();
    TBTStartup();
    // SetUp runs before each test of the process, so the second theme is registered only where its
    // name is not yet known.
    if (!IsThemeAvailable(L"Second")) RegisterTheme(L"Second", CreateThemeOf<TTBTDefaultTheme>);
    second_ = new TXmHexEdit(form_);
    second_->SetParent(form_);
    second_->SetBounds(0, 200, 600, 150);
    host_.Owner = form_;
    host_.Documents = {edit_, second_};
  }
  void TearDown() override {
    // The dialog writes its list into the host's store as it goes.
    ReleaseOptionsDialog(host_);
    // A test that stops halfway may leave the second theme active, so the default one comes back
    // before the theme code shuts down.
    SetActiveTheme(L"Default");
    TBTShutdown();
    EditDialogs::TearDown();
  }
  // Runs the dialog on a page with the script's steps, then Cancel unless a
  // step closed it.
  bool Run(int page, TScript& script) {
    // The same host gets the same dialog again, so this is the one the test has already fetched
    // and its steps refer to.
    TFormOptions* f = GetFormOptions(&host_);
    // This step is added last and so runs after the test's own. Showing() is false if one of those
    // closed the dialog, and then no button is pressed.
    script.Then([f] {
      if (f->Showing()) ClickButton(f->ButtonCancel);
      return true;
    });
    // The result is true after OK and false after Cancel, which is what the tests check first.
    return f->Execute(page, false);
  }
  TTestOptionsHost host_;
  TXmHexEdit* second_ = nullptr;
};

// The three texts stand for a number below the range 1 to 4096, one above it and no number at all.
// Each has to give the one message and leave the host as it was.
TEST_F(OptionsDialog, BadBytesPerRowIsRefusedBeforeAnythingChanges) {
  for (const wchar_t* bad : {L"0", L"5000", L"abc"}) {
    // Emptied for each text, as the check below compares the whole list with a single message.
    catcher_.Messages.clear();
    TFormOptions* f = GetFormOptions(&host_);
    TScript script;
    script.Do([&] {
      // This choice and the next are valid by themselves. If OK stored them before it checked the
      // bytes per row, the host's Persistence and Multiple would change and show it.
      f->RadioGroupPersistence->SetItemIndex(2);
      f->CheckBoxMultipleInstances->SetChecked(true);
      TypeText(f->ComboBoxBytesPerRow, bad);
      ClickButton(f->ButtonOK);
    });
    // Waits for the message, so that the closing Cancel comes only after OK has been refused.
    script.Then([&] { return !catcher_.Messages.empty(); });
    // False shows that the refused OK left the dialog open and that it took the closing Cancel to
    // end it.
    EXPECT_FALSE(Run(TFormOptions::pgView, script)) << bad;
    EXPECT_EQ(catcher_.Messages, (std::vector<String>{Format(LoadStr(SOptionsBadBytesPerRow), {1, 4096})})) << bad;
    EXPECT_EQ(host_.Persistence, ptPreserve) << bad;
    EXPECT_FALSE(host_.Multiple) << bad;
    EXPECT_EQ(host_.Applied, 0) << bad;
  }
}

TEST_F(OptionsDialog, OkAppliesToTheMainWindowAndEveryOpenDocument) {
  TFormOptions* f = GetFormOptions(&host_);
  TScript script;
  script.Do([&] {
    // 4096 is the largest number accepted, so this also tests the upper end of the range.
    SetWindowTextW(f->ComboBoxBytesPerRow->Handle(), L"4096");
    // The lists are set by position and the checks below read values: position 1 is the decimal
    // base, position 2 a group of 4 bytes, and position 1 of the letter case the lower case.
    f->ComboBoxOffsetBase->SetItemIndex(1);
    f->ComboBoxByteGroupSize->SetItemIndex(2);
    f->ComboBoxHexCase->SetItemIndex(1);
    f->CheckBoxConfirmResize->SetChecked(false);
    f->RadioGroupPersistence->SetItemIndex(1);
    f->EditIntelHexBytesPerLine->SetText(L"32");
    // The plain exports' settings show the stored values and take new ones.
    EXPECT_TRUE(f->CheckBoxHexValuesOffsets->Checked());
    EXPECT_FALSE(f->CheckBoxDecodedTextLineBreaks->Checked());
    f->CheckBoxHexValuesOffsets->SetChecked(false);
    f->CheckBoxDecodedTextLineBreaks->SetChecked(true);
    // The colour boxes work on the selected element, so the element has to be chosen before the
    // colour.
    f->SelectElement(TFormOptions::elOffsets);
    f->ColorBoxForeground->SetSelected(clRed);
    // The test calls the handler itself after setting the box, so that the colour reaches the
    // element as it would after a user's choice.
    f->ColorBoxForeground->OnChange(f->ColorBoxForeground);
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(Run(TFormOptions::pgGeneral, script));
  EXPECT_TRUE(catcher_.Messages.empty()) << (catcher_.Messages.empty() ? String() : catcher_.Messages[0]);
  EXPECT_EQ(host_.Applied, 1);
  EXPECT_EQ(host_.Persistence, ptPreserveThenReadOnly);
  const THexViewSettings& v = host_.Values.View;
  EXPECT_EQ(v.BytesPerRow, 4096);
  EXPECT_EQ(v.OffsetBase, obDec);
  EXPECT_EQ(v.ByteGroupSize, 4);
  EXPECT_TRUE(v.LowerCaseHexLetters);
  EXPECT_EQ(v.OffsetForeColor, clRed);
  // Clearing the confirmation box stores 1 as the answer to the resize question. The disk warning
  // was not touched and stays at 0.
  EXPECT_EQ(host_.Values.DocumentWindows.Answers.AllowStreamResize, 1);
  EXPECT_EQ(host_.Values.DocumentWindows.Answers.DiskWriteAccessWarning, 0);
  EXPECT_EQ(host_.Values.IntelHexBytesPerLine, 32);
  EXPECT_FALSE(host_.Values.HexValuesWithOffsets);
  EXPECT_TRUE(host_.Values.DecodedTextLineBreaks);
  // The host passes the settings on to both edits, so a value missing in only one of them points
  // to ApplySettings or its list of documents.
  for (TXmHexEdit* e : {edit_, second_}) {
    EXPECT_EQ(e->BytesPerRow(), 4096);
    EXPECT_EQ(e->OffsetBase(), obDec);
    EXPECT_EQ(e->ByteGroupSize(), 4);
    EXPECT_EQ(e->OffsetForeColor, clRed);
  }
  // The data inspector got the whole default list.
  EXPECT_EQ(host_.Inspector.GetDataTypeConverterCount(), 27);
  // The main window's end frees the dialog, which writes its list.
  ReleaseOptionsDialog(host_);
  EXPECT_EQ(DialogInstance<TFormOptions>(), nullptr);
  EXPECT_EQ(ReadStoredDataTypes(host_.StoreInMemory).size(), 27u);
}

// Shows the same dialog three times: OK with a changed list, Cancel after a further move, and OK
// after a reset. Each showing starts from what the last OK left.
TEST_F(OptionsDialog, AnUncheckedDataTypeLeavesTheInspectorAndCancelForgetsListChanges) {
  TFormOptions* f = GetFormOptions(&host_);
  // Copied before the list changes, since row 1 holds another type once the last row has moved to
  // the top.
  const String int8 = f->DataTypeRows()[1].Converter->TypeName;
  {
    TScript script;
    script.Do([&] {
      f->ListBoxDatatypes->SetChecked(1, false);
      f->ListBoxDatatypes->OnClickCheck(f->ListBoxDatatypes);
      // The last row moved first, keeping the order of the rest.
      f->ListBoxDatatypes->SetItemIndex(26);
      // Each call moves the selected row up by one and the selection goes with it, so 26 calls
      // bring row 26 to row 0. The rename below then applies to that row.
      for (int i = 0; i < 26; ++i) f->MoveDataType(-1);
      // Answers in place of the question for a new name: the text goes back through the reference,
      // and true accepts it.
      f->AskNewName = [](String& name) {
        name = L"Code";
        return true;
      };
      ClickButton(f->ButtonRename);
    });
    script.Do([&] { ClickButton(f->ButtonOK); });
    EXPECT_TRUE(Run(TFormOptions::pgDataInspector, script));
  }
  // One of the 27 types is unchecked, which leaves 26. The test stops here on another count,
  // because the loop below reads the names at 0 to 25.
  ASSERT_EQ(host_.Inspector.GetDataTypeConverterCount(), 26);
  EXPECT_EQ(host_.Inspector.GetTypeNames(0), L"Code");
  // The former first row follows the moved one. The unchecked type, which stood behind it, is left
  // out and not passed on as an empty entry.
  EXPECT_EQ(host_.Inspector.GetTypeNames(1), L"Binary (8 bit)");
  for (int i = 0; i < 26; ++i) EXPECT_NE(host_.Inspector.GetTypeNames(i), int8) << i;

  // Changes cancelled are gone at the next showing; "Reset" brings back the
  // default list.
  {
    TScript script;
    script.Do([&] {
      // Moves the renamed row down to row 1. No step presses OK, so the Cancel added by Run ends
      // this showing.
      f->ListBoxDatatypes->SetItemIndex(0);
      f->MoveDataType(1);
    });
    EXPECT_FALSE(Run(TFormOptions::pgDataInspector, script));
  }
  {
    TScript script;
    script.Do([&] {
      EXPECT_EQ(f->ListBoxDatatypes->Items()[0], L"Code");
      // The unchecked type was row 1 and went to row 2 when the last row moved above it. Both the
      // order and the check marks have come through the Cancel.
      EXPECT_FALSE(f->ListBoxDatatypes->Checked(2));
      ClickButton(f->ButtonReset);
    });
    script.Do([&] {
      EXPECT_EQ(f->DataTypeRows()[0].Converter->TypeName, L"Binary (8 bit)");
      // Row 1 is the type unchecked at the start, so the reset restores the check marks as well as
      // the order and names.
      EXPECT_TRUE(f->ListBoxDatatypes->Checked(1));
      ClickButton(f->ButtonOK);
    });
    EXPECT_TRUE(Run(TFormOptions::pgDataInspector, script));
  }
  EXPECT_EQ(host_.Inspector.GetDataTypeConverterCount(), 27);
  // The list goes to the settings when the dialog is freed.
  f->Free();
  std::vector<TStoredDataType> stored = ReadStoredDataTypes(host_.StoreInMemory);
  ASSERT_EQ(stored.size(), 27u);
  // The stored entries carry the converter's class name, which a renamed type keeps apart from its
  // shown name.
  EXPECT_EQ(stored[0].ClassName, L"TBinaryConverter");
}

// A theme chosen in the box becomes active at once, before OK, so Cancel has to put the former one
// back by itself.
TEST_F(OptionsDialog, CancelRestoresATriedTheme) {
  TFormOptions* f = GetFormOptions(&host_);
  TScript script;
  script.Do([&] {
    int second = -1;
    for (int i = 0; i < f->ComboBoxTheme->Items().Count(); ++i)
      if (f->ComboBoxTheme->Items()[i] == L"Second") second = i;
    // A failed ASSERT leaves only this step and not the whole test. The closing step in Run then
    // still cancels the dialog, so it does not stay open.
    ASSERT_GE(second, 0);
    // The default theme is listed under a text from the resources, while ActiveThemeName calls it
    // "Default".
    EXPECT_GE(f->ComboBoxTheme->Items().IndexOf(LoadStr(SOptionsDefaultTheme)), 0);
    f->ComboBoxTheme->SetItemIndex(second);
    f->ComboBoxTheme->OnChange(f->ComboBoxTheme);
    EXPECT_EQ(ActiveThemeName(), L"Second");
    SaveScreenshot(f->Handle(), L"OptionsGeneral");
    ClickButton(f->ButtonCancel);
  });
  EXPECT_FALSE(Run(TFormOptions::pgGeneral, script));
  EXPECT_EQ(ActiveThemeName(), L"Default");
  EXPECT_EQ(host_.Applied, 0);
}

TEST_F(OptionsDialog, AnInstalledCopyMarksTheExplorerEntriesNotPortableInACaptionThatFits) {
  const String plain = LoadStr(SOptionsExplorer);
  const String marked = plain + L" " + LoadStr(SOptionsNotPortable);
  for (bool portable : {false, true}) {
    SCOPED_TRACE(portable ? "portable" : "installed");
    // The second pass gets the same dialog as the first, so the caption has to follow the host's
    // answer again and lose the mark.
    host_.Portable = portable;
    TFormOptions* f = GetFormOptions(&host_);
    String caption;
    // The sizes are taken while the dialog is showing and checked after it has closed.
    int textWidth = 0, boxWidth = 0, buttonRight = 0;
    TScript script;
    script.Do([&] {
      TGroupBox* box = f->GroupBoxExplorer;
      caption = box->Caption();
      HDC dc = GetDC(box->Handle());
      // A device context does not start with the box's font, so the font is selected before
      // measuring; otherwise the width would be that of another one. The old object goes back
      // before the release.
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box->Handle(), WM_GETFONT, 0, 0)));
      SIZE size{};
      // Measures the marked caption in both passes, even when the box shows the plain one.
      GetTextExtentPoint32W(dc, marked.c_str(), static_cast<int>(marked.size()), &size);
      SelectObject(dc, old);
      ReleaseDC(box->Handle(), dc);
      textWidth = size.cx;
      boxWidth = box->Width();
      buttonRight = f->ButtonCustomizeExplorer->Left() + f->ButtonCustomizeExplorer->Width();
      if (!portable) SaveScreenshot(f->Handle(), L"OptionsExplorerCaption");
      ClickButton(f->ButtonCancel);
    });
    EXPECT_FALSE(Run(TFormOptions::pgGeneral, script));
    EXPECT_EQ(caption, portable ? plain : marked);
    // The longer caption fits with the frame's indent on both sides.
    EXPECT_LE(textWidth + 2 * 10, boxWidth) << textWidth;
    // The button must end at least 8 pixels before the box's right edge: in a box 300 wide, at 292
    // or less.
    EXPECT_LE(buttonRight, boxWidth - 8);
  }
}

TEST_F(OptionsDialog, AClickIntoThePreviewSelectsTheElementUnderTheMouse) {
  TFormOptions* f = GetFormOptions(&host_);
  TScript script;
  script.Do([&] {
    TXmHexEdit* p = f->HexEdit1;
    const TXmHexEditLayout& l = p->Layout();
    // A click in an ordinary hex edit would move the selection. Here it may only choose an
    // element, so both values are compared after each click.
    const int64_t selStart = p->SelStart(), selLength = p->SelLength();
    // Aims at the middle of a row. With rows from 20 and a line height of 16, row 2 gives 20 + 32
    // + 8 = 60.
    auto rowY = [&](int row) { return l.RowsTop + row * l.LineHeight + l.LineHeight / 2; };
    auto hexX = [&](int column) { return l.HexColumnX(column, 0) + l.CharWidth / 2; };
    // The preview's data has three equal parts: plain, modified and selected. With 96 bytes at 16
    // a row each part takes 32 / 16 = 2 rows, so the modified part begins at row 2 and the
    // selected one at row 4.
    const int rowsPerWord = static_cast<int>(p->DataSize() / 3 / p->BytesPerRow());
    // The points in the modified and selected parts lie in column 2, an even one, so that the odd
    // columns' element does not come into question.
    struct TCase {
      int X, Y, Element;
    } cases[] = {
        {l.OffsetLeft + l.CharWidth, rowY(0), TFormOptions::elOffsets},
        {hexX(0), rowY(0), TFormOptions::elHexText},
        {hexX(1), rowY(0), TFormOptions::elOddColumns},
        {hexX(2), rowY(rowsPerWord), TFormOptions::elModified},
        {hexX(2), rowY(2 * rowsPerWord), TFormOptions::elSelection},
    };
    for (const TCase& c : cases) {
      // Selects a different element first, so that the check cannot pass on what the click before
      // it left.
      f->SelectElement(c.Element == 0 ? 1 : 0);
      // Sent and not posted, so the click is handled by the time the list is read.
      SendMessageW(p->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.X, c.Y));
      SendMessageW(p->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.X, c.Y));
      EXPECT_EQ(f->ListBoxElement->ItemIndex(), c.Element) << c.X << "," << c.Y;
      EXPECT_EQ(p->SelStart(), selStart);
      EXPECT_EQ(p->SelLength(), selLength);
    }
    // Only the modified data has text attributes; the odd columns have no
    // background.
    f->SelectElement(TFormOptions::elOddColumns);
    EXPECT_FALSE(f->ColorBoxBackground->Enabled());
    EXPECT_FALSE(f->CheckBoxBold->Enabled());
    f->SelectElement(TFormOptions::elModified);
    EXPECT_TRUE(f->CheckBoxBold->Enabled());
    f->CheckBoxBold->SetChecked(true);
    f->CheckBoxBold->OnClick(f->CheckBoxBold);
    // The bold box sets the lowest bit of the style, and the mask leaves the other styles out. The
    // preview has it before any OK.
    EXPECT_EQ(p->ModifiedAttributes.Style() & 1, 1);
    SaveScreenshot(f->Handle(), L"OptionsFormat");
  });
  EXPECT_FALSE(Run(TFormOptions::pgFormat, script));
}

TEST_F(OptionsDialog, FitRowsDisablesTheBytesPerRowBox) {
  TFormOptions* f = GetFormOptions(&host_);
  TScript script;
  script.Do([&] {
    EXPECT_TRUE(f->ComboBoxBytesPerRow->Enabled());
    f->CheckBoxFitRows->SetChecked(true);
    f->CheckBoxFitRows->OnClick(f->CheckBoxFitRows);
    EXPECT_FALSE(f->ComboBoxBytesPerRow->Enabled());
    SaveScreenshot(f->Handle(), L"OptionsView");
  });
  // Visits the two remaining pages for their screenshots and checks nothing.
  script.Do([&] {
    f->PageControlOptions->SetActivePageIndex(TFormOptions::pgDataInspector);
    SaveScreenshot(f->Handle(), L"OptionsDataInspector");
    f->PageControlOptions->SetActivePageIndex(TFormOptions::pgExport);
    SaveScreenshot(f->Handle(), L"OptionsExport");
  });
  EXPECT_FALSE(Run(TFormOptions::pgView, script));
}

// The dialog is its host's: another host's get frees it (it writes its list
// into its own host's store), and a host's end frees only its own dialog.
TEST_F(OptionsDialog, TheDialogGoesWithItsHost) {
  TFormOptions* first = GetFormOptions(&host_);
  EXPECT_EQ(GetFormOptions(&host_), first);
  // A local host ends before TearDown runs, and TearDown releases only the fixture's dialog. This
  // one's dialog therefore has to be released in the test itself.
  TTestOptionsHost other;
  // This get frees the dialog of the first host, so the pointer in first must not be used from
  // here on.
  EXPECT_EQ(GetFormOptions(&other)->Host(), &other);
  EXPECT_EQ(ReadStoredDataTypes(host_.StoreInMemory).size(), 27u);
  EXPECT_TRUE(ReadStoredDataTypes(other.StoreInMemory).empty());
  // The dialog now belongs to the other host, so this call has to leave it alone.
  ReleaseOptionsDialog(host_);
  ASSERT_NE(DialogInstance<TFormOptions>(), nullptr);
  EXPECT_EQ(DialogInstance<TFormOptions>()->Host(), &other);
  ReleaseOptionsDialog(other);
  EXPECT_EQ(DialogInstance<TFormOptions>(), nullptr);
  EXPECT_EQ(ReadStoredDataTypes(other.StoreInMemory).size(), 27u);
}

TEST_F(OptionsDialog, TheCreateConfigSwitchSetsThePersistenceAndShowsTheDialogStandAlone) {
  TFormOptions* f = GetFormOptions(&host_);
  bool appWindow = false;
  // Both variables start with the value that fails the check, so a step that never ran cannot pass
  // for a stand-alone dialog.
  HWND owner = form_->Handle();
  TScript script;
  script.Do([&] {
    appWindow = (GetWindowLongPtrW(f->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    owner = GetWindow(f->Handle(), GW_OWNER);
    EXPECT_EQ(f->PageControlOptions->ActivePageIndex(), TFormOptions::pgGeneral);
    ClickButton(f->ButtonOK);
  });
  // The steps run inside this call while the dialog is open. Run is not used, so there is no
  // closing Cancel and the script's own OK has to end the dialog.
  ApplyConfigCreationSwitch(host_, {true, ptPreserveThenReadOnly});
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(appWindow);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(host_.Persistence, ptPreserveThenReadOnly);
  EXPECT_EQ(host_.Applied, 1);
  // "/createdefaultconfig:" shows nothing.
  ApplyConfigCreationSwitch(host_, {false, ptDiscard});
  EXPECT_EQ(host_.Persistence, ptDiscard);
  // Still 1 from the first call: the persistence was set without a dialog and without applying
  // settings.
  EXPECT_EQ(host_.Applied, 1);
}

}  // namespace
