// Editing a cell under real messages: F2, Enter, Escape, Tab, focus loss,
// the editor following its text, clicks, and trees freed mid-edit.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesEdit.h"

using namespace guitest;

namespace {

// Fixture around a string tree whose texts live in texts_. The tree reads them through OnGetText
// and hands edits back through OnNewText, while the other handlers log how each edit ended. A
// second edit control on the form gives the focus somewhere to go outside the tree.
class TreeEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    other_ = new TEdit(form_);
    other_->SetParent(form_);
    other_->SetBounds(0, 0, 100, 22);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetBounds(0, 30, 480, 300);
    texts_ = {L"alpha", L"beta", L"gamma", L"delta"};
    // The text is looked up by the node's current Index, so texts_ needs an entry for each root
    // node, and after a sort a text stays with the position and not with the node.
    tree_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = texts_[n->Index];
    };
    // Logs the call and also stores the text; without the store the tree would go on showing the
    // old one.
    tree_->Tree().OnNewText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, const String& s) {
      newTexts_.push_back({n->Index, c, s});
      texts_[n->Index] = s;
    };
    tree_->OnEdited = [this](TBaseLazyTree*, PLazyNode n, TColumnIndex) { edited_.push_back(n->Index); };
    tree_->OnEditCancelled = [this](TBaseLazyTree*, TColumnIndex) { ++cancelled_; };
    // Without toEditable F2 opens no editor, as the last test shows.
    tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toEditable);
    tree_->SetRootNodeCount(static_cast<uint32_t>(texts_.size()));
    form_->Show();
    tree_->SetFocus();
    Settle();
  }
  // Releases the modifier keys first so that no key state reaches the next test. The last Settle
  // handles messages still posted after the form and its controls are gone.
  void TearDown() override {
    SetModifiers(0);
    delete form_;
    Settle();
  }
  // Walks the root nodes and returns null when the index is past the last one. The search goes by
  // the current Index, so after a sort the same number can give another node.
  PLazyNode Node(uint32_t index) {
    PLazyNode n = tree_->Tree().GetFirst();
    while (n && n->Index != index) n = tree_->Tree().GetNextSibling(n);
    return n;
  }
  void Focus(uint32_t index) { tree_->SetFocusedNode(Node(index)); }
  // Null when there is no link, when the link is of another type such as TTestLink, or when its
  // edit has no window yet.
  HWND EditorWindow() {
    auto* link = dynamic_cast<TStringEditLink*>(tree_->EditLink().get());
    return link && link->Edit() && link->Edit()->HandleAllocated() ? link->Edit()->Handle() : nullptr;
  }
  // Visible edit windows inside the tree.
  int VisibleEditors() {
    int n = 0;
    for (HWND c = GetWindow(tree_->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c)) ++n;
    return n;
  }
  // Counts hidden windows too, so an editor that has finished but still waits for its release is
  // included, unlike in VisibleEditors.
  int ChildWindows() {
    int n = 0;
    for (HWND c = GetWindow(tree_->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  // Reads at most 255 characters. The buffer starts zeroed, so a missing editor gives an empty
  // string.
  String EditorText() {
    wchar_t buffer[256] = {};
    GetWindowTextW(EditorWindow(), buffer, 256);
    return buffer;
  }
  // A failed ASSERT leaves this helper but not the calling test, which then runs on without an
  // editor.
  void StartWithF2(uint32_t index) {
    Focus(index);
    SendKey(tree_->Handle(), VK_F2);
    ASSERT_TRUE(tree_->IsEditing());
    ASSERT_NE(EditorWindow(), nullptr);
  }
  // Replaces the editor's text as typing does (the edit is modified).
  void Type(const wchar_t* text) {
    // Selects the whole text so that the first character typed replaces it. An empty argument
    // sends no character and just leaves the text selected.
    SendMessageW(EditorWindow(), EM_SETSEL, 0, -1);
    SendChars(EditorWindow(), text);
  }
  // One OnNewText call, with the index the node had at that moment.
  struct TNewText {
    uint32_t index;
    TColumnIndex column;
    String text;
  };

  TForm* form_ = nullptr;
  TEdit* other_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
  std::vector<String> texts_;
  std::vector<TNewText> newTexts_;
  std::vector<uint32_t> edited_;
  int cancelled_ = 0;
};

TEST_F(TreeEdit, F2OpensAnEditorOverTheCellWithItsTextAndEnterApplies) {
  StartWithF2(1);
  EXPECT_EQ(EditorText(), L"beta");
  EXPECT_TRUE(IsWindowVisible(EditorWindow()));
  EXPECT_EQ(GetFocus(), EditorWindow());
  // Over the cell's row.
  RECT er;
  GetWindowRect(EditorWindow(), &er);
  // GetWindowRect returns screen coordinates, while the display rectangle is in the tree's client
  // coordinates.
  POINT topLeft{er.left, er.top};
  ScreenToClient(tree_->Handle(), &topLeft);
  const TTreeRect row = tree_->Tree().GetDisplayRect(Node(1), ColumnNone, false);
  // The editor's frame may start up to 2 px above the row.
  EXPECT_GE(topLeft.y, row.Top - 2);
  EXPECT_LT(topLeft.y, row.Bottom);

  Type(L"BETA2");
  SendKey(EditorWindow(), VK_RETURN);
  EXPECT_FALSE(tree_->IsEditing());
  ASSERT_EQ(newTexts_.size(), 1u);
  EXPECT_EQ(newTexts_[0].index, 1u);
  EXPECT_EQ(newTexts_[0].column, ColumnNone);
  EXPECT_EQ(newTexts_[0].text, L"BETA2");
  EXPECT_EQ(edited_, std::vector<uint32_t>{1});
  EXPECT_EQ(GetFocus(), tree_->Handle());
  EXPECT_EQ(tree_->EditLink(), nullptr);
  // The editor frees itself once its message is done (posted).
  EXPECT_TRUE(WaitFor([&] { return ChildWindows() == 0; }));
}

TEST_F(TreeEdit, EscapeCancelsAndAnUnchangedTextSetsNothing) {
  StartWithF2(2);
  Type(L"discarded");
  SendKey(EditorWindow(), VK_ESCAPE);
  EXPECT_FALSE(tree_->IsEditing());
  EXPECT_TRUE(newTexts_.empty());
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(texts_[2], L"gamma");
  EXPECT_EQ(GetFocus(), tree_->Handle());

  // Enter without a change ends the edit without OnNewText.
  StartWithF2(2);
  SendKey(EditorWindow(), VK_RETURN);
  EXPECT_FALSE(tree_->IsEditing());
  EXPECT_TRUE(newTexts_.empty());
  // The edit ended with Enter reports OnEdited although the text did not change; the cancelled one
  // before it left no entry here.
  EXPECT_EQ(edited_, std::vector<uint32_t>{2});
  EXPECT_TRUE(WaitFor([&] { return ChildWindows() == 0; }));
}

// Tab acts as Enter followed by an edit of the next node, so for a moment the old editor and the
// new one both exist as child windows.
TEST_F(TreeEdit, TabAppliesAndEditsTheNextVisibleNode) {
  StartWithF2(0);
  Type(L"first");
  SendKey(EditorWindow(), VK_TAB);
  ASSERT_EQ(newTexts_.size(), 1u);
  EXPECT_EQ(newTexts_[0].text, L"first");
  EXPECT_EQ(tree_->FocusedNode(), Node(1));
  ASSERT_TRUE(tree_->IsEditing());
  EXPECT_EQ(EditorText(), L"beta");
  EXPECT_EQ(GetFocus(), EditorWindow());
  // The old editor is gone after the message; one editor is left.
  EXPECT_TRUE(WaitFor([&] { return ChildWindows() == 1; }));
  EXPECT_EQ(VisibleEditors(), 1);
  // Tab on the last node ends the edit and leaves the focus there.
  Focus(3);
  EXPECT_FALSE(tree_->IsEditing());  // moving the focus ended it
  // Node 3 has no successor, so Tab finds nothing to edit next.
  StartWithF2(3);
  SendKey(EditorWindow(), VK_TAB);
  EXPECT_FALSE(tree_->IsEditing());
}

TEST_F(TreeEdit, LeavingTheEditorAppliesOrDiscardsByOption) {
  struct TCase {
    bool autoAccept;
    size_t newTexts;
    String text;
  };
  // With the option on, the typed text arrives once through OnNewText; with it off, the old text
  // stays and OnNewText is not called.
  const TCase cases[] = {{true, 1, L"kept"}, {false, 0, L"delta"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.autoAccept);
    newTexts_.clear();
    // The first case stores "kept" in this entry, so each case has to start again from the same
    // text.
    texts_[3] = L"delta";
    // The string options are not reachable through the base options type that TreeOptions returns,
    // hence the cast.
    auto& options = static_cast<TCustomStringTreeOptions&>(tree_->TreeOptions());
    options.SetStringOptions(c.autoAccept ? options.StringOptions() + toAutoAcceptEditChange
                                          : options.StringOptions() - toAutoAcceptEditChange);
    StartWithF2(3);
    Type(L"kept");
    // Moving the focus to a control outside the tree is what ends the edit here; no key is sent to
    // the editor.
    other_->SetFocus();
    Settle();
    EXPECT_FALSE(tree_->IsEditing());
    EXPECT_EQ(newTexts_.size(), c.newTexts);
    EXPECT_EQ(texts_[3], c.text);
    EXPECT_EQ(GetFocus(), other_->Handle());
    EXPECT_TRUE(WaitFor([&] { return ChildWindows() == 0; }));
    // Takes the focus back into the tree before the next case opens its editor.
    tree_->SetFocus();
  }
}

// The edge on the side of the alignment stays fixed while the text grows: the left edge in column
// 0, the right edge in column 1.
TEST_F(TreeEdit, TheEditorGrowsWithItsTextLeftwardsInARightAlignedColumn) {
  for (int w : {200, 200}) {
    TLazyTreeColumn& c = tree_->Header().Columns().Add();
    c.SetWidth(w);
    // Each column has to allow editing itself, in addition to toEditable on the tree.
    c.SetOptions(c.Options() + coEditable);
  }
  tree_->Header().Columns()[1].SetAlignment(taRightJustify);
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  Settle();
  struct TCase {
    TColumnIndex column;
    bool anchoredRight;
  };
  for (const TCase& c : {TCase{0, false}, TCase{1, true}}) {
    SCOPED_TRACE(c.column);
    ASSERT_TRUE(tree_->EditNode(Node(0), c.column));
    HWND e = EditorWindow();
    ASSERT_NE(e, nullptr);
    // An empty text still leaves the minimum width.
    Type(L"");
    // Type with an empty text has just selected everything, so this one backspace empties the
    // editor.
    SendMessageW(e, WM_CHAR, VK_BACK, 1);
    RECT small;
    GetWindowRect(e, &small);
    EXPECT_GE(small.right - small.left, 30);
    Type(L"a much longer text than before");
    RECT big;
    GetWindowRect(e, &big);
    // At least as wide as the text itself.
    HDC dc = GetDC(e);
    // A fresh device context does not carry the editor's font, so measuring without this would
    // give the width in another font. The old font goes back in before the release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(e, WM_GETFONT, 0, 0)));
    SIZE text{};
    // 30 is the number of characters in the string and has to change with it.
    GetTextExtentPoint32W(dc, L"a much longer text than before", 30, &text);
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    EXPECT_GE(big.right - big.left, text.cx);
    EXPECT_GT(big.right - big.left, small.right - small.left);
    if (c.anchoredRight) {
      EXPECT_EQ(big.right, small.right);
      EXPECT_LT(big.left, small.left);
    } else {
      EXPECT_EQ(big.left, small.left);
      EXPECT_GT(big.right, small.right);
    }
    SendKey(e, VK_ESCAPE);
    EXPECT_FALSE(tree_->IsEditing());
  }
}

// Each obstacle is removed again before the next one is tried, so a refusal has one cause at a
// time.
TEST_F(TreeEdit, ANodeThatMayNotBeEditedGetsNoEditor) {
  // Disabled node, read-only tree, an OnEditing veto, a column without coEditable.
  Node(1)->States.Include(vsDisabled);
  EXPECT_FALSE(tree_->EditNode(Node(1), ColumnNone));
  EXPECT_EQ(tree_->EditLink(), nullptr);
  Node(1)->States.Exclude(vsDisabled);

  // Refuses node 2 alone. The same veto has to hold for a direct EditNode and for F2.
  tree_->OnEditing = [](TBaseLazyTree*, PLazyNode n, TColumnIndex, bool& allowed) { allowed = n->Index != 2; };
  EXPECT_FALSE(tree_->EditNode(Node(2), ColumnNone));
  Focus(2);
  SendKey(tree_->Handle(), VK_F2);
  EXPECT_FALSE(tree_->IsEditing());
  // With the veto gone the focused node 2 could be edited again, so in the next block Shift alone
  // keeps F2 from working.
  tree_->OnEditing = nullptr;

  {  // F2 with Shift does nothing.
    // Holds Shift down until the end of the block.
    TModifiers shift(ssShift);
    SendKey(tree_->Handle(), VK_F2);
    EXPECT_FALSE(tree_->IsEditing());
  }

  tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toReadOnly);
  EXPECT_FALSE(tree_->EditNode(Node(0), ColumnNone));
  tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() - toReadOnly);

  TLazyTreeColumn& c = tree_->Header().Columns().Add();
  c.SetWidth(100);
  c.SetOptions(c.Options() - coEditable);
  // The column just added is the first, so its index is 0.
  EXPECT_FALSE(tree_->EditNode(Node(0), 0));
  EXPECT_EQ(ChildWindows(), 0);
}

