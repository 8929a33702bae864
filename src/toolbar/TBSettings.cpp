/*
 * Keeps one replaceable pointer to the settings in force; while it is null, the platform's default
 * object answers, so callers get a valid reference without setting anything up.
 */
#include "toolbar/TBSettings.h"

// The platform's own settings object (TBSettingsWin.cpp on Windows).
TTBSystemSettings& DefaultSystemSettings();

namespace {
TTBSystemSettings* g_current = nullptr;
}  // namespace

TTBSystemSettings& SystemSettings() { return g_current ? *g_current : DefaultSystemSettings(); }

TTBSystemSettings* SetSystemSettings(TTBSystemSettings* settings) {
  TTBSystemSettings* previous = g_current;
  g_current = settings;
  return previous;
}

#ifndef _WIN32
TTBSystemSettings& DefaultSystemSettings() {
  static TTBFixedSettings settings;
  return settings;
}
#endif
