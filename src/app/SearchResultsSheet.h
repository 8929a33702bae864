#pragma once
// The "Search" sheet of the results panel: a flat list over a document's
// search hits, one row per hit with its offset and the 32 bytes around it in
// hex and as text, the hit drawn bold in both. The list holds no data: it
// reads the listed document's hits and bytes whenever it paints, and the
// document fills it again when its hits change.
#include "gui/ComCtrls.h"

class TFormHexView;
class TLazyStringTree;
class TXmHexEdit;
struct TExcerptSplit;

class TSearchResultsSheet : public TTabSheet {
 public:
  // Placed on `pages`, listing nothing ("Search (0 hits)").
  TSearchResultsSheet(TComponent* owner, TPageControl* pages);

  TLazyStringTree* ListViewSearchResults = nullptr;

  // One row per hit of the document (null: none) and the caption with
  // their number. The rows stand for the document's hits from now on.
  void Refill(TFormHexView* doc);
  // A document that goes: when its hits are listed, the list empties.
  void DocumentClosed(TFormHexView* doc);
  TFormHexView* Document() const { return document_; }
  // Selects the hit of a row in the document and centres it (a row outside
  // the hits does nothing); "Find again" goes on from it.
  void SelectHit(int row);

  // The pixel width of a cell's runs with the hit in bold, as drawn.
  static int RunsWidth(TCanvas* canvas, const TExcerptSplit& runs);

 private:
  void UseFontOf(TXmHexEdit* edit);
  TFormHexView* document_ = nullptr;
};
