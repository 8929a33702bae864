#include "tree/LazyTreesHints.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "gui/Forms.h"
#include "gui/StyleServices.h"
#include "tree/LazyTrees.Utils.h"
#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesClipboardFormats.h"
#include "tree/LazyTreesDrawTree.h"
#include "tree/LazyTreesWindow.h"

bool TLazyTreeHintWindow::HintWindowGone = false;

namespace {

RECT ToRect(const TTreeRect& r) {
  return {static_cast<LONG>(r.Left), static_cast<LONG>(r.Top), static_cast<LONG>(r.Right),
          static_cast<LONG>(r.Bottom)};
}
TTreeRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// All monitors together.
RECT DesktopRect() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int FontTextHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree's side

String TBaseLazyTree::DoGetNodeHint(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) {
  // The control's hint, which the string tree's OnGetHint may replace.
  String hint = TControl::Hint;
  lineBreakStyle = hlbDefault;
  auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
  if (strings && strings->OnGetHint) strings->OnGetHint(strings, node, column, lineBreakStyle, hint);
  return hint;
}

String TBaseLazyTree::DoGetNodeTooltip(PLazyNode node, TColumnIndex column,
                                       TLTTooltipLineBreakStyle& lineBreakStyle) {
  // The string tree's tooltip is its OnGetHint text, else the cell's own.
  auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
  if (strings && !strings->OnGetHint) {
    lineBreakStyle = hlbDefault;
    return strings->GetText(node, column);
  }
  return DoGetNodeHint(node, column, lineBreakStyle);
}

void TBaseLazyTree::DoGetHintKind(PLazyNode node, TColumnIndex column, TLTHintKind& kind) {
  kind = vhkText;
  if (OnGetHintKind) OnGetHintKind(this, node, column, kind);
}

void TBaseLazyTree::DoGetHintSize(PLazyNode node, TColumnIndex column, RECT& r) {
  if (OnGetHintSize) OnGetHintSize(this, node, column, r);
}

void TBaseLazyTree::DoDrawHint(TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex column) {
  if (OnDrawHint) OnDrawHint(this, canvas, node, r, column);
}

THintAnimationType TBaseLazyTree::EffectiveHintAnimation() {
  BOOL animation = FALSE, fade = FALSE;
  if (HintAnimation == hatSystemDefault) {
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
  }
  return ResolveHintAnimation(HintAnimation, animation, fade, BlendingAvailable);
}

void TBaseLazyTree::GetTooltipTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text) {
  if (auto* strings = dynamic_cast<TCustomLazyStringTree*>(this)) {
    strings->GetTextInfo(node, column, font, r, text);
    return;
  }
  if (font) font->Assign(*TControl::Font());
  r = ToRect(core_->GetDisplayRect(node, column, true, true));
  TLTTooltipLineBreakStyle style = hlbDefault;
  text = DoGetNodeTooltip(node, column, style);
}

void TBaseLazyTree::CancelHint() {
  if (Application) Application->CancelHint();
}

bool TBaseLazyTree::HandleHintMessage(TMessage& m) {
  switch (m.Msg) {
    case CM_HINTSHOWPAUSE: {
      auto* pause = reinterpret_cast<int*>(m.LParam);
      if (!pause) return false;
      bool overHeader = false;
      if (TLazyTreeHintWindow::HintWindowGone && UseColumns() && Header().Options().Contains(hoShowHint)) {
        POINT p;
        GetCursorPos(&p);
        const TTreePoint hp = HeaderPointFromScreen(p);
        overHeader = hp.Y >= 0 && hp.Y < Header().Height();
      }
      if (HintMode == hmTooltip || overHeader) *pause = 0;
      m.Result = 0;
      return true;
    }
    case CM_HINTSHOW:
      m.Result = m.LParam ? HintShow(*reinterpret_cast<THintInfo*>(m.LParam)) : 1;
      return true;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: {
      // The header lies outside the client area: its moves and presses reach
      // the hint machinery as the client's do.
      if (!Application || m.WParam != HTBORDER) return false;
      TMessage client{m.Msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE, 0, m.LParam, 0};
      Application->HintMouseMessage(this, client);
      return false;
    }
  }
  return false;
}

