/*
 * Implements actions, the lists that group them and the links that tie them to clients. A property
 * setter ignores a value already held; otherwise it tells the links, stores the value and then
 * sends the general change notice. Execution tries the list's handler, then the action's own, then
 * the focused control and its parents. Actions, lists and links hold raw pointers to each other,
 * so destructors undo the registrations. Loops that call out work on copies, because a callback
 * may change the registrations.
 */
#include "gui/ActnList.h"

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GuiStrings.h"

namespace {

std::vector<TActionList*>& Lists() {
  // Never freed: action lists of forms the application owns go when the
  // application does, at exit, after the statics made later than it.
  static auto* v = new std::vector<TActionList*>;
  return *v;
}

}  // namespace

// ---------------------------------------------------------------------------
TBasicAction::~TBasicAction() {
  for (TControl* c : std::vector<TControl*>(clients_)) c->SetAction(nullptr);
  // Links forget the action; their clients drop them on the free notice.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(links_)) l->FAction = nullptr;
  links_.clear();
}

void TBasicAction::RegisterLink(TBasicActionLink* link) {
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TBasicAction::UnregisterLink(TBasicActionLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

bool TBasicAction::Execute() {
  // An own handler settles the matter: the focused control is not asked, and the result is true
  // whatever the handler did.
  if (OnExecute) {
    OnExecute(this);
    return true;
  }
  for (TWinControl* c = TWinControl::FindControl(GetFocus()); c; c = c->Parent())
    if (c->ExecuteAction(this)) return true;
  return false;
}

// The control offers itself and the action decides through HandlesTarget, so a control needs no
// knowledge of particular actions.
bool TControl::ExecuteAction(TBasicAction* action) {
  if (!action || !action->HandlesTarget(this)) return false;
  action->ExecuteTarget(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterClient(TControl* c) {
  if (std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void TBasicAction::UnregisterClient(TControl* c) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

void TBasicAction::Change() {
  for (TControl* c : std::vector<TControl*>(clients_)) c->ActionChanged();
  // An earlier link's handler may remove a later link, so each one is looked up in the live list
  // before it is called.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(links_))
    if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->Change();
}

TAction::TAction(TComponent* owner) : TBasicAction(owner) {
  // An owner that is an action list also becomes the list the action belongs to.
  if (auto* l = dynamic_cast<TActionList*>(owner)) SetActionList(l);
}

// Leaves the list first; the base destructor then detaches clients and links.
TAction::~TAction() { SetActionList(nullptr); }

void TAction::SetActionList(TActionList* list) {
  if (list == list_) return;
  // Leaving the old list before joining the new one keeps the action out of two lists at once.
  if (list_) list_->RemoveAction(this);
  list_ = list;
  if (list_) list_->AddAction(this);
}

void TAction::NotifyChanged() {
  Change();
  // The copy holds the handlers themselves, so one may remove itself while it runs.
  for (auto& h : std::vector<std::pair<int, TNotifyEvent>>(handlers_))
    if (h.second) h.second(this);
}

int TAction::AddChangeHandler(TNotifyEvent handler) {
  // Tokens count up and are not reused: with 1 and 2 handed out and 1 removed, the next is still
  // 3.
  handlers_.emplace_back(nextToken_, std::move(handler));
  return nextToken_++;
}

void TAction::RemoveChangeHandler(int token) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == token; }),
                  handlers_.end());
}

namespace {

// Calls `fn` on every action link of `action` (links may go meanwhile).
template <class Fn>
void ForEachLink(TBasicAction* action, Fn fn) {
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(action->Links())) {
    const auto& now = action->Links();
    if (std::find(now.begin(), now.end(), l) == now.end()) continue;
    // Plain basic links have no property setters and are passed over; they still hear the general
    // Change.
    if (auto* al = dynamic_cast<TActionLink*>(l)) fn(al);
  }
}

}  // namespace

void TAction::SetCaption(const String& v) {
  if (v == caption_) return;
  // While the links run, Caption() still returns the old text: on a change from "Open" to "Close",
  // a link can check whether its client still shows "Open".
  ForEachLink(this, [&](TActionLink* l) { l->SetCaption(v); });
  caption_ = v;
  NotifyChanged();
}
void TAction::SetEnabled(bool v) {
  if (v == enabled_) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetEnabled(v); });
  enabled_ = v;
  NotifyChanged();
}
void TAction::SetVisible(bool v) {
  if (v == visible_) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetVisible(v); });
  visible_ = v;
  NotifyChanged();
}
void TAction::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetShortCut(v); });
  shortCut_ = v;
  NotifyChanged();
}
void TAction::SetChecked(bool v) {
  if (v == checked_) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetChecked(v); });
  checked_ = v;
  // Grouping works only within a list. If A is checked and B of the same group gets checked, B's
  // flag is stored first, then A is unchecked and sends its own notice, and B's notice comes last.
  // The inner call passes false, so it does not walk the group again.
  if (v && GroupIndex > 0 && list_)
    for (int i = 0; i < list_->ActionCount(); ++i) {
      TAction* a = list_->Actions(i);
      if (a != this && a->GroupIndex == GroupIndex) a->SetChecked(false);
    }
  NotifyChanged();
}

