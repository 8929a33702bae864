#include "foundation/XmForms.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "rtl/SysUtils.h"

namespace {

TPlacementStore* g_store = nullptr;
constexpr UINT CM_APPLYWINDOWSTATE = CM_BASE + 90;

// The icon font with the child's own colour, size and style where these
// differ from the design default.
void ApplySystemFontToChild(TControl* child) {
  TFont f;
  f.Assign(*Screen->IconFont());
  TFont* own = child->Font();
  if (own->Color() != clWindowText) f.SetColor(own->Color());
  if (own->Size() != 8) f.SetSize(own->Size());
  if (own->Style() != 0) f.SetStyle(own->Style());
  own->Assign(f);
}

// A child that leaves its parent (freed or moved) no longer follows the
// desktop font through it.
void ForgetRemovedChild(std::vector<TControl*>& children, const TMessage& m) {
  if (m.Msg == CM_CONTROLCHANGE && m.LParam == 0) std::erase(children, reinterpret_cast<TControl*>(m.WParam));
}

void SystemFontChanged(std::vector<TControl*>& children, TControl* self) {
  Screen->UpdateFonts();
  if (self) self->Font()->Assign(*Screen->IconFont());
  for (TControl* c : children) c->Font()->Assign(*Screen->IconFont());
}

}  // namespace

TPlacementStore* SetPlacementStore(TPlacementStore* store) {
  TPlacementStore* old = g_store;
  g_store = store;
  return old;
}
TPlacementStore* GetPlacementStore() { return g_store; }

bool TMemoryPlacementStore::KeyExists(const String& path) {
  if (Failing) throw EPlacementStoreError(L"store failure");
  return keys_.count(LowerCase(path)) != 0;
}
int64_t TMemoryPlacementStore::ReadInt64(const String& path, const String& name) {
  if (Failing) throw EPlacementStoreError(L"store failure");
  auto k = keys_.find(LowerCase(path));
  if (k == keys_.end()) throw EPlacementStoreError(L"missing key " + path);
  auto v = k->second.find(LowerCase(name));
  if (v == k->second.end()) throw EPlacementStoreError(L"missing value " + name);
  return StrToInt64(v->second);
}
void TMemoryPlacementStore::WriteInt64(const String& path, const String& name, int64_t value) {
  WriteText(path, name, IntToStr(value));
}
void TMemoryPlacementStore::WriteText(const String& path, const String& name, const String& text) {
  if (Failing) throw EPlacementStoreError(L"store failure");
  keys_[LowerCase(path)][LowerCase(name)] = text;
}
void TMemoryPlacementStore::DeleteKey(const String& path) {
  if (Failing) throw EPlacementStoreError(L"store failure");
  // With the keys below it, as the settings stores do.
  String key = LowerCase(path);
  keys_.erase(key);
  if (key.empty() || key.back() != L'\\') key += L'\\';
  std::erase_if(keys_, [&](const auto& k) { return k.first.starts_with(key); });
}

bool IsDesignDefaultFont(const TFont& font) {
  return SameText(font.Name(), L"MS Sans Serif") && font.Color() == clWindowText && font.Size() == 8 &&
         font.Style() == 0;
}

void ApplyDesktopFontToChild(TControl* child, bool force, std::vector<TControl*>& desktopChildren) {
  TFont* f = child->Font();
  if (IsDesignDefaultFont(*f) || f->SameAs(*Screen->IconFont()) || force) {
    f->Assign(*Screen->IconFont());
    child->ScalingFlags &= ~sfFont;  // a later change of scale leaves it alone
    desktopChildren.push_back(child);
    return;
  }
  if (SameText(f->Name(), L"MS Sans Serif")) {
    // Keeps its own colour, size and style, in the system face, now and
    // after every system font change.
    auto previous = child->WindowProc;
    child->WindowProc = [child, previous](TMessage& m) {
      if (m.Msg == CM_SYSFONTCHANGED) ApplySystemFontToChild(child);
      previous(m);
    };
    child->Perform(CM_SYSFONTCHANGED);
    child->ScalingFlags &= ~sfFont;
  }
}

// ---------------------------------------------------------------------------
TXmForm::TXmForm(TComponent* owner) : TForm(owner) {
  // The design default font, as a form description would leave it.
  Font()->SetName(L"MS Sans Serif");
  Font()->SetColor(clWindowText);
  Font()->SetSize(8);
  Font()->SetStyle(0);
}

TXmForm::~TXmForm() {
  // While this is still a TXmForm, so that the destroy handler stores the placement.
  DestroyHandle();
}

void TXmForm::BeforeDestruction() {
  TForm::BeforeDestruction();
  DestroyHandle();  // stores the placement while the form is whole
  // That placement is final: a window made again while the form's parts
  // go is none the user placed.
  FPositionLoaded = false;
}

void TXmForm::AfterConstruction() {
  if (createCalled_) return;
  FDesignBounds = BoundsRect();
  FCurrentWindowState = FPreviousWindowState = windowState_;
  TForm::AfterConstruction();
  if ((ComponentState() & csDesigning) || !UseSystemFont) return;
  Font()->Assign(*Screen->IconFont());
  ScalingFlags &= ~sfFont;
  desktopFont_ = true;
  for (int i = 0; i < ControlCount(); ++i) ApplyDesktopFontToChild(Controls(i), ForceSystemFont, desktopChildren_);
}

