/*
 * Runs in-place editing from trigger to result. HandleEditMessage turns clicks into a pending edit
 * and a timer; the timer, or EditNode directly, reaches DoEdit, which obtains a link and has it
 * prepare and begin. tsEditing and editLink_ record the running edit, and editColumn_ must be set
 * before DoEdit runs. The string link drives a TLTEdit window, whose keys and loss of focus lead
 * back to DoEndEdit or DoCancelEdit. stopping_ blocks re-entry while the link closes, and CutLinks
 * ends the hold that control and link have on each other.
 */
#include "tree/LazyTreesEdit.h"

#include <windowsx.h>

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "rtl/WinClasses.h"

namespace {
// Posted by an edit control to itself: free me now that my handler is done.
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr int EditTimer = 2;
constexpr int MinEditorWidth = 30;

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool AltHeld() { return GetKeyState(VK_MENU) < 0; }
}  // namespace

// ---------------------------------------------------------------------------
// The tree's side

bool TBaseLazyTree::CanEdit(PLazyNode node, TColumnIndex column) {
  TLazyTreeCore& tree = *core_;
  // The options give the first answer, then OnEditing may change it. A negative column skips the
  // column's own coEditable test.
  bool allowed = tree.MiscOptions().Contains(toEditable) && TControl::Enabled() &&
                 !tree.MiscOptions().Contains(toReadOnly) &&
                 (column < 0 || (ColumnIsValid(column) && Header().Columns()[column].Options().Contains(coEditable)));
  DoEditing(node, column, allowed);
  return allowed;
}

void TBaseLazyTree::DoEditing(PLazyNode node, TColumnIndex column, bool& allowed) {
  if (OnEditing) OnEditing(this, node, column, allowed);
}

PLTEditLink TBaseLazyTree::DoCreateEditor(PLazyNode node, TColumnIndex column) {
  PLTEditLink link;
  if (OnCreateEditor) OnCreateEditor(this, node, column, link);
  return link;
}

// True means an edit is running on return. That includes one already under way in another cell, in
// which case nothing new is started.
bool TBaseLazyTree::EditNode(PLazyNode node, TColumnIndex column) {
  LT_ASSERT(node, L"Node must not be nil.");
  LT_ASSERT(column >= ColumnNone && column < static_cast<TColumnIndex>(Header().Columns().Count()),
            L"Column must be a valid column index (-1 if no header is shown).");
  TLazyTreeCore& tree = *core_;
  if (tree.HasState(tsEditing) || tree.MiscOptions().Contains(toReadOnly)) return tree.HasState(tsEditing);
  tree.SetFocusedNode(node);
  // DoEdit works on the focused node, not on this argument, so the focus must really have arrived.
  if (tree.FocusedNode() != node || !CanEdit(tree.FocusedNode(), column)) return false;
  editColumn_ = column;
  if (!node->States.Contains(vsInitialized)) tree.InitNode(node);
  DoEdit();
  return tree.HasState(tsEditing);
}

// Opens the editor for the focused node and editColumn_. The pending state and its timer are
// cleared before the checks, so an early return leaves no edit waiting. A link that is still held
// blocks a second editor.
void TBaseLazyTree::DoEdit() {
  TLazyTreeCore& tree = *core_;
  if (Application) Application->CancelHint();
  KillTreeTimer(AutoScrollTimer);
  KillTreeTimer(EditTimer);
  tree.DoStateChange({}, {tsEditPending});
  PLazyNode focused = tree.FocusedNode();
  if (!focused || focused->States.Contains(vsDisabled) || tree.MiscOptions().Contains(toReadOnly) || editLink_)
    return;
  PLTEditLink link = DoCreateEditor(focused, editColumn_);
  // Stored before PrepareEdit, because RepositionEditor and the closing methods reach the link
  // through this member.
  editLink_ = link;
  if (!link) return;
  // tsEditing has to be set before the steps below: RepositionEditor does nothing without it.
  tree.DoStateChange({tsEditing}, {tsToggleFocusedSelection, tsClearPending, tsDrawSelPending, tsDrawSelecting,
                                   tsMouseCheckPending, tsOLEDragging, tsOLEDragPending, tsScrolling,
                                   tsScrollPending});
  ScrollIntoView(focused, tree.SelectionOptions().Contains(toCenterScrollIntoView),
                 !tree.AutoOptions().Contains(toDisableAutoscrollOnEdit));
  if (link->PrepareEdit(this, focused, editColumn_)) {
    RepositionEditor();
    InvalidateNode(focused);
    if (!link->BeginEdit()) tree.DoStateChange({}, {tsEditing});
  } else {
    tree.DoStateChange({}, {tsEditing});
  }
  // Covers a refused edit as well as one that was ended from inside BeginEdit, for example by a
  // focus change.
  if (!tree.HasState(tsEditing)) editLink_.reset();
}

