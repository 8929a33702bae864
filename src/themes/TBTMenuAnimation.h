#pragma once
// How themed popups animate when they open: the program-wide mode, lowered to
// what the system offers, and its resolution for one popup against the
// system's menu animation settings.
#include <cstdint>

enum class TAnimationMode : uint8_t { amNone, amSysDefault, amRandom, amUnfold, amSlide, amFade };
using enum TAnimationMode;
// A set of modes: bit (1 << mode).
using TAnimationModes = uint32_t;
constexpr TAnimationModes AnimationModeBit(TAnimationMode m) { return 1u << static_cast<unsigned>(m); }
constexpr TAnimationModes AllAnimationModes = 0x3F;

// The animation one popup gets.
enum class TPopupAnimation : uint8_t { paNone, paUnfold, paSlide, paFade };
using enum TPopupAnimation;

// The system's menu animation settings (SPI_GETMENUANIMATION, SPI_GETMENUFADE).
struct TMenuAnimationSettings {
  bool MenuAnimation;
  bool MenuFade;
};
// Read through the toolbar framework's replaceable settings object, so that
// tests set them in one place for the framework and the themes.
TMenuAnimationSettings MenuAnimationSettings();

// Lowers Requested one step at a time until it is in Available; amSysDefault
// becomes amNone while the system's menu animation is off.
TAnimationMode LowerAnimationMode(TAnimationMode requested, TAnimationModes available, bool systemAnimation);
// amSysDefault follows the system (none, fade or slide); amRandom picks from
// Random among unfold, slide and, when available, fade.
TPopupAnimation ResolveAnimation(TAnimationMode mode, TMenuAnimationSettings settings, bool fadeAvailable,
                                 unsigned random);

class TTBTMenuAnimation {
 public:
  explicit TTBTMenuAnimation(TAnimationMode mode) { SetAnimationMode(mode); }
  TAnimationMode AnimationMode() const { return mode_; }
  void SetAnimationMode(TAnimationMode mode);
  // Every mode on the Windows versions the program runs on.
  TAnimationModes AvailableModes() const { return AllAnimationModes; }
  // The animation of the popup opening now.
  TPopupAnimation ResolveAnimation() const;

 private:
  TAnimationMode mode_ = amNone;
};

// The program's setting, made by the themed layer's start-up.
extern TTBTMenuAnimation* MenuAnimation;
