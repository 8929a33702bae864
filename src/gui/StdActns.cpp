/*
 * Carries out the standard edit actions by sending the target edit control the matching clipboard
 * or clear message, or by calling its SelectAll.
 */
#include "gui/StdActns.h"

#include "gui/StdCtrls.h"

namespace {
void SendToEdit(TObject* target, UINT message) {
  // A target that is not an edit control is passed over silently, as in TEditSelectAll.
  if (auto* edit = dynamic_cast<TCustomEdit*>(target)) edit->Perform(message, 0, 0);
}
}  // namespace

bool TEditAction::HandlesTarget(TObject* target) { return dynamic_cast<TCustomEdit*>(target) != nullptr; }

void TEditCut::ExecuteTarget(TObject* target) { SendToEdit(target, WM_CUT); }

void TEditCopy::ExecuteTarget(TObject* target) { SendToEdit(target, WM_COPY); }

void TEditPaste::ExecuteTarget(TObject* target) { SendToEdit(target, WM_PASTE); }

void TEditSelectAll::ExecuteTarget(TObject* target) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(target)) edit->SelectAll();
}

void TEditDelete::ExecuteTarget(TObject* target) { SendToEdit(target, WM_CLEAR); }
