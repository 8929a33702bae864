/*
 * Draws the hex editor's client area and computes the regions to repaint when the selection
 * changes. A paint message first records the update rectangle, then Paint draws the header, walks
 * the visible sections from rows to ranges to format runs, and finishes with the offset column,
 * bookmarks, sector lines and highlight. Each text run goes through one shared row bitmap before
 * it reaches the screen, so the paint resources must be ready before rows are drawn and the row
 * font must be released afterwards. Offsets become pixels through the layout, the section map and
 * the current top row. Selection areas are built from the same blocks for painting and for
 * invalidating, which keeps the two in step. A frozen display bypasses all this and copies a
 * stored snapshot.
 */
#include "hexedit/XmHexEdit.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmSystem.h"
#include "gui/GdiGuards.h"
#include "gui/Forms.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditBlocks.h"
#include "hexedit/XmHexEditColors.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

namespace {

// `into` is both the first source and the destination, so repeated calls accumulate in one region
// and the order of calls matters for RGN_DIFF.
void Combine(HRGN into, HRGN other, int mode) { CombineRgn(into, into, other, mode); }

// Regions are built from the portable rectangle lists.
TOwnedRegion RegionOf(const TRectArray& rects) {
  // Starting from an empty region rather than a null handle means an empty list still yields a
  // region that can be combined and filled.
  TOwnedRegion rgn = EmptyRegion();
  for (const TBlockRect& r : rects) Combine(rgn, RectRegion(r.Left, r.Top, r.Right, r.Bottom), RGN_OR);
  return rgn;
}

TOwnedRegion BlocksRegion(const TSectionBlocks& blocks, bool text, int inflate) {
  return RegionOf(BlocksRegionRects(blocks, text, inflate));
}

// A frame one pixel wide around the blocks' area.
TOwnedRegion OutlineRegion(const TSectionBlocks& blocks, bool text) {
  TOwnedRegion outer = BlocksRegion(blocks, text, 0);
  // Taking the area inset by one pixel out of the full area leaves the frame. The result stays in
  // `outer`, because Combine writes to its first argument.
  Combine(outer, BlocksRegion(blocks, text, -1), RGN_DIFF);
  return outer;
}

// The outline of a range in one column, without the edges that only come
// from cutting the range at the painted rows FirstRow..LastRow.
TOwnedRegion SelectionOutlineRegion(const TBlockView& view, TCaretRegion caretRegion, int64_t dataSize,
                            const TSectionBlocks& blocks, int64_t start, int64_t length, int64_t firstRow,
                            int64_t lastRow, int64_t firstOffset, int64_t lastOffset, bool text) {
  // Two outlines are intersected: that of the blocks as cut to the painted rows, and that of a
  // range extended beyond the cut. An edge caused only by the cut lies elsewhere in the extended
  // outline and drops out, while a real edge of the range is in both and stays.
  TOwnedRegion visible = OutlineRegion(blocks, text);
  const TOutlineExtension e = OutlineExtension(view.Sections, view.Layout.BytesPerRow, dataSize, start, length,
                                               firstRow, lastRow, firstOffset, lastOffset);
  TSectionBlocks extended = RangeBlocks(view, view.Sections.OffsetToRow(e.First), view.Sections.OffsetToRow(e.Last),
                                        e.First, e.Last);
  // Stretching has to happen before the outline is taken, since it changes where the top and
  // bottom edges fall.
  StretchOutlineBlocks(extended, e.StretchTop, e.StretchBottom, caretRegion, view.Layout);
  Combine(visible, OutlineRegion(extended, text), RGN_AND);
  return visible;
}

TColor ToColor(TRgbValue v) { return static_cast<TColor>(v); }

RECT ToRect(const TBlockRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Clip regions are in device units; painting into a copy may have moved the
// DC's origin.
void ExcludeRegion(HDC dc, HRGN rgn, const RECT& client) {
  // Without a clip region the whole client is drawable.
  if (GetClipRgn(dc, EmptyRegion()) != 1) IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  // Logical (0, 0) converted to device units gives the shift between the two systems. The shift is
  // applied to a copy, so the caller's region keeps its logical coordinates.
  POINT origin{0, 0};
  LPtoDP(dc, &origin, 1);
  TOwnedRegion moved = EmptyRegion();
  CombineRgn(moved, rgn, nullptr, RGN_COPY);
  OffsetRgn(moved, origin.x, origin.y);
  ExtSelectClipRgn(dc, moved, RGN_DIFF);
}

}  // namespace

// ---------------------------------------------------------------------------
// Paint entry

bool TXmHexEdit::HandlePaintMessage(TMessage& m) {
  // Must run before the paint begins, because BeginPaint validates the window and the update
  // rectangle would then be empty. It returns false for paint messages too: it only records the
  // rectangle that Paint reads later.
  if (m.Msg != WM_PAINT && m.Msg != WM_PRINTCLIENT) return false;
  // A paint into a handed-over DC draws a copy of the whole client area.
  if (m.WParam) {
    GetClientRect(Handle(), &updateRect_);
  } else if (!GetUpdateRect(Handle(), &updateRect_, TRUE)) {
    // No pending update leaves an empty rectangle, which makes Paint return early instead of
    // reusing the one from an earlier message.
    SetRectEmpty(&updateRect_);
  }
  return false;
}

void TXmHexEdit::Paint() {
  // Hiding is paired with a scope exit, so the caret comes back on the early returns below as
  // well.
  HideCaret();
  TScopeExit showCaret{[this] { ShowCaret(); }};
  if (IsRectEmpty(&updateRect_)) return;
  HDC dc = Canvas()->Handle();
  // While frozen, only the updated part is copied from the snapshot, and neither the stream nor
  // the sections are touched.
  if (frozen_ && frozenBitmap_) {
    const RECT& r = updateRect_;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, frozenBitmap_->Canvas()->Handle(), r.left, r.top,
           SRCCOPY);
    return;
  }
  // Between the start and end of an update the rows and offsets may not fit together, so nothing
  // is drawn then, nor without sections or a stream.
  if (updateCount_ > 0 || !sections_ || !dataStream_) return;
  EnsurePaintResources();
  // DrawTextRun leaves its last font selected in the row bitmap to save selections. It has to be
  // taken out when the paint ends, also after an exception, because the bitmap outlives the paint.
  TScopeExit releaseRowFont{[this] { ReleaseRowFont(); }};
  const TXmHexEditLayout& l = layout_;
  const int h = l.LineHeight;
  const int64_t size = DataSize();
  const int64_t firstRow = topRow_;
  // The last row is limited by the window and by the data: with top row 100, 20 visible rows and
  // 110 rows in all it is 109. With no rows at top row 0 it is -1, so the row count computed
  // further down becomes 0.
  const int64_t lastRow = std::min<int64_t>(topRow_ + l.VisibleRows - 1, RowCount() - 1);
  const int64_t firstOffset = sections_->RowToOffset(firstRow);
  // The byte before the start of the next row, cut to the end of the data. For an empty stream the
  // bound is -1, and the range counts as empty in the checks below.
  const int64_t lastOffset = std::min(sections_->RowToOffset(lastRow + 1) - 1, size - 1);
  // One lock and one cached window per paint: the source opens at most once.
  TStreamLock lock(dataStream_, firstOffset, std::max<int64_t>(lastOffset - firstOffset + 1, 0), false,
                   loInternal);
  // The cache only saves source accesses: when filling it fails, the reads
  // of the rows meet the same failure and report it.
  if (lastOffset >= firstOffset) try {
      dataStream_->CacheSection(firstOffset, lastOffset - firstOffset + 1);
    } catch (const Exception&) {
    }
  TSavedDC savedDc(dc);
  DrawHeader(dc);
  // A failure while reading ends the drawing of rows, but the fills and overlays after the
  // handlers still run. The offset column is the last step inside the block, so it is missing
  // after a failed row.
  try {
    TSectionDetails details = sections_->BuildSectionDetails(firstRow, lastRow);
    for (const TSectionDetail& d : TStreamSections::MergeSectionDetails(details)) {
      // A collapsed section takes up a label instead of its bytes, so no data is read for it.
      if (d.Section->GetCollapsed())
        DrawSectionHeader(d.FirstRow, d.FirstOffset, d.LastOffset);
      else
        DrawRows(d.FirstRow, d.LastRow, d.FirstOffset, d.LastOffset);
    }
    if (sections_->SectionsEmpty()) FillArea(l.DataLeft, l.RowsTop, l.ClientWidth, l.ClientHeight, Color());
    // These two strips lie left and right of the offset digits. The digits fill their own
    // background, so the strips need not cover them.
    FillArea(0, l.RowsTop, l.OffsetLeft, l.ClientHeight, OffsetBackColor);
    FillArea(l.OffsetRight, l.RowsTop, l.HexLeft, l.ClientHeight, OffsetBackColor);
    DrawOffsetColumn(details);
  } catch (const EAbort&) {
    // Silent: the operation that aborted has told the user already.
  } catch (const Exception& e) {
    // A modal thumb drag would repeat the failing paint for ever.
    EndScrollBarDrag();
    // The message is shown only when the control has the focus. Without it the failure is
    // swallowed here and the paint goes on.
    if (Focused()) ShowError(e);
  } catch (const std::exception& e) {
    EndScrollBarDrag();
    if (Focused()) ShowError(Exception(String(e.what(), e.what() + std::strlen(e.what()))));
  }
  // Below the rows.
  const int y = static_cast<int>(std::min<int64_t>(l.RowsTop + (lastRow - firstRow + 1) * h, l.ClientHeight));
  FillArea(0, y, l.DataLeft, l.ClientHeight, OffsetBackColor);
  FillArea(l.DataLeft, y, l.ClientWidth, l.ClientHeight, Color());
  // Bookmarks, sector lines and highlight lie on top of what is already painted, so they have to
  // come after the rows and the fills.
  DrawBookmarks(firstOffset, lastOffset);
  if (sectorSeparatorsVisible_ && sectorSize_ > 0) DrawSectorSeparators(firstRow, lastRow);
  if (highlightLength_ > 0) DrawHighlight(firstRow, lastRow, firstOffset, lastOffset);
}

