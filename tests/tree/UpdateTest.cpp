// Update brackets, tree states, change events and their delay timers.
#include <thread>

#include "TreeTestSupport.h"

namespace {

// Calls nest by count. Of three BeginUpdate calls the first reports usBegin and the other two
// usUpdate; of three EndUpdate calls two report usUpdate and the last usEnd, which gives the six
// states expected below.
TEST(Updates, NestedBracketsReportBeginUpdateAndEnd) {
  TLazyTreeCore tree;
  std::vector<TLTUpdateState> states;
  tree.OnUpdating = [&](TLazyTreeCore*, TLTUpdateState s) { states.push_back(s); };
  for (int i = 0; i < 3; ++i) tree.BeginUpdate();
  EXPECT_TRUE(tree.HasState(tsUpdating));
  for (int i = 0; i < 3; ++i) tree.EndUpdate();
  EXPECT_EQ(states, (std::vector<TLTUpdateState>{usBegin, usUpdate, usUpdate, usUpdate, usUpdate, usEnd}));
  EXPECT_FALSE(tree.HasState(tsUpdating));
  // An unmatched EndUpdate stays at 0 and still reports the end.
  tree.EndUpdate();
  EXPECT_EQ(tree.UpdateCount(), 0u);
  EXPECT_EQ(states.back(), usEnd);
}

TEST(Updates, ChangeFiresAtOnceWithoutDelay) {
  // The host is declared before the tree that holds its address, so it is destroyed after the
  // tree.
  TTestHost host;
  TLazyTreeCore tree(&host);
  tree.SetRootNodeCount(2);
  std::vector<PLazyNode> changes;
  tree.OnChange = [&](TLazyTreeCore*, PLazyNode n) { changes.push_back(n); };
  tree.Change(tree.GetFirstNoInit());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(tree.HasState(tsChangePending));
  EXPECT_TRUE(host.timers.empty());
}

TEST(Updates, DelayedChangesCoalesceIntoOneEventAfterTheLast) {
  TTestHost host;
  TLazyTreeCore tree(&host);
  tree.SetRootNodeCount(3);
  tree.SetChangeDelay(200);
  std::vector<std::pair<uint64_t, PLazyNode>> changes;
  // Storing the host's clock with the node lets the test check when the event fired as well as for
  // which node.
  tree.OnChange = [&](TLazyTreeCore*, PLazyNode n) { changes.push_back({host.now, n}); };
  PLazyNode a = tree.GetFirstNoInit(), b = tree.GetNextNoInit(a), c = tree.GetLastNoInit();
  tree.Change(a);
  host.Advance(50, tree);
  tree.Change(b);
  host.Advance(50, tree);
  // Each Change restarts the 200 ms wait. The calls come at 0, 50 and 100 ms, so the event is due
  // at 300; a timer left running from the first call would fire at 200, inside the next Advance.
  tree.Change(c);  // at 100 ms
  EXPECT_TRUE(tree.HasState(tsChangePending));
  host.Advance(199, tree);
  EXPECT_TRUE(changes.empty());
  host.Advance(1, tree);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, 300u);
  EXPECT_EQ(changes[0].second, c);
  EXPECT_FALSE(tree.HasState(tsChangePending));
  // The timer fires once: another 1000 ms brings no second event.
  host.Advance(1000, tree);
  EXPECT_EQ(changes.size(), 1u);

  // Without a window the delay does not apply.
  host.handle = false;
  tree.Change(a);
  EXPECT_EQ(changes.size(), 2u);
}

TEST(Updates, DelayedStructureChangeRunsOnItsOwnTimer) {
  TTestHost host;
  TLazyTreeCore tree(&host);
  tree.SetChangeDelay(100);
  std::vector<TChangeReason> reasons;
  tree.OnStructureChange = [&](TLazyTreeCore*, PLazyNode, TChangeReason r) { reasons.push_back(r); };
  tree.SetRootNodeCount(2);  // bracketed: reported at EndUpdate, at once
  ASSERT_EQ(reasons.size(), 1u);
  // Outside a bracket the delay applies, so the reason waits on the structure timer and the count
  // stays at 1 until 100 ms have passed.
  tree.AddChild(nullptr);
  EXPECT_EQ(reasons.size(), 1u);
  EXPECT_EQ(host.timers.count(TLazyTreeCore::StructureChangeTimer), 1u);
  host.Advance(100, tree);
  // AddChild notes the change twice (the count, then the child): accumulated.
  EXPECT_EQ(reasons, (std::vector<TChangeReason>{crChildAdded, crAccumulated}));
}

