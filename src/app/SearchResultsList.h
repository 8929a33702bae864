#pragma once
// What the main window's "Search" results list shows of the active
// document's hits: the cell texts (offset, hex and text excerpt around the
// hit), the excerpt cut into the runs before, in and after the hit, the
// sheet caption, and the jump to a hit. The list itself holds no data. The
// excerpts are written as the control that shows the document writes its
// data (offset base, groups, character set and filter).
#include "app/SearchGeometry.h"

class TDocument;
class TSelectableView;
class TXmHexEdit;

// Columns of the list.
enum TSearchResultsColumn : int { srcOffset = 0, srcHex = 1, srcText = 2 };

// A hit's row, from one read of its excerpt: the offset, the excerpt in hex
// and as text (both empty for a hit that lies beyond the data now, bytes
// deleted since, or when the data cannot be read), and each excerpt cut
// into before, hit (drawn bold) and after. Stores where the hit stands in
// the excerpt.
struct TSearchResultRow {
  String Offset, Hex, Text;
  TExcerptSplit HexRuns, TextRuns;
  const String& Cell(int column) const;
  const TExcerptSplit& Runs(int column) const { return column == srcHex ? HexRuns : TextRuns; }
};
// Empty for an index outside the hits.
TSearchResultRow SearchResultRow(TDocument* doc, const TXmHexEdit& view, int index);

// The text of a cell; empty for an index outside the hits and for the
// excerpt of a hit that lies beyond the data now.
String SearchResultCellText(TDocument* doc, const TXmHexEdit& view, int index, int column);
// The excerpt cell of a hit cut into before, hit (drawn bold) and after.
TExcerptSplit SearchResultCellRuns(TDocument* doc, const TXmHexEdit& view, int index, int column);
// "Search (%d hits)".
String SearchResultsSheetCaption(int count);
// Selects the hit in the view of the document and scrolls it into the middle.
void SelectSearchResult(TDocument* doc, TSelectableView& view, int index);
