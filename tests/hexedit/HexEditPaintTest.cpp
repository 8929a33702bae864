// Painting of the hex edit control, checked in pixels of a memory DIB: text
// cells against the same text drawn in the same font, outlines and fills by
// their colours at positions taken from the control's own layout.
#include <algorithm>

#include "data/TestStreams.h"
#include "hexedit/HexEditTestFixture.h"

#include <uxtheme.h>

using namespace hexedittest;

namespace {

COLORREF At(TBitmap* shot, int x, int y) { return static_cast<COLORREF>(shot->Canvas()->Pixel(x, y)); }

// SameArea over the first Rows rows of the reference only.
bool SameTopRows(TBitmap* shot, int x, int y, TBitmap* ref, int rows) {
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < ref->Width(); ++i)
      if (shot->Canvas()->Pixel(x + i, y + j) != ref->Canvas()->Pixel(i, j)) return false;
  return true;
}

// A source whose reads fail while Fail is set.
class TFailingBase : public TTestBase {
 public:
  using TTestBase::TTestBase;
  bool Fail = false;

 protected:
  int32_t DoRead(void* buffer, int32_t count) override {
    if (Fail) throw EReadError(L"A sector could not be read");
    return TTestBase::DoRead(buffer, count);
  }
};

class HexEditPaint : public HexEditControl {
 protected:
  int RowTop(int64_t row) { return L().RowsTop + static_cast<int>(row - edit_->TopRow()) * L().LineHeight; }
  int TextX(int64_t column) { return L().TextLeft + static_cast<int>(column - L().FirstTextByte()) * L().CharWidth; }
};

}  // namespace

TEST_F(HexEditPaint, EmptyDataShowsTheHeaderAndOffsetZeroOverAClearedDataArea) {
  auto before = Paint(edit_);
  Open({}, eaRead | eaWrite | eaResize);
  auto shot = Paint(edit_);
  auto offset = DrawReference(edit_, L"00000000", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().OffsetLeft, L().RowsTop, offset.get()));
  auto header = DrawReference(edit_, L"00", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexLeft, L().HeaderTop, header.get()));
  const RECT data{L().DataLeft, L().RowsTop, L().ClientWidth, L().ClientHeight};
  EXPECT_EQ(CountColour(shot.get(), data, edit_->Color()), (data.right - data.left) * (data.bottom - data.top));
  // The thousand bytes shown before leave nothing behind.
  EXPECT_LT(CountColour(before.get(), data, edit_->Color()), (data.right - data.left) * (data.bottom - data.top));
}

TEST_F(HexEditPaint, SelectionAcrossRowsIsFilledInTheCaretColumnAndOneOutlinedShapeInTheOther) {
  // From the middle of row 2 to the middle of row 4.
  edit_->SetSelStart(40);
  edit_->SetSelLength(36);
  ASSERT_EQ(edit_->CaretRegion(), crHex);
  auto shot = Paint(edit_);
  const int c = L().CharWidth, h = L().LineHeight;
  const COLORREF sel = ColorToRGB(edit_->SelColor);
  auto filled = DrawReference(edit_, L"28", edit_->SelTextColor, edit_->SelColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(8, 0), RowTop(2), filled.get()));
  auto last = DrawReference(edit_, L"4B", edit_->SelTextColor, edit_->SelColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(11, 0), RowTop(4), last.get()));
  // Text column: the outline's top edge over row 2 from column 8 on, the step
  // down to row 3 left of it, and no edge between rows where they overlap.
  EXPECT_EQ(At(shot.get(), TextX(12) + c / 2, RowTop(2)), sel);
  EXPECT_NE(At(shot.get(), TextX(6) + c / 2, RowTop(2)), sel);
  EXPECT_EQ(At(shot.get(), TextX(3) + c / 2, RowTop(3)), sel);
  EXPECT_NE(At(shot.get(), TextX(12) + c / 2, RowTop(3)), sel);
  EXPECT_NE(At(shot.get(), TextX(12) + c / 2, RowTop(3) - 1), sel);
  EXPECT_NE(At(shot.get(), TextX(5) + c / 2, RowTop(4)), sel);
  EXPECT_NE(At(shot.get(), TextX(5) + c / 2, RowTop(4) - 1), sel);
  EXPECT_EQ(At(shot.get(), TextX(5) + c / 2, RowTop(5) - 1), sel);
  EXPECT_EQ(At(shot.get(), TextX(13) + c / 2, RowTop(4) - 1), sel);
  // Its inside shows the derived inactive colours, not the selection colour.
  EXPECT_EQ(CountColour(shot.get(), {TextX(0) + 1, RowTop(3) + 1, TextX(12) - 1, RowTop(4)}, edit_->SelColor), 0);
  EXPECT_GT(
      CountColour(shot.get(), {TextX(0) + 1, RowTop(3) + 1, TextX(12), RowTop(4)}, edit_->GetDerivedSelColor()),
      c * h);
  auto inactive = DrawReference(edit_, L";", edit_->GetDerivedSelTextColor(), edit_->GetDerivedSelColor());
  EXPECT_TRUE(SameTopRows(shot.get(), TextX(11), RowTop(3), inactive.get(), h - 1));
}

