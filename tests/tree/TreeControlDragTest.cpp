// Drags of the class library between two trees of one program, with the
// real mouse: the events each tree sees, in order; and the drag manager of
// an OLE drag (the application's own, or the tree's).
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "TreeMouseInput.h"
#include "TwoTreesFixture.h"

using namespace guitest;

namespace {

// Drives drags from tree a to tree b and compares the ordered events with an expected list.
// Handlers on both trees append short texts to one shared log, and the tests also use that log as
// their signal: input arrives through the message queue, so they wait for an entry or a drop
// target before the next move. The last two tests press no button; they call the tree or its drop
// target directly to see which drag manager is asked and what it answers.
const char* StateName(TDragState s) {
  return s == dsDragEnter ? "enter" : s == dsDragLeave ? "leave" : "move";
}

class ControlDrag : public TwoTrees {
 protected:
  void SetUp() override {
    TwoTrees::SetUp();
    a_->DragType = dtVCL;
    a_->OnDragAllowed = [](TBaseLazyTree*, PLazyNode, TColumnIndex, bool& allowed) { allowed = true; };
    a_->OnStartDrag = [this](TBaseLazyTree*, TDragObject*&) { log_.push_back("a start"); };
    a_->OnEndDrag = [this](TBaseLazyTree*, TControl* target, int x, int y) {
      // The control becomes a letter so that whole sequences compare as strings. A null target and
      // any foreign control both read as "none".
      log_.push_back(std::string("a end ") + (target == b_ ? "b" : target == a_ ? "a" : "none"));
      endPoint_ = {x, y};
    };
    a_->OnNodeClick = [this](TBaseLazyTree*, const THitInfo&) { ++clicks_; };
  }
  // The button goes up and the messages settle before the trees are torn down, so a test stopped
  // halfway through a drag by a failed ASSERT does not hand a pressed button to the next one.
  void TearDown() override {
    LeftButton(false);
    Settle();
    TwoTrees::TearDown();
  }
  // b records what it sees; consecutive moves count once.
  void Record(TLazyStringTree* t, bool accept) {
    t->OnDragOver = [this, accept](TBaseLazyTree*, TBaseLazyTree* source, TShiftState, TDragState state, POINT,
                                   TDropMode, DWORD&, bool& accepted) {
      std::string e = std::string("b ") + StateName(state) + (source == a_ ? " from a" : " from ?");
      // An entry is dropped only when it equals the last one: move, move gives one entry, but
      // move, leave, move gives three. How many moves arrive depends on timing, so a raw count
      // could not be compared.
      if (log_.empty() || log_.back() != e) log_.push_back(e);
      accepted = accept;
    };
    t->OnDragDrop = [this](TBaseLazyTree* sender, TBaseLazyTree* source, IDataObject* data,
                           const std::vector<CLIPFORMAT>& formats, TShiftState, POINT, DWORD& effect, TDropMode mode) {
      // Read inside the handler, while the target is still set; after the drop it is null again.
      // No target is logged as -1.
      const PLazyNode target = sender->Core().DropTargetNode();
      log_.push_back("b drop on " + std::to_string(target ? static_cast<int>(target->Index) : -1) +
                     (mode == dmOnNode ? " onto" : " beside") + (source == a_ ? " from a" : " from ?") +
                     (data || !formats.empty() ? " with data" : "") + (effect == DROPEFFECT_COPY ? " copy" : ""));
    };
  }
  // Press on a row of a and move past the drag threshold.
  void StartDrag(int row = 2) { PressAndDrag(row, [&] { return !log_.empty(); }); }
  bool VCLStatesClear(TBaseLazyTree* t) {
    // Intersects is true as soon as one of the three states is set, so the negation means that
    // none is left over from the drag.
    return !t->Core().TreeStates().Intersects({tsVCLDragPending, tsVCLDragging, tsUserDragObject});
  }
  std::vector<std::string> log_;
  // Stays at (-1, -1) until the end event writes it.
  POINT endPoint_{-1, -1};
  int clicks_ = 0;
};

TEST_F(ControlDrag, ADropOnTheOtherTreeReachesItsNodeOrEndsWithoutATarget) {
  struct Case {
    bool accept;
    std::vector<std::string> events;
  } cases[] = {
      {true, {"a start", "b enter from a", "b move from a", "b drop on 4 onto from a copy", "a end b"}},
      {false, {"a start", "b enter from a", "b move from a", "b leave from a", "a end none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept ? "accepted" : "refused");
    // Both rounds share one fixture. StartDrag waits for a log that is not empty, so entries left
    // from the first round would end that wait at once.
    log_.clear();
    clicks_ = 0;
    Record(b_, c.accept);
    // Another row each time, so that the press is not a double click.
    StartDrag(c.accept ? 2 : 3);
    const POINT over = RowPoint(b_, 4);
    MouseTo(over);
    // In the refused round this holds immediately, because no drop target is required there; the
    // next line waits for the logged move instead.
    ASSERT_TRUE(WaitFor([&] { return b_->Core().DropTargetNode() != nullptr || !c.accept; }));
    if (!c.accept) WaitFor([&] { return log_.back() == "b move from a"; });
    // Either tree may carry the dragging state at this point, and the test does not fix which one.
    EXPECT_EQ(a_->Core().HasState(tsVCLDragging) || b_->Core().HasState(tsVCLDragging), true);
    POINT expected;
    // Read back before the release, so that the end point is compared with where the pointer
    // really is and not with where it was sent.
    GetCursorPos(&expected);
    LeftButton(false);
    // The end event is the last entry of both expected lists, so once it is there the whole
    // sequence can be compared.
    ASSERT_TRUE(WaitFor([&] { return log_.back().starts_with("a end"); })) << log_.back();
    EXPECT_EQ(log_, c.events);
    if (c.accept) {
      // Where the drop ended, in the target's client coordinates.
      ScreenToClient(b_->Handle(), &expected);
      EXPECT_EQ(endPoint_.x, expected.x);
      EXPECT_EQ(endPoint_.y, expected.y);
    }
    EXPECT_EQ(b_->Core().DropTargetNode(), nullptr);
    EXPECT_TRUE(VCLStatesClear(a_));
    EXPECT_TRUE(VCLStatesClear(b_));
    // The release the drag took is given back to the source, once.
    EXPECT_EQ(clicks_, 0);  // released over the other tree, not on a node of a
    EXPECT_NE(GetCapture(), a_->Handle());
    EXPECT_FALSE(ControlDragging());
  }
}

TEST_F(ControlDrag, EscapeCancelsTheDragAndTheReleaseDropsNothing) {
  Record(b_, true);
  StartDrag();
  MouseTo(RowPoint(b_, 3));
  // The cancel has to come after b has taken the pointer, or the enter, move and leave entries
  // expected below would not be there.
  ASSERT_TRUE(WaitFor([&] { return b_->Core().DropTargetNode() != nullptr; }));
  INPUT key[2] = {};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = VK_ESCAPE;
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Key down and key up go in one call, so no other input can fall between them.
  SendInput(2, key, sizeof(INPUT));
  ASSERT_TRUE(WaitFor([&] { return log_.back().starts_with("a end"); })) << log_.back();
  LeftButton(false);
  // Escape has already ended the drag while the button was still down. The log is compared only
  // after the release was handled, so that a late drop would show in it.
  ASSERT_TRUE(ReleaseHandled());
  EXPECT_EQ(log_, (std::vector<std::string>{"a start", "b enter from a", "b move from a", "b leave from a", "a end none"}));
  EXPECT_EQ(b_->Core().DropTargetNode(), nullptr);
  EXPECT_TRUE(VCLStatesClear(a_));
  EXPECT_FALSE(ControlDragging());
}

TEST_F(ControlDrag, AReleaseBeforeTheThresholdIsAClickOnTheNode) {
  Record(b_, true);
  MouseTo(RowPoint(a_, 2));
  ASSERT_TRUE(PointerAt(RowPoint(a_, 2)));
  LeftButton(true);
  // The press alone logs "a start", before any movement; the drag is then merely pending.
  ASSERT_TRUE(WaitFor([&] { return !log_.empty(); }));
  EXPECT_TRUE(a_->Core().HasState(tsVCLDragPending));
  LeftButton(false);
  ASSERT_TRUE(WaitFor([&] { return log_.back().starts_with("a end"); })) << log_.back();
  // Gives events that arrive late the chance to reach the log and the click count before they are
  // compared.
  Settle();
  EXPECT_EQ(log_, (std::vector<std::string>{"a start", "a end none"}));
  // The tree's own release handling ran once: the node was clicked and is selected.
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(a_->Core().Selected(Row(a_, 2)));
  EXPECT_TRUE(VCLStatesClear(a_));
  EXPECT_NE(GetCapture(), a_->Handle());
}

TEST_F(ControlDrag, ASuppliedDragObjectIsCarriedInsteadOfTheTree) {
  struct TNodeDrag : TDragObject {
  } own;
  TDragObject* seen = nullptr;
  // This replaces the fixture's handler, so it has to log the start itself: StartDrag waits for
  // that entry. The object lives on the stack and outlasts the drag.
  a_->OnStartDrag = [&](TBaseLazyTree*, TDragObject*& object) {
    object = &own;
    log_.push_back("a start");
  };
  b_->OnDragOver = [&](TBaseLazyTree*, TBaseLazyTree* source, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                       bool& accept) {
    // Taken during the drag and compared by address later, which shows that the very object
    // supplied is carried and not a copy.
    seen = ControlDragObject();
    accept = source == nullptr;  // not the tree: the application's object
  };
  bool dropped = false;
  b_->OnDragDrop = [&](TBaseLazyTree*, TBaseLazyTree*, IDataObject*, const std::vector<CLIPFORMAT>&, TShiftState,
                       POINT, DWORD&, TDropMode) { dropped = true; };
  StartDrag();
  EXPECT_TRUE(a_->Core().HasState(tsUserDragObject));
  MouseTo(RowPoint(b_, 1));
  ASSERT_TRUE(WaitFor([&] { return seen != nullptr; }));
  LeftButton(false);
  ASSERT_TRUE(WaitFor([&] { return log_.back().starts_with("a end"); }));
  EXPECT_EQ(seen, &own);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(log_.back(), "a end b");
  EXPECT_TRUE(VCLStatesClear(a_));
}

// An application's drag manager that counts what the tree asks of it.
class CountingManager final : public ILTDragManager {
 public:
  explicit CountingManager(TBaseLazyTree* tree) : tree_(tree) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Follows the COM rule: a known interface is handed out with a reference added, any other id
    // gives a null pointer and E_NOINTERFACE.
    if (riid == IID_IUnknown || riid == IID_ILTDragManager) {
      *out = static_cast<ILTDragManager*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // on the test's stack
  void STDMETHODCALLTYPE ForceDragLeave() override { ++leaves; }
  IDataObject* STDMETHODCALLTYPE GetDataObject() override {
    ++dataObjects;
    return tree_->CreateDataObject(false);
  }
  TBaseLazyTree* STDMETHODCALLTYPE GetDragSource() override { return nullptr; }
  BOOL STDMETHODCALLTYPE GetDropTargetHelperSupported() override { return FALSE; }
  BOOL STDMETHODCALLTYPE GetIsDropTarget() override { return FALSE; }
  // Starts at 1, and the test expects 0 once the form is gone, so this first reference is the one
  // the tree takes over and releases.
  ULONG refs = 1;
  int leaves = 0, dataObjects = 0;

 private:
  TBaseLazyTree* tree_;
};

TEST_F(ControlDrag, AnOLEDragAsksTheApplicationsManagerAndEndsThroughTheEndEvent) {
  CountingManager manager(a_);
  int created = 0;
  a_->OnCreateDragManager = [&](TBaseLazyTree*, ILTDragManager*& m) {
    ++created;
    m = &manager;
  };
  a_->DragType = dtOLE;
  a_->Core().AddToSelection(a_->Core().GetFirst());
  // No button is down: the system's loop ends at once, over no target.
  const POINT nowhere{1200, 1000};
  SetCursorPos(nowhere.x, nowhere.y);
  ASSERT_TRUE(PointerAt(nowhere));
  // The call returns only after the drag is over, so the log is compared without waiting.
  a_->BeginDrag(true);
  // Unlike a cancelled drag of the class library, which ends with "none", this one reports the
  // source tree as the target.
  EXPECT_EQ(log_, (std::vector<std::string>{"a start", "a end a"}));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(manager.dataObjects, 1);
  EXPECT_EQ(manager.leaves, 1);
  EXPECT_EQ(a_->DragManager(), &manager);  // kept, not asked for again
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsOLEDragging, tsOLEDragPending}));
  a_->OnCreateDragManager = nullptr;
  // Deleted here and not in TearDown, because the manager is a local that must still be alive when
  // the tree releases it. The pointer is then cleared so that later code does not use the deleted
  // form.
  delete form_;  // the tree gives its reference back
  form_ = nullptr;
  EXPECT_EQ(manager.refs, 0u);
}

TEST_F(ControlDrag, TheTreesOwnManagerKnowsTheDragOverItsTree) {
  ILTDragManager* m = b_->DragManager();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->GetIsDropTarget());
  EXPECT_EQ(m->GetDragSource(), nullptr);
  a_->Core().AddToSelection(a_->Core().GetFirst());
  IDataObject* data = a_->CreateDataObject(false);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  POINT p = RowPoint(b_, 1);
  // The drop target is called directly, in the way OLE would, so the manager can be asked between
  // entering and leaving.
  b_->DropTarget()->DragEnter(data, MK_LBUTTON, {p.x, p.y}, &effect);
  EXPECT_TRUE(m->GetIsDropTarget());
  EXPECT_EQ(m->GetDragSource(), a_);
  IDataObject* same = m->GetDataObject();
  EXPECT_EQ(same, data);
  // GetDataObject hands out a reference of its own, which is given back separately from the one
  // held in data.
  same->Release();
  b_->DropTarget()->DragLeave();
  EXPECT_FALSE(m->GetIsDropTarget());
  EXPECT_EQ(m->GetDragSource(), nullptr);
  // Without a drag over it, a new data object of the tree.
  IDataObject* fresh = m->GetDataObject();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, data);
  EXPECT_EQ(TBaseLazyTree::TreeOfDataObject(fresh), b_);
  fresh->Release();
  data->Release();
}

}  // namespace
