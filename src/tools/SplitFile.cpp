/*
 * Builds the split dialog in code, turns its controls into a TSplitJob and runs the split while
 * the dialog is still open. The form is also the split's question partner: SplitFile receives it
 * as TSplitQuestions and can ask for part names and overwriting through it. The size comes either
 * from a fixed preset or from the number and unit fields, and ApplyPreset keeps those fields in
 * step with the choice. ExecuteSplitFile shows the form, reads the outcome and frees it.
 */
#include "tools/SplitFile.h"

#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmToolFileSystem.h"

using namespace tooldialogs;

TFormSplitFile::TFormSplitFile(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormSplitFile");
  SetCaption(LoadStr(SSplitCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(420, 262);

  LabelSplitFileName = Add<TLabel>(this, this, L"LabelSplitFileName", 8, 8, 300, 13);
  LabelSplitFileName->SetCaption(LoadStr(SSplitFileLabel));
  ComboBoxSplitFileName = Add<TComboBox>(this, this, L"ComboBoxSplitFileName", 8, 24, 370, 21);
  LabelSplitFileName->FocusControl = ComboBoxSplitFileName;
  ButtonBrowseSplitFile = Add<TButton>(this, this, L"ButtonBrowseSplitFile", 384, 23, 28, 23);
  ButtonBrowseSplitFile->SetCaption(L"...");

  LabelPartialFileName = Add<TLabel>(this, this, L"LabelPartialFileName", 8, 52, 400, 13);
  LabelPartialFileName->SetCaption(LoadStr(SSplitBaseNameLabel));
  EditPartialFileName = Add<TEdit>(this, this, L"EditPartialFileName", 8, 68, 370, 21);
  LabelPartialFileName->FocusControl = EditPartialFileName;
  ButtonBrowsePartialFile = Add<TButton>(this, this, L"ButtonBrowsePartialFile", 384, 67, 28, 23);
  ButtonBrowsePartialFile->SetCaption(L"...");

  GroupBoxSize = Add<TXmGroupBox>(this, this, L"GroupBoxSize", 8, 98, 404, 52);
  GroupBoxSize->SetCaption(LoadStr(SSplitSizeGroup));
  // Its parent is the group box, so the position counts from the box's corner, while the form
  // remains the owner.
  ComboBoxMaxFileSize = Add<TComboBox>(this, GroupBoxSize, L"ComboBoxMaxFileSize", 10, 20, 200, 21);
  ComboBoxMaxFileSize->SetStyle(csDropDownList);
  // The index in this list is used directly as the index into SplitPresetBytes, with 0 for custom.
  // A new or moved entry needs the same change in that table.
  for (int id : {SSplitPresetCustom, SSplitPreset1200, SSplitPreset1440, SSplitPresetZip100, SSplitPresetZip200,
                 SSplitPresetCD650, SSplitPresetCD700})
    ComboBoxMaxFileSize->Items().Add(LoadStr(id));
  ComboBoxMaxFileSize->SetItemIndex(0);
  ComboBoxMaxFileSize->OnSelect = [this](TObject*) { ApplyPreset(); };
  EditMaxFileSize = Add<TXmNumEdit>(this, GroupBoxSize, L"EditMaxFileSize", 218, 20, 100, 21);
  EditMaxFileSize->SetValueType(vtDec);
  EditMaxFileSize->SetMinValue(0);
  EditMaxFileSize->SetMaxValue(9223372036854775807.0);
  EditMaxFileSize->SetIntValue(0);
  ComboBoxFileSizeUnit = Add<TComboBox>(this, GroupBoxSize, L"ComboBoxFileSizeUnit", 324, 20, 70, 21);
  ComboBoxFileSizeUnit->SetStyle(csDropDownList);
  // The position is the unit number itself: 0 bytes, 1 KiB, 2 MiB, 3 GiB. SplitPresetToNumber and
  // SplitPartSize work with the same numbers, so the order must not change.
  for (int id : {SUnitBytes, SUnitKiB, SUnitMiB, SUnitGiB}) ComboBoxFileSizeUnit->Items().Add(LoadStr(id));
  ComboBoxFileSizeUnit->SetItemIndex(1);

  RadioGroupNaming = Add<TXmRadioGroup>(this, this, L"RadioGroupNaming", 8, 158, 404, 62);
  RadioGroupNaming->SetCaption(LoadStr(SSplitNamingGroup));
  RadioGroupNaming->Items().Add(LoadStr(SSplitNumberConsecutively));
  RadioGroupNaming->Items().Add(LoadStr(SSplitPromptForName));
  RadioGroupNaming->ItemsChanged();
  RadioGroupNaming->SetItemIndex(0);

  AddOkCancel(this, 256, 230, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };

  OpenDialog = new TOpenDialog(this);
  OpenDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDialog->Options |= ofFileMustExist;
  SaveDialog = new TSaveDialog(this);
  SaveDialog->Title = LoadStr(SSplitPrefixDialogTitle);
  SaveDialog->Filter = LoadStr(SAllFilesFilter);
  // The name chosen here is only the base for the names of the parts, so a prompt about that very
  // file would be beside the point.
  SaveDialog->Options &= ~ofOverwritePrompt;
  // The split asks about existing parts itself.
  PartDialog = new TSaveDialog(this);
  PartDialog->Filter = LoadStr(SAllFilesFilter);
  PartDialog->Options &= ~ofOverwritePrompt;

  ButtonBrowseSplitFile->OnClick = [this](TObject*) {
    OpenDialog->FileName = ComboBoxSplitFileName->GetText();
    if (OpenDialog->Execute()) ComboBoxSplitFileName->SetText(OpenDialog->FileName);
  };
  ButtonBrowsePartialFile->OnClick = [this](TObject*) {
    SaveDialog->FileName = EditPartialFileName->GetText();
    if (SaveDialog->Execute()) EditPartialFileName->SetText(SaveDialog->FileName);
  };
  EditPartialFileName->OnChange = [this](TObject*) { ApplyPreset(); };

  auto* drop = new TXmDropFiles(this);
  drop->SetTarget(this);
  // Dropping several files takes the first and ignores the rest; an empty list leaves the text
  // alone.
  drop->OnDropFiles = [this](TObject*, const std::vector<String>& files, int, int) {
    if (!files.empty()) ComboBoxSplitFileName->SetText(files.front());
  };
  // Setting an item index from code does not fire OnSelect, so the fields are brought into line
  // with the initial choice here.
  ApplyPreset();
}

TFormSplitFile::~TFormSplitFile() { Forget(this); }

void TFormSplitFile::DoShow() {
  // The list has to be filled before the active document can be selected in it.
  FillDocumentList(ComboBoxSplitFileName, false, true, FileBackedKindsSet);
  if (TToolsHost* host = ToolsHost()) {
    SelectDocumentInList(ComboBoxSplitFileName, host->ActiveDocument());
    EditMaxFileSize->SetValueFormatting(host->LowerCaseHexLetters() ? vfLowerCaseChars : vfUpperCaseChars);
  }
  SetActiveControl(ComboBoxSplitFileName);
  TXmForm::DoShow();
}

// No selection (index -1) counts as custom. With index 2, for example, SplitPresetBytes[2] is
// broken into a number and a unit for the two fields, which are then locked.
void TFormSplitFile::ApplyPreset() {
  const int preset = std::max(ComboBoxMaxFileSize->ItemIndex(), 0);
  const bool custom = preset == 0;
  EditMaxFileSize->SetEnabled(custom);
  ComboBoxFileSizeUnit->SetEnabled(custom);
  if (custom) return;
  int64_t number;
  int unit;
  SplitPresetToNumber(SplitPresetBytes[preset], number, unit);
  EditMaxFileSize->SetIntValue(number);
  ComboBoxFileSizeUnit->SetItemIndex(unit);
}

// A preset returns its byte count straight from the table, independent of what the locked fields
// display. For custom, 5 KiB is passed on as the number 5 and unit 1.
int64_t TFormSplitFile::PartSize() {
  const int preset = std::max(ComboBoxMaxFileSize->ItemIndex(), 0);
  if (preset > 0) return SplitPresetBytes[preset];
  return SplitPartSize(EditMaxFileSize->GetIntValue(), std::max(ComboBoxFileSizeUnit->ItemIndex(), 0));
}

// On entry name holds the proposal shown in the dialog, on success the user's choice. Cancelling
// returns false and leaves it unchanged.
bool TFormSplitFile::AskPartName(int64_t number, String& name) {
  PartDialog->Title = Format(LoadStr(SSplitPartDialogTitle), {number});
  PartDialog->FileName = name;
  if (!PartDialog->Execute(Handle())) return false;
  name = PartDialog->FileName;
  return true;
}

TOverwriteAnswer TFormSplitFile::AskOverwrite(const String& name) {
  const int answer = MessageDlg(Format(LoadStr(SSplitOverwrite), {name}), mtConfirmation,
                                MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbCancel) | MsgBtn(mbYesToAll));
  switch (answer) {
    case mrYes: return TOverwriteAnswer::Yes;
    case mrNo: return TOverwriteAnswer::No;
    case mrYesToAll: return TOverwriteAnswer::YesToAll;
    // Closing the box without choosing a button also ends up here and counts as cancel.
    default: return TOverwriteAnswer::Cancel;
  }
}

// Runs the whole split inside the click. A failed or cancelled split leaves the result at mrNone,
// so the dialog stays open with its entries and the user can try again.
void TFormSplitFile::ButtonOKClick() {
  // The dialog closes only when every part was written.
  SetModalResult(mrNone);
  TSplitJob job;
  // Blanks around a typed name would otherwise become part of the path.
  job.FileName = Trim(ComboBoxSplitFileName->GetText());
  job.BaseName = Trim(EditPartialFileName->GetText());
  job.PartSize = PartSize();
  job.PromptForName = RadioGroupNaming->ItemIndex() == 1;
  // Taken at the moment of the click, so the job knows the files that are open now.
  job.OpenDocumentFiles = OpenDocumentFiles();
  TWinToolFileSystem fs;
  if (SplitFile(fs, job, *this)) SetModalResult(mrOk);
}

TFormSplitFile* FormSplitFileInstance() { return Instance<TFormSplitFile>(); }

bool ExecuteSplitFile() {
  TFormSplitFile* f = Get<TFormSplitFile>();
  // Only a successful SplitFile sets mrOk, so this is true for a finished split and false for a
  // cancelled dialog. It is stored before Free, since the form is gone afterwards.
  const bool ok = f->ShowModal() == mrOk;
  f->Free();
  return ok;
}
