#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

// ---------------------------------------------------------------------------
// Window messages

void TXmHexEdit::WndProc(TMessage& m) {
  // Scrolling and painting keep their messages in their own files.
  if (HandleScrollMessage(m) || HandlePaintMessage(m)) return;
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<short>(HIWORD(m.WParam));
      UINT lines = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      // Ctrl, or the system's page setting, scrolls by the fully visible rows.
      const int64_t step = (LOWORD(m.WParam) & MK_CONTROL) || lines == WHEEL_PAGESCROLL
                               ? std::max(layout_.FullyVisibleRows, 1)
                               : static_cast<int64_t>(lines);
      wheelRemainder_ += delta;
      const int notches = wheelRemainder_ / WHEEL_DELTA;
      wheelRemainder_ -= notches * WHEEL_DELTA;
      if (notches != 0) SetTopRow(topRow_ - notches * step);
      m.Result = 0;
      return;
    }
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      CreateSystemCaret();
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      DestroySystemCaret();
      extending_ = false;
      return;
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      UpdateMetrics(true);
      Invalidate();
      return;
    default:
      TCustomControl::WndProc(m);
  }
}

void TXmHexEdit::ShowError(const Exception& e) {
  if (OnShowError) OnShowError(e);
  else if (Application) Application->ShowException(e);
}

// ---------------------------------------------------------------------------
// Keyboard

void TXmHexEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  const int64_t savedAnchor = selAnchor_, savedStart = selStart_, savedLength = selLength_;
  try {
    HandleKey(key, shift);
  } catch (const EAbort&) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
  } catch (const Exception& e) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
    Invalidate();
    ShowError(e);
  }
}

