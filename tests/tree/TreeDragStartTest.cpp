// Which press starts a drag (DragMode, label or row, the selection
// options, the application's answer, the drag type), and an application's
// drag manager taking the drops: the window is registered with it, so a
// system drag loop over the tree reaches it.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <vector>

#include "BlockDataObject.h"
#include "TwoTreesFixture.h"

using namespace guitest;

namespace {

class TreeDragStart : public TwoTrees {
 protected:
  void SetSelection(TLTSelectionOption option, bool on) {
    auto o = a_->Core().SelectionOptions();
    on ? o.Include(option) : o.Exclude(option);
    a_->Core().TreeOptions().SetSelectionOptions(o);
  }
  void SetMisc(TLTMiscOption option, bool on) {
    auto o = a_->Core().MiscOptions();
    on ? o.Include(option) : o.Exclude(option);
    a_->Core().TreeOptions().SetMiscOptions(o);
  }
  // A press and its release; whether the press left a drag pending.
  bool PressStartsDrag(POINT p, TLazyTreeState pending) {
    SendMessageW(a_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    const bool started = a_->Core().HasState(pending);
    // An OLE drag counts as one from the press; a control drag once it passes its threshold.
    if (pending == tsOLEDragPending) {
      EXPECT_EQ(a_->Dragging(), started);
    }
    SendMessageW(a_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Settle();
    return started;
  }
};

TEST_F(TreeDragStart, ThePressThatStartsADragFollowsDragModeTheHitAndTheOptions) {
  PLazyNode row1 = Row(a_, 1);
  const TTreeRect label = a_->Core().GetDisplayRect(row1, ColumnNone, true);
  const POINT onLabel{static_cast<int>(label.Left + 4), static_cast<int>((label.Top + label.Bottom) / 2)};
  const POINT besideLabel{a_->ClientWidth() - 6, onLabel.y};
  const POINT belowRows{onLabel.x, a_->ClientHeight() - 3};  // the 12 rows end above
  ASSERT_GT(besideLabel.x, label.Right + 10);
  ASSERT_GT(belowRows.y, 12 * static_cast<int>(a_->Core().DefaultNodeHeight()));
  enum Answer { none, yes, no };
  struct Case {
    const char* what;
    TDragMode mode;
    Answer answer;  // OnDragAllowed
    bool fullRowSelect, fullRowDrag;
    TLTDragType type;
    POINT at;
    bool asked, starts;
  } cases[] = {
      {"manual, no handler", dmManual, none, false, false, dtOLE, onLabel, false, false},
      {"manual, allowed on the label", dmManual, yes, false, false, dtOLE, onLabel, true, true},
      {"manual, refused on the label", dmManual, no, false, false, dtOLE, onLabel, true, false},
      {"manual, allowed beside the label", dmManual, yes, false, false, dtOLE, besideLabel, true, false},
      {"manual, allowed on the row under full-row drag", dmManual, yes, true, true, dtOLE, besideLabel, true, true},
      {"automatic on the label", dmAutomatic, yes, false, false, dtOLE, onLabel, false, true},
      {"automatic, refusing handler not asked", dmAutomatic, no, false, false, dtOLE, onLabel, false, true},
      {"automatic beside the label", dmAutomatic, none, false, false, dtOLE, besideLabel, false, false},
      {"automatic, full-row select cell", dmAutomatic, none, true, false, dtOLE, besideLabel, false, false},
      {"automatic, full-row select and drag", dmAutomatic, none, true, true, dtOLE, besideLabel, false, true},
      {"automatic below the rows", dmAutomatic, none, false, false, dtOLE, belowRows, false, false},
      {"automatic, control drag", dmAutomatic, none, false, false, dtVCL, onLabel, false, true},
      {"manual, control drag allowed", dmManual, yes, false, false, dtVCL, onLabel, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a_->DragMode = c.mode;
    a_->DragType = c.type;
    SetSelection(toFullRowSelect, c.fullRowSelect);
    SetMisc(toFullRowDrag, c.fullRowDrag);
    int asked = 0;
    a_->OnDragAllowed = nullptr;
    if (c.answer != none)
      a_->OnDragAllowed = [&](TBaseLazyTree*, PLazyNode node, TColumnIndex, bool& allowed) {
        ++asked;
        EXPECT_EQ(node, row1);
        allowed = c.answer == yes;
      };
    EXPECT_EQ(PressStartsDrag(c.at, c.type == dtVCL ? tsVCLDragPending : tsOLEDragPending), c.starts);
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    // The release ended what the press began.
    EXPECT_FALSE(a_->Dragging());
    EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsOLEDragPending, tsVCLDragPending, tsVCLDragging}));
  }
}

// An application's drag manager that takes the drops over its tree and
// hands them on, recording what reached it.
// A drag a press left pending ends with whatever ends the pending state
// (here a menu request): the mouse moving on past the threshold then starts
// none, where the same move without the request does.
TEST_F(TreeDragStart, AMoveStartsNoDragOnceAMenuRequestEndedThePendingOne) {
  PLazyNode row1 = a_->Core().GetFirst()->NextSibling;
  const TTreeRect label = a_->Core().GetDisplayRect(row1, ColumnNone, true);
  const POINT onLabel{static_cast<int>(label.Left + 4), static_cast<int>((label.Top + label.Bottom) / 2)};
  a_->DragMode = dmAutomatic;
  int started = 0;
  a_->OnStartDrag = [&](TBaseLazyTree*, TDragObject*&) { ++started; };
  for (const bool menuRequest : {true, false}) {
    SCOPED_TRACE(menuRequest ? "menu request" : "no menu request");
    started = 0;
    SendMessageW(a_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onLabel.x, onLabel.y));
    ASSERT_TRUE(a_->Core().HasState(tsOLEDragPending));
    if (menuRequest) {
      SendMessageW(a_->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(a_->Handle()), MAKELPARAM(-1, -1));
      EXPECT_FALSE(a_->Core().HasState(tsOLEDragPending));
    }
    const int away = onLabel.x + 4 * GetSystemMetrics(SM_CXDRAG) + 20;
    SendMessageW(a_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away, onLabel.y));
    SendMessageW(a_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(away, onLabel.y));
    EXPECT_EQ(started, menuRequest ? 0 : 1);
    EXPECT_FALSE(a_->Dragging());
  }
}

