// Random creates, deletes, toggles, heights, filtering, sorting, moves and
// selections, in and out of update brackets, checked after every step
// against a plain model (a vector of children per node) and the tree's
// invariants. The seed is printed; KOV_SEED replays it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "TreeTestSupport.h"

namespace {

// Applies random operations to a tree, repeats their effect on a map of plain nodes and compares
// the two. Step draws one operation, which changes both sides and returns a text naming it; Check
// then tests the tree's invariants and walks tree and model side by side. A number stored in each
// node's data ties them together, and 0 means the root or a node not numbered yet, so operations
// that create nodes must number them before Check runs. All draws come from one generator, so
// adding or reordering a draw changes what a seed replays.
class Harness {
 public:
  explicit Harness(unsigned seed) : rng_(seed) {
    // Eight bytes hold the int64_t number that Id reads.
    tree_.SetNodeDataSize(8);
    // With multiple selection one node's selection leaves the others alone, so the model can keep
    // a separate flag for each node.
    tree_.TreeOptions().SetSelectionOptions({toMultiSelect});
    tree_.OnInitNode = [this](TLazyTreeCore*, PLazyNode, PLazyNode node, TLazyNodeInitStates& s) {
      int64_t id = Id(node);
      // A node being created still has number 0 and is skipped; looking it up would read the
      // root's entry.
      if (id && m_[id].filtered) s.Include(ivsFiltered);
    };
    tree_.OnCompareNodes = [this](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      // Keys run from 0 to 4, so the difference cannot overflow.
      r = m_[Id(a)].key - m_[Id(b)].key;
    };
    // This also creates entry 0. RandomNode and the node count in Check rely on the root being in
    // the map from the start.
    m_[0].expanded = true;
  }
  ~Harness() {
    // Closes the brackets the random steps left open before the tree is destroyed.
    while (depth_ > 0) {
      tree_.EndUpdate();
      --depth_;
    }
  }

  std::string Step() {
    // The limits are cumulative: 12 is not below 4 but is below 14, so ChildCount gets ten draws
    // in a hundred, and Cache gets the last six.
    int op = static_cast<int>(rng_() % 100);
    if (op < 4) return RootCount();
    if (op < 14) return ChildCount();
    if (op < 22) return Add();
    if (op < 28) return Delete();
    if (op < 31) return DeleteChildren();
    if (op < 32) return Clear();
    if (op < 44) return Toggle();
    if (op < 46) return FullExpand();
    if (op < 48) return FullCollapse();
    if (op < 55) return Height();
    if (op < 60) return Filter();
    if (op < 62) return ShowFiltered();
    if (op < 67) return Sort();
    if (op < 68) return SortTree();
    if (op < 76) return Move();
    if (op < 88) return Select();
    if (op < 94) return Bracket();
    return Cache();
  }

  std::string Check() {
    // The invariants come first, because Compare follows the same links. An empty result means
    // that tree and model agree.
    std::string err = CheckTreeInvariants(tree_);
    if (!err.empty()) return "invariants: " + err;
    std::ostringstream out;
    size_t seen = 0;
    Compare(tree_.RootNode(), 0, out, seen);
    if (seen != m_.size() - 1) out << "tree has " << seen << " nodes, model " << m_.size() - 1 << "; ";
    return out.str();
  }

 private:
  // The defaults are what a newly made node has to show in Compare. Only the root keeps parent -1,
  // which ends upward walks.
  struct MNode {
    int64_t parent = -1;
    std::vector<int64_t> children;
    bool expanded = false, hasChildren = false, filtered = false, selected = false;
    int height = 18;
    int key = 0;
  };

  int64_t Id(PLazyNode n) {
    int64_t id = 0;
    // The number lies directly behind the node header; memcpy reads it without relying on its
    // alignment.
    std::memcpy(&id, reinterpret_cast<uint8_t*>(n) + NodeHeaderSize, sizeof(id));
    return id;
  }
  PLazyNode Node(int64_t id) { return id == 0 ? tree_.RootNode() : nodes_.at(id); }

