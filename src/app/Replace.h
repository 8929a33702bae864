#pragma once
// The replace dialog: the find dialog with a replacement pattern, replacing
// the next occurrence, every occurrence as one undo step, or occurrence by
// occurrence after a question placed beside the hit.
#include "app/Search.h"

class TXmHexEdit;

class TFormReplace : public TFormSearch {
 public:
  explicit TFormReplace(TComponent* owner);
  ~TFormReplace() override;

  void ButtonOKClick(TSearchButton button) override;
  // The replace the dialog returned, over the document in front of
  // `documents`, with the runs' state of `search` (prepared for the
  // returned settings).
  void Run(TDocumentRegistry& documents, TSearchController& search, TSearchButton button);

  TLabel* LabelReplace = nullptr;
  TComboBox* ComboBoxReplace = nullptr;
  TCheckBox* CheckBoxPromptOnReplace = nullptr;
  TPatternHistory* ReplaceHistory = nullptr;

  // Set at each run: whether the replacement text was not empty.
  static bool ReplaceTextGiven;
  // Replacements of the current pass.
  int64_t ReplaceCount = 0;

 protected:
  void FillPatternBoxes() override;
  void DoClose(TCloseAction& action) override;
  void TabControlDatatypeChange() override;
  TSearchSettings PrepareSearch() override;
  void UpdateHistories() override;

 private:
  void ReplaceAll();
  void ReplaceOnce();
  bool PromptHitFound(TStreamSearchResult& hit, int64_t& delta);

  std::vector<uint8_t> ReplacePattern;
  // The runs' state during Run.
  TSearchController* search_ = nullptr;
  bool SingleStep = false;
  bool ReplaceAllRest = false;
  bool ReplaceBusy = false;
};

// Replaces every hit the document's searcher, prepared for a pattern of
// `patternLength` bytes, finds from `start` by `replacement`, through the
// control that shows the document: one undo step, its display frozen
// meanwhile, nothing asked. The caller holds a write lock and clears the
// searcher's callbacks afterwards.
struct TReplaceAllResult {
  int64_t Count = 0;
  int64_t LastOffset = -1;  // of the last hit replaced
  // Found when anything was replaced, else not found or cancelled.
  TSearchStatus Status = ssNotFound;
};
TReplaceAllResult ReplaceEveryHit(TDocument* doc, TXmHexEdit* edit, int64_t start, int64_t patternLength,
                                  const std::vector<uint8_t>& replacement);

TFormReplace* GetFormReplace();
// The replace dialog when it has been made, else null.
TFormReplace* FormReplaceInstance();

// The question with Yes, No, Cancel and All whose top-left corner stands at
// `belowHit`, or above the hit (`hitTop`) when it would reach below the work
// area. Returns the modal result (mrYes, mrNo, mrCancel, mrAll; mrNone when
// closed otherwise).
int ShowReplacePrompt(const String& text, POINT hitTop, POINT belowHit);
// Where a hex edit shows its selection on the screen: the top-left corner of
// the first selected cell, and that of the cell after the selection one row
// further down (the bottom edge of the selection's last row).
void SelectionScreenCorners(TXmHexEdit* edit, POINT& hitTop, POINT& belowHit);
