#pragma once
// "Split file": cuts a file into numbered (or named) partial files of a
// chosen size. The dialog closes only when every part was written; each use
// starts from the form's defaults.
#include "foundation/XmDropFiles.h"
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmNumEdit.h"
#include "gui/Dialogs.h"
#include "tools/ToolForms.h"
#include "tools/XmFileTools.h"

class TFormSplitFile : public TXmForm, public TSplitQuestions, public TToolsHostUse {
 public:
  explicit TFormSplitFile(TComponent* owner);
  ~TFormSplitFile() override;

  TLabel* LabelSplitFileName = nullptr;
  TComboBox* ComboBoxSplitFileName = nullptr;
  TButton* ButtonBrowseSplitFile = nullptr;
  TLabel* LabelPartialFileName = nullptr;
  TEdit* EditPartialFileName = nullptr;
  TButton* ButtonBrowsePartialFile = nullptr;
  TXmGroupBox* GroupBoxSize = nullptr;
  TComboBox* ComboBoxMaxFileSize = nullptr;
  TXmNumEdit* EditMaxFileSize = nullptr;
  TComboBox* ComboBoxFileSizeUnit = nullptr;
  TXmRadioGroup* RadioGroupNaming = nullptr;  // 0 number consecutively, 1 prompt
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TSaveDialog* PartDialog = nullptr;

  // Custom: the number and unit are the user's; a preset shows its size in
  // them and locks them.
  void ApplyPreset();
  // The part size the controls ask for.
  int64_t PartSize();
  void ButtonOKClick();

  // The questions of the split, asked in this dialog's name.
  bool AskPartName(int64_t number, String& name) override;
  TOverwriteAnswer AskOverwrite(const String& name) override;

 protected:
  void DoShow() override;
};

// Shows the dialog (a new one each time); true when the file was split.
bool ExecuteSplitFile(TToolsHost& host);
TFormSplitFile* FormSplitFileInstance();
