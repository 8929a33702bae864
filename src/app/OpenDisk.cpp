#include "app/OpenDisk.h"

#include <windows.h>

#include "app/AppStrings.h"
#include "app/EditDialogControls.h"
#include "foundation/XmAdmin.h"
#include "foundation/XmMessageBoxes.h"
#include "gui/GuiStrings.h"

TFormDiskOpen::TFormDiskOpen(TComponent* owner, TDeviceQuery* query)
    : TXmForm(owner), query_(query ? *query : SystemDeviceQuery()) {
  SetName(L"FormDiskOpen");
  SetCaption(LoadStr(SDiskOpenCaption));
  Position = poScreenCenter;
  SetResizableDialog(true);
  SetClientSize(560, 330);

  Label1 = new TLabel(this);
  Label1->SetName(L"Label1");
  Label1->SetParent(this);
  Label1->SetCaption(LoadStr(SDiskOpenInsertedDisks));
  Label1->SetBounds(8, 8, 200, 13);

  DiskTreeView = new TLazyStringTree(this);
  DiskTreeView->SetName(L"DiskTreeView");
  DiskTreeView->SetParent(this);
  DiskTreeView->SetBounds(8, 26, 544, 240);
  DiskTreeView->SetAnchors(akLeft | akTop | akRight | akBottom);
  // The header keeps to the list's own font.
  DiskTreeView->SetHeaderParentFont(true);
  TLTHeader& h = DiskTreeView->Header();
  const struct {
    int Caption, Width;
  } columns[] = {{SDiskOpenColumnName, 160},
                 {SDiskOpenColumnType, 100},
                 {SDiskOpenColumnSize, 100},
                 {SDiskOpenColumnHardware, 170}};
  for (const auto& c : columns) {
    TLazyTreeColumn& column = h.Columns().Add();
    column.SetText(LoadStr(c.Caption));
    column.SetWidth(c.Width);
  }
  h.Columns()[dcSize].SetAlignment(taRightJustify);
  h.Columns()[dcSize].DefaultSortDirection = sdDescending;
  h.SetHeight(20);
  h.SetOptions({hoColumnResize, hoDblClickResize, hoHotTrack, hoShowSortGlyphs, hoVisible});
  h.SetSortColumn(dcName);
  auto& options = DiskTreeView->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
  options.SetPaintOptions(options.PaintOptions() + toShowButtons + toShowTreeLines + toShowRoot + toHotTrack +
                          toUseExplorerTheme);
  // A group row's name runs on over its empty cells.
  options.SetAutoOptions(options.AutoOptions() + toAutoSpanColumns);
  TLazyStringTreeCore& tree = DiskTreeView->Tree();
  tree.SetNodeDataSize(sizeof(TDiskInfo*));
  tree.OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
    if (TDiskInfo* disk = DiskOf(n))
      s = DiskCellText(*disk, c);
    else if (c == dcName)
      s = LoadStr(n == logicalRoot_ ? SDiskOpenLogicalDisks : SDiskOpenPhysicalDisks);
    else
      s.clear();
  };
  tree.OnCompareNodes = [this](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex c, int32_t& r) {
    TDiskInfo *x = DiskOf(a), *y = DiskOf(b);
    r = x && y ? CompareDiskInfos(*x, *y, c) : 0;
  };
  tree.OnFocusChanged = [this](TLazyTreeCore*, PLazyNode, TColumnIndex) { FocusChanged(); };
  DiskTreeView->OnHeaderClick = [this](TLTHeader*, const TLTHeaderHitInfo& hit) { HeaderClick(hit); };
  DiskTreeView->OnNodeDblClick = [this](TBaseLazyTree*, const THitInfo&) { ButtonOKClick(); };

  CheckBoxReadOnly = new TCheckBox(this);
  CheckBoxReadOnly->SetName(L"CheckBoxReadOnly");
  CheckBoxReadOnly->SetParent(this);
  CheckBoxReadOnly->SetCaption(LoadStr(SDiskOpenReadOnly));
  CheckBoxReadOnly->SetBounds(8, 274, 300, 17);
  CheckBoxReadOnly->SetAnchors(akLeft | akBottom);
  CheckBoxReadOnly->SetChecked(true);

  AddOkCancelButtons(this, 396, 298, ButtonOK, ButtonCancel);
  ButtonOK->SetAnchors(akRight | akBottom);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
  ButtonCancel->SetAnchors(akRight | akBottom);

  RunsAsAdministrator = [] { return IsAdministrator(); };
  ShowRightsMessage = [this](const String& text) {
    ShowMessageBox(text, Application->Title(), MB_OK | MB_ICONEXCLAMATION);
  };
}

TFormDiskOpen::~TFormDiskOpen() {
  ForgetDialog(this);
  // The nodes point into the list: they go first.
  DiskTreeView->Tree().OnFocusChanged = nullptr;
  DiskTreeView->Clear();
}

TDiskInfo* TFormDiskOpen::DiskOf(PLazyNode node) const {
  if (!node || node == logicalRoot_ || node == physicalRoot_) return nullptr;
  return *DiskTreeView->Tree().GetNodeData<TDiskInfo*>(node);
}

TDiskInfo* TFormDiskOpen::SelectedDisk() const { return DiskOf(DiskTreeView->FocusedNode()); }

void TFormDiskOpen::ApplyReadOnly(TReadOnlyCoupling::TState state) {
  CheckBoxReadOnly->SetChecked(state.Checked);
  CheckBoxReadOnly->SetEnabled(state.Enabled);
}

