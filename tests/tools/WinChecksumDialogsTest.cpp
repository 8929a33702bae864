// The custom CRC dialog, the checksum dialog and the checksum panel on a
// stand-in main window: settings kept, the width rule, the scope, the
// expected value, match images, copy, delete, and a cancelled run.
#include "ToolsDialogsFixture.h"

#include "tools/ChecksumGen.h"
#include "tools/ChecksumPanel.h"
#include "tools/CustomCRCSettings.h"

using namespace toolsdialogstest;

namespace {

// Settings store held in memory. Both maps are keyed by the value's name alone and the first
// argument is ignored, so one name used under two sections would share a single entry. Tests fill
// the maps before a dialog reads them and look into them after it has written.
class TMemoryCRCStore : public TCustomCRCSettingsStore {
 public:
  // An absent name gives the caller's default, so an entry a test leaves out tests that default.
  // Looking it up with find, not with the index operator, keeps a read from adding an entry to the
  // map.
  int64_t ReadInt64Def(const String&, const String& name, int64_t def) override {
    auto it = ints.find(name);
    return it == ints.end() ? def : it->second;
  }
  bool ReadBoolDef(const String&, const String& name, bool def) override {
    auto it = bools.find(name);
    return it == bools.end() ? def : it->second;
  }
  void WriteInt64(const String&, const String& name, int64_t value) override { ints[name] = value; }
  void WriteBool(const String&, const String& name, bool value) override { bools[name] = value; }
  std::map<String, int64_t> ints;
  std::map<String, bool> bools;
};

// Leaves exactly the given names selected, whatever an earlier round selected. Each name must
// equal the text of a list item, as the index is passed on unchecked. The closing Update brings
// the state of the OK action in line with the selection at once, so that a script can click the
// button in its next step.
void SelectAlgorithms(TFormChecksumGen* f, std::initializer_list<const wchar_t*> names) {
  for (int i = 0; i < f->ListBoxAlgorithms->Count(); ++i) f->ListBoxAlgorithms->SetSelected(i, false);
  for (const wchar_t* n : names) f->ListBoxAlgorithms->SetSelected(f->ListBoxAlgorithms->Items().IndexOf(n), true);
  f->ActionOK->Update();
}

// Repeats the digits 1 to 9: Digits(9) is 123456789, and the tenth character is 1 again because 9
// % 9 is 0.
std::string Digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('1' + i % 9);
  return s;
}

class ChecksumDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store must be in place before the dialogs are made, because the custom CRC dialog loads
    // its values from it.
    SetCustomCRCSettingsStore(&store_);
    // A fresh dialog pair for every test, reading this test's store.
    delete GetFormChecksumGen();
    delete GetFormCustomCRCSettings();
  }
  void TearDown() override {
    // The dialogs go while the store is still installed, since the custom CRC dialog writes its
    // values when it is destroyed. Only then is the pointer reset, so that it does not outlive
    // store_.
    delete GetFormChecksumGen();
    delete GetFormCustomCRCSettings();
    SetCustomCRCSettingsStore(nullptr);
  }
  TMemoryCRCStore store_;
  TTestHost host_;
  TExceptionCatcher catcher_;
};

}  // namespace

