/*
 * Inserts a run of bytes in two stages: the stream is first widened at the selection start, then
 * the gap is filled from the pass read off the controls. Everything that can refuse (bad input, a
 * read-only edit, a declined resize, the lock) comes before the first change. Scope guards undo
 * the temporary states on each exit, so the order in which they are declared matters. Only a
 * completed fill sets mrOk.
 */
#include "app/InsertBytes.h"

#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"
#include "foundation/XmProgress.h"

TFormInsertBytes::TFormInsertBytes(TComponent* owner) : TFormByteFillingTemplate(owner) {
  SetName(L"FormInsertBytes");
  SetCaption(LoadStr(SInsertBytesCaption));
  SetClientSize(386, 178);

  LabelByteCount = AddControl<TLabel>(this, this, L"LabelByteCount", 8, 11, 70, 13);
  LabelByteCount->SetCaption(LoadStr(SInsertByteCount));
  NumEditByteCount = AddOffsetEdit(this, this, L"NumEditByteCount", 80, 8, 178, 0);
  LabelByteCount->FocusControl = NumEditByteCount;

  GroupBoxNumberFormat = new TNumberFormatGroup(this, this, 8, 38, 112, 100);
  GroupBoxNumberFormat->Edits = {NumEditByteCount};

  GroupBoxFillPattern->SetBounds(128, 38, 250, 100);
  GroupBoxFillPattern->SetCaption(LoadStr(SInsertFillPattern));
  EditHexValues->SetText(L"00");
  NumEditMax->SetIntValue(0);

  CheckBoxDirectWriteIrrevocably->SetBounds(8, 150, 120, 17);
  ButtonOK->SetBounds(222, 146, 75, 25);
  ButtonCancel->SetBounds(303, 146, 75, 25);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
}

TFormInsertBytes::~TFormInsertBytes() {
  ForgetDialog(this);
}

void TFormInsertBytes::DoShow() {
  // Set ahead of the inherited DoShow so that it already runs with the edit's letter case.
  if (HexEdit) LowerCaseHexLetters = HexEdit->LowerCaseHexLetters();
  TFormByteFillingTemplate::DoShow();
  if (HexEdit) {
    GroupBoxNumberFormat->SetLowerCaseHexLetters(HexEdit->LowerCaseHexLetters());
    GroupBoxNumberFormat->SetBase(HexEdit->OffsetBase());
  }
  SetActiveControl(NumEditByteCount);
  NumEditByteCount->SelectAll();
}

void TFormInsertBytes::ButtonOKClick() {
  if (!HexEdit) {
    SetModalResult(mrCancel);
    return;
  }
  // An invalid pattern, range or count raises here; the dialog stays.
  ReadPass(pass_);
  const int64_t count = NumEditByteCount->GetIntValue();
  TEditStream* stream = HexEdit->DataStream();
  CheckInsertByteCount(count, stream->GetSize(), GroupBoxNumberFormat->Base(), HexEdit->LowerCaseHexLetters());
  // A fixed-size stream aborts without notice; only a read-only edit also fires OnTriedToModify.
  // Neither sets a modal result.
  if (HexEdit->ReadOnly() || !HexEdit->AllowStreamResize()) {
    if (HexEdit->ReadOnly() && HexEdit->OnTriedToModify) HexEdit->OnTriedToModify(HexEdit);
    Abort();
  }
  if (!HexEdit->ConfirmStreamResize()) return;

  // Released in this order on every way out: progress, undo group, lock,
  // confirmed resize.
  HexEdit->BeginConfirmedResize();
  TScopeExit endResize([this] { HexEdit->EndConfirmedResize(); });
  TStreamLock lock(stream, true, loReportInDialog);
  lock.RequireGranted();
  const int64_t first = HexEdit->SelStart();
  // Inclusive end: with first 16 and count 4, last is 19 and the caret ends up at 20.
  const int64_t last = first + count - 1;  // exact: count <= Int64 max - size
  bool group = false;
  TScopeExit closeGroup([&] {
    if (group) HexEdit->EndUndoGroup();
  });
  if (HexEdit->SelLength() > 0) {
    // The new bytes take the selection's place: one undo step for both.
    HexEdit->BeginUndoGroup(first, HexEdit->SelLength(), 0);
    // Set only once the group has been opened, so closeGroup never ends a group that this method
    // didn't begin.
    group = true;
    HexEdit->DeleteSelection();
    if (HexEdit->SelLength() > 0) Abort();  // the deletion was refused
  }

  TUndoStack* undo = HexEdit->UndoStack();
  // Both marks are taken after the selection is deleted, so the cleanup below pops only what was
  // added for the insertion and keeps the deletion's records.
  const int undoBefore = undo->Count();
  const int64_t sizeBefore = stream->GetSize();
  TUndoRecord record;
  // The record names the action that undo performs: taking out count bytes at first reverses the
  // insertion.
  record.Kind = ukDelete;
  record.Position = first;
  record.Count = count;
  HexEdit->AddUndoRecord(record);
  const String caption = LoadStr(SInsertingBytes);
  TProgressRun progress(caption, L"", 0, count, true);
  try {
    stream->SetPosition(first);
    stream->ReserveBytes(true, count);
  } catch (...) {
    // Undo must never delete bytes that were not inserted.
    if (stream->GetSize() == sizeBefore)
      while (undo->Count() > undoBefore) TUndoStack::FreeRecord(undo->Pop());
    throw;
  }
  // From here the view shows the new size, also after a cancel.
  bool laidOut = false;
  // Runs when the fill throws: the reserved bytes are already in the stream, so the metrics must
  // be recomputed even though the dialog doesn't finish.
  TScopeExit layout([&] {
    if (!laidOut) {
      HexEdit->UpdateMetrics(false);
      HexEdit->Invalidate();
    }
  });
  ProgressBase = 0;
  FillStreamRange(stream, first, last, {pass_}, ProgressCallback(caption));
  HexEdit->UpdateMetrics(false);
  laidOut = true;
  HexEdit->SetSelStart(last + 1);
  HexEdit->ScrollToCaret();
  HexEdit->Invalidate();
  SetModalResult(mrOk);
}

TFormInsertBytes* GetFormInsertBytes() {
  return GetDialog<TFormInsertBytes>();
}

bool ExecuteInsertBytes(TXmHexEdit* edit) { return ShowDialogFor(GetFormInsertBytes(), edit); }
