// The tree's side of its hints: the hint messages, what a hint over a
// node, a cell or a header column says, and the host through which the
// hint window asks the tree.
#include <algorithm>

#include "gui/Forms.h"
#include "tree/LazyTrees.Utils.h"
#include "tree/LazyTreesDrawTree.h"
#include "tree/LazyTreesWindow.h"
#include "tree/LazyTrees.UtilsWin.h"

namespace {

// The hint window's view of one tree.
class TTreeHintHost : public TLazyTreeHintHost {
 public:
  explicit TTreeHintHost(TBaseLazyTree& tree) : tree_(tree) {}
  TLazyTreeCore& HintTree() override { return tree_.Core(); }
  HWND HintTreeHandle() override { return tree_.Handle(); }
  POINT ScreenToClient(POINT p) override { return tree_.ScreenToClient(p); }
  void Update() override { tree_.Update(); }
  bool TooltipMode() override { return tree_.HintMode == hmTooltip; }
  THintAnimationType HintAnimation() override { return tree_.EffectiveHintAnimation(); }
  RECT LastHintRect() override { return tree_.LastHintRect(); }
  String NodeHint(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) override {
    return tree_.DoGetNodeHint(node, column, lineBreakStyle);
  }
  String NodeTooltip(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) override {
    return tree_.DoGetNodeTooltip(node, column, lineBreakStyle);
  }
  void GetTooltipTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text) override {
    tree_.GetTooltipTextInfo(node, column, font, r, text);
  }
  TLTHintKind HintKind(PLazyNode node, TColumnIndex column) override {
    return tree_.HintKindOf(node, column);
  }
  void DrawHint(TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex column) override {
    tree_.DoDrawHint(canvas, node, r, column);
  }

 private:
  TBaseLazyTree& tree_;
};

}  // namespace

String TBaseLazyTree::DoGetNodeHint(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) {
  // The control's hint, which the string tree's OnGetHint may replace.
  String hint = TControl::Hint;
  lineBreakStyle = hlbDefault;
  // A tree whose core holds no strings has no OnGetHint: the cast gives null and the control's
  // hint stands.
  auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
  if (strings && strings->OnGetHint) strings->OnGetHint(strings, node, column, lineBreakStyle, hint);
  return hint;
}

String TBaseLazyTree::DoGetNodeTooltip(PLazyNode node, TColumnIndex column,
                                       TLTTooltipLineBreakStyle& lineBreakStyle) {
  // The string tree's tooltip is its OnGetHint text, else the cell's own.
  auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
  // Without a handler the tooltip is the cell's text. With one, or when the core holds no strings,
  // DoGetNodeHint runs; its text starts as the control's hint, so a handler that leaves it alone
  // shows that and not the cell text.
  if (strings && !strings->OnGetHint) {
    lineBreakStyle = hlbDefault;
    return strings->GetText(node, column);
  }
  return DoGetNodeHint(node, column, lineBreakStyle);
}

TLTHintKind TBaseLazyTree::HintKindOf(PLazyNode node, TColumnIndex column) {
  // The event may leave the kind untouched, so it needs a valid value before the call.
  TLTHintKind kind = DefaultHintKind();
  DoGetHintKind(node, column, kind);
  return kind;
}

void TBaseLazyTree::DoGetHintKind(PLazyNode node, TColumnIndex column, TLTHintKind& kind) {
  // The caller presets the kind (DefaultHintKind).
  if (OnGetHintKind) OnGetHintKind(this, node, column, kind);
}

// Without a handler r stays as passed. HintShow passes an empty rectangle, so an owner-drawn hint
// that gets no size is not shown.
void TBaseLazyTree::DoGetHintSize(PLazyNode node, TColumnIndex column, RECT& r) {
  if (OnGetHintSize) OnGetHintSize(this, node, column, r);
}

void TBaseLazyTree::DoDrawHint(TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex column) {
  if (OnDrawHint) OnDrawHint(this, canvas, node, r, column);
}

THintAnimationType TBaseLazyTree::EffectiveHintAnimation() {
  BOOL animation = FALSE, fade = FALSE;
  // The system is asked only for hatSystemDefault. A query that fails leaves its flag FALSE.
  if (HintAnimation == hatSystemDefault) {
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
  }
  return ResolveHintAnimation(HintAnimation, animation, fade, BlendingAvailable);
}

