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
  if (!reversed) {
    form->ButtonOKClick(sbOK);
    return;
  }
  form->ReverseDirection();
  // The stored direction is the user's whatever the run does.
  struct TReverseBack {
    TFormSearch* form;
    ~TReverseBack() { form->ReverseDirection(); }
  } back{form};
  form->ButtonOKClick(sbOK);
}

void ExecuteSearchReplace() { GetFormReplace()->ShowModal(); }
