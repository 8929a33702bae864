/*
 * Takes files from choice to deletion in separate steps. ShowModal fills Files from the open
 * dialog before the pass dialog appears; OK stores the shown pass, posts WM_WIPE and closes, and
 * WndProc answers that message by calling Wipe. Wipe asks its questions first and starts
 * overwriting only when no chosen file is still open in a document. GetFormSafeDeletion sets the
 * host before each use, and Wipe relies on it.
 */
#include "app/SafeDeletion.h"

#include "foundation/XmMessageBoxes.h"
#include "gui/Dialogs.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmToolFileSystem.h"

namespace {
constexpr UINT WM_WIPE = WM_USER + 1;
}

TFormSafeDeletion::TFormSafeDeletion(TComponent* owner) : TFormFillSelection(owner) {
  SetName(L"FormSafeDeletion");
  SetCaption(LoadStr(SWipeCaption));
  // Files are written in place, never through an undo buffer.
  CheckBoxDirectWriteIrrevocably->SetChecked(true);
  CheckBoxDirectWriteIrrevocably->SetEnabled(false);
  CheckBoxDirectWriteIrrevocably->SetVisible(true);
  ButtonOK->OnClick = [this](TObject*) { ButtonWipeClick(); };

  FileDialogDeleteFile = new TXmOpenDialog(this);
  FileDialogDeleteFile->Title = LoadStr(SWipeFileDialogTitle);
  FileDialogDeleteFile->Filter = LoadStr(SAllFilesFilter);
  FileDialogDeleteFile->Options =
      ofAllowMultiSelect | ofFileMustExist | ofPathMustExist | ofNoDereferenceLinks | ofDontAddToRecent | ofHideReadOnly;
  FileDialogDeleteFile->OkButtonLabel = LoadStr(SWipeFileDialogOk);
}

TFormSafeDeletion::~TFormSafeDeletion() { ForgetDialog(this); }

TModalResult TFormSafeDeletion::ShowModal() {
  FileDialogDeleteFile->FileName.clear();
  HWND owner = Host().MainForm() ? Host().MainForm()->Handle() : nullptr;
  // Cancelling returns before Files is cleared, so the list of the previous choice survives.
  if (!FileDialogDeleteFile->Execute(owner)) return mrCancel;
  Files.clear();
  for (int i = 0; i < FileDialogDeleteFile->Files.Count(); ++i) Files.push_back(FileDialogDeleteFile->Files[i]);
  if (Files.empty()) Files.push_back(FileDialogDeleteFile->FileName);
  return TFormFillSelection::ShowModal();
}

void TFormSafeDeletion::ButtonWipeClick() {
  // An invalid pass raises here, and the dialog stays open on it.
  StorePass(ListBoxPasses->ItemIndex());
  // Posted rather than sent, so the wipe waits until this handler has returned. It comes after
  // StorePass, so a pass that raises posts nothing.
  PostMessageW(Handle(), WM_WIPE, 0, 0);
  SetModalResult(mrOk);
}

void TFormSafeDeletion::WndProc(TMessage& m) {
  if (m.Msg == WM_WIPE) {
    m.Result = 0;
    try {
      Wipe();
    } catch (const Exception& e) {
      Application->HandleException(&e);
    }
    return;
  }
  TFormFillSelection::WndProc(m);
}

void TFormSafeDeletion::Wipe(TToolFileSystem* fs) {
  // The message boxes below pump messages, so a second WM_WIPE could arrive during a wipe; busy_
  // drops it and is restored on every exit, exceptions included.
  if (busy_ || Files.empty()) return;
  const TScopedValue busy{busy_, true};
  // Passes and files are copied so that changes to the form while a question is open cannot alter
  // what was confirmed.
  const TPasses passes = Passes();
  const std::vector<String> files = Files;

  String list;
  for (const String& f : files) list += L"\r\n\"" + f + L"\"";
  // Each name was added with a leading line break, and substr(2) drops the first one. Cancel is
  // the default button, so a stray Enter wipes nothing.
  if (ShowMessageBox(Format(LoadStr(SWipeConfirm), {list.substr(2)}), Caption(),
                     MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
    return;
  TToolsHost& host = Host();
  if (HasDocumentsOfFiles(host, files)) {
    if (ShowMessageBox(LoadStr(SWipeFilesOpen), Caption(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    host.CloseDocumentsOfFiles(files);
    // A document whose close was refused keeps its file: nothing is wiped.
    for (const String& f : files)
      if (IsFileOpen(host, f)) throw EFileWipeError(Format(LoadStr(SWipeStillOpen), {f}));
  }

  TWinToolFileSystem winFs;
  const TWipeFill fill = [&passes](TStream* stream, int64_t first, int64_t last,
                                   const std::function<void(int64_t)>& onProgress) {
    FillStreamRange(stream, first, last, passes, onProgress);
  };
  try {
    WipeFiles(fs ? *fs : winFs, files, static_cast<int>(passes.size()), fill, [&host](const String& f) {
      host.RemoveFromRecentFiles(f);
    });
  } catch (const EAbort&) {
    // Cancelled: what was wiped is gone, the file being overwritten stays.
  }
}

TFormSafeDeletion* GetFormSafeDeletion(TToolsHost& host) {
  TFormSafeDeletion* form = GetDialog<TFormSafeDeletion>();
  form->UseHost(host);
  return form;
}

void ExecuteSafeDeletion(TToolsHost& host) { GetFormSafeDeletion(host)->ShowModal(); }
