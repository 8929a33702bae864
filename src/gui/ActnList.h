#pragma once
// Actions and action lists, and shortcut texts ("Ctrl+O", "Shift+Ctrl+Z").
#include <functional>
#include <vector>

#include "gui/Controls.h"
#include "gui/ShortCuts.h"

class TBasicActionLink;

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  ~TBasicAction() override;
  // Runs OnExecute; without one the focused control (then its parents)
  // may run the action (ExecuteAction); false when nothing ran it (or the
  // action is disabled).
  virtual bool Execute();
  // Actions that act on a kind of control: whether `target` is one, and
  // the action done on it.
  virtual bool HandlesTarget(TObject* target) { return false; }
  virtual void ExecuteTarget(TObject* target) {}
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  void RegisterClient(TControl* c);
  void UnregisterClient(TControl* c);
  TNotifyEvent OnExecute, OnUpdate;
  // The component that asked the action to run (set by action links).
  TComponent* ActionComponent = nullptr;

  // Action links of clients (toolbar items); they hear of every change.
  void RegisterLink(TBasicActionLink* link);
  void UnregisterLink(TBasicActionLink* link);
  const std::vector<TBasicActionLink*>& Links() const { return links_; }

 protected:
  void Change();
  std::vector<TControl*> clients_;
  std::vector<TBasicActionLink*> links_;
};

class TActionList;

class TAction : public TBasicAction {
 public:
  explicit TAction(TComponent* owner);
  ~TAction() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  // Checking an action of a group (GroupIndex > 0) unchecks the others.
  int GroupIndex = 0;
  bool AutoCheck = false;
  int ImageIndex = -1;
  String Hint;
  int HelpContext = 0;
  String Category;
  // Setters that also tell the action links (the fields above stay for
  // plain initialisation before any link exists).
  void SetAutoCheck(bool v);
  void SetImageIndex(int v);
  void SetHint(const String& v);
  void SetHelpContext(int v);
  // May veto or change a hint about to be shown for a client.
  std::function<void(String& hint, bool& canShow)> OnHint;
  // OnHint's answer: false when the hint must not be shown.
  virtual bool DoHint(String& hint);
  // Further key combinations that run the action.
  std::vector<TShortCut> SecondaryShortCuts;

  TActionList* ActionList() const { return list_; }
  void SetActionList(TActionList* list);
  bool Execute() override;
  bool Update() override;
  // Observers of property changes (menus, toolbar items); returns a token
  // for RemoveChangeHandler.
  int AddChangeHandler(TNotifyEvent handler);
  void RemoveChangeHandler(int token);

 private:
  void NotifyChanged();
  String caption_;
  bool enabled_ = true, checked_ = false, visible_ = true;
  TShortCut shortCut_ = scNone;
  TActionList* list_ = nullptr;
  std::vector<std::pair<int, TNotifyEvent>> handlers_;
  int nextToken_ = 1;
};

using TActionEvent = std::function<void(TBasicAction*, bool& handled)>;

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* owner);
  ~TActionList() override;
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int i) const { return actions_.at(i); }
  void AddAction(TAction* a);
  void RemoveAction(TAction* a);
  // Runs the action of a key combination; true when one ran.
  bool IsShortCut(WORD key, TShiftState shift);
  // Updates every action (the idle loop calls this).
  void UpdateActions();
  bool State = true;  // false suspends updates and shortcuts
  TActionEvent OnExecute, OnUpdate;

  // Every action list alive (for idle updates and shortcut dispatch).
  static const std::vector<TActionList*>& All();

 private:
  std::vector<TAction*> actions_;
};

// ---------------------------------------------------------------------------
// Action links: a client's connection to an action. The action tells every
// link of each property change before it stores the new value, so a link can
// compare the client's value with the old one (a property is "linked" while
// the client still shows what the action gave it).
class TBasicActionLink : public TObject {
 public:
  TBasicActionLink() = default;
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* action);
  // Runs the action on behalf of `component`; false when it did not run.
  virtual bool Execute(TComponent* component = nullptr);
  virtual bool Update();
  // The client whose properties the link keeps (called once, right after
  // construction).
  virtual void AssignClient(TObject* client) {}
  // Fired with the action when any of its properties changed.
  TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  virtual void Change();
  TBasicAction* FAction = nullptr;
};

// OnExecute of an action as a client's OnClick: a client whose OnClick holds
// this for its action runs "the action's own handler" (std::function cannot
// be compared, this can).
struct TActionExecuteRef {
  TBasicAction* Action;
  void operator()(TObject* sender) const {
    if (Action && Action->OnExecute) Action->OnExecute(sender);
  }
};
// True when `event` is the OnExecute of `action`.
bool IsActionExecute(const TNotifyEvent& event, const TBasicAction* action);

class TActionLink : public TBasicActionLink {
 public:
  // The library's own test: the action supplies the property (a TAction
  // does). Clients add the comparison with their current value.
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual bool IsAutoCheckLinked();
  virtual bool IsOnExecuteLinked();
  // A property of the action changes to this value.
  virtual void SetAutoCheck(bool value) {}
  virtual void SetCaption(const String& value) {}
  virtual void SetChecked(bool value) {}
  virtual void SetEnabled(bool value) {}
  virtual void SetHelpContext(int value) {}
  virtual void SetHint(const String& value) {}
  virtual void SetImageIndex(int value) {}
  virtual void SetShortCut(TShortCut value) {}
  virtual void SetVisible(bool value) {}
  virtual void SetOnExecute(const TNotifyEvent& value) {}
};
