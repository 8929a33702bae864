/*
 * Runs the modal sector-size dialog on a history and a default size that belong to the caller.
 * ExecuteSectorSize lends both to the form by pointer, DoShow fills the combo box from them, OK
 * stores the accepted size, and DoClose writes the history back. The list in shown_ and the combo
 * box's items must stay in the same order, because an index into one is used for the other.
 */
#include "app/SectorSize.h"

#include "app/EditCommandsStrings.h"

TFormSectorSize::TFormSectorSize(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormSectorSize");
  SetCaption(LoadStr(SCmdSectorSize));
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;
  SetClientSize(260, 94);

  LabelSectorSize = AddControl<TLabel>(this, this, L"LabelSectorSize", 8, 8, 244, 13);
  LabelSectorSize->SetCaption(LoadStr(SSectorSizePrompt));
  ComboBoxSectorSize = AddControl<TComboBox>(this, this, L"ComboBoxSectorSize", 8, 26, 244, 21);
  ComboBoxSectorSize->DropDownCount = 12;
  LabelSectorSize->FocusControl = ComboBoxSectorSize;

  AddOkCancelButtons(this, 96, 62, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
}

TFormSectorSize::~TFormSectorSize() {
  ForgetDialog(this);
}

void TFormSectorSize::DoShow() {
  TSectorSizeHistory stored;
  if (History) stored.Items = *History;
  shown_ = TSectorSizeHistory::ForShowing(stored);
  ComboBoxSectorSize->Items().Clear();
  for (const TSectorSizeHistoryEntry& e : shown_.Items) ComboBoxSectorSize->Items().Add(e.Text);
  // The index comes from shown_ and fits the combo box since the items were just added in that
  // order; -1 selects nothing.
  ComboBoxSectorSize->SetItemIndex(DefaultSectorSize ? shown_.LastIndexOfSize(*DefaultSectorSize) : -1);
  SetActiveControl(ComboBoxSectorSize);
  TXmForm::DoShow();
}

// Parses before storing anything, so a refused text leaves the default size, the list and the last
// accepted size as they were.
void TFormSectorSize::ButtonOKClick() {
  const String text = Trim(ComboBoxSectorSize->GetText());
  // "0", "abc" or a size past 32 bits raise here; the dialog stays.
  const int32_t size = ParseSectorSize(text);
  SelectedSectorSize = size;
  if (DefaultSectorSize) *DefaultSectorSize = size;
  // A new text goes to the end of both lists, which keeps their indexes equal; sorting waits until
  // DoClose.
  if (shown_.IndexOfText(text) < 0) {
    shown_.Items.push_back({text, size, true});
    ComboBoxSectorSize->Items().Add(text);
  }
  SetModalResult(mrOk);
}

void TFormSectorSize::DoClose(TCloseAction& action) {
  TXmForm::DoClose(action);
  if (History) {
    // Sorts a copy, as sorting shown_ itself would break its match with the combo box's items.
    TSectorSizeHistory h = shown_;
    h.Sort();
    *History = h.Items;
  }
}

TFormSectorSize* GetFormSectorSize() {
  return GetDialog<TFormSectorSize>();
}

bool ExecuteSectorSize(std::vector<TSectorSizeHistoryEntry>& history, int& defaultSectorSize) {
  TFormSectorSize* form = GetFormSectorSize();
  form->History = &history;
  form->DefaultSectorSize = &defaultSectorSize;
  // The pointers refer to the caller's variables, so the destructor clears them even when
  // ShowModal leaves by an exception.
  struct TReset {
    TFormSectorSize* Form;
    ~TReset() {
      Form->History = nullptr;
      Form->DefaultSectorSize = nullptr;
    }
  } reset{form};
  return form->ShowModal() == mrOk;
}
