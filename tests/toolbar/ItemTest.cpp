// The item tree: list operations and their notices, property reports,
// options, radio groups, links, clicks and the shortcut search.
#include <gtest/gtest.h>

#include <memory>

#include "toolbar/TBItem.h"

namespace {

// Records the notices an item sends about its list.
struct TRecorder {
  // One notice with its arguments as they came. Sender and Item are kept for comparing addresses
  // only: some tests read them after the item was deleted, so they must not be dereferenced.
  struct TNotice {
    TTBCustomItem* Sender;
    bool Relayed;
    TTBItemChangedAction Action;
    int Index;
    TTBCustomItem* Item;
    bool operator==(const TNotice&) const = default;
  };
  std::vector<TNotice> Notices;
  // Optional hook that runs inside the notice, so a test can look at the tree in mid-operation or
  // unregister a listener from there. Empty means record only.
  std::function<void()> During;
  void On(TTBCustomItem* sender, bool relayed, TTBItemChangedAction action, int index, TTBCustomItem* item) {
    // Recorded before the hook runs, so a hook that unregisters this recorder still leaves the
    // current notice counted.
    Notices.push_back({sender, relayed, action, index, item});
    if (During) During();
  }
  // Binds this recorder's address, so the recorder must stay where it is while registered. Each
  // call makes a new value, and unregistering relies on it comparing equal to the one registered.
  // The tests unregister before they end because the fixture's tree outlives their local
  // recorders.
  TTBItemChangedProc Proc() { return TBMethod<&TRecorder::On>(this); }
  std::vector<TTBItemChangedAction> Actions() const {
    std::vector<TTBItemChangedAction> a;
    for (auto& n : Notices) a.push_back(n.Action);
    return a;
  }
};

// A tree owned by one component.
struct ItemTree : ::testing::Test {
  // Owns the root and the items from NewItem, inserted or not, and frees what is left at the end
  // of a test. Declared before Root, whose initializer needs it.
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TTBRootItem* Root = new TTBRootItem(Owner.get());
  // The caption is set before the item joins its parent, since a caption change is reported to the
  // parent. Tests that count the notices of an insertion see only the three from Add.
  TTBCustomItem* NewItem(const wchar_t* caption, TTBCustomItem* parent = nullptr) {
    auto* i = new TTBCustomItem(Owner.get());
    i->SetCaption(caption);
    if (parent) parent->Add(i);
    return i;
  }
};

}  // namespace

TEST_F(ItemTree, InsertDeleteAndMoveSendTheirNotices) {
  TTBCustomItem* a = NewItem(L"A", Root);
  TTBCustomItem* b = NewItem(L"B");
  TRecorder rec;
  Root->RegisterNotification(rec.Proc());
  Root->Insert(0, b);
  // An insertion is wrapped in an update pair, so views can put off their work until the list is
  // complete.
  EXPECT_EQ(rec.Actions(), (std::vector{tbicSubitemsBeginUpdate, tbicInserted, tbicSubitemsEndUpdate}));
  EXPECT_EQ(rec.Notices[1], (TRecorder::TNotice{Root, false, tbicInserted, 0, b}));
  EXPECT_EQ(b->Parent(), Root);
  // B went in at index 0 and pushed A from 0 to 1.
  EXPECT_EQ(Root->IndexOf(a), 1);

  rec.Notices.clear();
  // The deleting notice comes while the item is still in the list.
  rec.During = [&] { EXPECT_EQ(Root->IndexOf(b), 0); EXPECT_EQ(b->Parent(), Root); };
  Root->Delete(0);
  rec.During = nullptr;
  // Unlike an insertion, a deletion sends its one notice without an update pair around it.
  EXPECT_EQ(rec.Actions(), std::vector{tbicDeleting});
  EXPECT_EQ(rec.Notices[0].Item, b);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(Root->Count(), 1);

  Root->Add(b);  // A, B
  rec.Notices.clear();
  Root->Move(1, 0);
  // A move is a deletion followed by an insertion inside an outer update pair. The insertion
  // brings its own pair, so the pairs nest and a listener has to count them rather than keep a
  // flag.
  EXPECT_EQ(rec.Actions(), (std::vector{tbicSubitemsBeginUpdate, tbicDeleting, tbicSubitemsBeginUpdate, tbicInserted,
                                       tbicSubitemsEndUpdate, tbicSubitemsEndUpdate}));
  EXPECT_EQ(Root->GetItem(0), b);
  EXPECT_EQ(Root->GetItem(1), a);
  rec.Notices.clear();
  // Moving an item to the index it already has is valid and sends nothing, not even the update
  // pair.
  Root->Move(1, 1);
  EXPECT_TRUE(rec.Notices.empty());
  Root->UnregisterNotification(rec.Proc());
}