void TXmHexEdit::EnsurePaintResources() {
  const TXmHexEditLayout& l = layout_;
  // At least one pixel each way, so the bitmap can be created before the layout has real
  // measurements.
  const int width = std::max(l.RowBitmapWidth, 1), height = std::max(l.LineHeight, 1);
  // The width only grows, which avoids a new bitmap each time the window shrinks, while the height
  // has to match the line exactly. A bitmap of 800 pixels is kept when 600 are needed and widened
  // when 1000 are.
  if (!rowBitmap_) rowBitmap_ = std::make_unique<TBitmap>(width, height, pf32bit);
  else if (rowBitmap_->Width() < width || rowBitmap_->Height() != height)
    rowBitmap_->SetSize(std::max(width, rowBitmap_->Width()), height);
  // The glyphs contain the background and font colours as pixels, so a change of either means
  // drawing them again.
  if (!foldGlyphs_[0] || glyphColours_[0] != Rgb(Color()) || glyphColours_[1] != Rgb(Font()->Color()))
    CreateSectionGlyphs();
  UpdateDerivedSelColors();
}

void TXmHexEdit::ReleaseRowFont() {
  // Puts back the object that was selected before the first run font of this paint. Clearing both
  // fields makes the next DrawTextRun select its font anew instead of trusting a handle from an
  // earlier paint.
  if (rowFontSaved_ && rowBitmap_) SelectObject(rowBitmap_->Canvas()->Handle(), rowFontSaved_);
  rowFontSaved_ = nullptr;
  rowFont_ = nullptr;
}

void TXmHexEdit::FillArea(int left, int top, int right, int bottom, TColor colour) {
  // Right and bottom are exclusive. Empty or reversed areas are accepted and ignored, so callers
  // can pass computed edges without checking them, for instance when a column is hidden.
  if (left >= right || top >= bottom) return;
  HDC dc = Canvas()->Handle();
  RECT r{left, top, right, bottom};
  ::FillRect(dc, &r, SolidBrush(Rgb(colour)));
}

// ---------------------------------------------------------------------------
// Header row

