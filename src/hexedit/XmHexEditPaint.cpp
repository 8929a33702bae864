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
// Painting

std::vector<uint8_t> TXmHexEdit::ReadRange(int64_t position, int64_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  if (bytes.empty()) return bytes;
  int64_t saved = dataStream_->GetPosition();
  TFinally restore{[&] { dataStream_->SetPosition(saved); }};
  dataStream_->SetPosition(position);
  int32_t got = dataStream_->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return bytes;
}

void TXmHexEdit::ColourModifiedBytes(TFormats& into, int64_t first, int64_t count) {
  if (count <= 0 || !dataStream_->Modified()) return;
  int64_t saved = dataStream_->GetPosition();
  TFinally restore{[&] { dataStream_->SetPosition(saved); }};
  dataStream_->SetPosition(first);
  dataStream_->EnumPieces(count, false, [&](int64_t position, int64_t length, bool fromBase, int64_t) {
    if (!fromBase) {
      const int64_t a = std::max(position, first), b = std::min(position + length, first + count);
      auto piece = std::make_unique<TFormat>(a, b - a, &ModifiedAttributes);
      into.SetFormat(piece);
    }
    return true;
  });
}

const TAttributes* TXmHexEdit::RangeAttributesAt(const TFormats& modified, int64_t offset) const {
  int index;
  if (modified.FindFormatByOffset(offset, index) && modified.GetItem(index)->GetAttributes() == &ModifiedAttributes)
    return &ModifiedAttributes;
  return ranges_->FindFormatByOffset(offset, index) ? ranges_->GetItem(index)->GetAttributes() : nullptr;
}

void TXmHexEdit::Paint() {
  if (updateCount_ > 0 || !sections_) return;
  HDC dc = Canvas()->Handle();
  if (hasCaret_) ::HideCaret(Handle());
  TFinally showCaret{[this] {
    if (hasCaret_ && CaretVisible) ::ShowCaret(Handle());
  }};
  const TXmHexEditLayout& l = layout_;
  RECT client{0, 0, l.ClientWidth, l.ClientHeight};
  HBRUSH back = CreateSolidBrush(Rgb(Color()));
  FillRect(dc, &client, back);
  DeleteObject(back);
  HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
  DrawHeader(dc);
  const int64_t firstRow = topRow_;
  const int64_t lastRow = std::min(topRow_ + l.VisibleRows - 1, sections_->RowCount() - 1);
  {
    int64_t firstOffset = sections_->RowToOffset(firstRow);
    int64_t lastOffset = std::min(sections_->RowToOffset(lastRow + 1) - 1, DataSize() - 1);
    TStreamLock lock(dataStream_.get(), firstOffset, std::max<int64_t>(lastOffset - firstOffset + 1, 0), false,
                     loReportAsync | loNoRetryAfterFailure);
    DrawRows(dc, firstRow, lastRow);
  }
  SelectObject(dc, oldFont);
}

