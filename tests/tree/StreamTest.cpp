// The tree stream: the bytes written, reading them back, old records, and
// streams made to hurt (truncated, forged sizes and counts, stored states
// that must not be believed, nesting without end).
#include <cstring>
#include <random>

#include "tree/TreeStrings.h"
#include "TreeTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Chunk(int32_t type, const Bytes& payload) {
  return Cat({U32(static_cast<uint32_t>(type)), U32(static_cast<uint32_t>(payload.size())), payload});
}
// A base chunk of version 2: the record and the children's node chunks.
Bytes Base(uint32_t childCount, uint32_t height, uint32_t states, const Bytes& children = {}) {
  Bytes record = Cat({U32(childCount), U32(height), U32(states), {50, 0, 0}, U32(0)});
  return Chunk(2, Cat({record, children}));
}
Bytes Node(std::initializer_list<Bytes> chunks) { return Chunk(1, Cat(chunks)); }
Bytes Caption(const std::wstring& s) {
  Bytes b;
  for (wchar_t c : s) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return Chunk(3, b);
}
const Bytes Magic = {0x45, 0x20, 0x56, 0x00, 0x54, 0x00, 0x02, 0x00, 0x20, 0x00, 0x46, 0x20};
Bytes Stream2(uint32_t count, std::initializer_list<Bytes> nodes) { return Cat({Magic, U32(count), Cat(nodes)}); }

constexpr uint32_t Init = 1u << 0, Expanded = 1u << 5, HasChildren = 1u << 6, Visible = 1u << 7,
                   Selected = 1u << 8;

Bytes StreamContents(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.GetSize()); }
void FillStream(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
}

// A string tree whose texts live in a map, with four bytes of user data per
// node that the stream carries when they are not 0.
class StreamTree : public TLazyStringTreeCore {
 public:
  explicit StreamTree(TLazyTreeHost* host) : TLazyStringTreeCore(host) {
    SetNodeDataSize(4);
    OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex, TVSTTextType type, String& text) {
      if (type == ttNormal) text = texts.count(node) ? texts[node] : L"";
    };
    OnNewText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex, const String& text) { texts[node] = text; };
    OnFreeNode = [this](TLazyTreeCore*, PLazyNode node) { texts.erase(node); };
    OnSaveNode = [this](TLazyTreeCore*, PLazyNode node, TStream* s) {
      uint32_t v = Data(node);
      if (v) s->WriteBuffer(&v, 4);
    };
    OnLoadNode = [this](TLazyTreeCore*, PLazyNode node, TStream* s) {
      ++loads;
      s->ReadBuffer(GetNodeData(node), 4);
    };
  }
  ~StreamTree() override { BeforeDestruction(); }
  uint32_t& Data(PLazyNode n) { return *GetNodeData<uint32_t>(n); }
  PLazyNode Add(PLazyNode parent, const String& text, uint32_t data = 0) {
    PLazyNode n = AddChild(parent);
    ValidateNode(n, false);
    texts[n] = text;
    Data(n) = data;
    return n;
  }
  // Every node as "text/data(children...)" in document order.
  std::string Shape(PLazyNode node = nullptr) {
    std::string out;
    for (PLazyNode c = (node ? node : RootNode())->FirstChild; c; c = c->NextSibling) {
      if (!out.empty()) out += ",";
      std::wstring t = texts.count(c) ? texts[c] : L"";
      out += std::string(t.begin(), t.end()) + "/" + std::to_string(Data(c));
      if (c->FirstChild) out += "(" + Shape(c) + ")";
    }
    return out;
  }
  std::map<PLazyNode, String> texts;
  int loads = 0;
};

class Streams : public ::testing::Test {
 protected:
  Streams() : tree(&host), other(&host2) {}
  // Loads `bytes` into `other`; the error's help context, or 0.
  int Load(const Bytes& bytes) {
    FillStream(in, bytes);
    try {
      other.LoadFromStream(&in);
    } catch (const ELazyTreeError& e) {
      message = e.Message;
      return e.HelpContext;
    } catch (const EReadError&) {
      return -1;
    }
    return 0;
  }
  TTestHost host, host2;
  StreamTree tree, other;
  TMemoryStream out, in;
  String message;
};