TEST_F(HexEditPaint, OutlineHasNoEdgeWhereTheWindowCutsTheSelection) {
  edit_->SetSelStart(0);
  edit_->SetSelLength(1000);
  edit_->SetTopRow(10);
  ASSERT_EQ(edit_->TopRow(), 10);
  auto shot = Paint(edit_);
  const int top = L().RowsTop;
  // The text column may end under the scroll bar.
  const int right = std::min(TextX(16) - 1, L().ClientWidth);
  // Inside the text column's outline, along the top row: no edge.
  EXPECT_EQ(CountColour(shot.get(), {TextX(0) + 1, top, right, top + 1}, edit_->SelColor), 0);
  // The left side runs through.
  EXPECT_EQ(At(shot.get(), TextX(0), top), ColorToRGB(edit_->SelColor));
  // A selection that starts in the top row has its edge there.
  edit_->SetSelStart(160);
  edit_->SetSelLength(100);
  shot = Paint(edit_);
  EXPECT_EQ(CountColour(shot.get(), {TextX(0) + 1, top, right, top + 1}, edit_->SelColor), right - TextX(0) - 1);
}

TEST_F(HexEditPaint, OddGroupsCountFromTheRowStartWhateverTheScrollPosition) {
  edit_->SetByteGroupSize(4);
  // An unselected run that starts in the middle of the row's second group.
  edit_->SetSelStart(0);
  edit_->SetSelLength(6);
  auto shot = Paint(edit_);
  auto odd = DrawReference(edit_, L"0607", edit_->OddHexColForeColor, edit_->Color());
  auto even = DrawReference(edit_, L"08090A0B", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(6, 0), RowTop(0), odd.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(8, 0), RowTop(0), even.get()));
  edit_->SetSelLength(0);
  // Narrow the window until the hex column can scroll by a group.
  for (int width = 640; width > 200 && L().MaxLeftCol < 4; width -= 8) {
    form_->SetBounds(0, 0, width, 400);
    Settle();
  }
  edit_->SetLeftCol(4);
  ASSERT_EQ(edit_->LeftCol(), 4);
  shot = Paint(edit_);
  // The first group shown is the row's second: odd, and its label leads the header.
  auto header = DrawReference(edit_, L"04       08", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexLeft, L().HeaderTop, header.get()));
  auto first = DrawReference(edit_, L"14151617", edit_->OddHexColForeColor, edit_->Color());
  auto second = DrawReference(edit_, L"18191A1B", edit_->Font()->Color(), edit_->Color());
  EXPECT_EQ(L().HexColumnX(4, 0), L().HexLeft);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), RowTop(1), first.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(8, 0), RowTop(1), second.get()));
}

