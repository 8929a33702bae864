#pragma once
// What the accessibility objects of views and item viewers report about an
// item: its state bits, name, keyboard shortcut and default action.
// Portable: the objects gather the facts, these rules word them.
#include <cstdint>

#include "rtl/SysUtils.h"

// The system's state bits (oleacc.h).
enum : uint32_t {
  kAccStateUnavailable = 0x1,
  kAccStateFocused = 0x4,
  kAccStatePressed = 0x8,
  kAccStateChecked = 0x10,
  kAccStateHotTracked = 0x80,
  kAccStateInvisible = 0x8000,
  kAccStateFocusable = 0x100000,
  kAccStateHasPopup = 0x40000000,
};

struct TTBAccViewerFacts {
  bool Selected = false;  // the view's selected viewer
  bool ViewModal = false;
  bool MouseOverSelectedWithCapture = false;
  bool Submenu = false;  // tbisSubmenu
  bool ShownOrClipped = false;
  bool ViewCanTakeInput = false;
  bool EnabledAndSelectable = false;
  bool Checked = false;
};

uint32_t AccViewerState(const TTBAccViewerFacts& F);

// The caption up to its first tab without accelerator markers; in menus
// (not toolbar style) a tab and the shortcut text follow when there is one.
String AccViewerName(const String& Caption, bool ToolbarStyle, const String& ShortCutText);

// The accelerator as a shortcut: the lower-case letter alone in a popup,
// else the Alt key's name, "+" and the letter; empty without one (or when
// the caption is not shown).
String AccViewerKeyboardShortcut(const String& Caption, bool CaptionShown, bool InPopup, const String& AltKeyName);

enum class TTBAccDefaultAction { adNone, adClose, adOpen, adExecute, adPress };
using enum TTBAccDefaultAction;
TTBAccDefaultAction AccViewerDefaultAction(bool Available, bool SubmenuOpen, bool Submenu, bool InPopupOrMenuBar);
// The words of the actions ("Close", "Open", "Execute", "Press").
String AccDefaultActionText(TTBAccDefaultAction Action);
