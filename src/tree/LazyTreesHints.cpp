/*
 * Measures, places, animates and paints the tree's hint window. CalcHintRect copies the hint data,
 * settles the text and returns the size; ActivateHint then saves the screen behind the hint, shows
 * the window and runs the animation; PaintHint draws the hint into a buffer and copies it to the
 * window whole or step by step. It must run in that order, since painting uses the text and line
 * break style found while measuring. The tree is reached through a weakly held host, which has to
 * be checked again whenever messages may have been handled. Hiding the window clears the data and
 * so cuts the link to the tree.
 */
#include "tree/LazyTreesHints.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/StyleServices.h"
#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesView.h"

bool TLazyTreeHintWindow::HintWindowGone = false;

namespace {

// All monitors together.
RECT DesktopRect() {
  // The origin can be negative when a monitor stands left of or above the primary one.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Measures the font now selected into dc, so the caller must select it first.
int FontTextHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

}  // namespace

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
  // Replaces the inherited style altogether: the window has no frame of its own, and PaintHint
  // draws the edge inside the client area.
  Params.Style = WS_POPUP;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  Params.WinClassName = L"TLazyTreeHintWindow";
}

// A default hint rules a tooltip out even in tooltip mode: its text does not come from a cell.
bool TLazyTreeHintWindow::IsTooltip() const {
  TLazyTreeHintHost* host = LiveHost();
  return host && data_.Node && host->TooltipMode() && data_.DefaultHint.empty();
}