TEST_F(HexEditPaint, LongHeaderLabelsShowTheirLeadingDigitsSmallBelowLeft) {
  edit_->SetBytesPerRow(512);
  edit_->SetLeftCol(250);
  ASSERT_EQ(edit_->LeftCol(), 250);
  auto shot = Paint(edit_);
  const int c = L().CharWidth, h = L().LineHeight;
  const int x256 = L().HexColumnX(256, 0), x255 = L().HexColumnX(255, 0);
  const int smallTop = L().HeaderTop + static_cast<int>(RoundHalfEven(h * 0.55));
  auto label = DrawReference(edit_, L"00", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameTopRows(shot.get(), x256, L().HeaderTop, label.get(), smallTop - L().HeaderTop));
  auto plain = DrawReference(edit_, L"FF", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), x255, L().HeaderTop, plain.get()));
  // The leading 1 of 0x100 stands left of and below its label; nothing
  // stands there for 0xFF.
  const int area = c * (L().RowsTop - smallTop);
  EXPECT_LT(CountColour(shot.get(), {x256 - c, smallTop, x256, L().RowsTop}, edit_->OffsetBackColor), area);
  EXPECT_EQ(CountColour(shot.get(), {x255 - c, smallTop, x255, L().RowsTop}, edit_->OffsetBackColor), area);
}

TEST_F(HexEditPaint, BookmarksOutsideThePaintedRowsAreNotDrawnAndTallGlyphsAreStretched) {
  edit_->SetBookmarks(4, 900);  // row 56, far below the window
  auto shot = Paint(edit_);
  const RECT margin{0, L().RowsTop, L().OffsetLeft, L().ClientHeight};
  EXPECT_EQ(CountColour(shot.get(), margin, edit_->OffsetBackColor),
            (margin.right - margin.left) * (margin.bottom - margin.top));
  // Rows lower than the 16-pixel glyphs get them squeezed into their own cell.
  edit_->Font()->SetSize(7);
  Settle();
  const int h = L().LineHeight;
  ASSERT_LT(h, 16);
  edit_->SetBookmarks(4, 48);  // row 3
  shot = Paint(edit_);
  const RECT mine{0, RowTop(3), std::min(h, L().OffsetLeft), RowTop(4)};
  const RECT above{0, RowTop(2), L().OffsetLeft, RowTop(3)}, below{0, RowTop(4), L().OffsetLeft, RowTop(5)};
  EXPECT_LT(CountColour(shot.get(), mine, edit_->OffsetBackColor), (mine.right - mine.left) * h);
  EXPECT_EQ(CountColour(shot.get(), above, edit_->OffsetBackColor), (above.right - above.left) * h);
  EXPECT_EQ(CountColour(shot.get(), below, edit_->OffsetBackColor), (below.right - below.left) * h);
}

TEST_F(HexEditPaint, SectorSeparatorsAndLabelsWithThousandsSeparators) {
  Open(std::vector<uint8_t>(1024 * 1024), eaRead);
  edit_->SetVisibleColumns(vcHex);  // room for the labels right of the column
  edit_->SetSectorSize(512);
  edit_->SetSectorSeparatorsVisible(true);
  wchar_t sep[8] = L",";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8);
  const String label = String(L"Sector 1") + sep + L"000";
  auto ref = DrawReference(edit_, label, clGrayText, edit_->Color());
  const COLORREF line = ColorToRGB(cl3DLight);
  const int x = L().TextRight + 4 * L().CharWidth, probe = L().HexColumnX(3, 0);
  // Sector 1000 starts at row 32000: ten rows into the window here.
  edit_->SetTopRow(31990);
  ASSERT_EQ(edit_->TopRow(), 31990);
  auto shot = Paint(edit_);
  for (int row = 31990; row < 32000 + 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(At(shot.get(), probe, RowTop(row) - 1) == line, row == 32000);
  }
  EXPECT_TRUE(SameArea(shot.get(), x, RowTop(32000), ref.get()));
  EXPECT_EQ(CountColour(shot.get(), {x, RowTop(31999), L().ClientWidth, RowTop(32000)}, clGrayText), 0);
  // At the top of the window: the label, but no line.
  edit_->SetTopRow(32000);
  shot = Paint(edit_);
  EXPECT_TRUE(SameArea(shot.get(), x, L().RowsTop, ref.get()));
  EXPECT_NE(At(shot.get(), probe, L().RowsTop - 1), line);
}

