#include "gui/ActnList.h"

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GuiStrings.h"

namespace {

std::vector<TActionList*>& Lists() {
  static std::vector<TActionList*> v;
  return v;
}

struct TKeyName {
  WORD Key;
  int Str;
};
const TKeyName kKeyNames[] = {
    {VK_BACK, SmkcBkSp}, {VK_TAB, SmkcTab},     {VK_ESCAPE, SmkcEsc},  {VK_RETURN, SmkcEnter},
    {VK_SPACE, SmkcSpace}, {VK_PRIOR, SmkcPgUp}, {VK_NEXT, SmkcPgDn},  {VK_END, SmkcEnd},
    {VK_HOME, SmkcHome}, {VK_LEFT, SmkcLeft},   {VK_UP, SmkcUp},       {VK_RIGHT, SmkcRight},
    {VK_DOWN, SmkcDown}, {VK_INSERT, SmkcIns},  {VK_DELETE, SmkcDel},
};

String KeyName(WORD key) {
  for (const auto& k : kKeyNames)
    if (k.Key == key) return LoadStr(k.Str);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<wchar_t>(key));
  if (key >= VK_F1 && key <= VK_F24) return L"F" + IntToStr(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return L"Num " + IntToStr(key - VK_NUMPAD0);
  switch (key) {
    case VK_ADD: return L"Num +";
    case VK_SUBTRACT: return L"Num -";
    case VK_MULTIPLY: return L"Num *";
    case VK_DIVIDE: return L"Num /";
    case VK_OEM_PLUS: return L"+";
    case VK_OEM_MINUS: return L"-";
    case VK_OEM_COMMA: return L",";
    case VK_OEM_PERIOD: return L".";
  }
  return {};
}

}  // namespace

TShortCut ShortCut(WORD key, TShiftState shift) {
  if (key & 0xFF00) return scNone;
  TShortCut sc = key;
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut sc, WORD& key, TShiftState& shift) {
  key = sc & 0xFF;
  shift = 0;
  if (sc & scShift) shift |= ssShift;
  if (sc & scCtrl) shift |= ssCtrl;
  if (sc & scAlt) shift |= ssAlt;
}

String ShortCutToText(TShortCut sc) {
  String name = KeyName(sc & 0xFF);
  if (name.empty()) return {};
  String s;
  if (sc & scShift) s += LoadStr(SmkcShift);
  if (sc & scCtrl) s += LoadStr(SmkcCtrl);
  if (sc & scAlt) s += LoadStr(SmkcAlt);
  return s + name;
}

TShortCut TextToShortCut(std::wstring_view text) {
  TShortCut mods = 0;
  String rest(text);
  for (;;) {
    bool found = false;
    for (auto [str, bit] : {std::pair{SmkcShift, scShift}, {SmkcCtrl, scCtrl}, {SmkcAlt, scAlt}}) {
      String p = LoadStr(str);
      if (rest.size() > p.size() && CompareText(rest.substr(0, p.size()), p) == 0) {
        mods |= bit;
        rest.erase(0, p.size());
        found = true;
      }
    }
    if (!found) break;
  }
  for (int key = 8; key <= 255; ++key) {
    String n = KeyName(static_cast<WORD>(key));
    if (!n.empty() && SameText(n, rest)) return static_cast<TShortCut>(key | mods);
  }
  return scNone;
}

// ---------------------------------------------------------------------------
TBasicAction::~TBasicAction() {
  for (TControl* c : std::vector<TControl*>(clients_)) c->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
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
}

TAction::TAction(TComponent* owner) : TBasicAction(owner) {
  if (auto* l = dynamic_cast<TActionList*>(owner)) SetActionList(l);
}

TAction::~TAction() { SetActionList(nullptr); }

void TAction::SetActionList(TActionList* list) {
  if (list == list_) return;
  if (list_) list_->RemoveAction(this);
  list_ = list;
  if (list_) list_->AddAction(this);
}

void TAction::NotifyChanged() {
  Change();
  for (auto& h : std::vector<std::pair<int, TNotifyEvent>>(handlers_))
    if (h.second) h.second(this);
}

int TAction::AddChangeHandler(TNotifyEvent handler) {
  handlers_.emplace_back(nextToken_, std::move(handler));
  return nextToken_++;
}

void TAction::RemoveChangeHandler(int token) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == token; }),
                  handlers_.end());
}

void TAction::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  NotifyChanged();
}
void TAction::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  NotifyChanged();
}
void TAction::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  NotifyChanged();
}
void TAction::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  NotifyChanged();
}
void TAction::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (v && GroupIndex > 0 && list_)
    for (int i = 0; i < list_->ActionCount(); ++i) {
      TAction* a = list_->Actions(i);
      if (a != this && a->GroupIndex == GroupIndex) a->SetChecked(false);
    }
  NotifyChanged();
}

bool TAction::Execute() {
  Update();
  if (!enabled_) return false;
  if (AutoCheck) SetChecked(!checked_ || GroupIndex > 0);
  if (list_ && list_->OnExecute) {
    bool handled = false;
    list_->OnExecute(this, handled);
    if (handled) return true;
  }
  return TBasicAction::Execute();
}

bool TAction::Update() {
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
  TShortCut sc = ::ShortCut(key, shift & (ssShift | ssCtrl | ssAlt));
  if (sc == scNone) return false;
  for (TAction* a : std::vector<TAction*>(actions_)) {
    bool match = a->ShortCut() == sc ||
                 std::find(a->SecondaryShortCuts.begin(), a->SecondaryShortCuts.end(), sc) !=
                     a->SecondaryShortCuts.end();
    if (!match) continue;
    a->Update();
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
