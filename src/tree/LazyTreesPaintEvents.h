#pragma once
// Events of the tree's painting: the whole paint, each row's paint and
// erase, the room below the last row, and the header's owner-drawn buttons.
#include <windows.h>

#include <functional>

#include "gui/Graphics.h"
#include "tree/LazyTreesColumns.h"

class TBaseLazyTree;

// How a row's background is erased: in the colour the event returns, as the
// tree would, or not at all.
enum class TItemEraseAction : uint8_t { eaColor, eaDefault, eaNone };
using enum TItemEraseAction;

using TLTPaintEvent = std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas)>;
// CustomDraw true: the owner painted the row; the tree neither erases it
// nor paints its cells, and the row is copied to the target as it is.
using TLTBeforeItemPaintEvent = std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas, PLazyNode Node,
                                                   const RECT& ItemRect, bool& CustomDraw)>;
using TLTItemPaintEvent =
    std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas, PLazyNode Node, const RECT& ItemRect)>;
using TLTBeforeItemEraseEvent =
    std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas, PLazyNode Node, const RECT& ItemRect,
                       TColor& ItemColor, TItemEraseAction& EraseAction)>;
// Handled true: the owner painted the room below the last row.
using TLTPaintBackgroundEvent =
    std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas, const RECT& R, bool& Handled)>;

// Owner-drawn headers.
enum class TLTDropMarkMode : uint8_t { dmmNone, dmmLeft, dmmRight };
using enum TLTDropMarkMode;
enum class THeaderPaintElement : uint8_t { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText };
using enum THeaderPaintElement;
using THeaderPaintElements = TEnumSet<THeaderPaintElement, uint8_t>;

// One header button as the owner sees it. Column is null for the strip
// right of the last column.
struct THeaderPaintInfo {
  TCanvas* TargetCanvas = nullptr;
  TLazyTreeColumn* Column = nullptr;
  RECT PaintRectangle{}, TextRectangle{};
  bool IsHoverIndex = false, IsDownIndex = false, IsEnabled = false, ShowHeaderGlyph = false, ShowSortGlyph = false,
       ShowRightBorder = false;
  TLTDropMarkMode DropMark = dmmNone;
  POINT GlyphPos{}, SortGlyphPos{};
};

using TLTHeaderPaintEvent = std::function<void(TLTHeader* Sender, TCanvas* HeaderCanvas, TLazyTreeColumn* Column,
                                               const RECT& R, bool Hover, bool Pressed, TLTDropMarkMode DropMark)>;
using TLTHeaderPaintQueryElementsEvent =
    std::function<void(TLTHeader* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements)>;
using TLTAdvancedHeaderPaintEvent =
    std::function<void(TLTHeader* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements)>;