TEST_F(HexEditPaint, HighlightIsOutlinedInTheSelectionTextColourOnTheSelectionElseInTheSelectionColour) {
  edit_->SetSelStart(16);
  edit_->SetSelLength(16);
  const int c = L().CharWidth;
  struct Case {
    int64_t Start;
    TColor Want;
  } cases[] = {{20, edit_->SelTextColor}, {40, edit_->SelColor}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Start);
    edit_->SetHighlightStart(k.Start);
    edit_->SetHighlightLength(4);
    auto shot = Paint(edit_);
    const int64_t row = k.Start / 16, column = k.Start % 16;
    const int y = RowTop(row);
    // Top and left edges in both columns.
    EXPECT_EQ(At(shot.get(), L().HexColumnX(column + 1, 0) + c / 2, y), ColorToRGB(k.Want));
    EXPECT_EQ(At(shot.get(), L().HexColumnX(column, 0), y + L().LineHeight / 2), ColorToRGB(k.Want));
    EXPECT_EQ(At(shot.get(), TextX(column + 1) + c / 2, y), ColorToRGB(k.Want));
    EXPECT_EQ(At(shot.get(), TextX(column), y + L().LineHeight / 2), ColorToRGB(k.Want));
  }
}

TEST_F(HexEditPaint, SelectedModifiedBytesKeepTheSelectionColoursButTakeTheModifiedStyle) {
  edit_->ModifiedAttributes.SetStyle(fsBold);
  edit_->SetSelStart(4);
  Type(L"ee");
  edit_->SetSelStart(3);
  edit_->SetSelLength(3);
  auto shot = Paint(edit_);
  const int y = RowTop(0);
  auto bold = DrawReference(edit_, L"EE", edit_->SelTextColor, edit_->SelColor, fsBold);
  auto plain = DrawReference(edit_, L"03", edit_->SelTextColor, edit_->SelColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), y, bold.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(3, 0), y, plain.get()));
  // The separators around the modified byte's own run belong to the
  // selection; the one before the selection does not.
  const int c = L().CharWidth, mid = y + L().LineHeight / 2;
  EXPECT_EQ(At(shot.get(), L().HexColumnX(3, 2) + c / 2, mid), ColorToRGB(edit_->SelColor));
  EXPECT_EQ(At(shot.get(), L().HexColumnX(4, 2) + c / 2, mid), ColorToRGB(edit_->SelColor));
  EXPECT_EQ(At(shot.get(), L().HexColumnX(2, 2) + c / 2, mid), ColorToRGB(edit_->Color()));
  // Unselected it shows the modified colour, still bold.
  edit_->SetSelStart(0);
  shot = Paint(edit_);
  auto unselected =
      DrawReference(edit_, L"EE", edit_->ModifiedAttributes.ForeColor(), edit_->Color(), fsBold);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), y, unselected.get()));
}

