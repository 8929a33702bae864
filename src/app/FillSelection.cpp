/*
 * Lets the user put together a list of fill passes and writes them over the hex edit's selection.
 * passes_ holds the stored passes and the list box one row for each, in the same order, while the
 * pattern controls show a single pass, named by currentPass_ (-1 for none). Choosing another row
 * stores the controls into the pass shown before and then loads the new one. OK stores the
 * selected pass, locks the stream, adds the undo record and runs the fill, in that order.
 */
#include "app/FillSelection.h"

#include <algorithm>

#include "app/EditCommandsStrings.h"
#include "foundation/XmProgress.h"

TFormFillSelection::TFormFillSelection(TComponent* owner) : TFormByteFillingTemplate(owner) {
  SetName(L"FormFillSelection");
  SetCaption(LoadStr(SFillSelectionCaption));
  SetClientSize(444, 208);

  GroupBoxPasses = AddControl<TXmGroupBox>(this, this, L"GroupBoxPasses", 8, 8, 170, 160);
  GroupBoxPasses->SetCaption(LoadStr(SFillPasses));
  ListBoxPasses = AddControl<TListBox>(this, GroupBoxPasses, L"ListBoxPasses", 10, 20, 150, 98);
  ListBoxPasses->OnClick = [this](TObject*) { ListBoxPassesClick(); };
  ListBoxPasses->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
    if (key == VK_DELETE && shift == 0) {
      // Clearing the key marks it as handled. Only Del without a modifier deletes a pass.
      key = 0;
      ButtonDeleteClick();
    }
  };
  ButtonAdd = AddControl<TButton>(this, GroupBoxPasses, L"ButtonAdd", 10, 126, 72, 25);
  ButtonAdd->SetCaption(LoadStr(SFillAdd));
  ButtonAdd->OnClick = [this](TObject*) { ButtonAddClick(); };
  ButtonDelete = AddControl<TButton>(this, GroupBoxPasses, L"ButtonDelete", 88, 126, 72, 25);
  ButtonDelete->SetCaption(LoadStr(SCmdDelete));
  ButtonDelete->OnClick = [this](TObject*) { ButtonDeleteClick(); };

  GroupBoxFillPattern->SetBounds(186, 8, 250, 100);
  GroupBoxFillPattern->SetCaption(LoadStr(SFillPatternOfPass));
  NumEditMax->SetIntValue(0);

  GroupBoxDeletionMethod = AddControl<TXmGroupBox>(this, this, L"GroupBoxDeletionMethod", 186, 112, 250, 56);
  GroupBoxDeletionMethod->SetCaption(LoadStr(SFillPresets));
  ButtonDoDSanitizing = AddControl<TButton>(this, GroupBoxDeletionMethod, L"ButtonDoDSanitizing", 10, 21, 112, 25);
  ButtonDoDSanitizing->SetCaption(LoadStr(SFillDoD));
  ButtonDoDSanitizing->OnClick = [this](TObject*) { ButtonDoDSanitizingClick(); };
  ButtonZeroBytes = AddControl<TButton>(this, GroupBoxDeletionMethod, L"ButtonZeroBytes", 128, 21, 112, 25);
  ButtonZeroBytes->SetCaption(LoadStr(SFillZeroBytes));
  ButtonZeroBytes->OnClick = [this](TObject*) { ButtonZeroBytesClick(); };

  CheckBoxDirectWriteIrrevocably->SetBounds(8, 180, 180, 17);
  ButtonOK->SetBounds(280, 176, 75, 25);
  ButtonCancel->SetBounds(361, 176, 75, 25);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };

  // The dialog starts with one pass, and ButtonDeleteClick refuses to remove the last, so there is
  // a pass to show and to fill with. InsertPass only selects the row; the click handler loads it
  // into the controls.
  InsertPass(0, L"00", false, 0, 0);
  ListBoxPassesClick();
}

TFormFillSelection::~TFormFillSelection() {
  ForgetDialog(this);
}

