#pragma once
// The elements an application style draws and the parts of a control it
// paints; portable, so rules that choose elements are tested natively.
#include <cstdint>

// What a style paints of a control (a control's StyleElements).
enum TStyleElement : uint8_t { seFont = 1, seClient = 2, seBorder = 4 };
using TStyleElements = uint8_t;
constexpr TStyleElements AllStyleElements = seFont | seClient | seBorder;

// The style elements the controls here ask for, by family.
enum class TThemedElement : uint8_t { teTreeview, teHeader, teScrollBar, teHint };
enum class TThemedTreeview : uint8_t { ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttBranch,
                                       ttGlyphClosed, ttGlyphOpened };
enum class TThemedHeader : uint8_t { thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
                                     thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown,
                                     thHeaderItemRightNormal };
enum class TThemedScrollBar : uint8_t {
  tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
  tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
  tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
  tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
  tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed,
  tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed,
  tsUpperTrackVertNormal, tsUpperTrackHorzNormal
};
enum class TThemedHint : uint8_t { thHintNormal };
using enum TThemedTreeview;
using enum TThemedHeader;
using enum TThemedScrollBar;
using enum TThemedHint;

