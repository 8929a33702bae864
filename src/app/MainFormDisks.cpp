// The main window's disk, disk-image and process-memory commands: opening
// them through their dialogs, and moving the caret of disk and disk-image
// documents sector by sector.
#include "app/AppStrings.h"
#include "app/MainForm.h"
#include "app/OpenDiskCommand.h"
#include "app/RAMOpen.h"
#include "app/SectorNavigation.h"
#include "app/SectorSize.h"
#include "hexedit/HexView.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

bool IsDriveDocument(TFormHexView* v) { return v && v->Document->IsSectored(); }

// The caret to the target, the target's row to the top; a selection ends.
void MoveTo(TXmHexEdit* edit, const TSectorTarget& t) {
  edit->SetSelStart(t.Caret);
  edit->SetTopRow(edit->Sections().OffsetToRow(t.TopRowOffset));
}

}  // namespace

void TFormMain::CreateDiskActions() {
  auto on = [this](TCommand c, std::function<void()> f) {
    Action(c)->OnExecute = [f](TObject*) { f(); };
  };
  on(TCommand::ExtrasOpenRAM1, [this] { OpenProcessMemory(); });
  on(TCommand::ExtrasOpenDisk1, [this] { OpenDisk(); });
  on(TCommand::ExtrasOpenDiskImage1, [this] { OpenDiskImage(); });
  on(TCommand::CloneDisk1, [] { ExecuteCloneDisk(); });
  on(TCommand::DriveFirstSector1, [this] { StepSector(static_cast<int>(TSectorStep::First)); });
  on(TCommand::DrivePrevSector1, [this] { StepSector(static_cast<int>(TSectorStep::Previous)); });
  on(TCommand::DriveNextSector1, [this] { StepSector(static_cast<int>(TSectorStep::Next)); });
  on(TCommand::DriveLastSector1, [this] { StepSector(static_cast<int>(TSectorStep::Last)); });

  OpenDiskImageDialog = new TOpenDialog(this);
  OpenDiskImageDialog->SetName(L"OpenDiskImageDialog");
  OpenDiskImageDialog->Title = LoadStr(SOpenDiskImageTitle);
  OpenDiskImageDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDiskImageDialog->Options = ofFileMustExist | ofPathMustExist;
}

void TFormMain::OpenProcessMemory() {
  ExecuteOpenProcess([this](uint32_t pid, const String& name, bool fold) {
    TFormHexView::CreateFromProcess(pid, false, name, fold);
    PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
  });
}

void TFormMain::OpenDisk() {
  TOpenDiskChoice choice;
  if (!ExecuteOpenDisk(Settings.DiskReadOnlyByDefault, choice)) return;
  TFormHexView::CreateFromDisk(choice.DevicePath, choice.ReadOnly, choice.Caption);
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
}

void TFormMain::OpenDiskImage() {
  OpenDiskImageDialog->FileName.clear();
  if (!OpenDiskImageDialog->Execute(Handle())) return;
  if (!ExecuteSectorSize(Settings.SectorSizes, Settings.DefaultSectorSize)) return;
  const int32_t size = GetFormSectorSize()->SelectedSectorSize;
  const bool readOnly = (OpenDiskImageDialog->Options & ofReadOnly) != 0;
  // The message points to the name; it stays here until the message is handled.
  pendingDiskImage_ = OpenDiskImageDialog->FileName;
  PostMessageW(Handle(), WM_KOV_OPENDISKIMAGE, reinterpret_cast<WPARAM>(pendingDiskImage_.c_str()),
               static_cast<LPARAM>(size) * 2 + (readOnly ? 1 : 0));
}

void TFormMain::StepSector(int step) {
  TFormHexView* v = ActiveHexView();
  if (!IsDriveDocument(v)) return;
  TXmHexEdit* edit = v->HexEdit;
  if (auto t = SectorStepTarget(static_cast<TSectorStep>(step), edit->SelStart(), edit->DataSize(), v->Document->SectorSize))
    MoveTo(edit, *t);
}

void TFormMain::GoToSector(double value, double minValue, double maxValue) {
  TFormHexView* v = ActiveHexView();
  if (!IsDriveDocument(v)) return;
  TXmHexEdit* edit = v->HexEdit;
  if (auto t = SectorNumberTarget(value, minValue, maxValue, edit->DataSize(), v->Document->SectorSize)) MoveTo(edit, *t);
}

bool TFormMain::AcceptDiskImageMessage(TMessage& m) {
  m.Result = 0;
  if (pendingDiskImage_.empty() || m.WParam != reinterpret_cast<WPARAM>(pendingDiskImage_.c_str())) return false;
  acceptedDiskImage_ = pendingDiskImage_;
  pendingDiskImage_.clear();
  m.WParam = reinterpret_cast<WPARAM>(acceptedDiskImage_.c_str());
  return true;
}
