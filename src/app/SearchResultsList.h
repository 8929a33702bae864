#pragma once
// What the main window's "Search" results list shows of the active
// document's hits: the cell texts (offset, hex and text excerpt around the
// hit), the excerpt cut into the runs before, in and after the hit, the
// sheet caption, and the jump to a hit. The list itself holds no data.
#include "app/SearchGeometry.h"

class TFormHexView;

// Columns of the list.
enum TSearchResultsColumn : int { srcOffset = 0, srcHex = 1, srcText = 2 };

// The text of a cell; empty for an index outside the hits and for the
// excerpt of a hit that lies beyond the data now (bytes deleted since).
// Stores where the hit stands in the excerpt.
String SearchResultCellText(TFormHexView* doc, int index, int column);
// The excerpt cell of a hit cut into before, hit (drawn bold) and after.
TExcerptSplit SearchResultCellRuns(TFormHexView* doc, int index, int column);
// "Search (%d hits)".
String SearchResultsSheetCaption(int count);
// Selects the hit in the document and scrolls it into the middle.
void SelectSearchResult(TFormHexView* doc, int index);