void TXmHexEdit::HandleKey(WORD key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  const bool ctrl = (mods & ssCtrl) != 0;
  const bool movement = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT ||
                        key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if ((mods & ssShift) && movement) extending_ = true;
  const int64_t R = sections_->RowCount();
  const int64_t N = std::max(layout_.FullyVisibleRows, 1);
  const TCaretCell c = caret_;
  auto L = [this](int64_t row) { return sections_->LastColumnInRow(row); };
  const int64_t endColumn = sections_->OffsetToColumn(DataSize());
  bool handled = true;
  switch (key) {
    case VK_BACK:
    case VK_DELETE: {
      if (key == VK_DELETE && mods == ssShift) {
        CutToClipboard();
        break;
      }
      if (lowNibble_ || extending_) break;
      if (readOnly_) {
        if (OnTriedToModify) OnTriedToModify(this);
        break;
      }
      if (!allowStreamResize_ || !ConfirmStreamResize()) break;
      BeginConfirmedResize();
      TFinally end{[this] { EndConfirmedResize(); }};
      if (selLength_ > 0) {
        if (key == VK_DELETE) selAnchor_ = selStart_ + selLength_;
        DeleteSelection();
      } else if (key == VK_BACK && selStart_ > 0) {
        selStart_ -= 1;
        selAnchor_ = selStart_;
        selLength_ = 1;
        DeleteSelection();
      } else if (key == VK_DELETE && selStart_ < DataSize()) {
        selLength_ = 1;
        selAnchor_ = selStart_ + 1;
        DeleteSelection();
      }
      break;
    }
    case VK_TAB:
      SetCaretRegion(caretRegion_ == crHex ? crText : crHex);
      break;
    case VK_PRIOR:
      if (ctrl) MoveTo({c.Column, topRow_});
      else {
        MoveTo({c.Column, std::max<int64_t>(c.Row - N, 0)});
        SetTopRow(topRow_ - N);
      }
      break;
    case VK_NEXT:
      if (ctrl) MoveTo({c.Column, std::min(R - 1, topRow_ + N - 1)});
      else {
        MoveTo({c.Column, std::min(R - 1, c.Row + N)});
        SetTopRow(topRow_ + N);
      }
      break;
    case VK_END:
      if (ctrl) MoveTo({endColumn, R - 1});
      else MoveTo({L(c.Row) + 1, c.Row});
      break;
    case VK_HOME:
      if (ctrl) MoveTo({0, 0});
      else MoveTo({0, c.Row});
      break;
    case VK_LEFT:
      if (extending_) {
        if (c.Column == 0 && c.Row == 0) {
        } else if (c.Column == 1 && c.Row > 0) {
          bool backwardOrEmpty = selStart_ < selAnchor_ || selLength_ == 0;
          MoveTo(backwardOrEmpty ? TCaretCell{0, c.Row} : TCaretCell{L(c.Row - 1) + 1, c.Row - 1});
        } else if (c.Column == 0) {
          MoveTo({L(c.Row - 1), c.Row - 1});
        } else {
          MoveTo({c.Column - 1, c.Row});
        }
        lowNibble_ = false;
      } else if (mods == ssAlt) {
        if (highlightLength_ >= 1) SetSelStart(std::max<int64_t>(highlightStart_ - 1, 0));
      } else {
        const bool wasLow = lowNibble_;
        const bool atStart = c.Column == 0 && c.Row == 0;
        if (!wasLow) {
          if (atStart) {
          } else if (c.Column == 0) MoveTo({L(c.Row - 1), c.Row - 1});
          else MoveTo({c.Column - 1, c.Row});
        }
        if (mods == ssCtrl) lowNibble_ = !wasLow && !atStart;
        else lowNibble_ = false;
        SetCaretPosition(caret_);
      }
      break;
    case VK_UP:
      MoveTo({c.Column, std::max<int64_t>(c.Row - 1, 0)});
      break;
    case VK_RIGHT:
      if (extending_) {
        if (c.Row == R - 1 && c.Column >= endColumn - 1) MoveTo({endColumn, R - 1});
        else if (c.Column == L(c.Row)) {
          MoveTo(selStart_ < selAnchor_ ? TCaretCell{0, c.Row + 1} : TCaretCell{L(c.Row) + 1, c.Row});
        } else if (c.Column == L(c.Row) + 1) MoveTo({1, c.Row + 1});
        else MoveTo({c.Column + 1, c.Row});
        lowNibble_ = false;
      } else if (mods == ssAlt) {
        if (highlightLength_ >= 1) SetSelStart(std::min(highlightStart_ + highlightLength_, DataSize()));
      } else if (mods == ssCtrl && !lowNibble_) {
        if (!(c.Row == R - 1 && c.Column >= endColumn)) lowNibble_ = true;
        SetCaretPosition(caret_);
      } else {
        if (c.Row == R - 1 && c.Column >= endColumn - 1) MoveTo({endColumn, R - 1});
        else if (c.Column == L(c.Row)) MoveTo({0, c.Row + 1});
        else if (c.Column > L(c.Row)) MoveTo({1, c.Row + 1});
        else MoveTo({c.Column + 1, c.Row});
        lowNibble_ = false;
        SetCaretPosition(caret_);
      }
      break;
    case VK_DOWN:
      MoveTo({c.Column, std::min(c.Row + 1, R - 1)});
      break;
    case VK_INSERT:
      if (mods == ssShift) {
        if (CanPasteInsert()) PasteFromClipboard(false);
      } else if (mods == ssCtrl) {
        CopyToClipboard();
      } else {
        SetInsertMode(!insertMode_);
      }
      break;
    default:
      handled = false;
  }
  if (!handled) {
    if (key >= '0' && key <= '9' && mods == ssCtrl) {
      GoToBookmark(key - '0');
    } else if (key >= '0' && key <= '9' && mods == (ssCtrl | ssShift)) {
      const int64_t e = selAnchor_ == selStart_ ? selStart_ + selLength_ : selStart_;
      const int i = key - '0';
      SetBookmarks(i, bookmarks_[i] == e ? -1 : e);
    } else if (mods == ssCtrl && key == 'B') {
      if (CanPaste()) PasteFromClipboard(true);
    } else if (mods == ssCtrl && key == 'C') {
      CopyToClipboard();
    } else if (mods == ssCtrl && key == 'V') {
      if (CanPasteInsert()) PasteFromClipboard(false);
    } else if (mods == ssCtrl && key == 'X') {
      CutToClipboard();
    } else if (mods == ssCtrl && key == 'Z') {
      Undo();
    } else if (key == VK_MULTIPLY || key == VK_DIVIDE || key == VK_ADD || key == VK_SUBTRACT) {
      swallowChar_ = true;
      if (sections_->Count() >= 2) {
        int index = 0;
        if (key == VK_MULTIPLY || key == VK_DIVIDE) {
          BeginUpdate();
          {
            TFinally end{[this] { EndUpdate(); }};
            for (int i = 0; i < sections_->Count(); ++i) sections_->GetItem(i)->SetCollapsed(key == VK_DIVIDE);
          }
          SetTopRow(caret_.Row);
        } else if (sections_->FindSectionByRow(caret_.Row, index)) {
          sections_->GetItem(index)->SetCollapsed(key == VK_SUBTRACT);
        }
      }
    }
  }
  if (key == VK_TAB || key == VK_END || key == VK_HOME) lowNibble_ = false;
  if ((mods & ssShift) && movement) {
    lowNibble_ = false;
    int64_t target = sections_->IsRowCollapsed(caret_.Row) && caret_.Column == 1
                         ? sections_->RowToOffset(caret_.Row + 1)
                         : sections_->RowToOffset(caret_.Row) + caret_.Column;
    SetSelLength(target - selAnchor_);
    SetCaretPosition(caret_);
    if (selLength_ == 0) SetSelStart(selAnchor_);
    ScrollToCaret();
    Invalidate();
  } else if (movement || key == VK_MULTIPLY || key == VK_DIVIDE) {
    TCaretCell keep = caret_;
    bool keepNibble = lowNibble_;
    SetSelLength(0);
    lowNibble_ = keepNibble;
    SetCaretPosition(keep);
    ScrollToCaret();
  }
}