// Rewrites every caption, because each carries its pass's number counted from 1 and an insertion
// or deletion shifts those behind it. Also keeps the buttons within 1 to MaxPasses passes.
void TFormFillSelection::UpdatePassList(int selected) {
  for (int i = 0; i < ListBoxPasses->Items().Count(); ++i)
    ListBoxPasses->Items().Put(i, Format(LoadStr(SFillPassItem), {i + 1}));
  ListBoxPasses->SetItemIndex(selected);
  const int n = static_cast<int>(passes_.size());
  ButtonAdd->SetEnabled(n < MaxPasses);
  ButtonDelete->SetEnabled(n > 1);
}

void TFormFillSelection::InsertPass(int index, const String& text, bool isRandom, int min, int max) {
  TPass pass;
  // Made before either list changes: if this throws, passes_ and the list box still match.
  MakePass(pass, text, isRandom, min, max);
  index = std::clamp(index, 0, static_cast<int>(passes_.size()));
  passes_.insert(passes_.begin() + index, pass);
  // An empty placeholder; UpdatePassList gives the row its caption.
  ListBoxPasses->Items().Insert(index, L"");
  // The shown pass keeps its number's meaning when one is put before it.
  if (currentPass_ >= index) ++currentPass_;
  UpdatePassList(index);
}

void TFormFillSelection::DeletePass(int index) {
  if (index < 0 || index >= static_cast<int>(passes_.size())) return;
  passes_.erase(passes_.begin() + index);
  ListBoxPasses->Items().Delete(index);
  // With the shown pass gone, -1 keeps StorePass from writing its controls into the neighbour that
  // moved up. With pass 2 shown, deleting pass 0 makes currentPass_ 1.
  if (currentPass_ == index)
    currentPass_ = -1;
  else if (currentPass_ > index)
    --currentPass_;  // still the same pass
  // Selects the pass that took the deleted one's place, or the new last one. When none is left
  // this is -1, no selection.
  UpdatePassList(std::min(index, static_cast<int>(passes_.size()) - 1));
}

void TFormFillSelection::ClearPasses() {
  // Goes backwards so that the remaining indices stay valid. The list is empty afterwards, so both
  // callers insert a pass at once.
  for (int i = static_cast<int>(passes_.size()) - 1; i >= 0; --i) DeletePass(i);
}

void TFormFillSelection::StorePass(int index) {
  // Index -1 is an ordinary case here: no pass is shown after the shown one was deleted.
  if (index < 0 || index >= static_cast<int>(passes_.size())) return;
  ReadPass(passes_[static_cast<size_t>(index)]);
}

void TFormFillSelection::ShowPass(int index) {
  if (index < 0 || index >= static_cast<int>(passes_.size())) return;
  const TPass& p = passes_[static_cast<size_t>(index)];
  TRadioButton* radio = p.IsRandom ? RadioButtonRandomBytes : RadioButtonHexValues;
  radio->SetChecked(true);
  RadioButtonClick(radio);
  EditHexValues->SetText(p.Pattern);
  NumEditMin->SetIntValue(p.RandomMin);
  NumEditMax->SetIntValue(p.RandomMax);
}

void TFormFillSelection::ListBoxPassesClick() {
  const int selected = ListBoxPasses->ItemIndex();
  // Clicking the row already shown must not reload it, which would throw away edits not yet
  // stored.
  if (selected < 0 || selected == currentPass_) return;
  try {
    // What the controls show belongs to the pass shown before.
    StorePass(currentPass_);
  } catch (...) {
    // Input that cannot be stored puts the selection back on its own pass, so that row and
    // controls still belong together.
    ListBoxPasses->SetItemIndex(currentPass_);
    throw;
  }
  ShowPass(selected);
  // Moves on only after the old pass was stored and the new one shown.
  currentPass_ = selected;
}

void TFormFillSelection::ButtonAddClick() {
  if (static_cast<int>(passes_.size()) >= MaxPasses) return;
  TPass pass;
  // The new pass starts as a copy of what the controls show, stored or not. Invalid input raises
  // here, before anything is added.
  ReadPass(pass);
  InsertPass(static_cast<int>(passes_.size()), pass.Pattern, pass.IsRandom, pass.RandomMin, pass.RandomMax);
  // InsertPass has selected the new row, so this also stores the controls into the pass shown
  // until now.
  ListBoxPassesClick();
}

