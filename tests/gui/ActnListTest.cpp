/*
 * Checks actions from the shortcut text up to the control that finally carries them out. An action
 * is started by a key, a button click or a direct Execute, and runs its own OnExecute or, lacking
 * one, is offered to the focused control. State flows the other way: idle time runs OnUpdate, and
 * what that changes on the action reaches the linked button. The window tests show the form first,
 * since keys and focus need live windows, and the edit actions also share the system clipboard.
 */
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/StdActns.h"
#include "gui/StdCtrls.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

TEST(ShortCut, TextsAndTheirInverse) {
  struct Case {
    WORD Key;
    TShiftState Shift;
    const wchar_t* Text;
  };
  // Modifiers are written in a fixed order, Shift, Ctrl, Alt, however the flags are combined:
  // ssCtrl | ssShift with Z reads "Shift+Ctrl+Z".
  const Case cases[] = {
      {'O', ssCtrl, L"Ctrl+O"},         {'Z', ssCtrl | ssShift, L"Shift+Ctrl+Z"},
      {VK_F3, 0, L"F3"},                {VK_DELETE, 0, L"Del"},
      {VK_INSERT, ssShift, L"Shift+Ins"}, {VK_NEXT, ssCtrl | ssAlt, L"Ctrl+Alt+PgDn"},
      {'0', ssAlt, L"Alt+0"},           {VK_RETURN, 0, L"Enter"},
  };
  for (const Case& c : cases) {
    TShortCut sc = ShortCut(c.Key, c.Shift);
    EXPECT_EQ(ShortCutToText(sc), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), sc) << c.Text;
  }
  EXPECT_EQ(ShortCutToText(scNone), L"");
  // An unknown key name voids the whole text, even though its Ctrl prefix is valid.
  EXPECT_EQ(TextToShortCut(L"Ctrl+Nonsense"), scNone);
  EXPECT_EQ(TextToShortCut(L"ctrl+o"), ShortCut('O', ssCtrl));
}

TEST(Action, ShortcutOfTheFocusedFormRunsTheActionThroughTheMessageLoop) {
  TTestForm<> f;
  auto* list = new TActionList(f.get());
  auto* save = new TAction(list);
  save->SetShortCut(ShortCut('S', ssCtrl));
  int runs = 0;
  save->OnExecute = [&](TObject*) { ++runs; };
  auto* edit = new TEdit(f.get());
  edit->SetParent(f.get());
  f->Show();
  // The key is addressed to the edit, not the form, yet the form's action list has to pick it up.
  PostKey(edit->Handle(), 'S', ssCtrl);
  EXPECT_EQ(runs, 1);
  PostKey(edit->Handle(), 'S');  // without Ctrl: plain typing
  EXPECT_EQ(runs, 1);
  save->SetEnabled(false);
  PostKey(edit->Handle(), 'S', ssCtrl);
  EXPECT_EQ(runs, 1);
}

TEST(Action, UpdatesRunWhenTheApplicationIsIdleAndReachLinkedControls) {
  TTestForm<> f;
  auto* list = new TActionList(f.get());
  auto* act = new TAction(list);
  act->SetCaption(L"&Paste");
  bool canPaste = false;
  act->OnUpdate = [&](TObject*) { act->SetEnabled(canPaste); };
  int runs = 0;
  act->OnExecute = [&](TObject*) { ++runs; };
  auto* button = new TButton(f.get());
  button->SetParent(f.get());
  button->SetAction(act);
  EXPECT_EQ(button->Caption(), L"&Paste");
  f->Show();
  EXPECT_TRUE(Application->DoIdle());
  EXPECT_FALSE(button->Enabled());
  // Changing the variable alone does nothing; the button follows only after the next idle pass
  // runs OnUpdate.
  canPaste = true;
  Application->DoIdle();
  EXPECT_TRUE(button->Enabled());
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(runs, 1);
}

TEST(Action, CheckingOneOfAGroupUnchecksTheOthers) {
  TActionList list(nullptr);
  TAction* a[3];
  for (auto*& x : a) {
    x = new TAction(&list);
    x->GroupIndex = 1;
    x->AutoCheck = true;
    x->OnExecute = [](TObject*) {};
  }
  a[0]->SetChecked(true);
  a[2]->Execute();
  EXPECT_FALSE(a[0]->Checked());
  EXPECT_TRUE(a[2]->Checked());
  a[2]->Execute();  // a checked group member stays checked
  EXPECT_TRUE(a[2]->Checked());
  int notified = 0;
  // The token identifies this handler for removal, so the change to "x" is counted and the one to
  // "y" is not.
  int token = a[1]->AddChangeHandler([&](TObject*) { ++notified; });
  a[1]->SetCaption(L"x");
  a[1]->RemoveChangeHandler(token);
  a[1]->SetCaption(L"y");
  EXPECT_EQ(notified, 1);
}

// An action without a handler of its own goes to the focused control: the
// edit actions act on an edit control; a control that does not take them
// leaves them unrun.
TEST(Action, EditActionsActOnTheFocusedEditControl) {
  TTestForm<> f;
  auto* edit = new TEdit(f.get());
  edit->SetParent(f.get());
  auto* other = new TButton(f.get());
  other->SetParent(f.get());
  other->SetTop(40);
  f->Show();
  edit->SetText(L"hello world");
  edit->SetFocus();
  Settle();
  TEditSelectAll selectAll(f.get());
  EXPECT_TRUE(selectAll.Execute());
  EXPECT_EQ(edit->SelLength(), 11);
  // Cut needs the selection made by the step before, and Paste needs the text Cut put on the
  // clipboard, so these steps depend on their order.
  TEditCut cut(f.get());
  EXPECT_TRUE(cut.Execute());
  EXPECT_EQ(edit->GetText(), L"");
  TEditPaste paste(f.get());
  EXPECT_TRUE(paste.Execute());
  EXPECT_EQ(edit->GetText(), L"hello world");
  edit->SetSelStart(0);
  // Six characters take in "hello" and the space after it, which leaves "world".
  edit->SetSelLength(6);
  TEditDelete del(f.get());
  EXPECT_TRUE(del.Execute());
  EXPECT_EQ(edit->GetText(), L"world");
  TEditCopy copy(f.get());
  other->SetFocus();
  Settle();
  EXPECT_FALSE(copy.Execute());
  // A handler of the action's own runs instead.
  bool ran = false;
  // The focus is still on the button that refused the copy, so success can only come from this
  // handler.
  copy.OnExecute = [&](TObject*) { ran = true; };
  EXPECT_TRUE(copy.Execute());
  EXPECT_TRUE(ran);
}