void TXmHexEdit::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  if (key == VK_SHIFT) extending_ = false;
  swallowChar_ = false;
}

void TXmHexEdit::KeyPress(wchar_t& key) {
  TCustomControl::KeyPress(key);
  if (key < 32) return;
  if (swallowChar_) return;
  const int64_t savedAnchor = selAnchor_, savedStart = selStart_, savedLength = selLength_;
  try {
    TypeChar(key);
  } catch (const EAbort&) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
  } catch (const Exception& e) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
    Invalidate();
    ShowError(e);
  }
}

void TXmHexEdit::WriteByte(uint8_t value, bool insert, uint8_t undoFlags) {
  TUndoRecord r;
  r.Position = selStart_;
  r.Count = 1;
  r.Flags = undoFlags;
  if (insert) r.Kind = ukDelete;
  else r.Kind = selStart_ + 1 > DataSize() ? ukDelete : ukOverwrite;
  undo_->PushRecord(r);
  dataStream_->SetPosition(selStart_);
  if (insert) dataStream_->InsertBuffer(&value, 1);
  else dataStream_->WriteBuffer(&value, 1);
}

void TXmHexEdit::TypeChar(wchar_t ch) {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  const int64_t size = DataSize();
  if (!((!insertMode_ && selStart_ != size) || allowStreamResize_)) return;
  int digit = -1;
  if (caretRegion_ == crHex) {
    if (ch >= L'0' && ch <= L'9') digit = ch - L'0';
    else if (ch >= L'a' && ch <= L'f') digit = ch - L'a' + 10;
    else if (ch >= L'A' && ch <= L'F') digit = ch - L'A' + 10;
    else return;
  }
  TStreamLock lock(dataStream_.get(), true, loReportAsync | loNoRetryAfterFailure);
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
  const bool inserting = insertMode_ && (caretRegion_ == crText || !lowNibble_);
  if ((inserting || selStart_ == size) && !ConfirmStreamResize()) return;
  BeginConfirmedResize();
  TFinally endResize{[this] { EndConfirmedResize(); }};
  uint8_t newByte;
  if (caretRegion_ == crText) {
    newByte = formats_.ReverseMap(ch);
  } else {
    uint8_t base = (!insertMode_ || lowNibble_) ? oldByte : 0;
    newByte = lowNibble_ ? static_cast<uint8_t>((base & 0xF0) | digit)
                         : static_cast<uint8_t>((base & 0x0F) | (digit << 4));
  }
  const bool unchanged = !inserting && selStart_ < size && newByte == oldByte && !hasSel;
  if (!unchanged) {
    bool groupOpen = false;
    if (hasSel) {
      if (insertMode_) {
        undo_->BeginGroup(selStart_, selLength_, 0);
        groupOpen = true;
      } else {
        SetSelLength(0);
      }
    }
    // The group is closed on every path, so a failed write leaves no open group behind.
    TFinally closeGroup{[&] {
      if (groupOpen) undo_->EndGroup();
    }};
    if (hasSel && insertMode_) DeleteSelection();
    WriteByte(newByte, inserting, caretRegion_ == crHex && lowNibble_ ? 1 : 0);
  }
  UpdateMetrics(false);
  Invalidate();
  if (caretRegion_ == crHex && !lowNibble_) {
    // First digit typed: stay on the byte, on its second digit.
    lowNibble_ = true;
    SetCaretPosition(caret_);
  } else {
    SetSelStart(selStart_ + 1);
  }
  ScrollToCaret();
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
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus() && !Focused()) SetFocus();
  if (button != mbLeft) return;
  const TXmHexEditLayout& l = layout_;
  if (y < l.RowsTop && x < l.DataLeft) {
    SetOffsetBase(static_cast<TOffsetBase>((formats_.OffsetBase + 1) % 3));
    return;
  }
  int64_t column = 0, row = 0;
  bool low = false;
  THitRegion region = HitTest(layout_, *sections_, HitState(), x, y, column, row, low, false);
  if (region == hrFoldGlyph) {
    int index = 0;
    if (sections_->FindSectionByRow(row, index)) {
      TVisualSection* s = sections_->GetItem(index);
      s->SetCollapsed(!s->GetCollapsed());
    }
    return;
  }
  if (region != hrHex && region != hrText) return;
  if ((shift & ssDouble) && region == hrText) {
    SetCaretRegion(crText);
    SelectStringAt(CellOffset(*sections_, {column, row}));
    return;
  }
  bool inNibble = false;
  HitTestBoundary(layout_, *sections_, HitState(), x, y, column, row, inNibble, false, false);
  mouseDownX_ = x;
  mouseDownY_ = y;
  const bool hexRegion = region == hrHex;
  if (shift & ssShift) {
    SetCaretRegion(hexRegion ? crHex : crText);
    ExtendTo(std::clamp<int64_t>(CellOffset(*sections_, {column, row}), 0, DataSize()));
  } else {
    SetSelLength(0);
    SetCaretRegion(hexRegion ? crHex : crText);
    lowNibble_ = inNibble && hexRegion;
    SetCaretPosition({column, row});
  }
  mouseSelecting_ = true;
}