void TXmForm::SetResizableDialog(bool v) {
  if (v == resizableDialog_) return;
  resizableDialog_ = v;
  if (v) borderStyle_ = bsDialog;
  if (!IsLoading()) RecreateWnd();
}

void TXmForm::CreateParams(TCreateParams& p) {
  if (resizableDialog_) borderStyle_ = bsDialog;
  TForm::CreateParams(p);
  if (resizableDialog_) {
    p.Style &= ~DS_MODALFRAME;
    p.Style |= WS_THICKFRAME;
  }
}

void TXmForm::Resizing(TWindowState state) {
  FPreviousWindowState = FCurrentWindowState;
  TForm::Resizing(state);
  FCurrentWindowState = state;
}

String TXmForm::PlacementPath() { return L"\\Position\\" + Name(); }

void TXmForm::StorePosition() {
  TPlacementStore* store = g_store;
  // A form never shown has no placement of the user's to keep (and must not
  // overwrite the stored one); a form without a name has no key of its own:
  // "\Position\" alone holds every form's placement.
  if (!store || !HandleAllocated() || !FPositionLoaded || Name().empty()) return;
  try {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(Handle(), &wp);
    String path = PlacementPath();
    if (!SavePosition) {
      store->DeleteKey(path);
      return;
    }
    const RECT& r = wp.rcNormalPosition;
    store->WriteInt64(path, L"Left", r.left);
    store->WriteInt64(path, L"Top", r.top);
    store->WriteInt64(path, L"Width", r.right - r.left);
    store->WriteInt64(path, L"Height", r.bottom - r.top);
    int state = wp.showCmd == SW_SHOWMINIMIZED ? 1 : wp.showCmd == SW_SHOWMAXIMIZED ? 2 : 0;
    if (IsIconic(Handle())) state = 1;
    else if (IsZoomed(Handle())) state = 2;
    if (NeverSaveMinimizedWindowState && state == 1) state = FPreviousWindowState == wsMaximized ? 2 : 0;
    store->WriteInt64(path, L"WindowState", state + 1);
  } catch (const Exception&) {
    // A failing store never stops a form from closing.
  }
}

void TXmForm::RestorePosition() {
  if (FPositionLoaded) return;
  FPositionLoaded = true;
  TPlacementStore* store = g_store;
  if (!store || (ComponentState() & csDesigning) || Name().empty()) return;
  try {
    String path = PlacementPath();
    if (!store->KeyExists(path)) return;
    auto read32 = [&](const wchar_t* name) {
      int64_t v = store->ReadInt64(path, name);
      if (v < INT32_MIN || v > INT32_MAX) throw EPlacementStoreError(L"out of range");
      return static_cast<int>(v);
    };
    try {
      int l = read32(L"Left"), t = read32(L"Top");
      int w = width_, h = height_;
      if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || resizableDialog_) {
        w = read32(L"Width");
        h = read32(L"Height");
      }
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      wp.flags = 0;
      wp.showCmd = 0;
      wp.ptMinPosition = {-1, -1};
      wp.ptMaxPosition = {-1, -1};
      wp.rcNormalPosition = {l, t, l + w, t + h};
      SetWindowPlacement(Handle(), &wp);
      left_ = l;
      top_ = t;
      width_ = w;
      height_ = h;
      positioned_ = true;
    } catch (const Exception&) {
    }
    try {
      int state = read32(L"WindowState") - 1;
      if (NeverSaveMinimizedWindowState && state == 1) state = 0;
      if (state >= 0 && state <= 2) {
        pendingState_ = static_cast<TWindowState>(state);
        statePending_ = true;
        windowState_ = pendingState_;
      }
    } catch (const Exception&) {
    }
  } catch (const Exception&) {
  }
}

void TXmForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
    case WM_DESTROY:
      StorePosition();
      break;
    case WM_SHOWWINDOW:
      if (!m.WParam) {
        StorePosition();
      } else {
        RestorePosition();
        if (statePending_) {
          // The window is not visible yet: apply the state once it is.
          PostMessageW(Handle(), CM_APPLYWINDOWSTATE, 0, 0);
        }
      }
      break;
    case CM_SHOWINGCHANGED:
      // Sent before the form is shown: the stored state decides how.
      if (m.WParam) RestorePosition();
      statePending_ = false;
      return;
    case CM_APPLYWINDOWSTATE:
      if (statePending_) {
        statePending_ = false;
        SetWindowState(pendingState_);
      }
      return;
    case WM_NCCREATE:
      if (resizableDialog_) {
        // The system's own Size command (in the system's language) is kept
        // before the dialog border trims the menu, and put back after Move.
        wchar_t text[256] = {};
        MENUITEMINFOW size{};
        size.cbSize = sizeof size;
        size.fMask = MIIM_STATE | MIIM_ID | MIIM_FTYPE | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING;
        size.dwTypeData = text;
        size.cch = 255;
        HMENU menu = GetSystemMenu(handle_, FALSE);
        const bool haveSize = menu && GetMenuItemInfoW(menu, SC_SIZE, FALSE, &size);
        TForm::WndProc(m);
        menu = GetSystemMenu(handle_, FALSE);
        if (menu && haveSize) {
          size.dwTypeData = text;
          InsertMenuItemW(menu, 1, TRUE, &size);
          int n = GetMenuItemCount(menu);
          InsertMenuW(menu, n - 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        }
        return;
      }
      break;
    case CM_SYSFONTCHANGED:
      if (desktopFont_) SystemFontChanged(desktopChildren_, this);
      break;
    case CM_CONTROLCHANGE:
      ForgetRemovedChild(desktopChildren_, m);
      break;
  }
  TForm::WndProc(m);
}