// Two conditions have to meet: toEditOnClick is set, and the clicked cell already had the focus
// before the click.
TEST_F(TreeEdit, AClickOnTheFocusedCellEditsAfterTheDelay) {
  tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toEditOnClick);
  // A short delay keeps the wait brief, yet the edit still has to come from a later message and
  // not from the click itself.
  tree_->EditDelay = 10;
  Focus(1);
  const TTreeRect r = tree_->Tree().GetDisplayRect(Node(1), ColumnNone, true);
  // Left + 5 lies on the text, not on the space before it.
  const int x = static_cast<int>(r.Left) + 5, y = static_cast<int>((r.Top + r.Bottom) / 2);
  Click(tree_->Handle(), x, y);
  EXPECT_FALSE(tree_->IsEditing());  // not before the delay
  EXPECT_TRUE(WaitFor([&] { return tree_->IsEditing(); }));
  EXPECT_EQ(EditorText(), L"beta");
  SendKey(EditorWindow(), VK_ESCAPE);

  // A click on a node that was not focused only focuses it.
  const TTreeRect r2 = tree_->Tree().GetDisplayRect(Node(2), ColumnNone, true);
  Click(tree_->Handle(), static_cast<int>(r2.Left) + 5, static_cast<int>((r2.Top + r2.Bottom) / 2));
  EXPECT_EQ(tree_->FocusedNode(), Node(2));
  Settle();
  EXPECT_FALSE(tree_->IsEditing());
}

