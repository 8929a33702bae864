#pragma once
// The main window's four search commands over its search session, for its
// actions to call; each runs in the document in front of the registry it is
// given, which the dialogs read while they are shown or run.
class TSearchSession;
class TDocumentRegistry;

// "&Find" (Ctrl+F): the find dialog, modally; the search it returns runs in
// the active document.
void ExecuteSearchFind(TSearchSession& session, TDocumentRegistry& documents);
// "Find &again" (F3) and "Find aga&in (reversed)" (Shift+F3): the session's
// last search again in the active document (the reversed one against its
// direction, for this run only); before any search, "&Find".
void ExecuteSearchFindAgain(TSearchSession& session, TDocumentRegistry& documents, bool reversed);
// "&Replace..." (Ctrl+R): the replace dialog, modally; the replace it
// returns runs in the active document.
void ExecuteSearchReplace(TSearchSession& session, TDocumentRegistry& documents);
