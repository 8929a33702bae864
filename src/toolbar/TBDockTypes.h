#pragma once
// The kinds and codes of docks and dockable windows, shared by the portable
// rules (arrangement, metrics, sizing) and the windows. Portable.
#include <cstdint>

enum class TTBDockPosition { dpTop, dpBottom, dpLeft, dpRight };
using enum TTBDockPosition;

// Sides of a dock that get a one-pixel line.
enum TTBDockBoundLine : uint8_t { blTop = 1 << 0, blBottom = 1 << 1, blLeft = 1 << 2, blRight = 1 << 3 };
using TTBDockBoundLines = uint8_t;

// What kind of place a window's contents are arranged for.
enum class TTBDockKind { dkNone, dkFloating, dkHorizontal, dkVertical };
using enum TTBDockKind;

// How a window gives way in a full row.
enum class TTBShrinkMode { tbsmNone, tbsmWrap, tbsmChevron };
using enum TTBShrinkMode;

enum class TTBDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
using enum TTBDockMode;

enum class TTBDragHandleStyle { dhDouble, dhNone, dhSingle };
using enum TTBDragHandleStyle;

// A set of dock positions (bit 1 << position).
using TTBDockableTo = uint8_t;
constexpr TTBDockableTo DockableToBit(TTBDockPosition p) { return static_cast<TTBDockableTo>(1u << static_cast<int>(p)); }
constexpr TTBDockableTo kTBDockableToAll = 0x0F;

enum class TTBFloatingMode { fmOnTopOfParentForm, fmOnTopOfAllForms };
using enum TTBFloatingMode;

enum TTBDockableWindowStyle : uint8_t { tbdsResizeEightCorner = 1 << 0, tbdsResizeClipCursor = 1 << 1 };
using TTBDockableWindowStyles = uint8_t;

// The edge or corner a floating window is sized by: hit code - 10.
enum class TTBSizeHandle {
  twshLeft, twshRight, twshTop, twshTopLeft, twshTopRight, twshBottom, twshBottomLeft, twshBottomRight
};
using enum TTBSizeHandle;

// Hit-test codes of the framework's non-client areas.
constexpr int kTBHitDragHandle = 2000;  // drag area of a docked window
constexpr int kTBHitCloseButton = 2001;
constexpr int kTBHitFloatingCaption = 2002;
// The system's sizing codes (HTLEFT .. HTBOTTOMRIGHT).
constexpr int kTBHitLeft = 10, kTBHitRight = 11, kTBHitTop = 12, kTBHitTopLeft = 13, kTBHitTopRight = 14,
              kTBHitBottom = 15, kTBHitBottomLeft = 16, kTBHitBottomRight = 17;
constexpr int kTBHitClient = 1, kTBHitNowhere = 0;

inline bool IsVerticalPosition(TTBDockPosition p) { return p == dpLeft || p == dpRight; }

// The kind of place: floating, no dock, or the dock's direction.
inline TTBDockKind DockKindOf(bool hasDock, TTBDockPosition position, bool floating) {
  if (floating) return dkFloating;
  if (!hasDock) return dkNone;
  return IsVerticalPosition(position) ? dkVertical : dkHorizontal;
}
