#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

namespace {

bool IsMovementKey(WORD key) {
  switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
      return true;
    default:
      return false;
  }
}

bool HexDigitValue(wchar_t ch, int& digit) {
  if (ch >= L'0' && ch <= L'9') digit = ch - L'0';
  else if (ch >= L'a' && ch <= L'f') digit = ch - L'a' + 10;
  else if (ch >= L'A' && ch <= L'F') digit = ch - L'A' + 10;
  else return false;
  return true;
}

// Tablet messages (tpcshrd.h).
constexpr UINT kTabletQuerySystemGestureStatus = 0x02CC;
constexpr LRESULT kTabletDisableFlicks = 0x00010000;

bool IsSelectableRegion(THitRegion region) { return region == hrSectionLabel || region == hrHex || region == hrText; }

}  // namespace

// ---------------------------------------------------------------------------
// Window messages

void TXmHexEdit::WndProc(TMessage& m) {
  // Scrolling and painting keep their messages in their own files.
  if (HandleScrollMessage(m) || HandlePaintMessage(m)) return;
  switch (m.Msg) {
    case WM_GETDLGCODE:
      TCustomControl::WndProc(m);
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_MOUSEHWHEEL:
      TCustomControl::WndProc(m);
      m.Result = 1;
      HorizontalWheel(m);
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      CreateSystemCaret();
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      EndMouseSelecting();
      DestroySystemCaret();
      return;
    case WM_CAPTURECHANGED:
      EndMouseSelecting();
      TCustomControl::WndProc(m);
      return;
    case WM_ERASEBKGND:
      // Painting covers the whole client area.
      m.Result = 1;
      return;
    case WM_SETCURSOR:
      if (LOWORD(m.LParam) == HTCLIENT && SetIBeamCursor()) {
        m.Result = 1;
        return;
      }
      break;
    case WM_GESTURE:
      // No gesture is handled here: the default procedure ends it as unhandled.
      DefaultHandler(m);
      return;
    case WM_GESTURENOTIFY: {
      // Touch: panning in every direction with inertia, gutter and pass-through
      // to the parent, and press-and-tap.
      GESTURECONFIG config[2] = {
          {GID_PAN, GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY |
                        GC_PAN_WITH_GUTTER | GC_PAN_WITH_INERTIA,
           0},
          {GID_PRESSANDTAP, GC_PRESSANDTAP, 0}};
      SetGestureConfig(Handle(), 0, 2, config, sizeof(GESTURECONFIG));
      DefaultHandler(m);
      return;
    }
    case kTabletQuerySystemGestureStatus:
      // Pen flicks would turn strokes over the bytes into page jumps.
      m.Result = kTabletDisableFlicks;
      return;
  }
  TCustomControl::WndProc(m);
}

bool TXmHexEdit::SetIBeamCursor() {
  if ((ComponentState() & csDesigning) || Cursor() != crDefault || !HandleAllocated()) return false;
  POINT p{};
  if (!GetCursorPos(&p) || !::ScreenToClient(Handle(), &p)) return false;
  int64_t column = 0, row = 0;
  bool low = false;
  if (!IsSelectableRegion(HitTest(layout_, *sections_, HitState(), p.x, p.y, column, row, low, false))) return false;
  ::SetCursor(Screen ? Screen->Cursors(crIBeam) : LoadCursorW(nullptr, IDC_IBEAM));
  return true;
}

void TXmHexEdit::ShowError(const Exception& e) {
  if (OnShowError) OnShowError(e);
  else if (Application) Application->ShowException(e);
}

// ---------------------------------------------------------------------------
// Wheels

int64_t TXmHexEdit::WheelLines(TShiftState shift) const {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // Ctrl, or the system's page setting, scrolls by the fully visible rows.
  if ((shift & ssCtrl) || lines == WHEEL_PAGESCROLL) return std::max(layout_.FullyVisibleRows, 1);
  return static_cast<int64_t>(lines);
}

bool TXmHexEdit::DoMouseWheelDown(TShiftState shift, POINT mousePos) {
  if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
  SetTopRow(topRow_ + WheelLines(shift));
  return true;
}

bool TXmHexEdit::DoMouseWheelUp(TShiftState shift, POINT mousePos) {
  if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
  SetTopRow(topRow_ - WheelLines(shift));
  return true;
}

