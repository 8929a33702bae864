#pragma once
// Application styles: a style replaces the system look of the controls
// that ask it (element colours, element drawing) and hooks its own drawing
// into the controls of the classes it registered a hook for. The program
// runs with the default service, which is the system look and styles
// nothing; a test installs its own style through SetStyleServices.
#include <windows.h>

#include <functional>
#include <memory>

#include "gui/Controls.h"
#include "gui/Graphics.h"
#include "gui/StyleElements.h"

// One element in one state.
struct TThemedElementDetails {
  TThemedElement Element = TThemedElement::teTreeview;
  uint8_t State = 0;
  bool operator==(const TThemedElementDetails&) const = default;
};
inline TThemedElementDetails GetElementDetails(TThemedTreeview e) { return {TThemedElement::teTreeview, uint8_t(e)}; }
inline TThemedElementDetails GetElementDetails(TThemedHeader e) { return {TThemedElement::teHeader, uint8_t(e)}; }
inline TThemedElementDetails GetElementDetails(TThemedScrollBar e) { return {TThemedElement::teScrollBar, uint8_t(e)}; }
inline TThemedElementDetails GetElementDetails(TThemedHint e) { return {TThemedElement::teHint, uint8_t(e)}; }

enum class TElementColor : uint8_t { ecTextColor, ecBorderColor, ecFillColor, ecGradientColor1, ecGradientColor2 };
using enum TElementColor;
enum class TStyleColor : uint8_t { scTreeView, scWindow };
using enum TStyleColor;

class TCustomStyleServices {
 public:
  virtual ~TCustomStyleServices() = default;
  // The service can be used at all.
  virtual bool Enabled() const { return true; }
  // The system look: nothing is styled.
  virtual bool IsSystemStyle() const = 0;
  // The style's value of a system colour (clHighlight, clBtnFace, ...).
  virtual TColor GetSystemColor(TColor color) const = 0;
  virtual TColor GetStyleColor(TStyleColor color) const = 0;
  // False when the style has no such colour for the element.
  virtual bool GetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) const = 0;
  // Draws the element over `r`; false when the style has no picture for it.
  virtual bool DrawElement(HDC dc, const TThemedElementDetails& details, const RECT& r) = 0;
};

// The active style (never null; the system look when none was installed).
TCustomStyleServices* StyleServices();
// Installs a style (kept by the caller until replaced); null: the system look.
void SetStyleServices(TCustomStyleServices* services);
// A style that is not the system look is active.
bool IsCustomStyleActive();

// A style's own handling of a control's messages, seen before the control's.
class TStyleHook {
 public:
  virtual ~TStyleHook() = default;
  // True when the hook handled the message.
  virtual bool WndProc(TMessage& m) = 0;
};
using TStyleHookFactory = std::function<std::unique_ptr<TStyleHook>(TWinControl* control)>;

// Hooks by control class name. A control asks for its hook when its window
// is made under a custom style.
void RegisterStyleHook(const String& controlClass, TStyleHookFactory factory);
void UnregisterStyleHook(const String& controlClass);
// The hook for a control of the class, or null (no style, or none registered).
std::unique_ptr<TStyleHook> CreateStyleHook(const String& controlClass, TWinControl* control);
bool StyleHookRegistered(const String& controlClass);
