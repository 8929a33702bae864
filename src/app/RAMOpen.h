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

// The running processes as the dialog sees them: the system's on Windows;
// tests hand in their own (32-bit processes, for one, where none can run).
class TProcessList {
 public:
  virtual ~TProcessList() = default;
  // The running processes with their full program paths.
  virtual TProcessesInfo Processes() = 0;
  // Whether the program may query the process and read its memory.
  virtual bool CanRead(uint32_t pid) = 0;
  // The first small icon of a program file, or null; the caller destroys it.
  virtual HICON SmallIcon(const String& fileName) = 0;
  // Whether 32-bit processes run beside 64-bit ones.
  virtual bool IsWindows64Bit() = 0;
};

// The system's processes.
TProcessList& SystemProcessList();
}  // namespace RAMOpen

class TFormRAMOpen : public TXmForm {
 public:
  explicit TFormRAMOpen(TComponent* owner);
  ~TFormRAMOpen() override;

  // The process of the selected item, or null.
  RAMOpen::TProcessInfo* SelectedProcess();
  // Where the next showing reads the processes; null: the system's.
  void SetProcessList(RAMOpen::TProcessList* list) { processList_ = list ? list : &RAMOpen::SystemProcessList(); }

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
  RAMOpen::TProcessList* processList_ = &RAMOpen::SystemProcessList();
};

// The one dialog, created on first use and owned by the application.
TFormRAMOpen* GetFormRAMOpen();

// Opens a process's memory as a document: the main window's part.
using TOpenProcessEvent = std::function<void(uint32_t pid, const String& processName, bool foldInaccessible)>;
// Shows the dialog; on OK hands the chosen process and the folding choice to
// `open`. True when a process was chosen.
bool ExecuteOpenProcess(const TOpenProcessEvent& open);
