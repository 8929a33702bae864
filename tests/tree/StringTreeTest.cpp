// The string tree's texts, widths, shortening, remembered selection and
// caption chunk, measured by a fixed-pitch fake (7 pixels a character).
#include "TreeTestSupport.h"

namespace {

class StringTree : public ::testing::Test {
 protected:
  StringTree() : tree(&host) {
    tree.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType type, String& text) {
      // Each request is logged by its type, which lets the tests tell a fresh query from a cached
      // answer. Nodes without an entry in texts answer with their index, and the static text is
      // left as it came.
      requests.push_back(type);
      if (type == ttNormal) text = texts.count(node->Index) ? texts[node->Index] : L"item" + IntToStr(node->Index);
    };
    // The nodes are only created here, not initialised; the tests reach them through the NoInit
    // methods where that matters.
    tree.SetRootNodeCount(3);
  }
  TTestHost host;
  std::vector<TVSTTextType> requests;
  std::map<uint32_t, String> texts;
  TLazyStringTreeCore tree;
};

TEST_F(StringTree, OnGetTextIsAskedForBothTexts) {
  EXPECT_EQ(tree.GetText(tree.GetFirstNoInit(), ColumnNone), L"item0");
  // Asking for one text raises the event for both, normal first. The request counts in the tests
  // below build on this.
  EXPECT_EQ(requests, (std::vector<TVSTTextType>{ttNormal, ttStatic}));
  int cellTexts = 0;
  tree.OnGetCellText = [&](TLazyStringTreeCore*, TVSTGetCellTextEventArgs& e) {
    ++cellTexts;
    e.CellText = L"cell";
    e.StaticText = L"static";
  };
  requests.clear();
  EXPECT_EQ(tree.GetText(tree.GetFirstNoInit(), ColumnNone), L"cell");
  EXPECT_EQ(tree.GetStaticText(tree.GetFirstNoInit(), ColumnNone), L"static");
  // Once OnGetCellText is set, OnGetText is no longer asked. The new event delivers both texts at
  // once, yet each of the two getters raises it again.
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(cellTexts, 2);
  EXPECT_THROW(tree.GetText(nullptr, 0), EAssertionFailed);
}

TEST(StringTreeWithoutEvents, AnswersTheDefaultText) {
  TTestHost host;
  TLazyStringTreeCore tree(&host);
  tree.SetRootNodeCount(1);
  PLazyNode n = tree.GetFirstNoInit();
  EXPECT_EQ(tree.GetText(n, ColumnNone), L"Node");
  EXPECT_EQ(tree.GetStaticText(n, ColumnNone), L"");
  EXPECT_FALSE(tree.IsCellEmpty(n, ColumnNone));
  // Two margins of 4 and the four characters of "Node" at 7 pixels make 36.
  EXPECT_EQ(tree.DoGetNodeWidth(n, ColumnNone), 2 * 4 + 4 * TTestHost::CharWidth);
}

TEST_F(StringTree, WidthCacheIsRenewedWhenTheTextMayHaveChanged) {
  PLazyNode n = tree.GetFirstNoInit();
  // "item0" has five characters: 8 + 35 = 43 pixels.
  int expected = 2 * 4 + 5 * TTestHost::CharWidth;
  EXPECT_EQ(tree.DoGetNodeWidth(n, ColumnNone), expected);
  // The cached width includes the margins, so it equals the node width and not the bare text
  // width.
  EXPECT_EQ(tree.CachedTextWidth(n), expected);
  requests.clear();
  EXPECT_EQ(tree.DoGetNodeWidth(n, ColumnNone), expected);
  // The second call was answered from the cache without a single text request.
  EXPECT_TRUE(requests.empty());

  struct Case {
    const char* what;
    std::function<void()> invalidate;
  };
  for (const Case& c : std::vector<Case>{{"InvalidateNode", [&] { tree.InvalidateNode(n); }},
                                         {"ReinitNode", [&] { tree.ReinitNode(n, false); }},
                                         {"SetChildCount", [&] { tree.SetChildCount(n, 2); }},
                                         {"font", [&] { tree.FontMetricsChanged(13, 9); }},
                                         {"main column", [&] { tree.MainColumnChanged(); }}}) {
    texts[0] = L"a longer text";
    tree.DoGetNodeWidth(n, ColumnNone);
    texts[0] = L"short";
    c.invalidate();
    // 0 stands for "not measured". Each of these calls has to bring the cache back to it, or the
    // next width would be that of the old text.
    EXPECT_EQ(tree.CachedTextWidth(n), 0) << c.what;
    EXPECT_EQ(tree.DoGetNodeWidth(n, ColumnNone), 2 * 4 + 5 * TTestHost::CharWidth) << c.what;
  }
  // Other columns are measured every time.
  host.mainColumn = 0;
  requests.clear();
  tree.DoGetNodeWidth(n, 1);
  tree.DoGetNodeWidth(n, 1);
  // Two measurements with two requests each, as column 1 is not the main column and nothing is
  // kept for it.
  EXPECT_EQ(requests.size(), 4u);
}

