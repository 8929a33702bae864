#pragma once
// The open-disk dialog: the logical and physical disks in a sortable tree,
// read-only forced for disks without write access, a clear message for
// disks that cannot be opened. Also the clone-disk form, which has no
// behaviour of its own.
#include <functional>
#include <memory>

#include "app/OpenDiskCommand.h"
#include "app/OpenDiskModel.h"
#include "foundation/XmForms.h"
#include "gui/StdCtrls.h"
#include "tree/LazyTreesWindow.h"

class TOpenDialog;
class TXmDropFiles;
class TXmSizeGrip;

// The pictures of the disk types, one per type at the type's index.
void FillDiskTypeImages(TImageList& list);

class TFormDiskOpen : public TXmForm {
 public:
  // Lists the disks of `query` (the system's when null).
  explicit TFormDiskOpen(TComponent* owner, TDeviceQuery* query = nullptr);
  ~TFormDiskOpen() override;

  // Fills and shows the dialog; true when closed with OK, the disk in
  // SelectedDiskPath and SelectedDisk().
  bool Execute(bool readOnlyByDefault);
  // The filling part of Execute: the check box, the list, the tree.
  void Fill(bool readOnlyByDefault);
  // The disk of a node; null for the two root nodes.
  TDiskInfo* DiskOf(PLazyNode node) const;
  // The focused node's disk, or null.
  TDiskInfo* SelectedDisk() const;
  PLazyNode LogicalRoot() const { return logicalRoot_; }
  PLazyNode PhysicalRoot() const { return physicalRoot_; }
  void ButtonOKClick();

  TLabel* Label1;
  TLazyStringTree* DiskTreeView;
  TCheckBox* CheckBoxReadOnly;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  TXmSizeGrip* SizeGrip;
  // Column 0's picture of each disk type, at the type's index.
  TImageList* DiskTypeImages;
  String SelectedDiskPath;
  // Whether the program runs as administrator (the rights message says
  // what to do).
  std::function<bool()> RunsAsAdministrator;
  // Shows the rights message; the program's message box unless replaced.
  std::function<void(const String& text)> ShowRightsMessage;

 protected:
  void DoShow() override;
  void WndProc(TMessage& m) override;

 private:
  void HeaderClick(const TLTHeaderHitInfo& hit);
  void FocusChanged();
  void ApplyReadOnly(TReadOnlyCoupling::TState state);

  TDeviceQuery& query_;
  std::unique_ptr<TDiskInfoList> disks_;
  PLazyNode logicalRoot_ = nullptr;
  PLazyNode physicalRoot_ = nullptr;
  PLazyNode lastFocused_ = nullptr;
  TReadOnlyCoupling coupling_;
  bool filling_ = false;
};

// The one dialog, created on first use and owned by the application.
TFormDiskOpen* GetFormDiskOpen();

// The clone-disk form: two disk fields with browse buttons, OK and Cancel,
// which only close it.
class TFormCloneOrRestoreDisk : public TXmForm {
 public:
  explicit TFormCloneOrRestoreDisk(TComponent* owner);
  ~TFormCloneOrRestoreDisk() override;
  TLabel* LabelSource;
  TComboBox* ComboBoxSource;
  TButton* ButtonBrowseSource;
  TLabel* LabelTarget;
  TComboBox* ComboBoxTarget;
  TButton* ButtonBrowseTarget;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  TOpenDialog* OpenDialog1;
  TXmDropFiles* DropFilesSource;
  TXmDropFiles* DropFilesTarget;
  TXmSizeGrip* SizeGrip1;
  TXmSizeGrip* SizeGrip2;
};

TFormCloneOrRestoreDisk* GetFormCloneOrRestoreDisk();
