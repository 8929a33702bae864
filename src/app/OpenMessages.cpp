/*
 * Carries command lines, file names and disk image names to the main window as objects whose
 * address travels in wParam. Each Post function stores the object in its TPostedObjects list and
 * sends or posts the message; WindowMessage passes that message to a handler, which takes the
 * object back out and calls an opener. Errors of an opening are shown and do not leave the
 * handler.
 */
#include "app/OpenMessages.h"

#include "app/CommandLine.h"
#include "app/StartTrace.h"
#include "gui/Forms.h"

namespace {

String ThisProgramPath() {
  wchar_t self[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  return self;
}

// Runs an opening; its error is shown, and what comes after it still runs.
template <class Open>
void ReportingErrors(Open open) {
  try {
    open();
  } catch (const Exception& e) {
    Application->HandleException(&e);
  }
}

}  // namespace

TOpenMessages::TOpenMessages(TWinControl& window, const bool& settingsLoaded, TOpeners open)
    : window_(window), settingsLoaded_(settingsLoaded), open_(std::move(open)) {}

bool TOpenMessages::Post(UINT message, uintptr_t wParam, LPARAM lParam) {
  return PostMessageW(window_.Handle(), message, static_cast<WPARAM>(wParam), lParam) != FALSE;
}

void TOpenMessages::PostCommandLine(bool post) {
  wchar_t folder[MAX_PATH * 2] = {};
  GetCurrentDirectoryW(MAX_PATH * 2, folder);
  std::vector<String> items = CommandLineItems(folder, ThisProgramPath(), GetCommandLineW());
  if (post) {
    PostCommandLineItems(std::move(items), 0);
    return;
  }
  // SendMessageW returns after the window has handled the message, so the items are dealt with
  // before this call ends.
  commandLines_.Post(std::make_unique<std::vector<String>>(std::move(items)), [this](uintptr_t address) {
    SendMessageW(window_.Handle(), WM_KOV_COMMANDLINE, static_cast<WPARAM>(address), 0);
    return true;
  });
}

void TOpenMessages::PostHandedOver(const String& workingFolder, const String& commandLine) {
  PostCommandLineItems(CommandLineItems(workingFolder, ThisProgramPath(), commandLine), 1);
}

void TOpenMessages::PostCommandLineItems(std::vector<String> items, LPARAM handedOver) {
  commandLines_.Post(std::make_unique<std::vector<String>>(std::move(items)),
                     [&](uintptr_t address) { return Post(WM_KOV_COMMANDLINE, address, handedOver); });
}

void TOpenMessages::PostOpenFile(const String& fileName, bool readOnly) {
  files_.Post(std::make_unique<String>(fileName),
              [&](uintptr_t address) { return Post(WM_KOV_OPENFILE, address, readOnly ? 1 : 0); });
}

void TOpenMessages::PostOpenDiskImage(const String& fileName, int32_t sectorSize, bool readOnly) {
  diskImages_.Post(std::make_unique<String>(fileName), [&](uintptr_t address) {
    // Sector size 512, read-only, travels as 512 * 2 + 1 = 1025; WMOpenDiskImage gets 512 back
    // from the shift and the flag from bit 0.
    return Post(WM_KOV_OPENDISKIMAGE, address, static_cast<LPARAM>(sectorSize) * 2 + (readOnly ? 1 : 0));
  });
}

bool TOpenMessages::WindowMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_KOV_COMMANDLINE: ProcessCommandLine(m); return true;
    case WM_KOV_OPENFILE: WMOpenFile(m); return true;
    case WM_KOV_OPENDISKIMAGE: WMOpenDiskImage(m); return true;
    default: return false;
  }
}

void TOpenMessages::ProcessCommandLine(TMessage& m) {
  m.Result = 0;
  // Taken before the tests below, so that an ignored message does not leave its items waiting.
  const std::unique_ptr<std::vector<String>> items = commandLines_.Take(m.WParam);
  if (!items || !settingsLoaded_ || items->size() < 2) return;
  if (m.LParam == 0) {
    // The flag is set only past the settingsLoaded_ test: a message that comes too early does not
    // use up the one handling.
    if (commandLineProcessed_) return;
    commandLineProcessed_ = true;
  }
  StartTraceStage(L"command line");
  const TCommandLineRequests requests = ::ProcessCommandLine(*items);
  for (const String& error : requests.Errors) {
    EConvertError e(error);
    Application->HandleException(&e);
  }
  // Each file has its own ReportingErrors, so one that fails does not keep the next from opening.
  for (const TOpenRequest& r : requests.Files)
    ReportingErrors([&] { open_.File(r.FileName, r.ReadOnly, r.Offset); });
  StartTraceStage(L"command line: documents opened");
}

void TOpenMessages::WMOpenFile(TMessage& m) {
  m.Result = 0;
  if (const std::unique_ptr<String> name = files_.Take(m.WParam))
    ReportingErrors([&] { open_.File(*name, (m.LParam & 0xFF) != 0, -1); });
}

void TOpenMessages::WMOpenDiskImage(TMessage& m) {
  m.Result = 0;
  if (const std::unique_ptr<String> name = diskImages_.Take(m.WParam))
    ReportingErrors([&] { open_.DiskImage(*name, static_cast<int32_t>(m.LParam >> 1), (m.LParam & 1) != 0); });
}
