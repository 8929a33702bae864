#include "gui/ExtCtrls.h"

#include <windowsx.h>

#include <algorithm>

#include "gui/Forms.h"
#include "gui/WindowClass.h"

namespace {

const wchar_t kUtilClass[] = L"TKovUtilWindow";

struct TUtilWindow {
  std::function<void(TMessage&)> Proc;
};

LRESULT CALLBACK UtilWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* u = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!u || !u->Proc) return DefWindowProcW(h, msg, w, l);
  TMessage m{msg, w, l, 0};
  bool handled = false;
  HandleExceptionsIn([&] {
    u->Proc(m);
    handled = true;
  });
  if (!handled) return 0;
  return m.Result;
}

}  // namespace

HWND AllocateHWnd(std::function<void(TMessage&)> proc) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  RegisterWindowClass({.Name = kUtilClass, .Proc = UtilWndProc});
  HWND h = CreateWindowExW(WS_EX_TOOLWINDOW, kUtilClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
  if (!h) RaiseLastOSError();
  auto* u = new TUtilWindow{std::move(proc)};
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(u));
  return h;
}

void DeallocateHWnd(HWND wnd) {
  if (!wnd) return;
  auto* u = reinterpret_cast<TUtilWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
  DestroyWindow(wnd);
  delete u;
}

// ---------------------------------------------------------------------------
TTimer::TTimer(TComponent* owner) : TComponent(owner), thread_(GetCurrentThreadId()) {}

HWND TTimer::Handle() {
  // Made when first needed: most timers are made stopped and many never run,
  // and each window is a burst of window-server round trips under Wine. It
  // belongs to the thread that made the timer, as if made with it: started
  // from another thread, the timer stays without one and does not run, as
  // SetTimer on another thread's window does not.
  if (!wnd_ && GetCurrentThreadId() == thread_)
    wnd_ = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == WM_TIMER) {
        if (enabled_ && OnTimer) OnTimer(this);
        return;
      }
      m.Result = DefWindowProcW(wnd_, m.Msg, m.WParam, m.LParam);
    });
  return wnd_;
}

TTimer::~TTimer() {
  Destroying();
  if (wnd_) KillTimer(wnd_, 1);
  DeallocateHWnd(wnd_);
}

void TTimer::UpdateTimer() {
  if (wnd_) KillTimer(wnd_, 1);
  if (enabled_ && interval_ > 0)
    if (HWND wnd = Handle()) SetTimer(wnd, 1, interval_, nullptr);
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  UpdateTimer();
}

// ---------------------------------------------------------------------------
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                 csReplicatable | csParentBackground;
  width_ = 185;
  height_ = 41;
  color_ = clBtnFace;
}

void TCustomPanel::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.WinClassName = L"TPanel";
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TCustomPanel::AlignControls(TControl* control, RECT& rect) {
  int b = BorderWidth + (BevelOuter != bvNone ? BevelWidth : 0) + (BevelInner != bvNone ? BevelWidth : 0);
  InflateRect(&rect, -b, -b);
  TCustomControl::AlignControls(control, rect);
}

namespace {
void Frame3D(TCanvas* c, RECT& r, TColor top, TColor bottom, int width) {
  for (int i = 0; i < width; ++i) {
    --r.bottom;
    --r.right;
    c->Pen()->SetColor(top);
    c->MoveTo(r.left, r.bottom);
    c->LineTo(r.left, r.top);
    c->LineTo(r.right, r.top);
    c->Pen()->SetColor(bottom);
    c->MoveTo(r.right, r.top);
    c->LineTo(r.right, r.bottom);
    c->LineTo(r.left - 1, r.bottom);
    ++r.top;
    ++r.left;
  }
}
}  // namespace

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  RECT r = ClientRect();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (cut == bvSpace) top = bottom = color_;
    Frame3D(c, r, top, bottom, BevelWidth);
  };
  bevel(BevelOuter);
  InflateRect(&r, -BorderWidth, -BorderWidth);
  bevel(BevelInner);
  if (ShowCaption) {
    String t = GetText();
    if (!t.empty()) {
      c->Brush()->SetStyle(bsClear);
      uint32_t f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
      f |= Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
      c->TextRect(r, t, f);
    }
  }
}