TEST_F(Streams, AnEmptyTreeIsTheHeaderAndACountOfZero) {
  tree.SaveToStream(&out);
  EXPECT_EQ(StreamContents(out), Stream2(0, {}));
  int loadTree = 0;
  other.OnLoadTree = [&](TLazyTreeCore*, TStream*) { ++loadTree; };
  other.Add(nullptr, L"old");
  EXPECT_EQ(Load(StreamContents(out)), 0);
  EXPECT_EQ(other.RootNodeCount(), 0u);
  EXPECT_EQ(loadTree, 1);
}

TEST_F(Streams, ASmallTreeByteForByte) {
  PLazyNode a = tree.Add(nullptr, L"A", 0x11223344);
  tree.Add(a, L"bc");
  tree.Add(nullptr, L"", 7);
  tree.SaveToStream(&out);
  Bytes expected = Stream2(2, {Node({Base(1, 18, Init | HasChildren | Visible,
                                          Node({Base(0, 18, Init | Visible), Caption(L"bc")})),
                                     Chunk(4, U32(0x11223344)), Caption(L"A")}),
                               // An empty caption and no user data write no chunk.
                               Node({Base(0, 18, Init | Visible), Chunk(4, U32(7))})});
  EXPECT_EQ(StreamContents(out), expected);

  EXPECT_EQ(Load(expected), 0);
  EXPECT_EQ(other.Shape(), "A/287454020(bc/0),/7");
  EXPECT_EQ(other.loads, 2);  // only the nodes that had user data
  EXPECT_EQ(CheckTreeInvariants(other), "");

  // One subtree: a count of 1, back as one top-level node.
  out.Clear();
  tree.SaveToStream(&out, a);
  EXPECT_EQ(Load(StreamContents(out)), 0);
  EXPECT_EQ(other.Shape(), "A/287454020(bc/0)");
}

TEST_F(Streams, RoundTripKeepsStatesHeightsAndSelection) {
  tree.TreeOptions().SetSelectionOptions(tree.SelectionOptions() + toMultiSelect);
  other.TreeOptions().SetSelectionOptions(other.SelectionOptions() + toMultiSelect);
  PLazyNode a = tree.Add(nullptr, L"a", 1);
  PLazyNode b = tree.Add(a, L"b", 2);
  tree.Add(b, L"c", 3);
  tree.Add(nullptr, L"d", 4);
  tree.FullExpand();
  tree.SetNodeHeight(b, 40);
  tree.SetSelected(b, true);
  a->CheckType = ctCheckBox;
  a->CheckState = csCheckedNormal;
  tree.SaveToStream(&out);
  EXPECT_EQ(Load(StreamContents(out)), 0);
  EXPECT_EQ(other.Shape(), "a/1(b/2(c/3)),d/4");
  PLazyNode a2 = other.GetFirstNoInit(), b2 = a2->FirstChild;
  EXPECT_TRUE(other.GetExpanded(a2));
  EXPECT_EQ(b2->NodeHeight, 40);
  EXPECT_EQ(a2->CheckType, ctCheckBox);
  EXPECT_EQ(a2->CheckState, csCheckedNormal);
  EXPECT_EQ(other.SelectedCount(), 1);
  EXPECT_TRUE(other.Selected(b2));
  EXPECT_EQ(other.RootNode()->TotalHeight, tree.RootNode()->TotalHeight);
  EXPECT_EQ(other.VisibleCount(), 4u);
  EXPECT_EQ(CheckTreeInvariants(other), "");

  // Without multiple selection nothing comes back selected.
  other.TreeOptions().SetSelectionOptions(other.SelectionOptions() - toMultiSelect);
  EXPECT_EQ(Load(StreamContents(out)), 0);
  EXPECT_EQ(other.SelectedCount(), 0);
  EXPECT_FALSE(other.GetFirstNoInit()->FirstChild->States.Contains(vsSelected));
}

