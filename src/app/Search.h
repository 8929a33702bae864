#pragma once
// The find dialog: the pattern as text, hex values, an integer or a float,
// the direction, and a run of the active document's searcher that selects
// the next hit or collects every hit into the document's result list. The
// replace dialog extends it; "Find again" drives it without showing it.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/OptionsTemplate.h"
#include "app/RecentLists.h"
#include "app/SearchGeometry.h"
#include "app/SearchPatterns.h"
#include "data/XmSearch.h"
#include "data/XmStreams.h"
#include "foundation/XmForms.h"
#include "foundation/XmTabControl.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"
#include "hexedit/SearchResults.h"

class TFormHexView;

// The message a dialog sends itself to run after its OK click (WParam: the
// button, 0 OK, 1 the "all" button).
constexpr UINT WM_SEARCH_RUN = WM_USER + 1;
enum TSearchButton : WPARAM { sbOK = 0, sbAll = 1 };

class TFormSearch : public TXmForm {
 public:
  explicit TFormSearch(TComponent* owner) : TFormSearch(owner, L"FormSearch") {}
  ~TFormSearch() override;

  // Takes the document's searcher; the next continued run starts from the selection.
  void AttachDocument(TFormHexView* doc);
  // Flips the searcher's direction; the next run starts from the selection.
  void ReverseDirection();
  // OK and the "all" button: prepares when the search is new and runs (at
  // once while hidden, after the dialog has closed while shown).
  virtual void ButtonOKClick(TSearchButton button);
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty);
  TFrameOptionsTemplate* CurrentFrame();
  TSearchDirection Direction();
  // The run of the posted message.
  virtual void Run(TSearchButton button);
  // OK and the "all" button are enabled exactly when there is a pattern text.
  void ComboBoxPatternChange();

  TXmTabControl* TabControlDatatype;
  TLabel* LabelSearchFor;
  TComboBox* ComboBoxPattern;
  TRadioGroup* RadioGroupSerachDirection;
  TPanel* PanelOptions;
  TButton* ButtonOK;
  TButton* ButtonFindOrReplaceAll;
  TButton* ButtonCancel;
  std::vector<TFrameOptionsTemplate*> Frames;

  // The main window's pattern history (null: the box keeps its own items).
  TPatternHistory* SearchHistory = nullptr;
  // Shows the results panel on its "Search" sheet after a "Search all" with hits.
  std::function<void()> OnShowSearchResults;

  // Set by the first search started through OK, shared with the replace dialog.
  static bool SearchStarted;

 protected:
  // Forms owned by the application need names of their own.
  TFormSearch(TComponent* owner, const String& name);
  void WndProc(TMessage& m) override;
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  virtual void TabControlDatatypeChange();
  virtual void PrepareSearch(TSearchButton button);
  virtual void UpdateHistories();
  // The pattern boxes from the histories when the dialog is shown.
  virtual void FillPatternBoxes();
  // One run of the searcher over the active document; the hit is selected.
  TStreamSearchResult DoSearch(bool all);
  // Lays out the controls under the pattern box from `top`.
  void LayoutBelow(int top);

  bool Busy = false;
  bool NewSearch = false;
  bool PositionFromSelection = false;
  TStreamSearcher* Searcher = nullptr;
  std::vector<uint8_t> Pattern;
  // "Search all" stopped at the result list's cap.
  bool HitCapReached = false;
  int optionsTop_ = 0;
};

void FillHistoryBox(TComboBox* box, const TPatternHistory* history);

// The one find dialog, created on first use and owned by the application.
TFormSearch* GetFormSearch();
// The find dialog when it has been made, else null.
TFormSearch* FormSearchInstance();
// The active document (null when none).
TFormHexView* ActiveSearchDocument();

// Sets a searcher's hit and end-of-run callbacks for one run and clears both
// when the run ends, however it ends, so that no later run inherits them.
class TSearchRunCallbacks {
 public:
  TSearchRunCallbacks(TStreamSearcher* searcher, TStreamSearcher::TFoundEvent onFound,
                      TStreamSearcher::TSearchDoneEvent onDone = nullptr)
      : searcher_(searcher) {
    searcher_->SetOnFound(std::move(onFound));
    searcher_->OnSearchDone = std::move(onDone);
  }
  ~TSearchRunCallbacks() {
    searcher_->SetOnFound(nullptr);
    searcher_->OnSearchDone = nullptr;
  }
  TSearchRunCallbacks(const TSearchRunCallbacks&) = delete;
  TSearchRunCallbacks& operator=(const TSearchRunCallbacks&) = delete;

 private:
  TStreamSearcher* searcher_;
};

// Clears a result list and holds back its change notice until the scope ends.
class TSearchResultsUpdate {
 public:
  explicit TSearchResultsUpdate(TSearchResults* results) : results_(results) {
    results_->BeginUpdate();
    results_->Clear();
  }
  ~TSearchResultsUpdate() { results_->EndUpdate(); }
  TSearchResultsUpdate(const TSearchResultsUpdate&) = delete;
  TSearchResultsUpdate& operator=(const TSearchResultsUpdate&) = delete;

 private:
  TSearchResults* results_;
};
