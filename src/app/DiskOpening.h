#pragma once
// The main window's disk, disk-image and process-memory commands: each asks
// its dialog and hands the choice to the window's way of opening it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "rtl/SysUtils.h"

class TOpenDialog;
struct TMainSettings;

class TDiskOpening {
 public:
  struct TOpeners {
    std::function<void(uint32_t pid, const String& name, bool foldRegions)> ProcessMemory;
    std::function<void(const String& devicePath, bool readOnly, const String& caption)> Disk;
    // Opened later, from the message loop (OpenMessages.h).
    std::function<void(const String& fileName, int32_t sectorSize, bool readOnly)> DiskImage;
  };
  // `settings` (the window's) outlives this part: both are the window's.
  TDiskOpening(TMainSettings& settings, TOpeners openers);
  ~TDiskOpening();

  void OpenProcessMemory();
  void OpenDisk();
  // The file dialog over `parent`, then the sector size.
  void OpenDiskImage(HWND parent);
  // This part's own, made on first use.
  TOpenDialog& OpenDiskImageDialog();

 private:
  TMainSettings& settings_;
  TOpeners openers_;
  std::unique_ptr<TOpenDialog> diskImageDialog_;
};
