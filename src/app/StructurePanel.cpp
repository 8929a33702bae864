#include "app/StructurePanel.h"

#include <algorithm>
#include <set>

#include "app/StructureStrings.h"
#include "document/Document.h"
#include "foundation/XmStartupTools.h"
#include "gui/Dialogs.h"
#include "hexedit/XmHexEdit.h"
#include "tree/LazyTreesWindow.h"

namespace {

enum : TColumnIndex { colName, colOffset, colSize, colType, colValue };

// Background colours of the fields of one opened row, in turn (light, so
// the hex digits stay readable).
constexpr TRangeColor kFieldColours[] = {0xE0F0FF, 0xE0FFE0, 0xFFF0D8, 0xF0E0FF, 0xD8F8F8, 0xFFE0F0};

// Sets a flag for the life of the scope.
struct TFlagScope {
  bool& Flag;
  explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

}  // namespace

// The document's bytes as its data holds them at each read: data the
// document replaced is noticed, and a closed document (the panel let go of
// it) reads as an error, never as freed memory.
class TStructureView::TDocumentSource : public TKsyByteSource {
 public:
  explicit TDocumentSource(TStructureView* view) : view_(view) {}
  int64_t Size() override { return Inner().Size(); }
  void Read(int64_t position, uint8_t* buffer, size_t count) override { Inner().Read(position, buffer, count); }