TEST_F(ItemTree, BadIndexesAndDoubleInsertsFailAndChangeNothing) {
  TTBCustomItem* a = NewItem(L"A", Root);
  TTBCustomItem* b = NewItem(L"B");
  // Catches only the item error and compares its text. Another exception type escapes and fails
  // the test.
  auto expectError = [](const std::function<void()>& fn, const wchar_t* text) {
    try {
      fn();
      ADD_FAILURE() << "no error";
    } catch (const ETBItemError& e) {
      EXPECT_EQ(e.Message, text);
    }
  };
  // With one item in the list, insertion accepts 0 and 1 (the end), so 2 is the first bad index.
  expectError([&] { Root->Insert(2, b); }, L"Toolbar item index out of range");
  expectError([&] { Root->Insert(-1, b); }, L"Toolbar item index out of range");
  // Index 0 would be valid here, so the error comes from A already having a parent.
  expectError([&] { Root->Insert(0, a); }, L"Toolbar item already inserted");
  // Deleting needs an existing item: with a count of 1 only index 0 will do, though 1 is fine for
  // inserting.
  expectError([&] { Root->Delete(1); }, L"Toolbar item index out of range");
  expectError([&] { Root->GetItem(-1); }, L"Toolbar item index out of range");
  // The target of a move must also be an existing index, here only 0. The end position that an
  // insertion accepts is refused.
  expectError([&] { Root->Move(0, 1); }, L"Toolbar item index out of range");
  expectError([&] { Root->Move(3, 0); }, L"Toolbar item index out of range");
  EXPECT_EQ(Root->Count(), 1);
  EXPECT_EQ(Root->GetItem(0), a);
  EXPECT_EQ(b->Parent(), nullptr);
}

TEST_F(ItemTree, FreeingAnItemTakesItOutAndFreesItsSubitemsLastFirst) {
  TTBCustomItem* sub = NewItem(L"Sub", Root);
  TTBCustomItem* x = NewItem(L"X", sub);
  TTBCustomItem* y = NewItem(L"Y", sub);
  TRecorder rootRec, subRec;
  Root->RegisterNotification(rootRec.Proc());
  sub->RegisterNotification(subRec.Proc());
  delete sub;
  // The listener on sub hears of each subitem as it goes, Y at index 1 before X at index 0.
  ASSERT_EQ(subRec.Notices.size(), 2u);
  EXPECT_EQ(subRec.Notices[0].Item, y);
  EXPECT_EQ(subRec.Notices[1].Item, x);
  // Root hears only that sub itself goes. The deletions in sub's list are not relayed, because sub
  // is not an embedded group.
  EXPECT_EQ(rootRec.Actions(), std::vector{tbicDeleting});
  EXPECT_EQ(Root->Count(), 0);
  EXPECT_EQ(Owner->ComponentCount(), 1);  // only the root is left
  // Only the root's recorder is unregistered: sub is gone, and its listener list with it.
  Root->UnregisterNotification(rootRec.Proc());
}