void TXmHexEdit::DrawHeader(HDC dc) {
  const TXmHexEditLayout& l = layout_;
  const int c = l.CharWidth, h = l.LineHeight;
  const int* dx = l.Spacing.data();
  // ExtTextOut reads one spacing entry per character, so the array may be passed only when it is
  // long enough. A longer text falls back to the font's own spacing.
  auto spacingFor = [&](size_t n) { return n <= l.Spacing.size() ? dx : nullptr; };
  TSelectedObject font(dc, Font()->Handle());
  SetTextColor(dc, Rgb(OffsetForeColor));
  SetBkColor(dc, Rgb(OffsetBackColor));
  SetBkMode(dc, OPAQUE);
  {
    const String caption = String(L"Offset(") + OffsetBaseLetter(formats_.OffsetBase) + L")";
    const SIZE ink = GetTextInkSize(caption, dc, Font()->Handle());
    RECT r{0, 0, l.DataLeft, l.RowsTop};
    // Centres the caption over the digits by its measured width: with the column at 20, 8 digits
    // of 8 pixels and a caption of 50 pixels, x is 20 + (64 - 50) / 2 = 27.
    const int x = l.OffsetLeft + (l.OffsetDigits * c - static_cast<int>(ink.cx)) / 2;
    ExtTextOutW(dc, x, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &r, caption.c_str(), static_cast<UINT>(caption.size()),
                spacingFor(caption.size()));
  }
  if (l.HexLeft < l.HexRight) {
    const int g = ByteGroupSize();
    const int64_t L = leftCol_;
    // Counts labels from the group that contains the leftmost column. With groups of 4, leftmost
    // column 6 and right column 16 this gives (16 - 4) / 4 = 3, for the columns 6, 8 and 12. The
    // first label names the leftmost column itself even when that lies inside a group.
    const int64_t groups = CeilDiv(l.HexXToColumnRounded(l.HexRight) - L / g * g, g);
    String labels;
    // Columns whose labels lost digits: those are drawn small underneath.
    std::vector<int64_t> cut;
    for (int64_t i = 0; i < groups; ++i) {
      const int64_t column = i == 0 ? L : (L / g + i) * g;
      String n = formats_.FormatOffset(column, 2);
      // The header leaves room for two digits per label. A longer one keeps its last two, so "100"
      // shows "00", and the column is remembered so that the leading "1" can be added in small
      // type.
      if (n.size() > 2) {
        n = n.substr(n.size() - 2);
        cut.push_back(column);
      }
      labels += n;
      // Each label and its spaces must be as wide as the hex digits underneath. With groups of 4 a
      // full group takes 2 + 7 = 9 characters, eight digits and a separator. Starting at column 6
      // only two bytes of the group remain, so the first label takes 2 + 3 = 5.
      const int64_t spaces = i == 0 ? 2 * (g - L % g - 1) + 1 : 2 * (g - 1) + 1;
      labels.append(static_cast<size_t>(spaces), L' ');
    }
    // The rectangle reaches to the right edge of the window and clears everything there, so the
    // caption of the text column has to be drawn after it.
    RECT r{l.HexLeft, 0, l.ClientWidth, l.RowsTop};
    // A label string wider than the spacing array is cut to the client width.
    const size_t count = std::min(labels.size(), l.Spacing.size());
    ExtTextOutW(dc, l.HexLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &r, labels.c_str(), static_cast<UINT>(count),
                spacingFor(count));
    if (!cut.empty()) {
      TFont small;
      small.Assign(*Font());
      small.SetSize(static_cast<int>(RoundHalfEven(Font()->Size() * 0.75)));
      // Declared after `small`, so it is destroyed first and the font is no longer selected when
      // its handle goes away.
      TSelectedObject smallFont(dc, small.Handle());
      // Transparent, because the small digits overlap the area of the neighbouring labels and must
      // not wipe them out.
      SetBkMode(dc, TRANSPARENT);
      for (int64_t column : cut) {
        String digits = formats_.FormatOffset(column, 0);
        // Drops the two digits the large label already shows, leaving "1" of "100". The rest is
        // then shifted left by its approximate width, so it ends near the start of its column.
        digits.resize(digits.size() - 2);
        const int x = l.HexColumnX(column, 0) - static_cast<int>(RoundHalfEven(digits.size() * c * 0.55));
        const int y = l.HeaderTop + static_cast<int>(RoundHalfEven(h * 0.55));
        ExtTextOutW(dc, x, y, 0, nullptr, digits.c_str(), static_cast<UINT>(digits.size()), nullptr);
      }
      SetBkMode(dc, OPAQUE);
    }
  }
  if (l.TextLeft < l.TextRight) {
    const String text = LoadStr(SDecodedText);
    RECT r{l.TextLeft, 0, l.ClientWidth, l.RowsTop};
    ExtTextOutW(dc, l.TextLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
                static_cast<UINT>(text.size()), spacingFor(text.size()));
  }
}

// ---------------------------------------------------------------------------
// Rows

void TXmHexEdit::DrawRows(int64_t firstRow, int64_t lastRow, int64_t firstOffset, int64_t lastOffset) {
  const TXmHexEditLayout& l = layout_;
  if (lastOffset >= firstOffset) {
    // The range is split at the selection into at most three parts, each wholly selected or wholly
    // not. For offsets 0 to 99 with 5 bytes selected from 10, these are 0 to 9, 10 to 14 and 15 to
    // 99. An empty selection or one outside the range leaves a single part.
    const int64_t selFirst = selStart_, selLast = selStart_ + selLength_ - 1;
    if (selLength_ <= 0 || selLast < firstOffset || selFirst > lastOffset) {
      DrawRange(firstOffset, lastOffset, false);
    } else {
      if (selFirst > firstOffset) DrawRange(firstOffset, selFirst - 1, false);
      DrawRange(std::max(selFirst, firstOffset), std::min(selLast, lastOffset), true);
      if (selLast < lastOffset) DrawRange(selLast + 1, lastOffset, false);
    }
  }
  const int top = l.RowsTop + static_cast<int>(firstRow - topRow_) * l.LineHeight;
  // The top of the row after the last one, so the fills cover the rows completely even when the
  // last one holds few bytes or none.
  const int bottom = l.RowsTop + static_cast<int>(lastRow + 1 - topRow_) * l.LineHeight;
  FillArea(l.HexRight, top, l.TextLeft, bottom, Color());
  // The larger right edge is taken so that the fill never starts inside the hex column, whatever
  // the text column's edge is.
  FillArea(std::max(l.TextRight, l.HexRight), top, l.ClientWidth, bottom, Color());
}

void TXmHexEdit::DrawRange(int64_t first, int64_t last, bool selected) {
  // Reading the runs moves the stream, and DrawRun does not put the position back itself. It is
  // restored here once for the whole range, also when a read throws.
  const int64_t savedPosition = dataStream_->GetPosition();
  TScopeExit restorePosition{[&] { dataStream_->SetPosition(savedPosition); }};
  HideCaret();
  TScopeExit showCaret{[this] { ShowCaret(); }};
  HDC dc = Canvas()->Handle();
  // The exclusion of the outline below stays in force for all runs of this range and must end with
  // it, or the next range would lose those pixels.
  TSavedDC savedClip(dc);
  const int64_t firstRow = sections_->OffsetToRow(first), lastRow = sections_->OffsetToRow(last);
  if (selected && visibleColumns_ == vcHexAndText) {
    // The one-pixel outline of the selection in the inactive column is drawn
    // first and kept out of the text drawing.
    const TBlockView view{layout_, *sections_, topRow_};
    TSectionBlocks blocks = RangeBlocks(view, firstRow, lastRow, first, last);
    // The whole selection is passed along with the part being painted, so no edge is drawn where
    // the selection merely continues outside it. The last argument picks the column without the
    // caret: text when the caret is in hex.
    TOwnedRegion outline(SelectionOutlineRegion(view, caretRegion_, DataSize(), blocks, selStart_, selLength_, firstRow,
                                           lastRow, first, last, caretRegion_ == crHex));
    // The outline must be filled before it is excluded, because afterwards the clip region keeps
    // every drawing call off these pixels.
    FillRgn(dc, outline, SolidBrush(Rgb(SelColor)));
    ExcludeRegion(dc, outline, {0, 0, layout_.ClientWidth, layout_.ClientHeight});
  }
  TFormatRuns runs = GetFormatRuns(first, last);
  for (const auto& run : runs) {
    // Runs are cut to the requested range, so a run reaching beyond it cannot paint over a
    // neighbouring part with another selection state.
    const int64_t a = std::max(run->GetStartOffset(), first);
    const int64_t b = std::min(run->GetStartOffset() + run->GetLength() - 1, last);
    if (b < a) continue;
    const int64_t rowA = sections_->OffsetToRow(a), rowB = sections_->OffsetToRow(b);
    // True when the next byte lies on another row. Only then does DrawRun clear the space to the
    // right of the run, since otherwise the next run continues there.
    const bool endsRow = rowB != sections_->OffsetToRow(b + 1);
    DrawRun(rowA, rowB, a, b, *run, selected, endsRow);
  }
}

// Returns only the bytes delivered, so the result may be shorter than `count`, and a negative
// count gives an empty one. The stream position is unchanged afterwards.
std::vector<uint8_t> TXmHexEdit::ReadRange(int64_t position, int64_t count) {
  const int64_t saved = dataStream_->GetPosition();
  TScopeExit restore{[&] { dataStream_->SetPosition(saved); }};
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  if (bytes.empty()) return bytes;
  dataStream_->SetPosition(position);
  const int32_t got = dataStream_->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return bytes;
}