 private:
  TStructureView* view_;
  TLockableStream* stream_ = nullptr;
  std::unique_ptr<TKsyLockedStreamSource> inner_;
  TKsyLockedStreamSource& Inner() {
    TLockableStream* s = view_->doc_ ? view_->doc_->Data() : nullptr;
    if (!s) throw EReadError(L"The document was closed.");
    if (s != stream_ || !inner_) {
      stream_ = s;
      inner_ = std::make_unique<TKsyLockedStreamSource>(s);
    }
    return *inner_;
  }
};

TStructureView::TStructureView(TComponent* owner, TWinControl* parent) : TPanel(owner) {
  SetParent(parent);
  SetAlign(alClient);
  BevelOuter = bvNone;
  ShowCaption = false;
}

void TStructureView::MakeControls() {
  if (Tree) return;
  MakeTopBar();
  ErrorText = new TEdit(this);
  ErrorText->SetName(L"StructureErrorText");
  ErrorText->SetParent(this);
  ErrorText->SetAlign(alTop);
  ErrorText->SetReadOnly(true);
  ErrorText->Font()->SetColor(clRed);
  ErrorText->SetVisible(false);
  MakeTree();
  WireTreeEvents();
  // Edits come in runs (typing): the parse follows once they pause.
  ReparseTimer = new TTimer(this);
  ReparseTimer->SetEnabled(false);
  ReparseTimer->SetInterval(150);
  ReparseTimer->OnTimer = [this](TObject*) {
    ReparseTimer->SetEnabled(false);
    Reparse();
  };
  if (catalog_) FillDescriptionBox();
  LayoutTopBar();
}

void TStructureView::MakeTopBar() {
  TopBar = new TPanel(this);
  TopBar->BevelOuter = bvNone;
  TopBar->ShowCaption = false;
  TopBar->SetParent(this);
  TopBar->SetAlign(alTop);
  TopBar->SetHeight(28);

  BrowseButton = new TButton(this);
  BrowseButton->SetName(L"StructureBrowseButton");
  BrowseButton->SetParent(TopBar);
  BrowseButton->SetCaption(LoadStr(SStructureBrowse));
  BrowseButton->Hint = LoadStr(SStructureBrowseHint);
  BrowseButton->SetShowHint(true);
  BrowseButton->SetWidth(28);
  BrowseButton->OnClick = [this](TObject*) { Browse(); };

  ColoursCheckBox = new TCheckBox(this);
  ColoursCheckBox->SetName(L"StructureColoursCheckBox");
  ColoursCheckBox->SetParent(TopBar);
  ColoursCheckBox->SetCaption(LoadStr(SStructureColours));
  ColoursCheckBox->SetWidth(76);
  ColoursCheckBox->OnClick = [this](TObject*) { SetColours(ColoursCheckBox->Checked()); };

  DescriptionBox = new TComboBox(this);
  DescriptionBox->SetName(L"StructureDescriptionBox");
  DescriptionBox->SetParent(TopBar);
  DescriptionBox->SetStyle(csDropDownList);
  // Placed by hand: a combo box keeps the height its font gives it, and
  // aligned to fill the bar it fought the bar's layout over it.
  TopBar->OnResize = [this](TObject*) { LayoutTopBar(); };
  OnResize = [this](TObject*) { LayoutTopBar(); };


  DescriptionBox->OnSelect = [this](TObject*) { ChooseDescription(DescriptionBox->ItemIndex() - 1); };
}

void TStructureView::MakeTree() {
  Tree = new TLazyStringTree(this);
  Tree->SetName(L"StructureTree");
  // The name a screen reader (and a test) finds the tree by.
  Tree->SetCaption(LoadStr(SStructureTreeName));
  Tree->SetParent(this);
  Tree->SetAlign(alClient);
  TLTHeader& h = Tree->Header();
  // Shares of the panel's width as first shown, so that all five columns
  // show in a narrow panel; the value takes what is left and follows the
  // panel's width from then on (fixed widths hid Type and Value beside a
  // squeezed hex view).
  const int room = std::max(240, ClientWidth() - GetSystemMetrics(SM_CXVSCROLL) - 4);
  const struct {
    int Caption, Percent;
  } columns[] = {{SStructureColumnName, 34},
                 {SStructureColumnOffset, 14},
                 {SStructureColumnSize, 12},
                 {SStructureColumnType, 16},
                 {SStructureColumnValue, 24}};
  for (const auto& c : columns) {
    TLazyTreeColumn& column = h.Columns().Add();
    column.SetText(LoadStr(c.Caption));
    column.SetWidth(room * c.Percent / 100);
  }
  h.Columns()[colValue].SetMinWidth(40);
  h.SetAutoSizeIndex(colValue);
  h.SetOptions({hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag, hoVisible});
  auto& options = Tree->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
  options.SetMiscOptions(options.MiscOptions() + toEditable + toEditOnDblClick);
}

void TStructureView::WireTreeEvents() {
  TLazyStringTreeCore& core = Tree->Tree();
  core.SetNodeDataSize(sizeof(TNodeRow*));
  core.OnInitNode = [this](TLazyTreeCore*, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
    TNodeRow* p = parent && parent != Tree->Tree().RootNode() ? RowOf(parent) : &root_;
    if (!p || node->Index >= p->Children.size()) return;
    TNodeRow* row = p->Children[node->Index].get();
    *Tree->Tree().GetNodeData<TNodeRow*>(node) = row;
    if (model_ && model_->HasChildren(row->Row)) states.Include(ivsHasChildren);
  };
  core.OnInitChildren = [this](TLazyTreeCore*, PLazyNode node, uint32_t& count) {
    TNodeRow* row = RowOf(node);
    if (!row) return;
    MakeChildren(*row);
    count = static_cast<uint32_t>(row->Children.size());
    // An error met while opening the row is shown with the others.
    ShowError();
  };
  core.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType type, String& text) {
    if (type != ttNormal) return;
    TNodeRow* row = RowOf(node);
    if (!row) return;
    const TKsyRowTexts& t = Texts(*row);
    switch (column) {
      case colName: text = t.Name; break;
      case colOffset: text = t.Offset; break;
      case colSize: text = t.Size; break;
      case colType: text = t.Type; break;
      case colValue: text = row->Row.Kind == TKsyRow::More ? LoadStr(SStructureMore) : t.Value; break;
      default: text.clear();
    }
  };
  core.OnPaintText = [this](TLazyTreeCore*, TCanvas* canvas, PLazyNode node, TColumnIndex column, TVSTTextType) {
    TNodeRow* row = RowOf(node);
    if (row && column == colValue && Texts(*row).Failed && !Tree->Selected(node)) canvas->Font()->SetColor(clRed);
  };
  core.OnFocusChanged = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex) { FocusChanged(node); };
  core.OnExpanded = [this](TLazyTreeCore*, PLazyNode node) {
    // Opening an array reads its first elements: its count is told again.
    if (TNodeRow* row = RowOf(node)) {
      row->TextsMade = false;
      Tree->Tree().InvalidateNode(node);
    }
    ShowError();
    UpdateColours();
  };
  core.OnCollapsed = [this](TLazyTreeCore*, PLazyNode) { UpdateColours(); };
  core.OnNewText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, const String& text) {
    if (column == colValue) WriteValue(node, text);
  };
  Tree->OnEditing = [this](TBaseLazyTree*, PLazyNode node, TColumnIndex column, bool& allowed) {
    TNodeRow* row = RowOf(node);
    TKsyField* f = row && model_ ? model_->Resolve(row->Row) : nullptr;
    allowed = column == colValue && f && KsyFieldEditable(*f) && Edit() && !Edit()->ReadOnly();
  };
  Tree->OnNodeDblClick = [this](TBaseLazyTree*, const THitInfo& hit) {
    TNodeRow* row = hit.HitNode ? RowOf(hit.HitNode) : nullptr;
    if (row && row->Row.Kind == TKsyRow::More) LoadMore(hit.HitNode);
  };
  // Enter or F2 edits the focused row's value; on the last row of a long
  // array, Enter shows the next elements.
  Tree->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
    PLazyNode node = Tree->FocusedNode();
    if (!node || (key != VK_RETURN && key != VK_F2) || Tree->IsEditing()) return;
    TNodeRow* row = RowOf(node);
    if (!row) return;
    if (row->Row.Kind == TKsyRow::More) {
      if (key == VK_RETURN) LoadMore(node);
    } else {
      Tree->EditNode(node, colValue);
    }
    key = 0;
  };
}

