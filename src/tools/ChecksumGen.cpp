/*
 * Builds the dialog in which the user picks checksum algorithms, a scope and an optional value to
 * compare with. The constructor makes one generator per algorithm, keeps it in owned_ and hangs
 * its raw pointer on the list box entry. The list box selection is the lasting record of the
 * choice: CollectSelectedGenerators turns it into generators_ before a run, and DeselectAlgorithm
 * changes it from outside. OK is available only while something is selected, and ActionOKExecute
 * tidies the comparison fields before closing.
 */
#include "tools/ChecksumGen.h"

#include "document/Document.h"
#include "tools/CustomCRCSettings.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"

using namespace tooldialogs;

TFormChecksumGen::TFormChecksumGen(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormChecksumGen");
  SetCaption(LoadStr(SChecksumGenCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(336, 348);

  LabelAvailableAlgorithms = Add<TLabel>(this, this, L"LabelAvailableAlgorithms", 8, 8, 200, 13);
  LabelAvailableAlgorithms->SetCaption(LoadStr(SChecksumGenAlgorithms));
  ListBoxAlgorithms = Add<TListBox>(this, this, L"ListBoxAlgorithms", 8, 24, 204, 236);
  ListBoxAlgorithms->SetMultiSelect(true);
  LabelAvailableAlgorithms->FocusControl = ListBoxAlgorithms;

  ButtonCustomCRC = Add<TButton>(this, this, L"ButtonCustomCRC", 220, 24, 108, 25);
  ButtonCustomCRC->SetCaption(LoadStr(SChecksumGenCustomCRC));
  ButtonCustomCRC->OnClick = [this](TObject*) { ButtonCustomCRCClick(); };

  RadioGroupScope = Add<TXmRadioGroup>(this, this, L"RadioGroupScope", 220, 58, 108, 64);
  RadioGroupScope->SetCaption(LoadStr(SChecksumGenScope));
  RadioGroupScope->Items().Add(LoadStr(SChecksumGenScopeAll));
  RadioGroupScope->Items().Add(LoadStr(SChecksumGenScopeSelected));
  RadioGroupScope->ItemsChanged();
  RadioGroupScope->SetItemIndex(0);

  CheckBoxCompareWithChecksum = Add<TCheckBox>(this, this, L"CheckBoxCompareWithChecksum", 8, 268, 320, 17);
  CheckBoxCompareWithChecksum->SetCaption(LoadStr(SChecksumGenCompare));
  CheckBoxCompareWithChecksum->OnClick = [this](TObject*) { CheckBoxCompareWithChecksumClick(); };
  EditComparativeChecksum = Add<TEdit>(this, this, L"EditComparativeChecksum", 8, 288, 320, 21);
  // Starts disabled and grey to match the unticked check box; CheckBoxCompareWithChecksumClick
  // switches both later.
  EditComparativeChecksum->SetEnabled(false);
  EditComparativeChecksum->SetColor(clBtnFace);

  ActionList = new TActionList(this);
  ActionOK = new TAction(this);
  ActionOK->SetActionList(ActionList);
  ActionOK->SetCaption(LoadStr(SMsgDlgOK));
  ActionOK->OnExecute = [this](TObject*) { ActionOKExecute(); };
  // Stops at the first selected entry; with none selected the action, and with it the OK button,
  // is disabled.
  ActionOK->OnUpdate = [this](TObject*) {
    bool any = false;
    for (int i = 0; i < ListBoxAlgorithms->Count() && !any; ++i) any = ListBoxAlgorithms->Selected(i);
    ActionOK->SetEnabled(any);
  };
  // Has to come before SetAction, as ButtonOK is null until then.
  AddOkCancel(this, 172, 318, ButtonOK, ButtonCancel);
  ButtonOK->SetAction(ActionOK);
  ListBoxAlgorithms->OnClick = [this](TObject*) { ActionOK->Update(); };
  ListBoxAlgorithms->OnDblClick = [this](TObject*) {
    // Updated first so that the Enabled test sees the current selection; a double click with
    // nothing selected then does not close the dialog.
    ActionOK->Update();
    if (ActionOK->Enabled()) ActionOK->Execute();
  };

  // owned_ takes ownership, while the list box entry only borrows the pointer. The entry's text is
  // the generator's name, which DeselectAlgorithm searches for.
  auto add = [this](TCheckNumberGenerator* g) {
    owned_.emplace_back(g);
    ListBoxAlgorithms->Items().AddObject(g->GetName(), g);
  };
  for (int width : {8, 16, 32, 64}) add(new TCheckSumGenerator(width));
  add(new TCRC16Generator);
  add(new TCRC16CCITTFalseGenerator);
  add(new TCRC32Generator);
  add(new TCRC32CGenerator);
  customCRC_ = new TCustomCRCGenerator;
  // Taken just before the entry is added, so the count is its index: eight entries precede it,
  // which gives 8. Entries inserted above it are accounted for, but the list must not be reordered
  // afterwards.
  customIndex_ = ListBoxAlgorithms->Count();
  add(customCRC_);
  add(new TSHA1Generator);
  add(new TSHA256Generator);
  add(new TSHA384Generator);
  add(new TSHA512Generator);
  add(new TMD2Generator);
  add(new TMD4Generator);
  add(new TMD5Generator);
  ActionOK->Update();
}

TFormChecksumGen::~TFormChecksumGen() {
  // owned_ is declared after generators_ and so is destroyed first; clearing here keeps
  // generators_ from holding pointers to freed generators.
  generators_.Clear();
  Forget(this);
}

void TFormChecksumGen::CollectSelectedGenerators() {
  generators_.Clear();
  for (int i = 0; i < ListBoxAlgorithms->Count(); ++i)
    if (ListBoxAlgorithms->Selected(i))
      generators_.Add(static_cast<TCheckNumberGenerator*>(ListBoxAlgorithms->Items().Objects(i)));
}

bool TFormChecksumGen::DeselectAlgorithm(const String& name) {
  const int i = ListBoxAlgorithms->Items().IndexOf(name);
  if (i < 0) return false;
  ListBoxAlgorithms->SetSelected(i, false);
  // The change comes from code and not from a click, so the OK state is brought up to date here.
  ActionOK->Update();
  return true;
}

void TFormChecksumGen::DoShow() {
  TDocument* doc = Host().ActiveDocument();
  const bool selection = doc && Host().SelectionSnapshotOf(doc).Range.Length > 0;
  // The scope is chosen anew at each showing: selected data if the active document has a
  // selection, otherwise everything, with the group disabled. Without a document the selection is
  // not queried.
  RadioGroupScope->SetItemIndex(selection ? 1 : 0);
  RadioGroupScope->SetEnabled(selection);
  ActionOK->Update();
  SetActiveControl(ListBoxAlgorithms);
  TXmForm::DoShow();
}

void TFormChecksumGen::ActionOKExecute() {
  // The order matters: a blank expected value first unticks the box, and the unticked box then
  // clears the text. A ticked box with only spaces thus ends as no comparison and an empty edit.
  if (Trim(EditComparativeChecksum->GetText()).empty()) CheckBoxCompareWithChecksum->SetChecked(false);
  if (!CheckBoxCompareWithChecksum->Checked()) EditComparativeChecksum->SetText(String());
  SetModalResult(mrOk);
}

void TFormChecksumGen::ButtonCustomCRCClick() {
  TFormCustomCRCSettings* f = GetFormCustomCRCSettings(Host());
  if (f->ShowModal() != mrOk) return;
  // Takes effect on the shared generator at once, so the new settings stay even if the checksum
  // dialog is cancelled afterwards.
  f->Settings().ApplyTo(*customCRC_);
  // The list box keeps its selections across the new text.
  const bool selected = ListBoxAlgorithms->Selected(customIndex_);
  // The name is read again after the settings change, because DeselectAlgorithm finds entries by
  // this text.
  ListBoxAlgorithms->Items().Put(customIndex_, customCRC_->GetName());
  ListBoxAlgorithms->SetSelected(customIndex_, selected);
}

void TFormChecksumGen::CheckBoxCompareWithChecksumClick() {
  const bool on = CheckBoxCompareWithChecksum->Checked();
  EditComparativeChecksum->SetEnabled(on);
  EditComparativeChecksum->SetColor(on ? clWindow : clBtnFace);
  EditComparativeChecksum->Invalidate();
  // Focus needs an existing window, and the box can be switched before the edit has one.
  if (on && EditComparativeChecksum->HandleAllocated()) EditComparativeChecksum->SetFocus();
}

TFormChecksumGen* GetFormChecksumGen(TToolsHost& host) { return Get<TFormChecksumGen>(host); }