TEST_F(ChecksumDialogs, CustomCRCSettingsAreLoadedAndSavedAndFollowTheWidth) {
  // ReflectOutput is left out on purpose: its check box must then show the default, unchecked.
  // Assigning whole maps also drops whatever an earlier dialog wrote into the store.
  store_.ints = {{L"BitWidth", 16}, {L"Polynom", 0x1021}, {L"InitialValue", 0xFFFF}, {L"FinalXORValue", 1}};
  store_.bools = {{L"ReflectInput", true}};
  // The next get has to build a new dialog, as the values are read when it is made. The item index
  // is the width divided by 8, less 1: 16 gives 1, and the 1021 in the edit is hexadecimal.
  delete GetFormCustomCRCSettings();
  TFormCustomCRCSettings* f = GetFormCustomCRCSettings();
  EXPECT_EQ(f->RadioGroupBitWidth->ItemIndex(), 1);
  EXPECT_EQ(f->NumEditPolynomial->GetText(), L"1021");
  EXPECT_TRUE(f->CheckBoxReflectInput->Checked());
  EXPECT_FALSE(f->CheckBoxReflectOutput->Checked());
  // Width 32, a 32-bit polynomial, then width 8: the polynomial becomes 0
  // and the edit is limited to FF.
  f->RadioGroupBitWidth->SetItemIndex(3);
  // The new width is applied by a direct call here and by the group's click further down, so both
  // ways are covered.
  f->ApplyWidth();
  f->NumEditPolynomial->SetIntValue(0x04C11DB7);
  f->RadioGroupBitWidth->SetItemIndex(0);
  f->RadioGroupBitWidth->Click();
  // A value too wide for the new width becomes 0 and is not cut to its low byte, which would have
  // left B7.
  EXPECT_EQ(f->NumEditPolynomial->GetIntValue(), 0);
  EXPECT_EQ(f->NumEditPolynomial->MaxValue(), 255.0);
  EXPECT_EQ(f->NumEditOutputXOR->GetIntValue(), 1);  // within 8 bits: kept
  EXPECT_EQ(f->NumEditInitialValue->GetIntValue(), 0);  // FFFF is not
  host_.LowerCase = true;
  f->RadioGroupBitWidth->SetItemIndex(2);
  f->NumEditPolynomial->SetIntValue(0xABCDEF);
  TScript script;
  String shown;
  // Queued before ShowModal, which does not return until the dialog closes. The step reads the
  // text while the dialog is up and then ends it.
  script.Do([&] {
    shown = f->NumEditPolynomial->GetText();
    f->SetModalResult(mrCancel);
  });
  f->ShowModal();
  EXPECT_EQ(shown, L"abcdef");
  delete f;  // the values are kept when the dialog goes
  // Closing with mrCancel did not take back the width and polynomial, which were set before the
  // dialog was shown.
  EXPECT_EQ(store_.ints[L"BitWidth"], 24);
  EXPECT_EQ(store_.ints[L"Polynom"], 0xABCDEF);
  EXPECT_EQ(store_.ints[L"FinalXORValue"], 1);
  EXPECT_TRUE(store_.bools[L"ReflectInput"]);
}

// Other tests pick algorithms by these exact names and expect results in this order, so a renamed
// or moved entry shows up here first.
TEST_F(ChecksumDialogs, TheDialogListsSixteenAlgorithmsAndCollectsTheSelectedInOrder) {
  TFormChecksumGen* f = GetFormChecksumGen();
  std::vector<String> names;
  for (int i = 0; i < f->ListBoxAlgorithms->Count(); ++i) names.push_back(f->ListBoxAlgorithms->Items()[i]);
  EXPECT_EQ(names, (std::vector<String>{L"Checksum-8", L"Checksum-16", L"Checksum-32", L"Checksum-64", L"CRC-16",
                                        L"CRC-16/CCITT-FALSE", L"CRC-32", L"CRC-32C", L"Custom CRC (32-bit)",
                                        L"SHA-1", L"SHA-256", L"SHA-384", L"SHA-512", L"MD-2", L"MD-4", L"MD-5"}));
  // The dialog is not shown in this test, so its window is made by hand before the selection is
  // touched.
  f->HandleNeeded();
  // Named in reverse on purpose: the generators must come out in the order of the list, not in
  // that of the request.
  SelectAlgorithms(f, {L"MD-5", L"CRC-32"});
  f->CollectSelectedGenerators();
  ASSERT_EQ(f->Generators().GetCount(), 2);
  EXPECT_EQ(f->Generators()[0]->GetName(), L"CRC-32");
  EXPECT_EQ(f->Generators()[1]->GetName(), L"MD-5");
  // The result tells whether the name was found in the list. Collecting again replaces the earlier
  // generators, so one is left and not three.
  EXPECT_TRUE(f->DeselectAlgorithm(L"CRC-32"));
  EXPECT_FALSE(f->DeselectAlgorithm(L"CRC-99"));
  f->CollectSelectedGenerators();
  EXPECT_EQ(f->Generators().GetCount(), 1);
}