// False means that no edit was running or that the link refused. After a refusal tsEditing and the
// link stay, so the editor remains open. An edit that was merely pending is disarmed and also
// gives false.
bool TBaseLazyTree::DoEndEdit() {
  TLazyTreeCore& tree = *core_;
  KillTreeTimer(EditTimer);
  // The link may be dropped below while its call is still running.
  PLTEditLink link = editLink_;
  const bool result = tree.HasState(tsEditing) && link && link->EndEdit();
  if (result) {
    // State and link go before OnEdited, so its handler finds the tree idle and can start the next
    // edit.
    tree.DoStateChange({}, {tsEditing});
    editLink_.reset();
    if (OnEdited) OnEdited(this, tree.FocusedNode(), editColumn_);
  }
  tree.DoStateChange({}, {tsEditPending});
  return result;
}

bool TBaseLazyTree::DoCancelEdit() {
  TLazyTreeCore& tree = *core_;
  KillTreeTimer(EditTimer);
  tree.DoStateChange({}, {tsEditPending});
  PLTEditLink link = editLink_;
  const bool result = tree.HasState(tsEditing) && link && link->CancelEdit();
  if (result) {
    tree.DoStateChange({}, {tsEditing});
    // Unlike OnEdited, this handler runs while editLink_ is still set, and DoEdit opens no editor
    // as long as it is.
    if (OnEditCancelled) OnEditCancelled(this, editColumn_);
    if (!IsDestroying()) editLink_.reset();
  }
  return result;
}

// Having nothing to end counts as success.
bool TBaseLazyTree::EndEditNode() {
  if (core_->HasState(tsEditing) || core_->HasState(tsEditPending)) return DoEndEdit();
  return true;
}

bool TBaseLazyTree::CancelEditNode() {
  if (TWinControl::HandleAllocated() && (core_->HasState(tsEditing) || core_->HasState(tsEditPending)))
    return DoCancelEdit();
  return true;
}

// Closes the edit whatever the link answers: one that refuses to cancel is dropped all the same.
void TBaseLazyTree::DropEditor() {
  if (core_->HasState(tsEditing)) DoCancelEdit();
  core_->DoStateChange({}, {tsEditing, tsEditPending});
  editLink_.reset();
}

bool TBaseLazyTree::IsEditing() const { return core_->HasState(tsEditing); }

void TBaseLazyTree::RepositionEditor() {
  TLazyTreeCore& tree = *core_;
  PLazyNode focused = tree.FocusedNode();
  if (!tree.HasState(tsEditing) || !focused || !editLink_ ||
      editColumn_ >= static_cast<TColumnIndex>(Header().Columns().Count()) ||
      GetCurrentThreadId() != TThread::MainThreadID())
    return;
  const TTreeRect t = tree.GetDisplayRect(focused, editColumn_, true, !focused->States.Contains(vsMultiline));
  RECT r{static_cast<LONG>(t.Left), static_cast<LONG>(t.Top), static_cast<LONG>(t.Right),
         static_cast<LONG>(t.Bottom)};
  // With grid extensions the editor fills the cell. A left-aligned one keeps its left edge and
  // stretches to the column's right bound; other alignments keep the right edge and stretch left.
  // Without a valid column the bounds are 0 and clientWidth_.
  if (tree.MiscOptions().Contains(toGridExtensions)) {
    const TAlignment alignment = ColumnAlignment(editColumn_);
    int64_t left = 0, right = clientWidth_;
    if (ColumnIsValid(editColumn_)) Header().Columns().GetColumnBounds(editColumn_, left, right);
    if (alignment == taLeftJustify) r.right = static_cast<LONG>(right);
    else r.left = static_cast<LONG>(left);
  }
  if (tree.PaintOptions().Contains(toShowHorzGridLines)) --r.bottom;
  const RECT current = editLink_->GetBounds();
  // The height may grow here but not shrink: an editor 21 high on a row of 17 keeps its 21, which
  // AutoAdjustSize may have given it.
  r.bottom = r.top + std::max(r.bottom - r.top, current.bottom - current.top);
  editLink_->SetBounds(r);
}

