// The program's entry: the language, the single-instance hand-over, the
// main window and the message loop.
#include <windows.h>

#include "app/AppStrings.h"
#include "app/CommandLine.h"
#include "app/ExplorerEntries.h"
#include "app/MainForm.h"
#include "app/Options.h"
#include "app/StartTrace.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmFormProgress.h"
#include "foundation/XmLanguage.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmOptionsPlacementStore.h"
#include "foundation/XmTaskManager.h"
#include "gui/Forms.h"
#include "inspector/DataInspectorPluginLoader.h"
#include "themes/TBTStartup.h"

namespace {

// Questions of the settings store (a file that cannot be read or written)
// are the program's own message boxes, titled with its title.
int AskAboutSettings(const String& text, const String&, unsigned flags) {
  return ShowMessageBox(text, Application->Title(), flags);
}

std::vector<String> Parameters() {
  std::vector<String> params = SplitCommandLine(GetCommandLineW());
  if (!params.empty()) params.erase(params.begin());
  return params;
}

// What stopped the program, in its own message box; where no window can be
// made (no display), on the standard error output instead.
void ReportFailure(const String& message) noexcept {
  try {
    const String title = Application && !Application->Title().empty() ? Application->Title() : String(L"Kov");
    if (ShowMessageBox(message, title, MB_OK | MB_ICONERROR) != 0) return;
  } catch (...) {
  }
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE) return;
  try {
    const std::string text = StringToUtf8(L"Kov: " + message + L"\n");
    DWORD written = 0;
    WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  } catch (...) {
  }
}

// Whether a top-level window can be made: without a display (Wine with no
// X server) none can, and every later failure only says so in system terms.
bool DisplayAvailable() noexcept {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

// Reports the exception being handled.
void ReportCurrentFailure() noexcept {
  try {
    throw;
  } catch (const EOSError& e) {
    // A system error's own text ("Class does not exist") tells the user
    // nothing about why the program did not start.
    try {
      ReportFailure(DisplayAvailable() ? Format(LoadStr(SStartFailed), {e.Message}) : LoadStr(SNoDisplay));
    } catch (...) {
      ReportFailure(e.Message);
    }
  } catch (const Exception& e) {
    ReportFailure(DisplayAvailable() ? e.Message : LoadStr(SNoDisplay));
  } catch (const std::exception& e) {
    ReportFailure(Utf8ToString(e.what()));
  } catch (...) {
    ReportFailure(LoadStr(SUnexpectedError));
  }
}

// The start, the message loop and the end.
int RunProgram() {
  // The language is settled before any text is loaded; the language-choice
  // run ends here.
  StartTraceStage(L"entry");
  int exitCode = 0;
  if (!XmLanguage::InitializeStartup(exitCode)) return exitCode;
  StartTraceStage(L"language");
  // The elevated run that sets Explorer's entries touches no settings, no
  // running copy and no window.
  {
    int32_t code = 0;
    if (RunAdminCommand(Parameters(), code)) return code;
  }
  // The toolbar themes, for every window from here on.
  TBTStartup();
  StartTraceStage(L"toolbar themes");
  TOptionsPlacementStore placements(GetAppOptions());
  bool tasksStarted = false;
  try {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    Application->MainFormOnTaskBar = true;
    Application->SetTitle(LoadStr(SAppTitle));
    StartTraceStage(L"application");
    const std::vector<String> params = Parameters();
    // A run that creates a configuration never hands its command line over.
    if (!HasConfigCreationSwitch(params))
      TXmApplication::StartInstanceManager([] { return TFormMain::AcceptsCommandLines(); },
                                           &TFormMain::CommandLineReceived, 0, true);
    StartTraceStage(L"instance manager");
    XmConfigQuestion = AskAboutSettings;
    InstallSystemCursors();
    InstallProgressWindow();
    StartTraceStage(L"cursors, progress window");
    TTaskManager::Start();
    tasksStarted = true;
    SetPlacementStore(&placements);
    StartTraceStage(L"tasks");
    LoadConverterPlugins();
    StartTraceStage(L"converter plug-ins");
    TFormMain* main = Application->CreateForm<TFormMain>();
    StartTraceStage(L"main window made");
    // Without a settings store the window has said so and ends the program:
    // no configuration run, no command line.
    if (main->StorageError.empty()) {
      if (ProcessConfigCreationSwitches(
              params, [main](const TConfigCreationSwitch& o) { ApplyConfigCreationSwitch(main->OptionsHost(), o); })) {
        Application->ShowMainForm = false;
        PostQuitMessage(0);
      } else {
        TXmApplication::SignalInstanceReady();
        main->OpenMessages.PostCommandLine(true);
      }
    }
    exitCode = Application->Run();
    // Freed while the options and the placement store still exist: its
    // destroy handler keeps its placement, settings, docks and panels.
    main->Free();
    FreeConverterPlugins();
  } catch (...) {
    ReportCurrentFailure();
    exitCode = 1;
  }
  // Forms freed from here on must not reach the options once they are gone.
  SetPlacementStore(nullptr);
  if (tasksStarted) TTaskManager::Stop();
  FreeAppOptions();
  TBTShutdown();
  return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // Every failure of the start, the run or the end comes here at the
  // latest: reported, with a non-zero exit code, never as an abort.
  try {
    return RunProgram();
  } catch (...) {
    ReportCurrentFailure();
  }
  return 1;
}