void TXmHexEdit::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  lastMouse_ = {x, y};
  if (!mouseSelecting_ || !(shift & ssLeft)) return;
  const TXmHexEditLayout& l = layout_;
  if (y < l.RowsTop) autoScrollStep_ = -std::max(1, (l.RowsTop - y) / std::max(l.LineHeight, 1));
  else if (y >= l.ClientHeight) autoScrollStep_ = std::max(1, (y - l.ClientHeight) / std::max(l.LineHeight, 1) + 1);
  else autoScrollStep_ = 0;
  autoScroll_->SetEnabled(autoScrollStep_ != 0);
  int64_t column = 0, row = 0;
  bool inNibble = false;
  HitTestBoundary(layout_, *sections_, HitState(), x, std::clamp(y, l.RowsTop, std::max(l.ClientHeight - 1, l.RowsTop)),
                  column, row, inNibble, true, false);
  ExtendTo(CellOffset(*sections_, {column, row}));
}

void TXmHexEdit::AutoScrollTimer(TObject*) {
  if (!mouseSelecting_ || autoScrollStep_ == 0) {
    autoScroll_->SetEnabled(false);
    return;
  }
  SetTopRow(topRow_ + autoScrollStep_);
  const TXmHexEditLayout& l = layout_;
  int64_t column = 0, row = 0;
  bool inNibble = false;
  int y = std::clamp<int>(lastMouse_.y, l.RowsTop, std::max(l.ClientHeight - 1, l.RowsTop));
  HitTestBoundary(layout_, *sections_, HitState(), lastMouse_.x, y, column, row, inNibble, true, false);
  ExtendTo(CellOffset(*sections_, {column, row}));
}

void TXmHexEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == mbLeft) {
    mouseSelecting_ = false;
    autoScroll_->SetEnabled(false);
  }
}

void TXmHexEdit::DblClick() { TCustomControl::DblClick(); }

void TXmHexEdit::SelectStringAt(int64_t offset) {
  const int64_t size = DataSize();
  if (offset < 0 || offset >= size) return;
  auto printable = [this](uint8_t b) { return !formats_.ControlFlags()[b]; };
  auto byteAt = [this](int64_t o) {
    std::vector<uint8_t> b = ReadRange(o, 1);
    return b.empty() ? uint8_t{0} : b[0];
  };
  if (!printable(byteAt(offset))) return;
  int64_t first = offset, last = offset;
  while (first > 0 && printable(byteAt(first - 1))) --first;
  while (last + 1 < size && printable(byteAt(last + 1))) ++last;
  SetSelStart(first);
  SetSelLength(last - first + 1);
}
