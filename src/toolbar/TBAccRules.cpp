/*
 * Turns facts the caller has already gathered about an item into the state bits, name, shortcut
 * and default action that accessibility clients are told. The functions keep no state between
 * calls, and the action chosen by one is worded by another.
 */
#include "toolbar/TBAccRules.h"

#include <cwctype>

#include "toolbar/TBCommon.h"
#include "toolbar/ToolbarStrings.h"

uint32_t AccViewerState(const TTBAccViewerFacts& F) {
  uint32_t s = 0;
  if (F.Selected) {
    s |= kAccStateHotTracked;
    if (F.ViewModal) s |= kAccStateFocused;
    if (F.MouseOverSelectedWithCapture) s |= kAccStatePressed;
  }
  if (F.Submenu) s |= kAccStateHasPopup;
  // Focusable and invisible exclude each other: a viewer that is neither shown nor clipped is
  // never focusable, even in a view that can take input.
  if (F.ShownOrClipped) {
    if (F.ViewCanTakeInput) s |= kAccStateFocusable;
  } else {
    s |= kAccStateInvisible;
  }
  if (!F.EnabledAndSelectable) s |= kAccStateUnavailable;
  if (F.Checked) s |= kAccStateChecked;
  return s;
}

String AccViewerName(const String& Caption, bool ToolbarStyle, const String& ShortCutText) {
  const size_t tab = Caption.find(L'\t');
  // Text after the tab in the caption is dropped, so a menu shortcut comes only from ShortCutText.
  String name = StripAccelChars(tab == String::npos ? Caption : Caption.substr(0, tab));
  if (!ToolbarStyle && !ShortCutText.empty()) name += L'\t' + ShortCutText;
  return name;
}

String AccViewerKeyboardShortcut(const String& Caption, bool CaptionShown, bool InPopup, const String& AltKeyName) {
  if (!CaptionShown) return String();
  const wchar_t c = FindAccelChar(Caption);
  if (c == 0) return String();
  const String letter(1, static_cast<wchar_t>(std::towlower(c)));
  return InPopup ? letter : AltKeyName + L"+" + letter;
}

TTBAccDefaultAction AccViewerDefaultAction(bool Available, bool SubmenuOpen, bool Submenu, bool InPopupOrMenuBar) {
  if (!Available) return adNone;
  // Tested before Submenu, because an item whose submenu is open would otherwise still offer to
  // open it.
  if (SubmenuOpen) return adClose;
  if (Submenu) return adOpen;
  return InPopupOrMenuBar ? adExecute : adPress;
}

String AccDefaultActionText(TTBAccDefaultAction Action) {
  switch (Action) {
    case adClose: return LoadStr(STBAccActionClose);
    case adOpen: return LoadStr(STBAccActionOpen);
    case adExecute: return LoadStr(STBAccActionExecute);
    case adPress: return LoadStr(STBAccActionPress);
    default: return String();
  }
}