void TAction::SetAutoCheck(bool v) {
  if (v == AutoCheck) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetAutoCheck(v); });
  AutoCheck = v;
  NotifyChanged();
}

void TAction::SetImageIndex(int v) {
  if (v == ImageIndex) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetImageIndex(v); });
  ImageIndex = v;
  NotifyChanged();
}

void TAction::SetHint(const String& v) {
  if (v == Hint) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetHint(v); });
  Hint = v;
  NotifyChanged();
}

void TAction::SetHelpContext(int v) {
  if (v == HelpContext) return;
  ForEachLink(this, [&](TActionLink* l) { l->SetHelpContext(v); });
  HelpContext = v;
  NotifyChanged();
}

bool TAction::DoHint(String& hint) {
  // Without a handler the hint is shown unchanged.
  bool canShow = true;
  if (OnHint) OnHint(hint, canShow);
  return canShow;
}

bool TAction::Execute() {
  // OnUpdate may enable or disable the action, so it runs before the test below.
  Update();
  if (!enabled_) return false;
  // An ungrouped action toggles, while a grouped one stays checked. Checked with GroupIndex 0
  // gives false; checked with GroupIndex 2 gives true, which SetChecked ignores as no change.
  if (AutoCheck) SetChecked(!checked_ || GroupIndex > 0);
  // The list's handler can claim the run by setting handled; if it does not, the action's own
  // handling follows. The check mark has already changed by then.
  if (list_ && list_->OnExecute) {
    bool handled = false;
    list_->OnExecute(this, handled);
    if (handled) return true;
  }
  return TBasicAction::Execute();
}

bool TAction::Update() {
  // As in Execute, the list's handler comes first and the action's OnUpdate runs only if it leaves
  // handled false.
  if (list_ && list_->OnUpdate) {
    bool handled = false;
    list_->OnUpdate(this, handled);
    if (handled) return true;
  }
  return TBasicAction::Update();
}

TActionList::TActionList(TComponent* owner) : TComponent(owner) { Lists().push_back(this); }

TActionList::~TActionList() {
  Destroying();
  auto& l = Lists();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // The actions outlive the list with no list set. SetActionList calls back into RemoveAction,
  // which shrinks actions_, hence the copy.
  for (TAction* a : std::vector<TAction*>(actions_)) a->SetActionList(nullptr);
}

void TActionList::AddAction(TAction* a) {
  if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) actions_.push_back(a);
}

void TActionList::RemoveAction(TAction* a) {
  actions_.erase(std::remove(actions_.begin(), actions_.end(), a), actions_.end());
}

bool TActionList::IsShortCut(WORD key, TShiftState shift) {
  if (!State) return false;
  // Other shift bits are masked out so that they cannot spoil the comparison.
  TShortCut sc = ::ShortCut(key, shift & (ssShift | ssCtrl | ssAlt));
  if (sc == scNone) return false;
  for (TAction* a : std::vector<TAction*>(actions_)) {
    bool match = a->ShortCut() == sc ||
                 std::find(a->SecondaryShortCuts.begin(), a->SecondaryShortCuts.end(), sc) !=
                     a->SecondaryShortCuts.end();
    if (!match) continue;
    a->Update();
    // The first match decides: if it is disabled or hidden, the search ends, even if a later
    // action has the same combination.
    if (!a->Enabled() || !a->Visible()) return false;
    a->Execute();
    return true;
  }
  return false;
}

void TActionList::UpdateActions() {
  if (!State) return;
  for (TAction* a : std::vector<TAction*>(actions_)) a->Update();
}

const std::vector<TActionList*>& TActionList::All() { return Lists(); }

// ---------------------------------------------------------------------------
TBasicActionLink::~TBasicActionLink() {
  // An action that dies first has set FAction to null, so a link may outlive its action.
  if (FAction) FAction->UnregisterLink(this);
}

void TBasicActionLink::SetAction(TBasicAction* action) {
  if (action == FAction) return;
  if (FAction) FAction->UnregisterLink(this);
  FAction = action;
  if (FAction) FAction->RegisterLink(this);
}

bool TBasicActionLink::Execute(TComponent* component) {
  if (!FAction) return false;
  FAction->ActionComponent = component;
  // Clears the component on each way out, exceptions included. It keeps its own action pointer,
  // because a handler may give the link another action during the run.
  struct TReset {
    TBasicAction* a;
    ~TReset() { a->ActionComponent = nullptr; }
  } reset{FAction};
  return FAction->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(FAction);
}

bool IsActionExecute(const TNotifyEvent& event, const TBasicAction* action) {
  // target() finds the reference only if the event holds exactly this type; a lambda that calls
  // the same action does not count.
  const auto* ref = event.target<TActionExecuteRef>();
  return ref && action && ref->Action == action;
}

// The cast also fails for a null action, so an unconnected link counts as not linked.
bool TActionLink::IsCaptionLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsCheckedLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsHelpContextLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsShortCutLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
bool TActionLink::IsAutoCheckLinked() { return dynamic_cast<TAction*>(FAction) != nullptr; }
// OnExecute belongs to the basic action, so no TAction is needed here.
bool TActionLink::IsOnExecuteLinked() { return FAction != nullptr; }