LRESULT TBaseLazyTree::HintShow(THintInfo& info) {
  const POINT cursor = info.CursorPos;
  if (PtInRect(&lastHintRect_, cursor)) {
    // The same hint is not worked out again while the mouse stays on it.
    info.CursorRect = lastHintRect_;
    return 1;
  }
  // Without a hint, any move asks again.
  info.CursorRect = {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
  THitInfo hit;
  GetHitTestInfoAt(cursor.x, cursor.y, true, hit);
  bool permitted;
  if (IsEditing()) {
    permitted = hit.HitNode != FocusedNode();
  } else {
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    if (foreground) GetWindowThreadProcessId(foreground, &process);
    permitted = Focused() || GetActiveWindow() != nullptr || process == GetCurrentProcessId();
  }
  const TLTHeader& header = Header();
  const bool busy = GetCapture() == handle_ || !ShowHint || core_->HasState(tsOLEDragging) ||
                    core_->HasState(tsDrawSelecting) || core_->HasState(tsScrolling) || !header.States.Empty();
  bool show = false;
  hintData_ = {};
  if (!busy && permitted) {
    const TTreePoint hp{cursor.x, static_cast<int64_t>(cursor.y) + header.Height()};
    const bool overHeader = UseColumns() && header.Options().Contains(hoShowHint) && hp.Y >= 0 &&
                            hp.Y < header.Height();
    if (overHeader) {
      int64_t left = 0, right = 0;
      const TColumnIndex column = header.Columns().ColumnAndBoundsAt(hp, left, right, true);
      if (column >= 0 && GetKeyState(VK_LBUTTON) >= 0) {
        info.CursorRect = {static_cast<LONG>(left), -header.Height(), static_cast<LONG>(right), 0};
        info.HintPos.y = std::max(info.HintPos.y, ClientToScreen({0, 0}).y);
        hintData_.Column = column;
        hintData_.DefaultHint = header.Columns()[column].Hint;
        show = !hintData_.DefaultHint.empty();
      }
    } else if (HintMode == hmDefault) {
      // The control's own hint in the application's usual window.
      lastHintRect_ = {};
      core_->DoStateChange({}, {tsHint});
      info.CursorRect = ClientRect();
      info.HintStr = GetShortHint(TControl::Hint);
      return info.HintStr.empty() ? 1 : 0;
    } else if (hit.HitNode && hit.HitColumn >= ColumnNone) {
      PLazyNode node = hit.HitNode;
      const TColumnIndex column = hit.HitColumn;
      TLTHintKind kind = vhkText;
      DoGetHintKind(node, column, kind);
      show = true;
      if (kind == vhkOwnerDraw) {
        RECT size{};
        DoGetHintSize(node, column, size);
        hintData_.HintRect = size;
        show = !IsRectEmpty(&size);
      }
      int64_t left = 0, right = clientWidth_;
      if (column >= 0 && UseColumns()) ColumnBounds(column, left, right);
      if (core_->AutoOptions().Contains(toAutoSpanColumns))
        if (auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get()))
          strings->SpanEmptyColumns(node, column, BiDiMode(), right);
      if (!show) {
      } else if (HintMode == hmTooltip) {
        TTreeRect r;
        if (!node->States.Contains(vsMultiline)) {
          r = core_->GetDisplayRect(node, column, true, true, true);
          TTreePoint margin{0, 0};
          if (auto* draw = dynamic_cast<TCustomLazyDrawTree*>(this)) {
            const POINT m = draw->ContentMarginOfCell(node, column, ccmtBottomRightOnly);
            margin = {m.x, m.y};
          }
          const bool inside = cursor.x >= r.Left && cursor.x < r.Right && cursor.y >= r.Top && cursor.y < r.Bottom &&
                              cursor.x >= left && cursor.x < right;
          show = inside && TooltipTextCutOff(r, margin, left, right, clientWidth_, clientHeight_);
        } else {
          r = core_->GetDisplayRect(node, column, true, true);
          show = hit.HitPositions.Contains(hiOnItemLabel);
        }
        if (show) {
          info.HintPos = ClientToScreen({static_cast<int>(r.Left), static_cast<int>(r.Top)});
          info.CursorRect = ToRect(r);
        }
      } else {
        TTreeRect cell = core_->GetDisplayRect(node, column, false);
        cell.Left = left;
        cell.Right = right;
        info.CursorRect = ToRect(cell);
        info.HintPos.y = std::max(info.HintPos.y, ClientToScreen({0, static_cast<int>(cell.Bottom) + 2}).y);
      }
      hintData_.Column = column;
    } else if (HintMode == hmHintAndDefault && !hit.HitNode) {
      hintData_.DefaultHint = GetShortHint(TControl::Hint);
      show = !hintData_.DefaultHint.empty();
    }
    if (show) {
      hintData_.Node = hit.HitNode;
      if (overHeader) hintData_.Node = nullptr;
    }
  }
  if (!show) {
    lastHintRect_ = {};
    core_->DoStateChange({}, {tsHint});
    return 1;
  }
  info.HintStr = L" ";  // the window takes its text from the hint data
  info.HintWindowClass = HintWindowClass();
  hintData_.Tree = this;
  lastHintRect_ = info.CursorRect;
  info.HintData = &hintData_;
  core_->DoStateChange({tsHint});
  return 0;
}

