/*
 * Fills and runs the dialog that picks a disk to open, and lays out a second dialog with source
 * and target boxes. ExecuteOpenDisk runs the picker: Execute clears the last choice, Fill rebuilds
 * a tree with a logical and a physical group, and ButtonOKClick closes the dialog only for a
 * readable disk. Tree rows hold bare pointers into disks_, so the rows must be cleared before that
 * list is refreshed or freed. Moving the focus between rows also drives the read-only box through
 * coupling_, except while filling_ is set.
 */
#include "app/OpenDisk.h"

#include <windows.h>

#include <algorithm>

#include "app/AppStrings.h"
#include "app/EditDialogControls.h"
#include "foundation/XmAdmin.h"
#include "foundation/XmDropFiles.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmSizeGrip.h"
#include "gui/Dialogs.h"
#include "gui/GdiGuards.h"
#include "gui/GuiStrings.h"

namespace {

// The last two coordinates are the right and bottom edges, not a width and a height.
void Box(HDC dc, int l, int t, int r, int b, COLORREF c) { FillSolidRect(dc, RECT{l, t, r, b}, c); }

// One 16 x 16 picture per disk type, at the type's index (0, unknown,
// stays blank and is never shown).
void DrawDiskTypeImage(HDC dc, TDiskType type) {
  // Later boxes paint over earlier ones, so each picture goes from its body to its details.
  switch (type) {
    case dtFloppy35:
    case dtFloppy525:
    case dtFloppy8: {
      // A diskette: body, shutter, label; the larger kinds a shade lighter.
      const COLORREF body = type == dtFloppy35 ? RGB(40, 60, 120) : type == dtFloppy525 ? RGB(70, 70, 70) : RGB(110, 90, 60);
      Box(dc, 2, 2, 14, 14, body);
      Box(dc, 5, 2, 11, 6, RGB(190, 190, 200));
      Box(dc, 4, 8, 12, 13, RGB(245, 245, 245));
      break;
    }
    case dtHardDisk:
      Box(dc, 1, 5, 15, 12, RGB(80, 80, 80));
      Box(dc, 2, 6, 14, 11, RGB(190, 190, 190));
      Box(dc, 11, 8, 13, 9, RGB(0, 170, 0));
      break;
    case dtRAMDisk:
      Box(dc, 1, 5, 15, 11, RGB(20, 110, 40));
      // Chips start at x = 3, 6, 9 and 12, and the contacts below at every even x from 2 to 14, so
      // the last contact ends at 15, level with the board's right edge.
      for (int x = 3; x < 14; x += 3) Box(dc, x, 6, x + 2, 9, RGB(30, 30, 30));
      for (int x = 2; x < 15; x += 2) Box(dc, x, 11, x + 1, 13, RGB(210, 170, 40));
      break;
    case dtOptical:
      // Three overlapping boxes, one square, one tall and one wide, step the corners to suggest a
      // round disc.
      Box(dc, 2, 2, 14, 14, RGB(170, 170, 190));
      Box(dc, 4, 1, 12, 15, RGB(170, 170, 190));
      Box(dc, 1, 4, 15, 12, RGB(170, 170, 190));
      Box(dc, 6, 6, 10, 10, RGB(255, 255, 255));
      // The hub is painted in the mask colour FillDiskTypeImages passes to AddMasked, so it shows
      // as a hole.
      Box(dc, 7, 7, 9, 9, RGB(255, 0, 255));
      break;
    case dtRemovable:
      Box(dc, 4, 1, 12, 15, RGB(60, 90, 160));
      Box(dc, 6, 0, 10, 3, RGB(200, 200, 200));
      Box(dc, 6, 9, 10, 13, RGB(230, 230, 230));
      break;
    case dtUnknown: break;
  }
}

}  // namespace

void FillDiskTypeImages(TImageList& list) {
  list.Clear();
  // A picture is added for every value, the blank one for dtUnknown included, because
  // OnGetImageIndex uses the disk type itself as the image index. Leaving one out would shift all
  // the later pictures.
  for (int type = dtUnknown; type <= dtRemovable; ++type) {
    TBitmap bmp(list.Width(), list.Height(), pf32bit);
    HDC dc = bmp.Canvas()->Handle();
    // The whole bitmap starts in the mask colour, so whatever the drawing leaves uncovered becomes
    // transparent.
    FillSolidRect(dc, RECT{0, 0, list.Width(), list.Height()}, RGB(255, 0, 255));
    DrawDiskTypeImage(dc, static_cast<TDiskType>(type));
    list.AddMasked(&bmp, static_cast<TColor>(RGB(255, 0, 255)));
  }
}

