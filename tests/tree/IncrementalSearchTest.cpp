// Typing to find a node: which nodes each search mode walks, in which
// direction, from which start, the same letter typed twice, backspace, and
// the search timer that ends a search.
#include "TreeTestSupport.h"

namespace {

// Top-level "apple" (collapsed, children "avocado" and "banana"), "berry"
// (filtered out), "apricot" (expanded, child "almond"), "cherry" and
// "aardvark". The walks:
//   all:              apple avocado banana berry apricot almond cherry aardvark
//   initialised only: apple berry apricot almond cherry aardvark
//   visible only:     apple apricot almond cherry aardvark
class Search : public ::testing::Test {
 protected:
  Search() { Build(); }
  // A fresh tree: nothing initialised but the top level and "apricot"'s child.
  void Build() {
    tree_ = std::make_unique<TLazyTreeCore>(&host);
    TLazyTreeCore& tree = *tree_;
    tree.OnInitNode = [](TLazyTreeCore* t, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
      const bool top = !parent || parent == t->RootNode();
      if (top && (node->Index == 0 || node->Index == 2)) s.Include(ivsHasChildren);
      if (top && node->Index == 1) s.Include(ivsFiltered);
    };
    tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode node, uint32_t& count) { count = node->Index == 0 ? 2 : 1; };
    tree.OnIncrementalSearch = [this](TLazyTreeCore*, PLazyNode node, const String& text, int32_t& result) {
      ++tests;
      const String name = Name(node);
      result = !text.empty() && name.compare(0, text.size(), text) == 0 ? 0 : 1;
    };
    tree.SetRootNodeCount(5);
    for (PLazyNode n = tree.GetFirstNoInit(); n; n = n->NextSibling) tree.ValidateNode(n, false);
    tree.ToggleNode(Top(2));
  }
  PLazyNode Top(unsigned i) {
    PLazyNode n = tree_->RootNode()->FirstChild;
    while (n && i--) n = n->NextSibling;
    return n;
  }
  String Name(PLazyNode n) {
    static const wchar_t* top[] = {L"apple", L"berry", L"apricot", L"cherry", L"aardvark"};
    if (!n) return L"";
    if (n->Parent == tree_->RootNode()) return top[n->Index];
    if (n->Parent->Index == 0) return n->Index == 0 ? L"avocado" : L"banana";
    return L"almond";
  }
  PLazyNode Find(const String& name) {
    if (name.empty()) return nullptr;
    for (PLazyNode n = tree_->GetFirstNoInit(); n; n = tree_->GetNextNoInit(n))
      if (Name(n) == name) return n;
    ADD_FAILURE() << "no node " << std::string(name.begin(), name.end());
    return nullptr;
  }
  void Type(const wchar_t* text) {
    for (; *text; ++text) tree_->IncrementalSearchKey(*text);
  }
  TTestHost host;
  std::unique_ptr<TLazyTreeCore> tree_;
  int tests = 0;
};