void TXmHexEdit::HorizontalWheel(TMessage& m) {
  UINT chars = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
  int64_t cells = static_cast<int64_t>(chars);
  if ((GET_KEYSTATE_WPARAM(m.WParam) & MK_CONTROL) || chars == static_cast<UINT>(-1)) cells = layout_.CellsAcross;
  int64_t delta = (GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA) * cells;
  // LeftCol counts bytes; in the hex part a character cell is worth a group.
  if (leftCol_ < layout_.HexScrollUnits) delta *= ByteGroupSize();
  if (delta != 0) SetLeftCol(static_cast<int>(std::clamp<int64_t>(leftCol_ + delta, 0, INT32_MAX)));
}

// ---------------------------------------------------------------------------
// Keyboard

void TXmHexEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  const int64_t savedAnchor = selAnchor_, savedStart = selStart_, savedLength = selLength_;
  HideCaret();
  TScopeExit show{[this] { ShowCaret(); }};
  try {
    HandleKey(key, shift);
  } catch (const Exception& e) {
    RestoreSelection(savedAnchor, savedStart, savedLength);
    // A refused lock has been reported already; other failures are shown as
    // the menu commands show theirs.
    if (!dynamic_cast<const EAbort*>(&e)) ShowError(e);
  }
}

void TXmHexEdit::RestoreSelection(int64_t anchor, int64_t start, int64_t length) {
  const int64_t size = DataSize();
  selStart_ = std::clamp<int64_t>(start, 0, size);
  selLength_ = std::clamp<int64_t>(length, 0, size - selStart_);
  selAnchor_ = std::clamp<int64_t>(anchor, 0, size);
  const bool forward = selLength_ > 0 && selAnchor_ == selStart_;
  caret_ = CaretCellOfOffset(*sections_, CaretOffset(), forward, &caret_);
  SetCaretPosition(caret_);
  Invalidate();
  DoStatusChange(scSelection);
}

void TXmHexEdit::HandleKey(WORD key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  const bool shiftHeld = (mods & ssShift) != 0;
  const bool movement = IsMovementKey(key);
  if (shiftHeld && movement) extending_ = true;
  switch (key) {
    case VK_BACK: DeleteBackKey(); break;
    case VK_TAB: SetCaretRegion(caretRegion_ == crHex ? crText : crHex); break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: MoveCaretKey(key, mods); break;
    case VK_LEFT: LeftKey(mods); break;
    case VK_RIGHT: RightKey(mods); break;
    case VK_INSERT:
      if (mods == ssShift) {
        if (CanPasteInsert()) PasteFromClipboard(false);
      } else if (mods == ssCtrl) {
        CopyToClipboard();
      } else {
        SetInsertMode(!insertMode_);
      }
      break;
    case VK_DELETE: DeleteKey(mods); break;
    case VK_MULTIPLY:
    case VK_DIVIDE:
    case VK_ADD:
    case VK_SUBTRACT: SectionKey(key); break;
    default: ShortcutKey(key, mods); break;
  }
  AfterKey(key, shiftHeld, movement);
}

void TXmHexEdit::TellTriedToModify() {
  if (OnTriedToModify) OnTriedToModify(this);
}

void TXmHexEdit::DeleteBackKey() {
  if (lowNibble_ || extending_) return;
  if (readOnly_) {
    TellTriedToModify();
    return;
  }
  // The size question is asked only when there is something to delete.
  if (!allowStreamResize_ || (selLength_ == 0 && selStart_ == 0) || !ConfirmStreamResize()) return;
  BeginConfirmedResize();
  TScopeExit end{[this] { EndConfirmedResize(); }};
  if (selLength_ == 0) {
    // A forward selection of the byte before the caret: undo puts the caret after it again.
    selStart_ -= 1;
    selAnchor_ = selStart_;
    selLength_ = 1;
  }
  DeleteSelection();
}

void TXmHexEdit::DeleteKey(TShiftState mods) {
  if (mods == ssShift) {
    CutToClipboard();
    return;
  }
  if (lowNibble_ || extending_) return;
  if (readOnly_) {
    TellTriedToModify();
    return;
  }
  if (!allowStreamResize_ || (selLength_ == 0 && selStart_ >= DataSize()) || !ConfirmStreamResize()) return;
  BeginConfirmedResize();
  TScopeExit end{[this] { EndConfirmedResize(); }};
  // Deleted as a backward selection: undo puts the caret before the bytes again.
  if (selLength_ == 0) selLength_ = 1;
  selAnchor_ = selStart_ + selLength_;
  DeleteSelection();
}

