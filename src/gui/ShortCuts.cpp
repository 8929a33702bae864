/*
 * Packs a key and its modifiers into one 16-bit value and converts it to text and back. KeyName is
 * the single source of key names: ShortCutToText writes them, and TextToShortCut finds a key by
 * trying them all, so the two directions agree.
 */
#include "gui/ShortCuts.h"

#include "gui/GuiStrings.h"
#include "rtl/ResStr.h"

namespace {

// Virtual-key codes (the values Windows gives them).
enum : uint16_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21,
  kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
  kVkInsert = 0x2D, kVkDelete = 0x2E, kVkNumpad0 = 0x60, kVkNumpad9 = 0x69, kVkMultiply = 0x6A, kVkAdd = 0x6B,
  kVkSubtract = 0x6D, kVkDivide = 0x6F, kVkF1 = 0x70, kVkF24 = 0x87, kVkOemPlus = 0xBB, kVkOemComma = 0xBC,
  kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE
};

struct TKeyName {
  uint16_t Key;
  int Str;
};
// Searched before the computed names in KeyName; the texts come from string resources.
const TKeyName kKeyNames[] = {
    {kVkBack, SmkcBkSp},   {kVkTab, SmkcTab},     {kVkEscape, SmkcEsc}, {kVkReturn, SmkcEnter},
    {kVkSpace, SmkcSpace}, {kVkPrior, SmkcPgUp},  {kVkNext, SmkcPgDn},  {kVkEnd, SmkcEnd},
    {kVkHome, SmkcHome},   {kVkLeft, SmkcLeft},   {kVkUp, SmkcUp},      {kVkRight, SmkcRight},
    {kVkDown, SmkcDown},   {kVkInsert, SmkcIns},  {kVkDelete, SmkcDel},
};

// Returns an empty string for a key without a name, which both callers test. Ranges are computed:
// 0x74 gives 0x74 - 0x70 + 1, so "F5", and 0x65 gives "Num 5".
String KeyName(uint16_t key) {
  for (const auto& k : kKeyNames)
    if (k.Key == key) return LoadStr(k.Str);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<wchar_t>(key));
  if (key >= kVkF1 && key <= kVkF24) return L"F" + IntToStr(key - kVkF1 + 1);
  if (key >= kVkNumpad0 && key <= kVkNumpad9) return L"Num " + IntToStr(key - kVkNumpad0);
  switch (key) {
    case kVkAdd: return L"Num +";
    case kVkSubtract: return L"Num -";
    case kVkMultiply: return L"Num *";
    case kVkDivide: return L"Num /";
    case kVkOemPlus: return L"+";
    case kVkOemMinus: return L"-";
    case kVkOemComma: return L",";
    case kVkOemPeriod: return L".";
  }
  return {};
}

}  // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift) {
  // A key above 0xFF would run into the modifier bits. Z (0x5A) with Shift and Ctrl gives 0x605A.
  if (key & 0xFF00) return scNone;
  TShortCut sc = key;
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut sc, uint16_t& key, TShiftState& shift) {
  key = sc & 0xFF;
  shift = 0;
  if (sc & scShift) shift |= ssShift;
  if (sc & scCtrl) shift |= ssCtrl;
  if (sc & scAlt) shift |= ssAlt;
}

String ShortCutToText(TShortCut sc) {
  String name = KeyName(sc & 0xFF);
  // Modifiers alone make no text.
  if (name.empty()) return {};
  String s;
  if (sc & scShift) s += LoadStr(SmkcShift);
  if (sc & scCtrl) s += LoadStr(SmkcCtrl);
  if (sc & scAlt) s += LoadStr(SmkcAlt);
  return s + name;
}

TShortCut TextToShortCut(std::wstring_view text) {
  TShortCut mods = 0;
  String rest(text);
  // Prefixes are taken off in whatever order they stand, so "Ctrl+Shift+Z" needs two passes, and a
  // third finds nothing and ends the loop.
  for (;;) {
    bool found = false;
    for (auto [str, bit] : {std::pair{SmkcShift, scShift}, {SmkcCtrl, scCtrl}, {SmkcAlt, scAlt}}) {
      String p = LoadStr(str);
      // The strict comparison leaves at least one character for the key, so "Ctrl++" keeps its
      // last "+".
      if (rest.size() > p.size() && CompareText(rest.substr(0, p.size()), p) == 0) {
        mods |= bit;
        rest.erase(0, p.size());
        found = true;
      }
    }
    if (!found) break;
  }
  // No name belongs to a code below 8 (Backspace); the first code whose name matches wins,
  // ignoring case.
  for (int key = 8; key <= 255; ++key) {
    String n = KeyName(static_cast<uint16_t>(key));
    if (!n.empty() && SameText(n, rest)) return static_cast<TShortCut>(key | mods);
  }
  return scNone;
}