// Deletes the tree directly in the middle of an edit, first with the editor owned by the tree's
// own link, then with a link that the test still holds.
TEST_F(TreeEdit, ATreeFreedWhileEditingTakesItsEditorAlong) {
  StartWithF2(0);
  Type(L"never applied");
  HWND editor = EditorWindow();
  delete tree_;
  // The tree has removed itself from its owner, so the form will not delete it again; the pointer
  // is cleared to match.
  tree_ = nullptr;
  EXPECT_FALSE(IsWindow(editor));
  Settle();  // a posted release must find nothing to free
  EXPECT_TRUE(newTexts_.empty());

  // A link kept by the application outlives the tree and its editor.
  tree_ = new TLazyStringTree(form_);
  // The new tree has none of the handlers from SetUp, so the ones this part needs are set again.
  tree_->SetParent(form_);
  tree_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
    s = texts_[n->Index];
  };
  tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toEditable);
  tree_->SetRootNodeCount(2);
  PLTEditLink kept;
  tree_->OnCreateEditor = [&](TBaseLazyTree*, PLazyNode, TColumnIndex, PLTEditLink& link) {
    link = TStringEditLink::Create();
    // A second shared reference, which keeps the link alive after the tree has dropped its own.
    kept = link;
  };
  tree_->SetFocus();
  ASSERT_TRUE(tree_->EditNode(tree_->Tree().GetFirst(), ColumnNone));
  delete tree_;
  tree_ = nullptr;
  auto* link = static_cast<TStringEditLink*>(kept.get());
  // The link must have let go of its edit when the window went, or it would be left with a
  // dangling pointer.
  EXPECT_EQ(link->Edit(), nullptr);
  // Destroys the link after its tree and editor are gone; Settle then handles whatever it may
  // still have posted.
  kept.reset();
  Settle();
}

