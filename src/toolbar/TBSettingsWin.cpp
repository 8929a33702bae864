// The system's own answers to the framework's questions.
#include <windows.h>
#include <mmsystem.h>
// Its PlaySound macro would rename the popup position's PlaySound member in
// the next files of a unity batch.
#undef PlaySound

#include "toolbar/TBCommonWin.h"
#include "toolbar/TBSettings.h"

namespace {

// The fallback answers when the system call fails, for example because the system does not know
// the action.
bool SystemFlag(UINT action, bool fallback) {
  BOOL v = FALSE;
  return SystemParametersInfoW(action, 0, &v, 0) ? v != FALSE : fallback;
}

// "Control Panel\Desktop" MenuShowDelay, read once.
int RegistryMenuShowDelay() {
  // The lambda runs on the first call only; a later change in the registry is not seen until the
  // program restarts.
  static int delay = [] {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
      return MenuShowDelayFromText(nullptr);
    wchar_t buf[33] = {};
    // One character is held back from the zeroed buffer, so the text ends in a zero even if the
    // stored value lacks one: 66 bytes, of which 64 are offered.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    LONG r = RegQueryValueExW(k, L"MenuShowDelay", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (r == ERROR_FILE_NOT_FOUND) return MenuShowDelayFromText(nullptr);
    // A value that is not a plain string, or is too long for the buffer, gives no delay at all,
    // unlike a missing one, which takes the route of a null text.
    if (r != ERROR_SUCCESS || type != REG_SZ) return 0;
    String text(buf);
    return MenuShowDelayFromText(&text);
  }();
  return delay;
}

class TTBWindowsSettings : public TTBSystemSettings {
 public:
  int MenuShowDelay() override {
    DWORD v = 0;
    // The cap keeps the cast from turning a huge value negative, as the interface promises a delay
    // of at least 0. The registry is asked only when this call fails.
    if (SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &v, 0)) return static_cast<int>(std::min<DWORD>(v, 0x7FFFFFFF));
    return RegistryMenuShowDelay();
  }
  bool MenuAnimation() override { return SystemFlag(SPI_GETMENUANIMATION, false); }
  bool MenuFade() override { return SystemFlag(SPI_GETMENUFADE, false); }
  bool FlatMenus() override { return SystemFlag(SPI_GETFLATMENU, false); }
  bool KeyboardCues() override { return SystemFlag(SPI_GETKEYBOARDCUES, true); }
  uint32_t WheelScrollLines() override {
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
    // The system's page-scroll value equals kWheelPageScroll and passes through unchanged.
    return lines;
  }
  bool MenuDropAlignmentRight() override { return GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0; }
  int MenuCheckWidth() override { return GetSystemMetrics(SM_CXMENUCHECK); }
  TRect MonitorRectFromRect(const TRect& r, bool workArea) override {
    return GetRectOfMonitorContainingRect(r, workArea);
  }
  TRect MonitorRectFromPoint(const TPoint& p, bool workArea) override {
    return GetRectOfMonitorContainingPoint(p, workArea);
  }
  void Beep() override { MessageBeep(0); }
  void PlaySoundEvent(const wchar_t* alias) override {
    // SND_NODEFAULT keeps silent instead of playing the default sound, and SND_NOSTOP leaves a
    // sound that is already playing alone.
    if (NeedToPlaySound(alias)) PlaySoundW(alias, nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
  }
};

}  // namespace

TTBSystemSettings& DefaultSystemSettings() {
  static TTBWindowsSettings settings;
  return settings;
}