  void Compare(PLazyNode t, int64_t id, std::ostringstream& out, size_t& seen) {
    const MNode& m = m_.at(id);
    std::vector<int64_t> kids;
    for (PLazyNode c = t->FirstChild; c; c = c->NextSibling) kids.push_back(Id(c));
    // The order counts as well as the members. On a difference the walk stops here, since a number
    // below might be missing from the model, where at() throws.
    if (kids != m.children) {
      out << "children of " << id << " differ; ";
      return;
    }
    TLazyNodeStates s = t->States.Get();
    // The root's flags and height are not compared; only its list of children is.
    if (id != 0) {
      if (s.Contains(vsExpanded) != m.expanded) out << "expanded " << id << "; ";
      if (s.Contains(vsHasChildren) != m.hasChildren) out << "has children " << id << "; ";
      if (s.Contains(vsFiltered) != m.filtered) out << "filtered " << id << "; ";
      if (s.Contains(vsSelected) != m.selected) out << "selected " << id << "; ";
      if (t->NodeHeight != m.height) out << "height " << id << "; ";
    }
    for (PLazyNode c = t->FirstChild; c; c = c->NextSibling) {
      ++seen;
      Compare(c, Id(c), out, seen);
    }
  }

  // Numbers the nodes the tree made below `parent` and enters them in the model.
  void TakeNewChildren(int64_t parentId) {
    PLazyNode parent = Node(parentId);
    // This reference stays valid while entries are added below, because inserting into a std::map
    // does not move the existing ones.
    MNode& p = m_[parentId];
    for (PLazyNode c = parent->FirstChild; c; c = c->NextSibling) {
      // Nodes with a number are already known, so calling this again changes nothing.
      if (Id(c) != 0) continue;
      int64_t id = nextId_++;
      std::memcpy(tree_.GetNodeData(c), &id, sizeof(id));
      nodes_[id] = c;
      MNode& n = m_[id];
      n.parent = parentId;
      // Only five different keys, so equal ones are frequent and the sorts are also checked for
      // keeping ties in order.
      n.key = static_cast<int>(rng_() % 5);
      // Appending is right only because the operations that call this add their nodes behind the
      // existing children.
      p.children.push_back(id);
    }
    if (!p.children.empty()) p.hasChildren = true;
  }

  int64_t RandomNode(bool allowRoot) {
    // Returns -1 when a node other than the root is wanted and none exists; callers then add nodes
    // or, in Move's case, use it for a null target.
    if (m_.size() == 1 || (allowRoot && rng_() % 8 == 0)) return allowRoot ? 0 : -1;
    auto it = m_.begin();
    // The root has the smallest key and comes first, so the step starts at 1: with four entries it
    // is 1, 2 or 3.
    std::advance(it, 1 + rng_() % (m_.size() - 1));
    return it->first;
  }

  // Children go first, while this entry's list still exists. The parent's list is not touched;
  // that is Unlink's part.
  void Forget(int64_t id) {
    for (int64_t c : m_[id].children) Forget(c);
    nodes_.erase(id);
    m_.erase(id);
  }
  // Takes a node out of its parent's list, with the flags a parent loses
  // when its last child goes.
  void Unlink(int64_t id) {
    MNode& p = m_[m_[id].parent];
    p.children.erase(std::find(p.children.begin(), p.children.end(), id));
    if (p.children.empty()) {
      p.hasChildren = false;
      if (m_[id].parent != 0) p.expanded = false;
    }
  }
  void RemoveSubtree(int64_t id) {
    // Unlink looks up the parent through the node's own entry, so it must run before Forget erases
    // it.
    Unlink(id);
    Forget(id);
  }
  void RemoveChildren(int64_t id, bool resetHasChildren) {
    MNode& n = m_[id];
    bool had = !n.children.empty();
    for (int64_t c : std::vector<int64_t>(n.children)) Forget(c);
    n.children.clear();
    // Only losing real children collapses the node, and the root stays expanded.
    if (had && id != 0) n.expanded = false;
    if (resetHasChildren) n.hasChildren = false;
  }

  std::string RootCount() {
    // One draw in twenty gives 2100 to 2699 root nodes, the others 0 to 39.
    uint32_t count = rng_() % 20 == 0 ? 2100 + rng_() % 600 : rng_() % 40;
    uint32_t old = tree_.RootNodeCount();
    tree_.SetRootNodeCount(count);
    if (count == 0 && old != 0) RemoveChildren(0, false);
    while (m_[0].children.size() > count) RemoveSubtree(m_[0].children.back());
    TakeNewChildren(0);
    return "RootNodeCount " + std::to_string(count);
  }

