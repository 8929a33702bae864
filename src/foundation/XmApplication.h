#pragma once
// Program-wide application services: the version block and the
// single-instance hand-over. The configuration object stands on them
// (GetAppOptions in XmAppOptions.h), not they on it.
#include <cstdint>
#include <functional>

#include "rtl/SysUtils.h"

KOV_DECLARE_EXCEPTION(EInvalidVersionInfo, Exception);

enum TReleaseKind : uint8_t { rkAlpha = 0, rkBeta = 1, rkFinal = 2 };

// Asked whether this copy takes over a command line handed over by a later
// copy; then called with each hand-over, on the main thread.
using TInstanceAcceptProc = std::function<bool()>;
using TInstanceReceivedProc = std::function<void(const String& workingDir, const String& commandLine,
                                                 uint32_t appNotifyValue)>;

class TXmApplication {
 public:
  // Reads the version block of the program file; `guidText` is the braced
  // instance GUID. EConvertError for a malformed GUID, EInvalidVersionInfo
  // for an incomplete or multi-language version block.
  static void Initialize(const String& guidText, TReleaseKind releaseKind);
  // As Initialize, with the version block of another file (a test program).
  static void InitializeFromFile(const String& guidText, TReleaseKind releaseKind, const String& versionFile);
  static bool Initialized();

  static String GetCompanyName();
  static String GetFileDescription();
  static String GetFileVersion();
  static String GetInternalName();
  static String GetLegalCopyright();
  static String GetProductName();
  static uint16_t GetLanguageID();
  static String GetInstanceGUID();
  // FileVersion with " alpha" or " beta" for those release kinds.
  static String GetVersionText();
  // InternalName without blanks and control characters, then the GUID.
  static String GetInstanceName();

  // The single-instance start: returns when this copy goes on running, ends
  // the process when a running copy took the command line over.
  static void StartInstanceManager(TInstanceAcceptProc accept, TInstanceReceivedProc received,
                                   uint32_t appNotifyValue, bool bringToFront);
  // The main window is ready: hand-overs are delivered from now on.
  static void SignalInstanceReady();
};

// Whether the text is a GUID in its braced registry form.
bool IsBracedGuid(std::wstring_view text);