TEST_F(ChecksumDialogs, ScopeFollowsTheSelectionAndBlanksClearTheComparison) {
  TDocument* doc = host_.AddDocument(L"doc", Digits(100));
  host_.Activate(doc);
  TFormChecksumGen* f = GetFormChecksumGen();
  f->HandleNeeded();
  struct TSeen {
    int Scope;
    bool ScopeEnabled, OkEnabled;
  } seen{};
  // The first round has only a caret at 10, the second a selection of five bytes. Only with a
  // selection is the scope group enabled and preset to index 1.
  for (bool selection : {false, true}) {
    host_.Edit(doc)->SetSelStart(10);
    if (selection) host_.Edit(doc)->SetSelLength(5);
    TScript script;
    script.Do([&] {
      // Taken before anything is selected, because SelectAlgorithms updates the OK action and
      // would hide its first state.
      seen = {f->RadioGroupScope->ItemIndex(), f->RadioGroupScope->Enabled(), f->ActionOK->Enabled()};
      SelectAlgorithms(f, {L"CRC-32"});
      f->CheckBoxCompareWithChecksum->SetChecked(true);
      f->CheckBoxCompareWithChecksumClick();
      f->EditComparativeChecksum->SetText(L"  \t ");
      ClickButton(f->ButtonOK);
    });
    // Clears what the round before left selected; otherwise OK would already be enabled when the
    // second dialog opens.
    SelectAlgorithms(f, {});
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(seen.Scope, selection ? 1 : 0);
    EXPECT_EQ(seen.ScopeEnabled, selection);
    EXPECT_FALSE(seen.OkEnabled);  // nothing selected yet
    EXPECT_FALSE(f->CheckBoxCompareWithChecksum->Checked());
    EXPECT_EQ(f->EditComparativeChecksum->GetText(), L"");
  }
  // A double click in the list acts as OK.
  TScript script;
  // Sends the form the notification that the list box would send its parent; the list is
  // identified by its handle, not by the control number 0. OK is accepted because CRC-32 is still
  // selected from the last round.
  script.Do([&] { SendMessageW(f->Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), reinterpret_cast<LPARAM>(f->ListBoxAlgorithms->Handle())); });
  EXPECT_EQ(f->ShowModal(), mrOk);
}

TEST_F(ChecksumDialogs, ConfirmingTheCustomCRCRenamesItsItemAndCancelChangesNothing) {
  TFormChecksumGen* f = GetFormChecksumGen();
  f->HandleNeeded();
  // Looked up once, as the confirmed dialog changes the item's text and the old name would no
  // longer be found.
  const int custom = f->ListBoxAlgorithms->Items().IndexOf(L"Custom CRC (32-bit)");
  ASSERT_GE(custom, 0);
  // A Win32 list box cannot change the text of an item in place: it has to be deleted and
  // inserted, which loses its selection. The loop therefore checks that the item stays selected.
  f->ListBoxAlgorithms->SetSelected(custom, true);
  TFormCustomCRCSettings* crc = GetFormCustomCRCSettings();
  // Cancel comes first, so that the name is compared while the 32-bit settings are still in force.
  for (bool ok : {false, true}) {
    TScript script;
    script.Do([&] {
      // A real click on the second button, 16 bits. The width goes first because changing it
      // zeroes values that do not fit and sets the limit of the edits.
      SendMessageW(crc->RadioGroupBitWidth->Buttons(1)->Handle(), BM_CLICK, 0, 0);
      crc->NumEditPolynomial->SetIntValue(0x1021);
      crc->NumEditOutputXOR->SetIntValue(1);
      crc->CheckBoxReflectInput->SetChecked(true);
      ClickButton(ok ? crc->ButtonOK : crc->ButtonCancel);
    });
    f->ButtonCustomCRCClick();
    EXPECT_EQ(f->ListBoxAlgorithms->Items()[custom], ok ? L"Custom CRC (16-bit)" : L"Custom CRC (32-bit)");
    EXPECT_TRUE(f->ListBoxAlgorithms->Selected(custom));
  }
  // The XOR before the output reflection: 1184 over the nine digits.
  TCustomCRCGenerator* g = f->CustomCRC();
  // Fed by hand without a document. With reflected input the remainder over the nine digits is
  // 2189; XOR with 1 gives 2188, and reversing its 16 bits gives 1184. Reversing first and
  // applying the XOR afterwards would give 9185.
  g->Initialize(nullptr, 9);
  g->Update("123456789", 9);
  g->Finalize();
  EXPECT_EQ(g->GetResultHex(), L"1184");
}

