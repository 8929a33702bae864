#include "themes/TBTStartup.h"

#include <windows.h>
#include <mmsystem.h>
// Its PlaySound macro would rename the popup position's PlaySound member in
// the next files of a unity batch.
#undef PlaySound

#include "themes/TBTColorSets.h"
#include "themes/TBTDefaultTheme.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTZudadez2Theme.h"
#include "toolbar/TBCommonWin.h"

namespace {

int g_started = 0;
HANDLE g_soundThread = nullptr;

DWORD WINAPI SilentSound(void*) {
  PlaySoundW(nullptr, nullptr, SND_NODEFAULT);
  return 0;
}

}  // namespace

void TBTStartup() {
  if (g_started++ > 0) return;
  TBTDefaultThemeStartup();
  // The sound system is woken ahead of the first menu only where a menu
  // sound is set; otherwise no menu plays one and its library is never
  // loaded.
  if (NeedToPlaySound(L"MenuPopup") || NeedToPlaySound(L"MenuCommand"))
    g_soundThread = CreateThread(nullptr, 0, SilentSound, nullptr, CREATE_SUSPENDED, nullptr);
  if (g_soundThread) {
    SetThreadPriority(g_soundThread, THREAD_PRIORITY_IDLE);
    ResumeThread(g_soundThread);
  }
  if (!IsThemeAvailable(L"Default")) RegisterTheme(L"Default", CreateThemeOf<TTBTDefaultTheme>);
  Nexus = new TTBTNexus(L"Default");
  MenuAnimation = new TTBTMenuAnimation(amSysDefault);
  // The second theme and the palettes' default colours, once the layer runs.
  if (!IsThemeAvailable(L"Zudadez2")) RegisterTheme(L"Zudadez2", CreateThemeOf<TTBTZudadez2Theme>);
  TBTColorSetsStartup();
}

void TBTShutdown() {
  if (g_started == 0 || --g_started > 0) return;
  TBTColorSetsShutdown();
  delete Nexus;
  Nexus = nullptr;
  delete MenuAnimation;
  MenuAnimation = nullptr;
  if (g_soundThread) {
    // The thread only wakes the sound system; it must not outlive the unit.
    WaitForSingleObject(g_soundThread, 5000);
    CloseHandle(g_soundThread);
    g_soundThread = nullptr;
  }
  TBTDefaultThemeShutdown();
}