// Page, line, Home and End keys: the caret moves by rows or to the ends.
void TXmHexEdit::MoveCaretKey(WORD key, TShiftState mods) {
  const bool ctrlHeld = (mods & ssCtrl) != 0;
  const int64_t R = sections_->RowCount();
  const int64_t N = layout_.FullyVisibleRows;
  const TCaretCell c = caret_;
  switch (key) {
    case VK_PRIOR:
      if (ctrlHeld) {
        SetCaretPosition({c.Column, topRow_});
      } else {
        SetCaretPosition({c.Column, std::max<int64_t>(c.Row - N, 0)});
        SetTopRow(topRow_ - N);
      }
      break;
    case VK_NEXT:
      if (ctrlHeld) {
        SetCaretPosition({c.Column, std::min(R - 1, topRow_ + N - 1)});
      } else {
        SetCaretPosition({c.Column, std::min(R - 1, c.Row + N)});
        SetTopRow(topRow_ + N);
      }
      break;
    case VK_END:
      if (ctrlHeld) SetCaretPosition({sections_->OffsetToColumn(DataSize()), R - 1});
      else SetCaretPosition({sections_->LastColumnInRow(c.Row) + 1, c.Row});
      break;
    case VK_HOME:
      if (ctrlHeld) SetCaretPosition({0, 0});
      else SetCaretPosition({0, c.Row});
      break;
    case VK_UP: SetCaretPosition({c.Column, std::max<int64_t>(c.Row - 1, 0)}); break;
    case VK_DOWN: SetCaretPosition({c.Column, std::min(c.Row + 1, R - 1)}); break;
  }
}

void TXmHexEdit::LeftKey(TShiftState mods) {
  const TCaretCell c = caret_;
  auto L = [this](int64_t row) { return sections_->LastColumnInRow(row); };
  if (extending_) {
    if (c.Column == 0 && c.Row == 0) {
      // stays
    } else if (c.Column == 1 && c.Row > 0) {
      const bool backwardOrEmpty = selStart_ < selAnchor_ || (selStart_ == selAnchor_ && selLength_ == 0);
      SetCaretPosition(backwardOrEmpty ? TCaretCell{0, c.Row} : TCaretCell{L(c.Row - 1) + 1, c.Row - 1});
    } else if (c.Column == 0) {
      SetCaretPosition({L(c.Row - 1), c.Row - 1});
    } else {
      SetCaretPosition({c.Column - 1, c.Row});
    }
    lowNibble_ = false;
  } else if (mods == ssAlt) {
    if (highlightLength_ >= 1) SetSelStart(std::max<int64_t>(highlightStart_ - 1, 0));
  } else {
    const bool wasLow = lowNibble_;
    const bool atStart = c.Column == 0 && c.Row == 0;
    if (!wasLow && !atStart) {
      if (c.Column == 0) SetCaretPosition({L(c.Row - 1), c.Row - 1});
      else SetCaretPosition({c.Column - 1, c.Row});
    }
    // Ctrl+Left steps by hex digits; from the second digit plain Left
    // only returns to the first.
    lowNibble_ = mods == ssCtrl && !wasLow && !atStart;
    SetCaretPosition(caret_);
  }
}

void TXmHexEdit::RightKey(TShiftState mods) {
  const int64_t R = sections_->RowCount();
  const TCaretCell c = caret_;
  auto L = [this](int64_t row) { return sections_->LastColumnInRow(row); };
  const int64_t endColumn = sections_->OffsetToColumn(DataSize());
  if (extending_) {
    if (c.Row == R - 1 && c.Column >= endColumn - 1) SetCaretPosition({endColumn, R - 1});
    else if (c.Column == L(c.Row))
      SetCaretPosition(selStart_ < selAnchor_ ? TCaretCell{0, c.Row + 1} : TCaretCell{L(c.Row) + 1, c.Row});
    else if (c.Column == L(c.Row) + 1) SetCaretPosition({1, c.Row + 1});
    else SetCaretPosition({c.Column + 1, c.Row});
    lowNibble_ = false;
  } else if (mods == ssAlt) {
    if (highlightLength_ >= 1) SetSelStart(std::min(highlightStart_ + highlightLength_, DataSize()));
  } else if (mods == ssCtrl && !lowNibble_) {
    // Onto the second digit of the same byte; the data end has none.
    if (!(c.Row == R - 1 && c.Column >= endColumn)) lowNibble_ = true;
    SetCaretPosition(caret_);
  } else {
    if (c.Row == R - 1 && c.Column >= endColumn - 1) SetCaretPosition({endColumn, R - 1});
    else if (c.Column == L(c.Row)) SetCaretPosition({0, c.Row + 1});
    else if (c.Column > L(c.Row)) SetCaretPosition({1, c.Row + 1});
    else SetCaretPosition({c.Column + 1, c.Row});
    lowNibble_ = false;
    SetCaretPosition(caret_);
  }
}