void TStructureView::LayoutTopBar() {
  if (!TopBar) return;
  const int w = ClientWidth(), h = TopBar->Height();
  const int button = 28, check = 76, gap = 4;
  const int box = std::max(40, w - button - check - 4 * gap);
  DescriptionBox->SetBounds(gap, 2, box, DescriptionBox->Height());
  ColoursCheckBox->SetBounds(gap * 2 + box, 2, check, h - 4);
  BrowseButton->SetBounds(gap * 3 + box + check, 2, button, h - 4);
}

TStructureView::~TStructureView() {
  // The tree's nodes point into the rows: the tree goes first.
  if (Tree) Tree->Tree().OnFocusChanged = nullptr;
  // The documents still open are told to forget this panel.
  for (auto& [doc, choice] : chosen_) doc->RemoveFreeListener(choice.FreeToken);
}

TXmHexEdit* TStructureView::Edit() const { return doc_ && ViewOf ? ViewOf(doc_) : nullptr; }

void TStructureView::Choose(TDocument* doc, int index) {
  auto [it, added] = chosen_.try_emplace(doc);
  it->second.Index = index;
  if (added) it->second.FreeToken = doc->AddFreeListener([this](TDocument* d) { DocumentFreed(d); });
}

void TStructureView::DocumentFreed(TDocument* doc) {
  // Told once, from the document's destructor: its token is spent.
  chosen_.erase(doc);
  if (doc != doc_) return;
  // Its editor goes with it: its colours are not cleared from here.
  if (Tree) Tree->Clear();
  root_ = TNodeRow{};
  model_.reset();
  interp_.reset();
  doc_ = nullptr;
}

const TKsyCatalog& TStructureView::Catalog() {
  if (!catalog_) BuildCatalog();
  return *catalog_;
}

void TStructureView::BuildCatalog() {
  catalog_ = std::make_unique<TKsyCatalog>();
  for (const String& folder : FormatFolders) catalog_->AddFolder(folder);
  AddRecentDescriptions();
  FillDescriptionBox();
}

void TStructureView::AddRecentDescriptions() {
  if (!RecentDescriptions) return;
  const std::vector<String> files = RecentDescriptions->Items();
  for (const String& file : files) {
    if (XmStartup::FileExistsNotFolder(file))
      catalog_->AddFile(file);
    else
      DropRecentDescription(file);
  }
}

void TStructureView::DropRecentDescription(const String& fileName) {
  if (!RecentDescriptions || !RecentDescriptions->Remove(fileName)) return;
  if (!notice_.empty()) notice_ += L"  ";
  notice_ += Format(LoadStr(SStructureRecentGone), {fileName});
}

