/*
 * Builds the toolbar's sector items and moves the caret of the active sectored document. Step and
 * GoTo fetch the active view anew, let the SectorNavigation functions compute a target and pass it
 * to MoveTo. ShowSector and ShowSectorCount work the other way, from the document to the toolbar.
 * The flag boxMovesCaret_ keeps the two directions apart, so that showing a sector does not count
 * as a request to go there.
 */
#include "app/SectorNavigator.h"

#include "app/EditCommandsStrings.h"
#include "foundation/XmFormatting.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/HexView.h"
#include "rtl/ScopeExit.h"
#include "themes/TBTLabelItem.h"
#include "themes/TBTSpinEdit.h"
#include "themes/TBTToolbar.h"

namespace {

// Wide enough for the sector numbers of the largest disks.
constexpr int kSectorBoxWidth = 110;

String SectorCountCaption(int64_t count) { return FormatWithThousands(LoadStr(SSectorCountLabel), {count}); }

// The null test comes first because activeView_ may return no window.
bool IsDriveDocument(TFormHexView* v) { return v && v->Document->IsSectored(); }

// The caret to the target, the target's row to the top; a selection ends.
void MoveTo(TXmHexEdit* edit, const TSectorTarget& t) {
  edit->SetSelStart(t.Caret);
  edit->SetTopRow(edit->Sections().OffsetToRow(t.TopRowOffset));
}

}  // namespace

TSectorNavigator::TSectorNavigator(TComponent* owner, std::function<TFormHexView*()> activeView)
    : TComponent(owner), activeView_(std::move(activeView)) {}

// Sets boxMovesCaret_ last, so that value changes raised while the items are being set up do not
// reach GoTo.
void TSectorNavigator::CreateItems(TTBTToolbar& toolbar, TAction* sectorPosition, TAction* sectorSize) {
  positionLabel_ = new TTBTLabelItem(this);
  positionLabel_->SetName(L"TBTLabelSectorPosition");
  positionLabel_->SetAction(sectorPosition);
  positionLabel_->SetCaption(LoadStr(SCmdSectorPosition));
  positionLabel_->SetMargin(2);
  toolbar.Items()->Add(positionLabel_);

  sectorBox_ = new TTBTSpinEditItem(this);
  sectorBox_->SetName(L"TBTSpinEditItem1");
  sectorBox_->SetAction(sectorPosition);
  sectorBox_->SetEditWidth(kSectorBoxWidth);
  // The limits are read from the box at the time of the change, so GoTo checks against the maximum
  // ShowSectorCount set last.
  sectorBox_->OnValueChange = [this](TTBTCustomSpinEditItem* box, double value) {
    if (boxMovesCaret_) GoTo(value, box->MinValue(), box->MaxValue());
  };
  toolbar.Items()->Add(sectorBox_);

  countLabel_ = new TTBTLabelItem(this);
  countLabel_->SetName(L"TBTLabelSectorCount");
  countLabel_->SetAction(sectorSize);
  countLabel_->SetCaption(SectorCountCaption(0));
  countLabel_->SetMargin(2);
  toolbar.Items()->Add(countLabel_);

  boxMovesCaret_ = true;
}

// Clears the pointer to an item that is being destroyed. ShowSector and ShowSectorCount test these
// pointers, so late calls do not touch a freed item.
void TSectorNavigator::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == positionLabel_) positionLabel_ = nullptr;
  if (component == sectorBox_) sectorBox_ = nullptr;
  if (component == countLabel_) countLabel_ = nullptr;
}

void TSectorNavigator::Step(TSectorStep step) {
  TFormHexView* v = activeView_();
  if (!IsDriveDocument(v)) return;
  TXmHexEdit* edit = v->HexEdit;
  // An empty document or a sector size of 0 yields no target, and the caret stays.
  if (auto t = SectorStepTarget(step, edit->SelStart(), edit->DataSize(), v->Document->SectorSize)) MoveTo(edit, *t);
}

void TSectorNavigator::GoTo(double value, double minValue, double maxValue) {
  TFormHexView* v = activeView_();
  if (!IsDriveDocument(v)) return;
  TXmHexEdit* edit = v->HexEdit;
  if (auto t = SectorNumberTarget(value, minValue, maxValue, edit->DataSize(), v->Document->SectorSize)) MoveTo(edit, *t);
}

void TSectorNavigator::ShowSector(int64_t sector) {
  if (!sectorBox_) return;
  // Off while SetValue runs, so the OnValueChange handler ignores the change. Otherwise a caret at
  // offset 700 with 512-byte sectors would jump to 512 as soon as sector 1 was shown.
  const TScopedValue shownOnly{boxMovesCaret_, false};
  sectorBox_->SetValue(static_cast<double>(sector));
}

void TSectorNavigator::ShowSectorCount(int64_t count) {
  // The box's maximum doubles as the record of the count shown last; an unchanged count leaves the
  // label alone too.
  if (!sectorBox_ || sectorBox_->MaxValue() == static_cast<double>(count)) return;
  sectorBox_->SetMaxValue(static_cast<double>(count));
  if (countLabel_) countLabel_->SetCaption(SectorCountCaption(count));
}
