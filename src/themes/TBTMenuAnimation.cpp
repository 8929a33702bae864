#include "themes/TBTMenuAnimation.h"

#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

TTBTMenuAnimation* MenuAnimation = nullptr;

namespace {

TMenuAnimationSettings SystemMenuAnimationSettings() {
#ifdef _WIN32
  BOOL animation = FALSE, fade = FALSE;
  if (!SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &animation, 0)) animation = FALSE;
  if (!SystemParametersInfoW(SPI_GETMENUFADE, 0, &fade, 0)) fade = FALSE;
  return {animation != FALSE, fade != FALSE};
#else
  return {true, true};
#endif
}

TMenuAnimationSettingsSource g_source = SystemMenuAnimationSettings;

}  // namespace

void SetMenuAnimationSettingsSource(TMenuAnimationSettingsSource source) {
  g_source = source ? source : SystemMenuAnimationSettings;
}

TMenuAnimationSettings MenuAnimationSettings() { return g_source(); }

TAnimationMode LowerAnimationMode(TAnimationMode requested, TAnimationModes available, bool systemAnimation) {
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
