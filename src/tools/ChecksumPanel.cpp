/*
 * Shows the checksum results of one document and offers commands on them. AnalyseChecksum lets the
 * user choose in the dialog, fills the document list and calls Refresh, which runs the chosen
 * generators, builds rows_ and has ShowRows put them in the list view. Item i of the list view
 * always stands for rows_[i]; selection, copying and deletion depend on that match. The algorithm
 * choice itself lives in the dialog, so DeleteSelected has to change it there too.
 */
#include "tools/ChecksumPanel.h"

#include "gui/GdiGuards.h"
#include "tools/ChecksumGen.h"
#include "tools/DocumentTools.h"
#include "tools/ToolForms.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmClipboard.h"

using namespace tooldialogs;

// Draws both images side by side on one 32 x 16 strip, which AddMasked cuts into two 16 x 16
// images. The left half becomes the next free index, so a list that is empty beforehand gets the
// tick as 0 and the cross as 1.
void AddChecksumMatchImages(TImageList* images) {
  constexpr TColor mask = 0xFF00FF;
  TBitmap strip(32, 16, pf24bit);
  HDC dc = strip.Canvas()->Handle();
  FillSolidRect(dc, RECT{0, 0, 32, 16}, mask);
  // A disc with a white sign on it: a tick on green, a cross on red.
  auto disc = [dc](int x, COLORREF color) {
    const TOwnedBrush b = SolidBrush(color);
    const TOwnedPen p = SolidPen(1, color);
    // Declared after the brush and pen, so these are destroyed before them; a GDI object should
    // not be deleted while still selected into a device context.
    TSelectedObject selectedBrush(dc, b), selectedPen(dc, p);
    Ellipse(dc, x + 1, 1, x + 15, 15);
  };
  // Joined points form one line through all of them, as for the tick. Otherwise each two points
  // make a separate stroke, as for the cross, and a leftover odd point is ignored.
  auto lines = [dc](std::initializer_list<POINT> points, bool joined) {
    const TOwnedPen p = SolidPen(2, RGB(255, 255, 255));
    TSelectedObject selected(dc, p);
    const POINT* pts = points.begin();
    if (joined) {
      Polyline(dc, pts, static_cast<int>(points.size()));
    } else {
      for (size_t i = 0; i + 1 < points.size(); i += 2) {
        MoveToEx(dc, pts[i].x, pts[i].y, nullptr);
        LineTo(dc, pts[i + 1].x, pts[i + 1].y);
      }
    }
  };
  disc(0, RGB(0, 150, 60));
  lines({{4, 8}, {7, 11}, {12, 5}}, true);
  disc(16, RGB(210, 30, 30));
  lines({{21, 5}, {27, 11}, {27, 5}, {21, 11}}, false);
  images->AddMasked(&strip, mask);
}

TChecksumPanel::TChecksumPanel(TComponent* owner, TWinControl* parent, TToolsHost& host)
    : TPanel(owner), host_(host) {
  SetName(L"ChecksumPanel");
  SetParent(parent);
  BevelOuter = bvNone;
  ShowCaption = false;
  SetBounds(0, 0, 560, 200);

  ComboBoxHexViewList = Add<TComboBox>(this, this, L"ComboBoxHexViewList", 4, 4, 471, 21);
  ComboBoxHexViewList->SetStyle(csDropDownList);
  ButtonRefreshChecksums = Add<TButton>(this, this, L"ButtonRefreshChecksums", 481, 3, 75, 23);
  ButtonRefreshChecksums->SetCaption(LoadStr(SChecksumRefresh));
  ButtonRefreshChecksums->SetAnchors(akTop | akRight);
  ButtonRefreshChecksums->OnClick = [this](TObject*) { Refresh(); };

  ChecksumsImageList = new TImageList(this, 16, 16);
  AddChecksumMatchImages(ChecksumsImageList);
  // Styles and images are fields the window takes when it is made: set
  // before the list gets its parent.
  ListViewChecksums = new TListView(this);
  ListViewChecksums->MultiSelect = true;
  ListViewChecksums->ReadOnly = true;
  ListViewChecksums->RowSelect = true;
  ListViewChecksums->SetSmallImages(ChecksumsImageList);
  ListViewChecksums->SetViewStyle(vsReport);
  ListViewChecksums->SetName(L"ListViewChecksums");
  ListViewChecksums->SetParent(this);
  ListViewChecksums->SetBounds(4, 30, 552, 140);
  // The untitled first column holds only the match image; the three columns after it are filled
  // from SubItems in ShowRows, in the same order.
  ListViewChecksums->AddColumn(String(), 24);
  ListViewChecksums->AddColumn(LoadStr(SChecksumColumnAlgorithm), 120);
  ListViewChecksums->AddColumn(LoadStr(SChecksumColumnChecksum), 270);
  ListViewChecksums->AddColumn(LoadStr(SChecksumColumnUsage), 130);
  ListViewChecksums->SetAnchors(akLeft | akTop | akRight | akBottom);

  LabelExpectedChecksumResult = Add<TLabel>(this, this, L"LabelExpectedChecksumResult", 4, 178, 90, 13);
  LabelExpectedChecksumResult->SetCaption(LoadStr(SChecksumExpected));
  // The last control to be made. Resize tests this pointer, so once it is set LayoutPage can use
  // all the others; a control added to the layout must be created before it.
  EditExpectedChecksumResult = Add<TEdit>(this, this, L"EditExpectedChecksumResult", 99, 175, 457, 21);
  EditExpectedChecksumResult->SetReadOnly(true);
  LabelExpectedChecksumResult->SetVisible(false);
  EditExpectedChecksumResult->SetVisible(false);
}

