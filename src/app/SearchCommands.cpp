#include "app/SearchCommands.h"

#include "app/Replace.h"
#include "app/SearchSession.h"
#include "app/SearchStrings.h"
#include "hexedit/Document.h"

// A run's error is shown as the main loop shows one; the command that
// closed the dialog has ended well.
void ExecuteSearchFind(TSearchSession& session) {
  const std::optional<TSearchRequest> request = GetFormSearch()->Edit(session.Started());
  if (!request) return;
  HandleExceptionsIn([&] { session.Find(ActiveSearchDocument(), request->Settings, request->Button == sbAll); });
}

void ExecuteSearchFindAgain(TSearchSession& session, bool reversed) {
  TDocument* doc = ActiveSearchDocument();
  const bool ran = reversed ? session.FindAgain(doc, TSearchSession::Reversed) : session.FindAgain(doc);
  if (!ran && doc) ExecuteSearchFind(session);
}

void ExecuteSearchReplace(TSearchSession& session) {
  TFormReplace* form = GetFormReplace();
  const std::optional<TSearchRequest> request = form->Edit(session.Started());
  if (!request) return;
  TSearchSettings again = request->Settings;
  again.ProgressCaption = LoadStr(SSearching);
  session.Adopt(again);
  HandleExceptionsIn([&] {
    TDocument* doc = ActiveSearchDocument();
    if (!doc) return;
    session.ReplaceRuns.Prepare(doc, request->Settings);
    form->Run(session.ReplaceRuns, request->Button);
  });
}
