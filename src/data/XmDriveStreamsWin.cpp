// The disk documents' stream over the system's devices, asking and warning
// in the program's message boxes.
#include <windows.h>

#include "data/DataStrings.h"
#include "data/XmDriveStreams.h"
#include "foundation/XmMessageBoxes.h"

TLockableDriveStream::TLockableDriveStream(const String& devicePath)
    : TLockableDriveStream(devicePath, NTDriveStreamFactory(SystemDeviceQuery())) {
  OnConfirmDismount = [](const String& volume, const String& device) {
    return ShowMessageBox(Format(LoadStr(SDismountVolumeInUse), {volume, device}), L"",
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
  };
  OnPartialWriteAccess = [](const String& message) { ShowMessageBox(message, L"", MB_OK | MB_ICONWARNING); };
}