// AHint is not used: the tree passes only a blank there. An empty result means no hint, and
// ActivateHint cancels on it.
RECT TLazyTreeHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  if (!AData) return {};
  data_ = *static_cast<TLTHintData*>(AData);
  TLazyTreeHintHost* host = LiveHost();
  if (!host) return {};
  // Only an owner-drawn hint has this size, and it needs no text or font.
  if (data_.Node && !IsRectEmpty(&data_.HintRect)) return data_.HintRect;
  TLazyTreeCore& model = host->HintTree();
  TLazyTreeHost& layout = *model.Host();
  const TColumnIndex column = data_.Column;
  const bool hasColumn = column >= 0 && layout.UseColumns() && layout.ColumnIsValid(column);
  data_.BidiMode = hasColumn ? layout.ColumnBiDiMode(column) : layout.BiDiMode();
  data_.Alignment = hasColumn ? layout.ColumnAlignment(column) : taLeftJustify;
  // Right-to-left text swaps left and right; centred stays centred.
  if (data_.BidiMode != bdLeftToRight && data_.Alignment != taCenter)
    data_.Alignment = data_.Alignment == taLeftJustify ? taRightJustify : taLeftJustify;

  const bool tooltip = IsTooltip();
  // Declared before the DC and the selection, so it is destroyed after them and is not deleted
  // while still selected.
  TFont font;
  RECT display{};
  String cellText;
  if (tooltip) host->GetTooltipTextInfo(data_.Node, column, &font, display, cellText);
  else font.Assign(*Font());
  const TScreenDC dc;
  const TSelectedObject selectedFont(dc, font.Handle());
  textHeight_ = FontTextHeight(dc);

  // Reset first, because the text calls may set a style, and for tooltips hlbDefault is resolved
  // from the node below.
  data_.LineBreakStyle = hlbDefault;
  if (!data_.DefaultHint.empty()) data_.HintText = data_.DefaultHint;
  else if (tooltip) data_.HintText = host->NodeTooltip(data_.Node, column, data_.LineBreakStyle);
  else data_.HintText = host->NodeHint(data_.Node, column, data_.LineBreakStyle);

  RECT r{};
  if (data_.HintText.empty()) {
  } else if (tooltip) {
    if (data_.LineBreakStyle == hlbDefault)
      data_.LineBreakStyle = data_.Node->States.Contains(vsMultiline) ? hlbForceMultiLine : hlbForceSingleLine;
    bool none = false;
    if (data_.LineBreakStyle == hlbForceMultiLine) {
      // Starts from the cell's text rectangle, because DT_WORDBREAK wraps at the width passed in.
      RECT measured = display;
      DrawTextW(dc, data_.HintText.c_str(), static_cast<int>(data_.HintText.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK);
      const int columnWidth = hasColumn ? layout.ColumnWidth(column) : layout.ClientWidth();
      const TTreeRect t = MultiLineTooltipRect(FromRect(measured), model.TextMargin(),
                                               data_.BidiMode != bdLeftToRight, layout.UseColumns(),
                                               data_.Node->NodeHeight, columnWidth, layout.ClientWidth(),
                                               layout.ClientHeight());
      r = ToRect(t);
      none = IsRectEmpty(&r);
    } else {
      // The tree has already measured the text of a single-line cell: its last hint rectangle is
      // the text's own.
      r = host->LastHintRect();
      if (model.PaintOptions().Contains(toShowHorzGridLines)) --r.bottom;
    }
    if (!none) {
      // Adds a pixel on each side for the edge and moves the corner to -1, -1, so the text stays
      // over the cell's. From 10, 20, 110, 38 comes 9, 19, 111, 39 and then -1, -1, 101, 19.
      InflateRect(&r, 1, 1);
      OffsetRect(&r, -1 - r.left, -1 - r.top);
    } else {
      r = {};
    }
  } else {
    r = {0, 0, std::max(1, MaxWidth), textHeight_};
    DrawTextW(dc, data_.HintText.c_str(), static_cast<int>(data_.HintText.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Room for the edge and the space around the text: a text of 80 by 15 with a text margin of 4
    // gives 99 by 21.
    r.bottom += 6;
    r.right += model.TextMargin() + textHeight_;
  }
  return r;
}

void TLazyTreeHintWindow::ActivateHint(RECT Rect, const String& AHint) {
  TLazyTreeHintHost* host = LiveHost();
  POINT cursor;
  GetCursorPos(&cursor);
  const RECT last = host ? host->LastHintRect() : RECT{};
  // The mouse may have left the cell since the hint was requested, so its position is read again.
  if (IsRectEmpty(&Rect) || !host || !PtInRect(&last, host->ScreenToClient(cursor))) {
    if (Application) Application->CancelHint();
    return;
  }
  // Kept aside: the hint's data may be cleared while the animation runs.
  const std::weak_ptr<TLazyTreeHintHost> weakHost = data_.Host;
  TLazyTreeCore& core = host->HintTree();
  // Set when this call comes from the messages handled within another hint's animation. The state
  // is cleared here, and at the end that older animation is told to stop.
  const bool wasAnimating = core.HasState(tsInAnimation);
  if (wasAnimating) core.DoStateChange({}, {tsInAnimation});
  HWND h = Handle();
  // Hidden first, or the copy of the screen below would contain the previous hint.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  Rect = ToRect(KeepHintInDesktop(FromRect(Rect), FromRect(DesktopRect())));
  left_ = Rect.left;
  top_ = Rect.top;
  width_ = Rect.right - Rect.left;
  height_ = Rect.bottom - Rect.top;
  // The bitmaps must have the window's size: PaintHint draws nothing if the buffer's differs.
  background_->SetSize(width_, height_);
  drawBuffer_->SetSize(width_, height_);
  target_->SetSize(width_, height_);
  host->Update();
  // Taken while the window is hidden and after the tree has painted; both animations uncover the
  // hint over this picture.
  BitBlt(background_->Canvas()->Handle(), 0, 0, width_, height_, TScreenDC(), Rect.left, Rect.top, SRCCOPY);
  SetWindowPos(h, HWND_TOPMOST, Rect.left, Rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  visible_ = true;
  animation_ = host->HintAnimation();
  if (animation_ == hatNone) {
    InvalidateRect(h, nullptr, FALSE);
  } else {
    // Drops the pending paint, which would show the finished hint before the animation starts.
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
    if (!weakHost.expired()) core.DoStateChange({}, {tsInAnimation, tsCancelHintAnimation});
    // The last step may not show the complete hint, or the animation may have been cut short, so
    // the window is painted once more in full.
    if (IsWindow(h) && IsWindowVisible(h)) InvalidateRect(h, nullptr, FALSE);
  }
  // An older animation further down the stack stops.
  if (wasAnimating && !weakHost.expired() && IsWindow(h) && !data_.Host.expired())
    core.DoStateChange({tsCancelHintAnimation});
}

// Returns false to end the animation. The checks come first because messages handled in the
// previous step may have hidden the window, freed the tree or started another hint.
bool TLazyTreeHintWindow::AnimationStep(uint32_t step, uint32_t stepSize) {
  TLazyTreeHintHost* host = LiveHost();
  if (!HandleAllocated() || !IsWindowVisible(handle_) || !host || host->HintTree().HasState(tsCancelHintAnimation))
    return false;
  PaintHint(step, stepSize);
  if (Application) Application->ProcessMessages();
  return true;
}

// A step size of 0 marks an ordinary paint: draw the image and copy all of it.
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
  // GradientFill takes 16-bit channels, so each byte moves to the high half: 0x80 becomes 0x8000.
  auto channel = [](BYTE c) { return static_cast<COLOR16>(c << 8); };
  TRIVERTEX v[2] = {{0, 0, channel(GetRValue(a)), channel(GetGValue(a)), channel(GetBValue(a)), 0},
                    {w, h, channel(GetRValue(b)), channel(GetGValue(b)), channel(GetBValue(b)), 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(canvas->Handle(), v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}
}  // namespace

void TLazyTreeHintWindow::PaintHint(uint32_t step, uint32_t stepSize) {
  TLazyTreeHintHost* host = LiveHost();
  const int w = width_, h = height_;
  if (!host || w <= 0 || h <= 0 || drawBuffer_->Width() != w || drawBuffer_->Height() != h) return;
  TCanvas* canvas = drawBuffer_->Canvas();
  // Only step 0 draws the image; later steps copy from the buffer, so the tree's drawing events do
  // not run for each step.
  if (step == 0) {
    const bool tooltip = IsTooltip();
    int offset = 2;
    if (tooltip) {
      RECT r;
      String text;
      // Only the font is wanted here; the rectangle and text are dropped.
      host->GetTooltipTextInfo(data_.Node, data_.Column, canvas->Font(), r, text);
      canvas->SelectObjects();
      const int height = FontTextHeight(canvas->Handle());
      // A single line is centred: in a hint 20 high, text 16 high starts at 2.
      offset = data_.LineBreakStyle == hlbForceMultiLine ? 1 : (h - height) / 2;
    } else {
      canvas->Font()->Assign(*Font());
    }
    RECT r{0, 0, w, h};
    TLTHintKind kind = vhkText;
    if (data_.Node) kind = host->HintKind(data_.Node, data_.Column);
    if (kind == vhkOwnerDraw) {
      host->DrawHint(canvas, data_.Node, r, data_.Column);
    } else {
      if (IsCustomStyleActive()) {
        PaintStyledHintBackground(canvas, w, h);
      } else {
        canvas->Font()->SetColor(clInfoText);
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetColor(clInfoBk);
        canvas->SelectObjects();
        const TLazyTreeCore& model = host->HintTree();
        const TLTPaintOptions paint = model.PaintOptions();
        HTHEME theme = model.HasState(tsUseThemes) ? OpenThemeData(host->HintTreeHandle(), L"TOOLTIP") : nullptr;
        HDC dc = canvas->Handle();
        if (theme && paint.Contains(toUseExplorerTheme)) {
          DrawThemeBackground(theme, dc, TTP_STANDARD, TTSS_NORMAL, &r, nullptr);
        } else if (theme) {
          // Drawn 4 pixels larger on each side, so the theme's own border falls outside the bitmap
          // and DrawEdge supplies the edge instead.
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
      // Replaces the inset top with the offset found above; the left edge ends up at 1 + 3 = 4.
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
  const TWindowDC window(handle_);
  if (stepSize < 1) {
    // A fade in progress draws only its own steps.
    if (animation_ != hatFade || !host->HintTree().HasState(tsInAnimation))
      BitBlt(window, 0, 0, w, h, canvas->Handle(), 0, 0, SRCCOPY);
  } else if (animation_ == hatFade) {
    // Mixed off screen and copied in one go, so the bare background does not flash up between
    // steps.
    HDC target = target_->Canvas()->Handle();
    BitBlt(target, 0, 0, w, h, background_->Canvas()->Handle(), 0, 0, SRCCOPY);
    AlphaBlendRect(canvas->Handle(), target, {0, 0, w, h}, {0, 0}, abkConstantAlpha,
                   MulDiv(static_cast<int>(step), 256, 255), 0);
    BitBlt(window, 0, 0, w, h, target, 0, 0, SRCCOPY);
  } else {
    // The hint slides down from the top edge, its lowest rows first. With h = 20 and step 5, image
    // rows 15 to 19 appear in window rows 0 to 4, and the saved background fills the rest.
    const int lines = std::min(static_cast<int>(step), h);
    BitBlt(window, 0, 0, w, lines, canvas->Handle(), 0, h - lines, SRCCOPY);
    BitBlt(window, 0, lines, w, h - lines, background_->Canvas()->Handle(), 0, lines, SRCCOPY);
  }
}

void TLazyTreeHintWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Claims the background as erased: painting covers the whole window, and erasing first would
      // flicker.
      Message.Result = 1;
      return;
    case WM_NCPAINT:
      Message.Result = 0;
      return;
    case CM_TEXTCHANGED:
      // The shown text comes from the hint data, so a new caption needs no reaction.
      Message.Result = 0;
      return;
    case WM_SHOWWINDOW:
      // WParam is zero when the window is being hidden. With the data cleared LiveHost gives null,
      // which also ends a running animation at its next step.
      if (!Message.WParam) {
        data_ = {};
        HintWindowGone = false;
      }
      break;
  }
  THintWindow::WndProc(Message);
}