std::string Narrow(const String& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST_F(Search, ModeDirectionStartAndSameLetter) {
  struct Case {
    TLTIncrementalSearch mode;
    TLTSearchDirection direction;
    TLTSearchStart start;
    const wchar_t* focused;  // before typing ("": none)
    const wchar_t* lastHit;
    const wchar_t* typed;
    const wchar_t* found;    // focused afterwards
    const wchar_t* buffer;   // the search text afterwards
    int beeps;
  } cases[] = {
      // A fresh search starts after the focused node, in the mode's walk.
      {isAll, sdForward, ssFocusedNode, L"apple", L"", L"a", L"avocado", L"a", 0},
      {isInitializedOnly, sdForward, ssFocusedNode, L"apple", L"", L"a", L"apricot", L"a", 0},
      {isVisibleOnly, sdForward, ssFocusedNode, L"apple", L"", L"a", L"apricot", L"a", 0},
      {isAll, sdForward, ssFocusedNode, L"apple", L"", L"b", L"banana", L"b", 0},
      {isInitializedOnly, sdForward, ssFocusedNode, L"apple", L"", L"b", L"berry", L"b", 0},
      // Nothing visible starts with "b": one beep, the focus stays.
      {isVisibleOnly, sdForward, ssFocusedNode, L"apple", L"", L"b", L"apple", L"", 1},
      // A filtered start is no start for the visible walk: from the top.
      {isVisibleOnly, sdForward, ssFocusedNode, L"berry", L"", L"a", L"apple", L"a", 0},
      {isInitializedOnly, sdForward, ssFocusedNode, L"berry", L"", L"a", L"apricot", L"a", 0},
      // Backwards.
      {isAll, sdBackward, ssFocusedNode, L"apricot", L"", L"a", L"avocado", L"a", 0},
      {isInitializedOnly, sdBackward, ssFocusedNode, L"apricot", L"", L"a", L"apple", L"a", 0},
      {isVisibleOnly, sdBackward, ssFocusedNode, L"apricot", L"", L"a", L"apple", L"a", 0},
      {isVisibleOnly, sdBackward, ssFocusedNode, L"apple", L"", L"a", L"aardvark", L"a", 0},  // wraps
      // Always from the first (last) node, wherever the focus is.
      {isAll, sdForward, ssAlwaysStartOver, L"cherry", L"", L"a", L"apple", L"a", 0},
      {isAll, sdBackward, ssAlwaysStartOver, L"apple", L"", L"a", L"aardvark", L"a", 0},
      {isVisibleOnly, sdBackward, ssAlwaysStartOver, L"apple", L"", L"c", L"cherry", L"c", 0},
      // From the last hit, not from the focused node; none: from the top.
      {isInitializedOnly, sdForward, ssLastHit, L"apple", L"almond", L"a", L"aardvark", L"a", 0},
      {isVisibleOnly, sdBackward, ssLastHit, L"cherry", L"almond", L"a", L"apricot", L"a", 0},
      {isAll, sdForward, ssLastHit, L"cherry", L"", L"a", L"apple", L"a", 0},
      // A growing text stays on a node that still matches.
      {isVisibleOnly, sdForward, ssFocusedNode, L"apple", L"", L"ap", L"apricot", L"ap", 0},
      // The same letter again steps to the next node with it...
      {isVisibleOnly, sdForward, ssFocusedNode, L"apple", L"", L"aa", L"almond", L"a", 0},
      {isVisibleOnly, sdBackward, ssFocusedNode, L"cherry", L"", L"aa", L"apricot", L"a", 0},
      {isAll, sdForward, ssFocusedNode, L"apple", L"", L"aaa", L"almond", L"a", 0},
      // ...unless the node takes the doubled letter.
      {isVisibleOnly, sdForward, ssFocusedNode, L"cherry", L"", L"aa", L"aardvark", L"aa", 0},
      // No node has the longer text: the search stays, the text too, a beep.
      {isAll, sdForward, ssFocusedNode, L"apple", L"", L"ab", L"avocado", L"a", 1},
      // Backspace shortens the text and looks against the direction.
      {isVisibleOnly, sdForward, ssFocusedNode, L"cherry", L"", L"al\b", L"apricot", L"a", 0},
      {isVisibleOnly, sdBackward, ssFocusedNode, L"apple", L"", L"ap\b", L"almond", L"a", 0},
      // Backspace with nothing typed does nothing.
      {isVisibleOnly, sdForward, ssFocusedNode, L"cherry", L"", L"\b", L"cherry", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed) + " from " + Narrow(c.focused) + " mode " + std::to_string(static_cast<int>(c.mode)) +
                 " direction " + std::to_string(static_cast<int>(c.direction)) + " start " +
                 std::to_string(static_cast<int>(c.start)));
    Build();
    tree_->SetIncrementalSearch(c.mode);
    tree_->IncrementalSearchDirection = c.direction;
    tree_->IncrementalSearchStart = c.start;
    tree_->SetFocusedNode(Find(c.focused));
    tree_->SetLastSearchNode(Find(c.lastHit));
    host.beeps = 0;
    Type(c.typed);
    EXPECT_EQ(Narrow(Name(tree_->FocusedNode())), Narrow(c.found));
    EXPECT_EQ(Narrow(tree_->SearchBuffer()), Narrow(c.buffer));
    EXPECT_EQ(host.beeps, c.beeps);
    if (*c.buffer) {
      // A hit is the only selected node and the last hit.
      EXPECT_EQ(tree_->SelectedCount(), 1);
      EXPECT_TRUE(tree_->Selected(tree_->FocusedNode()));
      EXPECT_EQ(tree_->LastSearchNode(), tree_->FocusedNode());
    }
    EXPECT_EQ(CheckTreeInvariants(*tree_), "");
  }
}

