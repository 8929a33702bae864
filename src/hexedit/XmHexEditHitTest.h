#pragma once
// Hit testing of client points of the hex edit control: which area a point
// lies in and which cell (column, row, nibble) or byte boundary it denotes.
#include <cstdint>

#include "hexedit/XmHexEditLayout.h"
#include "hexedit/XmHexEditSections.h"
#include "hexedit/XmHexEditTypes.h"

// The control's state that hit testing reads besides the layout.
struct THitTestState {
  int64_t TopRow = 0;
  TCaretRegion CaretRegion = crHex;
  bool LowNibble = false;       // the caret stands on the second digit of its byte
  bool MouseSelecting = false;  // a left-button drag is running
  int MouseDownX = 0;           // client x where that drag began
};

// The cell under a client point. With ClampToActiveColumn the point always
// lands in the active column (left of it column 0, right of it BytesPerRow).
THitRegion HitTest(const TXmHexEditLayout& layout, const TStreamSections& sections, const THitTestState& state,
                   int x, int y, int64_t& column, int64_t& row, bool& onLowNibble, bool clampToActiveColumn);

// The byte boundary nearest to a client point, as mouse selection needs it:
// in the hex column the left 0.6 of a cell means before the byte, 0.6 to 1.6
// its second digit (InNibbleZone), from 1.6 on before the next byte.
THitRegion HitTestBoundary(const TXmHexEditLayout& layout, const TStreamSections& sections,
                           const THitTestState& state, int x, int y, int64_t& column, int64_t& row,
                           bool& inNibbleZone, bool clampToActiveColumn, bool plainRounding);