void TCustomPanel::WndProc(TMessage& m) {
  if (m.Msg == CM_TEXTCHANGED) {
    Invalidate();
    return;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {}

TCustomRadioGroup::~TCustomRadioGroup() { Destroying(); }

void TCustomRadioGroup::ItemsChanged() {
  updating_ = true;
  while (static_cast<int>(buttons_.size()) > items_.Count()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < items_.Count()) {
    auto* b = new TRadioButton(this);
    b->SetParent(this);
    b->OnClick = [this, b](TObject*) {
      if (updating_ || !b->Checked()) return;
      auto it = std::find(buttons_.begin(), buttons_.end(), b);
      itemIndex_ = static_cast<int>(it - buttons_.begin());
      Click();
    };
    buttons_.push_back(b);
  }
  for (int i = 0; i < items_.Count(); ++i) {
    buttons_[i]->SetCaption(items_.Get(i));
    buttons_[i]->SetChecked(i == itemIndex_);
  }
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  if (v < -1 || v >= items_.Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  updating_ = true;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) buttons_[i]->SetChecked(i == v);
  updating_ = false;
}

void TCustomRadioGroup::SetColumns(int v) {
  columns_ = std::clamp(v, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  int n = static_cast<int>(buttons_.size());
  int rows = (n + columns_ - 1) / columns_;
  int h = FontTextHeight(&font_);
  int top = h + 2;
  int avail = std::max(0, height_ - top - 4);
  int rowH = std::max(h + 2, avail / std::max(rows, 1));
  int colW = (width_ - 16) / columns_;
  for (int i = 0; i < n; ++i) {
    int col = i / rows, row = i % rows;
    buttons_[i]->SetBounds(8 + col * colW, top + row * rowH + (rowH - h - 2) / 2, colW - 4, h + 2);
  }
}

void TCustomRadioGroup::Resize() {
  TCustomGroupBox::Resize();
  ArrangeButtons();
}

void TCustomRadioGroup::WndProc(TMessage& m) {
  TCustomGroupBox::WndProc(m);
  if (m.Msg == CM_FONTCHANGED) ArrangeButtons();
}

// ---------------------------------------------------------------------------
TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  align_ = alLeft;
  width_ = 3;
  height_ = 100;
  cursor_ = crHSplit;
  color_ = clBtnFace;
}

void TSplitter::Paint() {
  Canvas()->Brush()->SetColor(color_);
  Canvas()->FillRect(ClientRect());
}

TControl* TSplitter::FindSizedControl() {
  if (!parent_) return nullptr;
  for (int i = 0; i < parent_->ControlCount(); ++i) {
    TControl* c = parent_->Controls(i);
    if (c == this || !c->Visible() || c->Align() != align_) continue;
    switch (align_) {
      case alLeft: if (c->Left() + c->Width() == left_) return c; break;
      case alRight: if (c->Left() == left_ + width_) return c; break;
      case alTop: if (c->Top() + c->Height() == top_) return c; break;
      case alBottom: if (c->Top() == top_ + height_) return c; break;
      default: break;
    }
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  TGraphicControl::MouseDown(b, s, x, y);
  if (b != mbLeft) return;
  sized_ = FindSizedControl();
  GetCursorPos(&downPos_);
  if (sized_) startSize_ = (align_ == alLeft || align_ == alRight) ? sized_->Width() : sized_->Height();
}

void TSplitter::MouseMove(TShiftState s, int x, int y) {
  TGraphicControl::MouseMove(s, x, y);
  if (!sized_ || !(s & ssLeft)) return;
  POINT p;
  GetCursorPos(&p);
  int d = (align_ == alLeft || align_ == alRight) ? p.x - downPos_.x : p.y - downPos_.y;
  if (align_ == alRight || align_ == alBottom) d = -d;
  int size = std::max(MinSize, startSize_ + d);
  if (align_ == alLeft || align_ == alRight)
    sized_->SetWidth(size);
  else
    sized_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  TGraphicControl::MouseUp(b, s, x, y);
  if (sized_ && OnMoved) OnMoved(this);
  sized_ = nullptr;
}

// ---------------------------------------------------------------------------
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  width_ = 105;
  height_ = 105;
}

void TImage::Paint() {
  if (picture_.Empty()) return;
  RECT r = ClientRect();
  if (Stretch) {
    Canvas()->StretchDraw(r, &picture_);
    return;
  }
  int x = 0, y = 0;
  if (Center) {
    x = (r.right - picture_.Width()) / 2;
    y = (r.bottom - picture_.Height()) / 2;
  }
  Canvas()->Draw(x, y, &picture_);
}

// ---------------------------------------------------------------------------
namespace {
struct TNamedColor {
  TColor Color;
  const wchar_t* Name;
};
const TNamedColor kStandard[] = {
    {clBlack, L"Black"}, {clMaroon, L"Maroon"}, {clGreen, L"Green"}, {clOlive, L"Olive"},
    {clNavy, L"Navy"},   {clPurple, L"Purple"}, {clTeal, L"Teal"},   {clGray, L"Gray"},
    {clSilver, L"Silver"}, {clRed, L"Red"},     {clLime, L"Lime"},   {clYellow, L"Yellow"},
    {clBlue, L"Blue"},   {clFuchsia, L"Fuchsia"}, {clAqua, L"Aqua"}, {clWhite, L"White"}};
const TNamedColor kExtended[] = {{0xC0DCC0, L"Money Green"}, {0xF0CAA6, L"Sky Blue"}, {0xF0FBFF, L"Cream"},
                                 {0xA4A0A0, L"Medium Gray"}};
const TNamedColor kSystem[] = {
    {clScrollBar, L"Scroll Bar"}, {clBackground, L"Background"}, {clActiveCaption, L"Active Caption"},
    {clInactiveCaption, L"Inactive Caption"}, {clMenu, L"Menu"}, {clWindow, L"Window"},
    {clWindowFrame, L"Window Frame"}, {clMenuText, L"Menu Text"}, {clWindowText, L"Window Text"},
    {clCaptionText, L"Caption Text"}, {clActiveBorder, L"Active Border"}, {clInactiveBorder, L"Inactive Border"},
    {clAppWorkSpace, L"Application Workspace"}, {clHighlight, L"Highlight"}, {clHighlightText, L"Highlight Text"},
    {clBtnFace, L"Button Face"}, {clBtnShadow, L"Button Shadow"}, {clGrayText, L"Gray Text"},
    {clBtnText, L"Button Text"}, {clInactiveCaptionText, L"Inactive Caption Text"},
    {clBtnHighlight, L"Button Highlight"}, {cl3DDkShadow, L"3D Dark Shadow"}, {cl3DLight, L"3D Light"},
    {clInfoText, L"Info Text"}, {clInfoBk, L"Info Background"}};

// Colours are stored in the item objects.
TObject* ColorObj(TColor c) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(static_cast<uint32_t>(c))); }
TColor ObjColor(TObject* o) { return static_cast<TColor>(static_cast<uint32_t>(reinterpret_cast<intptr_t>(o))); }
}  // namespace

