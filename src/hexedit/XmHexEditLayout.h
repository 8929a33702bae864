#pragma once
// Pixel layout of the hex edit control: the character cell, the offset, hex
// and text columns, rows, the mapping between x positions and byte columns,
// and the scroll ranges. Painting, hit testing, the caret and scrolling all
// place things with these values; TXmHexEdit feeds it the font's metrics and
// its properties on every relayout and performs the effects it reports.
#include <cstdint>
#include <vector>

#include "hexedit/XmHexEditTypes.h"

// Everything a relayout depends on.
struct TLayoutInput {
  int CharWidth = 8;         // the font's average character width
  int FontLineHeight = 16;   // height plus external leading
  int ExtraLineSpacing = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int64_t DataSize = 0;
  int BytesPerRow = 16;      // as set; the relayout makes it whole groups
  int ByteGroupSize = 1;
  TVisibleColumns VisibleColumns = vcHexAndText;
  bool FitRows = false;
  int LeftCol = 0;
  TOffsetBase OffsetBase = obHex;
  bool RowWidthSet = false;  // BytesPerRow was just set by its setter
};

// Layout-change flags handed to the layout-change listeners.
constexpr uint8_t lcBytesPerRow = 1;
constexpr uint8_t lcCharWidth = 2;
constexpr uint8_t lcLineHeight = 4;

// What a relayout changed, for the effects the control performs.
struct TLayoutUpdate {
  uint8_t Changes = 0;             // lc* flags for NotifyLayoutChange
  bool BytesPerRowChanged = false; // changed or just set
  bool CharCellChanged = false;    // CharWidth or LineHeight: caret, glyphs
  bool RowBitmapResize = false;    // resize the row bitmap to RowBitmapWidth x LineHeight
};

// Scroll request codes, numbered as the platform's scroll-bar messages.
enum class TScrollCode : int {
  LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4, ThumbTrack = 5,
  Top = 6, Bottom = 7, EndScroll = 8,
};

// A relayout runs: Update; NotifyLayoutChange(Changes) so that the sections
// follow a new row width; CompleteUpdate with the sections' row count and
// the end column; then, when the view changed, UpdateHorzScroll and the
// vertical mapping's Update, and the re-clamp of LeftCol.
class TXmHexEditLayout {
 public:
  static constexpr int FoldGlyphSize = 9;

  // Steps of the relayout up to the row count: cell, frame, bytes per row,
  // columns, rows, visible cells. Follow it with CompleteUpdate once the
  // sections have recounted their rows.
  TLayoutUpdate Update(const TLayoutInput& input);
  // Stores the row count and end column; answers whether the view changed
  // since the previous relayout (then the scroll bars need updating).
  bool CompleteUpdate(int64_t rowCount, int64_t endColumn);

  // Geometry, valid after Update (XToColumn right of the text column needs
  // UpdateHorzScroll too). Columns are byte indexes in the row; with both
  // columns shown, LeftCol values from BytesPerRow on scroll the text.
  int HexColumnX(int64_t column, int part) const;
  int64_t HexXToColumn(int x, int& remainder) const;
  int64_t HexXToColumnRounded(int x) const;
  int64_t HexXToColumnPart(int x, int& part) const;
  int64_t XToColumn(int x) const;
  int64_t ScrollColumnsToBytes(int64_t cells, int64_t column) const;
  void ClampToVisibleCells(int64_t& column, int64_t& row, bool text, bool partly, int64_t topRow) const;
  void ClipToColumn(int& left, int& right, bool text) const;
  static bool CaretRegionOfHit(THitRegion region, TVisibleColumns visibleColumns);
  // First byte of the row that the text column shows at TextLeft.
  int64_t FirstTextByte() const;
  // Pixel width of a folded section's range label "first - last".
  int SectionHeaderWidth() const { return (2 * OffsetDigits + 3) * CharWidth + 4; }

