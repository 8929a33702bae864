#pragma once
// "Concatenate files": joins a list of files, in the order the user gives
// them, into one output file. The dialog closes only on success; each use
// starts from the form's defaults.
#include "foundation/XmDropFiles.h"
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmListView.h"
#include "gui/Dialogs.h"
#include "tools/ToolForms.h"

class TFormConcat : public TXmForm, public TToolsHostUse {
 public:
  explicit TFormConcat(TComponent* owner);
  ~TFormConcat() override;

  TLabel* LabelOutputFilename = nullptr;
  TEdit* EditOutputFilename = nullptr;
  TButton* ButtonBrowseOutput = nullptr;
  TXmGroupBox* GroupBoxFiles = nullptr;
  TXmListBox* ListBoxFiles = nullptr;
  TButton* ButtonAdd = nullptr;
  TButton* ButtonDelete = nullptr;
  TButton* ButtonClear = nullptr;
  TButton* ButtonMoveUp = nullptr;
  TButton* ButtonMoveDown = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  std::vector<String> Files();
  void AddFiles(const std::vector<String>& files);
  // Removes the selected file and selects the one now at its place (the
  // last one when it was last).
  void DeleteSelected();
  // Swaps the selected file with its neighbour; it stays selected.
  void MoveSelected(int delta);
  void ButtonOKClick();

 protected:
  void Resize() override;
  void WndProc(TMessage& m) override;

 private:
  void LayoutMoveButtons();
  int designWidth_ = 0, designHeight_ = 0;
};

// Shows the dialog (a new one each time); true when the files were joined.
bool ExecuteConcat(TToolsHost& host);
TFormConcat* FormConcatInstance();
