/*
 * Keeps the active style and a table of hook factories keyed by control class name. Style lookups
 * fall back to a built-in system look when none is installed. Factories can be registered under
 * either look, but one runs only while a custom style is active.
 */
#include "gui/StyleServices.h"

#include <map>

namespace {
// The system look: every colour is the system's, nothing is drawn.
class TSystemStyleServices final : public TCustomStyleServices {
 public:
  bool IsSystemStyle() const override { return true; }
  TColor GetSystemColor(TColor color) const override { return color; }
  TColor GetStyleColor(TStyleColor) const override { return clWindow; }
  // The colour argument is left unwritten, so it keeps the caller's value.
  bool GetElementColor(const TThemedElementDetails&, TElementColor, TColor&) const override { return false; }
  bool DrawElement(HDC, const TThemedElementDetails&, const RECT&) override { return false; }
};

TSystemStyleServices& SystemStyle() {
  static TSystemStyleServices style;
  return style;
}

TCustomStyleServices* activeStyle = nullptr;

// Built on first call, so static initialisers elsewhere can already register hooks.
std::map<String, TStyleHookFactory>& Hooks() {
  static std::map<String, TStyleHookFactory> hooks;
  return hooks;
}
}  // namespace

TCustomStyleServices* StyleServices() { return activeStyle ? activeStyle : &SystemStyle(); }

void SetStyleServices(TCustomStyleServices* services) { activeStyle = services; }

bool IsCustomStyleActive() {
  const TCustomStyleServices* s = StyleServices();
  // A disabled custom style counts as inactive here, though StyleServices() still returns it.
  return s->Enabled() && !s->IsSystemStyle();
}

void RegisterStyleHook(const String& controlClass, TStyleHookFactory factory) {
  // Registering a class again replaces its earlier factory.
  Hooks()[controlClass] = std::move(factory);
}

void UnregisterStyleHook(const String& controlClass) { Hooks().erase(controlClass); }

bool StyleHookRegistered(const String& controlClass) { return Hooks().count(controlClass) != 0; }

std::unique_ptr<TStyleHook> CreateStyleHook(const String& controlClass, TWinControl* control) {
  if (!IsCustomStyleActive()) return nullptr;
  auto it = Hooks().find(controlClass);
  return it == Hooks().end() ? nullptr : it->second(control);
}
