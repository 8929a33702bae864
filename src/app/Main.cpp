// The program's entry and its main window.
#include "app/Main.h"

#include <windows.h>

#include "app/AppStrings.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmConfigStores.h"
#include "foundation/XmFormProgress.h"
#include "foundation/XmLanguage.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmOptionsPlacementStore.h"
#include "foundation/XmTaskManager.h"
#include "gui/Forms.h"

TFormMain::TFormMain(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormMain");
  SetCaption(LoadStr(SAppTitle));
  Position = poDefaultPosOnly;
  SetBounds(0, 0, 800, 600);
  SavePosition = true;
  bool created = false;
  GetAppOptions().ChooseStorage(created);
}

void TFormMain::CreateWnd() {
  TXmForm::CreateWnd();
  // The program's icon on the title bar and the task bar.
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (HICON big = LoadIconW(instance, L"MAINICON"))
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HANDLE smallIcon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR))
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

namespace {

// Questions of the settings store (a file that cannot be read or written)
// are the program's own message boxes, titled with its title.
int AskAboutSettings(const String& text, const String&, unsigned flags) {
  return ShowMessageBox(text, Application->Title(), flags);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // The language is settled before any text is loaded; the language-choice
  // run ends here.
  int exitCode = 0;
  if (!XmLanguage::InitializeStartup(exitCode)) return exitCode;
  TOptionsPlacementStore placements(GetAppOptions());
  bool tasksStarted = false;
  try {
    TXmApplication::Initialize(L"{73025671-91B6-473C-B0EE-6EAB6FD0E6DE}", rkFinal);
    Application->SetTitle(LoadStr(SAppTitle));
    XmConfigQuestion = AskAboutSettings;
    InstallSystemCursors();
    InstallProgressWindow();
    TTaskManager::Start();
    tasksStarted = true;
    SetPlacementStore(&placements);
    Application->MainFormOnTaskBar = true;
    Application->CreateForm<TFormMain>();
    exitCode = Application->Run();
  } catch (const Exception& e) {
    ShowMessageBox(e.Message, Application ? Application->Title() : String(L"Kov"), MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  // Forms freed from here on must not reach the options once they are gone.
  SetPlacementStore(nullptr);
  if (tasksStarted) TTaskManager::Stop();
  FreeAppOptions();
  return exitCode;
}
