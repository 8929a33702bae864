/*
 * Lists the readable processes in a sortable two-column list and hands the chosen one to a
 * callback. Each showing runs FillList, which asks the process list for candidates, stores its own
 * records in processes_ and points each list item at one of them. Sorting, selection and the final
 * callback all work through those raw pointers, so the records must live as long as the items do.
 * The system's process list is a shared static object that another implementation can replace
 * before a showing.
 */
#include "app/RAMOpen.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>

#include "app/AppStrings.h"
#include "app/EditDialogControls.h"
#include "foundation/XmSystem.h"
#include "gui/GuiStrings.h"

using RAMOpen::TProcessInfo;

namespace RAMOpen {

namespace {

class TSystemProcessList : public TProcessList {
 public:
  TProcessesInfo Processes() override {
    TProcessesInfo running;
    GetProcessesInfo(true, running);
    return running;
  }
  bool CanRead(uint32_t pid) override {
    // The rights the document needs at least; the handle is not kept.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!h) return false;
    CloseHandle(h);
    return true;
  }
  HICON SmallIcon(const String& fileName) override {
    HICON small = nullptr;
    // On 64-bit Windows a 32-bit program's paths into System32 are otherwise redirected to
    // SysWOW64, where the file can be a different one or absent.
    ExecuteWithoutFsRedirection([&] { ExtractIconExCompat(fileName, 0, nullptr, &small, 1); });
    return small;
  }
  bool IsWindows64Bit() override { return ::IsWindows64Bit(); }
};

}  // namespace

TProcessList& SystemProcessList() {
  static TSystemProcessList list;
  return list;
}

}  // namespace RAMOpen

TFormRAMOpen::TFormRAMOpen(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormRAMOpen");
  SetCaption(LoadStr(SRAMOpenCaption));
  Position = poScreenCenter;
  SetResizableDialog(true);
  SetClientSize(372, 397);

  ProcessListView = new TXmListView(this);
  ProcessListView->SetName(L"ProcessListView");
  ProcessListView->SetParent(this);
  ProcessListView->SetBounds(8, 8, 356, 327);
  ProcessListView->SetAnchors(akLeft | akTop | akRight | akBottom);
  ProcessListView->SetViewStyle(vsReport);
  ProcessListView->AddColumn(LoadStr(SRAMOpenProcessName), 200);
  ProcessListView->AddColumn(LoadStr(SRAMOpenProcessId), 100)->SetAlignment(taRightJustify);
  ProcessListView->OnColumnClick = [this](TObject*, TListColumn* c) { ColumnClick(c); };
  ProcessListView->OnCompareEx = [](TObject*, TListItem* a, TListItem* b, TListColumn* column, int& result) {
    auto* pa = static_cast<TProcessInfo*>(a->Data);
    auto* pb = static_cast<TProcessInfo*>(b->Data);
    if (!pa || !pb) {
      result = 0;
    } else if (column->Index() == 0) {
      // CompareStringW returns 1, 2 or 3 for less, equal and greater; taking away CSTR_EQUAL (2)
      // gives the -1, 0 or 1 that the sort expects.
      result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, pa->Name.c_str(), -1, pb->Name.c_str(), -1) -
               CSTR_EQUAL;
    } else {
      // The IDs are unsigned, so they are compared rather than subtracted: 4 - 8 would wrap to a
      // large positive number.
      result = pa->PID < pb->PID ? -1 : pa->PID > pb->PID ? 1 : 0;
    }
  };
  ProcessListView->OnDblClick = [this](TObject*) { ButtonOKClick(); };

  CheckBoxFoldUnaccessible = new TCheckBox(this);
  CheckBoxFoldUnaccessible->SetName(L"CheckBoxFoldUnaccessible");
  CheckBoxFoldUnaccessible->SetParent(this);
  CheckBoxFoldUnaccessible->SetCaption(LoadStr(SRAMOpenFoldUnaccessible));
  CheckBoxFoldUnaccessible->SetBounds(8, 343, 356, 17);
  CheckBoxFoldUnaccessible->SetAnchors(akLeft | akRight | akBottom);

  AddOkCancelButtons(this, 208, 366, ButtonOK, ButtonCancel);
  ButtonOK->SetAnchors(akRight | akBottom);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
  ButtonCancel->SetAnchors(akRight | akBottom);

  images_ = std::make_unique<TImageList>(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  ProcessListView->SetSmallImages(images_.get());
  // The form owns this icon for its whole life and destroys it in the destructor; FillList only
  // lends it to the image list.
  fallbackIcon_ = LoadSystemStockIcon(IDI_APPLICATION, true);
}