class TAppDragManager final : public IDropTarget, public ILTDragManager {
 public:
  explicit TAppDragManager(TBaseLazyTree* tree) : tree_(tree) {}
  std::vector<std::string> Calls;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget)
      *out = static_cast<IDropTarget*>(this);
    else if (riid == IID_ILTDragManager)
      *out = static_cast<ILTDragManager*>(this);
    else
      return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG r = --refs_;
    if (!r) delete this;
    return r;
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    Record("enter");
    return tree_->OleDragEnter(data, keys, {pt.x, pt.y}, *effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    Record("over");
    return tree_->OleDragOver(keys, {pt.x, pt.y}, *effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    Record("leave");
    return tree_->OleDragLeave();
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    Record("drop");
    return tree_->OleDrop(data, keys, {pt.x, pt.y}, *effect);
  }
  void STDMETHODCALLTYPE ForceDragLeave() override {}
  IDataObject* STDMETHODCALLTYPE GetDataObject() override { return tree_->CreateDataObject(false); }
  TBaseLazyTree* STDMETHODCALLTYPE GetDragSource() override { return nullptr; }
  BOOL STDMETHODCALLTYPE GetDropTargetHelperSupported() override { return FALSE; }
  BOOL STDMETHODCALLTYPE GetIsDropTarget() override { return FALSE; }

 private:
  void Record(const char* call) {
    if (Calls.empty() || Calls.back() != call) Calls.push_back(call);
  }
  TBaseLazyTree* tree_;
  std::atomic<ULONG> refs_{1};
};