TEST_F(StringTree, WidthsSeeTheMeasureEvents) {
  PLazyNode n = tree.GetFirstNoInit();
  tree.OnMeasureTextWidth = [](TLazyTreeCore*, TCanvas*, PLazyNode, TColumnIndex, const String& text, int& extent) {
    extent = 100;
  };
  // The event replaces the text's extent only; the two margins of 4 are still added to its 100.
  EXPECT_EQ(tree.DoGetNodeWidth(n, ColumnNone), 108);
  tree.TreeOptions().SetStringOptions(tree.StringOptions() + toShowStaticText);
  texts[1] = L"x";
  tree.OnGetText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType type, String& text) {
    text = type == ttNormal ? L"normal" : L"st";
  };
  // The extra width belongs to the static text. The measure event sets that to 100 as well, and
  // only one margin is added.
  EXPECT_EQ(tree.DoGetNodeExtraWidth(n, ColumnNone), 100 + 4);
  tree.SetAlignment(taCenter);
  // Static text takes no extra room once the alignment is centred.
  EXPECT_EQ(tree.DoGetNodeExtraWidth(n, ColumnNone), 0);
}

TEST_F(StringTree, Shortening) {
  PLazyNode n = tree.GetFirstNoInit();
  // The three dots take 21 pixels, so the widths below are 20, 21, 28, 41 and 1000. At 41 the 20
  // pixels beside the dots hold two characters, and the remaining 6 are too few for a third.
  int e = 3 * TTestHost::CharWidth;
  struct Case {
    int width;
    const wchar_t* result;
  };
  for (Case c : {Case{e - 1, L""}, Case{e, L""}, Case{e + TTestHost::CharWidth, L"a..."},
                 Case{e + 2 * TTestHost::CharWidth + 6, L"ab..."}, Case{1000, L"abcd..."}}) {
    // Even at 1000 the last character gives way to the dots: the method does not check whether the
    // text would fit, so the caller has to.
    EXPECT_EQ(tree.DoShortenString(nullptr, n, 0, L"abcde", c.width, 0), c.result) << c.width;
  }
  // A given ellipsis width is trusted.
  EXPECT_EQ(tree.DoShortenString(nullptr, n, 0, L"abcde", 4 * TTestHost::CharWidth, 2 * TTestHost::CharWidth), L"ab...");
  tree.OnShortenString = [](TLazyTreeCore*, TCanvas*, PLazyNode, TColumnIndex, const String&, int, String& result,
                            bool& done) { done = true; };
  // Setting done ends the matter: the handler's result is taken as it stands and the default
  // shortening is skipped.
  EXPECT_EQ(tree.DoShortenString(nullptr, n, 0, L"abcde", 1000, 0), L"");
}

TEST_F(StringTree, IncrementalSearchComparesTheStart) {
  texts[0] = L"abc";
  texts[1] = L"Abc";
  texts[2] = L"xab";
  PLazyNode a = tree.GetFirstNoInit(), b = a->NextSibling, c = b->NextSibling;
  EXPECT_EQ(tree.DoIncrementalSearch(a, L"ab"), 0);
  // "Abc" does not match, so the comparison is case-sensitive; "xab" fails because the search text
  // is not at its start.
  EXPECT_NE(tree.DoIncrementalSearch(b, L"ab"), 0);
  EXPECT_NE(tree.DoIncrementalSearch(c, L"ab"), 0);
  EXPECT_NE(tree.DoIncrementalSearch(a, L""), 0);
  EXPECT_NE(tree.DoIncrementalSearch(a, L"abcd"), 0);
}

