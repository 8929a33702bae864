#pragma once
// Shared pieces of the tree's native tests: a host with a window that
// records what the model asks of it, window timers on a fake clock, a
// fixed-pitch text measurer, and a checker of the node model's invariants.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tree/LazyTrees.WorkerThread.h"
#include "tree/LazyTrees.h"
#include "tree/LazyTreesStringTree.h"

// Reaches the model's private counters for checks the public interface
// cannot make.
struct TLazyTreeTestAccess {
  static uint32_t& VisibleCount(TLazyTreeCore& t) { return t.visibleCount_; }
  static bool BuildCache(TLazyTreeCore& t) { return t.BuildPositionCache(t.ValidationGeneration()); }
};

// A host with a window: timers run on a fake clock (Advance fires them),
// text is 7 pixels per character and 16 high.
class TTestHost : public TLazyTreeHost {
 public:
  bool HandleAllocated() override { return handle; }
  bool Focused() override { return focused; }
  void Invalidate() override { ++invalidations; }
  TTreeRect InvalidateNode(PLazyNode) override {
    ++nodeInvalidations;
    return {};
  }
  void InvalidateToBottom(PLazyNode) override { ++invalidations; }
  int ClientHeight() override { return clientHeight; }
  int ClientWidth() override { return clientWidth; }
  int64_t OffsetY() override { return offsetY; }
  void SetOffsetY(int64_t v) override { offsetY = v; }
  TColumnIndex SortColumn() override { return sortColumn; }

  void SetTreeTimer(int id, uint32_t ms) override { timers[id] = now + ms; }
  void KillTreeTimer(int id) override { timers.erase(id); }
  // Moves the clock on, firing the timers that come due, in time order.
  void Advance(uint32_t ms, TLazyTreeCore& tree) {
    uint64_t until = now + ms;
    for (;;) {
      int id = -1;
      uint64_t due = until + 1;
      for (auto& [i, t] : timers)
        if (t <= until && t < due) {
          id = i;
          due = t;
        }
      if (id < 0) break;
      now = due;
      timers.erase(id);
      tree.TimerFired(id);
    }
    now = until;
  }

  TTreeSize TextExtent(TCanvas*, std::wstring_view text) override {
    return {static_cast<int32_t>(CharWidth * text.size()), 16};
  }
  int TextHeight(TCanvas*) override { return 16; }
  void CalcTextRect(TCanvas*, std::wstring_view text, TTreeRect& r, uint32_t format) override {
    int64_t width = CharWidth * static_cast<int64_t>(text.size());
    if ((format & tdt::WordBreak) && r.Right > r.Left) {
      int64_t lines = (width + (r.Right - r.Left) - 1) / (r.Right - r.Left);
      r.Bottom = r.Top + 16 * std::max<int64_t>(lines, 1);
    } else {
      r.Right = r.Left + width;
      r.Bottom = r.Top + 16;
    }
  }
  TColumnIndex MainColumn() override { return mainColumn; }
  void Beep() override { ++beeps; }

  static constexpr int CharWidth = 7;
  bool handle = true, focused = false;
  int invalidations = 0, nodeInvalidations = 0, beeps = 0;
  int clientHeight = 180, clientWidth = 300;
  int64_t offsetY = 0;
  TColumnIndex sortColumn = ColumnNone, mainColumn = ColumnNone;
  uint64_t now = 0;
  std::map<int, uint64_t> timers;
};

// The node model's invariants; empty when they hold.
inline std::string CheckTreeInvariants(TLazyTreeCore& tree) {
  std::ostringstream err;
  PLazyNode root = tree.RootNode();
  uint32_t visible = 0;
  bool showFiltered = tree.PaintOptions().Contains(toShowFilteredNodes);
  // Recursive check of counts, heights, links and indexes.
  std::function<void(PLazyNode, bool)> check = [&](PLazyNode node, bool onVisiblePath) {
    TLazyNodeStates s = node->States.Get();
    uint32_t count = 1, children = 0;
    bool expanded = s.Contains(vsExpanded);
    bool filtered = node != root && s.Contains(vsFiltered) && !showFiltered;
    uint64_t height = filtered ? 0 : node->NodeHeight;
    PLazyNode previous = nullptr;
    for (PLazyNode c = node->FirstChild; c; c = c->NextSibling) {
      if (c->Parent != node) err << "child's parent link wrong; ";
      if (c->PrevSibling != previous) err << "back link wrong; ";
      if (c->Index != children) err << "index " << c->Index << " at position " << children << "; ";
      bool childShown = onVisiblePath && expanded && c->States.Contains(vsVisible);
      check(c, childShown);
      count += c->TotalCount;
      if (expanded && c->States.Contains(vsVisible)) height += c->TotalHeight;
      previous = c;
      ++children;
    }
    if (node->LastChild != previous) err << "last child wrong; ";
    if (node->ChildCount != children) err << "ChildCount " << node->ChildCount << " linked " << children << "; ";
    if (node->TotalCount != count) err << "TotalCount " << node->TotalCount << " recount " << count << "; ";
    if (node->TotalHeight != height) err << "TotalHeight " << node->TotalHeight << " recount " << height << "; ";
    if (node != root && onVisiblePath && s.Contains(vsVisible) && !filtered) ++visible;
    if (s.Contains(vsDeleting)) err << "a live node is marked deleting; ";
  };
  check(root, true);
  if (tree.VisibleCount() != visible) err << "VisibleCount " << tree.VisibleCount() << " recount " << visible << "; ";
  // The selection: sorted, packed outside update brackets, and the flags agree.
  if (tree.UpdateCount() == 0) {
    const TNodeArray& sel = tree.SelectionArray();
    if (static_cast<int32_t>(sel.size()) != tree.SelectedCount()) err << "selection array size; ";
    for (size_t i = 1; i < sel.size(); ++i)
      if (!(reinterpret_cast<uintptr_t>(sel[i - 1]) < reinterpret_cast<uintptr_t>(sel[i]))) err << "selection order; ";
    size_t flagged = 0;
    for (PLazyNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
      if (n->States.Contains(vsSelected)) {
        ++flagged;
        if (!std::binary_search(sel.begin(), sel.end(), n)) err << "selected node missing from the array; ";
      }
    if (flagged != sel.size()) err << "selection flags " << flagged << " array " << sel.size() << "; ";
  }
  return err.str();
}

// Services the worker's calls until the tree uses its cache or `limit` passes.
inline bool WaitForCache(TLazyTreeCore& tree, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    TMainThreadCalls::Instance().Service();
    if (tree.HasState(tsUseCache) && !tree.HasState(tsValidating)) return true;
    TMainThreadCalls::Instance().Wait(std::chrono::milliseconds(1));
  }
  return false;
}

// The node at tree position y found by summing heights from the top, as a
// tree without a cache does.
inline PLazyNode NodeAtByWalk(TLazyTreeCore& tree, int64_t y, int64_t* top = nullptr) {
  int64_t t = 0;
  for (PLazyNode n = tree.GetFirstVisibleNoInit(nullptr, true, false); n; n = tree.GetNextVisibleNoInit(n, true)) {
    if (y < t + n->NodeHeight) {
      if (top) *top = t;
      return n;
    }
    t += n->NodeHeight;
  }
  return nullptr;
}
