#include <gtest/gtest.h>

#include <utility>

#include "foundation/XmForms.h"
#include "gui/GuiTestUtil.h"
#include "gui/StdCtrls.h"

using namespace guitest;

namespace {

struct PlacementFixture : ::testing::Test {
  TMemoryPlacementStore Store;
  TPlacementStore* Old = nullptr;
  void SetUp() override { Old = SetPlacementStore(&Store); }
  void TearDown() override { SetPlacementStore(Old); }
};

std::unique_ptr<TXmForm> MakeForm(const String& name, TFormBorderStyle border = bsSizeable) {
  auto f = std::make_unique<TXmForm>(Application);
  f->SetName(name);
  f->SetBorderStyle(border);
  f->SetBounds(100, 80, 300, 200);
  f->AfterConstruction();
  return f;
}

}  // namespace

TEST_F(PlacementFixture, PlacementIsSavedOnCloseAndRestoredAtTheFirstShowing) {
  {
    auto f = MakeForm(L"FormSaved");
    f->SavePosition = true;
    f->Show();
    f->SetBounds(120, 90, 350, 250);
    f->Close();
  }
  EXPECT_EQ(Store.ReadInt64(L"\\Position\\FormSaved", L"Left"), 120);
  EXPECT_EQ(Store.ReadInt64(L"\\Position\\FormSaved", L"Width"), 350);
  EXPECT_EQ(Store.ReadInt64(L"\\Position\\FormSaved", L"WindowState"), 1);
  auto g = MakeForm(L"FormSaved");
  g->SavePosition = true;
  g->Show();
  EXPECT_EQ(g->Left(), 120);
  EXPECT_EQ(g->Top(), 90);
  EXPECT_EQ(g->Width(), 350);
  EXPECT_EQ(g->Height(), 250);
  // Hidden and shown again: no second restore.
  g->Hide();
  Store.WriteInt64(L"\\Position\\FormSaved", L"Left", 10);
  g->Show();
  EXPECT_EQ(g->Left(), 120);
}

TEST_F(PlacementFixture, AFixedDialogRestoresOnlyItsPosition) {
  Store.WriteInt64(L"\\Position\\FixedDialog", L"Left", 50);
  Store.WriteInt64(L"\\Position\\FixedDialog", L"Top", 60);
  Store.WriteInt64(L"\\Position\\FixedDialog", L"Width", 900);
  Store.WriteInt64(L"\\Position\\FixedDialog", L"Height", 900);
  auto f = MakeForm(L"FixedDialog", bsDialog);
  f->Show();
  EXPECT_EQ(f->Left(), 50);
  EXPECT_EQ(f->Top(), 60);
  EXPECT_EQ(f->Width(), 300);
  EXPECT_EQ(f->Height(), 200);
}

TEST_F(PlacementFixture, BadStoredValuesAreIgnoredOneStepAtATime) {
  struct Case {
    const wchar_t* Name;
    const wchar_t* Left;
    const wchar_t* State;
    int ExpectedLeft;
    TWindowState ExpectedState;
  };
  const Case cases[] = {
      {L"BadLeft", L"twelve", L"3", 100, wsMaximized},     // size step skipped, state still read
      {L"HugeLeft", L"4294967296", L"1", 100, wsNormal},   // out of the 32-bit range
      {L"BadState", L"40", L"x", 40, wsNormal},
  };
  for (const Case& c : cases) {
    String path = String(L"\\Position\\") + c.Name;
    Store.WriteText(path, L"Left", c.Left);
    Store.WriteInt64(path, L"Top", 70);
    Store.WriteInt64(path, L"Width", 300);
    Store.WriteInt64(path, L"Height", 200);
    Store.WriteText(path, L"WindowState", c.State);
    auto f = MakeForm(c.Name);
    f->Show();
    Settle();
    EXPECT_EQ(f->WindowState(), c.ExpectedState) << c.Name;
    if (c.ExpectedState == wsNormal) {
      EXPECT_EQ(f->Left(), c.ExpectedLeft) << c.Name;
    }
  }
}

TEST_F(PlacementFixture, MinimisedStateFollowsNeverSaveMinimizedWindowState) {
  struct Case {
    bool Never;
    bool MaximisedFirst;
    int64_t Stored;
  };
  for (Case c : {Case{false, false, 2}, Case{true, false, 1}, Case{true, true, 3}}) {
    auto f = MakeForm(L"MinForm");
    f->SavePosition = true;
    f->NeverSaveMinimizedWindowState = c.Never;
    f->Show();
    if (c.MaximisedFirst) f->SetWindowState(wsMaximized);
    f->SetWindowState(wsMinimized);
    Settle();
    f->Close();
    EXPECT_EQ(Store.ReadInt64(L"\\Position\\MinForm", L"WindowState"), c.Stored) << c.Never << c.MaximisedFirst;
  }
  // Shown again with the minimised state stored and the option set: normal.
  Store.WriteInt64(L"\\Position\\MinForm", L"WindowState", 2);
  auto f = MakeForm(L"MinForm");
  f->NeverSaveMinimizedWindowState = true;
  f->Show();
  Settle();
  EXPECT_EQ(f->WindowState(), wsNormal);
}

TEST_F(PlacementFixture, WithoutSavePositionTheStoredPlacementIsRemoved) {
  Store.WriteInt64(L"\\Position\\Forgetful", L"Left", 1);
  auto f = MakeForm(L"Forgetful");
  f->Show();
  f->Hide();
  EXPECT_FALSE(Store.KeyExists(L"\\Position\\Forgetful"));
  Store.Failing = true;  // a broken store never stops the form
  f->Show();
  f->Close();
  Store.Failing = false;
}