// Timer 2, the mouse's edit triggers and F2; false: not the editor's message.
bool TBaseLazyTree::HandleEditMessage(TMessage& m) {
  TLazyTreeCore& tree = *core_;
  switch (m.Msg) {
    case WM_TIMER:
      if (m.WParam != EditTimer) return false;
      // DoEdit kills the timer first, so one arming gives one attempt.
      DoEdit();
      m.Result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      // A click on the cell that already has the focus arms the edit timer
      // at button-up (toEditOnClick); anything else disarms it.
      editClickArmed_ = false;
      if (tree.HasState(tsEditPending)) {
        KillTreeTimer(EditTimer);
        tree.DoStateChange({}, {tsEditPending});
      }
      // A click in the tree first tries to finish the running edit. If the link refuses, the click
      // is swallowed and the editor stays.
      if (tree.HasState(tsEditing) && !DoEndEdit()) {
        m.Result = 0;
        return true;
      }
      THitInfo hit;
      GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), true, hit);
      editClickArmed_ = hit.HitNode && hit.HitNode == tree.FocusedNode() && hit.HitColumn == tree.FocusedColumn() &&
                        hit.HitPositions.Contains(hiOnItemLabel) && (m.WParam & (MK_SHIFT | MK_CONTROL)) == 0 &&
                        !AltHeld();
      return false;
    }
    case WM_LBUTTONUP: {
      if (!editClickArmed_) return false;
      editClickArmed_ = false;
      THitInfo hit;
      GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), true, hit);
      // Tested again, because the mouse or the focus may have moved since the press, and OnEditing
      // may refuse through CanEdit.
      if (hit.HitNode && hit.HitNode == tree.FocusedNode() && hit.HitPositions.Contains(hiOnItem) &&
          tree.MiscOptions().Contains(toEditOnClick) && tree.FocusedColumn() == hit.HitColumn &&
          CanEdit(hit.HitNode, hit.HitColumn)) {
        editColumn_ = tree.FocusedColumn();
        tree.DoStateChange({tsEditPending});
        // The delay leaves room for a double click, whose message kills this timer before an
        // editor opens.
        SetTreeTimer(EditTimer, EditDelay);
      }
      return false;
    }
    case WM_LBUTTONDBLCLK: {
      if (tree.HasState(tsEditPending)) {
        KillTreeTimer(EditTimer);
        tree.DoStateChange({}, {tsEditPending});
      }
      if (tree.HasState(tsEditing) || !tree.MiscOptions().Contains(toEditOnDblClick)) return false;
      THitInfo hit;
      GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), true, hit);
      if (hit.HitNode && hit.HitNode == tree.FocusedNode() && hit.HitColumn == tree.FocusedColumn() &&
          hit.HitPositions.Contains(hiOnItemLabel) && CanEdit(hit.HitNode, hit.HitColumn)) {
        // At once, after the double click's own handling.
        editColumn_ = tree.FocusedColumn();
        tree.DoStateChange({tsEditPending});
        SetTreeTimer(EditTimer, 0);
      }
      return false;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The string tree's side

PLTEditLink TCustomLazyStringTree::DoCreateEditor(PLazyNode node, TColumnIndex column) {
  // A link from OnCreateEditor takes precedence over the built-in one.
  PLTEditLink link = TBaseLazyTree::DoCreateEditor(node, column);
  if (!link) link = TStringEditLink::Create();
  return link;
}

// Delivers font, rectangle and text as the cell paints them, so the editor can match. A nil font
// is allowed when the caller doesn't need it back.
void TCustomLazyStringTree::GetTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text) {
  TFont own;
  if (!font) font = &own;
  font->Assign(*TControl::Font());
  TCanvas* canvas = TCustomControl::Canvas();
  canvas->Font()->Assign(*font);
  // The font OnPaintText leaves, and the height of its text.
  bool changed = false;
  int textHeight = Tree().TextHeight();
  {
    // The hook lives just for the paint call, so the Assign above does not count as a change.
    TFontChangeHook hook(canvas, changed);
    Tree().DoPaintText(node, canvas, column, ttNormal);
  }
  if (changed) {
    font->Assign(*canvas->Font());
    textHeight = CanvasTextHeight(canvas);
  }
  text = Tree().GetText(node, column);
  // A multi-line cell's rectangle is its cell's; one line may run on.
  const TTreeRect t = Tree().GetDisplayRect(node, column, true, !node->States.Contains(vsMultiline));
  r = {static_cast<LONG>(t.Left), static_cast<LONG>(t.Top), static_cast<LONG>(t.Right), static_cast<LONG>(t.Bottom)};
  // The grid line is not the text's.
  if (Tree().PaintOptions().Contains(toShowHorzGridLines)) --r.bottom;
  // Centred on the text's height (grown when the text is taller).
  const int delta = (r.bottom - r.top - textHeight) / 2;
  // In a rectangle 17 high, text of 13 gives delta 2 and trims 2 at top and bottom; text of 23
  // gives -3 and adds 3 at both.
  r.top += delta;
  r.bottom -= delta;
}

