#pragma once
// "Compare": chooses two data sources (open documents or files, which it
// opens), tiles their windows and shows the first difference; the main
// window's "Next difference" and "Previous difference" step on from the
// selections. The dialog's comparison keeps the two documents between
// searches (and hears of their end itself).
#include "foundation/XmDropFiles.h"
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmSizeGrip.h"
#include "gui/Dialogs.h"
#include "tools/DocumentTools.h"
#include "tools/ToolForms.h"

class TFormCompare : public TXmForm, public TToolsHostUse {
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

  TDocument* FirstDocument() const { return comparison_.First(); }
  TDocument* SecondDocument() const { return comparison_.Second(); }
  bool CanFindDifference();
  // Searches the next difference in the direction and shows it; tells the
  // user when there is none.
  bool GotoDifference(bool backward);
  // The document a combo box text names: an open document of that file, a
  // file opened as a document (a text with a folder), or a file document of
  // that caption.
  // The document a source names and the view that shows it.
  struct TSource {
    TDocument* Document;
    TSelectableView* View;
  };
  TSource ResolveSource(const String& text);

  void ButtonOKClick();
  void Browse(TComboBox* combo);
  // The comparison the dialog started: tiling and the first search (what
  // the dialog's posted message runs after its modal loop ends).
  void StartComparison();

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  void WndProc(TMessage& m) override;

 private:
  TDocumentComparison comparison_;
  TXmDropFiles* dropFirst_;
  TXmDropFiles* dropSecond_;
  int designWidth_ = 0, designHeight_ = 0;
};

TFormCompare* GetFormCompare(TToolsHost& host);
// The compare dialog when it exists (the main window's "Next difference",
// "Previous difference" and command state ask it without creating it).
TFormCompare* FormCompareInstance();

// Shares the MDI client area between two documents (restored first): one
// above the other or side by side, the second getting the odd pixel; the
// first ends on top. What the main window's tiling service does.
void TileTwoMDIChildren(TCustomForm* mainForm, TCustomForm* first, TCustomForm* second, bool horizontally);