TEST_F(Search, OnlyTheAllModeInitialisesWhatItWalks) {
  PLazyNode apple = Top(0);
  tree_->SetFocusedNode(Top(3));
  tree_->SetIncrementalSearch(isInitializedOnly);
  Type(L"x");
  EXPECT_EQ(apple->FirstChild, nullptr);
  tree_->SetIncrementalSearch(isAll);
  Type(L"x");
  ASSERT_NE(apple->FirstChild, nullptr);
  EXPECT_TRUE(apple->FirstChild->States.Contains(vsInitialized));
}

TEST_F(Search, TheTimerEndsTheSearchAndEachKeyRestartsIt) {
  tree_->SetIncrementalSearch(isVisibleOnly);
  tree_->IncrementalSearchTimeout = 1000;
  tree_->IncrementalSearchStart = ssLastHit;
  Type(L"a");
  EXPECT_TRUE(tree_->HasState(tsIncrementalSearching));
  ASSERT_EQ(host.timers.count(TLazyTreeCore::SearchTimer), 1u);
  host.Advance(900, *tree_);
  Type(L"pr");  // restarts the timeout
  host.Advance(900, *tree_);
  EXPECT_TRUE(tree_->HasState(tsIncrementalSearching));
  EXPECT_EQ(Narrow(tree_->SearchBuffer()), "apr");
  // A zero character only keeps the search alive.
  tree_->IncrementalSearchKey(0);
  host.Advance(999, *tree_);
  EXPECT_EQ(Narrow(tree_->SearchBuffer()), "apr");
  host.Advance(1, *tree_);
  EXPECT_FALSE(tree_->HasState(tsIncrementalSearching));
  EXPECT_TRUE(tree_->SearchBuffer().empty());
  EXPECT_EQ(tree_->LastSearchNode(), nullptr);
  EXPECT_EQ(Narrow(Name(tree_->FocusedNode())), "apricot");
  // A new search from the last hit: none is left, so from the top.
  Type(L"a");
  EXPECT_EQ(Narrow(Name(tree_->FocusedNode())), "apple");
  // The timer goes with a destroyed window, and the search with it.
  tree_->WindowDestroyed();
  EXPECT_FALSE(tree_->HasState(tsIncrementalSearching));
  EXPECT_TRUE(tree_->SearchBuffer().empty());
}

TEST_F(Search, SwitchingTheSearchOffEndsItAndTypingThenDoesNothing) {
  tree_->SetIncrementalSearch(isVisibleOnly);
  Type(L"c");
  ASSERT_EQ(Narrow(Name(tree_->FocusedNode())), "cherry");
  tree_->SetIncrementalSearch(isNone);
  EXPECT_FALSE(tree_->HasState(tsIncrementalSearching));
  EXPECT_TRUE(tree_->SearchBuffer().empty());
  EXPECT_EQ(tree_->LastSearchNode(), nullptr);
  EXPECT_EQ(host.timers.count(TLazyTreeCore::SearchTimer), 0u);
  tests = 0;
  Type(L"a");
  EXPECT_EQ(Narrow(Name(tree_->FocusedNode())), "cherry");
  EXPECT_EQ(tests, 0);
  EXPECT_EQ(host.timers.count(TLazyTreeCore::SearchTimer), 0u);
  EXPECT_FALSE(tree_->HasState(tsIncrementalSearching));
}

TEST_F(Search, AWalkThatFindsNothingTestsEachNodeOnce) {
  tree_->SetIncrementalSearch(isVisibleOnly);
  tree_->SetFocusedNode(Top(3));
  tests = 0;
  Type(L"z");
  // Five visible nodes: the four after the start, then the start once
  // more to decide on the beep.
  EXPECT_EQ(tests, 5);
  EXPECT_EQ(host.beeps, 1);
}
