#pragma once
// "Wipe securely (Shredder)": the fill dialog's passes run over whole files,
// which are then truncated, renamed to a random name and deleted. The files
// are chosen first in an open dialog; the wipe runs after the dialog closed.
#include <vector>

#include "app/FillSelection.h"
#include "foundation/XmFileDialogs.h"
#include "tools/ToolsHost.h"

class TToolFileSystem;

class TFormSafeDeletion : public TFormFillSelection, public TToolsHostUse {
 public:
  explicit TFormSafeDeletion(TComponent* owner);
  ~TFormSafeDeletion() override;

  TXmOpenDialog* FileDialogDeleteFile;
  // The files of the last file dialog, in its order.
  std::vector<String> Files;

  // The file dialog first; when it is cancelled nothing else is shown and
  // the result is Cancel.
  TModalResult ShowModal() override;
  // Stores the shown pass (an invalid one raises and the dialog stays),
  // then closes and leaves the wipe to a posted message.
  void ButtonWipeClick();
  // The questions, then the wipe of Files with the passes. A cancel ends it
  // silently; errors reach the application's error box. `fs` only for
  // tests: the real file system otherwise.
  void Wipe(TToolFileSystem* fs = nullptr);
  bool Busy() const { return busy_; }

 protected:
  void WndProc(TMessage& m) override;

 private:
  bool busy_ = false;
};

// The dialog, handed the host for the use that follows.
TFormSafeDeletion* GetFormSafeDeletion(TToolsHost& host);
// The command: the file dialog, the passes, then the wipe.
void ExecuteSafeDeletion(TToolsHost& host);