// The keypad's * and / fold or unfold every section, + and - the caret's.
void TXmHexEdit::SectionKey(WORD key) {
  if (key == VK_MULTIPLY || key == VK_DIVIDE) {
    if (sections_->Count() >= 2) {
      BeginUpdate();
      {
        TScopeExit end{[this] { EndUpdate(); }};
        for (int i = 0; i < sections_->Count(); ++i) sections_->GetItem(i)->SetCollapsed(key == VK_DIVIDE);
      }
      SetTopRow(caret_.Row);
    }
  } else if (sections_->Count() >= 2) {
    int index = 0;
    if (sections_->FindSectionByRow(caret_.Row, index)) sections_->GetItem(index)->SetCollapsed(key == VK_SUBTRACT);
  }
  // The character these keys also produce must not be typed.
  swallowChar_ = true;
}

// Ctrl+digit goes to a bookmark, Ctrl+Shift+digit sets or clears it; the
// clipboard, undo and redo keys.
void TXmHexEdit::ShortcutKey(WORD key, TShiftState mods) {
  if (key >= '0' && key <= '9' && mods == ssCtrl) {
    GoToBookmark(key - '0');
  } else if (key >= '0' && key <= '9' && mods == (ssCtrl | ssShift)) {
    // Toggled at the caret end of the selection.
    const int64_t e = selAnchor_ == selStart_ ? selStart_ + selLength_ : selStart_;
    const int i = key - '0';
    SetBookmarks(i, bookmarks_[i] == e ? -1 : e);
  } else if (mods == ssCtrl) {
    switch (key) {
      case 'B':
        if (CanPaste()) PasteFromClipboard(true);
        break;
      case 'C': CopyToClipboard(); break;
      case 'V':
        if (CanPasteInsert()) PasteFromClipboard(false);
        break;
      case 'X': CutToClipboard(); break;
      case 'Y': Redo(); break;
      case 'Z': Undo(); break;
    }
  } else if (mods == (ssCtrl | ssShift) && key == 'Z') {
    Redo();
  }
}

// A move with Shift extends the selection to the caret; without it the
// selection collapses onto the caret.
void TXmHexEdit::AfterKey(WORD key, bool shiftHeld, bool movement) {
  if (key == VK_TAB || key == VK_END || key == VK_HOME) lowNibble_ = false;
  if (shiftHeld && movement) {
    lowNibble_ = false;
    const int64_t target = CellOffset(*sections_, caret_);
    SetSelLength(target - selAnchor_);
    SetCaretPosition(caret_);
    if (selLength_ == 0) SetSelStart(selAnchor_);
    ScrollToCaret();
  } else if (!shiftHeld && (movement || key == VK_MULTIPLY || key == VK_DIVIDE)) {
    const TCaretCell keep = caret_;
    SetSelLength(0);
    SetCaretPosition(keep);
    ScrollToCaret();
  }
}

void TXmHexEdit::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  if (key == VK_SHIFT) extending_ = false;
  swallowChar_ = false;
}

// ---------------------------------------------------------------------------
// Typing

void TXmHexEdit::KeyPress(wchar_t& key) {
  TCustomControl::KeyPress(key);
  // DEL (7Fh) is what Windows makes of Ctrl+Backspace, whose key already deleted.
  if (key < 32 || key == 0x7F || swallowChar_) return;
  try {
    TypeChar(key);
  } catch (const Exception& e) {
    if (!dynamic_cast<const EAbort*>(&e)) ShowError(e);
  }
}