  std::string ChildCount() {
    int64_t id = RandomNode(false);
    if (id < 0) return RootCount();
    uint32_t count = rng_() % 6;
    size_t old = m_[id].children.size();
    tree_.SetChildCount(Node(id), count);
    if (count == 0) {
      // With a count of 0 the node collapses but keeps hasChildren. Removing the children one at a
      // time through RemoveSubtree would clear that flag with the last one.
      if (old != 0) RemoveChildren(id, false);
    } else {
      while (m_[id].children.size() > count) RemoveSubtree(m_[id].children.back());
    }
    TakeNewChildren(id);
    return "SetChildCount " + std::to_string(id) + " " + std::to_string(count);
  }

  std::string Add() {
    int64_t id = RandomNode(true);
    tree_.AddChild(id == 0 ? nullptr : Node(id));
    TakeNewChildren(id);
    return "AddChild " + std::to_string(id);
  }

  std::string Delete() {
    int64_t id = RandomNode(false);
    if (id < 0) return Add();
    // The tree goes first, because Node needs the pointer that RemoveSubtree erases.
    tree_.DeleteNode(Node(id));
    RemoveSubtree(id);
    return "DeleteNode " + std::to_string(id);
  }

  std::string DeleteChildren() {
    int64_t id = RandomNode(true);
    bool reset = rng_() % 2 == 0;
    tree_.DeleteChildren(Node(id), reset);
    // A reset matters even without children: SetChildCount with 0 can leave hasChildren set.
    if (!m_[id].children.empty() || reset) RemoveChildren(id, reset);
    return "DeleteChildren " + std::to_string(id) + (reset ? " reset" : "");
  }

  std::string Clear() {
    tree_.Clear();
    RemoveChildren(0, true);
    return "Clear";
  }

  std::string Toggle() {
    int64_t id = RandomNode(false);
    if (id < 0) return Add();
    tree_.ToggleNode(Node(id));
    // The flag flips on childless nodes too.
    m_[id].expanded = !m_[id].expanded;
    return "ToggleNode " + std::to_string(id);
  }

  // Model ids in tree order below `id` (not `id` itself).
  void Preorder(int64_t id, std::vector<int64_t>& out) {
    for (int64_t c : m_[id].children) {
      out.push_back(c);
      Preorder(c, out);
    }
  }
  bool ModelFullyVisible(int64_t id) {
    // Only ancestors below the root count; the node's own expanded and filtered flags play no
    // part.
    for (int64_t p = m_[id].parent; p != 0; p = m_[p].parent)
      if (!m_[p].expanded) return false;
    return true;
  }

  std::string FullExpand() {
    int64_t id = RandomNode(true);
    tree_.FullExpand(id == 0 ? nullptr : Node(id));
    std::vector<int64_t> all;
    if (id != 0) all.push_back(id);
    Preorder(id, all);
    // The nodes are marked expanded whether or not they have children.
    for (int64_t n : all) m_[n].expanded = true;
    return "FullExpand " + std::to_string(id);
  }

  std::string FullCollapse() {
    int64_t id = RandomNode(true);
    // The nodes from the subtree's start to its last visible node.
    std::vector<int64_t> order;
    Preorder(id, order);
    int64_t lastVisible = -1;
    for (int64_t n : order)
      if (ModelFullyVisible(n)) lastVisible = n;
    tree_.FullCollapse(id == 0 ? nullptr : Node(id));
    // Nodes behind the last visible one keep their flag. Take A expanded with child B, then C
    // collapsed with an expanded child D: the order is A, B, C, D and the last visible node is C,
    // so A and C collapse while D stays expanded.
    if (lastVisible >= 0) {
      for (int64_t n : order) {
        // A childless node that was toggled open has no hasChildren flag and stays expanded.
        if (m_[n].hasChildren) m_[n].expanded = false;
        if (n == lastVisible) break;
      }
    }
    if (id != 0 && m_[id].hasChildren) m_[id].expanded = false;
    return "FullCollapse " + std::to_string(id);
  }

  std::string Height() {
    int64_t id = RandomNode(false);
    if (id < 0) return Add();
    int h = 8 + static_cast<int>(rng_() % 50);
    tree_.SetNodeHeight(Node(id), static_cast<uint32_t>(h));
    m_[id].height = h;
    return "SetNodeHeight " + std::to_string(id) + " " + std::to_string(h);
  }

  std::string Filter() {
    int64_t id = RandomNode(false);
    if (id < 0) return Add();
    // The flag must be in the model before ReinitNode, because the OnInitNode handler reads it
    // from there. No operation takes it back.
    m_[id].filtered = true;
    tree_.ValidateNode(Node(id), false);
    tree_.ReinitNode(Node(id), false);
    return "Filter " + std::to_string(id);
  }