// ---------------------------------------------------------------------------
// The string link

std::shared_ptr<TStringEditLink> TStringEditLink::Create() {
  auto link = std::make_shared<TStringEditLink>();
  // A separate step after construction: shared_from_this needs a shared_ptr that already owns the
  // link.
  link->CreateEditControl();
  return link;
}

// The control holds the link by shared_ptr and the link points back at the control, so the link
// stays alive until CutLinks or the control's end.
void TStringEditLink::CreateEditControl() {
  edit_ = new TLTEdit(shared_from_this());
  edit_->Hide();
  edit_->SetParentFont(false);
  edit_->BorderStyleSingle = true;
}

TStringEditLink::~TStringEditLink() { SetEdit(nullptr); }

void TStringEditLink::SetEdit(TLTEdit* value) {
  if (edit_ == value) return;
  if (edit_) {
    // Both back pointers are cleared first, because a released control may live on until its
    // posted message arrives and must not reach this link.
    edit_->link_ = nullptr;
    edit_->owner_ = nullptr;
    edit_->Release();
  }
  edit_ = value;
  if (edit_) edit_->owner_ = this;
}

bool TStringEditLink::Multiline() const { return node_ && node_->States.Contains(vsMultiline); }

bool TStringEditLink::PrepareEdit(TBaseLazyTree* tree, PLazyNode node, TColumnIndex column) {
  auto* stringTree = dynamic_cast<TCustomLazyStringTree*>(tree);
  // The link reads and writes node texts, which other trees don't offer it.
  if (!stringTree) return false;
  if (!edit_) CreateEditControl();
  // A new edit on an old link: the control holds the link again.
  edit_->refLink_ = shared_from_this();
  edit_->link_ = this;
  stopping_ = false;
  tree_ = stringTree;
  node_ = node;
  column_ = column;
  String text;
  tree_->GetTextInfo(node, column, edit_->Font(), textBounds_, text);
  // Replaces whatever text colour OnPaintText left in the font.
  edit_->Font()->SetColor(clWindowText);
  edit_->SetParent(tree_);
  // A new window sees the node's line style; its old window's end must not
  // apply an old text.
  stopping_ = true;
  edit_->RecreateWnd();
  edit_->HandleNeeded();
  stopping_ = false;
  edit_->SetText(text);
  // EndEdit applies the text only if this flag is set, so loading it must not count as typing.
  edit_->SetModified(false);
  alignment_ = tree_->ColumnIsValid(column) ? tree_->Header().Columns()[column].Alignment() : tree_->Core().Alignment();
  return true;
}

bool TStringEditLink::BeginEdit() {
  if (stopping_ || !edit_) return false;
  edit_->Show();
  edit_->SelectAll();
  edit_->SetFocus();
  edit_->AutoAdjustSize();
  return true;
}

bool TStringEditLink::EndEdit() {
  if (stopping_) return false;
  // Stays set until the next PrepareEdit. Hiding the control can take its focus away, and the
  // resulting CM_EXIT must not close the edit a second time.
  stopping_ = true;
  try {
    if (edit_ && edit_->Modified()) tree_->Tree().SetText(node_, column_, edit_->GetText());
  } catch (...) {
    // The edit stays open after a failed SetText; with the flag left on, later attempts to end or
    // cancel would be refused.
    stopping_ = false;
    throw;
  }
  if (edit_) {
    edit_->Hide();
    edit_->CutLinks();
  }
  return true;
}

bool TStringEditLink::CancelEdit() {
  if (stopping_) return false;
  stopping_ = true;
  if (edit_) edit_->Hide();
  // When this leads back into CancelEdit, stopping_ makes the inner call return false, so there is
  // no endless recursion.
  tree_->CancelEditNode();
  if (edit_) edit_->CutLinks();
  return true;
}

