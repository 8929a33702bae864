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
  // The Size command is the system's own, in the system's words.
  auto text = [](HMENU m) {
    wchar_t buf[256] = {};
    GetMenuStringW(m, SC_SIZE, buf, 256, MF_BYCOMMAND);
    return String(buf);
  };
  HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(plain, nullptr);
  const String system = text(GetSystemMenu(plain, FALSE));
  DestroyWindow(plain);
  EXPECT_FALSE(system.empty());
  EXPECT_EQ(text(menu), system);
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
  // Fonts that follow the system font are not scaled afterwards.
  EXPECT_FALSE(frame->ScalingFlags & sfFont);
  EXPECT_FALSE(plain->ScalingFlags & sfFont);
  EXPECT_TRUE(mono->ScalingFlags & sfFont);
}

namespace {

// The height of "0" in a font of this face and height, measured here.
int ZeroHeight(const String& face, int height) {
  TFont f;
  f.SetName(face);
  f.SetHeight(height);
  return TextExtentIn(&f, L"0").cy;
}

// A frame of the design font with an edit, a label in its own font and a
// label that follows the frame's font, all placed in multiples of `unit`.
struct TScalingFrame {
  TXmFrame* Frame;
  TEdit* Edit;
  TLabel* Own;
  TLabel* Follower;
  TScalingFrame(TWinControl* host, int unit) {
    Frame = new TXmFrame(host);
    Frame->SetParent(host);
    Frame->SetBounds(0, 0, 20 * unit, 10 * unit);
    Edit = new TEdit(Frame);
    Edit->SetParent(Frame);
    Edit->SetBounds(unit, 2 * unit, 8 * unit, 2 * unit);
    Own = new TLabel(Frame);
    Own->SetAutoSize(false);
    Own->SetParent(Frame);
    Own->Font()->SetName(L"Arial");
    Own->Font()->SetHeight(-3 * unit);
    Own->SetBounds(unit, 5 * unit, 6 * unit, 3 * unit);
    Follower = new TLabel(Frame);
    Follower->SetAutoSize(false);
    Follower->SetParent(Frame);
    Follower->SetBounds(10 * unit, 5 * unit, 4 * unit, unit);
  }
};

RECT Bounds(TControl* c) { return c->BoundsRect(); }
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

}  // namespace

// A frame whose text is now half as high as at design time halves its
// extent, its controls' places and sizes and the fonts of its own.
TEST(XmFrame, ScalesItsControlsByTheTextHeightAgainstTheDesign) {
  TTestForm<> host;
  host->SetClientSize(900, 700);
  TXmFrame probe(nullptr);
  const int now = probe.GetTextHeight();
  ASSERT_GT(now, 1);
  const int design = 2 * now;
  TScalingFrame f(host.get(), design);
  const int followerHeight = f.Follower->Font()->Height();
  f.Frame->ReadState({Screen->PixelsPerInch(), design});
  const int u = now;  // one design unit, scaled
  EXPECT_EQ(f.Frame->Width(), 20 * u);
  EXPECT_EQ(f.Frame->Height(), 10 * u);
  EXPECT_TRUE(Bounds(f.Edit) == (RECT{u, 2 * u, 9 * u, 4 * u}));
  EXPECT_TRUE(Bounds(f.Own) == (RECT{u, 5 * u, 7 * u, 8 * u}));
  EXPECT_TRUE(Bounds(f.Follower) == (RECT{10 * u, 5 * u, 14 * u, 6 * u}));
  EXPECT_EQ(f.Own->Font()->Height(), -3 * u);
  EXPECT_EQ(f.Follower->Font()->Height(), followerHeight);  // follows the frame's font
  EXPECT_EQ(f.Frame->PixelsPerInch(), Screen->PixelsPerInch());
  // Scaled once: reading again changes nothing.
  EXPECT_EQ(f.Edit->ScalingFlags, 0);
  f.Frame->ReadState({Screen->PixelsPerInch(), design});
  EXPECT_TRUE(Bounds(f.Edit) == (RECT{u, 2 * u, 9 * u, 4 * u}));
  // What a description of the frame would store now.
  const TXmFrameStoredValues stored = f.Frame->StoredValues();
  EXPECT_EQ(stored.PixelsPerInch, Screen->PixelsPerInch());
  EXPECT_EQ(stored.TextHeight, now);
}

// Designed on another screen: the frame's font takes the screen's pixels
// per inch first, then the controls follow the text height in that font.
TEST(XmFrame, AFrameDesignedOnAnotherScreenTakesThisScreensFontSizeFirst) {
  TTestForm<> host;
  host->SetClientSize(900, 700);
  const int screen = Screen->PixelsPerInch();
  TScalingFrame f(host.get(), 12);
  const int before = f.Frame->Font()->Height();
  const int designText = 7;
  f.Frame->ReadState({2 * screen, designText});
  const int height = MulDiv(before, screen, 2 * screen);
  EXPECT_EQ(f.Frame->Font()->Height(), height);
  const int text = ZeroHeight(f.Frame->Font()->Name(), height);
  ASSERT_NE(text, designText);
  EXPECT_EQ(f.Edit->Left(), MulDiv(12, text, designText));
  EXPECT_EQ(f.Frame->Width(), MulDiv(240, text, designText));
  EXPECT_EQ(f.Frame->PixelsPerInch(), screen);
}

TEST(XmFrame, UnscaledAndInlineFramesKeepTheirLayout) {
  TTestForm<> host;
  host->SetClientSize(900, 700);
  const RECT edit{12, 24, 108, 48};
  {
    // Scaled off: the stored pixels per inch is not even taken.
    TScalingFrame f(host.get(), 12);
    f.Frame->SetScaled(false);
    EXPECT_FALSE(f.Frame->Scaled());
    f.Frame->ReadState({144, 3});
    EXPECT_FALSE(f.Frame->Scaled());
    EXPECT_TRUE(Bounds(f.Edit) == edit);
    f.Frame->SetPixelsPerInch(20);  // below 36: refused
    EXPECT_FALSE(f.Frame->Scaled());
    f.Frame->SetPixelsPerInch(120);
    EXPECT_EQ(f.Frame->PixelsPerInch(), 120);
  }
  {
    TScalingFrame f(host.get(), 12);
    f.Frame->Inline = true;
    f.Frame->ReadState({Screen->PixelsPerInch(), 3});
    EXPECT_TRUE(Bounds(f.Edit) == edit);
    EXPECT_EQ(f.Frame->StoredValues().TextHeight, 0);  // an inline frame stores nothing of its own
    EXPECT_EQ(f.Frame->StoredValues().PixelsPerInch, 0);
  }
  {
    // The design's own text height: nothing to scale, flags cleared.
    TScalingFrame f(host.get(), 12);
    f.Frame->ReadState({Screen->PixelsPerInch(), f.Frame->GetTextHeight()});
    EXPECT_TRUE(Bounds(f.Edit) == edit);
    EXPECT_EQ(f.Edit->ScalingFlags, 0);
    EXPECT_EQ(f.Frame->ScalingFlags, 0);
  }
}

TEST(Cursors, TheHandPointIsTheSystemHand) {
  InstallSystemCursors();
  EXPECT_EQ(Screen->Cursors(crHandPoint), LoadCursorW(nullptr, IDC_HAND));
}