TEST_F(Streams, UserDataHandlersSeeOnlyTheirChunk) {
  // Reading less than the chunk holds: the reader goes on at its end.
  Bytes stream = Stream2(2, {Node({Base(0, 18, Init | Visible), Chunk(4, Cat({U32(5), U32(99)})), Caption(L"x")}),
                             Node({Base(0, 18, Init | Visible), Chunk(4, U32(6)), Caption(L"y")})});
  EXPECT_EQ(Load(stream), 0);
  EXPECT_EQ(other.Shape(), "x/5,y/6");
  // Reading more: the handler meets the chunk's end, not the next node.
  std::vector<int32_t> got;
  other.OnLoadNode = [&](TLazyTreeCore*, PLazyNode node, TStream* s) {
    uint8_t buf[64];
    got.push_back(s->Read(buf, sizeof(buf)));
    std::memcpy(other.GetNodeData(node), buf, 4);
  };
  EXPECT_EQ(Load(stream), 0);
  EXPECT_EQ(got, (std::vector<int32_t>{8, 4}));
  EXPECT_EQ(other.Shape(), "x/5,y/6");
  // A handler that fails on a short read fails the load.
  other.OnLoadNode = [&](TLazyTreeCore*, PLazyNode node, TStream* s) { s->ReadBuffer(other.GetNodeData(node), 8); };
  EXPECT_EQ(Load(Stream2(1, {Node({Base(0, 18, Init | Visible), Chunk(4, U32(6))})})), -1);
  EXPECT_EQ(other.RootNodeCount(), 0u);
}

TEST_F(Streams, UnknownChunksAreSkippedAndOldRecordsWidened) {
  EXPECT_EQ(Load(Stream2(1, {Node({Base(0, 18, Init | Visible), Chunk(77, {1, 2, 3}), Caption(L"k")})})), 0);
  EXPECT_EQ(other.Shape(), "k/0");

  // Version 1: no count, 12-byte records, a state byte whose bit 7 also selects.
  other.TreeOptions().SetSelectionOptions(other.SelectionOptions() + toMultiSelect);
  Bytes v1 = Magic;
  v1[6] = 1;
  auto oldNode = [](uint32_t children, uint8_t states, const Bytes& inner, const std::wstring& text) {
    return Node({Chunk(2, Cat({U32(children), U32(20), {states, 50, 0, 0}, inner})), Caption(text)});
  };
  Bytes stream = Cat({v1, oldNode(1, 0x01 | 0x20, oldNode(0, 0x81, {}, L"q"), L"p"), oldNode(0, 0x01, {}, L"r")});
  EXPECT_EQ(Load(stream), 0);
  EXPECT_EQ(other.Shape(), "p/0(q/0),r/0");
  PLazyNode p = other.GetFirstNoInit();
  EXPECT_TRUE(p->States.Contains(vsVisible));
  EXPECT_TRUE(p->States.Contains(vsExpanded));
  EXPECT_TRUE(p->FirstChild->States.Contains(vsSelected));
  EXPECT_EQ(p->NodeHeight, 20);
  EXPECT_EQ(CheckTreeInvariants(other), "");
}

TEST_F(Streams, NodeHeightKeepsSixteenBits) {
  EXPECT_EQ(Load(Stream2(1, {Node({Base(0, 70000, Init | Visible)})})), 0);
  EXPECT_EQ(other.GetFirstNoInit()->NodeHeight, 4464);
  EXPECT_EQ(other.RootNode()->TotalHeight, other.RootNode()->NodeHeight + 4464u);
}

