#pragma once
// Every question the toolbar framework asks the system (menu delay and
// animation, flat menus, keyboard cues, wheel lines, monitor work areas,
// sounds, the beep) goes through one replaceable object, so that tests run
// with settings of their own and the portable code has none of Windows.
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"
#include "toolbar/TBTypes.h"

// SPI_GETWHEELSCROLLLINES's "one page per notch".
constexpr uint32_t kWheelPageScroll = 0xFFFFFFFFu;

class TTBSystemSettings {
 public:
  virtual ~TTBSystemSettings() = default;
  // Milliseconds before a submenu opens or closes under the mouse; >= 0.
  virtual int MenuShowDelay() = 0;
  // Menus animate (SPI_GETMENUANIMATION) and fade rather than slide.
  virtual bool MenuAnimation() = 0;
  virtual bool MenuFade() = 0;
  // Flat menus (Windows XP style frame and highlight).
  virtual bool FlatMenus() = 0;
  // Accelerators are always underlined.
  virtual bool KeyboardCues() = 0;
  // Lines per wheel notch; kWheelPageScroll for a page.
  virtual uint32_t WheelScrollLines() = 0;
  // Drop-down menus align with their item's right edge.
  virtual bool MenuDropAlignmentRight() = 0;
  // Width of the menu check mark (SM_CXMENUCHECK).
  virtual int MenuCheckWidth() = 0;
  // Work area (or full rectangle) of the monitor nearest a rectangle or point.
  virtual TRect MonitorRectFromRect(const TRect& r, bool workArea) = 0;
  virtual TRect MonitorRectFromPoint(const TPoint& p, bool workArea) = 0;
  virtual void Beep() = 0;
  // Plays a sound event of the user's scheme ("MenuPopup", "MenuCommand")
  // asynchronously, when the scheme gives it a sound.
  virtual void PlaySoundEvent(const wchar_t* alias) = 0;
};

// The settings in force: the system's on Windows, TTBFixedSettings natively.
TTBSystemSettings& SystemSettings();
// Puts `settings` in force (not owned) and returns the previous one;
// nullptr goes back to the default.
TTBSystemSettings* SetSystemSettings(TTBSystemSettings* settings);

// Settings that are what their fields say; counts beeps and sounds.
class TTBFixedSettings : public TTBSystemSettings {
 public:
  int Delay = 400;
  bool Animation = false, Fade = false, Flat = false, Cues = true, DropRight = false;
  uint32_t WheelLines = 3;
  int CheckWidth = 13;
  TRect WorkArea = MakeRect(0, 0, 1024, 768);
  TRect Screen = MakeRect(0, 0, 1024, 768);
  int Beeps = 0;
  std::vector<String> Sounds;

  int MenuShowDelay() override { return Delay < 0 ? 0 : Delay; }
  bool MenuAnimation() override { return Animation; }
  bool MenuFade() override { return Fade; }
  bool FlatMenus() override { return Flat; }
  bool KeyboardCues() override { return Cues; }
  uint32_t WheelScrollLines() override { return WheelLines; }
  bool MenuDropAlignmentRight() override { return DropRight; }
  int MenuCheckWidth() override { return CheckWidth; }
  TRect MonitorRectFromRect(const TRect&, bool workArea) override { return workArea ? WorkArea : Screen; }
  TRect MonitorRectFromPoint(const TPoint&, bool workArea) override { return workArea ? WorkArea : Screen; }
  void Beep() override { ++Beeps; }
  void PlaySoundEvent(const wchar_t* alias) override { Sounds.emplace_back(alias); }
};

// Puts settings in force for a scope (tests).
class TTBSettingsScope {
 public:
  explicit TTBSettingsScope(TTBSystemSettings* settings) : previous_(SetSystemSettings(settings)) {}
  ~TTBSettingsScope() { SetSystemSettings(previous_); }
  TTBSettingsScope(const TTBSettingsScope&) = delete;
  TTBSettingsScope& operator=(const TTBSettingsScope&) = delete;

 private:
  TTBSystemSettings* previous_;
};