TEST_F(HexEditPaint, FoldedSectionHeaderAndFoldGlyphs) {
  ASSERT_NE(edit_->Sections().AddRawSection(160, 479, true), nullptr);
  Settle();
  const int h = L().LineHeight;
  const int x = L().HexColumnX(0, 0), y = RowTop(10);
  const String text = L"000000A0 - 000001DF";
  auto shot = Paint(edit_);
  auto grey = DrawReference(edit_, text, clGrayText, edit_->Color());
  EXPECT_TRUE(SameTopRows(shot.get(), x + 2, y, grey.get(), h - 1));
  EXPECT_EQ(At(shot.get(), x, y + h / 2), ColorToRGB(clGrayText));  // the frame
  EXPECT_EQ(At(shot.get(), x + 4, y - 1), ColorToRGB(clGrayText));
  // Rows after the folded section go on with its end.
  auto nextOffset = DrawReference(edit_, L"000001E0", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().OffsetLeft, RowTop(11), nextOffset.get()));
  // Selected as a whole, the label takes the selection colours.
  edit_->SetSelStart(100);
  edit_->SetSelLength(500);
  shot = Paint(edit_);
  auto selected = DrawReference(edit_, text, edit_->SelTextColor, edit_->SelColor);
  EXPECT_TRUE(SameTopRows(shot.get(), x + 2, y, selected.get(), h - 1));
  // The text column's outline runs on through the folded section: no edge
  // closes it above or below the header row.
  const int c = L().CharWidth;
  const COLORREF sel = ColorToRGB(edit_->SelColor);
  EXPECT_EQ(At(shot.get(), TextX(0), RowTop(9) + h / 2), sel);
  EXPECT_EQ(At(shot.get(), TextX(0), RowTop(11) + h / 2), sel);
  EXPECT_NE(At(shot.get(), TextX(5) + c / 2, RowTop(10) - 1), sel);
  EXPECT_NE(At(shot.get(), TextX(5) + c / 2, RowTop(11)), sel);
  EXPECT_EQ(At(shot.get(), TextX(5) + c / 2, RowTop(6)), sel);  // where the selection starts
  // Glyphs: a plus on the folded section, a minus on the expanded ones.
  const int gx = L().FoldLeft, g = TXmHexEditLayout::FoldGlyphSize;
  auto glyph = [&](int64_t row) {
    auto bmp = std::make_unique<TBitmap>(g, g, pf32bit);
    BitBlt(bmp->Canvas()->Handle(), 0, 0, g, g, shot->Canvas()->Handle(), gx, L().FoldTop + static_cast<int>(row) * h,
           SRCCOPY);
    return bmp;
  };
  auto expanded = glyph(0), folded = glyph(10), next = glyph(11), inside = glyph(1);
  EXPECT_TRUE(SameArea(next.get(), 0, 0, expanded.get()));
  EXPECT_FALSE(SameArea(folded.get(), 0, 0, expanded.get()));
  EXPECT_EQ(CountColour(inside.get(), {0, 0, g, g}, edit_->OffsetBackColor), g * g);
  EXPECT_LT(CountColour(expanded.get(), {0, 0, g, g}, edit_->OffsetBackColor), g * g);
  if (IsAppThemed()) return;  // the style draws its own glyphs
  const COLORREF ink = ColorToRGB(edit_->Font()->Color()), back = ColorToRGB(edit_->Color());
  for (int64_t row : {0, 10, 11}) {
    SCOPED_TRACE(row);
    const int gy = L().FoldTop + static_cast<int>(row - edit_->TopRow()) * h;
    EXPECT_EQ(At(shot.get(), gx, gy), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(shot.get(), gx + 2, gy + g / 2), ink);
    EXPECT_EQ(At(shot.get(), gx + g / 2, gy + 2), row == 10 ? ink : back);
  }
  // Rows inside a section have no glyph.
  EXPECT_EQ(At(shot.get(), gx + 2, L().FoldTop + h + g / 2), ColorToRGB(edit_->OffsetBackColor));
}

TEST_F(HexEditPaint, UnreadableBytesShowQuestionMarks) {
  auto* base = new TTestBase(Sequence(64));
  base->Holes = {{8, 4}};
  edit_->SetDataStream(base, eaRead);
  auto shot = Paint(edit_);
  const int y = RowTop(0);
  auto hex = DrawReference(edit_, L"??", edit_->Font()->Color(), edit_->Color());
  auto text = DrawReference(edit_, L"????", edit_->Font()->Color(), edit_->Color());
  auto readable = DrawReference(edit_, L"07", edit_->OddHexColForeColor, edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(8, 0), y, hex.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(7, 0), y, readable.get()));
  EXPECT_TRUE(SameArea(shot.get(), TextX(8), y, text.get()));
  EXPECT_EQ(base->DoLockCalls, base->DoUnlockCalls);
  EXPECT_FALSE(base->Open());
}

