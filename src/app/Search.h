#pragma once
// The find dialog: edits the pattern as text, hex values, an integer or a
// float, and the direction, and returns them as search settings with the
// button that closed it; the main window's search session runs them. The
// replace dialog extends it.
#include <cstdint>
#include <functional>
#include <optional>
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
class TDocumentRegistry;
class TFormHexView;

enum TSearchButton : uint8_t { sbOK = 0, sbAll = 1 };

// What a dialog's OK or "all" button returned.
struct TSearchRequest {
  TSearchSettings Settings;
  TSearchButton Button = sbOK;
};

class TFormSearch : public TXmForm {
 public:
  explicit TFormSearch(TComponent* owner) : TFormSearch(owner, L"FormSearch") {}
  ~TFormSearch() override;

  // Shows the dialog modally. OK and the "all" button with a document in
  // front of `documents` return the settings and the button; anything else
  // nothing. `started`: a search was returned before since the program
  // started (the pattern box then shows the last pattern of the history).
  std::optional<TSearchRequest> Edit(bool started, TDocumentRegistry& documents);
  // The registry of the current Edit or Run; null outside one.
  TDocumentRegistry* Documents() const { return documents_; }
  // OK and the "all" button: reads the settings for Edit to return (the
  // pattern goes into the history); a bad pattern keeps the dialog open.
  virtual void ButtonOKClick(TSearchButton button);
  // The settings the controls hold; raises EPatternError for a bad pattern.
  TSearchSettings Settings();
  // A text in the current frame's type, as the active document reads it.
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty);
  TFrameOptionsTemplate* CurrentFrame();
  TSearchDirection Direction();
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

 protected:
  // Forms owned by the application need names of their own.
  TFormSearch(TComponent* owner, const String& name);
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  virtual void TabControlDatatypeChange();
  // The settings to return, read from the controls.
  virtual TSearchSettings PrepareSearch();
  virtual void UpdateHistories();
  // The pattern boxes from the histories when the dialog is shown.
  virtual void FillPatternBoxes();
  // Lays out the controls under the pattern box from `top`.
  void LayoutBelow(int top);

  // The document in front of the registry of the current Edit or Run, and
  // its window; null outside one or with no document.
  TDocument* ActiveDocument() const;
  TFormHexView* ActiveWindow() const;
  // Sets the registry for one Edit or Run; the scope's end clears it.
  class TDocumentsScope {
   public:
    TDocumentsScope(TFormSearch& form, TDocumentRegistry& documents);
    ~TDocumentsScope();
    TDocumentsScope(const TDocumentsScope&) = delete;
    TDocumentsScope& operator=(const TDocumentsScope&) = delete;

   private:
    TFormSearch& form_;
    TDocumentRegistry* outer_;
  };

  int optionsTop_ = 0;
  // Of the current Edit.
  bool searchStarted_ = false;
  std::optional<TSearchRequest> request_;

 private:
  // The registry of the current Edit or Run, read at each use (the active
  // document may change or close between uses): its caller owns it and it
  // outlives the call. The dialog itself outlives every main window, so it
  // keeps no registry between calls.
  TDocumentRegistry* documents_ = nullptr;
};

void FillHistoryBox(TComboBox* box, const TPatternHistory* history);

// The one find dialog, created on first use and owned by the application.
TFormSearch* GetFormSearch();
// The find dialog when it has been made, else null.
TFormSearch* FormSearchInstance();
// The document in front of `documents` (null when none).
TDocument* ActiveDocumentOf(TDocumentRegistry& documents);