TEST_F(ItemTree, PropertyChangesReportToTheParent) {
  TTBCustomItem* a = NewItem(L"A", Root);
  TRecorder rec;
  Root->RegisterNotification(rec.Proc());
  // One change, the exact notices it must cause, and a label for failure messages.
  struct Row {
    std::function<void()> Set;
    std::vector<TTBItemChangedAction> Expected;
    const char* What;
  };
  // The rows run in order on the same item, each starting from the state the one before left, so
  // they can't be reordered freely. The image index goes -1, 2, 5, -1: gaining or losing an image
  // changes the size, while swapping 2 for 5 only needs a repaint.
  const Row rows[] = {
      {[&] { a->SetImageIndex(2); }, {tbicInvalidateAndResize}, "-1 -> 2"},
      {[&] { a->SetImageIndex(5); }, {tbicInvalidate}, "2 -> 5"},
      {[&] { a->SetImageIndex(-1); }, {tbicInvalidateAndResize}, "5 -> -1"},
      {[&] { a->SetImageIndex(-1); }, {}, "unchanged"},
      {[&] { a->SetCaption(L"B"); }, {tbicInvalidateAndResize}, "caption"},
      {[&] { a->SetVisible(false); }, {tbicInvalidateAndResize}, "visible"},
      {[&] { a->SetDisplayMode(nbdmTextOnly); }, {tbicInvalidateAndResize}, "display mode"},
      {[&] { a->SetEnabled(false); }, {tbicInvalidate}, "enabled"},
      {[&] { a->SetChecked(true); }, {tbicInvalidate}, "checked"},
      {[&] { a->SetRadioItem(true); }, {tbicInvalidate}, "radio"},
      {[&] { a->SetHint(L"h"); a->SetShortCut(ShortCut('O', ssCtrl)); a->SetHelpContext(3); }, {}, "plain"},
  };
  for (const Row& r : rows) {
    rec.Notices.clear();
    r.Set();
    EXPECT_EQ(rec.Actions(), r.Expected) << r.What;
    for (auto& n : rec.Notices) EXPECT_EQ(n.Item, a) << r.What;
  }
  Root->UnregisterNotification(rec.Proc());
}

TEST_F(ItemTree, CheckingUnchecksTheSameGroupOnly) {
  TTBCustomItem* items[5];
  // The group is set before the check in the loop below, so each item joins unchecked and only
  // checking it affects the others. Checking the fourth item unchecks the third, as both are in
  // group 3.
  const int groups[5] = {0, 0, 3, 3, 4};
  for (int i = 0; i < 5; ++i) {
    items[i] = NewItem(L"I", Root);
    items[i]->SetGroupIndex(groups[i]);
    items[i]->SetChecked(true);
  }
  // Group 0 is no group: both stay checked; 3 keeps the last one only.
  EXPECT_TRUE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_FALSE(items[2]->Checked());
  EXPECT_TRUE(items[3]->Checked());
  EXPECT_TRUE(items[4]->Checked());
  // Exclusion works in both directions: the earlier item of group 3 now unchecks the later one.
  items[2]->SetChecked(true);
  EXPECT_FALSE(items[3]->Checked());
  EXPECT_TRUE(items[0]->Checked());
  // Moving a checked item into group 4 unchecks that group's member.
  items[2]->SetGroupIndex(4);
  EXPECT_FALSE(items[4]->Checked());
  EXPECT_TRUE(items[2]->Checked());
}