// A null query falls back to SystemDeviceQuery(). The tree stays empty here; Fill loads the disks
// each time the dialog is executed.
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

  // Made before the tree, so freed after it.
  DiskTypeImages = new TImageList(this, 16, 16);
  FillDiskTypeImages(*DiskTypeImages);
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
  // Columns are numbered in the order they are added, and the dc constants index them, so a change
  // of order here must be matched there: the text, image and sort handlers all go by those
  // numbers.
  for (const auto& c : columns) {
    TLazyTreeColumn& column = h.Columns().Add();
    column.SetText(LoadStr(c.Caption));
    column.SetWidth(c.Width);
  }
  h.Columns()[dcSize].SetAlignment(taRightJustify);
  h.Columns()[dcSize].DefaultSortDirection = sdDescending;
  h.SetAutoSizeIndex(0);
  h.SetDefaultHeight(20);
  h.SetHeight(20);
  h.SetOptions({hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoShowSortGlyphs, hoVisible});
  h.SetSortColumn(dcName);
  auto& options = DiskTreeView->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
  options.SetPaintOptions(options.PaintOptions() + toShowButtons + toShowTreeLines + toShowRoot + toHotTrack +
                          toUseExplorerTheme);
  // A group row's name runs on over its empty cells.
  options.SetAutoOptions(options.AutoOptions() + toAutoSpanColumns);
  TLazyStringTreeCore& tree = DiskTreeView->Tree();
  // Each node stores one pointer to a disk that disks_ keeps, or null for the two group rows.
  tree.SetNodeDataSize(sizeof(TDiskInfo*));
  tree.OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
    if (TDiskInfo* disk = DiskOf(n))
      s = DiskCellText(*disk, c);
    else if (c == dcName)
      s = LoadStr(n == logicalRoot_ ? SDiskOpenLogicalDisks : SDiskOpenPhysicalDisks);
    else
      s.clear();
    // An empty cell holds a tab character.
    if (s.empty()) s = L"\t";
  };
  // ...which is drawn as nothing (not as the font's missing-glyph box).
  tree.OnDrawText = [](TLazyTreeCore*, TCanvas*, PLazyNode, TColumnIndex, const String& text, const TTreeRect&,
                       bool& defaultDraw) {
    // This must be the same text that OnGetText puts in for an empty cell.
    if (text == L"\t") defaultDraw = false;
  };
  DiskTreeView->SetImages(DiskTypeImages);
  DiskTreeView->OnGetImageIndex = [this](TBaseLazyTree*, PLazyNode n, TLTImageKind kind, TColumnIndex c, bool&,
                                         int& index) {
    // Returning early leaves the index as the tree passed it in, so only the name column gets a
    // disk picture.
    if (c != dcName || (kind != ikNormal && kind != ikSelected)) return;
    if (TDiskInfo* disk = DiskOf(n); disk && disk->DiskType != dtUnknown) index = disk->DiskType;
  };
  // Group rows have no disk, so comparing them yields 0 and the sort sets no order between them;
  // only disk rows are compared by column.
  tree.OnCompareNodes = [this](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex c, int32_t& r) {
    TDiskInfo *x = DiskOf(a), *y = DiskOf(b);
    r = x && y ? CompareDiskInfos(*x, *y, c) : 0;
  };
  tree.OnFocusChanged = [this](TLazyTreeCore*, PLazyNode, TColumnIndex) { FocusChanged(); };
  DiskTreeView->OnHeaderClick = [this](TLTHeader*, const TLTHeaderHitInfo& hit) { HeaderClick(hit); };
  // A double-click takes the same path as OK and acts on the focused row. On a group row it does
  // nothing, as there is no disk.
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
  // The handler sets the modal result itself, once the chosen disk has passed its checks.
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
  ButtonCancel->SetAnchors(akRight | akBottom);

  SizeGrip = new TXmSizeGrip(this);
  SizeGrip->SetName(L"SizeGrip");
  SizeGrip->SetParent(this);

  RunsAsAdministrator = [] { return IsAdministrator(); };
  ShowRightsMessage = [this](const String& text) {
    ShowMessageBox(text, Application->Title(), MB_OK | MB_ICONEXCLAMATION);
  };
}