// A drop source that moves the cursor over the target and drops once the
// target has seen the drag.
class TScriptedSource final : public IDropSource {
 public:
  TScriptedSource(POINT over, const std::vector<std::string>& seen) : over_(over), seen_(seen) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *out = this;
      return S_OK;
    }
    return *out = nullptr, E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    if (++calls_ > 500) return DRAGDROP_S_CANCEL;  // never leave the loop running
    SetCursorPos(over_.x + (calls_ & 1), over_.y);
    const bool over = !seen_.empty() && seen_.back() == "over";
    return over && ++overs_ >= 2 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  POINT over_;
  const std::vector<std::string>& seen_;
  int calls_ = 0, overs_ = 0;
};

TEST(TreeDragManagerTest, AnApplicationsDragManagerIsTheWindowsDropTarget) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  auto* form = new TForm(nullptr);
  form->SetBounds(20, 20, 560, 320);
  TLazyStringTree* trees[2];
  for (int i = 0; i < 2; ++i) {
    trees[i] = new TLazyStringTree(form);
    trees[i]->SetBounds(i * 280, 0, 260, 280);
    trees[i]->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& text) {
      text = L"node number " + std::to_wstring(n->Index);
    };
  }
  TLazyStringTree *a = trees[0], *b = trees[1];
  TAppDragManager* manager = nullptr;
  // Supplied before the window exists, as an application does in its form's set-up.
  b->OnCreateDragManager = [&](TBaseLazyTree* sender, ILTDragManager*& out) {
    manager = new TAppDragManager(sender);
    out = manager;
  };
  for (TLazyStringTree* t : trees) {
    t->SetParent(form);
    t->Tree().SetRootNodeCount(3);
  }
  b->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                     bool& accept) { accept = true; };
  int dropped = 0;
  b->OnDragDrop = [&](TBaseLazyTree* sender, TBaseLazyTree*, IDataObject*, const std::vector<CLIPFORMAT>&,
                      TShiftState, POINT, DWORD& effect, TDropMode) {
    ++dropped;
    effect = DROPEFFECT_COPY;
  };
  form->Show();
  Settle();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(b->DragManager(), static_cast<ILTDragManager*>(manager));
  a->SetSelected(a->Core().GetFirst(), true);
  IDataObject* data = a->CreateDataObject(false);
  TScriptedSource source(ScreenOf(b, 40, 20), manager->Calls);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  data->Release();
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  ASSERT_GE(manager->Calls.size(), 3u);
  EXPECT_EQ(manager->Calls.front(), "enter");
  EXPECT_EQ(manager->Calls.back(), "drop");
  EXPECT_EQ(dropped, 1);
  delete form;  // the window is revoked before the manager goes
  OleUninitialize();
}

}  // namespace

namespace {

// Whether the system's drag source helper takes a picture for a data object
// that stores what it is given (Wine has the class, but its
// InitializeFromBitmap answers E_NOTIMPL).
bool SystemHelperTakesPictures(IDataObject* data) {
  IDragSourceHelper* helper = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                              reinterpret_cast<void**>(&helper))))
    return false;
  SHDRAGIMAGE info{};
  info.sizeDragImage = {8, 8};
  HDC screen = GetDC(nullptr);
  info.hbmpDragImage = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  const bool taken = SUCCEEDED(helper->InitializeFromBitmap(&info, data));
  if (!taken) DeleteObject(info.hbmpDragImage);
  helper->Release();
  return taken;
}

