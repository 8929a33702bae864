#pragma once
// Actions and action lists, and shortcut texts ("Ctrl+O", "Shift+Ctrl+Z").
#include <functional>
#include <vector>

#include "gui/Controls.h"

// A key code in the low byte(s) with modifier bits above it.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut sc, WORD& key, TShiftState& shift);
// "Ctrl+O", "Shift+Ctrl+Z", "F3", "Del"; empty for scNone.
String ShortCutToText(TShortCut sc);
// The inverse of ShortCutToText; scNone for a text it does not know.
TShortCut TextToShortCut(std::wstring_view text);

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  ~TBasicAction() override;
  // Runs OnExecute; false when there is none (or the action is disabled).
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  void RegisterClient(TControl* c);
  void UnregisterClient(TControl* c);
  TNotifyEvent OnExecute, OnUpdate;

 protected:
  void Change();
  std::vector<TControl*> clients_;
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
  String Category;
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