RECT TStringEditLink::GetBounds() { return edit_ ? edit_->BoundsRect() : RECT{}; }

void TStringEditLink::ProcessMessage(TMessage& message) {
  if (edit_) edit_->Perform(message.Msg, message.WParam, message.LParam);
}

void TStringEditLink::SetBounds(RECT r) {
  if (stopping_ || !edit_ || !tree_) return;
  if (r.left < 0) r.left = 0;
  // A cell from 100 to 110 becomes 100 to 130, or 80 to 110 when right-aligned, so the edge the
  // text hangs on stays put.
  if (r.right - r.left < MinEditorWidth) {
    if (alignment_ == taRightJustify) r.left = r.right - MinEditorWidth;
    else r.right = r.left + MinEditorWidth;
  }
  // Comes after the minimum width, so near the client's right edge the editor can still be
  // narrower than MinEditorWidth.
  r.right = std::min<LONG>(r.right, tree_->ClientWidth());
  edit_->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (!edit_->HandleAllocated()) return;
  // The text sits where the cell painted it.
  RECT format;
  GetClientRect(edit_->Handle(), &format);
  int d = Multiline() ? 0 : 2;
  if (tree_->Core().HasState(tsUseThemes)) ++d;
  // With a text margin of 4, a single-line themed editor has d = 3: the rectangle loses 1 on the
  // left and right and gains 3 above and below.
  InflateRect(&format, d - tree_->Core().TextMargin(), d);
  // textBounds_ holds the centred text's top in tree coordinates; subtracting the control's top
  // turns it into an offset inside the control.
  if (!Multiline()) OffsetRect(&format, 0, textBounds_.top - edit_->Top());
  format.left = std::max<LONG>(format.left, -1);
  format.top = std::max<LONG>(format.top, -1);
  // Edit controls honour this message only in multi-line style, which is why CreateParams sets
  // ES_MULTILINE for single-line nodes too.
  SendMessageW(edit_->Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
}

// ---------------------------------------------------------------------------
// The edit control

TLTEdit::TLTEdit(const std::shared_ptr<TStringEditLink>& link)
    : TCustomEdit(nullptr), refLink_(link), link_(link.get()), owner_(link.get()) {
  ShowHint = false;
}

TLTEdit::~TLTEdit() {
  // Freed with the tree (its parent) while the link lives on: the link must
  // not reach a freed control, and must not free this one again.
  if (owner_ && owner_->edit_ == this) owner_->edit_ = nullptr;
  owner_ = nullptr;
  link_ = nullptr;
  // Last, as this may destroy the link, whose destructor must find its edit_ already cleared
  // above.
  refLink_.reset();
}

void TLTEdit::CutLinks() {
  link_ = nullptr;
  // May free the link (and ask this control to release itself).
  auto keep = std::move(refLink_);
}

// With a window the deletion waits for a posted message, so handlers still on the stack can
// finish. Without one the control is gone on return, and the caller must not touch it again.
void TLTEdit::Release() {
  if (HandleAllocated()) PostMessageW(Handle(), CM_RELEASE, 0, 0);
  else delete this;
}

void TLTEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
  if (link_ && link_->Multiline()) {
    params.Style |= WS_VSCROLL | ES_AUTOVSCROLL;
    // Without horizontal scrolling the control wraps long lines, and the vertical bar reaches the
    // rest.
    params.Style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
  }
  if (link_ && link_->Tree() && link_->Tree()->Core().HasState(tsUseThemes)) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  } else {
    params.Style |= WS_BORDER;
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
  }
}

