// The option sets: defaults, their bits and what a change does.
#include "TreeTestSupport.h"

namespace {

// Each set is compared as one number, so the test fails when a default changes and also when a
// member moves to another bit.
TEST(Options, DefaultsAsStoredSets) {
  TLazyStringTreeCore tree;
  EXPECT_EQ(tree.PaintOptions().Bits(), 7008u);
  EXPECT_EQ(tree.AutoOptions().Bits(), 1369u);
  EXPECT_EQ(tree.MiscOptions().Bits(), 16809u);
  EXPECT_EQ(tree.StringOptions().Bits(), 5u);
  EXPECT_TRUE(tree.AnimationOptions().Empty());
  EXPECT_TRUE(tree.SelectionOptions().Empty());
  EXPECT_EQ(tree.TreeOptions().ExportMode, emAll);
}

TEST(Options, FixedIndentBringsShowRoot) {
  TLazyTreeCore tree;
  // Taken out first, so that its return can only come from toFixedIndent.
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() - toShowRoot);
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() + toFixedIndent);
  EXPECT_TRUE(tree.PaintOptions().Contains(toShowRoot));
  // The link works one way: removing toFixedIndent leaves toShowRoot in place.
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() - toFixedIndent);
  EXPECT_TRUE(tree.PaintOptions().Contains(toShowRoot));
}

TEST(Options, SelectionRulesThatClearTheSelection) {
  struct Case {
    TLTSelectionOptions from, to;
    bool clears;
  };
  // The selection goes when multiple selection is switched off or a constraint is added, since it
  // might break the new rule. Lifting a constraint or adding toFullRowSelect keeps it.
  for (Case c : {Case{{toMultiSelect}, {toMultiSelect}, false}, Case{{toMultiSelect}, {}, true},
                 Case{{toMultiSelect}, {toMultiSelect, toSiblingSelectConstraint}, true},
                 Case{{toMultiSelect, toSiblingSelectConstraint}, {toMultiSelect}, false},
                 Case{{toMultiSelect}, {toMultiSelect, toLevelSelectConstraint}, true},
                 Case{{toMultiSelect}, {toMultiSelect, toFullRowSelect}, false}}) {
    TTestHost host;
    TLazyTreeCore tree(&host);
    tree.TreeOptions().SetSelectionOptions(c.from);
    tree.SetRootNodeCount(3);
    tree.SetSelected(tree.GetFirst(), true);
    int invalidations = host.invalidations;
    tree.TreeOptions().SetSelectionOptions(c.to);
    EXPECT_EQ(tree.SelectedCount() == 0, c.clears) << c.to.Bits();
    // Only the first case sets an equal set, which must count as no change and repaint nothing.
    if (c.from == c.to) {
      EXPECT_EQ(host.invalidations, invalidations);
    }
  }
}

TEST(Options, ExtendedFocusOffMovesTheFocusToTheMainColumn) {
  TTestHost host;
  host.mainColumn = 0;
  TLazyTreeCore tree(&host);
  tree.TreeOptions().SetSelectionOptions({toExtendedFocus});
  // Column 2 differs from the host's main column 0, so the 0 expected below shows that the focus
  // was moved.
  tree.SetFocusedColumn(2);
  tree.TreeOptions().SetSelectionOptions({});
  EXPECT_EQ(tree.FocusedColumn(), 0);
}

TEST(Options, AssignCopiesTheCommonSetsOnly) {
  TLazyStringTreeCore source;
  TLazyTreeCore target;
  source.TreeOptions().SetSelectionOptions({toMultiSelect});
  source.TreeOptions().SetStringOptions({toShowStaticText});
  source.TreeOptions().ExportMode = emSelected;
  // Differs from both the source and the default, so a copied or reset value would be noticed
  // below.
  target.TreeOptions().ExportMode = emChecked;
  target.SetTreeOptions(source.TreeOptions());
  EXPECT_EQ(target.SelectionOptions(), TLTSelectionOptions({toMultiSelect}));
  EXPECT_EQ(target.TreeOptions().ExportMode, emChecked);
  TLazyStringTreeCore stringTarget;
  // A string tree as the target takes over the string options as well.
  stringTarget.SetTreeOptions(source.TreeOptions());
  EXPECT_EQ(stringTarget.StringOptions(), TLTStringOptions({toShowStaticText}));
}

TEST(Options, AnimationDurationSwitchesTheAnimation) {
  TLazyTreeCore tree;
  // The duration doubles as a switch: 0 leaves toAnimatedToggle out of the set, and 150 puts it
  // in.
  tree.SetAnimationDuration(0);
  EXPECT_FALSE(tree.AnimationOptions().Contains(toAnimatedToggle));
  tree.SetAnimationDuration(150);
  EXPECT_TRUE(tree.AnimationOptions().Contains(toAnimatedToggle));
}

TEST(Options, VariableNodeHeightMeasuresEveryNodeAgain) {
  TTestHost host;
  TLazyTreeCore tree(&host);
  tree.SetRootNodeCount(4);
  int measured = 0;
  tree.OnMeasureItem = [&](TLazyTreeCore*, TCanvas*, PLazyNode, int32_t& h) {
    ++measured;
    h = 30;
  };
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toVariableNodeHeight);
  // Asks for every height, because a node need not be measured before someone wants its height.
  // Four calls in total mean that no node was measured twice.
  for (PLazyNode n = tree.GetFirstNoInit(); n; n = n->NextSibling) tree.GetNodeHeight(n);
  EXPECT_EQ(measured, 4);
  // The four nodes give 4 * 30 = 120 and the root's own 18 comes on top, 138 in all.
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u + 4 * 30);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

}  // namespace