void TStructureView::FillDescriptionBox() {
  if (!DescriptionBox) return;
  TItemStrings& items = DescriptionBox->Items();
  items.Clear();
  items.Add(LoadStr(SStructureNoDescription));
  for (const TKsyCatalogEntry& e : catalog_->Entries())
    items.Add(Utf8ToString(e.Path) + (e.Title.empty() ? String() : L" - " + Utf8ToString(e.Title)));
  DescriptionBox->SetItemIndex(current_ + 1);
}

void TStructureView::Browse() {
  if (!openDialog_) {
    openDialog_ = new TOpenDialog(this);
    openDialog_->Title = LoadStr(SStructureOpenTitle);
    openDialog_->Filter = LoadStr(SStructureOpenFilter);
  }
  if (!openDialog_->Execute(GetParentForm(this) ? GetParentForm(this)->Handle() : nullptr)) return;
  ChooseDescriptionFile(openDialog_->FileName);
}

void TStructureView::ChooseDescriptionFile(const String& fileName) {
  if (!catalog_) BuildCatalog();
  const int index = catalog_->AddFile(fileName);
  if (RecentDescriptions) RecentDescriptions->Add(fileName);
  FillDescriptionBox();
  ChooseDescription(index);
}

void TStructureView::ChooseDescription(int index) {
  if (!catalog_) BuildCatalog();
  if (index >= static_cast<int>(catalog_->Entries().size())) return;
  TDocument* doc = ActiveDocument ? ActiveDocument() : nullptr;
  if (!doc) return;
  // The user acted on the list: what was taken off it has been seen.
  notice_.clear();
  Choose(doc, index);
  Reparse();
}

void TStructureView::SetColours(bool on) {
  colours_ = on;
  if (ColoursCheckBox && ColoursCheckBox->Checked() != on) ColoursCheckBox->SetChecked(on);
  if (on)
    UpdateColours();
  else
    ClearColours(Edit());
}

String TStructureView::ErrorShown() const {
  return ErrorText && ErrorText->Visible() ? ErrorText->GetText() : String();
}

bool TStructureView::HexFirst() const { return !Edit() || Edit()->OffsetBase() == obHex; }

TStructureView::TNodeRow* TStructureView::RowOf(PLazyNode node) {
  if (!node) return nullptr;
  TNodeRow** data = Tree->Tree().GetNodeData<TNodeRow*>(node);
  return data ? *data : nullptr;
}

void TStructureView::MakeChildren(TNodeRow& row) {
  if (row.ChildrenMade || !model_) return;
  row.ChildrenMade = true;
  std::vector<TKsyRow> rows;
  try {
    rows = model_->Children(&row == &root_ ? nullptr : &row.Row);
  } catch (const Exception& e) {
    // A read of the document that failed (its lock refused): shown, not thrown.
    if (loadError_.empty()) loadError_ = e.Message;
  }
  for (auto& r : rows) {
    auto child = std::make_unique<TNodeRow>();
    child->Row = std::move(r);
    row.Children.push_back(std::move(child));
  }
}

const TKsyRowTexts& TStructureView::Texts(TNodeRow& row) {
  const bool hexFirst = HexFirst();
  if (!row.TextsMade || row.TextsHexFirst != hexFirst) {
    row.TextsMade = true;
    row.TextsHexFirst = hexFirst;
    try {
      row.Texts = model_ ? model_->Texts(row.Row, hexFirst) : TKsyRowTexts{};
    } catch (const Exception& e) {
      row.Texts.Failed = true;
      row.Texts.Value = e.Message;
    }
    // Its instance may have been read now, and failed.
    RetextAfterNewErrors();
  }
  return row.Texts;
}

void TStructureView::RetextAfterNewErrors() {
  if (!model_ || model_->ErrorsMet() == errorsSeen_) return;
  errorsSeen_ = model_->ErrorsMet();
  std::vector<TNodeRow*> rows{&root_};
  while (!rows.empty()) {
    TNodeRow* row = rows.back();
    rows.pop_back();
    row->TextsMade = false;
    for (auto& child : row->Children) rows.push_back(child.get());
  }
  if (Tree) Tree->Invalidate();
}

void TStructureView::ShowError() {
  RetextAfterNewErrors();
  if (!ErrorText) return;
  String text = !loadError_.empty() ? loadError_ : model_ ? model_->FirstError() : String();
  if (!notice_.empty()) text = text.empty() ? notice_ : notice_ + L"  " + text;
  if (ErrorText->GetText() != text) ErrorText->SetText(text);
  if (ErrorText->Visible() != !text.empty()) ErrorText->SetVisible(!text.empty());
}