TEST_F(ChecksumDialogs, ThePanelListsResultsWithMatchImagesAndCopiesThem) {
  const std::string data = Digits(5 * 1000 * 1000);
  TDocument* doc = host_.AddDocument(L"five.bin", data);
  host_.Activate(doc);
  auto* form = new TForm(Application);
  form->SetBounds(100, 100, 640, 260);
  // Owned by the form and placed in it, so deleting the form at the end of the test frees the
  // panel too.
  auto* panel = new TChecksumPanel(form, form);
  panel->SetAlign(alClient);
  form->Show();
  TFormChecksumGen* f = GetFormChecksumGen();
  // SHA-256 of the 5 MB, typed in lower case with blanks between the pairs.
  const String sha = L"77 20 46 c7 ed db 52 73 7d 75 6e 43 2f d3 74 d7 a1 58 da 55 6a 5b a1 b6 84 f0 dc 55 39 73 4c 71";
  TScript script;
  // Must be queued before AnalyseChecksum, which shows the dialog and waits for it. Checking the
  // box by code is followed by its click handler, called by hand.
  script.Do([&] {
    SelectAlgorithms(f, {L"CRC-32", L"SHA-256", L"MD-5"});
    f->CheckBoxCompareWithChecksum->SetChecked(true);
    f->CheckBoxCompareWithChecksumClick();
    f->EditComparativeChecksum->SetText(sha);
    ClickButton(f->ButtonOK);
  });
  ASSERT_TRUE(panel->AnalyseChecksum());
  const auto& rows = panel->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Name, L"CRC-32");
  // The one expected value is compared with every result, so the algorithms it was not meant for
  // show as differing.
  EXPECT_EQ(rows[0].Image, ciDiffers);
  EXPECT_EQ(rows[1].Image, ciMatch) << StringToUtf8(rows[1].Result);
  EXPECT_EQ(rows[2].Image, ciDiffers);
  EXPECT_EQ(panel->ListViewChecksums->Items().Count(), 3);
  EXPECT_EQ(panel->ListViewChecksums->Items()[1]->ImageIndex, ciMatch);
  // The list window draws from the panel's images.
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(panel->ListViewChecksums->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
            panel->ChecksumsImageList->Handle());
  EXPECT_EQ(panel->ListViewChecksums->Items()[1]->SubItems().Get(0), L"SHA-256");
  EXPECT_TRUE(panel->EditExpectedChecksumResult->Visible());
  // Blanks and letter case are ignored only in the comparison; the edit keeps the text as typed.
  EXPECT_EQ(panel->EditExpectedChecksumResult->GetText(), sha);
  EXPECT_LT(panel->ListViewChecksums->Top() + panel->ListViewChecksums->Height(),
            panel->EditExpectedChecksumResult->Top());
  Settle();
  SaveScreenshot(form->Handle(), L"ChecksumPanel");

  // Rows 0 and 2 without the one between them: the copy must follow the selection, with a line
  // break between the results and none after the last.
  panel->ListViewChecksums->Items()[0]->SetSelected(true);
  panel->ListViewChecksums->Items()[2]->SetSelected(true);
  panel->CopySelected();
  EXPECT_EQ(ClipboardUnicodeText(), rows[0].Result + L"\r\n" + rows[2].Result);
  panel->CopySelectedWithDetails();
  EXPECT_EQ(ClipboardUnicodeText(), L"CRC-32 (Ethernet and PKZIP): " + rows[0].Result + L"\r\nMD-5: " + rows[2].Result);

  // Deleting a row deselects its algorithm: a refresh does not bring it back.
  panel->ListViewChecksums->Items()[2]->SetSelected(false);
  panel->DeleteSelected();
  EXPECT_EQ(panel->Rows().size(), 2u);
  // Calculates again without the dialog, from the algorithms still selected there.
  panel->Refresh();
  ASSERT_EQ(panel->Rows().size(), 2u);
  EXPECT_EQ(panel->Rows()[0].Name, L"SHA-256");
  delete form;
}