TCustomColorBox::TCustomColorBox(TComponent* owner) : TCustomComboBox(owner) {
  style_ = csOwnerDrawFixed;
  PopulateList();
}

void TCustomColorBox::SetColorStyle(TColorBoxStyle v) {
  colorStyle_ = v;
  TColor s = Selected();
  PopulateList();
  SetSelected(s);
}

void TCustomColorBox::PopulateList() {
  items_.Clear();
  if (colorStyle_ & cbIncludeNone) items_.AddObject(L"None", ColorObj(clNone));
  if (colorStyle_ & cbIncludeDefault) items_.AddObject(L"Default", ColorObj(clDefault));
  if (colorStyle_ & cbStandardColors)
    for (auto& c : kStandard) items_.AddObject(c.Name, ColorObj(c.Color));
  if (colorStyle_ & cbExtendedColors)
    for (auto& c : kExtended) items_.AddObject(c.Name, ColorObj(c.Color));
  if (colorStyle_ & cbSystemColors)
    for (auto& c : kSystem) items_.AddObject(c.Name, ColorObj(c.Color));
}

void TCustomColorBox::CreateHandleDone() {
  TCustomComboBox::CreateHandleDone();
  SetSelected(selected_);
}

TColor TCustomColorBox::Colors(int index) { return ObjColor(items_.Objects(index)); }

TColor TCustomColorBox::Selected() {
  int i = ItemIndex();
  if (i >= 0 && i < items_.Count()) return Colors(i);
  return selected_;
}

void TCustomColorBox::SetSelected(TColor c) {
  selected_ = c;
  for (int i = 0; i < items_.Count(); ++i)
    if (Colors(i) == c) {
      SetItemIndex(i);
      return;
    }
  SetItemIndex(-1);
}

void TCustomColorBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  TCanvas* c = Canvas();
  c->FillRect(rect);
  if (index < 0 || index >= items_.Count()) return;
  int side = rect.bottom - rect.top - 2;
  RECT swatch{rect.left + 1, rect.top + 1, rect.left + 1 + side, rect.bottom - 1};
  TColor back = c->Brush()->Color();
  TColor col = Colors(index);
  c->Brush()->SetColor(col == clNone || col == clDefault ? clWindow : col);
  c->FillRect(swatch);
  c->Brush()->SetColor(clBlack);
  c->FrameRect(swatch);
  c->Brush()->SetColor(back);
  c->TextOut(swatch.right + 4, rect.top + (rect.bottom - rect.top - c->TextHeight(L"0")) / 2, items_.Get(index));
}