void TStructureView::Load() {
  Tree->Clear();
  root_ = TNodeRow{};
  model_.reset();
  interp_.reset();
  description_ = nullptr;
  loader_.reset();
  loadError_.clear();
  errorsSeen_ = 0;
  current_ = -1;
  doc_ = ActiveDocument ? ActiveDocument() : nullptr;
  if (!doc_) {
    if (catalog_) DescriptionBox->SetItemIndex(0);
    ShowError();
    return;
  }
  if (!catalog_) BuildCatalog();
  auto it = chosen_.find(doc_);
  if (it != chosen_.end()) {
    current_ = it->second.Index;
  } else {
    // The descriptions that fit are tried on the document (a document that
    // cannot be read fits by its name alone).
    current_ = catalog_->Match(ActiveFileName ? ActiveFileName() : String(), std::make_shared<TDocumentSource>(this));
    Choose(doc_, current_);
  }
  DescriptionBox->SetItemIndex(current_ + 1);
  if (current_ < 0) {
    loadError_ = LoadStr(SStructureNoMatch);
    ShowError();
    return;
  }
  const TKsyCatalogEntry& entry = catalog_->Entries()[static_cast<size_t>(current_)];
  try {
    loader_ = KsyFolderLoader(entry.Root);
    description_ = loader_->Load(entry.Path);
    interp_ = std::make_unique<TKsyInterpreter>(*description_, std::make_shared<TDocumentSource>(this));
    model_ = std::make_unique<TKsyFieldTree>(*interp_);
  } catch (const Exception& e) {
    // A description refused names its file, line and column.
    loadError_ = e.Message;
    model_.reset();
    interp_.reset();
    // A recent description whose file went away since the list was made.
    if (!XmStartup::FileExistsNotFolder(entry.FileName())) DropRecentDescription(entry.FileName());
  }
  MakeChildren(root_);
  Tree->SetRootNodeCount(static_cast<uint32_t>(root_.Children.size()));
  ShowError();
}

void TStructureView::SaveExpansion(std::vector<std::string>& opened, std::string& focused) {
  TLazyStringTreeCore& core = Tree->Tree();
  for (PLazyNode n = core.GetFirstVisibleNoInit(); n; n = core.GetNextVisibleNoInit(n)) {
    TNodeRow* row = RowOf(n);
    if (row && core.GetExpanded(n)) opened.push_back(row->Row.Key);
  }
  TNodeRow* f = RowOf(Tree->FocusedNode());
  focused = f ? f->Row.Key : std::string();
}

PLazyNode TStructureView::NodeOfKey(const std::string& key) {
  TLazyStringTreeCore& core = Tree->Tree();
  for (PLazyNode n = core.GetFirstVisible(); n; n = core.GetNextVisible(n)) {
    TNodeRow* row = RowOf(n);
    if (row && row->Row.Key == key) return n;
  }
  return nullptr;
}

void TStructureView::RestoreExpansion(const std::vector<std::string>& opened, const std::string& focused) {
  TLazyStringTreeCore& core = Tree->Tree();
  const std::set<std::string> keys(opened.begin(), opened.end());
  // Parents come before their children in a walk of the visible rows, so
  // opening a row as it is met brings its children into the same walk.
  for (PLazyNode n = core.GetFirstVisible(); n && !keys.empty(); n = core.GetNextVisible(n)) {
    TNodeRow* row = RowOf(n);
    if (row && keys.count(row->Row.Key) && !core.GetExpanded(n)) core.ToggleNode(n);
  }
  if (PLazyNode f = focused.empty() ? nullptr : NodeOfKey(focused)) {
    following_ = true;
    Tree->SetFocusedNode(f);
    Tree->SetSelected(f, true);
    following_ = false;
  }
}

void TStructureView::Reparse() {
  if (IsShown && !IsShown()) {
    stale_ = true;
    return;
  }
  // The controls are made when the panel is first shown: laid out in a
  // panel that was never given a size, they fought over their heights.
  MakeControls();
  stale_ = false;
  ReparseTimer->SetEnabled(false);
  std::vector<std::string> opened;
  std::string focused;
  // Another document keeps nothing of this one's rows.
  const bool sameDocument = doc_ && ActiveDocument && ActiveDocument() == doc_;
  if (sameDocument) SaveExpansion(opened, focused);
  Tree->BeginUpdate();
  try {
    Load();
    RestoreExpansion(opened, focused);
  } catch (...) {
    Tree->EndUpdate();
    throw;
  }
  Tree->EndUpdate();
  if (colours_) UpdateColours();
}