// Unlike the other overload this one keeps the full length, with zeros where nothing was read, so
// byte i still belongs to position + i when formatted. The caller must check `unreadable` to tell
// those zeros from data, and must restore the stream position, which DrawRange does.
std::vector<uint8_t> TXmHexEdit::ReadRange(int64_t position, int64_t count, std::vector<TSection>& unreadable) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  unreadable.clear();
  if (bytes.empty()) return bytes;
  dataStream_->SetPosition(position);
  const int32_t got = std::max(dataStream_->Read(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  unreadable = dataStream_->UnAccessibleSections();
  // Bytes the read did not deliver are shown as unreadable, never as zeros.
  if (got < count) unreadable.push_back({position + got, count - got});
  return bytes;
}

TXmHexEdit::TRunStyle TXmHexEdit::RunStyle(const TFormat& run, bool selected, bool textColumn) {
  const TAttributes& a = *run.GetAttributes();
  TRunStyle s;
  // The run's style is added to the control's own, so a bold run in an italic control is both. The
  // selection changes only the colours and leaves the font as it is.
  s.Font = a.IsDefault() ? Font()->Handle() : StyledFont(Font()->Style() | a.Style());
  // Comparing the two conditions gives true when the caret is in the column being drawn, for
  // either column.
  const bool active = (caretRegion_ == crText) == textColumn;
  if (selected && active) {
    s.Back = Rgb(SelColor);
    s.Fore = Rgb(SelTextColor);
  } else if (selected) {
    s.Back = Rgb(inactiveSelColor_);
    s.Fore = Rgb(inactiveSelTextColor_);
  } else {
    // clNone means the run does not set this colour, and the control's colour is used instead.
    s.Back = Rgb(a.BackColor() != clNone ? a.BackColor() : Color());
    s.Fore = Rgb(a.ForeColor() != clNone ? a.ForeColor() : Font()->Color());
  }
  return s;
}

HFONT TXmHexEdit::StyledFont(TFontStyles style) {
  if (style == Font()->Style()) return Font()->Handle();
  // One styled font is cached, and a change of style or of the control's font rebuilds it. The
  // handle belongs to the cached font, so callers must neither delete it nor keep it across a
  // request for another style.
  if (!runFontValid_ || runFontStyle_ != style || !runFontBase_.SameAs(*Font())) {
    runFontBase_.Assign(*Font());
    runFont_.Assign(*Font());
    runFont_.SetStyle(style);
    runFontStyle_ = style;
    runFontValid_ = true;
  }
  return runFont_.Handle();
}

void TXmHexEdit::DrawRun(int64_t firstRow, int64_t lastRow, int64_t first, int64_t last, const TFormat& run,
                         bool selected, bool endsRow) {
  const TXmHexEditLayout& l = layout_;
  const int c = l.CharWidth, h = l.LineHeight;
  const bool hexShown = visibleColumns_ != vcText, textShown = visibleColumns_ != vcHex;
  // The alternating group colour is meant for plain bytes. In a selected or formatted run it would
  // hide the run's own text colour.
  const bool oddGroups = !selected && run.GetAttributes()->IsDefault();
  TSectionBlocks blocks = RangeBlocks({layout_, *sections_, topRow_}, firstRow, lastRow, first, last);
  std::vector<TSection> unreadable;
  for (size_t k = 0; k < blocks.size(); ++k) {
    const TSectionBlock& b = blocks[k];
    const int64_t count = b.LastOffset - b.FirstOffset + 1;
    // One read serves both columns, so hex and text show the same bytes and unreadable places are
    // marked alike.
    std::vector<uint8_t> bytes = ReadRange(b.FirstOffset, count, unreadable);
    const int n = static_cast<int>(count);
    const int64_t column = sections_->OffsetToColumn(b.FirstOffset);
    if (hexShown) {
      const String hex = formats_.BytesToGroupedHexText(bytes.data(), b.FirstOffset, n, 0, unreadable);
      DrawColumnText(column, b.FirstRow, hex, false, ToRect(b.HexRect), oddGroups, RunStyle(run, selected, false));
      // The separator before a run that starts a group belongs to no run's text.
      if (k == 0 && !b.HexRect.IsEmpty() && b.HexRect.Left > l.HexLeft && b.HexRect.Left < l.HexRight) {
        int part = 0;
        const int64_t edge = l.HexXToColumnPart(b.HexRect.Left, part);
        // True when the left edge falls on the first digit of a byte that begins a group, so there
        // is a separator cell directly to the left.
        if (part == 0 && edge % ByteGroupSize() == 0) {
          TColor separator = Color();
          // The gap takes the selection colour only when the selection starts before this run and
          // reaches into it, so bytes on both sides are selected. With 8 bytes selected from 2 and
          // a run starting at 4, 2 < 4 and 10 > 4 hold. The colour depends on whether the hex
          // column has the caret.
          if (selLength_ > 0 && selStart_ < first && selStart_ + selLength_ > first) {
            separator = caretRegion_ == crHex ? SelColor : inactiveSelColor_;
          } else if (first > 0 && run.GetAttributes()->BackColor() != clNone) {
            // Outside the selection the gap is coloured only when the byte before has the same
            // attributes. A formatted range then looks continuous across groups without its colour
            // spilling over its start.
            TFormatRuns before = GetFormatRuns(first - 1, first - 1);
            if (!before.empty() && before.front()->GetAttributes()->SameAs(run.GetAttributes()))
              separator = run.GetAttributes()->BackColor();
          }
          if (separator == clNone) separator = Color();
          HDC dc = Canvas()->Handle();
          TSavedDC clip(dc);
          // The cell left of the run can lie partly outside the hex column when scrolled. Clipping
          // keeps it off the offset column.
          IntersectClipRect(dc, l.HexLeft, 0, l.HexRight, l.ClientHeight);
          FillArea(b.HexRect.Left - c, b.HexRect.Top, b.HexRect.Left, b.HexRect.Top + h, separator);
        }
      }
    }
    if (textShown) {
      const String text = formats_.BytesToText(bytes.data(), b.FirstOffset, n, TXmHexTextFormats::cmDisplay,
                                               unreadable);
      DrawColumnText(column, b.FirstRow, text, true, ToRect(b.TextRect), oddGroups, RunStyle(run, selected, true));
    }
    // Every block but the last is followed by more rows, so its last row ends there and the rest
    // must be cleared. For the last block only `endsRow` can tell. Bottom - h is the top of the
    // block's last row.
    if (k + 1 < blocks.size() || endsRow) {
      if (hexShown && l.HexLeft < l.HexRight)
        FillArea(std::max(b.HexRect.Right, l.HexLeft), b.HexRect.Bottom - h, l.HexRight, b.HexRect.Bottom, Color());
      if (textShown && l.TextLeft < l.TextRight)
        FillArea(std::max(b.TextRect.Right, l.TextLeft), b.TextRect.Bottom - h, l.TextRight, b.TextRect.Bottom,
                 Color());
    }
  }
}

void TXmHexEdit::DrawColumnText(int64_t firstColumn, int64_t firstRow, const String& text, bool textColumn,
                                const RECT& rect, bool oddGroups, const TRunStyle& style) {
  const TXmHexEditLayout& l = layout_;
  if (IsRectEmpty(&rect) || text.empty()) return;
  const int c = l.CharWidth, h = l.LineHeight, g = ByteGroupSize();
  int left = rect.left, right = rect.right;
  l.ClipToColumn(left, right, textColumn);
  if (left >= right) return;
  HDC dc = Canvas()->Handle();
  // Characters from one row's start to the next in `text`. The text column has one per byte, while
  // the hex string has one extra separator between rows, which must be counted or each later row
  // would shift by a character.
  const int64_t perRow = textColumn ? l.BytesPerRow : l.HexCharsPerRow + 1;
  const int64_t length = static_cast<int64_t>(text.size());
  const int64_t rows = CeilDiv(length, perRow);
  int64_t column = firstColumn, row = firstRow;
  // Moves the start to the first visible column when the view is scrolled sideways, so hidden
  // characters are not drawn.
  l.ClampToVisibleCells(column, row, textColumn, true, topRow_);
  // A block that starts right of the visible cells shows nothing.
  if (column < firstColumn) return;
  auto hexPos = [g](int64_t index) { return TXmHexTextFormats::ByteIndexToHexTextPos(index, g); };
  // Characters to leave out at the left of each row, measured in the hex string because its
  // separators make the distance differ from two per byte.
  const int64_t skip = textColumn ? column - firstColumn : hexPos(column) - hexPos(firstColumn);
  // Position of the first drawn character counted from the row start, so group colours do not
  // depend on where a run begins or how far the view is scrolled.
  const int phase = textColumn ? 0 : static_cast<int>(hexPos(column));
  // A group and its separator, 9 characters for groups of 4. Zero means one colour throughout.
  const int period = !textColumn && oddGroups ? 2 * g + 1 : 0;
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t from = i * perRow + skip;
    if (from >= length) break;
    // In the text column with 16 characters per row, 3 skipped and 40 in all, the rows start at 3,
    // 19 and 35 and take 13, 13 and 5 characters. A last row shorter than the skipped part has
    // already ended the loop.
    const int64_t count = i == rows - 1 ? length - from : std::min(perRow - skip, length - from);
    if (count <= 0) continue;
    int x = 0, y = 0;
    GetCellPositionInColumn(l, column, firstRow + i, textColumn ? crText : crHex, topRow_, x, y);
    // Cut to the column here rather than in the clip region: changing the
    // clip per run costs more than the run.
    RECT r{std::max(x, left), std::max(y, static_cast<int>(rect.top)),
           static_cast<int>(std::min<int64_t>({x + count * c, l.ClientWidth + c, right})),
           std::min(y + h, static_cast<int>(rect.bottom))};
    // Rows that are covered or outside the area being repainted are skipped before any text is
    // prepared.
    if (r.left < r.right && r.top < r.bottom && RectVisible(dc, &r))
      DrawTextRun(x, y, r, text.substr(static_cast<size_t>(from), static_cast<size_t>(count)), phase, period, style);
  }
}