TEST_F(HexEditPaint, AFailingReadIsShownOnceAndTheRestOfThePaintStillHappens) {
  auto* base = new TFailingBase(Sequence(64));
  edit_->SetDataStream(base, eaRead);
  edit_->SetBookmarks(0, 0);
  std::vector<String> shown;
  edit_->OnShowError = [&](const Exception& e) { shown.push_back(e.Message); };
  base->Fail = true;
  auto shot = Paint(edit_);
  EXPECT_EQ(shown, std::vector<String>{L"A sector could not be read"});
  EXPECT_EQ(base->DoLockCalls, base->DoUnlockCalls);
  // Below the four rows: cleared; the bookmark glyph drawn.
  const RECT below{L().DataLeft, RowTop(4), L().ClientWidth, L().ClientHeight};
  EXPECT_EQ(CountColour(shot.get(), below, edit_->Color()), (below.right - below.left) * (below.bottom - below.top));
  const RECT mark{0, RowTop(0), L().OffsetLeft, RowTop(1)};
  EXPECT_LT(CountColour(shot.get(), mark, edit_->OffsetBackColor), (mark.right - mark.left) * L().LineHeight);
  // Without the focus nothing is shown.
  ::SetFocus(nullptr);
  Settle();
  ASSERT_FALSE(edit_->Focused());
  Paint(edit_);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(HexEditPaint, AFrozenDisplayShowsTheSnapshotAndAnOpenUpdateNothing) {
  auto before = Paint(edit_);
  edit_->BeginUpdate();
  auto updating = Paint(edit_);
  edit_->EndUpdate();
  const RECT client{0, 0, L().ClientWidth, L().ClientHeight};
  EXPECT_EQ(CountColour(updating.get(), client, edit_->Color()), L().ClientWidth * L().ClientHeight);
  edit_->FreezeDisplay();
  edit_->SetSelStart(2);
  Type(L"ff");
  auto frozen = Paint(edit_);
  EXPECT_TRUE(SameArea(frozen.get(), 0, 0, before.get()));
  edit_->UnfreezeDisplay();
  auto after = Paint(edit_);
  EXPECT_FALSE(SameArea(after.get(), 0, 0, before.get()));
  auto typed = DrawReference(edit_, L"FF", edit_->ModifiedAttributes.ForeColor(), edit_->Color());
  EXPECT_TRUE(SameArea(after.get(), L().HexColumnX(2, 0), RowTop(0), typed.get()));
}

TEST_F(HexEditPaint, ASelectionChangeRepaintsOnlyTheCellsThatChanged) {
  edit_->SetSelStart(2);
  edit_->SetSelLength(3);  // 2..4, grown from 2..3
  ValidateRect(W(), nullptr);
  edit_->InvalidateSelectionChange(2, 2, false);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetUpdateRgn(W(), update, FALSE), ERROR);
  auto inside = [&](int x, int y) { return PtInRegion(update, x, y) != 0; };
  const int c = L().CharWidth, y = RowTop(0) + L().LineHeight / 2;
  // The new byte in both columns.
  EXPECT_TRUE(inside(L().HexColumnX(4, 0) + c / 2, y));
  EXPECT_TRUE(inside(TextX(4) + c / 2, y));
  // The old outline's right edge inside the text column.
  EXPECT_TRUE(inside(TextX(4) - 1, y));
  // Nothing of the unchanged bytes, the neighbours or other rows.
  for (int64_t column : {1, 2, 3, 5}) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(inside(L().HexColumnX(column, 0) + c / 2, y));
    EXPECT_FALSE(inside(TextX(column) + c / 2, y));
  }
  RECT box;
  GetRgnBox(update, &box);
  EXPECT_GE(box.top, RowTop(0));
  EXPECT_LE(box.bottom, RowTop(1));
  DeleteObject(update);
  // Swapping the columns' renderings repaints the whole selection.
  ValidateRect(W(), nullptr);
  edit_->InvalidateSelectionChange(2, 3, true);
  update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(W(), update, FALSE);
  EXPECT_TRUE(inside(L().HexColumnX(2, 0) + c / 2, y));
  EXPECT_TRUE(inside(TextX(3) + c / 2, y));
  EXPECT_FALSE(inside(TextX(5) + c / 2, y));
  DeleteObject(update);
}

TEST_F(HexEditPaint, InactiveSelectionColoursFollowTheSelectionColours) {
  edit_->SetSelColor(clBlue);
  edit_->SetSelTextColor(clWhite);
  edit_->SetColor(clWhite);
  // 60/256 of blue over white; the white text blended the same way lies
  // only 102.6 from that and moves to 180 from it, towards black.
  EXPECT_EQ(edit_->GetDerivedSelColor(), static_cast<TColor>(0xFEC2C2));
  EXPECT_EQ(edit_->GetDerivedSelTextColor(), static_cast<TColor>(0x5C5C5C));
  // Assigned directly, the field is noticed too.
  edit_->SelColor = clRed;
  EXPECT_EQ(edit_->GetDerivedSelColor(), static_cast<TColor>(0xC2C2FE));
}
