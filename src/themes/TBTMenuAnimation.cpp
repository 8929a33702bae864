/*
 * Turns the program-wide menu animation mode into the animation for one popup, in two stages.
 * Setting the mode lowers it once, against the available modes and the system setting; each popup
 * then resolves the stored mode against settings read afresh.
 */
#include "themes/TBTMenuAnimation.h"

#include <random>

#include "toolbar/TBSettings.h"

TTBTMenuAnimation* MenuAnimation = nullptr;

TMenuAnimationSettings MenuAnimationSettings() {
  TTBSystemSettings& s = SystemSettings();
  return {s.MenuAnimation(), s.MenuFade()};
}

TAnimationMode LowerAnimationMode(TAnimationMode requested, TAnimationModes available, bool systemAnimation) {
  // Steps down the enum's numeric order: with slide and fade missing, amFade (5) passes 4 and
  // stops at amUnfold (3). Zero ends the loop even when its bit is absent.
  auto m = static_cast<int>(requested);
  while (m > 0 && !(available & AnimationModeBit(static_cast<TAnimationMode>(m)))) --m;
  const auto mode = static_cast<TAnimationMode>(m);
  return mode == amSysDefault && !systemAnimation ? amNone : mode;
}

TPopupAnimation ResolveAnimation(TAnimationMode mode, TMenuAnimationSettings settings, bool fadeAvailable,
                                 unsigned random) {
  switch (mode) {
    case amSysDefault:
      if (!settings.MenuAnimation) return paNone;
      return settings.MenuFade ? paFade : paSlide;
    case amRandom: {
      // Fade stands last so that modulo 2 leaves it out.
      static constexpr TPopupAnimation kChoices[] = {paUnfold, paSlide, paFade};
      return kChoices[random % (fadeAvailable ? 3 : 2)];
    }
    case amUnfold: return paUnfold;
    case amSlide: return paSlide;
    case amFade: return paFade;
    default: return paNone;
  }
}

void TTBTMenuAnimation::SetAnimationMode(TAnimationMode mode) {
  mode_ = LowerAnimationMode(mode, AvailableModes(), MenuAnimationSettings().MenuAnimation);
}

TPopupAnimation TTBTMenuAnimation::ResolveAnimation() const {
  static std::minstd_rand random{std::random_device{}()};
  return ::ResolveAnimation(mode_, MenuAnimationSettings(), (AvailableModes() & AnimationModeBit(amFade)) != 0,
                            static_cast<unsigned>(random()));
}
