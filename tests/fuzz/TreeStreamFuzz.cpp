// A tree stream from anywhere (the clipboard, a drag from another program, a
// file): loaded into a string tree with user data, checked for consistent
// counts, heights and links, sorted, written again and read back to the same
// bytes, then cleared.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "tree/LazyTreesStringTree.h"

namespace {

using kovfuzz::Check;

// Counts, heights, links and indexes agree with the nodes there are; no
// recursion (the tree may be as deep as a stream allows).
void CheckTree(TLazyTreeCore& tree) {
  bool showFiltered = tree.PaintOptions().Contains(toShowFilteredNodes);
  uint32_t visible = 0, nodes = 0;
  for (PLazyNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n)) {
    ++nodes;
    uint32_t count = 1, children = 0;
    TLazyNodeStates s = n->States.Get();
    uint64_t height = s.Contains(vsFiltered) && !showFiltered ? 0 : n->NodeHeight;
    for (PLazyNode c = n->FirstChild; c; c = c->NextSibling) {
      Check(c->Parent == n && c->Index == children, "child links");
      count += c->TotalCount;
      if (s.Contains(vsExpanded) && c->States.Contains(vsVisible)) height += c->TotalHeight;
      ++children;
    }
    Check(n->ChildCount == children, "child count");
    Check(n->TotalCount == count, "total count");
    Check(n->TotalHeight == height, "total height");
    Check(!s.Contains(vsDeleting) && !s.Contains(vsReleaseCallOnUserDataRequired), "stored run-time state");
    if (tree.GetVisiblePath(n) && tree.GetEffectivelyVisible(n)) ++visible;
  }
  Check(tree.RootNode()->TotalCount == nodes + 1, "root count");
  Check(tree.VisibleCount() == visible, "visible count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLazyStringTreeCore tree;
  tree.SetNodeDataSize(8);
  tree.TreeOptions().SetSelectionOptions(tree.SelectionOptions() + toMultiSelect);
  tree.OnNewText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, const String&) {};
  // The application's data: a length and that many bytes, as a careless
  // reader would take them.
  tree.OnLoadNode = [](TLazyTreeCore* t, PLazyNode node, TStream* s) {
    uint32_t n = 0;
    if (s->Read(&n, 4) != 4) return;
    uint8_t buf[8] = {};
    s->Read(buf, static_cast<int32_t>(std::min<uint32_t>(n, 8)));
    std::memcpy(t->GetNodeData(node), buf, 8);
  };
  tree.OnSaveNode = [](TLazyTreeCore* t, PLazyNode node, TStream* s) {
    uint32_t n = 8;
    s->WriteBuffer(&n, 4);
    s->WriteBuffer(t->GetNodeData(node), 8);
  };
  tree.OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
    r = static_cast<int32_t>(a->NodeHeight) - static_cast<int32_t>(b->NodeHeight);
  };
  TMemoryStream in;
  in.WriteBuffer(data, static_cast<int64_t>(size));
  in.SetPosition(0);
  kovfuzz::Refused<ELazyTreeError, EReadError>([&] { tree.LoadFromStream(&in); });
  CheckTree(tree);
  tree.SortTree(ColumnNone, sdAscending, false);
  CheckTree(tree);
  // What was kept is a tree like any other: written and read again, the same.
  TMemoryStream once, twice;
  tree.SaveToStream(&once);
  once.SetPosition(0);
  TLazyStringTreeCore copy;
  copy.SetNodeDataSize(8);
  copy.TreeOptions().SetSelectionOptions(copy.SelectionOptions() + toMultiSelect);
  copy.OnLoadNode = tree.OnLoadNode;
  copy.OnSaveNode = tree.OnSaveNode;
  copy.LoadFromStream(&once);
  copy.SaveToStream(&twice);
  Check(once.GetSize() == twice.GetSize() &&
            std::memcmp(once.Memory(), twice.Memory(), static_cast<size_t>(once.GetSize())) == 0,
        "a kept tree saves to other bytes after a reload");
  tree.Clear();
  Check(tree.NodeSlab().LiveCount() == 0, "nodes left after Clear");
  return 0;
}
