#include "app/SearchSession.h"

#include "app/SearchPatterns.h"
#include "document/Document.h"
#include "rtl/ScopeExit.h"

void TSearchSession::Find(TDocument* doc, TSelectableView* view, const TSearchSettings& settings, bool all) {
  Adopt(settings);
  if (!doc) return;
  FindRuns.Prepare(doc, settings);
  FindRuns.Run(doc, view, all);
}

void TSearchSession::Adopt(const TSearchSettings& settings) {
  settings_ = settings;
  started_ = true;
}

bool TSearchSession::FindAgain(TDocument* doc, TSelectableView* view) { return Again(doc, view, false); }

bool TSearchSession::FindAgain(TDocument* doc, TSelectableView* view, TReversed) { return Again(doc, view, true); }

TSearchSettings TSearchSession::SettingsFor(TDocument* doc) const {
  TSearchSettings settings = *settings_;
  if (settings.InDocumentEncoding) settings.Pattern = TextPattern(settings.Text, false, doc->Encoding());
  return settings;
}

bool TSearchSession::Again(TDocument* doc, TSelectableView* view, bool reversed) {
  if (!settings_) return false;
  if (!doc) return true;
  // A document whose searcher is not set up for the settings (one never
  // searched) takes them before it is reversed: reversing prepares the
  // searcher, which would then count as set up with no pattern at all.
  const bool renew = doc->Searcher->Dirty();
  if (renew) FindRuns.Prepare(doc, SettingsFor(doc));
  if (reversed) FindRuns.ReverseDirection(doc);
  // The stored direction is the user's whatever the run does.
  TScopeExit back([this, doc, reversed] {
    if (reversed) FindRuns.ReverseDirection(doc);
  });
  if (!renew) FindRuns.Continue();
  FindRuns.Run(doc, view, false);
  return true;
}

void TSearchSession::DocumentActivated() {
  FindRuns.Attach();
  ReplaceRuns.Attach();
}

void TSearchSession::HitChosen() { FindRuns.Attach(); }