TEST_F(StringTree, RestoreSelectionFindsTheTextAgain) {
  tree.TreeOptions().SetSelectionOptions({toRestoreSelection, toMultiSelect});
  texts[0] = L"alpha";
  texts[2] = L"gamma";
  tree.SetSelected(tree.GetFirstNoInit(), true);
  tree.SetSelected(tree.GetLastNoInit(), true);
  ASSERT_NE(tree.PreviouslySelected(), nullptr);
  EXPECT_EQ(tree.PreviouslySelected()->Count(), 2);
  // Rebuilt: the nodes go, the remembered texts stay.
  tree.Clear();
  // The texts go by node index, so they have to be in place before AddChild makes the nodes that
  // look them up.
  texts = {{0, L"beta"}, {1, L"ALPHA"}, {2, L"alpha"}};
  PLazyNode beta = tree.AddChild(nullptr);
  PLazyNode alpha = tree.AddChild(nullptr);
  EXPECT_FALSE(tree.Selected(beta));
  // This node's text is "ALPHA" while "alpha" was remembered, so restoring ignores case.
  EXPECT_TRUE(tree.Selected(alpha));
  EXPECT_FALSE(tree.HasState(tsPreviouslySelectedLocked));
  // Selecting it again did not touch the list.
  EXPECT_EQ(tree.PreviouslySelected()->Count(), 2);
  PLazyNode twin = tree.AddChild(nullptr);
  // A remembered text is not used up by the first node that matches: the second one is selected
  // too.
  EXPECT_TRUE(tree.Selected(twin));
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  // The last selected node going away outside a bracket empties the list.
  tree.SetSelected(alpha, false);
  tree.SetSelected(twin, false);
  // "gamma" never came back and was still in the list, so the list is emptied as a whole and not
  // entry by entry.
  EXPECT_EQ(tree.PreviouslySelected()->Count(), 0);
}

TEST_F(StringTree, CaptionChunk) {
  // GetFirst initialises the node, which it must be for its caption to be written.
  tree.GetFirst();
  texts[0] = L"\u00e9t\u00e9";
  TMemoryStream stream;
  tree.WriteNodeContent(&stream, tree.GetFirstNoInit());
  // The base chunk (header and 19-byte record), then the caption.
  constexpr int64_t BaseChunkBytes = 8 + 19;
  std::vector<uint8_t> bytes(stream.Memory() + BaseChunkBytes, stream.Memory() + stream.GetSize());
  EXPECT_EQ(stream.Memory()[0], 2);
  // A little-endian header with type 3 and a length of 6 bytes, then three UTF-16 units of two
  // bytes each.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 0, 0, 6, 0, 0, 0, 0xE9, 0, 't', 0, 0xE9, 0}));
  // Uninitialised nodes and empty texts write no caption.
  TMemoryStream none;
  tree.WriteNodeContent(&none, tree.GetLastNoInit());
  EXPECT_EQ(none.GetSize(), BaseChunkBytes);

  std::vector<String> received;
  tree.OnNewText = [&](TLazyTreeCore*, PLazyNode, TColumnIndex, const String& t) { received.push_back(t); };
  // ReadSubChunk gets type and size as arguments and expects the stream at the chunk's body, hence
  // the 8 bytes of header skipped here and below.
  stream.SetPosition(BaseChunkBytes + 8);
  EXPECT_TRUE(tree.ReadSubChunk(&stream, 2, tree.GetLastNoInit(), 3, 6));
  // An odd size drops the last byte; a size beyond the stream fails.
  stream.SetPosition(BaseChunkBytes + 8);
  EXPECT_TRUE(tree.ReadSubChunk(&stream, 2, tree.GetLastNoInit(), 3, 5));
  stream.SetPosition(BaseChunkBytes + 8);
  EXPECT_THROW(tree.ReadSubChunk(&stream, 2, tree.GetLastNoInit(), 3, 1 << 30), EReadError);
  // An empty user-data chunk is taken without asking anyone; other types are not the string tree's.
  EXPECT_TRUE(tree.ReadSubChunk(&stream, 2, tree.GetLastNoInit(), 4, 0));
  EXPECT_FALSE(tree.ReadSubChunk(&stream, 2, tree.GetLastNoInit(), 9, 0));
  // Five bytes hold two whole characters, so the second text is one shorter. The failed read
  // delivered nothing.
  EXPECT_EQ(received, (std::vector<String>{L"\u00e9t\u00e9", L"\u00e9t"}));
}

TEST_F(StringTree, NodeHeightOfText) {
  PLazyNode n = tree.GetFirstNoInit();
  host.clientWidth = 70;  // ten characters a line
  EXPECT_EQ(tree.ComputeNodeHeight(nullptr, n, ColumnNone, L"twenty five characters.."), 16);
  n->States.Include(vsMultiline);
  // 24 characters at ten a line need three lines of 16 pixels; without vsMultiline the same text
  // counts as one.
  EXPECT_EQ(tree.ComputeNodeHeight(nullptr, n, ColumnNone, L"twenty five characters.."), 48);
}

TEST_F(StringTree, TooltipIsTheTextWithoutAHintEvent) {
  PLazyNode n = tree.GetFirstNoInit();
  EXPECT_EQ(tree.DoGetNodeTooltip(n, ColumnNone), L"item0");
  tree.OnGetHint = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle&, String& hint) {
    hint = L"hint";
  };
  EXPECT_EQ(tree.DoGetNodeTooltip(n, ColumnNone), L"hint");
}

}  // namespace