void TXmHexEdit::WriteByte(uint8_t value, bool insert, uint8_t undoFlags) {
  TUndoRecord r;
  r.Position = selStart_;
  r.Count = 1;
  r.Flags = undoFlags;
  // Inserted or appended bytes are undone by deleting them.
  r.Kind = insert || selStart_ + 1 > DataSize() ? ukDelete : ukOverwrite;
  // A change that fails before it happens takes its record with it.
  RecordedChange(r, [&] {
    dataStream_->SetPosition(selStart_);
    if (insert) dataStream_->InsertBuffer(&value, 1);
    else dataStream_->WriteBuffer(&value, 1);
  });
}

bool TXmHexEdit::TypedByte(wchar_t ch, uint8_t& byte) {
  // A character beyond U+FFFF arrives as two units; the first waits for the
  // second so that one message names the whole character. A lone half is no
  // character and is dropped.
  const wchar_t high = pendingHighSurrogate_;
  pendingHighSurrogate_ = 0;
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    pendingHighSurrogate_ = ch;
    return false;
  }
  const bool pair = high && ch >= 0xDC00 && ch <= 0xDFFF;
  // Raises for a character the set lacks, naming it and the set.
  const std::vector<uint8_t> bytes = Encoding().GetBytes(pair ? String{high, ch} : String(1, ch));
  if (bytes.size() != 1) return false;
  byte = bytes[0];
  return true;
}