TEST_F(Streams, ErrorsWithTheirTexts) {
  Bytes v3 = Magic;
  v3[6] = 3;
  Bytes wrong = Magic;
  wrong[2] = 'W';
  Bytes spaceIgnored = Magic;
  spaceIgnored[8] = 'x';
  const Bytes good = Node({Base(0, 18, Init | Visible)});
  struct Case {
    Bytes bytes;
    int code;
    const wchar_t* text;
  } cases[] = {
      {Bytes(Magic.begin(), Magic.begin() + 11), 2004, L"Unable to load tree structure, not enough data available."},
      {Cat({wrong, U32(0)}), 2002, L"Unable to load tree structure, the format is wrong."},
      {Cat({v3, U32(0)}), 2003, L"Unable to load tree structure, the version is unknown."},
      {Stream2(1, {Chunk(2, {})}), 2005, L"Stream data corrupt. A node's anchor chunk is missing."},
      // A node chunk larger than what is left of the stream.
      {Cat({Magic, U32(1), U32(1), U32(1000), Base(0, 18, 0)}), 2006,
       L"Stream data corrupt. Unexpected data after node's end position."},
      // A sub-chunk running past its node chunk's end.
      {Stream2(1, {Cat({U32(1), U32(8), U32(9), U32(4), U32(1)})}), 2006,
       L"Stream data corrupt. Unexpected data after node's end position."},
      // A negative size.
      {Stream2(1, {Cat({U32(1), U32(0xFFFFFFF0)})}), 2006, nullptr},
      // A base chunk too short for its record, or twice in a node.
      {Stream2(1, {Node({Chunk(2, {1, 2, 3})})}), 2006, nullptr},
      {Stream2(1, {Node({Base(0, 18, 0), Base(0, 18, 0)})}), 2006, nullptr},
      // Fewer children than counted; more data in the base chunk than its children.
      {Stream2(1, {Node({Base(2, 18, 0, good)})}), 2006, nullptr},
      {Stream2(1, {Node({Base(1, 18, 0, Cat({good, {0, 0}}))})}), 2006, nullptr},
      // Space between the two marks is not compared.
      {Cat({spaceIgnored, U32(1), good}), 0, nullptr},
      // The count comes short: the stream's read error.
      {Cat({Magic, {1, 0}}), -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    message.clear();
    EXPECT_EQ(Load(c.bytes), c.code);
    if (c.text) {
      EXPECT_EQ(message, c.text);
    }
    EXPECT_EQ(CheckTreeInvariants(other), "");
    EXPECT_EQ(other.UpdateCount(), 0u);
  }
}

TEST_F(Streams, ALoadFailingInsideANodeKeepsOnlyCompleteNodes) {
  // The second top-level node announces three children and carries two.
  const Bytes leaf = Node({Base(0, 18, Init | Visible), Caption(L"leaf")});
  Bytes stream = Stream2(3, {Node({Base(1, 18, Init | Visible | HasChildren | Expanded, leaf), Caption(L"one")}),
                             Node({Base(3, 18, Init | Visible | HasChildren | Expanded, Cat({leaf, leaf})),
                                   Caption(L"two")}),
                             Node({Base(0, 18, Init | Visible), Caption(L"three")})});
  int freed = 0;
  other.OnFreeNode = [&](TLazyTreeCore*, PLazyNode node) {
    ++freed;
    other.texts.erase(node);
  };
  EXPECT_EQ(Load(stream), 2006);
  EXPECT_EQ(other.Shape(), "one/0(leaf/0)");
  EXPECT_EQ(freed, 3);  // the incomplete node and its two children
  EXPECT_EQ(CheckTreeInvariants(other), "");
  EXPECT_EQ(other.NodeSlab().LiveCount(), 2u);
  // What stays can be sorted and deleted.
  other.OnCompareNodes = [&](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
    r = other.texts[a].compare(other.texts[b]);
  };
  other.SortTree(ColumnNone, sdDescending);
  other.Clear();
  EXPECT_EQ(other.NodeSlab().LiveCount(), 0u);
}

TEST_F(Streams, StoredStatesAreOnlyThoseAWriterStores) {
  const uint32_t everything = 0xFFFFFFFF & ~(1u << 15);  // all but filtered
  EXPECT_EQ(Load(Stream2(1, {Node({Base(1, 18, everything, Node({Base(0, 18, everything)}))})})), 0);
  PLazyNode n = other.GetFirstNoInit();
  for (PLazyNode m : {n, n->FirstChild}) {
    TLazyNodeStates s = m->States.Get();
    for (TLazyNodeState bad : {vsChecking, vsCutOrCopy, vsDeleting, vsOnFreeNodeCallRequired,
                               vsReleaseCallOnUserDataRequired, vsHeightMeasured, vsToggling, vsInitializing})
      EXPECT_FALSE(s.Contains(bad)) << static_cast<int>(bad);
    EXPECT_EQ(s.Bits() >> 17, 0u);
  }
  // A child that is shown: its parent's "all hidden" flag is recomputed.
  EXPECT_FALSE(n->States.Contains(vsAllChildrenHidden));
  EXPECT_EQ(CheckTreeInvariants(other), "");
  // Deleting and toggling behave as for any node (the freed memory is
  // poisoned: a node freed while linked would be caught here).
  other.ToggleNode(n);
  other.DeleteNode(n);
  EXPECT_EQ(other.RootNodeCount(), 0u);
  EXPECT_EQ(CheckTreeInvariants(other), "");
}

TEST_F(Streams, ForgedCountsAllocateOnlyForTheBytesThere) {
  other.NodeSlab().SetLimit(64 * 1024);
  struct Case {
    Bytes bytes;
    int code;
    uint32_t nodes;
  } cases[] = {
      // A top-level count of four billion with one node behind it.
      {Stream2(0xFFFFFFFF, {Node({Base(0, 18, Visible)})}), 0, 1},
      // A child count of four billion with one child behind it.
      {Stream2(1, {Node({Base(0xFFFFFFFF, 18, Visible, Node({Base(0, 18, Visible)}))})}), 2006, 0},
      // Chunk sizes of 2 GiB inside a small stream.
      {Stream2(1, {Cat({U32(1), U32(0x7FFFFFFF), Base(0, 18, Visible)})}), 2006, 0},
      {Stream2(1, {Node({Base(0, 18, Visible), Cat({U32(4), U32(0x7FFFFFF0), U32(1)})})}), 2006, 0},
      {Stream2(1, {Node({Base(0, 18, Visible), Cat({U32(3), U32(0x7FFFFFF0), U32(1)})})}), 2006, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(Load(c.bytes), c.code);
    EXPECT_EQ(other.RootNodeCount(), c.nodes);
    EXPECT_EQ(CheckTreeInvariants(other), "");
  }
}

TEST_F(Streams, NestingIsLimited) {
  // Written front to back: a node of k levels takes 35 k bytes.
  auto nested = [](int depth) {
    Bytes body;
    body.reserve(35u * static_cast<size_t>(depth));
    for (int k = depth; k >= 1; --k) {
      uint32_t total = 35u * static_cast<uint32_t>(k);
      Bytes level = Cat({U32(1), U32(total - 8), U32(2), U32(total - 16), U32(k > 1 ? 1 : 0), U32(18),
                         U32(Visible | Expanded), {50, 0, 0}, U32(0)});
      body.insert(body.end(), level.begin(), level.end());
    }
    return Stream2(1, {body});
  };
  EXPECT_EQ(Load(nested(TLazyTreeCore::MaxStreamDepth)), 0);
  EXPECT_EQ(other.RootNode()->TotalCount, static_cast<uint32_t>(TLazyTreeCore::MaxStreamDepth) + 1);
  EXPECT_EQ(other.VisibleCount(), static_cast<uint32_t>(TLazyTreeCore::MaxStreamDepth));
  EXPECT_EQ(Load(nested(TLazyTreeCore::MaxStreamDepth + 1)), 2006);
  EXPECT_EQ(message, LoadStr(SStreamTooDeep));
  EXPECT_EQ(other.NodeSlab().LiveCount(), 0u);
  // Far deeper than any stack: refused the same way, freed without recursion.
  EXPECT_EQ(Load(nested(100000)), 2006);
  EXPECT_EQ(other.NodeSlab().LiveCount(), 0u);
}

TEST_F(Streams, ReadOnlyTreesIgnoreLoading) {
  other.Add(nullptr, L"kept");
  other.TreeOptions().SetMiscOptions(other.MiscOptions() + toReadOnly);
  EXPECT_EQ(Load(Stream2(0, {})), 0);
  EXPECT_EQ(other.Shape(), "kept/0");
}

// Every prefix of a stream, and random changes to it: the load ends with a
// clean error or success, the model's invariants hold, every node that
// stays is complete, and the tree can be sorted and cleared.
TEST_F(Streams, TruncatedAndMutatedStreams) {
  tree.TreeOptions().SetSelectionOptions(tree.SelectionOptions() + toMultiSelect);
  other.TreeOptions().SetSelectionOptions(other.SelectionOptions() + toMultiSelect);
  for (int i = 0; i < 4; ++i) {
    PLazyNode top = tree.Add(nullptr, L"top" + IntToStr(i), 100 + i);
    for (int j = 0; j < i; ++j) {
      PLazyNode c = tree.Add(top, L"c" + IntToStr(j), j);
      if (j == 1) tree.Add(c, L"g", 9);
    }
  }
  tree.FullExpand();
  tree.SetSelected(tree.GetLastNoInit(), true);
  tree.SaveToStream(&out);
  const Bytes original = StreamContents(out);
  std::vector<std::string> tops;
  for (PLazyNode n = tree.GetFirstNoInit(); n; n = n->NextSibling) {
    std::string s = tree.Shape(n);
    std::wstring t = tree.texts[n];
    tops.push_back(std::string(t.begin(), t.end()) + "/" + std::to_string(tree.Data(n)) + (s.empty() ? "" : "(" + s + ")"));
  }
  other.OnCompareNodes = [&](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
    r = other.texts[a].compare(other.texts[b]);
  };
  auto check = [&](const Bytes& bytes, bool prefix) {
    Load(bytes);
    ASSERT_EQ(CheckTreeInvariants(other), "");
    if (prefix) {
      // Whole top-level nodes, the same as written.
      std::string expected;
      uint32_t k = 0;
      for (; k < other.RootNodeCount(); ++k) expected += (k ? "," : "") + tops[k];
      EXPECT_EQ(other.Shape(), expected);
    }
    other.SortTree(ColumnNone, sdAscending);
    ASSERT_EQ(CheckTreeInvariants(other), "");
    other.Clear();
    EXPECT_EQ(other.NodeSlab().LiveCount(), 0u);
  };
  for (size_t n = 0; n <= original.size(); ++n) {
    SCOPED_TRACE(n);
    check(Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n)), true);
  }
  uint32_t seed = std::random_device{}();
  if (const char* s = std::getenv("KOV_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  SCOPED_TRACE("KOV_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    Bytes b = original;
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      size_t at = 12 + rng() % (b.size() - 12);
      switch (rng() % 3) {
        case 0: b[at] = static_cast<uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        default: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
      }
    }
    check(b, false);
    if (HasFailure()) break;
  }
}

