// The main window's disk, disk-image and process-memory commands: opening
// them through their dialogs (DiskOpening.h).
#include "app/AppStrings.h"
#include "app/DiskOpening.h"
#include "app/MainForm.h"
#include "app/MainSettings.h"
#include "app/OpenDiskCommand.h"
#include "app/RAMOpen.h"
#include "app/SectorSize.h"
#include "data/DataStrings.h"
#include "document/DocumentOpen.h"
#include "foundation/XmMessageBoxes.h"
#include "gui/Dialogs.h"
#include "hexedit/HexView.h"
#include "tools/ToolsDialogsStrings.h"

// Runs the commands that open a disk, a disk image or a process's memory. The TDiskOpening methods
// only gather choices and pass them to the openers given at construction, so they create no
// document themselves. The two TFormMain methods do that: they build the document, show it, then
// post a message to the window.
TDiskOpening::TDiskOpening(TMainSettings& settings, TOpeners openers)
    : settings_(settings), openers_(std::move(openers)) {}

// Defined here because the header only forward-declares TOpenDialog, and unique_ptr needs the
// complete type to delete it.
TDiskOpening::~TDiskOpening() = default;

TOpenDialog& TDiskOpening::OpenDiskImageDialog() {
  if (!diskImageDialog_) {
    diskImageDialog_ = std::make_unique<TOpenDialog>(nullptr);
    diskImageDialog_->SetName(L"OpenDiskImageDialog");
    diskImageDialog_->Title = LoadStr(SOpenDiskImageTitle);
    diskImageDialog_->Filter = LoadStr(SAllFilesFilter);
    diskImageDialog_->Options = ofFileMustExist | ofPathMustExist;
  }
  return *diskImageDialog_;
}

void TDiskOpening::OpenProcessMemory() { ExecuteOpenProcess(openers_.ProcessMemory); }

void TDiskOpening::OpenDisk() {
  TOpenDiskChoice choice;
  if (!ExecuteOpenDisk(settings_.DiskReadOnlyByDefault, choice)) return;
  openers_.Disk(choice.DevicePath, choice.ReadOnly, choice.Caption);
}

void TDiskOpening::OpenDiskImage(HWND parent) {
  TOpenDialog& dialog = OpenDiskImageDialog();
  // The dialog object is kept between calls, so the name chosen last time would otherwise still be
  // there.
  dialog.FileName.clear();
  if (!dialog.Execute(parent)) return;
  if (!ExecuteSectorSize(settings_.SectorSizes, settings_.DefaultSectorSize)) return;
  const int32_t size = GetFormSectorSize()->SelectedSectorSize;
  // Read after Execute, when Options holds the user's choice; the options set at creation leave
  // ofReadOnly out.
  const bool readOnly = (dialog.Options & ofReadOnly) != 0;
  openers_.DiskImage(dialog.FileName, size, readOnly);
}

void TFormMain::OpenProcessDocument(uint32_t processId, const String& name, bool foldInaccessible) {
  ShowNewDocument(OpenProcessAsDocument(processId, false, name), foldInaccessible);
  // Posted, not sent: the handler runs from the message loop after this returns, and an exception
  // while opening skips it.
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
}

void TFormMain::OpenDiskDocument(const String& devicePath, bool readOnly, const String& caption) {
  // Read-only access skips the question. For writing, any answer but OK aborts before the disk is
  // opened.
  if (!readOnly && AutoAnswerMessageDlg(LoadStr(SDiskWriteWarning), mtWarning, mbOKCancel, 0,
                                        Settings.DocumentWindows.Answers.DiskWriteAccessWarning) != mrOk)
    Abort();
  ShowNewDocument(OpenDiskAsDocument(devicePath, readOnly, caption, LockErrorToErrorBox(*this)));
  PostMessageW(Handle(), WM_KOV_DOCUMENTOPENED, 0, 0);
}
