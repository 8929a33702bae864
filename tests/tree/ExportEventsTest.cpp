// The export events in the order each exporter fires them, and custom
// export: its filters, its stop, and its operation bracket.
#include "TreeTestSupport.h"
#include "tree/LazyTreesExport.h"

namespace {

// A string tree "A" with child "B", and "C"; two columns; every event
// recorded with its export type.
class ExportEvents : public ::testing::Test {
 protected:
  ExportEvents() : tree(&host) {
    tree.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex, TVSTTextType, String& text) {
      text = Name(node);
    };
    a = tree.AddChild(nullptr);
    b = tree.AddChild(a);
    c = tree.AddChild(nullptr);
    for (TColumnIndex i : {0, 1}) {
      TExportColumn col;
      col.Index = i;
      col.Caption = L"col";
      layout.Columns.push_back(col);
    }
    auto type = [](TLTExportType t) { return t == etCustom ? "custom" : t == etHTML ? "html" : t == etRTF ? "rtf" : "?"; };
    auto rec = [this, type](const char* what) {
      return [this, type, what](TLTExportType t) { log.push_back(std::string(what) + " " + type(t)); };
    };
    auto recColumn = [this](const char* what) {
      return [this, what](TLTExportType, TColumnIndex i) { log.push_back(std::string(what) + std::to_string(i)); };
    };
    layout.OnBeforeTreeExport = rec("tree+");
    layout.OnAfterTreeExport = rec("tree-");
    layout.OnBeforeHeaderExport = rec("header+");
    layout.OnAfterHeaderExport = rec("header-");
    layout.OnBeforeColumnExport = recColumn("col+");
    layout.OnColumnExport = recColumn("col=");
    layout.OnAfterColumnExport = recColumn("col-");
    layout.OnBeforeNodeExport = [this](TLTExportType, PLazyNode n) {
      log.push_back("node+" + Name8(n));
      return n != skip;
    };
    layout.OnNodeExport = [this](TLTExportType, PLazyNode n) {
      log.push_back("node=" + Name8(n));
      return n != stopAt;
    };
    layout.OnAfterNodeExport = [this](TLTExportType, PLazyNode n) { log.push_back("node-" + Name8(n)); };
  }
  String Name(PLazyNode n) { return n == a ? L"A" : n == b ? L"B" : L"C"; }
  std::string Name8(PLazyNode n) { return n == a ? "A" : n == b ? "B" : "C"; }

  TTestHost host;
  TLazyStringTreeCore tree;
  PLazyNode a, b, c;
  PLazyNode skip = nullptr, stopAt = nullptr;
  TContentExportLayout layout;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// HTML and RTF fire the header, column and node events; only custom export
// fires the tree events and does the writing through OnColumnExport and
// OnNodeExport; separated text fires none.
TEST_F(ExportEvents, EachExporterFiresItsEventsInOrder) {
  const Log rows = {"node+A", "node-A", "node+B", "node-B", "node+C", "node-C"};
  auto plain = [&](const char* type) {
    Log l = {std::string("header+ ") + type, "col+0", "col-0", "col+1", "col-1", std::string("header- ") + type};
    l.insert(l.end(), rows.begin(), rows.end());
    return l;
  };
  const Log custom = {"tree+ custom", "header+ custom", "col+0", "col=0", "col-0", "col+1", "col=1", "col-1",
                      "header- custom", "node+A", "node=A", "node-A", "node+B", "node=B", "node-B",
                      "node+C", "node=C", "node-C", "tree- custom"};
  struct Case {
    const char* name;
    std::function<void()> run;
    Log expected;
  };
  const std::vector<Case> cases = {
      {"html", [&] { ContentToHTML(tree, layout, tstAll); }, plain("html")},
      {"rtf", [&] { ContentToRTF(tree, layout, tstAll); }, plain("rtf")},
      {"text", [&] { ContentToText(tree, layout, tstAll, L"\t"); }, {}},
      {"custom", [&] { ContentToCustom(tree, layout, tstAll); }, custom},
  };
  for (const Case& k : cases) {
    log.clear();
    k.run();
    EXPECT_EQ(log, k.expected) << k.name;
  }
}

// The node filters of the other exporters hold for custom export too; a
// refused node's children are still offered; OnNodeExport false ends the
// walk, and the tree events and the operation bracket still close.
TEST_F(ExportEvents, CustomExportFiltersNodesAndStopsWhenANodeCannotBeWritten) {
  std::vector<std::string> operations;
  tree.OnStartOperation = [&](TLazyTreeCore*, TLTOperationKind k) { operations.push_back(k == okExport ? "start" : "?"); };
  tree.OnEndOperation = [&](TLazyTreeCore*, TLTOperationKind k) { operations.push_back(k == okExport ? "end" : "?"); };
  layout.Columns.clear();  // no header events without columns

  skip = a;
  ContentToCustom(tree, layout, tstAll);
  EXPECT_EQ(log, (Log{"tree+ custom", "node+A", "node+B", "node=B", "node-B", "node+C", "node=C", "node-C",
                      "tree- custom"}));

  log.clear();
  skip = nullptr;
  stopAt = b;
  ContentToCustom(tree, layout, tstAll);
  EXPECT_EQ(log, (Log{"tree+ custom", "node+A", "node=A", "node-A", "node+B", "node=B", "node-B", "tree- custom"}));

  log.clear();
  stopAt = nullptr;
  tree.TreeOptions().ExportMode = emSelected;
  tree.SetSelected(c, true);
  ContentToCustom(tree, layout, tstAll);
  EXPECT_EQ(log, (Log{"tree+ custom", "node+C", "node=C", "node-C", "tree- custom"}));

  EXPECT_EQ(operations, (std::vector<std::string>{"start", "end", "start", "end", "start", "end"}));
  EXPECT_EQ(tree.OperationCount(), 0u);
}

// A cancelled export stops before the next node.
TEST_F(ExportEvents, CustomExportStopsWhenTheOperationIsCancelled) {
  layout.OnNodeExport = [this](TLTExportType, PLazyNode n) {
    log.push_back("node=" + Name8(n));
    if (n == a) tree.CancelOperation();
    return true;
  };
  layout.Columns.clear();
  ContentToCustom(tree, layout, tstAll);
  EXPECT_EQ(log, (Log{"tree+ custom", "node+A", "node=A", "node-A", "tree- custom"}));
}

}  // namespace
