#pragma once
// The find dialog: the pattern as text, hex values, an integer or a float,
// and the direction, handed with the active document to its search
// controller, which selects the next hit or collects every hit into the
// document's result list. The replace dialog extends it; "Find again" runs
// its controller with the settings it holds, without showing it.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/OptionsTemplate.h"
#include "app/RecentLists.h"
#include "app/SearchController.h"
#include "app/SearchPatterns.h"
#include "foundation/XmForms.h"
#include "foundation/XmTabControl.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"

class TDocument;

// The message a dialog sends itself to run after its OK click (WParam: the
// button, 0 OK, 1 the "all" button).
constexpr UINT WM_SEARCH_RUN = WM_USER + 1;
enum TSearchButton : WPARAM { sbOK = 0, sbAll = 1 };

class TFormSearch : public TXmForm {
 public:
  explicit TFormSearch(TComponent* owner) : TFormSearch(owner, L"FormSearch") {}
  ~TFormSearch() override;

  // Another document came to the front: the next continued run starts from
  // its selection. The document is not kept; every run is handed the one
  // in front at that moment.
  void AttachDocument(TDocument*) { Search.Attach(); }
  // OK and the "all" button: starts the search and runs it (at once while
  // hidden, after the dialog has closed while shown).
  virtual void ButtonOKClick(TSearchButton button);
  // Prepares the document's search for the dialog's settings when `renew`
  // (the pattern goes into the history), else continues the last one.
  void StartSearch(TDocument* doc, bool renew);
  // The settings the controls hold; raises EPatternError for a bad pattern.
  TSearchSettings Settings();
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
  TRadioGroup* RadioGroupSearchDirection;
  TPanel* PanelOptions;
  TButton* ButtonOK;
  TButton* ButtonFindOrReplaceAll;
  TButton* ButtonCancel;
  std::vector<TFrameOptionsTemplate*> Frames;

  // The main window's pattern history (null: the box keeps its own items).
  TPatternHistory* SearchHistory = nullptr;
  // Shows the results panel on its "Search" sheet after a "Search all" with hits.
  std::function<void()> OnShowSearchResults;
  // This dialog's search; "Find again" runs the find dialog's.
  TSearchController Search;

  // Set by the first search started through OK, shared with the replace dialog.
  static bool SearchStarted;

 protected:
  // Forms owned by the application need names of their own.
  TFormSearch(TComponent* owner, const String& name);
  void WndProc(TMessage& m) override;
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  virtual void TabControlDatatypeChange();
  virtual void PrepareSearch(TDocument* doc);
  virtual void UpdateHistories();
  // The pattern boxes from the histories when the dialog is shown.
  virtual void FillPatternBoxes();
  // Lays out the controls under the pattern box from `top`.
  void LayoutBelow(int top);

  int optionsTop_ = 0;
};

void FillHistoryBox(TComboBox* box, const TPatternHistory* history);

// The one find dialog, created on first use and owned by the application.
TFormSearch* GetFormSearch();
// The find dialog when it has been made, else null.
TFormSearch* FormSearchInstance();
// The active document (null when none).
TDocument* ActiveSearchDocument();