TFormRAMOpen::~TFormRAMOpen() {
  ForgetDialog(this);
  if (fallbackIcon_) DestroyIcon(fallbackIcon_);
}

TProcessInfo* TFormRAMOpen::SelectedProcess() {
  TListItem* item = ProcessListView->Selected();
  return item ? static_cast<TProcessInfo*>(item->Data) : nullptr;
}

// The list is filled before the inherited showing, so a reused dialog starts with the processes
// running now.
void TFormRAMOpen::DoShow() {
  FillList();
  TXmForm::DoShow();
}

void TFormRAMOpen::FillList() {
  // The items go first because their Data points into processes_, which is cleared further down.
  ProcessListView->Items().Clear();
  RECT r{};
  GetClientRect(ProcessListView->Handle(), &r);
  // Room for a vertical scroll bar is kept free, so the columns need no horizontal one. With 331
  // pixels left, the name gets trunc(248.25) = 248 and the process ID the remaining 83.
  int w = (r.right - r.left) - GetSystemMetrics(SM_CXVSCROLL) - GetSystemMetrics(SM_CXDRAG);
  int first = static_cast<int>(std::trunc(0.75 * w));
  ProcessListView->Column(0)->SetWidth(first);
  ProcessListView->Column(1)->SetWidth(w - first);
  images_->Clear();
  processes_.clear();

  const DWORD self = GetCurrentProcessId();
  for (const XmSysInfo::TProcessInfo& p : processList_->Processes()) {
    // Only what can be read.
    if (p.PID == self || !processList_->CanRead(p.PID)) continue;
    auto info = std::make_unique<TProcessInfo>();
    info->PID = p.PID;
    info->Name = ExtractNamePart(p.FileName, false);
    info->Bitness = p.ProcessBitness;
    HICON small = processList_->SmallIcon(p.FileName);
    // Index -1 appends a copy of the icon and returns its new index. The extracted icon can
    // therefore be destroyed at once, while the fallback stays for the next process.
    info->ImageIndex = ImageList_ReplaceIcon(images_->Handle(), -1, small ? small : fallbackIcon_);
    if (small) DestroyIcon(small);
    processes_.push_back(std::move(info));
  }

  const bool mark32 = processList_->IsWindows64Bit();
  ProcessListView->Items().BeginUpdate();
  // Runs from the last record to the first; testing before the decrement lets the unsigned index
  // reach 0 and stop there. Three records give 2, 1, 0, and an empty list gives no pass.
  for (size_t i = processes_.size(); i-- > 0;) {
    TProcessInfo* p = processes_[i].get();
    TListItem* item = ProcessListView->Items().Add();
    String caption = p->Name;
    // The mark is added to the caption only; p->Name stays plain for sorting and for the callback.
    if (mark32 && p->Bitness == pb32) caption += L" " + LoadStr(SRAMOpen32Bit);
    item->SetCaption(caption);
    item->SubItems().Add(UIntToStr(p->PID));
    item->ImageIndex = p->ImageIndex;
    item->Data = p;
  }
  ProcessListView->Items().EndUpdate();
  if (ProcessListView->Items().Count() > 0) ProcessListView->SetItemIndex(0);
  SetActiveControl(ProcessListView);
}

// A click on the current sort column reverses its direction. A newly chosen column starts
// ascending for names and descending for process IDs.
void TFormRAMOpen::ColumnClick(TListColumn* column) {
  TXmSortDirection direction;
  if (ProcessListView->SortColumn() == column)
    direction = ProcessListView->SortDirection() == TXmSortDirection::sdAscending ? TXmSortDirection::sdDescending : TXmSortDirection::sdAscending;
  else
    direction = column->Index() == 0 ? TXmSortDirection::sdAscending : TXmSortDirection::sdDescending;
  ProcessListView->SetSortColumn(column);
  ProcessListView->SetSortDirection(direction);
  ProcessListView->Sort(column, direction);
}

void TFormRAMOpen::ButtonOKClick() {
  // Without a selection the dialog stays open; a double-click on the list takes this path too.
  if (SelectedProcess()) SetModalResult(mrOk);
}

TFormRAMOpen* GetFormRAMOpen() { return GetDialog<TFormRAMOpen>(); }

bool ExecuteOpenProcess(const TOpenProcessEvent& open) {
  TFormRAMOpen* form = GetFormRAMOpen();
  if (form->ShowModal() != mrOk) return false;
  // The record still belongs to the form and lasts until the next FillList, so the callback must
  // copy the name if it needs it for longer.
  TProcessInfo* p = form->SelectedProcess();
  if (!p) return false;
  open(p->PID, p->Name, form->CheckBoxFoldUnaccessible->Checked());
  return true;
}