TEST(Updates, StructureReasonsAccumulateInsideABracket) {
  struct Case {
    std::vector<TChangeReason> in;
    TChangeReason out;
  };
  // A single reason comes through unchanged, while two reasons merge into crAccumulated even when
  // they are equal. crIgnore does not count as a first reason, so the crNodeMoved after it
  // survives.
  for (const Case& c : {Case{{crChildAdded}, crChildAdded}, Case{{crChildAdded, crChildDeleted}, crAccumulated},
                        Case{{crChildAdded, crChildAdded}, crAccumulated}, Case{{crIgnore, crNodeMoved}, crNodeMoved}}) {
    TLazyTreeCore tree;
    // The count is set before the handler is attached, so its own structure report stays out of
    // `got`.
    tree.SetRootNodeCount(2);
    std::vector<std::pair<PLazyNode, TChangeReason>> got;
    tree.OnStructureChange = [&](TLazyTreeCore*, PLazyNode n, TChangeReason r) { got.push_back({n, r}); };
    tree.BeginUpdate();
    PLazyNode last = nullptr;
    for (TChangeReason r : c.in) {
      // The first reason goes to the first node and the second to the last, so the check on
      // got[0].first shows that the latest node is the one reported.
      last = last ? tree.GetLastNoInit() : tree.GetFirstNoInit();
      tree.StructureChange(last, r);
    }
    EXPECT_TRUE(got.empty());
    tree.EndUpdate();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, last);
    EXPECT_EQ(got[0].second, c.out);
  }
}

TEST(Updates, StateChangeEventOnlyForRealChanges) {
  TLazyTreeCore tree;
  int events = 0;
  tree.OnStateChange = [&](TLazyTreeCore*, TLazyTreeStates, TLazyTreeStates) { ++events; };
  tree.DoStateChange({tsHint});
  EXPECT_EQ(events, 1);
  tree.DoStateChange({tsHint});
  EXPECT_EQ(events, 1);
  // The second set holds the states to leave. A state in both sets ends up cleared, with one event
  // for the call.
  tree.DoStateChange({tsHint}, {tsHint});
  EXPECT_EQ(events, 2);
  EXPECT_FALSE(tree.HasState(tsHint));
  // SetTreeStates writes the set directly and raises no event, even though tsHint really changes
  // here.
  tree.SetTreeStates(tree.TreeStates() + tsHint);
  EXPECT_EQ(events, 2);
  EXPECT_TRUE(tree.HasState(tsHint));
}

TEST(Updates, Operations) {
  TLazyTreeCore tree;
  EXPECT_FALSE(tree.OperationCanceled());
  try {
    tree.EndOperation(okExport);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 tests for a prefix, so the message may carry more text after it.
    EXPECT_EQ(e.Message.rfind(L"EndOperation must not be called when no operation in progress.", 0), 0u);
  }
  std::vector<int> log;
  tree.OnStartOperation = [&](TLazyTreeCore*, TLTOperationKind k) { log.push_back(static_cast<int>(k)); };
  tree.OnEndOperation = [&](TLazyTreeCore*, TLTOperationKind k) { log.push_back(-static_cast<int>(k)); };
  tree.StartOperation(okSortTree);
  // Cancelling only sets a flag: the end event still comes from EndOperation, which also clears
  // the flag.
  tree.CancelOperation();
  EXPECT_TRUE(tree.OperationCanceled());
  tree.EndOperation(okSortTree);
  EXPECT_FALSE(tree.OperationCanceled());
  EXPECT_EQ(log, (std::vector<int>{static_cast<int>(okSortTree), -static_cast<int>(okSortTree)}));
}

TEST(Updates, BracketsBelongToTheMainThread) {
  TLazyStringTreeCore tree;
  String message;
  std::thread other([&] {
    // The exception has to be caught inside the thread, since one that leaves a thread function
    // terminates the process. join() then orders the write to `message` before the read.
    try {
      tree.BeginUpdate();
    } catch (const EAssertionFailed& e) {
      message = e.Message;
    }
  });
  other.join();
  EXPECT_EQ(message.rfind(L"UI controls like TLazyStringTree should only be manipulated through the main thread.", 0),
            0u)
      << StringToUtf8(message);
  EXPECT_EQ(tree.UpdateCount(), 0u);
}

TEST(Updates, AnExceptionFromOnChangeStillEndsTheBracket) {
  TTestHost host;
  TLazyTreeCore tree(&host);
  tree.SetRootNodeCount(1);
  tree.OnChange = [](TLazyTreeCore*, PLazyNode) { throw Exception(L"handler"); };
  tree.BeginUpdate();
  // Inside the bracket the change is held back, so the handler runs, and throws, from EndUpdate.
  tree.Change(tree.GetFirstNoInit());
  // Taken after Change, so only repaints requested by EndUpdate itself can raise the number.
  int before = host.invalidations;
  EXPECT_THROW(tree.EndUpdate(), Exception);
  EXPECT_FALSE(tree.HasState(tsUpdating));
  EXPECT_EQ(tree.UpdateCount(), 0u);
  EXPECT_GT(host.invalidations, before);
}

}  // namespace