TEST_F(ItemTree, EffectiveOptionsInheritMaskAndFix) {
  TTBCustomItem* sub = NewItem(L"Sub", Root);
  TTBCustomItem* leaf = NewItem(L"Leaf", sub);
  // Listens on sub, the leaf's parent, because an item reports its own changes to its parent.
  TRecorder rec;
  sub->RegisterNotification(rec.Proc());
  // Toolbar size without toolbar style is dropped.
  leaf->SetOptions(tboToolbarSize);
  EXPECT_EQ(leaf->Options(), 0);
  EXPECT_EQ(leaf->EffectiveOptions(), 0);
  EXPECT_TRUE(rec.Notices.empty());
  // Inherited down the tree, except tboDefault.
  Root->SetOptions(tboToolbarStyle | tboToolbarSize | tboDefault | tboShowHint);
  // The root's four options arrive as three, and the leaf gets the same three through sub.
  EXPECT_EQ(sub->EffectiveOptions(), tboToolbarStyle | tboToolbarSize | tboShowHint);
  EXPECT_EQ(leaf->EffectiveOptions(), tboToolbarStyle | tboToolbarSize | tboShowHint);
  EXPECT_EQ(rec.Actions(), std::vector{tbicInvalidateAndResize});  // leaf re-measured
  // Masking the style also drops the size that needs it.
  sub->SetMaskOptions(tboToolbarStyle);
  // Style, size and hint come down from the root. The mask removes style, size can't stand without
  // it, and only the hint option remains for sub and the leaf.
  EXPECT_EQ(sub->EffectiveOptions(), tboShowHint);
  EXPECT_EQ(leaf->EffectiveOptions(), tboShowHint);
  // A change of hint options only reports nothing.
  rec.Notices.clear();
  sub->SetOptions(tboNoAutoHint);
  // An item's own options are added to the inherited ones: the hint option from the root, the
  // no-auto-hint option from sub.
  EXPECT_EQ(leaf->EffectiveOptions(), tboShowHint | tboNoAutoHint);
  EXPECT_TRUE(rec.Notices.empty());
  leaf->SetInheritOptions(false);
  // Without inheritance only the leaf's own options count, and those are 0 since its lone size
  // option was dropped when set.
  EXPECT_EQ(leaf->EffectiveOptions(), 0);
  sub->UnregisterNotification(rec.Proc());
}

TEST_F(ItemTree, AListenerMayUnregisterItselfWhileNotified) {
  TRecorder first, second, third;
  Root->RegisterNotification(first.Proc());
  Root->RegisterNotification(second.Proc());
  Root->RegisterNotification(third.Proc());
  // Removes an entry from the list while the sender is walking it. The walk must neither skip the
  // next listener nor call this one again.
  first.During = [&] { Root->UnregisterNotification(first.Proc()); };
  NewItem(L"A", Root);
  EXPECT_EQ(first.Notices.size(), 1u);  // gone after the first notice
  // Adding A sends begin, inserted and end.
  EXPECT_EQ(second.Notices.size(), 3u);  // the others missed none
  EXPECT_EQ(third.Notices.size(), 3u);
  // Registered twice: two unregistrations before it stops hearing.
  Root->RegisterNotification(second.Proc());
  // Takes away one of the two registrations, so the next update notice still arrives once.
  Root->UnregisterNotification(second.Proc());
  second.Notices.clear();
  Root->ViewBeginUpdate();
  EXPECT_EQ(second.Notices.size(), 1u);
  Root->UnregisterNotification(second.Proc());
  second.Notices.clear();
  Root->ViewEndUpdate();
  EXPECT_TRUE(second.Notices.empty());
  Root->UnregisterNotification(first.Proc());  // not registered: ignored
  Root->UnregisterNotification(third.Proc());
}

namespace {
// An item that embeds its subitems in its parent's list.
class TEmbeddedGroup : public TTBCustomItem {
 public:
  // The style bit is what makes an item pass its list's notices on to its parent.
  explicit TEmbeddedGroup(TComponent* owner) : TTBCustomItem(owner) { FItemStyle |= tbisEmbeddedGroup; }
};
}  // namespace