void TBaseLazyTree::GetTooltipTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text) {
  // A string tree works out font, rectangle and text itself. For other trees the control's font is
  // used, and font may be null.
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

// Returns true when m.Result holds the answer. The header's mouse messages give false even after
// they were passed on.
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
      // A pause of 0 brings the hint up without waiting; otherwise the caller's value stays.
      if (HintMode == hmTooltip || overHeader) *pause = 0;
      m.Result = 0;
      return true;
    }
    case CM_HINTSHOW:
      // HintShow answers 0 to show a hint and 1 for none, so a message without hint info counts as
      // none.
      m.Result = m.LParam ? HintShow(*reinterpret_cast<THintInfo*>(m.LParam)) : 1;
      return true;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: {
      // The header lies outside the client area: its moves and presses reach
      // the hint machinery as the client's do.
      if (!Application || m.WParam != HTBORDER) return false;
      // The non-client messages lie at the same distances from each other as their client twins,
      // so one shift serves them: WM_NCLBUTTONDOWN is WM_NCMOUSEMOVE + 1 and becomes WM_MOUSEMOVE
      // + 1, which is WM_LBUTTONDOWN.
      TMessage client{m.Msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE, 0, m.LParam, 0};
      Application->HintMouseMessage(this, client);
      return false;
    }
  }
  return false;
}

// Picks the first source that fits: a header column, the control's own hint (hmDefault), the node
// under the cursor, or the control's hint over empty space (hmHintAndDefault). It fills info and
// hintData_ for the hint window; lastHintRect_ and tsHint record whether a tree hint is up and
// must change together.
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
    // During an edit the node being edited gets no hint, but other nodes may.
    permitted = hit.HitNode != FocusedNode();
  } else {
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    if (foreground) GetWindowThreadProcessId(foreground, &process);
    // GetActiveWindow sees only this thread's windows; the process comparison also accepts a
    // foreground window of another thread in this program.
    permitted = Focused() || GetActiveWindow() != nullptr || process == GetCurrentProcessId();
  }
  const TLTHeader& header = Header();
  const bool busy = GetCapture() == handle_ || !ShowHint || core_->HasState(tsOLEDragging) ||
                    core_->HasState(tsDrawSelecting) || core_->HasState(tsScrolling) || !header.States.Empty();
  bool show = false;
  // Cleared before the choice, so no node, size or text of an earlier hint carries over into this
  // one.
  hintData_ = {};
  if (!busy && permitted) {
    // The header lies above the client area, at negative client y. With a header 20 high, y = -5
    // gives 15, inside the header, and y = 0 gives 20, just below it.
    const TTreePoint hp{cursor.x, static_cast<int64_t>(cursor.y) + header.Height()};
    const bool overHeader = UseColumns() && header.Options().Contains(hoShowHint) && hp.Y >= 0 &&
                            hp.Y < header.Height();
    if (overHeader) {
      int64_t left = 0, right = 0;
      const TColumnIndex column = header.Columns().ColumnAndBoundsAt(hp, left, right, true);
      // GetKeyState is negative while the button is down, so a pressed header column shows no
      // hint.
      if (column >= 0 && GetKeyState(VK_LBUTTON) >= 0) {
        // The whole column header in client coordinates, so the hint holds until the mouse leaves
        // this column.
        info.CursorRect = {static_cast<LONG>(left), -header.Height(), static_cast<LONG>(right), 0};
        // Keeps the hint from covering the header: it starts no higher than the top of the client
        // area.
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
      const TLTHintKind kind = HintKindOf(node, column);
      show = true;
      // The window has no text to measure for an owner-drawn hint, so without a size there is
      // nothing to show.
      if (kind == vhkOwnerDraw) {
        RECT size{};
        DoGetHintSize(node, column, size);
        hintData_.HintRect = size;
        show = !IsRectEmpty(&size);
      }
      // Without columns the cell reaches over the whole client width.
      int64_t left = 0, right = clientWidth_;
      if (column >= 0 && UseColumns()) ColumnBounds(column, left, right);
      if (core_->AutoOptions().Contains(toAutoSpanColumns))
        if (auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get()))
          strings->SpanEmptyColumns(node, column, BiDiMode(), right);
      if (!show) {
      } else if (HintMode == hmTooltip) {
        TTreeRect r;
        // A single-line cell shows its tooltip only if its text is cut off and the cursor is on
        // the part of the text inside the column. A multiline cell skips the cut-off test: being
        // on the label is enough.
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
          // The tooltip goes exactly over the text. This rectangle also becomes lastHintRect_,
          // from which CalcHintRect takes the size of a single-line tooltip.
          info.HintPos = ClientToScreen({static_cast<int>(r.Left), static_cast<int>(r.Top)});
          info.CursorRect = ToRect(r);
        }
      } else {
        // Other hints belong to the whole cell and start at least 2 pixels below it: a cell ending
        // at client y 40 puts the hint at 42 or lower.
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
      // A header hint carries no node, so the window takes it as plain text, neither tooltip nor
      // owner-drawn.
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
  // Made at the first hint and then kept by the tree. hintData_ refers to it weakly, so it expires
  // with the tree.
  if (!hintHost_) hintHost_ = std::make_shared<TTreeHintHost>(*this);
  hintData_.Host = hintHost_;
  // Must be set before the window comes up: ActivateHint cancels the hint if the cursor is outside
  // this rectangle.
  lastHintRect_ = info.CursorRect;
  // Points into the tree itself; CalcHintRect takes a copy before it changes anything.
  info.HintData = &hintData_;
  core_->DoStateChange({tsHint});
  return 0;
}