void TXmHexEdit::TypeChar(wchar_t ch) {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  const int64_t size = DataSize();
  if (!((!insertMode_ && selStart_ != size) || allowStreamResize_)) return;
  const bool hex = caretRegion_ == crHex;
  int digit = 0;
  if (hex && !HexDigitValue(ch, digit)) return;
  // A character the set lacks is refused here, before anything is asked or
  // written.
  uint8_t textByte = 0;
  if (!hex && !TypedByte(ch, textByte)) return;

  TStreamLock lock(dataStream_, true, loReportAsync | loNoRetryAfterFailure);
  if (!lock.Granted()) return;
  dataStream_->SetPosition(selStart_);
  dataStream_->DetermineUnAccessibleSections(false, true, 1);
  if (!dataStream_->UnAccessibleSections().empty()) return;
  uint8_t oldByte = 0;
  if (selStart_ < size) {
    dataStream_->SetPosition(selStart_);
    dataStream_->ReadBuffer(&oldByte, 1);
  }
  const bool hasSel = selLength_ > 0;
  // Writing over the byte at SelStart rather than inserting one: overwrite
  // mode, or the second digit of a byte whose first digit was just inserted.
  const bool over = !insertMode_ || (hex && lowNibble_);
  const bool resizes = (hex ? !lowNibble_ : true) && (insertMode_ || selStart_ == size);
  if (resizes && !ConfirmStreamResize()) return;
  // Shift may still be held from selecting (capitals are typed with it): the
  // typed byte ends the extension, else the selection would not be deleted.
  extending_ = false;

  BeginConfirmedResize();
  uint8_t newByte;
  if (hex) {
    const uint8_t base = over ? oldByte : 0;
    newByte = lowNibble_ ? static_cast<uint8_t>((base & 0xF0) | digit)
                         : static_cast<uint8_t>((base & 0x0F) | (digit << 4));
  } else {
    newByte = textByte;
  }
  const bool unchanged = over && selStart_ < size && newByte == oldByte;

  // A failure midway still closes the undo group and the resize bracket; the
  // caret moves on only when the byte was written (else the next digit would
  // complete a byte the user never typed), and the error is raised afterwards.
  std::exception_ptr failure;
  bool groupOpen = false;
  bool written = unchanged;
  try {
    if (!unchanged) {
      if (hasSel) {
        if (insertMode_) {
          undo_->BeginGroup(selStart_, selLength_, 0);
          groupOpen = true;
          DeleteSelection();
        } else {
          SetSelLength(0);
        }
      }
      WriteByte(newByte, !over, hex && lowNibble_ ? 1 : 0);
      written = true;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (groupOpen) {
    try {
      undo_->EndGroup();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  try {
    {
      TScopeExit end{[this] { EndConfirmedResize(); }};
      UpdateMetrics(false);
      Invalidate();
    }
    if (!written) {
      SetCaretPosition({sections_->OffsetToColumn(selStart_), sections_->OffsetToRow(selStart_)});
    } else if (hex) {
      lowNibble_ = !lowNibble_;
      if (!lowNibble_) SetSelStart(selStart_ + 1);
      SetCaretPosition({sections_->OffsetToColumn(selStart_), sections_->OffsetToRow(selStart_)});
    } else {
      SetSelStart(selStart_ + 1);
    }
    ScrollToCaret();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------
// Mouse

THitTestState TXmHexEdit::HitState() const {
  THitTestState s;
  s.TopRow = topRow_;
  s.CaretRegion = caretRegion_;
  s.LowNibble = lowNibble_;
  s.MouseSelecting = mouseSelecting_;
  s.MouseDownX = mouseDownX_;
  return s;
}

void TXmHexEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (!(ComponentState() & csDesigning)) {
      if (CanFocus()) {
        if (!Focused()) SetFocus();
      } else if (!ParentForm() && HandleAllocated()) {
        ::SetFocus(Handle());
      }
    }
    int64_t column = 0, row = 0;
    bool inZone = false;
    const THitRegion region =
        HitTestBoundary(layout_, *sections_, HitState(), x, y, column, row, inZone, false, false);
    if (shift & ssDouble) {
      if (region == hrText) SelectStringAt(selStart_);
    } else if (IsSelectableRegion(region)) {
      if (shift & ssShift) extending_ = true;
      const bool text = TXmHexEditLayout::CaretRegionOfHit(region, visibleColumns_);
      layout_.ClampToVisibleCells(column, row, text, false, topRow_);
      mouseSelecting_ = true;
      mouseDownX_ = x;
      mouseDownY_ = y;
      SetSelLength(0);
      SetCaretRegion(text ? crText : crHex);
      // After the column switch, which starts on a byte's first digit.
      lowNibble_ = !extending_ && inZone;
      SetCaretPosition({column, row});
      // Shift+click extends the selection to the click at once.
      if (extending_) DragTo(x, y);
    } else if (region == hrFoldGlyph) {
      int64_t lastRow = 0, rowOffset = 0, lastOffset = 0;
      bool isStart = false;
      if (TVisualSection* s = sections_->GetRowSectionInfo(row, lastRow, rowOffset, lastOffset, isStart, false))
        s->SetCollapsed(!s->GetCollapsed());
    } else if (region == hrOffsetArea && y <= layout_.HeaderBottom && x < layout_.DataLeft) {
      static constexpr TOffsetBase next[] = {obDec, obOct, obHex};
      SetOffsetBase(next[OffsetBase() % 3]);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TXmHexEdit::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  DragTo(x, y);
}

void TXmHexEdit::DragTo(int x, int y) {
  if (!mouseSelecting_ || SelectionLocked) return;
  int64_t column = 0, row = 0;
  bool inZone = false;
  THitRegion region = HitTestBoundary(layout_, *sections_, HitState(), x, y, column, row, inZone, true, false);
  if (!IsSelectableRegion(region)) return;
  if (!extending_) {
    // No drag yet: it starts once the mouse has left the byte boundary it was pressed at.
    int64_t c0 = 0, r0 = 0;
    bool zone0 = false;
    HitTestBoundary(layout_, *sections_, HitState(), mouseDownX_, mouseDownY_, c0, r0, zone0, true, false);
    if (lowNibble_ && ((!inZone && x < mouseDownX_ && column == c0) || row < r0)) {
      // Pressed on a second digit and dragged back: that byte is selected too.
      extending_ = true;
      lowNibble_ = false;
      ++selAnchor_;
      ++selStart_;
    } else if (row != r0 || (x < mouseDownX_ && column < c0) || (x > mouseDownX_ && column > c0)) {
      extending_ = true;
      lowNibble_ = false;
    } else {
      return;
    }
    region = HitTestBoundary(layout_, *sections_, HitState(), x, y, column, row, inZone, true, true);
    if (!IsSelectableRegion(region)) return;
  }
  layout_.ClampToVisibleCells(column, row, caretRegion_ == crText, false, topRow_);
  UpdateAutoScroll(x, y);
  // While the view scrolls, the timer extends the selection.
  if (autoScroll_->Enabled()) return;
  SetSelLength(CellOffset(*sections_, {column, row}) - selAnchor_);
  SetCaretPosition({column, row});
}

void TXmHexEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (mouseSelecting_) EndMouseSelecting();
}

void TXmHexEdit::EndMouseSelecting() {
  autoScroll_->SetEnabled(false);
  mouseSelecting_ = false;
  extending_ = false;
}

void TXmHexEdit::DblClick() { TCustomControl::DblClick(); }

void TXmHexEdit::UpdateAutoScroll(int x, int y) {
  (void)x;
  const int64_t lh = std::max(layout_.LineHeight, 1);
  const int64_t d = static_cast<int64_t>(y) - layout_.RowsTop;
  const int64_t f = (layout_.ClientHeight - layout_.RowsTop) / lh;
  if (d < 0) autoScrollStep_ = static_cast<int>(FloorDiv(d, lh));
  else if (d < f * lh) autoScrollStep_ = 0;
  else if (d == f * lh) autoScrollStep_ = 1;
  else autoScrollStep_ = static_cast<int>(CeilDiv(d, lh) - f);
  autoScroll_->SetEnabled(AutoScrollTarget() != topRow_);
}

int64_t TXmHexEdit::AutoScrollTarget() const {
  if (autoScrollStep_ == 0) return topRow_;
  int64_t t = topRow_ + autoScrollStep_;
  if (t < 0 && topRow_ == 0) return topRow_;
  if (autoScrollStep_ < 0) return t;
  const int64_t r = sections_->RowCount(), n = layout_.FullyVisibleRows;
  if (r - t < n) t = std::max<int64_t>(r - n, 0);
  return t > topRow_ ? t : topRow_;
}

void TXmHexEdit::AutoScrollTimer(TObject*) {
  const int64_t target = AutoScrollTarget();
  if (target == topRow_ || !HandleAllocated()) {
    autoScroll_->SetEnabled(false);
    return;
  }
  SetTopRow(target);
  POINT p{};
  GetCursorPos(&p);
  ::ScreenToClient(Handle(), &p);
  int64_t column = 0, row = 0;
  bool inZone = false;
  if (!IsSelectableRegion(HitTestBoundary(layout_, *sections_, HitState(), p.x, p.y, column, row, inZone, true, false)))
    return;
  layout_.ClampToVisibleCells(column, row, caretRegion_ == crText, false, topRow_);
  SetSelLength(CellOffset(*sections_, {column, row}) - selAnchor_);
  SetCaretPosition({column, row});
}

// ---------------------------------------------------------------------------
// Double click

void TXmHexEdit::SelectStringAt(int64_t offset) {
  const int64_t size = DataSize();
  if (offset < 0 || offset > size) return;
  TStreamLock lock(dataStream_, false, loReportAsync | loNoRetryAfterFailure);
  if (!lock.Granted()) return;
  // A window of up to 512 bytes around the offset.
  int64_t w = std::max<int64_t>(offset - 256, 0);
  if (w + 512 > size) w = std::max<int64_t>(size - 512, 0);
  const int64_t len = std::min<int64_t>(size - w, 512);
  if (len <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  dataStream_->SetPosition(w);
  dataStream_->Read(bytes.data(), static_cast<int32_t>(len));
  std::vector<TSection> gaps = dataStream_->UnAccessibleSections();
  std::sort(gaps.begin(), gaps.end(), [](const TSection& a, const TSection& b) { return a.Start < b.Start; });
  // The first readable run of the window.
  int64_t runStart = w, runEnd = w + len;
  for (const TSection& s : gaps) {
    if (s.Length <= 0) continue;
    if (s.Start <= runStart) {
      runStart = std::max(runStart, s.Start + s.Length);
    } else {
      runEnd = std::min(runEnd, s.Start);
      break;
    }
  }
  if (runStart >= runEnd || offset < runStart || offset >= runEnd) return;
  auto isString = [&](int64_t o) {
    const uint8_t b = bytes[static_cast<size_t>(o - w)];
    return formats_.PlainMap()[b] > 32 && !formats_.ControlFlags()[b];
  };
  if (!isString(offset)) return;
  int64_t first = offset, last = offset;
  while (first > runStart && isString(first - 1)) --first;
  while (last + 1 < runEnd && isString(last + 1)) ++last;
  // At most 256 bytes, taken evenly around the offset when both sides are long.
  int64_t left = offset - first, right = last - offset + 1;
  if (left > 128 && right > 128) left = right = 128;
  else if (left > 128) left = 256 - right;
  else if (right > 128) right = 256 - left;
  SetSelStart(offset - left);
  SetSelLength(left + right);
}
