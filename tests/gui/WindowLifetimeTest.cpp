// One window per control, made when first needed and gone with its control:
// a control asked for its window before its parents have theirs, and a form
// freeing its parts after its window is gone. After each, no window names a
// control that was freed.
#include <gtest/gtest.h>

#include "gui/ControlWindows.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/WindowPlacings.h"

using namespace guitest;

namespace {

// Counts the windows made on this thread while it lives.
class TWindowsMade {
 public:
  TWindowsMade() {
    count_ = 0;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~TWindowsMade() { UnhookWindowsHookEx(hook_); }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) ++count_;
    return CallNextHookEx(nullptr, code, w, l);
  }
  static inline int count_ = 0;
  HHOOK hook_;
};

TPanel* MakePanel(TComponent* owner, TWinControl* parent, TAlign align) {
  auto* p = new TPanel(owner);
  p->SetParent(parent);
  p->SetAlign(align);
  return p;
}

TEST(WinControl, AControlAskedFirstGetsOneWindowWhileItsParentsAreMade) {
  TControlWindowWatch watch;
  auto* form = new TForm(nullptr);
  TPanel* outer = MakePanel(form, form, alClient);
  TPanel* inner = MakePanel(form, outer, alClient);
  // Placing them measured the parents, which made their windows: none now.
  form->DestroyHandle();
  ASSERT_FALSE(form->HandleAllocated());
  ASSERT_FALSE(inner->HandleAllocated());
  // The innermost control asks first: making its parents' windows makes
  // their children's, its own among them.
  HWND h = inner->Handle();
  const std::vector<HWND> made = watch.WindowsLeft();
  EXPECT_EQ(made.size(), 3u);
  for (HWND w : made) {
    TWinControl* c = TWinControl::FindControl(w);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Handle(), w) << "a window names a control that has another one";
  }
  EXPECT_EQ(GetParent(h), outer->Handle());
  EXPECT_EQ(GetParent(outer->Handle()), form->Handle());
  delete form;
  EXPECT_TRUE(watch.WindowsLeft().empty());
  EXPECT_EQ(watch.MessagesToFreedControls(), 0);
}

// A form that destroys its window before it is freed (to keep its placement)
// and then frees a part inside its own destructor, before the base class
// frees the rest, as the main window does.
class TFormFreeingAPart : public TForm {
 public:
  TFormFreeingAPart() : TForm(nullptr) {
    SetBounds(0, 0, 400, 300);
    TPanel* dock = MakePanel(this, this, alBottom);
    dock->SetHeight(120);
    TPanel* panel = MakePanel(this, dock, alClient);
    TPanel* pages = MakePanel(this, panel, alClient);
    // Not owned: freed by hand below, like a frame the form made.
    part_ = MakePanel(nullptr, pages, alClient);
  }
  void BeforeDestruction() override {
    TForm::BeforeDestruction();
    DestroyHandle();
  }
  ~TFormFreeingAPart() override {
    TWindowsMade made;
    delete part_;
    WindowsMadeWhileFreeing = made.Count();
  }
  static inline int WindowsMadeWhileFreeing = -1;

 private:
  TPanel* part_;
};

TEST(WinControl, AFormWhoseWindowIsGoneMakesNoWindowsWhileItIsFreed) {
  TControlWindowWatch watch;
  auto* form = new TFormFreeingAPart;
  form->Show();
  Settle();
  TFormFreeingAPart::WindowsMadeWhileFreeing = -1;
  form->Free();
  EXPECT_EQ(TFormFreeingAPart::WindowsMadeWhileFreeing, 0);
  EXPECT_TRUE(watch.WindowsLeft().empty());
  EXPECT_EQ(watch.MessagesToFreedControls(), 0);
}

// Until it is freed, a form whose window was destroyed makes it again when
// asked (a style change, a form shown again).
TEST(WinControl, AFormNotBeingFreedMakesItsWindowAgain) {
  TControlWindowWatch watch;
  {
    TForm form(nullptr);
    TPanel* panel = MakePanel(&form, &form, alClient);
    form.Show();
    form.DestroyHandle();
    ASSERT_FALSE(panel->HandleAllocated());
    EXPECT_NE(panel->Handle(), nullptr);
    EXPECT_TRUE(form.HandleAllocated());
    EXPECT_EQ(GetParent(panel->Handle()), form.Handle());
  }
  EXPECT_TRUE(watch.WindowsLeft().empty());
}

// A control freed on its own (not by its parent) leaves its parent's tab
// order: moving the focus through a form walks that order into each control.
TEST(WinControl, AControlFreedOnItsOwnLeavesItsParentsTabOrder) {
  TForm form(nullptr);
  TPanel* first = MakePanel(&form, &form, alNone);
  TPanel* freed = MakePanel(&form, &form, alNone);
  TPanel* last = MakePanel(&form, &form, alNone);
  ASSERT_EQ(last->TabOrder(), 2);
  delete freed;
  EXPECT_EQ(first->TabOrder(), 0);
  // (Asserted: the walk below would read the freed control otherwise.)
  ASSERT_EQ(last->TabOrder(), 1);
  std::vector<TWinControl*> order;
  form.GetTabOrderList(order);
  EXPECT_EQ(order, (std::vector<TWinControl*>{first, last}));
}

// A control put into a parent that has a window makes its own there, in its
// place and above its siblings, and is neither hidden nor placed again; one
// that had a window before takes it along to its new parent, in its place
// there.
TEST(WinControl, AControlPutIntoAParentMakesItsWindowThereOnceAndAMovedOneTakesItsWindowAlong) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  TPanel* left = MakePanel(&form, &form, alNone);
  left->SetBounds(0, 0, 200, 300);
  TPanel* right = MakePanel(&form, &form, alNone);
  right->SetBounds(200, 0, 200, 300);
  form.Show();
  Settle();
  ASSERT_TRUE(left->HandleAllocated());

  TPanel* below = MakePanel(&form, left, alNone);
  below->SetBounds(0, 0, 100, 100);
  TWindowPlacings placings;
  auto* panel = new TPanel(&form);
  panel->SetBounds(10, 20, 50, 40);
  panel->SetParent(left);
  ASSERT_TRUE(panel->HandleAllocated());
  HWND h = panel->Handle();
  EXPECT_EQ(GetParent(h), left->Handle());
  EXPECT_EQ(GetWindow(left->Handle(), GW_CHILD), h) << "the new window lies below its sibling";
  EXPECT_EQ(placings.Of(h), 0) << "the new window was hidden, moved or re-parented after it was made";

  panel->SetParent(right);
  EXPECT_EQ(panel->Handle(), h);
  EXPECT_EQ(GetParent(h), right->Handle());
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, right->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 40);
  EXPECT_TRUE(IsWindowVisible(h));
}

}  // namespace