// An application's own link: records the tree's calls, refuses to end when told.
class TTestLink : public ILTEditLink {
 public:
  // While set, EndEdit returns false and the tree has to keep the edit open.
  bool refuseEnd = false;
  // The calls in the order they came. GetBounds and ProcessMessage leave no entry.
  std::vector<std::string> calls;
  RECT bounds{};
  bool BeginEdit() override {
    calls.push_back("begin");
    return true;
  }
  bool CancelEdit() override {
    calls.push_back("cancel");
    return true;
  }
  bool EndEdit() override {
    calls.push_back("end");
    return !refuseEnd;
  }
  bool PrepareEdit(TBaseLazyTree*, PLazyNode, TColumnIndex) override {
    calls.push_back("prepare");
    return true;
  }
  RECT GetBounds() override { return bounds; }
  void ProcessMessage(TMessage&) override {}
  void SetBounds(RECT r) override {
    calls.push_back("bounds");
    bounds = r;
  }
};

// Sorting and moving the focus both have to end a running edit first. If the link refuses, neither
// may happen; once it agrees, the same sort goes through.
TEST_F(TreeEdit, AnEditThatCannotEndKeepsTheSortAndTheFocusFromRunning) {
  auto link = std::make_shared<TTestLink>();
  tree_->OnCreateEditor = [&](TBaseLazyTree*, PLazyNode, TColumnIndex, PLTEditLink& l) { l = link; };
  tree_->Core().OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& result) {
    // The casts matter: with unsigned indexes 0 - 3 would wrap around instead of giving -3.
    result = static_cast<int32_t>(a->Index) - static_cast<int32_t>(b->Index);
  };
  // Sorting renumbers the indexes: the nodes are told apart by address.
  PLazyNode first = Node(0), last = Node(3);
  ASSERT_TRUE(tree_->EditNode(Node(0), ColumnNone));
  // The link learns its node before it is placed, and it is placed before the edit begins.
  EXPECT_EQ(link->calls, (std::vector<std::string>{"prepare", "bounds", "begin"}));
  // Placed over the cell's text.
  const TTreeRect text = tree_->Core().GetDisplayRect(Node(0), ColumnNone, true, true);
  EXPECT_EQ(link->bounds.left, text.Left);
  EXPECT_EQ(link->bounds.top, text.Top);

  link->refuseEnd = true;
  tree_->SortTree(ColumnNone, sdDescending);
  EXPECT_TRUE(tree_->IsEditing());
  EXPECT_EQ(tree_->Core().GetFirst(), first);  // not sorted
  tree_->SetFocusedNode(Node(2));
  // A refused end leaves the focus on the node being edited, not on the one asked for.
  EXPECT_EQ(tree_->FocusedNode(), Node(0));  // the focus stays with the edit

  link->refuseEnd = false;
  tree_->SortTree(ColumnNone, sdDescending);
  EXPECT_FALSE(tree_->IsEditing());
  EXPECT_EQ(tree_->EditLink(), nullptr);
  // Descending by index puts node 3 first.
  EXPECT_EQ(tree_->Core().GetFirst(), last);
  // The entry is 0, the index from before the sort renumbered the nodes, so OnEdited ran before
  // the sorting. A single entry also shows that the refused attempts reported nothing.
  EXPECT_EQ(edited_, std::vector<uint32_t>{0});
  EXPECT_EQ(link->calls.back(), "end");
}

TEST_F(TreeEdit, F2ThatStartsNoEditReachesTheApplication) {
  tree_->TreeOptions().SetMiscOptions(tree_->Core().MiscOptions() - toEditable);
  int f2 = 0;
  // Adds 1 for F2 and 0 for other keys, so further key events cannot disturb the count.
  tree_->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { f2 += key == VK_F2; };
  Focus(0);
  SendKey(tree_->Handle(), VK_F2);
  EXPECT_FALSE(tree_->IsEditing());
  EXPECT_EQ(f2, 1);
}

}  // namespace
