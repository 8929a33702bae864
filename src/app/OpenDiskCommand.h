#pragma once
// What the main window needs of the open-disk and clone-disk dialogs, without
// the tree view's declarations (they would meet the list view's).
#include "rtl/SysUtils.h"

struct TOpenDiskChoice {
  String DevicePath;
  String Caption;
  bool ReadOnly = true;
};
// Shows the open-disk dialog; true when a disk was chosen with OK.
bool ExecuteOpenDisk(bool readOnlyByDefault, TOpenDiskChoice& choice);
// Shows the clone-disk form, which only closes.
void ExecuteCloneDisk();