TEST_F(ChecksumDialogs, SelectedDataWithoutASelectionCoversTheWholeDocumentInTheDocumentsLetterCase) {
  TDocument* doc = host_.AddDocument(L"nine", "123456789");
  host_.Activate(doc);
  TForm form(nullptr);
  // Declared after the form, so it is destroyed before its parent.
  TChecksumPanel panel(nullptr, &form);
  TFormChecksumGen* f = GetFormChecksumGen();
  host_.Edit(doc)->SetSelStart(2);
  // Three bytes from offset 2, the digits 345. CBF43926 is the CRC-32 of all nine digits, so the
  // first result must differ from it.
  host_.Edit(doc)->SetSelLength(3);
  TScript script;
  script.Do([&] {
    SelectAlgorithms(f, {L"CRC-32"});
    ClickButton(f->ButtonOK);
  });
  ASSERT_TRUE(panel.AnalyseChecksum());
  ASSERT_TRUE(f->ScopeSelectedData());
  EXPECT_NE(panel.Rows()[0].Result, L"CBF43926");  // the three selected bytes
  host_.Edit(doc)->SetSelStart(0);  // no selection now
  host_.Edit(doc)->SetLowerCaseHexLetters(true);
  // The scope still says selected data, but nothing is selected, so all nine bytes are read. The
  // letter case is taken anew from the edit control.
  panel.Refresh();
  EXPECT_EQ(panel.Rows()[0].Result, L"cbf43926");
  // The chosen document goes: its results go with it.
  panel.DocumentClosed(doc);
  EXPECT_TRUE(panel.Rows().empty());
  EXPECT_EQ(panel.ListViewChecksums->Items().Count(), 0);
}

TEST_F(ChecksumDialogs, ACancelledRunListsNothing) {
  TDocument* doc = host_.AddDocument(L"big", std::string(1 << 20, 'z'));
  host_.Activate(doc);
  TForm form(nullptr);
  TChecksumPanel panel(nullptr, &form);
  TFormChecksumGen* f = GetFormChecksumGen();
  TScript script;
  script.Do([&] {
    SelectAlgorithms(f, {L"CRC-32", L"SHA-1"});
    f->CheckBoxCompareWithChecksum->SetChecked(true);
    f->CheckBoxCompareWithChecksumClick();
    f->EditComparativeChecksum->SetText(L"00000000");
    ClickButton(f->ButtonOK);
  });
  TScriptedProgress progress;
  // The second position update answers with a cancel, in the middle of the run.
  progress.CancelAt = 2;
  // Declared after the handler, so the global pointer is reset before the handler is destroyed.
  TProgressScope scope(&progress);
  // True although the run was cancelled: a true result does not promise any rows.
  ASSERT_TRUE(panel.AnalyseChecksum());
  EXPECT_TRUE(panel.Rows().empty());
  EXPECT_EQ(panel.ListViewChecksums->Items().Count(), 0);
  EXPECT_EQ(progress.Closes, 1);
}
