#pragma once
// The "Search" sheet of the results panel: a flat list over a document's
// search hits, one row per hit with its offset and the 32 bytes around it in
// hex and as text, the hit drawn bold in both. The list holds no data: it
// reads the listed document's hits and bytes whenever it paints, and the
// document fills it again when its hits change.
#include <memory>
#include <unordered_map>

#include "app/SearchResultsList.h"
#include "gui/ComCtrls.h"

class TDocument;
class TLazyStringTree;
class TSearchSession;
class TXmHexEdit;
struct TExcerptSplit;
struct TTreeRect;

class TSearchResultsSheet : public TTabSheet {
 public:
  // Placed on `pages`, listing nothing ("Search (0 hits)").
  TSearchResultsSheet(TComponent* owner, TPageControl* pages);

  TLazyStringTree* ListViewSearchResults = nullptr;
  // The main window's search session, told of a hit chosen here (null:
  // none to tell); the main window owns both and the session outlives it.
  TSearchSession* Session = nullptr;

  // One row per hit of the document (null: none) and the caption with
  // their number, written as `view` (the control of the window that shows
  // the document) writes its data. The rows stand for the document's hits
  // from now on; the main window calls DocumentClosed before the window
  // goes.
  void Refill(TDocument* doc, TXmHexEdit* view);
  // A document that goes: when its hits are listed, the list empties.
  void DocumentClosed(TDocument* doc);
  TDocument* Document() const { return document_; }
  // Selects the hit of a row in the document and centres it (a row outside
  // the hits does nothing); "Find again" goes on from it.
  void SelectHit(int row);

 private:
  // A row as one paint uses it: the texts, and each excerpt column's run
  // widths once measured (-1 until then).
  struct TPaintedRow {
    TSearchResultRow Row;
    int Widths[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  };
  class TPaintScope;
  void UseFontOf(TXmHexEdit* edit);
  // The row of a hit: during a paint read once and kept until the paint
  // ends (the list asks for a cell's text, width and runs several times);
  // otherwise read afresh.
  TPaintedRow& Row(int index);
  const int* Widths(TCanvas* canvas, TPaintedRow& row, int column);
  void DrawRuns(TCanvas* canvas, TPaintedRow& row, int column, const TTreeRect& cell);
  HFONT BoldFaceOf(TFont* font);

  TDocument* document_ = nullptr;
  TXmHexEdit* view_ = nullptr;
  int painting_ = 0;
  std::unordered_map<int, TPaintedRow> paintedRows_;
  TPaintedRow unpainted_;
  // The bold face of the list's font for the hits, made once: switching the
  // canvas font's style made a new system font twice per cell.
  std::unique_ptr<TFont> boldFace_;
};