TEST_F(TreeDragStart, ThePictureIsTheSystemHelpersWhenItTakesItElseTheTreesOwn) {
  a_->SetSelected(Row(a_, 0), true);
  TBitmap picture(40, 20, pf32bit);
  picture.Canvas()->Brush()->SetColor(clRed);
  RECT all{0, 0, 40, 20};
  FillRect(picture.Canvas()->Handle(), &all, picture.Canvas()->Brush()->Handle());
  IDataObject* probe = a_->CreateDataObject(false);
  const bool systemTakes = SystemHelperTakesPictures(probe);
  probe->Release();
  const TLTDragImageStates own{disHidden, disInDrag, disPrepared}, system{disSystemSupport};
  // A data object that stores nothing makes the helper fail on every
  // system: the tree falls back to its own picture.
  auto* refusing = new TBlockDataObject;
  refusing->Set(RegisterClipboardFormatW(L"Virtual Tree Data"), std::string(8, '\0'));
  IDataObject* trees = a_->CreateDataObject(false);
  struct Case {
    const char* what;
    IDataObject* data;
    TLTDragImageStates expected;
  } cases[] = {
      {"no data object (a column drag)", nullptr, own},
      {"a data object refusing the helper's picture", refusing, own},
      {"the tree's data object", trees, systemTakes ? system : own},
  };
  const POINT at = ScreenOf(b_, 60, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLTDragImage* image = a_->DragImage();
    image->PrepareDrag(&picture, at, {at.x + 20, at.y + 10}, c.data);
    EXPECT_EQ(image->States(), c.expected);
    image->ShowDragImage();
    // Only the own picture is drawn by the tree.
    EXPECT_EQ(image->Visible(), c.expected == own);
    if (c.expected == own) {
      const RECT r = image->GetDragImageRect();
      EXPECT_EQ(r.right - r.left, 40);
      EXPECT_EQ(r.bottom - r.top, 20);
    }
    image->EndDrag();
    EXPECT_TRUE(image->States().Empty());
  }
  trees->Release();
  refusing->Release();
}

}  // namespace

namespace {

int DifferentPixels(TBitmap* x, TBitmap* y) {
  int n = 0;
  for (int row = 0; row < x->Height(); ++row)
    for (int col = 0; col < x->Width(); ++col) n += PixelOf(x, col, row) != PixelOf(y, col, row);
  return n;
}

TEST_F(TreeDragStart, APictureReachingPastTheScreensEdgeGivesTheScreenBackUnderIt) {
  // The form at the top of the screen: its caption and frames are what no
  // window repaints when a drag leaves stale pixels there.
  form_->SetBounds(20, 0, 560, 320);
  // The moved form on the screen (its tree painted there comes after its frame).
  ASSERT_TRUE(WaitForScreenToShow(a_)) << "the screen never showed the moved form";
  const RECT onScreen{20, 0, 220, 120};
  auto before = GrabScreen(onScreen);
  TBitmap picture(100, 80, pf32bit);
  picture.Canvas()->Brush()->SetColor(clRed);
  RECT all{0, 0, 100, 80};
  FillRect(picture.Canvas()->Handle(), &all, picture.Canvas()->Brush()->Handle());
  struct Case {
    const char* what;
    POINT shownAt;  // the picture's top-left corner
    POINT moveBy;   // a move of the mouse after showing it
  } cases[] = {
      {"shown across the top edge", {40, -30}, {0, 0}},
      {"moved across the top edge by strips", {40, 10}, {5, -30}},
      {"moved across the left edge by strips", {30, 10}, {-40, 3}},
      {"jumping across the top edge", {40, 10}, {0, -90}},
  };
  TLTDragImage* image = a_->DragImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT hot{c.shownAt.x + 50, c.shownAt.y + 40};
    image->PrepareDrag(&picture, c.shownAt, hot, nullptr);
    image->ShowDragImage();
    ASSERT_TRUE(image->Visible());
    if (c.moveBy.x || c.moveBy.y) image->DragTo({hot.x + c.moveBy.x, hot.y + c.moveBy.y}, false);
    image->HideDragImage();
    image->EndDrag();
    // Given back: the screen shows what it did before (pixels left behind
    // are never repainted, so this stays apart until the deadline).
    int apart = -1;
    WaitFor([&] { return (apart = DifferentPixels(before.get(), GrabScreen(onScreen).get())) == 0; });
    EXPECT_EQ(apart, 0);
  }
}

}  // namespace
