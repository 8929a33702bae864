#include "app/SearchCommands.h"

#include "app/Replace.h"
#include "hexedit/Document.h"

void ExecuteSearchFind() { GetFormSearch()->ShowModal(); }

void ExecuteSearchFindAgain(bool reversed) {
  TFormSearch* form = GetFormSearch();
  if (form->ComboBoxPattern->GetText().empty()) {
    if (ActiveSearchDocument()) ExecuteSearchFind();
    return;
  }
  TSearchController& search = form->Search;
  TDocument* doc = ActiveSearchDocument();
  if (!doc) return;
  // A document whose searcher is not set up for the dialog's settings (one
  // never searched) takes them before it is reversed: reversing prepares
  // the searcher, which would then count as set up with no pattern at all.
  const bool renew = doc->Searcher->Dirty();
  if (renew) form->StartSearch(doc, true);
  if (reversed) search.ReverseDirection(doc);
  // The stored direction is the user's whatever the run does.
  struct TReverseBack {
    TSearchController* search;
    ~TReverseBack() {
      if (search) search->ReverseDirection(ActiveSearchDocument());
    }
  } back{reversed ? &search : nullptr};
  if (!renew) form->StartSearch(doc, false);
  search.Run(doc, false);
}

void ExecuteSearchReplace() { GetFormReplace()->ShowModal(); }
