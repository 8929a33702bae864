// The control events the tree publishes, in their order against the tree's
// own handling, under real messages: F1's help context, context-menu
// requests, whole wheel messages, size requests, and the export events.
#include "TreeOwnerEventsFixture.h"
#include "gui/PopupMenus.h"

using namespace guitest;

namespace {

class TRecordingMenu : public TCustomPopupMenu {
 public:
  TRecordingMenu(TComponent* owner, std::vector<std::string>* log, std::string name)
      : TCustomPopupMenu(owner), log_(log), name_(std::move(name)) {}
  void Popup(int x, int y) override {
    TCustomPopupMenu::Popup(x, y);
    log_->push_back(name_ + " menu");
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Two 100-px columns, a 24-px header, 30 rows; row 0 has one child, open.
class TreeControlEvents : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(2, 100, {}, 30);
    parent_ = tree_->Tree().GetFirst();
    child_ = tree_->Tree().AddChild(parent_);
    tree_->Tree().ToggleNode(parent_);
    tree_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& text) {
      text = Name(n) + L"/" + std::to_wstring(c);
    };
    Settle();
  }
  void TearDown() override {
    Application->OnHelp = nullptr;
    TreeOwnerEventsFixture::TearDown();
  }
  String Name(PLazyNode n) {
    return n == child_ ? L"child" : n == parent_ ? L"parent" : L"row" + std::to_wstring(n->Index);
  }
  std::string Name8(PLazyNode n) {
    const String s = Name(n);
    return std::string(s.begin(), s.end());
  }
  // A right click in the client area.
  void RightClick(int x, int y) {
    SendMessageW(W(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    Settle();
  }
  // A node menu for the child alone ("node menu" in the log); returns the
  // menu the tree may take as its own ("tree menu").
  TCustomPopupMenu* UseMenus() {
    auto* nodeMenu = new TRecordingMenu(form_, &log_, "node");
    tree_->OnGetPopupMenu = [this, nodeMenu](TBaseLazyTree*, PLazyNode n, TColumnIndex, POINT, bool& askParent,
                                             TCustomPopupMenu*& m) {
      if (n == child_) m = nodeMenu;
      askParent = false;
    };
    return new TRecordingMenu(form_, &log_, "tree");
  }
  PLazyNode parent_ = nullptr, child_ = nullptr;
};

}  // namespace

// F1 asks the focused node, then its parents up to (not including) the
// root, with the focused column; without a node context the tree's or a
// parent control's is taken; only with a handler.
TEST_F(TreeControlEvents, F1ShowsTheHelpContextOfTheNearestNodeOrControl) {
  std::map<PLazyNode, int> contexts;
  std::vector<std::string> asked;
  auto handler = [&](TBaseLazyTree* s, PLazyNode n, TColumnIndex c, int& context) {
    EXPECT_EQ(s, tree_);
    EXPECT_EQ(context, 0);
    asked.push_back(Name8(n) + "/" + std::to_string(c));
    context = contexts[n];
  };
  std::vector<intptr_t> shown;
  Application->OnHelp = [&](WORD command, intptr_t data, bool& callHelp) {
    EXPECT_EQ(command, HELP_CONTEXT);
    shown.push_back(data);
    callHelp = false;
    return true;
  };
  struct Case {
    const char* name;
    bool withHandler;
    bool focusChild;
    int childContext, parentContext, treeContext, formContext;
    std::vector<std::string> expectedAsked;
    std::vector<intptr_t> expectedShown;
  };
  const std::vector<Case> cases = {
      {"child's own", true, true, 11, 22, 33, 44, {"child/1"}, {11}},
      {"parent's", true, true, 0, 22, 33, 44, {"child/1", "parent/1"}, {22}},
      {"the tree's", true, true, 0, 0, 33, 44, {"child/1", "parent/1"}, {33}},
      {"the form's", true, true, 0, 0, 0, 44, {"child/1", "parent/1"}, {44}},
      {"none", true, true, 0, 0, 0, 0, {"child/1", "parent/1"}, {}},
      {"no focused node", true, false, 11, 22, 33, 44, {}, {33}},
      {"no handler", false, true, 11, 22, 33, 44, {}, {}},
  };
  for (const Case& k : cases) {
    asked.clear();
    shown.clear();
    contexts = {{child_, k.childContext}, {parent_, k.parentContext}};
    tree_->HelpContext = k.treeContext;
    form_->HelpContext = k.formContext;
    tree_->OnGetHelpContext = k.withHandler ? decltype(tree_->OnGetHelpContext)(handler) : nullptr;
    tree_->SetFocusedNode(k.focusChild ? child_ : nullptr);
    tree_->Tree().SetFocusedColumn(1);
    SendKey(W(), VK_F1);
    EXPECT_EQ(asked, k.expectedAsked) << k.name;
    EXPECT_EQ(shown, k.expectedShown) << k.name;
  }
}

// A right click on a node with a node menu shows that menu and no
// OnContextPopup; elsewhere OnContextPopup comes first (client point) and
// may keep the tree's own menu from showing; from the keyboard it gets
// (-1, -1).
TEST_F(TreeControlEvents, ContextPopupComesOnlyWhenNoNodeMenuWasShown) {
  TCustomPopupMenu* treeMenu = UseMenus();
  bool handle = false;
  tree_->OnContextPopup = [&](TObject* s, POINT p, bool& handled) {
    EXPECT_EQ(s, tree_);
    log_.push_back("popup " + std::to_string(p.x) + "," + std::to_string(p.y));
    handled = handle;
  };
  const int rowH = RowHeight();
  RightClick(30, rowH + rowH / 2);  // the child's row
  EXPECT_EQ(log_, (std::vector<std::string>{"node menu"}));
  log_.clear();
  // (With a menu of its own the tree asks for no node menus.)
  tree_->SetPopupMenu(treeMenu);
  RightClick(30, 5 * rowH + 3);  // a row without a node menu
  EXPECT_EQ(log_, (std::vector<std::string>{"popup 30," + std::to_string(5 * rowH + 3), "tree menu"}));
  log_.clear();
  handle = true;
  RightClick(30, 5 * rowH + 3);
  EXPECT_EQ(log_, (std::vector<std::string>{"popup 30," + std::to_string(5 * rowH + 3)}));
  log_.clear();
  SendMessageW(W(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W()), MAKELPARAM(-1, -1));
  EXPECT_EQ(log_, (std::vector<std::string>{"popup -1,-1"}));
}

// The context-menu key shows the focused node's menu, or else (no node
// menu) the request goes on as from the keyboard: OnContextPopup with
// (-1, -1), then the tree's own menu. A node menu shown earlier does not
// swallow a later request.
TEST_F(TreeControlEvents, TheMenuKeyShowsTheNodeMenuOrElseTheTreesOwn) {
  TCustomPopupMenu* treeMenu = UseMenus();
  tree_->OnContextPopup = [&](TObject*, POINT p, bool&) {
    log_.push_back("popup " + std::to_string(p.x) + "," + std::to_string(p.y));
  };
  const int rowH = RowHeight();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      {"key on the child", [&] { tree_->SetFocusedNode(child_); SendKey(W(), VK_APPS); }, {"node menu"}},
      {"key on the parent", [&] { tree_->SetFocusedNode(parent_); SendKey(W(), VK_APPS); }, {"popup -1,-1"}},
      {"click on the child", [&] { RightClick(30, rowH + rowH / 2); }, {"node menu"}},
      {"a request after it", [&] {
         SendMessageW(W(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W()), MAKELPARAM(-1, -1));
       }, {"popup -1,-1"}},
      {"key on the child again", [&] { tree_->SetFocusedNode(child_); SendKey(W(), VK_APPS); }, {"node menu"}},
      {"key on the parent after it", [&] { tree_->SetFocusedNode(parent_); SendKey(W(), VK_APPS); },
       {"popup -1,-1"}},
  };
  for (const Step& step : steps) {
    log_.clear();
    step.act();
    Settle();
    EXPECT_EQ(log_, step.expected) << step.name;
  }
  // With a menu of its own the tree shows it after the event.
  tree_->SetPopupMenu(treeMenu);
  log_.clear();
  SendKey(W(), VK_APPS);
  Settle();
  EXPECT_EQ(log_, (std::vector<std::string>{"popup -1,-1", "tree menu"}));
}