void TFormDiskOpen::Fill(bool readOnlyByDefault) {
  filling_ = true;
  ApplyReadOnly(coupling_.Start(readOnlyByDefault));
  TLazyStringTreeCore& tree = DiskTreeView->Tree();
  DiskTreeView->BeginUpdate();
  try {
    DiskTreeView->Clear();
    lastFocused_ = nullptr;
    logicalRoot_ = tree.AddChild(nullptr);
    *tree.GetNodeData<TDiskInfo*>(logicalRoot_) = nullptr;
    physicalRoot_ = tree.AddChild(nullptr);
    *tree.GetNodeData<TDiskInfo*>(physicalRoot_) = nullptr;
    // Disks that cannot be opened are listed too: choosing one explains why.
    if (disks_)
      disks_->Refresh(false);
    else
      disks_ = std::make_unique<TDiskInfoList>(false, query_);
    for (int i = 0; i < disks_->GetLogicalDiskCount(); ++i)
      *tree.GetNodeData<TDiskInfo*>(tree.AddChild(logicalRoot_)) = disks_->GetLogicalDisk(i);
    for (int i = 0; i < disks_->GetPhysicalDiskCount(); ++i)
      *tree.GetNodeData<TDiskInfo*>(tree.AddChild(physicalRoot_)) = disks_->GetPhysicalDisks(i);
    DiskTreeView->FullExpand();
  } catch (...) {
    DiskTreeView->EndUpdate();
    filling_ = false;
    throw;
  }
  DiskTreeView->EndUpdate();
  filling_ = false;
}

bool TFormDiskOpen::Execute(bool readOnlyByDefault) {
  SelectedDiskPath.clear();
  Fill(readOnlyByDefault);
  return ShowModal() == mrOk;
}

void TFormDiskOpen::DoShow() {
  TXmForm::DoShow();
  SetActiveControl(DiskTreeView);
}

void TFormDiskOpen::HeaderClick(const TLTHeaderHitInfo& hit) {
  if (hit.Button != mbLeft || hit.Column < 0) return;
  TLTHeader& h = DiskTreeView->Header();
  const TDiskSort sort =
      DiskSortAfterClick(hit.Column, {h.SortColumn(), h.SortDirection() == sdDescending});
  h.SetSortColumn(sort.Column);
  h.SetSortDirection(sort.Descending ? sdDescending : sdAscending);
  DiskTreeView->SortTree(h.SortColumn(), h.SortDirection());
}

void TFormDiskOpen::FocusChanged() {
  PLazyNode focused = DiskTreeView->FocusedNode();
  if (filling_ || focused == lastFocused_) return;
  lastFocused_ = focused;
  ApplyReadOnly(coupling_.FocusChanged(DiskOf(focused), CheckBoxReadOnly->Checked()));
}

void TFormDiskOpen::ButtonOKClick() {
  TDiskInfo* disk = SelectedDisk();
  if (!disk) return;
  if (!disk->Readable) {
    ShowRightsMessage(LoadStr(RunsAsAdministrator() ? SDiskOpenRightsAdmin : SDiskOpenRightsUser));
    return;
  }
  SelectedDiskPath = disk->DevicePath;
  SetModalResult(mrOk);
}

TFormDiskOpen* GetFormDiskOpen() { return GetDialog<TFormDiskOpen>(); }

// ---------------------------------------------------------------------------

TFormCloneOrRestoreDisk::TFormCloneOrRestoreDisk(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormCloneOrRestoreDisk");
  SetCaption(LoadStr(SCloneDiskCaption));
  Position = poScreenCenter;
  SetResizableDialog(true);
  SetClientSize(420, 150);
  auto field = [this](int caption, int top, TLabel*& label, TComboBox*& combo, TButton*& browse) {
    label = new TLabel(this);
    label->SetParent(this);
    label->SetCaption(LoadStr(caption));
    label->SetBounds(8, top, 300, 13);
    combo = new TComboBox(this);
    combo->SetParent(this);
    combo->SetBounds(8, top + 18, 370, 21);
    combo->SetAnchors(akLeft | akTop | akRight);
    browse = new TButton(this);
    browse->SetParent(this);
    browse->SetCaption(L"...");
    browse->SetBounds(384, top + 17, 28, 23);
    browse->SetAnchors(akTop | akRight);
  };
  field(SCloneDiskSource, 8, LabelSource, ComboBoxSource, ButtonBrowseSource);
  field(SCloneDiskTarget, 56, LabelTarget, ComboBoxTarget, ButtonBrowseTarget);
  AddOkCancelButtons(this, 256, 118, ButtonOK, ButtonCancel);
  ButtonOK->SetAnchors(akRight | akBottom);
  ButtonOK->ModalResult = mrOk;
  ButtonCancel->SetAnchors(akRight | akBottom);
}

TFormCloneOrRestoreDisk::~TFormCloneOrRestoreDisk() { ForgetDialog(this); }

TFormCloneOrRestoreDisk* GetFormCloneOrRestoreDisk() { return GetDialog<TFormCloneOrRestoreDisk>(); }

bool ExecuteOpenDisk(bool readOnlyByDefault, TOpenDiskChoice& choice) {
  TFormDiskOpen* form = GetFormDiskOpen();
  if (!form->Execute(readOnlyByDefault)) return false;
  TDiskInfo* disk = form->SelectedDisk();
  if (!disk) return false;
  choice.DevicePath = form->SelectedDiskPath;
  choice.Caption = disk->Caption;
  choice.ReadOnly = form->CheckBoxReadOnly->Checked();
  return true;
}

void ExecuteCloneDisk() { GetFormCloneOrRestoreDisk()->ShowModal(); }
