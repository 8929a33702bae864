#pragma once
// "Compare": chooses two data sources (open documents or files, which it
// opens), tiles their windows and shows the first difference; the main
// window's "Next difference" and "Previous difference" step on from the
// selections. The dialog keeps the two documents between searches.
#include <memory>

#include "foundation/XmDropFiles.h"
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmSizeGrip.h"
#include "gui/Dialogs.h"
#include "tools/ToolForms.h"
#include "tools/XmCompare.h"
#include "tools/XmToolDataStream.h"

class TXmHexEdit;

// A document of the comparison through its hex edit. The edit control
// replaces (and frees) its stream on a refresh or a reload, so the stream is
// read from the control at each use, never kept.
class THexEditCompareSide : public TCompareSide {
 public:
  explicit THexEditCompareSide(TXmHexEdit* edit);
  TToolDataSource* Source() override;
  int64_t SelStart() override;
  int64_t SelLength() override;
  void SetSelection(int64_t start, int64_t length) override;
  void ScrollToCaretCentered() override;

 private:
  TXmHexEdit* edit_;  // the document's own control: the dialog hears of the document's end
  std::unique_ptr<TLockableToolSource> source_;
};

class TFormCompare : public TXmForm {
 public:
  explicit TFormCompare(TComponent* owner);
  ~TFormCompare() override;

  TLabel* LabelFirstSource = nullptr;
  TComboBox* ComboBoxFirstSource = nullptr;
  TButton* ButtonBrowseFirst = nullptr;
  TLabel* LabelSecondSource = nullptr;
  TComboBox* ComboBoxSecondSource = nullptr;
  TButton* ButtonBrowseSecond = nullptr;
  TXmRadioGroup* GroupBoxWindowArrangement = nullptr;  // 0 vertically, 1 horizontally
  TXmRadioGroup* RadioGroupScope = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;
  TXmSizeGrip* SizeGrip = nullptr;
  TOpenDialog* OpenDialog = nullptr;

  TCustomForm* FirstDocument() const { return first_; }
  TCustomForm* SecondDocument() const { return second_; }
  bool CanFindDifference();
  // Searches the next difference in the direction and shows it; tells the
  // user when there is none.
  bool GotoDifference(bool backward);
  // Forgets the document when it is one of the two compared.
  void DocumentClosed(TCustomForm* doc);
  // The document a combo box text names: an open document of that file, a
  // file opened as a document (a text with a folder), or a file document of
  // that caption.
  TCustomForm* ResolveSource(const String& text);

  void ButtonOKClick();
  void Browse(TComboBox* combo);
  // The comparison the dialog started: tiling and the first search (what
  // the dialog's posted message runs after its modal loop ends).
  void StartComparison();

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  void WndProc(TMessage& m) override;

 private:
  void SetDocuments(TCustomForm* first, TCustomForm* second);
  bool FindDifference(bool backward);
  TCustomForm* first_ = nullptr;
  TCustomForm* second_ = nullptr;
  std::unique_ptr<THexEditCompareSide> firstSide_, secondSide_;
  TCompareSession session_;
  TXmDropFiles* dropFirst_;
  TXmDropFiles* dropSecond_;
  int designWidth_ = 0, designHeight_ = 0;
};

TFormCompare* GetFormCompare();
// The compare dialog when it exists (the main window tells it of closing
// documents without creating it).
TFormCompare* FormCompareInstance();

// Shares the MDI client area between two documents (restored first): one
// above the other or side by side, the second getting the odd pixel; the
// first ends on top. What the main window's tiling service does.
void TileTwoMDIChildren(TCustomForm* mainForm, TCustomForm* first, TCustomForm* second, bool horizontally);