void TXmHexEdit::DrawHeader(HDC dc) {
  const TXmHexEditLayout& l = layout_;
  SetTextColor(dc, Rgb(OffsetForeColor));
  SetBkColor(dc, Rgb(OffsetBackColor));
  RECT r{0, 0, l.DataLeft, l.RowsTop};
  String caption = String(L"Offset(") + OffsetBaseLetter(formats_.OffsetBase) + L")";
  ExtTextOutW(dc, l.OffsetLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &r, caption.c_str(),
              static_cast<UINT>(caption.size()), nullptr);
  if (l.HexLeft < l.HexRight) {
    String labels;
    const int g = ByteGroupSize();
    for (int64_t col = leftCol_ / g * g; col < l.BytesPerRow; col += g) {
      String n = formats_.FormatOffset(col, 2);
      labels += n.substr(n.size() - 2);
      labels += String(static_cast<size_t>(2 * g - 1), L' ');
    }
    RECT hr{l.HexLeft, 0, l.ClientWidth, l.RowsTop};
    int x = l.HexColumnX(leftCol_ / g * g, 0);
    ExtTextOutW(dc, x, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &hr, labels.c_str(), static_cast<UINT>(labels.size()),
                nullptr);
  }
  if (l.TextLeft < l.TextRight) {
    String text = LoadStr(SDecodedText);
    RECT tr{l.TextLeft, 0, l.ClientWidth, l.RowsTop};
    ExtTextOutW(dc, l.TextLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &tr, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
  }
}

void TXmHexEdit::DrawRows(HDC dc, int64_t firstRow, int64_t lastRow) {
  const TXmHexEditLayout& l = layout_;
  const int h = l.LineHeight, c = l.CharWidth;
  const int64_t size = DataSize();
  const int64_t selEnd = selStart_ + selLength_;
  HBRUSH offsetBack = CreateSolidBrush(Rgb(OffsetBackColor));
  RECT margin{0, l.RowsTop, l.DataLeft, l.ClientHeight};
  FillRect(dc, &margin, offsetBack);
  DeleteObject(offsetBack);
  const std::vector<TSection> unreadable = dataStream_->UnAccessibleSections();
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
    int64_t lastRowOfSection = 0, rowOffset = 0, lastOffset = 0;
    bool isStart = false;
    TVisualSection* section = sections_->GetRowSectionInfo(row, lastRowOfSection, rowOffset, lastOffset, isStart, false);
    String offsetText = formats_.FormatOffset(rowOffset < 0 ? 0 : rowOffset, l.OffsetDigits);
    SetTextColor(dc, Rgb(OffsetForeColor));
    SetBkColor(dc, Rgb(OffsetBackColor));
    RECT orc{l.OffsetLeft, y, l.OffsetLeft + static_cast<int>(offsetText.size()) * c, y + h};
    ExtTextOutW(dc, l.OffsetLeft, y, ETO_OPAQUE | ETO_CLIPPED, &orc, offsetText.c_str(),
                static_cast<UINT>(offsetText.size()), nullptr);
    if (!section || rowOffset < 0) continue;
    if (section->GetCollapsed()) {
      String label = formats_.FormatOffset(section->GetStartOffset(), l.OffsetDigits) + L" - " +
                     formats_.FormatOffset(section->GetStartOffset() + section->GetSize() - 1, l.OffsetDigits);
      SetTextColor(dc, Rgb(clGrayText));
      SetBkColor(dc, Rgb(Color()));
      ExtTextOutW(dc, l.DataLeft + 2, y, 0, nullptr, label.c_str(), static_cast<UINT>(label.size()), nullptr);
      continue;
    }
    const int64_t count = std::min<int64_t>(l.BytesPerRow, std::min(lastOffset, size - 1) - rowOffset + 1);
    std::vector<uint8_t> bytes = ReadRange(rowOffset, count);
    TFormats modifiedRanges([this] { return SectionDataSize(); });
    ColourModifiedBytes(modifiedRanges, rowOffset, static_cast<int64_t>(bytes.size()));
    for (int64_t i = 0; i < static_cast<int64_t>(bytes.size()); ++i) {
      const int64_t offset = rowOffset + i;
      const bool selected = selLength_ > 0 && offset >= selStart_ && offset < selEnd;
      bool bad = false;
      for (const TSection& s : unreadable)
        if (offset >= s.Start && offset < s.Start + s.Length) bad = true;
      const uint8_t b = bytes[static_cast<size_t>(i)];
      const TAttributes* range = RangeAttributesAt(modifiedRanges, offset);
      const TColor rangeFore = range ? range->ForeColor() : clNone, rangeBack = range ? range->BackColor() : clNone;
      const TColor back = rangeBack != clNone ? rangeBack : Color();
      TColor fore = rangeFore != clNone                         ? rangeFore
                    : ((rowOffset + i) / ByteGroupSize()) % 2 ? OddHexColForeColor
                                                             : Font()->Color();
      // Hex digits.
      if (l.HexLeft < l.HexRight && i >= leftCol_) {
        int x = l.HexColumnX(i, 0);
        wchar_t digits[2];
        if (bad) {
          digits[0] = digits[1] = L'?';
        } else {
          const wchar_t* set = formats_.LowerCaseHexLetters ? L"0123456789abcdef" : L"0123456789ABCDEF";
          digits[0] = set[b >> 4];
          digits[1] = set[b & 15];
        }
        RECT cell{x, y, x + 2 * c, y + h};
        RECT clip{std::max(x, l.HexLeft), y, std::min(x + 2 * c, l.HexRight), y + h};
        if (selected && caretRegion_ == crHex) {
          SetTextColor(dc, Rgb(SelTextColor));
          SetBkColor(dc, Rgb(SelColor));
        } else {
          SetTextColor(dc, Rgb(fore));
          SetBkColor(dc, Rgb(back));
        }
        if (clip.left < clip.right) {
          // A selection running on to the next byte of the group also fills the gap between them.
          const bool joinNext = selected && caretRegion_ == crHex && offset + 1 < selEnd &&
                                (offset + 1) % ByteGroupSize() != 0 && i + 1 < count;
          if (joinNext) {
            RECT gap{x + 2 * c, y, std::min(l.HexColumnX(i + 1, 0), l.HexRight), y + h};
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &gap, L"", 0, nullptr);
          }
          ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &clip, digits, 2, nullptr);
          if (selected && caretRegion_ != crHex && visibleColumns_ == vcHexAndText) {
            HBRUSH frame = CreateSolidBrush(Rgb(SelColor));
            RECT top{cell.left, cell.top, cell.right, cell.top + 1};
            RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
            FillRect(dc, &top, frame);
            FillRect(dc, &bottom, frame);
            DeleteObject(frame);
          }
        }
      }
      // Text character.
      if (l.TextLeft < l.TextRight) {
        int64_t tx = l.TextLeft + (i - l.FirstTextByte()) * c;
        if (tx >= l.TextLeft && tx + c <= l.TextRight + c) {
          wchar_t ch = bad ? TXmHexTextFormats::UnreadableChar : formats_.DisplayMap()[b];
          RECT cell{static_cast<int>(tx), y, static_cast<int>(tx) + c, y + h};
          RECT clip{cell.left, y, std::min<int>(cell.right, l.TextRight), y + h};
          if (selected && caretRegion_ == crText) {
            SetTextColor(dc, Rgb(SelTextColor));
            SetBkColor(dc, Rgb(SelColor));
          } else {
            SetTextColor(dc, Rgb(rangeFore != clNone ? rangeFore : Font()->Color()));
            SetBkColor(dc, Rgb(back));
          }
          ExtTextOutW(dc, cell.left, y, ETO_OPAQUE | ETO_CLIPPED, &clip, &ch, 1, nullptr);
          if (selected && caretRegion_ != crText && visibleColumns_ == vcHexAndText) {
            HBRUSH frame = CreateSolidBrush(Rgb(SelColor));
            RECT top{cell.left, cell.top, cell.right, cell.top + 1};
            RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
            FillRect(dc, &top, frame);
            FillRect(dc, &bottom, frame);
            DeleteObject(frame);
          }
        }
      }
    }
    // Sector separators and labels.
    if (sectorSeparatorsVisible_ && sectorSize_ > 0 && rowOffset % sectorSize_ == 0) {
      if (row > topRow_) {
        HPEN pen = CreatePen(PS_SOLID, 1, Rgb(cl3DLight));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, 0, y - 1, nullptr);
        LineTo(dc, l.ClientWidth, y - 1);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      }
      String label = FormatWithThousands(LoadStr(SSectorLabel), {rowOffset / sectorSize_});
      SetTextColor(dc, Rgb(clGrayText));
      SetBkMode(dc, TRANSPARENT);
      Canvas()->Font()->Assign(*Font());
      Canvas()->Font()->SetColor(clGrayText);
      Canvas()->Brush()->SetStyle(bsClear);
      Canvas()->TextOutExact(l.TextRight + 4 * c, y, label);
      Canvas()->Brush()->SetStyle(bsSolid);
      SetBkMode(dc, OPAQUE);
      SelectObject(dc, Font()->Handle());
    }
  }
  // Bookmark glyphs in the margin.
  if (bookmarkGlyphs_ && bookmarkGlyphs_->Count() >= 10) {
    for (int i = 0; i < 10; ++i) {
      int64_t offset = bookmarks_[i];
      if (offset < 0 || offset > size) continue;
      int64_t row = sections_->OffsetToRow(offset);
      if (row < firstRow || row > lastRow) continue;
      int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
      HICON icon = ImageList_GetIcon(bookmarkGlyphs_->Handle(), i, ILD_NORMAL);
      if (!icon) continue;
      if (16 < h)
        DrawIconEx(dc, (l.OffsetLeft - 16) / 2, y + (h - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
      else
        DrawIconEx(dc, 0, y, icon, h, h, 0, nullptr, DI_NORMAL);
      DestroyIcon(icon);
    }
  }
}

bool TXmHexEdit::HandlePaintMessage(TMessage&) { return false; }

void TXmHexEdit::InvalidateSelectionChange(int64_t, int64_t, bool) { Invalidate(); }