void TLTEdit::AutoAdjustSize() {
  // Multi-line nodes keep their cell's size, and with grid extensions the column sets the width.
  if (!link_ || !link_->Tree() || link_->Multiline() || !HandleAllocated() ||
      link_->Tree()->Core().MiscOptions().Contains(toGridExtensions))
    return;
  TCustomLazyStringTree* tree = link_->Tree();
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SIZE size{};
  {
    const TWindowDC dc(Handle());
    const TSelectedObject selectedFont(dc, Font()->Handle());
    // The extra letters leave room for the next characters and give an empty text a real height.
    const String text = GetText() + L"yG";
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  }
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  // If text and extra letters measure 50 by 13 and the text margin is 4, the editor wants 58 by
  // 21.
  const int margin = 2 * tree->Core().TextMargin();
  size.cx += margin;
  size.cy += margin;
  const RECT bounds = BoundsRect();
  const int height = std::max<int>(size.cy, bounds.bottom - bounds.top);
  // The part no longer covered shows the cell again.
  if (size.cx < bounds.right - bounds.left) tree->Invalidate();
  // A right-aligned editor keeps its right edge and grows to the left.
  RECT r = link_->Alignment() == taRightJustify
               ? RECT{bounds.right - size.cx, bounds.top, bounds.right, bounds.top + height}
               : RECT{bounds.left, bounds.top, bounds.left + size.cx, bounds.top + height};
  // Goes through the link, which applies the minimum width, the client limit and the text
  // rectangle.
  link_->SetBounds(r);
  Invalidate();
}

void TLTEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_RELEASE:
      // The object no longer exists after this, so nothing may follow but the return.
      delete this;
      return;
    case CN_COMMAND:
      // EN_UPDATE arrives after the text changed but before it is drawn, so the window has its new
      // size in time.
      if (HIWORD(m.WParam) == EN_UPDATE && link_ && !link_->Multiline()) {
        AutoAdjustSize();
        return;
      }
      break;
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(m);
      // Keeps dialog navigation from taking Tab, Return, Escape and the arrows before WM_KEYDOWN
      // sees them.
      m.Result |= DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS;
      return;
    case WM_CHAR:
      // Their key-down is handled below; the character that follows would otherwise still reach
      // the edit control.
      if (m.WParam == VK_TAB || m.WParam == VK_ESCAPE) {
        m.Result = 0;
        return;
      }
      break;
    case WM_KEYDOWN: {
      if (!link_ || !link_->Tree()) break;
      TCustomLazyStringTree* tree = link_->Tree();
      PLazyNode node = link_->Node();
      switch (m.WParam) {
        case VK_TAB:
          if (tree->IsEditing()) {
            tree->InvalidateNode(node);
            // Found before the edit ends, since ending cuts link_. From there on the code uses its
            // local copies.
            PLazyNode next = tree->Core().GetNextVisible(node, true);
            tree->EndEditNode();
            if (next) {
              tree->SetFocusedNode(next);
              if (tree->FocusedNode() == next && tree->CanEdit(next, tree->FocusedColumn())) tree->EditNode(next, tree->FocusedColumn());
            }
          }
          m.Result = 0;
          return;
        case VK_RETURN:
          // In a multi-line node plain Return starts a new line, and Ctrl+Return ends the edit.
          if (!link_->Multiline() || CtrlHeld()) {
            tree->InvalidateNode(node);
            tree->DoEndEdit();
            tree->SetFocus();
            m.Result = 0;
            return;
          }
          break;
        case VK_ESCAPE:
          tree->DoCancelEdit();
          tree->SetFocus();
          m.Result = 0;
          return;
        case VK_UP:
        case VK_DOWN:
          // A single-line node has no other line to move to, so Up and Down step through the
          // characters.
          if (!link_->Multiline()) m.WParam = m.WParam == VK_UP ? VK_LEFT : VK_RIGHT;
          break;
        case 'A':
          if (tree->IsEditing() && CtrlHeld() && !ShiftHeld() && !AltHeld()) SelectAll();
          // No typed letter is lost: WM_CHAR is a separate message.
          m.Result = 0;
          return;
      }
      break;
    }
    case CM_EXIT:
      // The focus left while the edit was still open. toAutoAcceptEditChange decides whether the
      // text is applied or dropped; a close already in progress is left alone.
      if (link_ && !link_->Stopping()) {
        TCustomLazyStringTree* tree = link_->Tree();
        if (tree->Tree().StringOptions().Contains(toAutoAcceptEditChange)) tree->DoEndEdit();
        else tree->DoCancelEdit();
      }
      break;
    case WM_DESTROY:
      // The window is going away in mid-edit, so this is the last chance to read its text.
      // PrepareEdit sets stopping_ around its own RecreateWnd to keep out of this branch.
      if (link_ && !link_->Stopping() && link_->Tree()) {
        TCustomLazyStringTree* tree = link_->Tree();
        if (tree->Tree().StringOptions().Contains(toAutoAcceptEditChange) && Modified())
          tree->Tree().SetText(link_->Node(), link_->Column(), GetText());
        CutLinks();
      }
      break;
  }
  TCustomEdit::WndProc(m);
}
