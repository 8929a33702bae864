#pragma once
// The page layout of a printed byte range: which bytes go on a line, where
// the offset, hex and text columns stand, how many lines fit on a page.
// Device pixels throughout; the printer's measures come from the caller.
#include <cstdint>

#include "hexedit/XmHexEditTypes.h"

struct TPrintRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TPrintRect&) const = default;
};

// The page (in pixels) less the margins beyond the unprintable edges: a
// margin counts from the paper's edge, so the part of it the printer
// cannot print anyway is not taken twice.
struct TPrintPage {
  int Width = 0, Height = 0;                                        // printable area of the device
  int UnprintableLeft = 0, UnprintableTop = 0, UnprintableRight = 0, UnprintableBottom = 0;
  int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;  // in pixels
};
TPrintRect PrintableRect(const TPrintPage& page);

// What the layout depends on besides the byte range.
struct TPrintMetrics {
  int CharWidth = 8;     // average character width of the printing font
  int LineHeight = 16;   // height, external leading and the control's extra spacing
  TPrintRect Printable;
  int OffsetDigits = 8;
  int GroupSize = 1;
  TVisibleColumns Columns = vcHexAndText;
};

struct TPrintLayout {
  int CharWidth = 0, LineHeight = 0, OffsetDigits = 0;
  int BytesFit = 0, BytesPerLine = 0, LinesPerPage = 0;
  int OffsetX = 0, HexX = 0, TextX = 0, HeaderY = 0, FirstRowY = 0;
  int HexChars = 0;
  bool operator==(const TPrintLayout&) const = default;
};

// The bytes of the widest line that fits (at least one group).
int PrintBytesFit(const TPrintMetrics& metrics);
// With fitted rows: the fitting line, narrowed to the range when it is shorter.
int FittedBytesPerLine(int bytesFit, int64_t first, int64_t last);
// Columns and rows for lines of `bytesPerLine` bytes (at least 1); at least
// one line per page.
TPrintLayout CalcPrintLayout(const TPrintMetrics& metrics, int bytesFit, int bytesPerLine);

// Lines are aligned to multiples of BytesPerLine from offset 0.
int64_t PrintFirstLine(const TPrintLayout& layout, int64_t first);
int64_t PrintLastLine(const TPrintLayout& layout, int64_t last);
int64_t PrintPageCount(const TPrintLayout& layout, int64_t first, int64_t last);

// The part of the range on one line and where its hex and text begin (in
// characters from HexX and TextX).
struct TPrintRow {
  int64_t LineOffset = 0;  // offset of the line's first byte
  int64_t Start = 0;       // first byte of the range on the line
  int Count = 0;
  int HexPos = 0;
  int TextPos = 0;
  bool operator==(const TPrintRow&) const = default;
};
TPrintRow PrintRowAt(const TPrintLayout& layout, int groupSize, int64_t line, int64_t first, int64_t last);
