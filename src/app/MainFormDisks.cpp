// The main window's disk, disk-image and process-memory commands: opening
// them through their dialogs.
#include "app/AppStrings.h"
#include "app/MainForm.h"
#include "app/OpenDiskCommand.h"
#include "app/RAMOpen.h"
#include "app/SectorSize.h"
#include "data/DataStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "hexedit/DocumentOpen.h"
#include "hexedit/HexView.h"
#include "tools/ToolsDialogsStrings.h"

void TFormMain::CreateDiskParts() {
  OpenDiskImageDialog = new TOpenDialog(this);
  OpenDiskImageDialog->SetName(L"OpenDiskImageDialog");
  OpenDiskImageDialog->Title = LoadStr(SOpenDiskImageTitle);
  OpenDiskImageDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDiskImageDialog->Options = ofFileMustExist | ofPathMustExist;
}

// The document is made inside the callback, so if the dialog never calls it, nothing opens and no
// message is posted.
void TFormMain::OpenProcessMemory() {
  ExecuteOpenProcess([this](uint32_t pid, const String& name, bool fold) {
    ShowNewDocument(OpenProcessAsDocument(pid, false, name), fold);
    PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
  });
}

void TFormMain::OpenDisk() {
  TOpenDiskChoice choice;
  if (!ExecuteOpenDisk(Settings.DiskReadOnlyByDefault, choice)) return;
  // Asked only for writable access and before the device is opened; any answer but OK leaves
  // through Abort's exception, whereas a cancelled disk choice above just returns.
  if (!choice.ReadOnly && AutoAnswerMessageDlg(LoadStr(SDiskWriteWarning), mtWarning, mbOKCancel, 0,
                                               RememberedAnswer(TRememberedAnswer::DiskWriteAccessWarning)) != mrOk)
    Abort();
  // The new document passes to OpenDocuments before its window is created on it; if opening
  // throws, the message below is not posted.
  ShowNewDocument(OpenDiskAsDocument(choice.DevicePath, choice.ReadOnly, choice.Caption, LockErrorToErrorBox(*this)));
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
}

void TFormMain::OpenDiskImage() {
  // Cleared so that the previous image is not proposed again.
  OpenDiskImageDialog->FileName.clear();
  if (!OpenDiskImageDialog->Execute(Handle())) return;
  if (!ExecuteSectorSize(Settings.SectorSizes, Settings.DefaultSectorSize)) return;
  const int32_t size = GetFormSectorSize()->SelectedSectorSize;
  // Read after Execute, because the dialog returns its read-only choice in Options.
  const bool readOnly = (OpenDiskImageDialog->Options & ofReadOnly) != 0;
  // Posted, as in FileOpen, so the image opens from the message loop after both dialogs have
  // closed.
  OpenMessages.PostOpenDiskImage(OpenDiskImageDialog->FileName, size, readOnly);
}