// ---------------------------------------------------------------------------
// The window

TLazyTreeHintWindow::TLazyTreeHintWindow(TComponent* AOwner)
    : THintWindow(AOwner),
      background_(std::make_unique<TBitmap>()),
      drawBuffer_(std::make_unique<TBitmap>()),
      target_(std::make_unique<TBitmap>()) {
  HintWindowGone = false;
}

TLazyTreeHintWindow::~TLazyTreeHintWindow() { HintWindowGone = true; }

void TLazyTreeHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  Params.WinClassName = L"TLazyTreeHintWindow";
}

TBaseLazyTree* TLazyTreeHintWindow::LiveTree() const {
  return data_.Tree && IsLiveTree(data_.Tree) ? data_.Tree : nullptr;
}

bool TLazyTreeHintWindow::IsTooltip() const {
  TBaseLazyTree* tree = LiveTree();
  return tree && data_.Node && tree->HintMode == hmTooltip && data_.DefaultHint.empty();
}

RECT TLazyTreeHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  if (!AData) return {};
  data_ = *static_cast<TLTHintData*>(AData);
  TBaseLazyTree* tree = LiveTree();
  if (!tree) return {};
  if (data_.Node && !IsRectEmpty(&data_.HintRect)) return data_.HintRect;
  const TColumnIndex column = data_.Column;
  const bool hasColumn = column >= 0 && tree->UseColumns() && tree->ColumnIsValid(column);
  data_.BidiMode = hasColumn ? tree->ColumnBiDiMode(column) : tree->BiDiMode();
  data_.Alignment = hasColumn ? tree->ColumnAlignment(column) : taLeftJustify;
  if (data_.BidiMode != bdLeftToRight && data_.Alignment != taCenter)
    data_.Alignment = data_.Alignment == taLeftJustify ? taRightJustify : taLeftJustify;

  const bool tooltip = IsTooltip();
  TFont font;
  RECT display{};
  String cellText;
  if (tooltip) tree->GetTooltipTextInfo(data_.Node, column, &font, display, cellText);
  else font.Assign(*Font());
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  textHeight_ = FontTextHeight(dc);

  data_.LineBreakStyle = hlbDefault;
  if (!data_.DefaultHint.empty()) data_.HintText = data_.DefaultHint;
  else if (tooltip) data_.HintText = tree->DoGetNodeTooltip(data_.Node, column, data_.LineBreakStyle);
  else data_.HintText = tree->DoGetNodeHint(data_.Node, column, data_.LineBreakStyle);

  RECT r{};
  if (data_.HintText.empty()) {
  } else if (tooltip) {
    if (data_.LineBreakStyle == hlbDefault)
      data_.LineBreakStyle = data_.Node->States.Contains(vsMultiline) ? hlbForceMultiLine : hlbForceSingleLine;
    bool none = false;
    if (data_.LineBreakStyle == hlbForceMultiLine) {
      RECT measured = display;
      DrawTextW(dc, data_.HintText.c_str(), static_cast<int>(data_.HintText.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK);
      const int columnWidth = hasColumn ? tree->ColumnWidth(column) : tree->ClientWidth();
      const TTreeRect t = MultiLineTooltipRect(FromRect(measured), tree->Core().TextMargin(),
                                               data_.BidiMode != bdLeftToRight, tree->UseColumns(),
                                               data_.Node->NodeHeight, columnWidth, tree->ClientWidth(),
                                               tree->ClientHeight());
      r = ToRect(t);
      none = IsRectEmpty(&r);
    } else {
      r = tree->LastHintRect();
      if (tree->Core().PaintOptions().Contains(toShowHorzGridLines)) --r.bottom;
    }
    if (!none) {
      InflateRect(&r, 1, 1);
      OffsetRect(&r, -1 - r.left, -1 - r.top);
    } else {
      r = {};
    }
  } else {
    r = {0, 0, std::max(1, MaxWidth), textHeight_};
    DrawTextW(dc, data_.HintText.c_str(), static_cast<int>(data_.HintText.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    r.bottom += 6;
    r.right += tree->Core().TextMargin() + textHeight_;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r;
}

void TLazyTreeHintWindow::ActivateHint(RECT Rect, const String& AHint) {
  TBaseLazyTree* tree = LiveTree();
  POINT cursor;
  GetCursorPos(&cursor);
  const RECT last = tree ? tree->LastHintRect() : RECT{};
  if (IsRectEmpty(&Rect) || !tree || !PtInRect(&last, tree->ScreenToClient(cursor))) {
    if (Application) Application->CancelHint();
    return;
  }
  TLazyTreeCore& core = tree->Core();
  const bool wasAnimating = core.HasState(tsInAnimation);
  if (wasAnimating) core.DoStateChange({}, {tsInAnimation});
  HWND h = Handle();
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  Rect = ToRect(KeepHintInDesktop(FromRect(Rect), FromRect(DesktopRect())));
  left_ = Rect.left;
  top_ = Rect.top;
  width_ = Rect.right - Rect.left;
  height_ = Rect.bottom - Rect.top;
  background_->SetSize(width_, height_);
  drawBuffer_->SetSize(width_, height_);
  target_->SetSize(width_, height_);
  tree->Update();
  HDC screen = GetDC(nullptr);
  BitBlt(background_->Canvas()->Handle(), 0, 0, width_, height_, screen, Rect.left, Rect.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  SetWindowPos(h, HWND_TOPMOST, Rect.left, Rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  visible_ = true;
  animation_ = tree->EffectiveHintAnimation();
  if (animation_ == hatNone) {
    InvalidateRect(h, nullptr, FALSE);
  } else {
    ValidateRect(h, nullptr);
    core.DoStateChange({tsInAnimation});
    const uint32_t duration = core.AnimationDuration();
    if (animation_ == hatFade)
      Animate(255, 2 * duration, [this](uint32_t s, uint32_t z) { return AnimationStep(s, z); }, [] {
        return static_cast<uint32_t>(GetTickCount());
      });
    else
      Animate(static_cast<uint32_t>(height_), duration, [this](uint32_t s, uint32_t z) { return AnimationStep(s, z); },
              [] { return static_cast<uint32_t>(GetTickCount()); });
    // The tree may have gone while messages were handled.
    if (IsLiveTree(tree)) core.DoStateChange({}, {tsInAnimation, tsCancelHintAnimation});
    if (IsWindow(h) && IsWindowVisible(h)) InvalidateRect(h, nullptr, FALSE);
  }
  // An older animation further down the stack stops.
  if (wasAnimating && IsLiveTree(tree) && IsWindow(h) && data_.Tree) core.DoStateChange({tsCancelHintAnimation});
}

bool TLazyTreeHintWindow::AnimationStep(uint32_t step, uint32_t stepSize) {
  TBaseLazyTree* tree = LiveTree();
  if (!HandleAllocated() || !IsWindowVisible(handle_) || !tree || tree->Core().HasState(tsCancelHintAnimation))
    return false;
  PaintHint(step, stepSize);
  if (Application) Application->ProcessMessages();
  return true;
}

void TLazyTreeHintWindow::Paint() { PaintHint(0, 0); }

namespace {
// The style's tooltip: a vertical gradient in its colours (the info
// background where it has none), its text colour on the canvas font.
void PaintStyledHintBackground(TCanvas* canvas, int w, int h) {
  TCustomStyleServices* style = StyleServices();
  const TThemedElementDetails hint = GetElementDetails(thHintNormal);
  TColor top, bottom, text;
  if (!style->GetElementColor(hint, ecGradientColor1, top)) top = clInfoBk;
  if (!style->GetElementColor(hint, ecGradientColor2, bottom)) bottom = clInfoBk;
  if (style->GetElementColor(hint, ecTextColor, text)) canvas->Font()->SetColor(text);
  canvas->SelectObjects();
  const COLORREF a = ColorToRGB(top), b = ColorToRGB(bottom);
  auto channel = [](BYTE c) { return static_cast<COLOR16>(c << 8); };
  TRIVERTEX v[2] = {{0, 0, channel(GetRValue(a)), channel(GetGValue(a)), channel(GetBValue(a)), 0},
                    {w, h, channel(GetRValue(b)), channel(GetGValue(b)), channel(GetBValue(b)), 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(canvas->Handle(), v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}
}  // namespace

void TLazyTreeHintWindow::PaintHint(uint32_t step, uint32_t stepSize) {
  TBaseLazyTree* tree = LiveTree();
  const int w = width_, h = height_;
  if (!tree || w <= 0 || h <= 0 || drawBuffer_->Width() != w || drawBuffer_->Height() != h) return;
  TCanvas* canvas = drawBuffer_->Canvas();
  if (step == 0) {
    const bool tooltip = IsTooltip();
    int offset = 2;
    if (tooltip) {
      RECT r;
      String text;
      tree->GetTooltipTextInfo(data_.Node, data_.Column, canvas->Font(), r, text);
      canvas->SelectObjects();
      const int height = FontTextHeight(canvas->Handle());
      offset = data_.LineBreakStyle == hlbForceMultiLine ? 1 : (h - height) / 2;
    } else {
      canvas->Font()->Assign(*Font());
    }
    RECT r{0, 0, w, h};
    TLTHintKind kind = vhkText;
    if (data_.Node) tree->DoGetHintKind(data_.Node, data_.Column, kind);
    if (kind == vhkOwnerDraw) {
      tree->DoDrawHint(canvas, data_.Node, r, data_.Column);
    } else {
      if (IsCustomStyleActive()) {
        PaintStyledHintBackground(canvas, w, h);
      } else {
        canvas->Font()->SetColor(clInfoText);
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(clInfoBk);
        canvas->SelectObjects();
        const TLTPaintOptions paint = tree->Core().PaintOptions();
        HTHEME theme = tree->Core().HasState(tsUseThemes) ? OpenThemeData(tree->Handle(), L"TOOLTIP") : nullptr;
        HDC dc = canvas->Handle();
        if (theme && paint.Contains(toUseExplorerTheme)) {
          DrawThemeBackground(theme, dc, TTP_STANDARD, TTSS_NORMAL, &r, nullptr);
        } else if (theme) {
          RECT larger = r;
          InflateRect(&larger, 4, 4);
          DrawThemeBackground(theme, dc, TTP_STANDARD, TTSS_NORMAL, &larger, nullptr);
          RECT edge = r;
          DrawEdge(dc, &edge, BDR_RAISEDOUTER, BF_RECT);
        } else {
          canvas->Rectangle(r.left, r.top, r.right, r.bottom);
        }
        if (theme) CloseThemeData(theme);
      }
      HDC dc = canvas->Handle();
      RECT text = r;
      InflateRect(&text, -1, -1);
      text.top = offset;
      text.left += 3;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(canvas->Font()->Color()));
      UINT format = DT_NOPREFIX;
      if (data_.Node && data_.LineBreakStyle == hlbForceMultiLine) format |= DT_WORDBREAK;
      DrawTextW(dc, data_.HintText.c_str(), static_cast<int>(data_.HintText.size()), &text, format);
    }
  }
  if (!HandleAllocated()) return;
  HDC window = GetDC(handle_);
  if (stepSize < 1) {
    // A fade in progress draws only its own steps.
    if (animation_ != hatFade || !tree->Core().HasState(tsInAnimation))
      BitBlt(window, 0, 0, w, h, canvas->Handle(), 0, 0, SRCCOPY);
  } else if (animation_ == hatFade) {
    HDC target = target_->Canvas()->Handle();
    BitBlt(target, 0, 0, w, h, background_->Canvas()->Handle(), 0, 0, SRCCOPY);
    AlphaBlendRect(canvas->Handle(), target, {0, 0, w, h}, {0, 0}, abkConstantAlpha,
                   MulDiv(static_cast<int>(step), 256, 255), 0);
    BitBlt(window, 0, 0, w, h, target, 0, 0, SRCCOPY);
  } else {
    const int lines = std::min(static_cast<int>(step), h);
    BitBlt(window, 0, 0, w, lines, canvas->Handle(), 0, h - lines, SRCCOPY);
    BitBlt(window, 0, lines, w, h - lines, background_->Canvas()->Handle(), 0, lines, SRCCOPY);
  }
  ReleaseDC(handle_, window);
}

void TLazyTreeHintWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_NCPAINT:
      Message.Result = 0;
      return;
    case CM_TEXTCHANGED:
      Message.Result = 0;
      return;
    case WM_SHOWWINDOW:
      if (!Message.WParam) {
        data_ = {};
        HintWindowGone = false;
      }
      break;
  }
  THintWindow::WndProc(Message);
}