TEST_F(Streams, MovingIntoAnotherTreeCarriesCaptionsAndUserData) {
  PLazyNode a = tree.Add(nullptr, L"a", 1);
  PLazyNode b = tree.Add(a, L"b", 2);
  tree.Add(b, L"c", 3);
  tree.Add(a, L"d", 4);
  PLazyNode x = other.Add(nullptr, L"x", 10);
  other.Add(nullptr, L"y", 11);
  tree.MoveTo(b, x, amInsertAfter, false);
  EXPECT_EQ(other.Shape(), "x/10,b/2(c/3),y/11");
  EXPECT_EQ(tree.Shape(), "a/1(d/4)");
  // Children only, after a node: they keep their order; the source keeps its flag.
  PLazyNode p = tree.Add(nullptr, L"p", 5);
  tree.Add(p, L"p1", 6);
  tree.Add(p, L"p2", 7);
  tree.MoveTo(p, other.GetFirstNoInit(), amInsertAfter, true);
  EXPECT_EQ(other.Shape(), "x/10,p1/6,p2/7,b/2(c/3),y/11");
  EXPECT_EQ(p->ChildCount, 0u);
  // And as first children.
  PLazyNode q = tree.Add(nullptr, L"q", 8);
  tree.Add(q, L"q1", 12);
  tree.Add(q, L"q2", 13);
  tree.MoveTo(q, other.GetLastNoInit(nullptr), amAddChildFirst, true);
  EXPECT_EQ(other.Shape(), "x/10,p1/6,p2/7,b/2(c/3),y/11(q1/12,q2/13)");
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  EXPECT_EQ(CheckTreeInvariants(other), "");
}

}  // namespace