void TStructureView::DocumentChanged() {
  TDocument* now = ActiveDocument ? ActiveDocument() : nullptr;
  if (now == doc_ && !stale_ && Tree) return;
  if (!Tree) {
    // Never shown: nothing was parsed, nothing is held.
    doc_ = nullptr;
    Reparse();
    return;
  }
  if (doc_ && now != doc_) {
    // The old document and its editor still live here (a closing one is
    // freed after this notice, and its free notice takes its choice out):
    // its colours go.
    ClearColours(Edit());
  }
  // Nothing of the old document is read from here on.
  Tree->Clear();
  root_ = TNodeRow{};
  model_.reset();
  interp_.reset();
  doc_ = nullptr;
  Reparse();
}

void TStructureView::DocumentEdited() {
  if (!Tree || !doc_ || (ActiveDocument && ActiveDocument() != doc_)) return;
  ReparseTimer->SetEnabled(false);
  ReparseTimer->SetEnabled(true);
}

void TStructureView::CaretMoved() {
  if (!Tree || following_ || selecting_ || !model_ || !Edit() || (ActiveDocument && ActiveDocument() != doc_) || Tree->IsEditing()) return;
  if (IsShown && !IsShown()) return;
  // The panel's own selection of a field moves the caret too.
  if (Edit()->SelStart() == ownSelStart_ && Edit()->SelLength() == ownSelLength_) return;
  const int64_t offset = Edit()->CaretOffset();
  std::vector<size_t> chain;
  try {
    chain = model_->FindInnermost(offset);
  } catch (const Exception&) {
    return;
  }
  ShowError();
  if (chain.empty()) return;
  TLazyStringTreeCore& core = Tree->Tree();
  PLazyNode node = nullptr;
  PLazyNode parent = nullptr;
  for (size_t depth = 0; depth < chain.size(); ++depth) {
    if (parent && !core.GetExpanded(parent)) core.ToggleNode(parent);
    // Elements past the shown chunks are shown first.
    for (;;) {
      PLazyNode last = core.GetLastChild(parent ? parent : core.RootNode());
      TNodeRow* lastRow = RowOf(last);
      if (!last || !lastRow || lastRow->Row.Kind != TKsyRow::More || last->Index > chain[depth]) break;
      LoadMore(last);
    }
    node = core.GetFirstChild(parent ? parent : core.RootNode());
    while (node && node->Index != chain[depth]) node = core.GetNextSibling(node);
    if (!node) return;
    parent = node;
  }
  following_ = true;
  core.ClearSelection();
  Tree->SetFocusedNode(node);
  Tree->SetSelected(node, true);
  Tree->ScrollIntoView(node, false, false);
  following_ = false;
}

void TStructureView::FocusChanged(PLazyNode node) {
  if (following_ || !Edit()) return;
  TNodeRow* row = RowOf(node);
  // Reading the row may have met an error.
  if (row) Texts(*row);
  ShowError();
  if (!row || row->Row.Kind == TKsyRow::More) return;
  const TKsyRowTexts& t = Texts(*row);
  if (t.Start < 0 || t.Start > Edit()->DataSize()) return;
  const int64_t length = std::max<int64_t>(0, std::min(t.Length, Edit()->DataSize() - t.Start));
  ownSelStart_ = t.Start;
  ownSelLength_ = length;
  // The caret notices these calls send are the panel's own.
  TFlagScope selecting(selecting_);
  Edit()->SetSelStart(t.Start);
  Edit()->SetSelLength(length);
  Edit()->ScrollToCaretCentered();
}