void TXmHexEdit::DrawTextRun(int x, int y, const RECT& rect, const String& text, int phase, int period,
                             const TRunStyle& style) {
  const TXmHexEditLayout& l = layout_;
  // Text is composed off screen and copied in one step, so the window never shows a cleared but
  // unwritten background. EnsurePaintResources must have created the bitmap.
  HDC bdc = rowBitmap_->Canvas()->Handle();
  const int width = std::min<int>(rect.right - rect.left, rowBitmap_->Width());
  const int height = std::min<int>(rect.bottom - rect.top, rowBitmap_->Height());
  if (width <= 0 || height <= 0) return;
  // The text may start left of the rectangle when the column cuts it.
  const int tx = x - rect.left, ty = y - rect.top;
  // Never more characters than the spacing array has entries.
  const size_t count = std::min({text.size(), l.Spacing.size(),
                                 static_cast<size_t>(std::max(width - tx, 0) / l.CharWidth + 1)});
  const int* dx = l.Spacing.data();
  RECT clip{0, 0, width, height};
  // Selecting a font costs more than drawing a run: keep it selected while it serves.
  if (rowFont_ != style.Font) {
    HGDIOBJ previous = SelectObject(bdc, style.Font);
    // Only the object found at the first selection of a paint is kept. Later ones are run fonts,
    // and restoring one of those would leave a run font in the bitmap.
    if (!rowFontSaved_) rowFontSaved_ = previous;
    rowFont_ = style.Font;
  }
  SetTextColor(bdc, style.Fore);
  SetBkColor(bdc, style.Back);
  if (period <= 0) {
    SetBkMode(bdc, OPAQUE);
    ExtTextOutW(bdc, tx, ty, ETO_OPAQUE | ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(count), dx);
  } else {
    // Every second byte group of the row, counted from the row start, in the odd colour.
    String even(text, 0, count), odd(count, L' ');
    // Splits the text into two strings of equal length that have spaces where the other has
    // characters. With groups of 2 the period is 5, and at phase 3 the character k = 2 gives (3 +
    // 2) / 5 = 1 and is the first in the odd colour.
    for (size_t k = 0; k < count; ++k)
      if (((phase + static_cast<int>(k)) / period) % 2 == 1) {
        odd[k] = even[k];
        even[k] = L' ';
      }
    ::FillRect(bdc, &clip, SolidBrush(style.Back));
    // Both strings are drawn over each other at the same place and spacing, so their background
    // must be transparent or the second would erase the first. The fill before supplies the
    // background instead.
    SetBkMode(bdc, TRANSPARENT);
    ExtTextOutW(bdc, tx, ty, ETO_CLIPPED, &clip, even.c_str(), static_cast<UINT>(count), dx);
    SetTextColor(bdc, Rgb(OddHexColForeColor));
    ExtTextOutW(bdc, tx, ty, ETO_CLIPPED, &clip, odd.c_str(), static_cast<UINT>(count), dx);
    SetBkMode(bdc, OPAQUE);
  }
  // The copy obeys the clip region of the target, which is how the selection outline excluded in
  // DrawRange survives the text.
  BitBlt(Canvas()->Handle(), rect.left, rect.top, width, height, bdc, 0, 0, SRCCOPY);
}

void TXmHexEdit::DrawSectionHeader(int64_t row, int64_t firstOffset, int64_t lastOffset) {
  const TXmHexEditLayout& l = layout_;
  const int c = l.CharWidth, h = l.LineHeight;
  HDC dc = Canvas()->Handle();
  const String text =
      formats_.FormatOffset(firstOffset, l.OffsetDigits) + L" - " + formats_.FormatOffset(lastOffset, l.OffsetDigits);
  const int x = SectionLabelX(l);
  const int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
  // The frame begins one pixel above the row, and its 4 extra pixels leave 2 on either side of the
  // text, which starts at x + 2.
  const RECT frame{x, y - 1, x + static_cast<int>(text.size()) * c + 4, y + h};
  TSavedDC savedClip(dc);
  // A label scrolled to the left would otherwise run into the offset column.
  IntersectClipRect(dc, l.DataLeft, frame.top, l.ClientWidth, frame.bottom);
  // The label looks selected only when the selection covers the whole range it names.
  // InvalidateSelectionChange applies the same test to the section and must stay in agreement, or
  // the label would not be repainted when its state changes.
  const bool selected = selLength_ > 0 && firstOffset >= selStart_ && selStart_ + selLength_ - 1 >= lastOffset;
  TSelectedObject font(dc, Font()->Handle());
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, Rgb(selected ? SelColor : Color()));
  SetTextColor(dc, Rgb(selected ? SelTextColor : clGrayText));
  const int* dx = text.size() <= l.Spacing.size() ? l.Spacing.data() : nullptr;
  ExtTextOutW(dc, x + 2, y, ETO_OPAQUE | ETO_CLIPPED, &frame, text.c_str(), static_cast<UINT>(text.size()), dx);
  ::FrameRect(dc, &frame, SolidBrush(Rgb(clGrayText)));
  FillArea(frame.right, y, l.ClientWidth, frame.bottom, Color());
  // Hides the frame's left edge while the label is scrolled.
  if (leftCol_ > 0) FillArea(l.DataLeft, y, l.DataLeft + 2, frame.bottom - 1, Color());
}

