#pragma once
// The sector-size dialog shown before a disk image is opened: a preset, a
// size typed before, or a new size with an optional description.
#include <vector>

#include "app/EditDialogControls.h"
#include "app/SectorSizeHistory.h"

class TFormSectorSize : public TXmForm {
 public:
  explicit TFormSectorSize(TComponent* owner);
  ~TFormSectorSize() override;

  // The main window's history and default size, for one showing.
  std::vector<TSectorSizeHistoryEntry>* History = nullptr;
  int* DefaultSectorSize = nullptr;
  // The size accepted last.
  int32_t SelectedSectorSize = 0;

  TLabel* LabelSectorSize;
  TComboBox* ComboBoxSectorSize;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  void ButtonOKClick();
  // The entries the combo box lists, item by item.
  const TSectorSizeHistory& Shown() const { return shown_; }

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;

 private:
  TSectorSizeHistory shown_;
};

TFormSectorSize* GetFormSectorSize();
// Asks for the sector size of a disk image. OK makes the size the default
// and adds a typed entry to the history; true then, with the size in
// SelectedSectorSize. Cancel (or Esc) returns false: nothing is to be opened.
// The history is replaced by the listed entries either way.
bool ExecuteSectorSize(std::vector<TSectorSizeHistoryEntry>& history, int& defaultSectorSize);