  std::string ShowFiltered() {
    TLTPaintOptions p = tree_.PaintOptions();
    bool on = !p.Contains(toShowFilteredNodes);
    // The model does not change here, so the next Check expects flags, heights and order as they
    // were.
    tree_.TreeOptions().SetPaintOptions(on ? p + toShowFilteredNodes : p - toShowFilteredNodes);
    return on ? "show filtered" : "hide filtered";
  }

  void ModelSort(int64_t id, TSortDirection d) {
    auto& c = m_[id].children;
    // Ties keep their order in both directions. Keys 2, 0, 2 for nodes a, b, c give b, a, c
    // ascending and a, c, b descending, not the reverse of the first.
    std::stable_sort(c.begin(), c.end(), [&](int64_t a, int64_t b) {
      return d == sdAscending ? m_[a].key < m_[b].key : m_[a].key > m_[b].key;
    });
  }

  std::string Sort() {
    int64_t id = RandomNode(true);
    TSortDirection d = rng_() % 2 ? sdAscending : sdDescending;
    // The last argument is random and has no counterpart in the model, so the resulting order must
    // be the same either way.
    tree_.Sort(id == 0 ? nullptr : Node(id), 0, d, rng_() % 2 == 0);
    if (id == 0 || m_[id].hasChildren) ModelSort(id, d);
    return "Sort " + std::to_string(id);
  }

  std::string SortTree() {
    TSortDirection d = rng_() % 2 ? sdAscending : sdDescending;
    uint32_t before = tree_.RootNode()->TotalCount;
    tree_.SortTree(0, d);
    // Under toAutoSort (on by default) collapsed children keep their order.
    std::function<void(int64_t)> sortFrom = [&](int64_t n) {
      if (n == 0 || m_[n].hasChildren) ModelSort(n, d);
      // A collapsed child is passed over with everything below it, even if nodes further down are
      // expanded.
      for (int64_t c : m_[n].children)
        if (m_[c].expanded) sortFrom(c);
    };
    if (before > 2) sortFrom(0);
    return "SortTree";
  }

  bool InSubtree(int64_t node, int64_t top) {
    // The walk starts at the parent, so a node does not count as part of its own subtree.
    for (int64_t p = m_[node].parent; p >= 0; p = p == 0 ? -1 : m_[p].parent)
      if (p == top) return true;
    return false;
  }
  void Attach(int64_t id, int64_t target, TLTNodeAttachMode mode) {
    int64_t parent = mode == amAddChildFirst || mode == amAddChildLast ? target : m_[target].parent;
    auto& list = m_[parent].children;
    // The end is the place for amAddChildLast; the other modes move it. With 3, 5, 8 in the list,
    // inserting 9 after 5 gives 3, 5, 9, 8. The node must already be unlinked from its old parent.
    auto pos = list.end();
    if (mode == amAddChildFirst) pos = list.begin();
    if (mode == amInsertBefore) pos = std::find(list.begin(), list.end(), target);
    if (mode == amInsertAfter) pos = std::find(list.begin(), list.end(), target) + 1;
    list.insert(pos, id);
    m_[id].parent = parent;
    m_[parent].hasChildren = true;
  }

