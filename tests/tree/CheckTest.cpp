// Check boxes: the next state, the image of each state, tri-state boxes
// following children and parents, radio groups, vetoes.
#include "TreeTestSupport.h"

namespace {

// The table fixes the less obvious turns: a mixed box goes to checked, a radio button that is
// already checked stays checked, a button ends unchecked from either state, and ctNone answers
// csMixedNormal.
TEST(Checks, NextStateAndImageIndexes) {
  TLazyTreeCore tree;
  struct {
    TCheckType type;
    TCheckState from, next;
  } next[] = {
      {ctCheckBox, csUncheckedNormal, csCheckedNormal},   {ctCheckBox, csCheckedNormal, csUncheckedNormal},
      {ctCheckBox, csMixedNormal, csCheckedNormal},       {ctTriStateCheckBox, csCheckedNormal, csUncheckedNormal},
      {ctRadioButton, csCheckedNormal, csCheckedNormal},  {ctRadioButton, csUncheckedNormal, csCheckedNormal},
      {ctButton, csUncheckedNormal, csUncheckedNormal},   {ctButton, csCheckedNormal, csUncheckedNormal},
      {ctNone, csUncheckedNormal, csMixedNormal},
  };
  // The rows share one assertion line, so type and state are printed as numbers to tell which row
  // failed.
  for (auto& c : next) EXPECT_EQ(tree.NextCheckState(c.type, c.from), c.next) << int(c.type) << " " << int(c.from);

  // Disabled, enabled, enabled and hot.
  struct {
    // A pressed state has the same index for enabled and hot, for instance 11 and 11 for an
    // unchecked pressed box. Being hot makes a difference for the normal states alone.
    TCheckType type;
    TCheckState state;
    int disabled, enabled, hot;
  } images[] = {
      {ctCheckBox, csUncheckedNormal, 12, 9, 10},         {ctCheckBox, csUncheckedPressed, 12, 11, 11},
      {ctTriStateCheckBox, csCheckedNormal, 16, 13, 14},  {ctCheckBox, csCheckedPressed, 16, 15, 15},
      {ctTriStateCheckBox, csMixedNormal, 20, 17, 18},    {ctRadioButton, csMixedPressed, 20, 19, 19},
      {ctRadioButton, csUncheckedNormal, 4, 1, 2},        {ctRadioButton, csUncheckedPressed, 4, 3, 3},
      {ctRadioButton, csCheckedNormal, 8, 5, 6},          {ctRadioButton, csCheckedPressed, 8, 7, 7},
      {ctButton, csCheckedNormal, 24, 21, 22},            {ctButton, csUncheckedPressed, 24, 23, 23},
      {ctNone, csCheckedNormal, -1, -1, -1},
  };
  for (auto& c : images) {
    SCOPED_TRACE(::testing::Message() << int(c.type) << " " << int(c.state));
    // Disabled is asked with hot set to true, so the row's first number also proves that disabled
    // wins over hot.
    EXPECT_EQ(TLazyTreeCore::CheckImageIndexFor(c.type, c.state, false, true), c.disabled);
    EXPECT_EQ(TLazyTreeCore::CheckImageIndexFor(c.type, c.state, true, false), c.enabled);
    EXPECT_EQ(TLazyTreeCore::CheckImageIndexFor(c.type, c.state, true, true), c.hot);
  }
  EXPECT_EQ(TLazyTreeCore::PressedCheckState(csMixedNormal), csMixedPressed);
  EXPECT_EQ(TLazyTreeCore::UnpressedCheckState(csCheckedPressed), csCheckedNormal);
}

class TriState : public ::testing::Test {
 protected:
  TriState() : tree(&host) {
    tree.TreeOptions().SetAutoOptions(tree.AutoOptions() + toAutoTristateTracking);
    parent = tree.AddChild(nullptr);
    tree.ValidateNode(parent, false);
    tree.SetCheckType(parent, ctTriStateCheckBox);
    for (int i = 0; i < 3; ++i) {
      PLazyNode c = tree.AddChild(parent);
      tree.ValidateNode(c, false);
      tree.SetCheckType(c, ctCheckBox);
      kids.push_back(c);
    }
    // A node is recorded before the veto is looked at, so asked also holds the nodes that were
    // refused.
    tree.OnChecking = [this](TLazyTreeCore*, PLazyNode n, TCheckState& s, bool& allowed) {
      asked.push_back(n);
      if (n == veto) allowed = false;
    };
    tree.OnChecked = [this](TLazyTreeCore*, PLazyNode n) { checked.push_back(n); };
  }
  // Declared before the tree that gets its address, so the host is built first and destroyed last.
  TTestHost host;
  TLazyTreeCore tree;
  PLazyNode parent;
  std::vector<PLazyNode> kids, asked, checked;
  // Null vetoes nothing. A test sets it to the one node whose change is to be refused.
  PLazyNode veto = nullptr;
};

TEST_F(TriState, AParentChecksItsChildrenAndAVetoingChildLeavesItMixed) {
  tree.SetCheckState(parent, csCheckedNormal);
  for (PLazyNode k : kids) EXPECT_EQ(k->CheckState, csCheckedNormal);
  EXPECT_EQ(parent->CheckState, csCheckedNormal);
  // When the change starts at the parent, its own event comes after those of the children.
  EXPECT_EQ(checked.back(), parent);
  EXPECT_FALSE(tree.HasState(tsCheckPropagation));
  // Three children and the parent make four.
  EXPECT_EQ(tree.CheckedCount(), 4u);

  // With child 1 refusing, child 0 is unchecked and child 1 still checked, so the parent ends
  // mixed and not unchecked as requested.
  veto = kids[1];
  tree.SetCheckState(parent, csUncheckedNormal);
  EXPECT_EQ(kids[0]->CheckState, csUncheckedNormal);
  EXPECT_EQ(kids[1]->CheckState, csCheckedNormal);
  EXPECT_EQ(parent->CheckState, csMixedNormal);
}

TEST_F(TriState, ChildrenDecideTheParentAndAVetoingParentLeavesTheChildAsItWas) {
  tree.SetCheckState(kids[0], csCheckedNormal);
  EXPECT_EQ(parent->CheckState, csMixedNormal);
  // Two of three checked still means mixed. Checking the third would turn the parent to checked,
  // which is the change vetoed next.
  tree.SetCheckState(kids[1], csCheckedNormal);
  veto = parent;
  checked.clear();
  tree.SetCheckState(kids[2], csCheckedNormal);
  // The refusal of the parent reaches back to the child that caused it: the child stays unchecked
  // and neither node fires OnChecked.
  EXPECT_EQ(kids[2]->CheckState, csUncheckedNormal);
  EXPECT_EQ(parent->CheckState, csMixedNormal);
  EXPECT_TRUE(checked.empty());
  veto = nullptr;
  tree.SetCheckState(kids[2], csCheckedNormal);
  EXPECT_EQ(parent->CheckState, csCheckedNormal);
  // When the change starts at a child the order turns round: the parent reports first, then the
  // child.
  EXPECT_EQ(checked, (std::vector<PLazyNode>{parent, kids[2]}));
}

TEST_F(TriState, RadioGroupsSameStateDisabledAndReadOnly) {
  for (PLazyNode k : kids) tree.SetCheckType(k, ctRadioButton);
  tree.SetCheckState(kids[0], csCheckedNormal);
  // Both lists are emptied so that what follows counts the second radio change alone.
  asked.clear();
  checked.clear();
  tree.SetCheckState(kids[2], csCheckedNormal);
  EXPECT_EQ(kids[0]->CheckState, csUncheckedNormal);
  EXPECT_EQ(kids[2]->CheckState, csCheckedNormal);
  // The siblings change without events of their own.
  EXPECT_EQ(asked, (std::vector<PLazyNode>{kids[2]}));
  EXPECT_EQ(checked, (std::vector<PLazyNode>{kids[2]}));
  // The state it has already: nothing happens, nothing fires.
  tree.SetCheckState(kids[2], csCheckedNormal);
  // The count is still the one from the change before, so the repeated state did not even ask
  // OnChecking.
  EXPECT_EQ(asked.size(), 1u);
  // A disabled node cannot change; a read-only tree refuses every change.
  kids[1]->States.Include(vsDisabled);
  tree.SetCheckState(kids[1], csCheckedNormal);
  EXPECT_EQ(kids[1]->CheckState, csUncheckedNormal);
  // The radio type of the node decides although ctNone is passed, and disabled wins over hot: 4 is
  // the disabled index of an unchecked radio button in the table of the first test.
  EXPECT_EQ(tree.CheckImageIndex(kids[1], ctNone, csUncheckedNormal, true), 4);
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toReadOnly);
  // This node is enabled and was unchecked by its sibling, so the read-only option is the sole
  // reason for the refusal.
  tree.SetCheckState(kids[0], csCheckedNormal);
  EXPECT_EQ(kids[0]->CheckState, csUncheckedNormal);
}

}  // namespace
