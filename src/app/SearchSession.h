#pragma once
// The main window's one search session: the settings the find dialog
// returned last, the state of the find runs and of the replace runs, and
// "Find again" both ways in whichever document it is handed, with the view
// that shows it (where a run starts and its hit is selected). The dialogs
// only edit and return settings; the session prepares and runs.
#include <optional>

#include "app/SearchController.h"

class TDocument;
class TSelectableView;

class TSearchSession {
 public:
  // Shift+F3's way of asking for the next hit: FindAgain(doc, view, Reversed).
  struct TReversed {};
  static constexpr TReversed Reversed{};

  // A search the find dialog returned: its settings become the session's,
  // the document's searcher is prepared for them and run once, selecting
  // the next hit or (all) listing every hit.
  void Find(TDocument* doc, TSelectableView* view, const TSearchSettings& settings, bool all);
  // F3: the session's settings in the document, continuing its last search,
  // or a new search when its searcher was changed since it was prepared
  // (a document never searched). False, doing nothing, before any search
  // (the caller shows the find dialog then).
  bool FindAgain(TDocument* doc, TSelectableView* view);
  // Shift+F3: as F3 against the searcher's direction, for this run only.
  bool FindAgain(TDocument* doc, TSelectableView* view, TReversed);
  // The settings of the last search the find dialog returned.
  const std::optional<TSearchSettings>& Settings() const { return settings_; }

  // The replace dialog returned a replace: "Find again" looks for its
  // pattern from now on, as it does in the document the replace prepared.
  void Adopt(const TSearchSettings& settings);
  // A dialog has returned a search since the program started: the dialogs
  // show the last pattern when opened.
  bool Started() const { return started_; }

  // Another document came to the front: continued runs there start from its
  // selection, not from where a run in another document ended.
  void DocumentActivated();
  // A hit chosen in the results list: "Find again" goes on from it.
  void HitChosen();

  // The runs of "Find", "Find again" and the replace dialog.
  TSearchController FindRuns;
  TSearchController ReplaceRuns;

 private:
  bool Again(TDocument* doc, TSelectableView* view, bool reversed);
  // The settings as they apply to the document (a text in its encoding).
  TSearchSettings SettingsFor(TDocument* doc) const;

  std::optional<TSearchSettings> settings_;
  bool started_ = false;
};
