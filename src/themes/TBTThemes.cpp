// The registry of theme classes, the nexus that holds the active theme, the
// switcher component, the queries every themed part uses, and the start-up
// of the theme unit.
#include "themes/TBTThemes.h"

#include <algorithm>

#include "gui/Forms.h"
#include "themes/ThemesStrings.h"
#include "themes/TBTUtils.h"
#include "toolbar/TBView.h"

TTBTTheme* ActiveTheme = nullptr;
TTBTNexus* Nexus = nullptr;

TItemSizeMetrics TTBTTheme::ItemSizeMetrics() {
  TItemSizeMetrics m;
  m.SplitBtnArrowWidth = SplitBtnArrowWidth();
  m.DropdownArrowWidth = DropdownArrowWidth();
  m.MenuImageTextSpace = MenuImageTextSpace();
  m.MenuLeftCaptionMargin = MenuLeftCaptionMargin();
  m.MenuRightCaptionMargin = MenuRightCaptionMargin();
  GetMargins(midMenuItem, m.MenuMargins);
  return m;
}

// ---------------------------------------------------------------------------
// Registry.

namespace {

std::vector<TThemeInfo>& Registry() {
  static std::vector<TThemeInfo> registry;
  return registry;
}

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool SameAsciiText(const String& a, const String& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// FindTheme cuts its key the same way, so a 300-character name still finds its entry, and two
// names that agree in their first 255 characters count as the same theme.
String RegisteredName(const String& name) { return name.substr(0, 255); }

int g_switchers = 0;
int g_themesStarted = 0;

}  // namespace

void RegisterTheme(const String& name, TTBTThemeClass themeClass) {
  if (name.empty() || !themeClass) throw Exception(LoadStr(SCannotRegisterTheme));
  if (FindTheme(name) >= 0) throw Exception(Format(LoadStr(SThemeAlreadyRegistered), {name}));
  Registry().push_back(TThemeInfo{RegisteredName(name), themeClass, nullptr, 0});
}

int FindTheme(const String& name) {
  const String key = RegisteredName(name);
  const auto& r = Registry();
  for (size_t i = 0; i < r.size(); ++i)
    if (SameAsciiText(r[i].Name, key)) return static_cast<int>(i);
  return -1;
}

bool IsThemeAvailable(const String& name) { return FindTheme(name) >= 0; }

void GetAvailableThemes(TStringList* list) {
  KOV_ASSERT(list != nullptr);
  for (const TThemeInfo& info : Registry()) list->Add(info.Name);
}

// Throws for an unregistered name. The count goes up only after the instance exists, so a theme
// constructor that throws leaves the entry unused with a count of 0.
TTBTTheme* AcquireTheme(const String& name) {
  const int index = FindTheme(name);
  if (index < 0) throw Exception(Format(LoadStr(SUnknownTheme), {name}));
  TThemeInfo& info = Registry()[static_cast<size_t>(index)];
  if (info.RefCount == 0) {
    KOV_ASSERT(info.ThemeInstance == nullptr);
    info.ThemeInstance = info.ThemeClass(info.Name);
    // A new theme gets one MSG_SYSCHANGE before its first user sees it: WParam is 1 when the
    // application is active, and 0 when it is not or when there is no Application.
    TMessage m{MSG_SYSCHANGE, static_cast<WPARAM>(Application && Application->Active() ? 1 : 0), 0, 0};
    DispatchTo(info.ThemeInstance, m);
  }
  ++info.RefCount;
  return info.ThemeInstance;
}

// While other users remain, the caller's pointer is left as it was, so the caller must stop using
// it by itself. With a count of 2, the first call leaves 1 and the pointer; the second frees the
// instance and clears the pointer.
void ReleaseTheme(TTBTTheme*& theme) {
  for (TThemeInfo& info : Registry()) {
    // Entries without an instance hold nullptr, so a null theme would match one of them; it is
    // skipped here and ends in the exception below.
    if (!theme || info.ThemeInstance != theme) continue;
    if (info.RefCount <= 0) throw Exception(Format(LoadStr(SCannotReleaseNamedTheme), {info.Name}));
    if (--info.RefCount == 0) {
      delete info.ThemeInstance;
      info.ThemeInstance = nullptr;
      theme = nullptr;
    }
    return;
  }
  throw Exception(LoadStr(SCannotReleaseTheme));
}

// Counts are ignored: whatever AcquireTheme handed out dangles afterwards, and a later
// ReleaseTheme of it finds no entry and throws. Users have to release their themes first.
void ClearThemeRegistry() {
  for (TThemeInfo& info : Registry()) delete info.ThemeInstance;
  Registry().clear();
}

// ---------------------------------------------------------------------------
// Nexus and active theme.

TTBTNexus::TTBTNexus(const String& defaultTheme) {
  ActiveTheme = AcquireTheme(defaultTheme);
  AddSystemChangeNotification(this);
}

TTBTNexus::~TTBTNexus() {
  RemoveSystemChangeNotification(this);
  if (ActiveTheme) ReleaseTheme(ActiveTheme);
}

String TTBTNexus::GetTheme() const { return ActiveTheme ? ActiveTheme->Name() : String(); }

// The name is checked first, so an unknown one leaves the current theme in place. Releasing before
// acquiring gives a fresh instance for the same name only if nobody else holds it. The three
// phases go out after the switch, so handlers of phase 1 already see the new ActiveTheme.
void TTBTNexus::SetTheme(const String& themeName) {
  if (!IsThemeAvailable(themeName)) return;
  if (ActiveTheme) ReleaseTheme(ActiveTheme);
  ActiveTheme = AcquireTheme(themeName);
  for (WPARAM phase = 1; phase <= 3; ++phase) Broadcast(MSG_THEMECHANGE, phase, 1);
}

void TTBTNexus::AddNotifie(TObject* object) {
  if (std::find(notifies_.begin(), notifies_.end(), object) == notifies_.end()) notifies_.push_back(object);
}

void TTBTNexus::RemoveNotifie(TObject* object) {
  auto it = std::find(notifies_.begin(), notifies_.end(), object);
  if (it != notifies_.end()) notifies_.erase(it);
}

void TTBTNexus::Broadcast(UINT msg, WPARAM wp, LPARAM lp) {
  // Handlers may add or remove notifiees. The copy keeps the loop valid, the lookup skips an
  // object removed meanwhile, which may be destroyed, and one added meanwhile waits for the next
  // broadcast.
  const std::vector<TObject*> targets = notifies_;
  for (TObject* o : targets) {
    if (std::find(notifies_.begin(), notifies_.end(), o) == notifies_.end()) continue;
    TMessage m{msg, wp, lp, 0};
    DispatchTo(o, m);
  }
}

void TTBTNexus::Dispatch(TMessage& message) {
  if (message.Msg == MSG_SYSCHANGE) Broadcast(MSG_THEMECHANGE, message.WParam, 0);
}

void SetActiveTheme(const String& name) {
  if (Nexus) Nexus->SetTheme(name);
}

String ActiveThemeName() { return Nexus ? Nexus->GetTheme() : String(); }

void AddThemeNotifiee(TObject* object) {
  if (Nexus) Nexus->AddNotifie(object);
}

void RemoveThemeNotifiee(TObject* object) {
  if (Nexus) Nexus->RemoveNotifie(object);
}

// ---------------------------------------------------------------------------
// Queries.

int WindowViewTypeOf(TControl* control) {
  if (!control) return 0;
  TMessage m{MSG_QUERYVIEWTYPE, 0, 0, 0};
  DispatchTo(control, m);
  return static_cast<int>(m.Result);
}

int ViewTypeOf(TTBView* view) {
  if (!view || !view->Owner()) return 0;
  return WindowViewTypeOf(view->Window());
}

TColor EffectiveColorOf(TControl* control) {
  if (!control) return clBtnFace;
  // Result starts at 0, so a control that ignores the message falls through to the colours below.
  TMessage m{MSG_QUERYCOLOR, 0, 0, 0};
  DispatchTo(control, m);
  if (m.Result != 0) return static_cast<TColor>(m.WParam);
  auto* form = dynamic_cast<TCustomForm*>(control);
  if (form && form->FormStyle() == fsMDIForm) return clBtnFace;
  return control->Color();
}

// ---------------------------------------------------------------------------
// Switcher.

TTBTSwitcher::TTBTSwitcher(TComponent* owner) : TComponent(owner) {
  // Without a Nexus this does nothing, so a switcher made before the nexus is not put on its list.
  AddThemeNotifiee(this);
  ++g_switchers;
}

TTBTSwitcher::~TTBTSwitcher() {
  --g_switchers;
  RemoveThemeNotifiee(this);
}

int TTBTSwitcher::LiveCount() { return g_switchers; }

int TTBTSwitcher::GetThemeCount() const {
  TStringList list;
  GetAvailableThemes(&list);
  return list.Count();
}

String TTBTSwitcher::GetThemes(int index) const {
  TStringList list;
  GetAvailableThemes(&list);
  return list.Get(index);
}

bool TTBTSwitcher::EnableXPStyles() const { return GetSystemParameter(2) == 0; }

void TTBTSwitcher::SetEnableXPStyles(bool value) { SetSystemParameter(2, value ? 0 : 2); }

TFlatMenuStyle TTBTSwitcher::FlatMenuStyle() const {
  switch (GetSystemParameter(1)) {
    case 1: return fmsDisable;
    case 2: return fmsEnable;
    default: return fmsAuto;
  }
}

void TTBTSwitcher::SetFlatMenuStyle(TFlatMenuStyle value) {
  // The enum and the parameter number the styles differently: fmsEnable is 1 but is stored as 2,
  // fmsDisable is 2 but is stored as 1. A plain cast would swap them.
  SetSystemParameter(1, value == fmsEnable ? 2 : value == fmsDisable ? 1 : 0);
}

void TTBTSwitcher::Dispatch(TMessage& message) {
  if (message.Msg == MSG_THEMECHANGE && OnThemeChange) OnThemeChange(this);
}

// ---------------------------------------------------------------------------

void TBTThemesStartup() {
  if (g_themesStarted++ > 0) return;
  TBTUtilsStartup();
  HotLightColor = GetSysColorBrush(COLOR_HOTLIGHT) ? clHotLight : clHighlight;
  // Drops whatever was registered before, so themes must be registered after the first start.
  ClearThemeRegistry();
  ThemeManager = new TTBTThemeManager;
}

void TBTThemesShutdown() {
  // A stop without a start is ignored, so the count cannot fall below 0. After two starts the
  // first stop only lowers it to 1.
  if (g_themesStarted == 0 || --g_themesStarted > 0) return;
  delete ThemeManager;
  ThemeManager = nullptr;
  ClearThemeRegistry();
  TBTUtilsShutdown();
}