void TStructureView::LoadMore(PLazyNode moreNode) {
  TNodeRow* more = RowOf(moreNode);
  if (!more || more->Row.Kind != TKsyRow::More || !model_) return;
  PLazyNode parentNode = moreNode->Parent;
  TLazyStringTreeCore& core = Tree->Tree();
  TNodeRow* parent = parentNode && parentNode != core.RootNode() ? RowOf(parentNode) : &root_;
  if (!parent) return;
  std::vector<TKsyRow> rows;
  try {
    rows = model_->MoreElements(more->Row);
  } catch (const Exception& e) {
    if (loadError_.empty()) loadError_ = e.Message;
  }
  const bool focused = Tree->FocusedNode() == moreNode;
  // The More row gives its place to the next elements (and a More row again
  // while elements remain).
  const uint32_t index = moreNode->Index;
  core.DeleteNode(moreNode);
  parent->Children.pop_back();
  for (auto& r : rows) {
    auto child = std::make_unique<TNodeRow>();
    child->Row = std::move(r);
    parent->Children.push_back(std::move(child));
  }
  core.SetChildCount(parentNode ? parentNode : core.RootNode(), static_cast<uint32_t>(parent->Children.size()));
  if (focused) {
    PLazyNode first = core.GetFirstChild(parentNode ? parentNode : core.RootNode());
    while (first && first->Index != index) first = core.GetNextSibling(first);
    if (first) Tree->SetFocusedNode(first);
  }
  ShowError();
}

void TStructureView::WriteValue(PLazyNode node, const String& text) {
  TNodeRow* row = RowOf(node);
  TKsyField* f = row && model_ ? model_->Resolve(row->Row) : nullptr;
  if (!f || !Edit()) return;
  TKsyEdit change;
  String error;
  if (Edit()->ReadOnly()) error = LoadStr(SStructureReadOnly);
  else if (!KsyEncodeFieldValue(*f, text, change, error)) {
  } else if (change.Offset + static_cast<int64_t>(change.Bytes.size()) > Edit()->DataSize()) {
    error = LoadStr(SStructureNotWritten);
  } else {
    // The field's bytes selected, then overwritten: one undo step.
    const auto n = static_cast<int32_t>(change.Bytes.size());
    ownSelStart_ = change.Offset;
    ownSelLength_ = n;
    TFlagScope selecting(selecting_);
    Edit()->SetSelStart(change.Offset);
    Edit()->SetSelLength(n);
    if (!Edit()->WriteBytes(change.Offset, n, change.Bytes.data(), n)) error = LoadStr(SStructureNotWritten);
  }
  if (!error.empty()) {
    MessageDlg(error, mtError, MsgBtn(mbOK), 0);
    return;
  }
  // The tree follows once the editor is done: this runs inside the tree's
  // end of the edit, which still works on the row (parsing again now freed
  // it under the editor).
  ReparseTimer->SetEnabled(false);
  ReparseTimer->SetEnabled(true);
}

void TStructureView::ClearColours(TXmHexEdit* edit) {
  if (!edit || !edit->ColouredRanges()) return;
  edit->ColouredRanges()->Reset();
  edit->Invalidate();
}

void TStructureView::UpdateColours() {
  if (!Tree || !colours_ || !Edit() || !Edit()->ColouredRanges()) return;
  TFormats& ranges = *Edit()->ColouredRanges();
  ranges.Reset();
  const int64_t size = Edit()->DataSize();
  TLazyStringTreeCore& core = Tree->Tree();
  // The children of every opened row, a deeper row's over its parent's.
  std::vector<PLazyNode> opened;
  for (PLazyNode n = core.GetFirstVisibleNoInit(); n; n = core.GetNextVisibleNoInit(n))
    if (core.GetExpanded(n)) opened.push_back(n);
  auto colourChildren = [&](PLazyNode parent) {
    int i = 0;
    for (PLazyNode c = core.GetFirstChild(parent ? parent : core.RootNode()); c; c = core.GetNextSibling(c), ++i) {
      TNodeRow* row = RowOf(c);
      if (!row || row->Row.Kind == TKsyRow::More) continue;
      const TKsyRowTexts& t = Texts(*row);
      if (t.Start < 0 || t.Length <= 0 || t.Start >= size) continue;
      auto format = std::make_unique<TFormat>(t.Start, std::min(t.Length, size - t.Start), nullptr);
      format->GetAttributes()->SetBackColor(kFieldColours[i % std::size(kFieldColours)]);
      ranges.SetFormat(format);
    }
  };
  colourChildren(nullptr);
  for (PLazyNode n : opened) colourChildren(n);
  Edit()->Invalidate();
}
