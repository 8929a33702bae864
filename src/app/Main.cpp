// The program's entry: the language, the single-instance hand-over, the
// main window and the message loop.
#include <windows.h>

#include "app/AppStrings.h"
#include "app/CommandLine.h"
#include "app/ExplorerEntries.h"
#include "app/MainForm.h"
#include "app/Options.h"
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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // The language is settled before any text is loaded; the language-choice
  // run ends here.
  int exitCode = 0;
  if (!XmLanguage::InitializeStartup(exitCode)) return exitCode;
  // The elevated run that sets Explorer's entries touches no settings, no
  // running copy and no window.
  {
    int32_t code = 0;
    if (RunAdminCommand(Parameters(), code)) return code;
  }
  // The toolbar themes, for every window from here on.
  TBTStartup();
  TOptionsPlacementStore placements(GetAppOptions());
  bool tasksStarted = false;
  try {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    Application->MainFormOnTaskBar = true;
    Application->SetTitle(LoadStr(SAppTitle));
    const std::vector<String> params = Parameters();
    // A run that creates a configuration never hands its command line over.
    if (!HasConfigCreationSwitch(params))
      TXmApplication::StartInstanceManager([] { return TFormMain::AcceptsCommandLines(); },
                                           &TFormMain::CommandLineReceived, 0, true);
    XmConfigQuestion = AskAboutSettings;
    InstallSystemCursors();
    InstallProgressWindow();
    TTaskManager::Start();
    tasksStarted = true;
    SetPlacementStore(&placements);
    LoadConverterPlugins();
    TFormMain* main = Application->CreateForm<TFormMain>();
    const bool configRun = ProcessConfigCreationSwitches(params, ApplyConfigCreationSwitch);
    if (configRun) {
      Application->ShowMainForm = false;
      PostQuitMessage(0);
    } else {
      TXmApplication::SignalInstanceReady();
      main->PostCommandLine(true);
    }
    exitCode = Application->Run();
    // The main window writes its settings as it goes, while the options
    // still exist; its placement was stored when it was closed.
    SetPlacementStore(nullptr);
    main->Free();
    FreeConverterPlugins();
  } catch (const Exception& e) {
    ShowMessageBox(e.Message, Application ? Application->Title() : String(L"Kov"), MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  // Forms freed from here on must not reach the options once they are gone.
  SetPlacementStore(nullptr);
  if (tasksStarted) TTaskManager::Stop();
  FreeAppOptions();
  TBTShutdown();
  return exitCode;
}