  // Horizontal scroll range; call after CompleteUpdate.
  void UpdateHorzScroll(bool barAllowed, bool alwaysShow);
  // LeftCol limited to 0..MaxLeftCol, rounded down to whole groups in the hex part.
  int ClampLeftCol(int64_t value) const;
  // LeftCol a horizontal scroll request asks for (before clamping).
  int64_t HorzScrollTarget(TScrollCode code, int pos, int trackPos) const;

  // Inputs as last used.
  TLayoutInput In;

  int CharWidth = 0;
  int LineHeight = 0;
  int CellsAcross = 0;
  int OffsetDigits = 8;
  int TextCharsPerRow = 0;
  int HexCharsPerRow = 0;
  int64_t RowCount = 1;
  int BytesPerRow = 16;
  int64_t EndColumn = 0;
  int HeaderTop = 0, FoldTop = 0, RowsTop = 0;
  int OffsetLeft = 0, DataLeft = 0, FoldLeft = 0, HexLeft = 0, TextLeft = 0;
  int HeaderBottom = 0, FoldBottom = 0, ClientHeight = 0;
  int OffsetRight = 0, ClientWidth = 0, FoldRight = 0, HexRight = 0, TextRight = 0;
  int RowBitmapWidth = 0;
  int SpacingLength = 0;
  int CellWidth = 0;
  int OffsetGap = 0, HeaderGap = 0, ColumnGap = 0;
  int FittedBytesPerRow = 0;
  int VisibleByteColumns = 0;
  int AvailChars = 0;
  int FullyVisibleRows = 0;
  int VisibleRows = 0;
  int GroupWidth = 1;
  int FullyVisibleHexBytes = 0, PartlyVisibleHexBytes = 0;
  int FullyVisibleTextChars = 0, PartlyVisibleTextChars = 0;
  // Every entry CharWidth, so each character takes exactly one cell.
  std::vector<int> Spacing;

  // Horizontal scrolling.
  int HexScrollUnits = 0;
  int64_t MaxLeftCol = 0;
  int64_t HorzPage = 0;
  int64_t HorzRangeMax = 0;
  bool HorzEnabled = false;
  bool HorzShown = false;

 private:
  int Group() const { return In.ByteGroupSize; }
  bool HexShown() const { return In.VisibleColumns != vcText; }
  bool TextShown() const { return In.VisibleColumns != vcHex; }
  int64_t HexTextPos(int64_t column) const;

  // Values the view-change test compares against.
  struct TPrevious {
    int BytesPerRow = -1, GroupSize = -1, CharWidth = -1, LineHeight = -1, AvailChars = -1;
    int FullyVisibleRows = -1, TextChars = -1, HexChars = -1, RowBitmapWidth = -1;
    TVisibleColumns VisibleColumns = vcHexAndText;
    int64_t RowCount = -1, EndColumn = -1;
  } prev_;
  bool pendingViewChange_ = true;
};

// The vertical scroll bar over a 64-bit row range: a range beyond 32 bits is
// compressed linearly into 0..2,147,483,647.
class TVertScrollMapping {
 public:
  void Update(int64_t rowCount, int64_t fullyVisibleRows, bool barAllowed, bool alwaysShow);
  int64_t PositionOfRow(int64_t row) const;
  int64_t RowOfPosition(int64_t position) const;
  int64_t ClampTopRow(int64_t row) const;
  // TopRow a vertical scroll request asks for (before clamping).
  int64_t ScrollTarget(TScrollCode code, int64_t topRow, int pos, int trackPos) const;

  int64_t MaxTopRow = 0;
  int64_t VertPage = 0;
  int64_t RangeMax = 0;   // the scroll bar's nMax
  double VertScale = 1;   // rows per scroll-bar unit
  bool Enabled = false;
  bool Shown = false;
};

// TopRow that brings the caret row into view with the least scrolling, or
// centred; the current TopRow when it is already fully visible.
int64_t ScrollToCaretTopRow(int64_t caretRow, int64_t topRow, int64_t fullyVisibleRows);
int64_t ScrollToCaretCenteredTopRow(int64_t caretRow, int64_t topRow, int64_t fullyVisibleRows);
