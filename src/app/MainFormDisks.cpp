// The main window's disk, disk-image and process-memory commands: opening
// them through their dialogs.
#include "app/AppStrings.h"
#include "app/MainForm.h"
#include "app/OpenDiskCommand.h"
#include "app/RAMOpen.h"
#include "app/SectorSize.h"
#include "hexedit/HexView.h"
#include "tools/ToolsDialogsStrings.h"

void TFormMain::CreateDiskParts() {
  OpenDiskImageDialog = new TOpenDialog(this);
  OpenDiskImageDialog->SetName(L"OpenDiskImageDialog");
  OpenDiskImageDialog->Title = LoadStr(SOpenDiskImageTitle);
  OpenDiskImageDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDiskImageDialog->Options = ofFileMustExist | ofPathMustExist;
}

void TFormMain::OpenProcessMemory() {
  ExecuteOpenProcess([this](uint32_t pid, const String& name, bool fold) {
    TFormHexView::CreateFromProcess(Roles(), pid, false, name, fold);
    PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
  });
}

void TFormMain::OpenDisk() {
  TOpenDiskChoice choice;
  if (!ExecuteOpenDisk(Settings.DiskReadOnlyByDefault, choice)) return;
  TFormHexView::CreateFromDisk(Roles(), choice.DevicePath, choice.ReadOnly, choice.Caption);
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
}

void TFormMain::OpenDiskImage() {
  OpenDiskImageDialog->FileName.clear();
  if (!OpenDiskImageDialog->Execute(Handle())) return;
  if (!ExecuteSectorSize(Settings.SectorSizes, Settings.DefaultSectorSize)) return;
  const int32_t size = GetFormSectorSize()->SelectedSectorSize;
  const bool readOnly = (OpenDiskImageDialog->Options & ofReadOnly) != 0;
  OpenMessages.PostOpenDiskImage(OpenDiskImageDialog->FileName, size, readOnly);
}
