#pragma once
// The open-process dialog: the running processes whose memory the program
// can read, with icon, name and process ID, sortable by either column.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/XmForms.h"
#include "foundation/XmListView.h"
#include "foundation/XmSysInfo.h"
#include "gui/StdCtrls.h"

namespace RAMOpen {
// One listed process.
class TProcessInfo : public TObject {
 public:
  uint32_t PID = 0;
  String Name;  // the program's file name, without folder
  TProcessBitness Bitness = pbUnknown;
  int ImageIndex = -1;
};
}  // namespace RAMOpen

class TFormRAMOpen : public TXmForm {
 public:
  explicit TFormRAMOpen(TComponent* owner);
  ~TFormRAMOpen() override;

  // The process of the selected item, or null.
  RAMOpen::TProcessInfo* SelectedProcess();

  TXmListView* ProcessListView;
  TCheckBox* CheckBoxFoldUnaccessible;
  TButton* ButtonOK;
  TButton* ButtonCancel;

 protected:
  void DoShow() override;

 private:
  void FillList();
  void ColumnClick(TListColumn* column);
  void ButtonOKClick();

  std::unique_ptr<TImageList> images_;
  HICON fallbackIcon_ = nullptr;
  std::vector<std::unique_ptr<RAMOpen::TProcessInfo>> processes_;
};

// The one dialog, created on first use and owned by the application.
TFormRAMOpen* GetFormRAMOpen();

// Opens a process's memory as a document: the main window's part.
using TOpenProcessEvent = std::function<void(uint32_t pid, const String& processName, bool foldInaccessible)>;
// Shows the dialog; on OK hands the chosen process and the folding choice to
// `open`. True when a process was chosen.
bool ExecuteOpenProcess(const TOpenProcessEvent& open);