// A menu request ends an edit a click on the focused cell left pending.
TEST_F(TreeControlEvents, AMenuRequestCancelsAPendingEdit) {
  tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toEditable + toEditOnClick);
  tree_->EditDelay = 10;
  tree_->SetFocus();
  const PLazyNode row = tree_->Tree().GetNextSibling(parent_);
  tree_->SetFocusedNode(row);
  const TTreeRect r = tree_->Tree().GetDisplayRect(row, 0, true);
  const int x = static_cast<int>(r.Left) + 5, y = static_cast<int>((r.Top + r.Bottom) / 2);
  Click(W(), x, y);
  SendMessageW(W(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W()), MAKELPARAM(-1, -1));
  Settle();
  EXPECT_FALSE(tree_->IsEditing());
  // Without the request the same click edits.
  Click(W(), x, y);
  EXPECT_TRUE(WaitFor([&] { return tree_->IsEditing(); }));
}

// OnMouseWheel sees the whole message first; Handled keeps the tree still,
// otherwise the notches and then the tree's own scrolling follow.
TEST_F(TreeControlEvents, MouseWheelHandledStopsTheTreesScrolling) {
  bool handle = true;
  tree_->OnMouseWheel = [&](TObject*, TShiftState, int delta, POINT, bool& handled) {
    log_.push_back("wheel " + std::to_string(delta));
    handled = handle;
  };
  tree_->OnMouseWheelDown = [&](TObject*, TShiftState, POINT, bool&) { log_.push_back("down"); };
  const POINT screen = tree_->ClientToScreen({50, 50});
  auto wheel = [&] {
    SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    Settle();
  };
  wheel();
  EXPECT_EQ(tree_->OffsetY(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"wheel -120"}));
  log_.clear();
  handle = false;
  wheel();
  EXPECT_EQ(log_, (std::vector<std::string>{"wheel -120", "down"}));
  EXPECT_LT(tree_->OffsetY(), 0);
}

