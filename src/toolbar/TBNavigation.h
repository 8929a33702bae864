#pragma once
// Keyboard and wheel navigation of a view: which viewer the selection moves
// to, which item an accelerator key picks, what a key does in which kind of
// view, and how many scroll steps a wheel turn makes. Portable rules over
// plain descriptors of the view's viewers.
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"
#include "toolbar/TBLayout.h"

struct TTBNavViewer {
  bool ShownOrClipped = true;
  bool ItemVisible = true;
  bool Selectable = true;  // tbisSelectable
  bool Enabled = true;
  bool DontSelectFirst = false;  // tbisDontSelectFirst
  bool CaptionShown = true;
  String Caption;  // GetCaptionText, accelerator markers in
};

// From the viewer after (before) `current` with wrap-around, the first that
// is shown or clipped, visible and selectable; -1 after a full round.
// current -1 starts at the first (last) viewer.
int NextSelectable(const std::vector<TTBNavViewer>& viewers, int current, bool goForward);
// The first selectable viewer that does not refuse to be first (any
// selectable one when all refuse).
int FirstSelectable(const std::vector<TTBNavViewer>& viewers);
// The next viewer, from `current` on, whose accelerator is `key` (case
// insensitive); unless requirePrimaryAccel, then one without an accelerator
// whose caption starts with `key` (never for a space). Enabled ones are
// preferred. isOnly: no other viewer of the same kind matches (always true
// for a disabled match).
int NextSelectableWithAccel(const std::vector<TTBNavViewer>& viewers, int current, wchar_t key,
                            bool requirePrimaryAccel, bool& isOnly);

// What a key does in a view.
enum class TTBKeyCommand {
  kcNone,
  kcSelectNext,
  kcSelectPrevious,
  kcSelectFirst,
  kcSelectLast,
  kcExecuteSelected,
  kcCloseToParent,  // Esc: this popup closes (a root view ends the loop)
  kcEndLoop,  // Alt, F10
  kcOpenSubmenu,  // opens the selection's submenu with its first item selected
  kcPreviousTopLevel,  // the toolbar view above moves to its previous item
  kcNextTopLevel,  // ... to its next item
  kcHelp
};
using enum TTBKeyCommand;

struct TTBKeyContext {
  bool IsPopup = false;
  bool IsToolbar = false;
  TTBViewOrientation Orientation = tbvoHorizontal;
  // Popups: the parent view is a horizontal toolbar view (the popup belongs
  // directly to it).
  bool ParentIsHorizontalToolbar = false;
  // There is a toolbar view up the chain.
  bool HasToolbarAbove = false;
  // The selection is an enabled submenu item.
  bool SelectedOpensSubmenu = false;
};

// Virtual-key codes the views handle (the values Windows gives them).
enum : uint16_t {
  kTBKeyTab = 0x09, kTBKeyReturn = 0x0D, kTBKeyMenu = 0x12, kTBKeyEscape = 0x1B, kTBKeyEnd = 0x23,
  kTBKeyHome = 0x24, kTBKeyLeft = 0x25, kTBKeyUp = 0x26, kTBKeyRight = 0x27, kTBKeyDown = 0x28,
  kTBKeyF1 = 0x70, kTBKeyF10 = 0x79
};

TTBKeyCommand ViewKeyCommand(uint16_t key, bool shift, const TTBKeyContext& context);

// A wheel turn: `delta` joins the accumulator, which gives back what the
// steps used. 0 lines scrolls nothing and empties it; kWheelPageScroll makes
// each whole notch a page. Page is true for page steps.
struct TTBWheelSteps {
  int Steps = 0;  // positive: up (the wheel turned away from the user)
  bool Page = false;
};
TTBWheelSteps WheelSteps(int& accumulator, int delta, uint32_t wheelLines);