  std::string Move() {
    int64_t source = RandomNode(false);
    if (source < 0) return Add();
    int64_t target = rng_() % 6 == 0 ? -1 : RandomNode(true);
    auto mode = static_cast<TLTNodeAttachMode>(1 + rng_() % 4);
    bool childrenOnly = rng_() % 5 == 0;
    std::string what = "MoveTo " + std::to_string(source) + " " + std::to_string(target) + " mode " +
                       std::to_string(static_cast<int>(mode)) + (childrenOnly ? " children" : "");
    PLazyNode t = target < 0 ? nullptr : Node(target);
    // Moving a node onto itself does nothing, except that its children alone may still be placed
    // beside it. This uses the mode as drawn, before the lines below change it.
    bool considered = source != target || (childrenOnly && (mode == amInsertBefore || mode == amInsertAfter));
    if (target < 0) {
      target = 0;
      mode = amAddChildFirst;
    }
    // The root has no siblings, so a place before or after it becomes its first or last child.
    // MoveTo receives the changed mode, while the text keeps the drawn one.
    if (target == 0) {
      if (mode == amInsertBefore) mode = amAddChildFirst;
      if (mode == amInsertAfter) mode = amAddChildLast;
    }
    bool impossible = considered && target != source && InSubtree(target, source);
    try {
      tree_.MoveTo(Node(source), t, static_cast<TLTNodeAttachMode>(static_cast<int>(mode)), childrenOnly);
      if (impossible) return what + ": no error";
    } catch (const ELazyTreeError&) {
      if (!impossible) return what + ": unexpected error";
      // The model stays as it was, so the next Check also shows whether the refused move altered
      // the tree.
      return what + " refused";
    }
    if (!considered) return what + " ignored";
    if (!childrenOnly) {
      Unlink(source);
      Attach(source, target, mode);
    } else {
      // A copy, since Unlink shrinks the list being walked.
      std::vector<int64_t> kids = m_[source].children;
      if (mode == amAddChildFirst) {
        // Each child goes to the front, so they are taken from the last: 6, then 5, then 4 ends as
        // 4, 5, 6.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
          Unlink(*it);
          Attach(*it, target, mode);
        }
      } else {
        int64_t destination = target;
        for (int64_t k : kids) {
          Unlink(k);
          Attach(k, destination, mode);
          // The next child goes behind this one. With a fixed target, 4, 5, 6 would end up
          // reversed.
          if (mode == amInsertAfter) destination = k;
        }
      }
    }
    return what;
  }

  std::string Select() {
    int64_t id = RandomNode(false);
    if (id < 0) return Add();
    bool value = rng_() % 3 != 0;
    tree_.SetSelected(Node(id), value);
    m_[id].selected = value;
    return std::string(value ? "Select " : "Deselect ") + std::to_string(id);
  }

  std::string Bracket() {
    // Outside a bracket one is always opened, at depth 1 or 2 the chance is even, and at depth 3
    // one is closed.
    if (depth_ < 3 && (depth_ == 0 || rng_() % 2 == 0)) {
      tree_.BeginUpdate();
      ++depth_;
      return "BeginUpdate";
    }
    if (depth_ == 0) return "no bracket";
    tree_.EndUpdate();
    --depth_;
    return "EndUpdate";
  }

  // At a quiet point the cache answers as a walk from the top does.
  std::string Cache() {
    if (depth_ > 0 || tree_.VisibleCount() <= CacheThreshold) return "no cache";
    if (!WaitForCache(tree_)) return "cache never became valid";
    uint64_t total = tree_.RootNode()->TotalHeight - tree_.RootNode()->NodeHeight;
    for (int i = 0; i < 20; ++i) {
      // Reaches up to 39 pixels past the total height, so points below the last node are tried as
      // well.
      int64_t y = static_cast<int64_t>(rng_() % (total + 40));
      int64_t walkTop = -1, cacheTop = -1;
      PLazyNode expected = NodeAtByWalk(tree_, y, &walkTop);
      PLazyNode got = tree_.GetNodeAt(0, y, false, cacheTop);
      // The tops are compared only when a node was found, since without one there is no top to
      // compare.
      if (got != expected || (got && cacheTop != walkTop)) return "cache answers differ at " + std::to_string(y);
    }
    return "cache checked";
  }

  std::mt19937 rng_;
  TLazyTreeCore tree_;
  std::map<int64_t, MNode> m_;
  std::map<int64_t, PLazyNode> nodes_;
  // Starts at 1 because 0 is taken, and numbers are not reused after a delete.
  int64_t nextId_ = 1;
  int depth_ = 0;
};

TEST(TreeDifferential, RandomStepsAgainstAPlainModel) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("KOV_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  // std::endl flushes, so the seed is on the screen even if a later step crashes.
  std::cout << "KOV_SEED=" << seed << std::endl;
  const int runs = 12, steps = 1500;
  for (int run = 0; run < runs; ++run) {
    // Each run has its own seed: run 3 of seed 500 takes the same steps as run 0 of seed 503.
    Harness h(seed + static_cast<unsigned>(run));
    std::string last;
    for (int i = 0; i < steps; ++i) {
      std::string what = h.Step();
      // Checked inside open update brackets too, so the links and flags must be right even before
      // EndUpdate.
      std::string err = h.Check();
      ASSERT_EQ(err, "") << "KOV_SEED=" << seed << " run " << run << " step " << i << ": " << what
                         << " (before: " << last << ")";
      last = what;
    }
  }
}

}  // namespace