void TFormFillSelection::ButtonDeleteClick() {
  const int selected = ListBoxPasses->ItemIndex();
  if (selected < 0 || passes_.size() <= 1) return;
  // If the shown pass is deleted, its unsaved input goes with it: currentPass_ becomes -1 and the
  // call below stores nothing before it shows the neighbour.
  DeletePass(selected);
  ListBoxPassesClick();
}

void TFormFillSelection::ButtonZeroBytesClick() {
  // Leaves currentPass_ at -1, so the controls' old content is dropped without being checked and
  // the new pass is loaded below.
  ClearPasses();
  InsertPass(0, L"00", false, 0, 0);
  ListBoxPassesClick();
}

void TFormFillSelection::ButtonDoDSanitizingClick() {
  ClearPasses();
  InsertPass(0, L"55", false, 0, 0);
  InsertPass(1, L"AA", false, 0, 0);
  InsertPass(2, L"", true, 0, 255);
  // Each InsertPass selects the row it added, which would leave the third pass selected; the first
  // is to be shown.
  ListBoxPasses->SetItemIndex(0);
  ListBoxPassesClick();
}

void TFormFillSelection::DoShow() {
  if (HexEdit) LowerCaseHexLetters = HexEdit->LowerCaseHexLetters();
  TFormByteFillingTemplate::DoShow();
  // The controls show the selected pass as stored (edits not stored when
  // the dialog was last cancelled are gone).
  currentPass_ = ListBoxPasses->ItemIndex();
  ShowPass(currentPass_);
  SetActiveControl(EditHexValues->Enabled() ? static_cast<TWinControl*>(EditHexValues) : ListBoxPasses);
}

void TFormFillSelection::ButtonOKClick() {
  if (!HexEdit) {
    // Without a hex edit there is nothing to fill, so the dialog closes as if cancelled.
    SetModalResult(mrCancel);
    return;
  }
  // An invalid pass raises here and stays selected.
  StorePass(ListBoxPasses->ItemIndex());
  // The fill works from its own copy, taken after the controls were stored.
  const TPasses passes = passes_;
  if (HexEdit->ReadOnly()) {
    if (HexEdit->OnTriedToModify) HexEdit->OnTriedToModify(HexEdit);
    // Ends the handler by a silent exception. The modal result stays unset, so the dialog remains
    // open.
    Abort();
  }
  TEditStream* stream = HexEdit->DataStream();
  // A refused lock has been reported; its level is released all the same.
  TStreamLock lock(stream, true, loReportInDialog);
  // Stands before the undo record and the first write, both of which need the lock.
  lock.RequireGranted();
  const int64_t first = HexEdit->SelStart();
  const int64_t count = HexEdit->SelLength();
  // The last byte is inclusive: first 10 and count 4 give 13. An empty selection gives first - 1,
  // so the caret set to last + 1 below stays at first.
  const int64_t last = first + count - 1;
  if (count > 0) {
    TUndoRecord record;
    record.Kind = ukOverwrite;
    record.Position = first;
    record.Count = count;
    // Added while the stream still holds the old bytes. One record covers the range however many
    // passes run over it.
    HexEdit->AddUndoRecord(record);
  }
  // Whatever was written, also before a cancel, is shown.
  TScopeExit repaint([this] { HexEdit->Invalidate(); });
  ProgressBase = 0;
  {
    const String caption = LoadStr(SFilling);
    // The total counts each pass in full: 3 passes over 1000 bytes make 3000. The product
    // saturates, as a huge selection times the passes could exceed Int64.
    TProgressRun progress(caption, L"", 0, SaturatingProduct(static_cast<int64_t>(passes.size()), count), true);
    FillStreamRange(stream, first, last, passes, ProgressCallback(caption));
  }
  // An exception from the fill skips these lines, so the caret is not moved and the dialog does
  // not close with OK.
  HexEdit->SetSelStart(last + 1);
  HexEdit->ScrollToCaret();
  SetModalResult(mrOk);
}

TFormFillSelection* GetFormFillSelection() {
  return GetDialog<TFormFillSelection>();
}

bool ExecuteFillSelection(TXmHexEdit* edit) { return ShowDialogFor(GetFormFillSelection(), edit); }
