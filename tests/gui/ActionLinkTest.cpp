// Action links hear of every property change before the action stores it;
// the application's hint and help seams.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/Forms.h"

namespace {

// Records what the action told it, and the action's value at that moment.
class TRecordingLink : public TActionLink {
 public:
  // One entry per notification, in order of arrival. The test compares the whole vector, so a
  // missing, extra or reordered call fails it.
  std::vector<std::string> Log;
  // The cast is unchecked, so the link may only be set to a TAction, and A() may only be used
  // while one is set.
  TAction* A() { return static_cast<TAction*>(FAction); }
  // Caption() is read during the call. With "Old" stored and "New" coming in, the entry is
  // "caption New was Old"; an action that stored first would give "caption New was New".
  void SetCaption(const String& v) override { Log.push_back("caption " + StringToUtf8(v) + " was " + StringToUtf8(A()->Caption())); }
  void SetChecked(bool v) override { Log.push_back(std::string("checked ") + (v ? "1" : "0")); }
  void SetEnabled(bool v) override { Log.push_back(std::string("enabled ") + (v ? "1" : "0")); }
  void SetVisible(bool v) override { Log.push_back(std::string("visible ") + (v ? "1" : "0")); }
  void SetShortCut(TShortCut v) override { Log.push_back("shortcut " + StringToUtf8(ShortCutToText(v))); }
  void SetHint(const String& v) override { Log.push_back("hint " + StringToUtf8(v)); }
  void SetImageIndex(int v) override { Log.push_back("image " + std::to_string(v)); }
  void SetHelpContext(int v) override { Log.push_back("help " + std::to_string(v)); }
  void SetAutoCheck(bool v) override { Log.push_back(std::string("autocheck ") + (v ? "1" : "0")); }
};

}  // namespace

TEST(ActionLink, TheActionTellsItsLinksBeforeItStoresAValue) {
  TActionList list(nullptr);
  auto* a = new TAction(&list);
  // Set before the link is attached, so it leaves no entry in the log.
  a->SetCaption(L"Old");
  TRecordingLink link;
  link.SetAction(a);
  int changes = 0;
  // The sender is the action, not the link that raises the event.
  link.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, a);
    ++changes;
  };
  a->SetCaption(L"New");
  a->SetCaption(L"New");  // unchanged: nothing
  a->SetChecked(true);
  a->SetEnabled(false);
  a->SetVisible(false);
  a->SetShortCut(ShortCut('K', ssCtrl));
  a->SetHint(L"Tip");
  a->SetImageIndex(3);
  a->SetHelpContext(9);
  a->SetAutoCheck(true);
  EXPECT_EQ(link.Log, (std::vector<std::string>{"caption New was Old", "checked 1", "enabled 0", "visible 0",
                                                "shortcut Ctrl+K", "hint Tip", "image 3", "help 9",
                                                "autocheck 1"}));
  // Ten setter calls follow the link's attachment; the repeated caption is dropped, which leaves
  // nine.
  EXPECT_EQ(changes, 9);
  EXPECT_EQ(a->HelpContext, 9);
  // The library's own test: a TAction supplies every property.
  EXPECT_TRUE(link.IsCaptionLinked() && link.IsHintLinked() && link.IsHelpContextLinked() && link.IsOnExecuteLinked());
  // Freed first, the action leaves the link without it.
  delete a;
  // The link outlives the action here, so the action's destruction has to clear the link's
  // pointer; otherwise the next call would read freed memory.
  EXPECT_EQ(link.Action(), nullptr);
  EXPECT_FALSE(link.IsCaptionLinked());
}

TEST(ActionLink, ExecuteRunsTheActionForItsComponent) {
  TActionList list(nullptr);
  auto* a = new TAction(&list);
  TComponent client(nullptr);
  TComponent* seen = nullptr;
  // ActionComponent is copied inside the handler because it is null again once Execute returns.
  a->OnExecute = [&](TObject*) { seen = a->ActionComponent; };
  TActionLink link;
  link.SetAction(a);
  EXPECT_TRUE(link.Execute(&client));
  EXPECT_EQ(seen, &client);
  EXPECT_EQ(a->ActionComponent, nullptr);  // only while it runs
  // OnExecute as a client's OnClick can be recognised.
  TNotifyEvent onClick = TActionExecuteRef{a};
  // The event matches through the TActionExecuteRef it holds. An unrelated lambda does not match,
  // and neither does a null action.
  EXPECT_TRUE(IsActionExecute(onClick, a));
  EXPECT_FALSE(IsActionExecute([](TObject*) {}, a));
  EXPECT_FALSE(IsActionExecute(onClick, nullptr));
  seen = nullptr;
  onClick(&client);
  EXPECT_EQ(seen, nullptr);  // called directly, without a component
  link.SetAction(nullptr);
  EXPECT_FALSE(link.Execute(&client));
}

TEST(ActionLink, TheHintHookMayVetoOrChangeAHint) {
  TActionList list(nullptr);
  // Declared after the list, so it is destroyed first and leaves its owner. In the reverse order
  // the list would delete an object on the stack.
  TAction a(&list);
  String hint = L"Open";
  EXPECT_TRUE(a.DoHint(hint));
  // canShow arrives true: the "Open" path does not touch it, and DoHint still returns true.
  a.OnHint = [](String& h, bool& canShow) {
    if (h == L"Secret")
      canShow = false;
    else
      h += L"!";
  };
  EXPECT_TRUE(a.DoHint(hint));
  EXPECT_EQ(hint, L"Open!");
  String secret = L"Secret";
  EXPECT_FALSE(a.DoHint(secret));
}

TEST(ApplicationHints, HintAndHelpReachTheirSubscribers) {
  int hints = 0, cancels = 0;
  Application->OnHint = [&](TObject*) { ++hints; };
  Application->OnCancelHint = [&] { ++cancels; };
  Application->SetHint(L"Opens a file");
  Application->SetHint(L"Opens a file");
  EXPECT_EQ(Application->Hint(), L"Opens a file");
  // The second SetHint passes the same text, so it raises no event.
  EXPECT_EQ(hints, 1);
  Application->CancelHint();
  EXPECT_EQ(cancels, 1);
  Application->SetHint(L"");
  // Application outlives this test, and both hooks capture local counters by reference, so they
  // must be removed before the test returns.
  Application->OnHint = nullptr;
  Application->OnCancelHint = nullptr;
  EXPECT_FALSE(Application->HelpContext(5));  // no help system
  std::vector<std::pair<WORD, intptr_t>> asked;
  // The hook's return value becomes the caller's result. HelpContext(5) arrives as the pair
  // HELP_CONTEXT and 5, while HelpCommand hands over its own pair unchanged.
  Application->OnHelp = [&](WORD c, intptr_t d, bool&) {
    asked.emplace_back(c, d);
    return true;
  };
  EXPECT_TRUE(Application->HelpContext(5));
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTEXTPOPUP, 6));
  Application->OnHelp = nullptr;
  EXPECT_EQ(asked, (std::vector<std::pair<WORD, intptr_t>>{{HELP_CONTEXT, 5}, {HELP_CONTEXTPOPUP, 6}}));
}
