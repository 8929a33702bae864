// The Navigator toolbar: the sector number box of disk and disk-image
// documents between its two labels. The document window shows the caret's
// sector and the sector count in it; a number the user sets moves the caret.
#include "app/EditCommandsStrings.h"
#include "app/MainForm.h"
#include "foundation/XmFormatting.h"
#include "hexedit/HexEditStrings.h"
#include "themes/TBTLabelItem.h"
#include "themes/TBTSpinEdit.h"
#include "themes/TBTToolbar.h"

namespace {

// Wide enough for the sector numbers of the largest disks.
constexpr int kSectorBoxWidth = 110;

String SectorCountCaption(int64_t count) { return FormatWithThousands(LoadStr(SSectorCountLabel), {count}); }

}  // namespace

void TFormMain::CreateNavigatorToolbarItems() {
  // The box and its labels act through their own events; their commands
  // only carry the rule's enabled state (active while a disk or disk image is).
  TBTLabelSectorPosition = new TTBTLabelItem(this);
  TBTLabelSectorPosition->SetName(L"TBTLabelSectorPosition");
  TBTLabelSectorPosition->SetAction(Action(TCommand::DriveSetSectorPosition1));
  TBTLabelSectorPosition->SetCaption(LoadStr(SCmdSectorPosition));
  TBTLabelSectorPosition->SetMargin(2);
  NavigatorToolbar->Items()->Add(TBTLabelSectorPosition);

  TBTSpinEditItem1 = new TTBTSpinEditItem(this);
  TBTSpinEditItem1->SetName(L"TBTSpinEditItem1");
  TBTSpinEditItem1->SetAction(Action(TCommand::DriveSetSectorPosition1));
  TBTSpinEditItem1->SetEditWidth(kSectorBoxWidth);
  TBTSpinEditItem1->OnValueChange = [this](TTBTCustomSpinEditItem* box, double value) {
    if (SectorSpinEditActive) GoToSector(value, box->MinValue(), box->MaxValue());
  };
  NavigatorToolbar->Items()->Add(TBTSpinEditItem1);

  TBTLabelSectorCount = new TTBTLabelItem(this);
  TBTLabelSectorCount->SetName(L"TBTLabelSectorCount");
  TBTLabelSectorCount->SetAction(Action(TCommand::DriveSetSectorSize1));
  TBTLabelSectorCount->SetCaption(SectorCountCaption(0));
  TBTLabelSectorCount->SetMargin(2);
  NavigatorToolbar->Items()->Add(TBTLabelSectorCount);

  SectorSpinEditActive = true;
}

void TFormMain::ShowDriveToolbar(bool visible) {
  if (NavigatorToolbar) NavigatorToolbar->SetVisible(visible);
}

void TFormMain::ShowSectorNumber(int64_t sector) {
  if (!TBTSpinEditItem1) return;
  // The caret is already there: the box only shows it.
  const bool active = SectorSpinEditActive;
  SectorSpinEditActive = false;
  try {
    TBTSpinEditItem1->SetValue(static_cast<double>(sector));
  } catch (...) {
    SectorSpinEditActive = active;
    throw;
  }
  SectorSpinEditActive = active;
}

void TFormMain::ShowSectorCount(int64_t count) {
  if (!TBTSpinEditItem1 || TBTSpinEditItem1->MaxValue() == static_cast<double>(count)) return;
  TBTSpinEditItem1->SetMaxValue(static_cast<double>(count));
  TBTLabelSectorCount->SetCaption(SectorCountCaption(count));
}