TEST_F(ItemTree, NoticesRelayThroughAtMostTenEmbeddedGroups) {
  // Root > G1 > G2 > ... > G12; a change in G12's list.
  std::vector<TEmbeddedGroup*> groups;
  TTBCustomItem* parent = Root;
  for (int i = 0; i < 12; ++i) {
    auto* g = new TEmbeddedGroup(Owner.get());
    parent->Add(g);
    groups.push_back(g);
    parent = g;
  }
  // Held by pointer because each registration binds a recorder's address, which growth of the
  // vector would otherwise change.
  std::vector<std::unique_ptr<TRecorder>> recs;
  // Index 0 is the root and index i is Gi, so G12, where the change happens, is the last entry.
  std::vector<TTBCustomItem*> chain{Root};
  for (auto* g : groups) chain.push_back(g);
  for (auto* item : chain) {
    recs.push_back(std::make_unique<TRecorder>());
    item->RegisterNotification(recs.back()->Proc());
  }
  groups.back()->ViewBeginUpdate();
  // G12 hears it, and ten relays reach G11 down to G2; G1 and Root do not.
  for (size_t i = 0; i < chain.size(); ++i) {
    bool reached = i >= 2;
    EXPECT_EQ(recs[i]->Notices.size(), reached ? 1u : 0u) << i;
    if (reached) {
      // Relaying keeps the original sender, G12, at each level. Only the relayed flag tells a
      // listener that the change was in a deeper list.
      EXPECT_EQ(recs[i]->Notices[0].Sender, groups.back());
      EXPECT_EQ(recs[i]->Notices[0].Relayed, i != chain.size() - 1);
    }
  }
  for (size_t i = 0; i < chain.size(); ++i) chain[i]->UnregisterNotification(recs[i]->Proc());
}

TEST_F(ItemTree, LinkedSubitemsRelayToTheParentOfAnEmbeddingLink) {
  TTBCustomItem* shared = NewItem(L"Shared");
  auto* link = new TEmbeddedGroup(Owner.get());
  Root->Add(link);
  TRecorder rootRec, linkRec;
  Root->RegisterNotification(rootRec.Proc());
  link->RegisterNotification(linkRec.Proc());
  link->SetLinkSubitems(link);  // itself counts as none
  EXPECT_EQ(link->LinkSubitems(), nullptr);
  EXPECT_TRUE(linkRec.Notices.empty());
  link->SetLinkSubitems(shared);
  EXPECT_EQ(linkRec.Actions(), std::vector{tbicSubitemsChanged});
  EXPECT_EQ(rootRec.Actions(), std::vector{tbicSubitemsChanged});  // relayed: the link is embedded
  rootRec.Notices.clear();
  TTBCustomItem* x = NewItem(L"X", shared);
  ASSERT_EQ(rootRec.Notices.size(), 3u);
  // The sender is the link, not shared, whose list really changed: a listener on the root knows
  // the link only. The index is the position in shared's list.
  EXPECT_EQ(rootRec.Notices[1], (TRecorder::TNotice{link, true, tbicInserted, 0, x}));
  // The target goes: the link shows its own list again.
  linkRec.Notices.clear();
  // Freeing shared also frees X, so only the last notice is checked below, not the whole sequence.
  delete shared;
  EXPECT_EQ(link->LinkSubitems(), nullptr);
  EXPECT_EQ(linkRec.Actions().back(), tbicSubitemsChanged);
  Root->UnregisterNotification(rootRec.Proc());
  link->UnregisterNotification(linkRec.Proc());
}

TEST_F(ItemTree, ShortCutTexts) {
  // Text after the tab in a caption serves as the shortcut text, even with no shortcut set.
  TTBCustomItem* a = NewItem(L"&Open\tCtrl+Alt+O", Root);
  EXPECT_EQ(a->GetShortCutText(), L"Ctrl+Alt+O");
  // A tab with nothing behind it does not count as text, so the real shortcut is written out
  // instead.
  a->SetCaption(L"&Save\t");
  a->SetShortCut(ShortCut('S', ssCtrl));
  EXPECT_EQ(a->GetShortCutText(), L"Ctrl+S");
  a->SetShortCut(scNone);
  EXPECT_EQ(a->GetShortCutText(), L"");
}

