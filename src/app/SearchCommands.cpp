#include "app/SearchCommands.h"

#include "app/Replace.h"
#include "hexedit/HexView.h"

void ExecuteSearchFind() { GetFormSearch()->ShowModal(); }

void ExecuteSearchFindAgain(bool reversed) {
  TFormSearch* form = GetFormSearch();
  if (form->ComboBoxPattern->GetText().empty()) {
    if (ActiveSearchDocument()) ExecuteSearchFind();
    return;
  }
  TSearchController& search = form->Search;
  if (reversed) search.ReverseDirection(ActiveSearchDocument());
  // The stored direction is the user's whatever the run does.
  struct TReverseBack {
    TSearchController* search;
    ~TReverseBack() {
      if (search) search->ReverseDirection(ActiveSearchDocument());
    }
  } back{reversed ? &search : nullptr};
  TFormHexView* doc = ActiveSearchDocument();
  if (!doc) return;
  // A document whose searcher is not set up for the dialog's settings takes them now.
  form->StartSearch(doc, doc->Searcher->Dirty());
  search.Run(doc, false);
}

void ExecuteSearchReplace() { GetFormReplace()->ShowModal(); }