// ---------------------------------------------------------------------------
// Offset column, bookmarks, sectors, highlight

void TXmHexEdit::DrawOffsetColumn(const TSectionDetails& details) {
  const TXmHexEditLayout& l = layout_;
  const int c = l.CharWidth, h = l.LineHeight;
  HDC dc = Canvas()->Handle();
  TSelectedObject font(dc, Font()->Handle());
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, Rgb(OffsetForeColor));
  SetBkColor(dc, Rgb(OffsetBackColor));
  auto draw = [&](const String& text, int y) {
    RECT r{l.OffsetLeft, y, l.OffsetLeft + static_cast<int>(text.size()) * c, y + h};
    const int* dx = text.size() <= l.Spacing.size() ? l.Spacing.data() : nullptr;
    ExtTextOutW(dc, l.OffsetLeft, y, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()), dx);
  };
  // Without rows a single zero offset is shown, so the column is not blank for empty data.
  if (RowCount() < 1) {
    draw(formats_.FormatOffset(0, l.OffsetDigits), l.RowsTop);
    return;
  }
  // With a single section there is no fold glyph.
  const bool glyphs = sections_->Count() > 1;
  for (const TSectionDetail& d : details) {
    // Offsets count from the section's own start, not from multiples of the row length: a section
    // starting at 100 with 16 bytes per row shows 100, 116 and 132.
    for (int64_t r = d.FirstRow; r <= d.LastRow; ++r)
      draw(formats_.FormatOffset(d.FirstOffset + (r - d.FirstRow) * l.BytesPerRow, l.OffsetDigits),
           l.RowsTop + static_cast<int>(r - topRow_) * h);
    if (glyphs && d.IsSectionStart) {
      TBitmap* glyph = foldGlyphs_[d.Section->GetCollapsed() ? 0 : 1].get();
      if (glyph)
        BitBlt(dc, l.FoldLeft, l.FoldTop + static_cast<int>(d.FirstRow - topRow_) * h, glyph->Width(),
               glyph->Height(), glyph->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
  }
}

void TXmHexEdit::DrawBookmarks(int64_t firstOffset, int64_t lastOffset) {
  // The image index is the bookmark number, so all ten images must be there.
  if (!bookmarkGlyphs_ || bookmarkGlyphs_->Count() < 10) return;
  const TXmHexEditLayout& l = layout_;
  const int h = l.LineHeight;
  HDC dc = Canvas()->Handle();
  // These sizes remain in use if the image list cannot report its own.
  int iw = 16, ih = 16;
  ImageList_GetIconSize(bookmarkGlyphs_->Handle(), &iw, &ih);
  for (int i = 0; i < 10; ++i) {
    const int64_t offset = bookmarks_[static_cast<size_t>(i)];
    // Testing against the painted offsets first means that only visible bookmarks are converted to
    // a row. For empty data the range is empty and none is drawn.
    if (offset < firstOffset || offset > lastOffset) continue;
    const int64_t row = sections_->OffsetToRow(offset);
    const int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
    HICON icon = ImageList_GetIcon(bookmarkGlyphs_->Handle(), i, ILD_NORMAL);
    if (!icon) continue;
    // A glyph lower than the line is centred, so 16 pixels in a line of 20 start 2 below its top.
    // A taller one is scaled to a square of the line height at the left edge.
    if (ih < h)
      DrawIconEx(dc, (l.OffsetLeft - iw) / 2, y + (h - ih) / 2, icon, iw, ih, 0, nullptr, DI_NORMAL);
    else
      DrawIconEx(dc, 0, y, icon, h, h, 0, nullptr, DI_NORMAL);
    // ImageList_GetIcon creates a new icon at each call, and it leaks unless destroyed here.
    DestroyIcon(icon);
  }
}

void TXmHexEdit::DrawSectorSeparators(int64_t firstRow, int64_t lastRow) {
  const TXmHexEditLayout& l = layout_;
  const int c = l.CharWidth, h = l.LineHeight;
  HDC dc = Canvas()->Handle();
  const String format = LoadStr(SSectorLabel);
  for (int64_t r = firstRow; r <= lastRow; ++r) {
    const int64_t offset = sections_->RowToOffset(r);
    // Only a row that begins exactly on a sector boundary is marked: with sectors of 512 bytes,
    // offset 1024 gets the label for sector 2. The sector size must be above zero here, which
    // Paint checks before the call.
    if (offset < 0 || offset % sectorSize_ != 0) continue;
    const int y = l.RowsTop + static_cast<int>(r - topRow_) * h;
    // The line lies one pixel above its row. For the top row that would be inside the header, so
    // it is left out there.
    if (r > topRow_) {
      const TOwnedPen pen = SolidPen(1, Rgb(cl3DLight));
      TSelectedObject selected(dc, pen);
      MoveToEx(dc, 0, y - 1, nullptr);
      ::LineTo(dc, l.ClientWidth, y - 1);
    }
    // The label changes the font and brush of the shared canvas, so both are set back right after
    // it.
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(*Font());
    canvas->Font()->SetColor(clGrayText);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOutExact(l.TextRight + 4 * c, y, FormatWithThousands(format, {offset / sectorSize_}));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->Font()->Assign(*Font());
  }
}

void TXmHexEdit::DrawHighlight(int64_t firstRow, int64_t lastRow, int64_t firstOffset, int64_t lastOffset) {
  HDC dc = Canvas()->Handle();
  // The selection is taken filled in both columns and the highlight as an outline in both, so the
  // highlight can be divided into the parts on and off the selection.
  TOwnedRegion selection(SelectionRegion(selStart_, selLength_, firstRow, lastRow, firstOffset, lastOffset, true, true));
  TOwnedRegion highlight(
      SelectionRegion(highlightStart_, highlightLength_, firstRow, lastRow, firstOffset, lastOffset, false, false));
  // On the selection the outline takes the selection's text colour, so it stays visible.
  TOwnedRegion inside = EmptyRegion();
  // The overlap must be computed before the next step removes the selection from `highlight`, or
  // it would be empty.
  CombineRgn(inside, highlight, selection, RGN_AND);
  Combine(highlight, selection, RGN_DIFF);
  FillRgn(dc, highlight, SolidBrush(Rgb(SelColor)));
  FillRgn(dc, inside, SolidBrush(Rgb(SelTextColor)));
}

// ---------------------------------------------------------------------------
// Format runs

std::unique_ptr<TFormats> TXmHexEdit::GetModifiedRanges(int64_t first, int64_t last) {
  auto modified = std::make_unique<TFormats>([this] { return SectionDataSize(); });
  // An empty range gives an empty list rather than null, so callers can use the result directly.
  if (last < first) return modified;
  TStreamLock lock(dataStream_, false, loInternal);
  const int64_t saved = dataStream_->GetPosition();
  TScopeExit restore{[&] { dataStream_->SetPosition(saved); }};
  dataStream_->SetPosition(first);
  const int64_t end = last + 1;
  dataStream_->EnumPieces(end - first, false, [&](int64_t position, int64_t length, bool fromBase, int64_t) {
    // Pieces that do not come from the base data are the modified ones. For the range 10 to 19 a
    // piece of 8 bytes from 5 is cut to 10 up to 13, exclusive, and marks 3 bytes.
    if (!fromBase) {
      // Pieces are cut to the range: only the bytes asked about are marked.
      const int64_t a = std::max(position, first), b = std::min(position + length, end);
      if (a < b) {
        auto piece = std::make_unique<TFormat>(a, b - a, &ModifiedAttributes);
        modified->SetFormat(piece);
      }
    }
    return true;
  });
  return modified;
}

TXmHexEdit::TFormatRuns TXmHexEdit::GetFormatRuns(int64_t first, int64_t last) {
  TFormatRuns runs;
  if (last < first) return runs;
  std::unique_ptr<TFormats> modified = GetModifiedRanges(first, last);
  // Stands in for a layer without a format, so the merging below needs no null checks.
  const TAttributes none;
  // The control's own coloured ranges lie under the modified bytes.
  auto formatAt = [](const TFormats* formats, int64_t offset, int64_t& end) -> const TAttributes* {
    int index;
    if (formats && formats->FindFormatByOffset(offset, index)) {
      const TFormat* f = formats->GetItem(index);
      // `end` is inclusive and is written only when a format is found. A format of length zero
      // counts as one byte, so its end does not fall before the offset.
      end = f->GetLength() > 0 ? f->GetStartOffset() + f->GetLength() - 1 : offset;
      return f->GetAttributes();
    }
    return nullptr;
  };
  int64_t position = first;
  while (position <= last) {
    int64_t modifiedEnd = last, baseEnd = last;
    const TAttributes* m = formatAt(modified.get(), position, modifiedEnd);
    const TAttributes* b = formatAt(ranges_.get(), position, baseEnd);
    if (!m) m = &none;
    if (!b) b = &none;
    // A run stops where the first of the two layers changes: from 0, with layer ends at 7 and 15,
    // it covers 0 to 7 and the next starts at 8. The lower bound makes each turn advance by at
    // least one byte, so the loop ends.
    const int64_t runEnd = std::max(position, std::min({last, modifiedEnd, baseEnd}));
    // A modified byte's colours win where they are set and the control's range shows through where
    // they are not. Font styles of both layers are added together.
    TAttributes combined(m->BackColor() != clNone ? m->BackColor() : b->BackColor(),
                         m->ForeColor() != clNone ? m->ForeColor() : b->ForeColor(), b->Style() | m->Style());
    // Adjacent pieces that look the same are joined, so 0 to 7 and 8 to 15 become one run of 16
    // and are drawn in one go.
    if (!runs.empty() && runs.back()->GetAttributes()->SameAs(&combined) &&
        runs.back()->GetStartOffset() + runs.back()->GetLength() == position) {
      runs.back()->SetLength(runEnd + 1 - runs.back()->GetStartOffset());
    } else {
      auto run = std::make_unique<TFormat>(position, runEnd + 1 - position, nullptr);
      // `combined` lasts only for this turn of the loop, so the run is given its values rather
      // than its address.
      run->GetAttributes()->Assign(combined);
      runs.push_back(std::move(run));
    }
    position = runEnd + 1;
  }
  return runs;
}

// ---------------------------------------------------------------------------
// Blocks and regions

HRGN TXmHexEdit::SelectionRegion(int64_t start, int64_t length, int64_t firstRow, int64_t lastRow,
                                 int64_t firstOffset, int64_t lastOffset, bool filled, bool otherFilled) {
  // The rows follow from the offsets once the range is cut to them.
  (void)firstRow;
  (void)lastRow;
  // An empty range gives an empty region, not a null handle. In every case the caller owns the
  // returned handle and has to free it. `filled` applies to the column with the caret and
  // `otherFilled` to the other one.
  if (length <= 0 || !sections_) return EmptyRegion().Release();
  // Cuts the range to the given offsets: 20 bytes from 10 within 16 to 63 leave 16 to 29.
  const int64_t c = std::max(start, firstOffset), e = std::min(start + length - 1, lastOffset);
  if (e < c) return EmptyRegion().Release();
  const int64_t rowC = sections_->OffsetToRow(c), rowE = sections_->OffsetToRow(e);
  const TBlockView view{layout_, *sections_, topRow_};
  TSectionBlocks blocks = RangeBlocks(view, rowC, rowE, c, e);
  const bool activeText = caretRegion_ == crText;
  const int64_t size = DataSize();
  auto area = [&](bool text, bool fill) {
    // The outline needs the uncut start and length to tell true ends from those made by the cut. A
    // filled area needs only the cut blocks.
    return fill ? BlocksRegion(blocks, text, 0)
                : SelectionOutlineRegion(view, caretRegion_, size, blocks, start, length, rowC, rowE, c, e, text);
  };
  TOwnedRegion rgn = area(activeText, filled);
  if (visibleColumns_ == vcHexAndText) Combine(rgn, area(!activeText, otherFilled), RGN_OR);
  return rgn.Release();
}

void TXmHexEdit::InvalidateSelectionChange(int64_t otherStart, int64_t otherLength, bool full) {
  if (!HandleAllocated() || !sections_ || !dataStream_) return;
  const TXmHexEditLayout& l = layout_;
  const int64_t size = DataSize();
  const int64_t firstRow = topRow_;
  const int64_t lastRow = std::min<int64_t>(topRow_ + l.VisibleRows - 1, RowCount() - 1);
  if (lastRow < firstRow) return;
  TOwnedRegion currentFilled = EmptyRegion(), otherFilled = EmptyRegion(), currentOutlined = EmptyRegion(),
               otherOutlined = EmptyRegion();
  // The current selection is compared with the other range passed in, and only pixels that differ
  // between them are repainted unless `full` is set.
  const int64_t curStart = selStart_, curLength = selLength_;
  for (const TSectionDetail& d : sections_->BuildSectionDetails(firstRow, lastRow)) {
    const int64_t last = std::min(d.LastOffset, size - 1);
    if (d.Section->GetCollapsed()) {
      // A folded section shows the selection only on its label, and only
      // when the selection covers the whole section.
      const int64_t sFirst = d.Section->GetStartOffset(), sLast = sFirst + d.Section->GetSize() - 1;
      TBlockRect label = SectionLabelFrame(l, topRow_, d.FirstRow);
      // Starts at the data area's left edge rather than the label's, so the part is covered even
      // when the label is scrolled.
      const TOwnedRegion rect = RectRegion(l.DataLeft, label.Top, label.Right, label.Bottom);
      if (curLength > 0 && curStart <= sFirst && curStart + curLength - 1 >= sLast)
        Combine(currentFilled, rect, RGN_OR);
      if (otherLength > 0 && otherStart <= sFirst && otherStart + otherLength - 1 >= sLast)
        Combine(otherFilled, rect, RGN_OR);
      continue;
    }
    {
      TOwnedRegion a(SelectionRegion(curStart, curLength, d.FirstRow, d.LastRow, d.FirstOffset, last, true, true));
      TOwnedRegion b(SelectionRegion(otherStart, otherLength, d.FirstRow, d.LastRow, d.FirstOffset, last, true, true));
      Combine(currentFilled, a, RGN_OR);
      Combine(otherFilled, b, RGN_OR);
    }
    // The filled areas alone miss the frame in the column without the caret. When a selection of 0
    // to 15 grows to 31, the old frame's edge at its end lies inside both filled areas, yet it
    // must vanish. It shows up only when the outlined forms are compared.
    if (!full) {
      TOwnedRegion a(SelectionRegion(curStart, curLength, d.FirstRow, d.LastRow, d.FirstOffset, last, true, false));
      TOwnedRegion b(SelectionRegion(otherStart, otherLength, d.FirstRow, d.LastRow, d.FirstOffset, last, true, false));
      Combine(currentOutlined, a, RGN_OR);
      Combine(otherOutlined, b, RGN_OR);
    }
  }
  // Here the whole current selection is repainted, and the other range has no influence on the
  // result.
  if (full) {
    InvalidateRgn(Handle(), currentFilled, FALSE);
    return;
  }
  // Exclusive-or keeps what belongs to just one of the two states. Both differences are gathered
  // in `currentFilled`, so the outlined pair must be reduced before it is added.
  Combine(currentFilled, otherFilled, RGN_XOR);
  Combine(currentOutlined, otherOutlined, RGN_XOR);
  Combine(currentFilled, currentOutlined, RGN_OR);
  // No background erase is requested, since Paint covers the area itself and erasing first would
  // flicker.
  InvalidateRgn(Handle(), currentFilled, FALSE);
}

// ---------------------------------------------------------------------------
// Colours

void TXmHexEdit::SetSelColor(TColor value) {
  if (value == SelColor) return;
  SelColor = value;
  // Only marks the derived colours as outdated. They are computed at the next paint or when a
  // getter asks for them.
  selColorsStale_ = true;
  Invalidate();
}

void TXmHexEdit::SetSelTextColor(TColor value) {
  if (value == SelTextColor) return;
  SelTextColor = value;
  selColorsStale_ = true;
  Invalidate();
}

void TXmHexEdit::UpdateDerivedSelColors() {
  // The fields are public and system colours change: the inputs are compared
  // too, which costs three lookups per paint.
  const COLORREF from[3] = {Rgb(SelColor), Rgb(SelTextColor), Rgb(Color())};
  if (!selColorsStale_ && std::equal(std::begin(from), std::end(from), std::begin(derivedFrom_))) return;
  TRgbValue back = from[0], text = from[1];
  BlendColor(back, from[2], 60);
  BlendColor(text, from[2], 60);
  // Blending both colours with the same background brings them closer together, so the contrast is
  // enforced last, on the blended values.
  EnsureContrast(text, back, 180);
  inactiveSelColor_ = ToColor(back);
  inactiveSelTextColor_ = ToColor(text);
  // The inputs are stored, not the results, because the next call compares inputs to decide
  // whether anything has to be recomputed.
  std::copy(std::begin(from), std::end(from), std::begin(derivedFrom_));
  selColorsStale_ = false;
}

TColor TXmHexEdit::GetDerivedSelColor() {
  // Updating first makes the result right even before the first paint or just after a colour was
  // changed.
  UpdateDerivedSelColors();
  return inactiveSelColor_;
}

TColor TXmHexEdit::GetDerivedSelTextColor() {
  UpdateDerivedSelColors();
  return inactiveSelTextColor_;
}

// ---------------------------------------------------------------------------
// Fold glyphs and the frozen display

void TXmHexEdit::CreateSectionGlyphs() {
  const int size = TXmHexEditLayout::FoldGlyphSize;
  // Without themes or a window handle the theme stays null, and the glyphs are drawn by hand
  // below.
  HTHEME theme = IsAppThemed() && HandleAllocated() ? OpenThemeData(Handle(), L"TREEVIEW") : nullptr;
  // Index 0 is the closed glyph and 1 the open one, the order DrawOffsetColumn relies on.
  for (int i = 0; i < 2; ++i) {
    auto bmp = std::make_unique<TBitmap>(size, size, pf32bit);
    HDC dc = bmp->Canvas()->Handle();
    RECT r{0, 0, size, size};
    ::FillRect(dc, &r, SolidBrush(Rgb(Color())));
    if (theme) {
      DrawThemeBackground(theme, dc, TVP_GLYPH, i == 0 ? GLPS_CLOSED : GLPS_OPENED, &r, nullptr);
    } else {
      ::FrameRect(dc, &r, SolidBrush(Rgb(clBtnShadow)));
      const TOwnedPen pen = SolidPen(1, Rgb(Font()->Color()));
      TSelectedObject selected(dc, pen);
      MoveToEx(dc, 2, size / 2, nullptr);
      ::LineTo(dc, size - 2, size / 2);
      // Both glyphs have the horizontal stroke, and the closed one gets a vertical stroke as well,
      // which makes a plus.
      if (i == 0) {
        MoveToEx(dc, size / 2, 2, nullptr);
        ::LineTo(dc, size / 2, size - 2);
      }
    }
    foldGlyphs_[i] = std::move(bmp);
  }
  if (theme) CloseThemeData(theme);
  // Remembers the colours the pixels were made with. EnsurePaintResources compares them and calls
  // again when they change.
  glyphColours_[0] = Rgb(Color());
  glyphColours_[1] = Rgb(Font()->Color());
}

void TXmHexEdit::FreezeDisplay() {
  if (!HandleAllocated()) return;
  RECT r;
  GetClientRect(Handle(), &r);
  // An empty client area still gets a bitmap of one pixel each way, as a size of zero would give
  // nothing to draw on.
  auto snapshot = std::make_unique<TBitmap>(std::max<int>(r.right, 1), std::max<int>(r.bottom, 1), pf32bit);
  // Must be cleared before the paint below, or a second freeze would copy the old snapshot instead
  // of the current content. Paint also draws nothing while `updateCount_` is above zero, so the
  // freeze has to come before an update begins.
  frozen_ = false;
  snapshot->Canvas()->Lock();
  {
    TScopeExit unlock{[&] { snapshot->Canvas()->Unlock(); }};
    // Passing a DC makes HandlePaintMessage take the whole client area, so the snapshot is
    // complete even if nothing was waiting to be repainted.
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(snapshot->Canvas()->Handle()), 0);
  }
  // The old snapshot is replaced and the flag set only after the paint succeeded. If it throws,
  // the display stays live.
  frozenBitmap_ = std::move(snapshot);
  frozen_ = true;
}

void TXmHexEdit::UnfreezeDisplay() {
  frozenBitmap_.reset();
  frozen_ = false;
  // The screen still shows the snapshot.
  if (HandleAllocated()) Invalidate();
}