// ---------------------------------------------------------------------------
TXmFrame::TXmFrame(TComponent* owner) : TFrame(owner) {
  FDesignPixelsPerInch = Screen->PixelsPerInch();
  Font()->SetName(L"MS Sans Serif");
  Font()->SetColor(clWindowText);
  Font()->SetSize(8);
  Font()->SetStyle(0);
}

void TXmFrame::AfterConstruction() {
  if (constructed_) return;
  constructed_ = true;
  if ((ComponentState() & csDesigning) || !UseSystemFont) return;
  Font()->Assign(*Screen->IconFont());
  ScalingFlags &= ~sfFont;
  desktopFont_ = true;
  for (int i = 0; i < ControlCount(); ++i) ApplyDesktopFontToChild(Controls(i), ForceSystemFont, desktopChildren_);
}

int TXmFrame::PixelsPerInch() const { return FDesignPixelsPerInch ? FDesignPixelsPerInch : Screen->PixelsPerInch(); }

void TXmFrame::SetPixelsPerInch(int v) {
  // While its description is read, a frame that is not scaled keeps 0.
  if (v != PixelsPerInch() && (v == 0 || v >= 36) && (!IsLoading() || FDesignPixelsPerInch != 0))
    FDesignPixelsPerInch = v;
}

void TXmFrame::ReadState(const TXmFrameStoredValues& values) {
  if (Inline) return;
  TAlignHold hold(this);
  const bool wasLoading = IsLoading();
  state_ |= csLoading;
  FDesignTextHeight = 0;
  if (values.PixelsPerInch) SetPixelsPerInch(values.PixelsPerInch);
  if (values.TextHeight) FDesignTextHeight = values.TextHeight;
  bool scaled = false;
  if (FDesignPixelsPerInch != 0 && FDesignTextHeight > 0) {
    const int screen = Screen->PixelsPerInch();
    if ((ScalingFlags & sfFont) && FDesignPixelsPerInch != screen)
      Font()->SetHeight(MulDiv(Font()->Height(), screen, FDesignPixelsPerInch));
    FDesignPixelsPerInch = screen;
    const int now = GetTextHeight();
    if (now != FDesignTextHeight) {
      // The frame's own font already has its size: only its extent and its
      // controls follow the text.
      const int w = (ScalingFlags & sfWidth) ? MulDiv(Width(), now, FDesignTextHeight) : Width();
      const int h = (ScalingFlags & sfHeight) ? MulDiv(Height(), now, FDesignTextHeight) : Height();
      SetBounds(Left(), Top(), w, h);
      ScaleControls(now, FDesignTextHeight);
      scaled = true;
    }
  }
  ScalingFlags = 0;
  if (!scaled) ScaleControls(1, 1);  // clears the children's flags
  Perform(CM_PARENTBIDIMODECHANGED);
  if (!wasLoading) state_ &= ~csLoading;
}

TXmFrameStoredValues TXmFrame::StoredValues() {
  if (Inline) return {};
  return {PixelsPerInch(), GetTextHeight()};
}

void TXmFrame::SetScaled(bool v) { FDesignPixelsPerInch = v ? Screen->PixelsPerInch() : 0; }

int TXmFrame::GetTextHeight() {
  const TScreenDC dc;
  const TSelectedObject font(dc, Font()->Handle());
  SIZE s{};
  GetTextExtentPoint32W(dc, L"0", 1, &s);
  return s.cy;
}

void TXmFrame::WndProc(TMessage& m) {
  if (m.Msg == CM_SYSFONTCHANGED && desktopFont_) SystemFontChanged(desktopChildren_, this);
  ForgetRemovedChild(desktopChildren_, m);
  TFrame::WndProc(m);
}

// ---------------------------------------------------------------------------
void InstallSystemCursors() {
  if (HCURSOR hand = LoadCursorW(nullptr, IDC_HAND)) Screen->SetCursors(crHandPoint, hand);
  if (HMODULE ole = GetModuleHandleW(L"ole32.dll")) {
    if (HCURSOR noDrop = LoadCursorW(ole, MAKEINTRESOURCEW(1))) Screen->SetCursors(crNoDrop, noDrop);
    if (HCURSOR drag = LoadCursorW(ole, MAKEINTRESOURCEW(2))) Screen->SetCursors(crDrag, drag);
  }
}