TEST_F(ItemTree, ClickTogglesAutoCheckAndRunsOnClickWhenEnabled) {
  TTBCustomItem* a = NewItem(L"A", Root);
  int clicks = 0;
  a->OnClick = [&](TObject* s) {
    EXPECT_EQ(s, a);
    ++clicks;
  };
  a->SetAutoCheck(true);
  a->Click();
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(clicks, 1);
  a->SetEnabled(false);
  // A disabled item ignores the click altogether: the check is not toggled back to false and the
  // handler does not run.
  a->Click();
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ItemTree, DoPopupFiresOnPopupAndClicksUnlessCombo) {
  TTBCustomItem* a = NewItem(L"A", Root);
  std::vector<std::string> log;
  a->OnPopup = [&](TTBCustomItem* sender, bool fromLink) { log.push_back(fromLink ? "popup-link" : "popup"); };
  a->OnClick = [&](TObject*) { log.push_back("click"); };
  a->DoPopup(a, false);
  // Opening a plain item runs both handlers, the popup one first, so a click handler sees what the
  // popup handler prepared.
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "click"}));
}

namespace {

// A menu with File > Recent (filled when it opens) and Edit > Copy.
struct ShortCutTree : ItemTree {
  // These initializers run after the base class has made Owner and Root. Parents must be declared
  // before their children, since each one is passed to NewItem.
  TTBCustomItem* File = NewItem(L"&File", Root);
  TTBCustomItem* Recent = NewItem(L"&Recent", File);
  TTBCustomItem* Edit = NewItem(L"&Edit", Root);
  TTBCustomItem* Copy = NewItem(L"&Copy", Edit);
  std::vector<String> Clicked;
  TShortCut CtrlR = ShortCut('R', ssCtrl), CtrlC = ShortCut('C', ssCtrl);
  void SetUp() override {
    Copy->SetShortCut(CtrlC);
    Copy->OnClick = [this](TObject*) { Clicked.push_back(L"Copy"); };
    NewRecent(L"old");
    // Each opening rebuilds the list: the item found first is gone then.
    Recent->OnPopup = [this](TTBCustomItem*, bool) {
      Recent->Clear();
      NewRecent(L"fresh");
    };
  }
  // The click handler keeps the pointer, not a copy of the text, so name must outlive the item, as
  // a string literal does.
  void NewRecent(const wchar_t* name) {
    TTBCustomItem* r = NewItem(name, Recent);
    r->SetShortCut(CtrlR);
    r->OnClick = [this, name](TObject*) { Clicked.push_back(name); };
  }
};

}  // namespace

TEST_F(ShortCutTree, TheSearchClicksTheItemThePopupEventsLeave) {
  EXPECT_TRUE(Root->IsShortCut(CtrlR));
  // The search matches "old", but opening Recent replaces it. The shortcut has to be looked up
  // again after the popup events, and the click goes to "fresh".
  EXPECT_EQ(Clicked, std::vector<String>{L"fresh"});
  EXPECT_FALSE(Root->IsShortCut(ShortCut('Q', ssCtrl)));
  // File and Edit were given no shortcut, and scNone still matches neither of them.
  EXPECT_FALSE(Root->IsShortCut(scNone));
}

TEST_F(ShortCutTree, InvisibleMatchesFireDisabledOnesAndDisabledParentsDoNot) {
  Copy->SetVisible(false);
  EXPECT_TRUE(Root->IsShortCut(CtrlC));
  EXPECT_EQ(Clicked, std::vector<String>{L"Copy"});
  Copy->SetEnabled(false);
  EXPECT_FALSE(Root->IsShortCut(CtrlC));
  Copy->SetEnabled(true);
  // Copy is enabled again here, so the refusal comes from its parent alone.
  Edit->SetEnabled(false);
  EXPECT_FALSE(Root->IsShortCut(CtrlC));
  // Still the one click from the first search: a refused shortcut runs no handler.
  EXPECT_EQ(Clicked.size(), 1u);
}