// A refused size keeps the tree (and its scroll range) as it was while the
// form around it grows; an allowed one reaches the tree's client area.
TEST_F(TreeControlEvents, CanResizeRefusalKeepsTheTreesSize) {
  RECT before;
  GetClientRect(W(), &before);
  bool allow = false;
  tree_->OnCanResize = [&](TObject*, int& w, int& h, bool& resize) {
    log_.push_back("can " + std::to_string(w) + "x" + std::to_string(h));
    resize = allow;
  };
  int resizes = 0;
  tree_->OnResize = [&](TObject*) { ++resizes; };
  form_->SetBounds(0, 0, 520, 400);
  Settle();
  RECT now;
  GetClientRect(W(), &now);
  EXPECT_FALSE(log_.empty());
  EXPECT_EQ(now.right, before.right);
  EXPECT_EQ(now.bottom, before.bottom);
  EXPECT_EQ(tree_->ClientHeight(), before.bottom);
  EXPECT_EQ(resizes, 0);
  allow = true;
  form_->SetBounds(0, 0, 521, 401);
  Settle();
  GetClientRect(W(), &now);
  EXPECT_GT(now.right, before.right);
  EXPECT_GT(now.bottom, before.bottom);
  EXPECT_EQ(tree_->ClientHeight(), now.bottom);
  EXPECT_GE(resizes, 1);
}

// The tree's export events reach the exporters: custom export hands the
// header's own columns and every node; a node refused before its export is
// missing from the clipboard's HTML.
TEST_F(TreeControlEvents, ExportEventsReachTheExportersWithTheTreesColumns) {
  tree_->SetRootNodeCount(2);  // the parent (with its child) and row 1
  tree_->OnBeforeTreeExport = [&](TBaseLazyTree* s, TLTExportType t) {
    EXPECT_EQ(s, tree_);
    log_.push_back(t == etCustom ? "tree+" : "tree+?");
  };
  tree_->OnAfterTreeExport = [&](TBaseLazyTree*, TLTExportType) { log_.push_back("tree-"); };
  tree_->OnColumnExport = [&](TBaseLazyTree*, TLTExportType, TLazyTreeColumn* c) {
    log_.push_back(c == &Columns()[0] ? "col0" : c == &Columns()[1] ? "col1" : "col?");
  };
  tree_->OnNodeExport = [&](TBaseLazyTree*, TLTExportType, PLazyNode n) {
    log_.push_back(Name8(n));
    return true;
  };
  tree_->ContentToCustom(tstAll);
  EXPECT_EQ(log_, (std::vector<std::string>{"tree+", "col0", "col1", "parent", "child", "row1", "tree-"}));

  log_.clear();
  tree_->OnBeforeNodeExport = [&](TBaseLazyTree*, TLTExportType t, PLazyNode n) {
    log_.push_back(t == etHTML ? "html " + Name8(n) : "?");
    return n != child_;
  };
  const UINT html = RegisterClipboardFormatW(L"HTML Format");
  HGLOBAL block = tree_->ContentToClipboard(html, tstAll);
  ASSERT_NE(block, nullptr);
  const std::string bytes(static_cast<const char*>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_EQ(log_, (std::vector<std::string>{"html parent", "html child", "html row1"}));
  EXPECT_NE(bytes.find("parent/0"), std::string::npos);
  EXPECT_NE(bytes.find("row1/1"), std::string::npos);
  EXPECT_EQ(bytes.find("child/"), std::string::npos);
}