// Converts a distance given for 96 pixels per inch, dropping fractions: at 144, 4 becomes 6 and 5
// becomes 7.
int TChecksumPanel::Scaled(int pixels) { return pixels * Screen->PixelsPerInch() / 96; }

void TChecksumPanel::Resize() {
  TPanel::Resize();
  if (!EditExpectedChecksumResult) return;  // still being built
  LayoutPage();
}

// Each step uses positions set by earlier ones: the button's left edge gives the combo box its
// width, the label places the edit, and the edit's top limits the list. At 96 pixels per inch and
// a client width of 560, a 75 wide button goes to 481 and the combo box from 4 becomes 472 wide.
void TChecksumPanel::LayoutPage() {
  const int h = ClientHeight(), w = ClientWidth();
  ButtonRefreshChecksums->SetLeft(w - ButtonRefreshChecksums->Width() - Scaled(4));
  ComboBoxHexViewList->SetWidth(ButtonRefreshChecksums->Left() - ComboBoxHexViewList->Left() - Scaled(5));
  ListViewChecksums->SetWidth(w - 2 * ListViewChecksums->Left());
  LabelExpectedChecksumResult->SetTop(h - LabelExpectedChecksumResult->Height() - Scaled(9));
  EditExpectedChecksumResult->SetTop(h - EditExpectedChecksumResult->Height() - Scaled(4));
  EditExpectedChecksumResult->SetLeft(LabelExpectedChecksumResult->Left() + LabelExpectedChecksumResult->Width() +
                                      Scaled(5));
  // Makes the edit end at the list's right edge, whatever width the translated label takes.
  EditExpectedChecksumResult->SetWidth(ListViewChecksums->Width() -
                                       (EditExpectedChecksumResult->Left() - ListViewChecksums->Left()));
  // The list ends above the expected value, or reaches down to where its
  // edit ends when none is compared.
  const int bottom = compareShown_ ? EditExpectedChecksumResult->Top() - Scaled(4)
                                   : EditExpectedChecksumResult->Top() + EditExpectedChecksumResult->Height();
  // With client height 200, a 21 high edit and the list at 30, the edit's top is 175, so the list
  // is 141 high with a comparison and 166 without. A very low panel would give a negative height,
  // hence the lower limit of 0.
  ListViewChecksums->SetHeight(std::max(bottom - ListViewChecksums->Top(), 0));
}

// Cancelling returns before anything is touched, so the earlier rows and document choice remain.
bool TChecksumPanel::AnalyseChecksum() {
  if (GetFormChecksumGen(host_)->ShowModal() != mrOk) return false;
  FillDocumentList(host_, ComboBoxHexViewList, true, false, AllKindsSet);
  SelectDocumentInList(ComboBoxHexViewList, host_.ActiveDocument());
  Refresh();
  return true;
}