TEST_F(ShortCutTree, ItemsOnThePathUpdateAndRunTheirPopupEvents) {
  std::vector<String> log;
  Edit->OnPopup = [&](TTBCustomItem* s, bool fromLink) { log.push_back(L"Edit popup"); };
  Edit->OnClick = [&](TObject*) { log.push_back(L"Edit click"); };
  // An exception in a popup handler on the path goes to the exception handler and the search
  // carries on, so Edit's events and Copy's click still follow.
  Root->OnPopup = [&](TTBCustomItem*, bool) { throw Exception(L"shown, not passed on"); };
  std::vector<String> shown;
  // The handler is shared by the whole program and refers to a local of this test, so it must be
  // reset before the test returns.
  TBExceptionHandler() = [&](const Exception& e) { shown.push_back(e.Message); };
  EXPECT_TRUE(Root->IsShortCut(CtrlC));
  TBExceptionHandler() = nullptr;
  EXPECT_EQ(log, (std::vector<String>{L"Edit popup", L"Edit click"}));
  EXPECT_EQ(shown, std::vector<String>{L"shown, not passed on"});
  EXPECT_EQ(Clicked, std::vector<String>{L"Copy"});
}

TEST_F(ItemTree, TheShortCutSearchFollowsAtMost25Links) {
  // Root > Entry, which shows the list of L1 with S1, which shows the list
  // of L2 with S2 ... Sn has the item with the shortcut.
  auto build = [&](int links) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* root = new TTBRootItem(owner.get());
    auto* entry = new TTBCustomItem(owner.get());
    root->Add(entry);
    TTBCustomItem* prev = entry;
    // Each round adds one link to cross: with 2, Entry shows L1's list with S1, and S1 shows L2's
    // list with S2. The target then goes into the last item's own list, which costs no further
    // link.
    for (int i = 0; i < links; ++i) {
      auto* list = new TTBCustomItem(owner.get());
      auto* sub = new TTBCustomItem(owner.get());
      list->Add(sub);
      prev->SetLinkSubitems(list);
      prev = sub;
    }
    auto* target = new TTBCustomItem(owner.get());
    target->SetShortCut(ShortCut('K', ssCtrl));
    bool clicked = false;
    target->OnClick = [&](TObject*) { clicked = true; };
    prev->Add(target);
    bool found = root->IsShortCut(ShortCut('K', ssCtrl));
    // The result must agree with what happened: true only if the item was really clicked.
    EXPECT_EQ(found, clicked);
    return found;
  };
  EXPECT_TRUE(build(25));
  EXPECT_FALSE(build(26));
}

TEST_F(ItemTree, ParentComponentAndRenames) {
  // A component that holds an item tree, as a toolbar would. The root belongs to the host and is
  // told to name the host as its parent component.
  struct THost : TComponent, ITBItems {
    TTBRootItem* Items;
    explicit THost(TComponent* o) : TComponent(o), Items(new TTBRootItem(this)) {
      Items->AssignParentComponent(this);
    }
    TTBCustomItem* GetItems() override { return Items; }
  };
  auto* host = new THost(Owner.get());
  TTBCustomItem* a = NewItem(L"A", Root);
  TTBCustomItem* b = NewItem(L"B", a);
  EXPECT_EQ(b->GetParentComponent(), a);
  // Given a component with items, the call goes through GetItems to find the list to join, and
  // takes A out of its old parent first.
  a->SetParentComponent(host);
  EXPECT_EQ(Root->Count(), 0);
  EXPECT_EQ(a->Parent(), host->Items);
  // For an item directly under the host's root, the parent component is the host, not the root.
  // Deeper down it is the parent item, as with B above.
  EXPECT_EQ(a->GetParentComponent(), host);
  TRecorder rec;
  host->Items->RegisterNotification(rec.Proc());
  a->SetName(L"ItemA");
  // A rename sends a single notice without an update pair. The index is -1 because no list
  // position is involved.
  EXPECT_EQ(rec.Notices, (std::vector<TRecorder::TNotice>{{host->Items, false, tbicNameChanged, -1, a}}));
  host->Items->UnregisterNotification(rec.Proc());
}
