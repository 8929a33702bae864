#include "app/SearchCommands.h"

#include "app/Replace.h"
#include "app/SearchSession.h"
#include "app/SearchStrings.h"
#include "hexedit/HexView.h"

namespace {

// The control of the window in front, where a run starts and selects its hit.
TSelectableView* ActiveViewOf(TDocumentRegistry& documents) {
  TFormHexView* window = documents.ActiveDocumentWindow();
  return window ? window->HexEdit : nullptr;
}

}  // namespace

// A run's error is shown as the main loop shows one; the command that
// closed the dialog has ended well.
void ExecuteSearchFind(TSearchSession& session, TDocumentRegistry& documents) {
  const std::optional<TSearchRequest> request = GetFormSearch()->Edit(session.Started(), documents);
  if (!request) return;
  HandleExceptionsIn([&] {
    session.Find(ActiveDocumentOf(documents), ActiveViewOf(documents), request->Settings, request->Button == sbAll);
  });
}

void ExecuteSearchFindAgain(TSearchSession& session, TDocumentRegistry& documents, bool reversed) {
  TDocument* doc = ActiveDocumentOf(documents);
  TSelectableView* view = ActiveViewOf(documents);
  const bool ran =
      reversed ? session.FindAgain(doc, view, TSearchSession::Reversed) : session.FindAgain(doc, view);
  if (!ran && doc) ExecuteSearchFind(session, documents);
}

void ExecuteSearchReplace(TSearchSession& session, TDocumentRegistry& documents) {
  TFormReplace* form = GetFormReplace();
  const std::optional<TSearchRequest> request = form->Edit(session.Started(), documents);
  if (!request) return;
  TSearchSettings again = request->Settings;
  again.ProgressCaption = LoadStr(SSearching);
  session.Adopt(again);
  HandleExceptionsIn([&] {
    TDocument* doc = ActiveDocumentOf(documents);
    if (!doc) return;
    session.ReplaceRuns.Prepare(doc, request->Settings);
    form->Run(documents, session.ReplaceRuns, request->Button);
  });
}