void TChecksumPanel::Refresh() {
  // The choice is read at each run: a window closed since is no choice.
  TDocument* doc = SelectedDocument(host_, ComboBoxHexViewList);
  // Emptied before any way out, so that neither a missing document nor a cancelled run leaves old
  // results behind.
  rows_.clear();
  if (!doc) {
    ShowRows();
    return;
  }
  TFormChecksumGen* dialog = GetFormChecksumGen(host_);
  // Collected again at each run, since DeleteSelected may have deselected algorithms since the
  // last one. If none is left the calculation is skipped and the list ends up empty.
  dialog->CollectSelectedGenerators();
  const TSelectionSnapshot view = host_.SelectionSnapshotOf(doc);
  bool finished = true;
  if (dialog->Generators().GetCount() > 0)
    finished = CalculateDocumentChecksums(doc, dialog->Generators(),
                                          dialog->ScopeSelectedData() ? std::optional(view.Range) : std::nullopt);
  compareShown_ = dialog->CompareWithChecksum();
  LabelExpectedChecksumResult->SetVisible(compareShown_);
  EditExpectedChecksumResult->SetVisible(compareShown_);
  // Must be set before the rows are built, because ChecksumRows reads the expected value back from
  // this edit.
  EditExpectedChecksumResult->SetText(compareShown_ ? dialog->EditComparativeChecksum->GetText() : String());
  // Needs the new compareShown_, which decides whether the list leaves room for the expected
  // value.
  LayoutPage();
  // A cancelled run has reset results that must not pass for sums.
  if (finished)
    rows_ = ChecksumRows(dialog->Generators(), EditExpectedChecksumResult->GetText(),
                         view.LowerCaseHexLetters);
  ShowRows();
}

// Rebuilds the list from rows_ in order, which restores the match between item index and row
// index.
void TChecksumPanel::ShowRows() {
  TListItems& items = ListViewChecksums->Items();
  items.BeginUpdate();
  items.Clear();
  for (const TChecksumRow& r : rows_) {
    TListItem* item = items.Add();
    item->ImageIndex = r.Image;
    item->SubItems().Add(r.Name);
    item->SubItems().Add(r.Result);
    item->SubItems().Add(r.Usage);
    item->Update();
  }
  items.EndUpdate();
}

std::vector<TChecksumRow> TChecksumPanel::SelectedRows() {
  std::vector<TChecksumRow> rows;
  TListItems& items = ListViewChecksums->Items();
  // Both counts limit the loop, so an index is valid in the list view and in rows_ alike. The rows
  // returned are copies.
  for (int i = 0; i < items.Count() && i < static_cast<int>(rows_.size()); ++i)
    if (items[i]->Selected()) rows.push_back(rows_[static_cast<size_t>(i)]);
  return rows;
}

bool TChecksumPanel::HasSelectedRows() { return !SelectedRows().empty(); }

void TChecksumPanel::CopySelected() {
  const String text = ChecksumCopyText(SelectedRows());
  // With nothing selected the text is expected to be empty, and the clipboard then keeps its
  // content.
  if (!text.empty()) PutClipboardText(text);
}

void TChecksumPanel::CopySelectedWithDetails() {
  const String text = ChecksumCopyDetailedText(SelectedRows());
  if (!text.empty()) PutClipboardText(text);
}

void TChecksumPanel::DeleteSelected() {
  TListItems& items = ListViewChecksums->Items();
  TFormChecksumGen* dialog = GetFormChecksumGen(host_);
  // Goes from the last row to the first, so a removal does not shift rows still to be visited:
  // with rows 1 and 3 selected, 3 goes first and 1 keeps its index.
  for (int i = std::min(items.Count(), static_cast<int>(rows_.size())) - 1; i >= 0; --i) {
    if (!items[i]->Selected()) continue;
    // Comes before the erase, which would take the name away. Without it the next Refresh would
    // calculate and list the algorithm again.
    dialog->DeselectAlgorithm(rows_[static_cast<size_t>(i)].Name);
    rows_.erase(rows_.begin() + i);
    items.Delete(i);
  }
}

void TChecksumPanel::DocumentClosed(TDocument* doc) {
  if (RemoveDocumentFromList(ComboBoxHexViewList, doc)) {
    // With no entry chosen, Refresh finds no document and just empties the list instead of
    // starting a run.
    ComboBoxHexViewList->SetItemIndex(-1);
    Refresh();
  }
}
