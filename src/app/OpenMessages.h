#pragma once
// The main window's command lines and open messages: its own command line
// and those later copies hand over, and the files and disk images its own
// dialogs post, each opened from the message loop once the window exists
// and its settings are loaded. A message is taken only with an object
// posted here: from another program its address points nowhere in this
// process.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/PostedObjects.h"

class TWinControl;
struct TMessage;

// wParam a command line's items (the working folder, the program path, the
// parameters); lParam 1 when handed over by another copy.
constexpr UINT WM_KOV_COMMANDLINE = WM_APP;
// wParam a file name; lParam bit 0 read-only.
constexpr UINT WM_KOV_OPENFILE = WM_APP + 1;
// wParam a disk image's file name; lParam sector size * 2 + read-only.
constexpr UINT WM_KOV_OPENDISKIMAGE = WM_APP + 2;

class TOpenMessages {
 public:
  // What the messages open; errors pass on (to the application's handler).
  struct TOpeners {
    std::function<void(const String& fileName, bool readOnly, int64_t offset)> File;
    std::function<void(const String& fileName, int32_t sectorSize, bool readOnly)> DiskImage;
  };
  // The messages go to `window`; command lines count only once
  // `settingsLoaded` is set (read at each message). The window owns this part
  // and so outlives it.
  TOpenMessages(TWinControl& window, const bool& settingsLoaded, TOpeners open);

  // This program's own command line: posted, or sent (handled at once).
  void PostCommandLine(bool post);
  // A command line a later copy handed over, run in its working folder.
  void PostHandedOver(const String& workingFolder, const String& commandLine);
  void PostOpenFile(const String& fileName, bool readOnly);
  void PostOpenDiskImage(const String& fileName, int32_t sectorSize, bool readOnly);
  // Handles the message when it is one of the three (true).
  bool WindowMessage(TMessage& m);

  // The program's own command line was handled: it comes twice (posted at
  // the start, sent when the window first shows) and opens its files once.
  bool CommandLineProcessed() const { return commandLineProcessed_; }
  // Nothing posted waits for its message.
  bool NothingPending() const { return commandLines_.Empty() && files_.Empty() && diskImages_.Empty(); }

 private:
  void PostCommandLineItems(std::vector<String> items, LPARAM handedOver);
  void ProcessCommandLine(TMessage& m);
  void WMOpenFile(TMessage& m);
  void WMOpenDiskImage(TMessage& m);
  // Posts the message to the window (false when it cannot be posted).
  bool Post(UINT message, uintptr_t wParam, LPARAM lParam);

  TWinControl& window_;
  const bool& settingsLoaded_;
  TOpeners open_;
  bool commandLineProcessed_ = false;
  TPostedObjects<std::vector<String>> commandLines_;
  TPostedObjects<String> files_;
  TPostedObjects<String> diskImages_;
};