void TFormDiskOpen::WndProc(TMessage& m) {
  // The base class answers first, so that its minimum size is already in the structure when it is
  // raised below; the larger of the two limits wins.
  TXmForm::WndProc(m);
  // The size it was made in is the smallest it can be made.
  if (m.Msg == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
    const RECT& made = DesignBounds();
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, made.right - made.left);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, made.bottom - made.top);
  }
}

TFormDiskOpen::~TFormDiskOpen() {
  ForgetDialog(this);
  // The nodes point into the list: they go first.
  DiskTreeView->Tree().OnFocusChanged = nullptr;
  // With the focus handler disconnected, removing rows cannot call FocusChanged during
  // destruction. The disks_ member is destroyed only after this body ends, so the rows go while
  // their disks still exist.
  DiskTreeView->Clear();
}

// Returns null for no node and for either group row, which is how callers tell that no disk is
// meant.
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
  // Adding and removing rows can move the focus; the flag keeps FocusChanged from altering the
  // read-only state that is set up next.
  filling_ = true;
  ApplyReadOnly(coupling_.Start(readOnlyByDefault));
  TLazyStringTreeCore& tree = DiskTreeView->Tree();
  DiskTreeView->BeginUpdate();
  try {
    // The old rows go before the list is refreshed, since they point at its entries.
    DiskTreeView->Clear();
    // The remembered node is gone. If a new node came to lie at the same address, FocusChanged
    // would take it for the old one and skip the update.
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
    // Balances BeginUpdate and clears the flag before passing the error on; otherwise the tree
    // would stay in its update state and focus changes would go on being ignored.
    DiskTreeView->EndUpdate();
    filling_ = false;
    throw;
  }
  DiskTreeView->EndUpdate();
  filling_ = false;
}

// The path is cleared first, so after a cancel it is empty rather than left from an earlier run.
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
  // Only a left click on a real column sorts; a negative column means the click hit none.
  if (hit.Button != mbLeft || hit.Column < 0) return;
  TLTHeader& h = DiskTreeView->Header();
  const TDiskSort sort =
      DiskSortAfterClick(hit.Column, {h.SortColumn(), h.SortDirection() == sdDescending});
  // The new order is stored in the header first, as the sort below reads column and direction back
  // from it.
  h.SetSortColumn(sort.Column);
  h.SetSortDirection(sort.Descending ? sdDescending : sdAscending);
  DiskTreeView->SortTree(h.SortColumn(), h.SortDirection());
}

void TFormDiskOpen::FocusChanged() {
  PLazyNode focused = DiskTreeView->FocusedNode();
  // A repeated report for the same node is dropped, so the coupling sees each move once and a box
  // the user has changed is not set again.
  if (filling_ || focused == lastFocused_) return;
  lastFocused_ = focused;
  // A group row passes a null disk to the coupling, along with the box's present state.
  ApplyReadOnly(coupling_.FocusChanged(DiskOf(focused), CheckBoxReadOnly->Checked()));
}

void TFormDiskOpen::ButtonOKClick() {
  TDiskInfo* disk = SelectedDisk();
  // With a group row or nothing focused, the dialog simply stays open.
  if (!disk) return;
  // An unreadable disk gets a message that depends on whether the program already runs as
  // administrator, and the dialog stays open for another choice.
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
  // The pointers are taken by reference, so each call fills in the form's own members. For top =
  // 56 the box starts at 74 and the button at 73: the button is 23 high against 21, so both share
  // a centre line.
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
  // The parts of the form as it stands; no handler connects them (the form
  // has no behaviour of its own).
  OpenDialog1 = new TOpenDialog(this);
  DropFilesSource = new TXmDropFiles(this);
  DropFilesSource->SetTarget(ComboBoxSource);
  DropFilesTarget = new TXmDropFiles(this);
  DropFilesTarget->SetTarget(ComboBoxTarget);
  for (TXmSizeGrip** grip : {&SizeGrip1, &SizeGrip2}) {
    *grip = new TXmSizeGrip(this);
    (*grip)->SetParent(this);
  }
}

TFormCloneOrRestoreDisk::~TFormCloneOrRestoreDisk() { ForgetDialog(this); }

TFormCloneOrRestoreDisk* GetFormCloneOrRestoreDisk() { return GetDialog<TFormCloneOrRestoreDisk>(); }

// On false, `choice` is left untouched. The disk is read from the form after it closes, which
// works because the tree and its list stay filled until the next Fill or the form's destruction.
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