// "\Position\" alone is the key above every form's placement: neither a form
// without a name nor one that never showed may touch what is stored.
TEST_F(PlacementFixture, OnlyAShownFormWithANameStoresOrRemovesAPlacement) {
  Store.WriteInt64(L"\\Position\\FormMain", L"Width", 1200);
  {
    auto nameless = MakeForm(L"");
    nameless->Show();
    nameless->SetBounds(10, 10, 200, 100);
    nameless->Close();
  }
  {
    auto neverShown = MakeForm(L"FormMain");
    neverShown->SavePosition = true;
    neverShown->Handle();
  }
  ASSERT_TRUE(Store.KeyExists(L"\\Position\\FormMain"));
  EXPECT_EQ(Store.ReadInt64(L"\\Position\\FormMain", L"Width"), 1200);
  EXPECT_FALSE(Store.KeyExists(L"\\Position\\"));
}

TEST(XmForm, ResizableDialogHasASizingFrameAndASizeCommand) {
  auto f = std::make_unique<TXmForm>(Application);
  f->SetResizableDialog(true);
  f->AfterConstruction();
  HWND h = f->Handle();
  LONG style = GetWindowLongW(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & DS_MODALFRAME);
  HMENU menu = GetSystemMenu(h, FALSE);
  ASSERT_NE(menu, nullptr);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  std::vector<UINT> expected{SC_MOVE, SC_SIZE, 0, SC_CLOSE};
  EXPECT_EQ(ids, expected);
}

TEST(XmForm, ChildrenTakeTheSystemFontByTheirOwnFont) {
  auto f = std::make_unique<TXmForm>(Application);
  auto* plain = new TLabel(f.get());
  plain->SetParent(f.get());
  auto* bold = new TLabel(f.get());
  bold->SetParent(f.get());
  bold->Font()->SetName(L"MS Sans Serif");
  bold->Font()->SetSize(8);
  bold->Font()->SetStyle(fsBold);
  auto* mono = new TLabel(f.get());
  mono->SetParent(f.get());
  mono->Font()->SetName(L"Courier New");
  f->AfterConstruction();
  TFont* icon = Screen->IconFont();
  EXPECT_TRUE(f->Font()->SameAs(*icon));
  EXPECT_EQ(plain->Font()->Name(), icon->Name());
  EXPECT_EQ(bold->Font()->Name(), icon->Name());
  EXPECT_EQ(bold->Font()->Style(), static_cast<TFontStyles>(fsBold));
  EXPECT_EQ(mono->Font()->Name(), L"Courier New");
  // A later system font change reaches the bold label and keeps it bold.
  bold->Font()->SetName(L"Arial");
  f->Perform(CM_SYSFONTCHANGED);
  EXPECT_EQ(bold->Font()->Name(), Screen->IconFont()->Name());
  EXPECT_EQ(bold->Font()->Style(), static_cast<TFontStyles>(fsBold));
  EXPECT_EQ(mono->Font()->Name(), L"Courier New");
}

namespace {

// A label whose memory the next one made takes again (one slot, never given
// back): a list that still names a freed label then names the new one.
class TReusedLabel : public TLabel {
 public:
  using TLabel::TLabel;
  static void* operator new(size_t size) {
    if (slot_ && size <= slotSize_) return std::exchange(slot_, nullptr);
    return ::operator new(size);
  }
  static void operator delete(void* p, size_t size) {
    slot_ = p;
    slotSize_ = size;
  }

 private:
  static inline void* slot_ = nullptr;
  static inline size_t slotSize_ = 0;
};

}  // namespace

TEST(XmForm, AChildThatLeavesTheFormNoLongerFollowsItsSystemFont) {
  struct Case {
    const char* What;
    bool Freed;  // else moved to another form
  };
  for (const Case& c : {Case{"freed", true}, Case{"moved", false}}) {
    SCOPED_TRACE(c.What);
    auto f = std::make_unique<TXmForm>(Application);
    TTestForm<> other;
    TLabel* child = new TReusedLabel(f.get());
    child->SetParent(f.get());
    f->AfterConstruction();
    ASSERT_EQ(child->Font()->Name(), Screen->IconFont()->Name());
    if (c.Freed) {
      const void* at = child;
      delete child;
      child = new TReusedLabel(other.get());
      ASSERT_EQ(static_cast<const void*>(child), at);
    }
    child->SetParent(other.get());
    child->Font()->SetName(L"Courier New");
    f->Perform(CM_SYSFONTCHANGED);
    EXPECT_EQ(child->Font()->Name(), L"Courier New");
  }
}

TEST(XmFrame, TakesTheSystemFontLikeAForm) {
  TTestForm<> host;
  auto* frame = new TXmFrame(host.get());
  frame->SetParent(host.get());
  auto* plain = new TLabel(host.get());
  plain->SetParent(frame);
  auto* mono = new TLabel(host.get());
  mono->SetParent(frame);
  mono->Font()->SetName(L"Courier New");
  frame->AfterConstruction();
  EXPECT_TRUE(frame->Font()->SameAs(*Screen->IconFont()));
  EXPECT_EQ(plain->Font()->Name(), Screen->IconFont()->Name());
  EXPECT_EQ(mono->Font()->Name(), L"Courier New");
  EXPECT_EQ(frame->PixelsPerInch(), Screen->PixelsPerInch());
  EXPECT_GT(frame->GetTextHeight(), 0);
  frame->SetScaled(false);
  EXPECT_FALSE(frame->Scaled());
}

TEST(Cursors, TheHandPointIsTheSystemHand) {
  InstallSystemCursors();
  EXPECT_EQ(Screen->Cursors(crHandPoint), LoadCursorW(nullptr, IDC_HAND));
}
