// Node data handed between trees: the chunks written for a data object,
// inserting them (also when damaged or refused), and the cut/copy marks.
#include <cstring>

#include "TreeTestSupport.h"

namespace {

// A tree with a 32-bit number per node that the node chunks carry.
class NumberTree : public TLazyTreeCore {
 public:
  // The save and load handlers must move exactly as many bytes as each other, here the 4 that
  // SetNodeDataSize reserves. A load that read more or less would leave the stream in the wrong
  // place for whatever follows.
  explicit NumberTree(TLazyTreeHost* host) : TLazyTreeCore(host) {
    SetNodeDataSize(4);
    OnSaveNode = [this](TLazyTreeCore*, PLazyNode node, TStream* s) { s->WriteBuffer(GetNodeData(node), 4); };
    OnLoadNode = [this](TLazyTreeCore*, PLazyNode node, TStream* s) { s->ReadBuffer(GetNodeData(node), 4); };
  }
  // Called in this destructor's body, while the NumberTree part and the handlers that capture it
  // are still whole.
  ~NumberTree() override { BeforeDestruction(); }
  PLazyNode Add(PLazyNode parent, uint32_t v) {
    PLazyNode n = AddChild(parent);
    ValidateNode(n, false);
    *GetNodeData<uint32_t>(n) = v;
    return n;
  }
  // "v(children),v" in document order.
  std::string Shape(PLazyNode node = nullptr) {
    // Each level adds its own commas and wraps its children in brackets, so the source built below
    // reads "1(2),3,4". A null node means the invisible root, and a tree without nodes gives "".
    std::string out;
    for (PLazyNode c = (node ? node : RootNode())->FirstChild; c; c = c->NextSibling) {
      if (!out.empty()) out += ",";
      out += std::to_string(*GetNodeData<uint32_t>(c));
      if (c->FirstChild) out += "(" + Shape(c) + ")";
    }
    return out;
  }
};

class Paste : public ::testing::Test {
 protected:
  // The source becomes 1(2),3,4, with a1 as node 1 and a2 as node 3. Multi-selection is switched
  // on last because the tests select several nodes at once.
  Paste() : source(&host), target(&host2) {
    a1 = source.Add(nullptr, 1);
    source.Add(a1, 2);
    a2 = source.Add(nullptr, 3);
    source.Add(nullptr, 4);
    auto options = source.SelectionOptions();
    options.Include(toMultiSelect);
    source.TreeOptions().SetSelectionOptions(options);
  }
  // The selection's chunks, as a data object renders them.
  void Render() {
    data.Clear();
    source.WriteNodesToStream(&data, source.GetSortedSelection(true));
    // Inserting reads from the current position, so the stream must go back to its start after
    // writing.
    data.SetPosition(0);
  }
  // The hosts are declared before the trees that take their addresses, so they are built first and
  // destroyed last.
  TTestHost host, host2;
  NumberTree source, target;
  PLazyNode a1, a2;
  TMemoryStream data;
};

TEST_F(Paste, SelectedSubtreesTravelInDocumentOrder) {
  // Node 3 is selected before node 1, so the expected "1(2),3" shows that tree order counts, not
  // the order of selecting.
  source.SetSelected(a2, true);
  source.SetSelected(a1, true);
  source.SetSelected(a1->FirstChild, true);  // inside a selected node: not written twice
  Render();
  int copied = 0;
  target.OnNodeCopied = [&](TLazyTreeCore*, PLazyNode) { ++copied; };
  EXPECT_TRUE(target.InsertNodesFromStream(&data, nullptr, amAddChildLast, false));
  EXPECT_EQ(target.Shape(), "1(2),3");
  // Three nodes arrive but the event fires twice: once for each inserted subtree, not for child 2.
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(CheckTreeInvariants(target), "");
  EXPECT_EQ(source.Shape(), "1(2),3,4");  // a copy leaves the source alone
}

TEST_F(Paste, InsertAfterKeepsTheOrderAndTheRootTakesInsertModesAsChildModes) {
  source.SetSelected(a1, true);
  source.SetSelected(a2, true);
  Render();
  PLazyNode x = target.Add(nullptr, 9);
  target.Add(nullptr, 10);
  EXPECT_TRUE(target.InsertNodesFromStream(&data, x, amInsertAfter, false));
  EXPECT_EQ(target.Shape(), "9,1(2),3,10");
  // The first insertion has read the stream to its end, so the same chunks need a rewind before
  // they can be read again.
  data.SetPosition(0);
  EXPECT_TRUE(target.InsertNodesFromStream(&data, nullptr, amInsertBefore, false));
  EXPECT_EQ(target.Shape(), "3,1(2),9,1(2),3,10");  // each first child in turn
  EXPECT_EQ(CheckTreeInvariants(target), "");
}

TEST_F(Paste, ARefusedNodeIsDeletedAgain) {
  source.SetSelected(a1, true);
  source.SetSelected(a2, true);
  Render();
  int freed = 0;
  target.OnFreeNode = [&](TLazyTreeCore*, PLazyNode) { ++freed; };
  // The handler reads the node's number, so the data must already be loaded when the question is
  // asked.
  target.OnNodeCopying = [&](TLazyTreeCore* t, PLazyNode node, PLazyNode, bool& allowed) {
    allowed = *t->GetNodeData<uint32_t>(node) != 1;
  };
  EXPECT_TRUE(target.InsertNodesFromStream(&data, nullptr, amAddChildLast, false));
  EXPECT_EQ(target.Shape(), "3");
  // Refusing node 1 also frees its child 2, hence two. The insertion still returns true, because a
  // refusal is not damaged data.
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(CheckTreeInvariants(target), "");
}

TEST_F(Paste, DamagedDataKeepsOnlyCompleteNodes) {
  source.SetSelected(a1, true);
  source.SetSelected(a2, true);
  Render();
  const std::vector<uint8_t> whole(data.Memory(), data.Memory() + data.GetSize());
  uint32_t firstSize;
  // A chunk starts with 8 bytes of header whose second half is the size of the body, not counting
  // the header itself. The next chunk therefore starts at 8 + firstSize.
  std::memcpy(&firstSize, whole.data() + 4, 4);
  const size_t boundary = 8 + firstSize;  // where the second node's chunk starts
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    TTestHost h;
    NumberTree t(&h);
    TMemoryStream part;
    part.WriteBuffer(whole.data(), static_cast<int64_t>(cut));
    part.SetPosition(0);
    bool complete = t.InsertNodesFromStream(&part, nullptr, amAddChildLast, false);
    std::string shape = t.Shape();
    EXPECT_TRUE(shape == "" || shape == "1(2)") << cut << ": " << shape;
    EXPECT_EQ(shape, cut >= boundary ? "1(2)" : "") << cut;
    // A cut at 0 or at the boundary leaves no partial chunk, so it counts as complete. At any
    // other cut the broken chunk makes the result false, while node 1 stays if its own chunk was
    // whole.
    EXPECT_EQ(complete, cut == 0 || cut == boundary) << cut;
    EXPECT_EQ(CheckTreeInvariants(t), "") << cut;
  }
}

TEST_F(Paste, CutCopyMarksSkipDisabledNodesAndDeleteWholeSubtrees) {
  source.SetSelected(a1, true);
  source.SetSelected(a2, true);
  // Set straight in the states after selecting, so node 3 is disabled while still part of the
  // selection.
  a2->States.Include(vsDisabled);
  source.MarkSelectionCutCopy();
  EXPECT_EQ(source.CutCopyCount(), 1u);
  EXPECT_TRUE(a1->States.Contains(vsCutOrCopy));
  EXPECT_FALSE(a2->States.Contains(vsCutOrCopy));
  source.ClearCutCopyMarks();
  EXPECT_EQ(source.CutCopyCount(), 0u);
  // The marks were just cleared, so they have to be set again for the deletion to find anything.
  source.MarkSelectionCutCopy();
  source.DeleteCutCopyNodes();
  EXPECT_EQ(source.Shape(), "3,4");
  EXPECT_EQ(source.CutCopyCount(), 0u);
  EXPECT_EQ(CheckTreeInvariants(source), "");
}

}  // namespace
