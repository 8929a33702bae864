// Scrolling, scroll bars, the caret and the selection of the hex edit
// control in a real window: which pixels a scroll repaints, the 64-bit row
// range on the scroll bar, the sector hint, the drive read-ahead switch, the
// caret's place and its marker in the other column, and the model's setters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "hexedit/HexEditTestFixture.h"

using namespace hexedittest;

namespace {

// A source of any size that reads as zeros, and that records how it is asked
// to buffer, as a raw disk would.
class TBigZeroSource : public TStream, public TSectorBufferedStream {
 public:
  explicit TBigZeroSource(int64_t size) : size_(size) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size_ - position_));
    std::memset(buffer, 0, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { throw EWriteError(L"read only"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == soBeginning) position_ = offset;
    else if (origin == soCurrent) position_ += offset;
    else position_ = size_ + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }
  void SetSectorBufferMode(TSectorBufferMode mode) override { Modes.push_back(mode); }

  std::vector<TSectorBufferMode> Modes;

 private:
  int64_t size_, position_ = 0;
};

// The client area as it is on the screen (not painted into a copy).
std::unique_ptr<TBitmap> OnScreen(TXmHexEdit* edit) {
  const TXmHexEditLayout& l = edit->Layout();
  auto bmp = std::make_unique<TBitmap>(l.ClientWidth, l.ClientHeight, pf32bit);
  HDC dc = GetDC(edit->Handle());
  BitBlt(bmp->Canvas()->Handle(), 0, 0, l.ClientWidth, l.ClientHeight, dc, 0, 0, SRCCOPY);
  ReleaseDC(edit->Handle(), dc);
  return bmp;
}

// Whether two pictures agree inside `r`.
bool SameInside(TBitmap* a, TBitmap* b, RECT r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a->Canvas()->Pixel(x, y) != b->Canvas()->Pixel(x, y)) return false;
  return true;
}

}  // namespace

class HexEditScroll : public HexEditControl {
 protected:
  // The region the next paint of the control is asked for after `action`
  // (empty when nothing was invalidated). The caller deletes it.
  HRGN RepaintedBy(const std::function<void()>& action) {
    UpdateWindow(W());
    HRGN seen = CreateRectRgn(0, 0, 0, 0);
    bool taken = false;
    auto original = edit_->WindowProc;
    edit_->WindowProc = [&](TMessage& m) {
      if (m.Msg == WM_PAINT && !taken) {
        GetUpdateRgn(W(), seen, FALSE);
        taken = true;
      }
      original(m);
    };
    action();
    if (!taken && GetUpdateRect(W(), nullptr, FALSE)) UpdateWindow(W());
    edit_->WindowProc = original;
    return seen;
  }
  TBigZeroSource* OpenBig(int64_t size) {
    auto* source = new TBigZeroSource(size);
    edit_->SetDataStream(source, eaRead);
    Settle();
    return source;
  }
  std::vector<TStatusChanges> statuses_;
  void RecordStatus() {
    edit_->OnStatusChange = [this](TObject*, TStatusChanges c) { statuses_.push_back(c); };
  }
  int RowY(int64_t row) { return L().RowsTop + static_cast<int>(row - edit_->TopRow()) * L().LineHeight; }
};

// ---------------------------------------------------------------------------
// Vertical scrolling

TEST_F(HexEditScroll, AOneRowScrollMovesPixelsAndRepaintsOnlyTheUncoveredStrip) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  ASSERT_GT(L().FullyVisibleRows, 4);
  HRGN r = RepaintedBy([&] { edit_->SetTopRow(1); });
  const int x = L().DataLeft + 2;
  EXPECT_TRUE(PtInRegion(r, x, L().ClientHeight - 2)) << "the uncovered bottom strip";
  EXPECT_TRUE(PtInRegion(r, x, L().RowsTop - 1)) << "the line above the first row";
  EXPECT_FALSE(PtInRegion(r, x, RowY(3) + 2)) << "rows that only moved";
  EXPECT_FALSE(PtInRegion(r, L().OffsetLeft + 2, L().HeaderTop + 2)) << "the header";
  DeleteObject(r);
  // The moved pixels are the right ones: the first row shows offset 0x10.
  auto screen = OnScreen(edit_);
  auto offset = DrawReference(edit_, L"00000010", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(screen.get(), L().OffsetLeft, L().RowsTop, offset.get()));
  auto copy = Paint(edit_);
  auto fifth = DrawReference(edit_, L"00000050", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(screen.get(), L().OffsetLeft, RowY(5), fifth.get()));
  EXPECT_TRUE(SameArea(copy.get(), L().OffsetLeft, RowY(5), fifth.get()));
}

TEST_F(HexEditScroll, AJumpOfAPageOrMoreRepaintsTheWholeRowsArea) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  HRGN r = RepaintedBy([&] { edit_->SetTopRow(L().FullyVisibleRows); });
  EXPECT_TRUE(PtInRegion(r, L().DataLeft + 2, RowY(edit_->TopRow() + 3) + 2));
  EXPECT_TRUE(PtInRegion(r, 2, L().ClientHeight - 2));
  EXPECT_FALSE(PtInRegion(r, L().OffsetLeft + 2, L().HeaderTop + 2));
  DeleteObject(r);
}

TEST_F(HexEditScroll, WhileAutoscrollingEveryScrollRepaintsTheWholeRows) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  const POINT a = HexPoint(0, 0, 0.1);
  MouseDown(a);
  const POINT below{a.x, L().ClientHeight + 2 * L().LineHeight};
  MouseMoveTo(below);
  HRGN r = RepaintedBy([&] { edit_->SetTopRow(edit_->TopRow() + 1); });
  EXPECT_TRUE(PtInRegion(r, L().DataLeft + 2, RowY(edit_->TopRow() + 3) + 2));
  DeleteObject(r);
  MouseUp(below);
}

TEST_F(HexEditScroll, SettingTheCurrentTopRowDoesNothing) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  edit_->SetTopRow(5);
  RecordStatus();
  HRGN r = RepaintedBy([&] { edit_->SetTopRow(5); });
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
  EXPECT_TRUE(statuses_.empty());
  // A moved top row is reported once.
  edit_->SetTopRow(6);
  EXPECT_EQ(statuses_, (std::vector<TStatusChanges>{scTopRow}));
}

TEST_F(HexEditScroll, TopRowIsClampedToTheRows) {
  Open(Sequence(1000), eaRead | eaWrite | eaResize);
  edit_->SetTopRow(-3);
  EXPECT_EQ(edit_->TopRow(), 0);
  edit_->SetTopRow(1000);
  EXPECT_EQ(edit_->TopRow(), edit_->RowCount() - 1);
}

// 2^40 rows of 16 bytes: the scroll bar keeps 31 bits and the rows are
// scaled onto it; the thumb's position comes from the bar, not from the
// message's 16 bits.
TEST_F(HexEditScroll, TwoToTheFortyRowsOnA31BitScrollBar) {
  const int64_t rows = int64_t{1} << 40;
  OpenBig(rows * 16);
  ASSERT_EQ(edit_->RowCount(), rows);
  const int64_t page = L().FullyVisibleRows;
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 2147483647);
  // (The page is set as well; Wine cannot keep it with a range this wide.)
  const double scale = static_cast<double>(rows - 1) / static_cast<double>(2147483647 - (page - 1));
  EXPECT_DOUBLE_EQ(edit_->VertScroll().VertScale, scale);

  for (int p : {1, 123456789, 2000000000}) {
    SCROLLINFO pos{sizeof(pos), SIF_POS, 0, 0, 0, p, 0};
    SetScrollInfo(W(), SB_VERT, &pos, FALSE);
    SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, p & 0xFFFF), 0);
    EXPECT_EQ(edit_->TopRow(), RoundHalfEven(p * scale)) << p;
  }
  // The last top row puts the thumb at the end of its track.
  SendMessageW(W(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(edit_->TopRow(), rows - 1);
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_EQ(si.nPos, static_cast<int>(2147483647 - (page - 1)));
  // The offsets of the last rows need 11 digits.
  EXPECT_EQ(L().OffsetDigits, 11);
}

TEST_F(HexEditScroll, ScrollBarShownAndEnabledOnlyWithTwoRowsOrMore) {
  struct Case {
    size_t Size;
    bool Always, Shown, Enabled;
  } cases[] = {
      {10, false, false, false},
      {10, true, true, false},
      {0, true, true, false},
      {1000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << (c.Always ? " always" : ""));
    edit_->SetAlwaysShowScrollBars(c.Always);
    Open(Sequence(c.Size), eaRead | eaWrite | eaResize);
    Settle();
    EXPECT_EQ((GetWindowLongW(W(), GWL_STYLE) & WS_VSCROLL) != 0, c.Shown);
    if (c.Shown) {
      SCROLLBARINFO info{};
      info.cbSize = sizeof(info);
      ASSERT_TRUE(GetScrollBarInfo(W(), OBJID_VSCROLL, &info));
      EXPECT_EQ((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0, c.Enabled);
    }
  }
}

TEST_F(HexEditScroll, KeepingTheCaretInView) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  const int64_t n = L().FullyVisibleRows;
  edit_->SetSelStart(500 * 16);
  edit_->ScrollToCaret();
  EXPECT_EQ(edit_->TopRow(), 500 - (n - 1));
  edit_->ScrollToCaret();
  EXPECT_EQ(edit_->TopRow(), 500 - (n - 1)) << "already in view";
  edit_->SetTopRow(0);
  edit_->ScrollToCaretCentered();
  EXPECT_EQ(edit_->TopRow(), 500 - n / 2);
  edit_->SetTopRow(500 - 1);
  edit_->ScrollToCaretCentered();
  EXPECT_EQ(edit_->TopRow(), 499) << "fully visible rows stay";
  edit_->SetSelStart(16);
  edit_->ScrollToCaret();
  EXPECT_EQ(edit_->TopRow(), 1);
}

// ---------------------------------------------------------------------------
// Scroll messages, hint and read-ahead

TEST_F(HexEditScroll, ThumbDragsAskADiskForSmallReadsAndEverythingElseForFullOnes) {
  TBigZeroSource* source = OpenBig(int64_t{1} << 30);
  source->Modes.clear();
  struct Case {
    int Code;
    TSectorBufferMode Mode;
  } cases[] = {
      {SB_THUMBTRACK, sbmSmall}, {SB_THUMBTRACK, sbmSmall}, {SB_THUMBPOSITION, sbmSmall},
      {SB_ENDSCROLL, sbmFull},   {SB_LINEDOWN, sbmFull},    {SB_PAGEUP, sbmFull},
  };
  std::vector<TSectorBufferMode> expected;
  for (const Case& c : cases) {
    SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(c.Code, 0), 0);
    expected.push_back(c.Mode);
  }
  EXPECT_EQ(source->Modes, expected);
  // The horizontal bar leaves the disk alone.
  SendMessageW(W(), WM_HSCROLL, SB_THUMBTRACK, 0);
  EXPECT_EQ(source->Modes.size(), expected.size());
}

TEST_F(HexEditScroll, SectorHintFollowsTheThumbOnlyWithSectorSeparators) {
  Open(Sequence(1000000), eaRead | eaWrite | eaResize);
  auto hintVisible = [] {
    HWND h = TXmHexEdit::SectorHintWindow();
    return h && IsWindowVisible(h);
  };
  // Without separators no hint.
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
  EXPECT_FALSE(hintVisible());
  SendMessageW(W(), WM_VSCROLL, SB_ENDSCROLL, 0);

  edit_->SetSectorSize(512);
  edit_->SetSectorSeparatorsVisible(true);
  // Row 40,000 starts at offset 640,000, in sector 1,250.
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0);
  EXPECT_EQ(edit_->TopRow(), 40000);
  ASSERT_TRUE(hintVisible());
  HWND hint = TXmHexEdit::SectorHintWindow();
  wchar_t text[64];
  GetWindowTextW(hint, text, 64);
  EXPECT_EQ(String(text), String(L"Top sector: 1") + FormatSettings.ThousandSeparator + L"250");
  RECT r, client;
  GetWindowRect(hint, &r);
  GetClientRect(W(), &client);
  POINT corner{client.right, client.top};
  ClientToScreen(W(), &corner);
  EXPECT_EQ(r.right, corner.x - 4);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_LE(r.right - r.left, 200);
  EXPECT_GT(r.right - r.left, 0);
  // The thumb's release shows the hint as well; the end of scrolling hides it.
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 64), 0);
  GetWindowTextW(hint, text, 64);
  EXPECT_EQ(String(text), L"Top sector: 2");
  EXPECT_TRUE(hintVisible());
  SendMessageW(W(), WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_FALSE(hintVisible());
  EXPECT_EQ(edit_->TopRow(), 64) << "the end of scrolling keeps the row";
}

TEST_F(HexEditScroll, AFailedPaintEndsTheThumbDragWithAClickWhereItWasTaken) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  std::vector<std::pair<UINT, WPARAM>> sent;
  std::vector<LPARAM> points;
  auto original = edit_->WindowProc;
  edit_->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCLBUTTONUP) {
      // Not to the platform: it would start a drag loop of its own here.
      sent.push_back({m.Msg, m.WParam});
      points.push_back(m.LParam);
      return;
    }
    original(m);
  };
  // Without a thumb drag there is nothing to end.
  edit_->EndScrollBarDrag();
  EXPECT_TRUE(sent.empty());

  // Points on the vertical scroll bar (screen coordinates, as the
  // non-client messages carry them) and one in the client area.
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(GetScrollBarInfo(W(), OBJID_VSCROLL, &bar));
  const RECT& b = bar.rcScrollBar;
  ASSERT_GT(b.bottom - b.top, 40);
  const POINT taken{(b.left + b.right) / 2, b.top + (b.bottom - b.top) / 3};
  const POINT later{taken.x, taken.y + 20};
  POINT inClient{20, 20};
  ClientToScreen(W(), &inClient);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(taken.x, taken.y));
  EXPECT_EQ(edit_->LastScrollBarPoint().x, taken.x);
  EXPECT_EQ(edit_->LastScrollBarPoint().y, taken.y);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTCLIENT, MAKELPARAM(inClient.x, inClient.y));  // elsewhere: not recorded
  EXPECT_EQ(edit_->LastScrollBarPoint().x, taken.x);
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(later.x, later.y));
  EXPECT_EQ(edit_->ThumbDragPoint().y, taken.y) << "taken when the drag began";
  edit_->EndScrollBarDrag();
  edit_->WindowProc = original;
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_NCLBUTTONDOWN, HTVSCROLL}, {WM_NCLBUTTONUP, HTVSCROLL}};
  EXPECT_EQ(sent, expected);
  for (LPARAM p : points) EXPECT_EQ(p, MAKELPARAM(taken.x, taken.y));
}

// ---------------------------------------------------------------------------
// Horizontal scrolling

TEST_F(HexEditScroll, HorizontalStepsAreGroupsInTheHexPartAndBytesInTheText) {
  edit_->SetByteGroupSize(4);
  edit_->SetBytesPerRow(256);
  ASSERT_GT(L().HexScrollUnits, 8);
  SendMessageW(W(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(edit_->LeftCol(), 4);
  SendMessageW(W(), WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(edit_->LeftCol(), 0);
  edit_->SetLeftCol(7);
  EXPECT_EQ(edit_->LeftCol(), 4) << "rounded down to a whole group";
  const int units = L().HexScrollUnits;
  edit_->SetLeftCol(units);
  SendMessageW(W(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(edit_->LeftCol(), units + 1);
  SendMessageW(W(), WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(edit_->LeftCol(), L().MaxLeftCol);
  edit_->SetLeftCol(1 << 30);
  EXPECT_EQ(edit_->LeftCol(), L().MaxLeftCol);
  // The bar's range is the one worked out by the layout.
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_HORZ, &si);
  EXPECT_EQ(si.nMax, L().HorzRangeMax);
  EXPECT_EQ(si.nPage, 256u);
  EXPECT_EQ(si.nPos, edit_->LeftCol());
}

TEST_F(HexEditScroll, HorizontalScrollRepaintsDataAndHeaderButNotTheOffsets) {
  edit_->SetBytesPerRow(256);
  RecordStatus();
  HRGN r = RepaintedBy([&] { SendMessageW(W(), WM_HSCROLL, SB_LINEDOWN, 0); });
  EXPECT_TRUE(PtInRegion(r, L().DataLeft + 2, RowY(2) + 2));
  EXPECT_TRUE(PtInRegion(r, L().OffsetRight + 2, L().HeaderTop + 2));
  EXPECT_FALSE(PtInRegion(r, L().OffsetLeft + 2, RowY(2) + 2));
  DeleteObject(r);
  for (TStatusChanges c : statuses_) EXPECT_FALSE(c & scLeftCol) << "goes out with EndUpdate only";
}

// ---------------------------------------------------------------------------
// Caret and selection

TEST_F(HexEditScroll, TheCaretStandsRightOfTheLastSelectedByteOfAForwardSelection) {
  // Ends exactly at the start of row 1.
  edit_->SetSelStart(8);
  edit_->SetSelLength(8);
  EXPECT_EQ(edit_->CaretPos(), (TCaretCell{16, 0}));
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, L().HexColumnX(15, 2));
  EXPECT_EQ(p.y, L().RowsTop);
  // In the middle of a row the caret trails the last selected byte.
  edit_->SetSelStart(3);
  edit_->SetSelLength(2);
  EXPECT_EQ(edit_->CaretPos(), (TCaretCell{5, 0}));
  GetCaretPos(&p);
  EXPECT_EQ(p.x, L().HexColumnX(4, 2));
  // Without a selection it stands before its byte.
  edit_->SetSelStart(5);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, L().HexColumnX(5, 0));
}

TEST_F(HexEditScroll, TheCaretIsParkedOutsideWhenItsRowScrollsAway) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(2);
  edit_->SetTopRow(10);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.y, -L().LineHeight);
  edit_->SetTopRow(0);
  GetCaretPos(&p);
  EXPECT_EQ(p.y, L().RowsTop);
  edit_->SetSelStart(16 * (L().VisibleRows + 3));
  GetCaretPos(&p);
  EXPECT_EQ(p.y, L().ClientHeight + L().LineHeight);
}

TEST_F(HexEditScroll, SelectionLengthsAreClampedAndReported) {
  Open(Sequence(100), eaRead | eaWrite | eaResize);
  RecordStatus();
  struct Case {
    int64_t Start, Length;
    int64_t ExpectedStart, ExpectedLength;
  } cases[] = {
      {10, 5, 10, 5},
      {90, 50, 90, 10},   // cut at the end
      {100, 5, 100, 0},   // nothing after the end
      {20, -5, 20, 0},    // not extending: no backwards selection
      {200, 3, 20, 3},    // an offset past the end is ignored
  };
  for (const Case& c : cases) {
    edit_->SetSelStart(c.Start);
    edit_->SetSelLength(c.Length);
    EXPECT_EQ(edit_->SelStart(), c.ExpectedStart) << c.Start << " " << c.Length;
    EXPECT_EQ(edit_->SelLength(), c.ExpectedLength) << c.Start << " " << c.Length;
    EXPECT_EQ(edit_->SelAnchor(), c.ExpectedStart);
  }
  ASSERT_FALSE(statuses_.empty());
  EXPECT_TRUE(statuses_.front() & (scSelection | scCaretPos));
  statuses_.clear();
  edit_->SetSelLength(3);  // unchanged
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(HexEditScroll, EmptyDataKeepsTheCaretOnTheFirstCellAndSelectsNothing) {
  Open({}, eaRead | eaWrite | eaResize);
  edit_->SetSelLength(5);
  EXPECT_EQ(edit_->SelLength(), 0);
  edit_->SetCaretPosition({7, 3});
  EXPECT_EQ(edit_->CaretPos(), (TCaretCell{0, 0}));
  EXPECT_EQ(edit_->SelStart(), 0);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, L().HexLeft);
  EXPECT_EQ(p.y, L().RowsTop);
}

TEST_F(HexEditScroll, ExtendingBackwardsPastTheStartStopsAtOffsetZero) {
  edit_->SetSelStart(4);
  {
    TModifiers shift(ssShift);
    for (int i = 0; i < 10; ++i) Key(VK_LEFT, ssShift);
  }
  EXPECT_EQ(edit_->SelStart(), 0);
  EXPECT_EQ(edit_->SelLength(), 4);
  EXPECT_EQ(edit_->SelAnchor(), 4);
}

TEST_F(HexEditScroll, SwitchingToAHiddenColumnChangesNothing) {
  edit_->SetVisibleColumns(vcHex);
  RecordStatus();
  HRGN r = RepaintedBy([&] { edit_->SetCaretRegion(crText); });
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
  EXPECT_EQ(edit_->CaretRegion(), crHex);
  EXPECT_TRUE(statuses_.empty());
  edit_->SetVisibleColumns(vcHexAndText);
  edit_->SetCaretRegion(crText);
  EXPECT_EQ(edit_->CaretRegion(), crText);
  EXPECT_EQ(statuses_.back(), scCaretRegion);
}

TEST_F(HexEditScroll, SelectingDisabledCollapsesTheSelection) {
  edit_->SetSelStart(10);
  edit_->SetSelLength(6);
  edit_->SetSelectingEnabled(false);
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_FALSE(edit_->SelectingEnabled());
  Key(VK_RIGHT, ssShift);
  EXPECT_EQ(edit_->SelLength(), 0) << "no extending while disabled";
  edit_->SetSelectingEnabled(true);
  edit_->CollapseSelectionToEnd();
}

TEST_F(HexEditScroll, CollapsingPutsTheCaretAfterTheSelection) {
  edit_->SetSelStart(10);
  edit_->SetSelLength(6);
  edit_->CollapseSelectionToEnd();
  EXPECT_EQ(edit_->SelStart(), 16);
  EXPECT_EQ(edit_->SelLength(), 0);
  edit_->CollapseSelectionToEnd();
  EXPECT_EQ(edit_->SelStart(), 16);
}

// The caret's counterpart in the other column is outlined by an XOR focus
// rectangle: hiding the caret takes it off the screen exactly, showing it
// puts it back.
TEST_F(HexEditScroll, InactiveMarkerOutlinesTheCounterpartAndComesOffCleanly) {
  edit_->SetSelStart(3);
  Settle();
  ASSERT_TRUE(edit_->InactiveMarkerDrawn());
  EXPECT_EQ(edit_->InactiveMarkerPos().x, L().TextLeft + 3 * L().CharWidth);
  EXPECT_EQ(edit_->InactiveMarkerPos().y, L().RowsTop);
  // The text column's rows: the blinking system caret stands in the hex column.
  const RECT text{L().TextLeft, L().RowsTop, L().TextRight, L().RowsTop + 3 * L().LineHeight};
  auto with = OnScreen(edit_);
  edit_->HideCaret();
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
  auto without = OnScreen(edit_);
  EXPECT_FALSE(SameInside(with.get(), without.get(), text));
  auto painted = Paint(edit_);
  EXPECT_TRUE(SameInside(without.get(), painted.get(), text)) << "nothing of the marker is left";
  // Nested: one show after two hides keeps it hidden.
  edit_->HideCaret();
  edit_->ShowCaret();
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
  edit_->ShowCaret();
  EXPECT_TRUE(edit_->InactiveMarkerDrawn());
  EXPECT_TRUE(SameInside(with.get(), OnScreen(edit_).get(), text));

  // The text column active: the marker moves to the hex digits.
  Key(VK_TAB);
  EXPECT_EQ(edit_->InactiveMarkerPos().x, L().HexColumnX(3, 0));
  // A selection is outlined already: the marker is parked.
  edit_->SetSelLength(2);
  EXPECT_LT(edit_->InactiveMarkerPos().y, 0);
  // With one column there is no counterpart.
  edit_->SetSelLength(0);
  edit_->SetVisibleColumns(vcText);
  edit_->HideCaret();
  edit_->ShowCaret();
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
}

TEST_F(HexEditScroll, CaretVisibleHidesAndShowsByTheNestingCount) {
  const int count = edit_->CaretShowCount();
  ASSERT_EQ(count, 1);
  edit_->SetCaretVisible(false);
  EXPECT_EQ(edit_->CaretShowCount(), 0);
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
  edit_->SetCaretVisible(true);
  EXPECT_EQ(edit_->CaretShowCount(), 1);
  EXPECT_TRUE(edit_->InactiveMarkerDrawn());
  // Focus loss takes the caret and the marker away; focus gain brings them back.
  SendMessageW(W(), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(edit_->CaretShowCount(), 0);
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
  SendMessageW(W(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(edit_->CaretShowCount(), 1);
  // A new font makes the caret again; inside a hide/show bracket the count
  // must come out as before.
  edit_->HideCaret();
  edit_->Font()->SetSize(14);
  EXPECT_EQ(edit_->CaretShowCount(), 0);
  EXPECT_FALSE(edit_->InactiveMarkerDrawn());
  edit_->ShowCaret();
  EXPECT_EQ(edit_->CaretShowCount(), 1);
  EXPECT_TRUE(edit_->InactiveMarkerDrawn());
}

// ---------------------------------------------------------------------------
// Model

TEST_F(HexEditScroll, AFailedAttachLeavesAWorkingEmptyEditorAndTheCaretShown) {
  const int count = edit_->CaretShowCount();
  auto* m = new TMemoryStream();
  EXPECT_THROW(edit_->SetDataStream(m, eaWrite), EStreamError);  // no read access
  EXPECT_FALSE(edit_->Updating());
  EXPECT_EQ(edit_->CaretShowCount(), count);
  ASSERT_NE(edit_->DataStream(), nullptr);
  EXPECT_EQ(edit_->DataSize(), 0);
  Key(VK_INSERT);
  Type(L"ab");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0xAB}));
}

TEST_F(HexEditScroll, AttachingReportsEverythingOnceAndKeepsTheSelectionWithinTheData) {
  edit_->SetSelStart(900);
  edit_->SetSelLength(50);
  edit_->SetBookmarks(1, 5);
  RecordStatus();
  int changes = 0;
  edit_->OnChange = [&](TObject*) { ++changes; };
  Open(Sequence(920), eaRead | eaWrite);
  ASSERT_GE(statuses_.size(), 2u);
  EXPECT_EQ(statuses_[0], scModified);
  EXPECT_EQ(statuses_[1], scAll);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit_->SelStart(), 900);
  EXPECT_EQ(edit_->SelLength(), 20);
  EXPECT_EQ(edit_->Bookmarks(1), -1);
  EXPECT_FALSE(edit_->AllowStreamResize());
  EXPECT_FALSE(edit_->ReadOnly());
  Open(Sequence(10), eaRead | eaWrite);
  EXPECT_EQ(edit_->SelStart(), 10) << "an offset beyond the new data ends at its end";
  EXPECT_EQ(edit_->SelLength(), 0);
}

TEST_F(HexEditScroll, UnchangedValuesChangeNothing) {
  struct Case {
    const char* Name;
    std::function<void(TXmHexEdit*)> Set;
  } cases[] = {
      {"BytesPerRow", [](TXmHexEdit* e) { e->SetBytesPerRow(16); }},
      {"ByteGroupSize", [](TXmHexEdit* e) { e->SetByteGroupSize(1); }},
      {"FitRows", [](TXmHexEdit* e) { e->SetFitRows(false); }},
      {"VisibleColumns", [](TXmHexEdit* e) { e->SetVisibleColumns(vcHexAndText); }},
      {"OffsetBase", [](TXmHexEdit* e) { e->SetOffsetBase(obHex); }},
      {"ExtraLineSpacing", [](TXmHexEdit* e) { e->SetExtraLineSpacing(0); }},
      {"ReadOnly", [](TXmHexEdit* e) { e->SetReadOnly(false); }},
      {"InsertMode", [](TXmHexEdit* e) { e->SetInsertMode(false); }},
      {"AllowStreamResize", [](TXmHexEdit* e) { e->SetAllowStreamResize(true); }},
      {"SectorSize", [](TXmHexEdit* e) { e->SetSectorSize(0); }},
      {"ScrollBars", [](TXmHexEdit* e) { e->SetScrollBars(TScrollStyle::ssBoth); }},
      {"BorderStyle", [](TXmHexEdit* e) { e->SetBorderStyle(TBorderStyle::bsSingle); }},
      {"OffsetForeColor", [](TXmHexEdit* e) { e->SetOffsetForeColor(e->OffsetForeColor); }},
      {"OffsetBackColor", [](TXmHexEdit* e) { e->SetOffsetBackColor(e->OffsetBackColor); }},
      {"OddHexColForeColor", [](TXmHexEdit* e) { e->SetOddHexColForeColor(e->OddHexColForeColor); }},
  };
  RecordStatus();
  for (const Case& c : cases) {
    const HWND before = W();
    HRGN r = RepaintedBy([&] { c.Set(edit_); });
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION) << c.Name;
    DeleteObject(r);
    EXPECT_TRUE(statuses_.empty()) << c.Name;
    EXPECT_EQ(W(), before) << c.Name;
  }
}

TEST_F(HexEditScroll, ANewColourRepaints) {
  HRGN r = RepaintedBy([&] { edit_->SetOffsetForeColor(clRed); });
  EXPECT_TRUE(PtInRegion(r, L().OffsetLeft + 2, RowY(1) + 2));
  DeleteObject(r);
  auto shot = Paint(edit_);
  auto red = DrawReference(edit_, L"00000010", clRed, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().OffsetLeft, RowY(1), red.get()));
}

TEST_F(HexEditScroll, MovingIntoAFoldedSectionUnfoldsIt) {
  edit_->Sections().AddRawSection(96, 295, true);
  edit_->SectionsChanged();
  const int64_t folded = edit_->RowCount();
  ASSERT_TRUE(edit_->Sections().IsRowCollapsed(6));
  // Its first byte is shown by the header row: the caret at the label's left edge.
  edit_->SetSelStart(96);
  EXPECT_EQ(edit_->RowCount(), folded);
  EXPECT_EQ(edit_->CaretPos(), (TCaretCell{0, 6}));
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, L().DataLeft);
  EXPECT_LT(edit_->InactiveMarkerPos().y, 0) << "no counterpart on a header row";
  // A byte inside it unfolds it.
  edit_->SetSelStart(150);
  EXPECT_FALSE(edit_->Sections().IsRowCollapsed(6));
  EXPECT_EQ(edit_->RowCount(), folded + 12);
  EXPECT_EQ(edit_->CaretPos(), (TCaretCell{(150 - 96) % 16, 6 + (150 - 96) / 16}));
}

TEST_F(HexEditScroll, RefusedModesAreStillReported) {
  Open(Sequence(10), eaRead | eaWrite);
  RecordStatus();
  edit_->SetAllowStreamResize(true);
  EXPECT_FALSE(edit_->AllowStreamResize());
  edit_->SetInsertMode(true);
  EXPECT_FALSE(edit_->InsertMode());
  EXPECT_EQ(statuses_, (std::vector<TStatusChanges>{scAllowStreamResize, scInsertMode}));
  // Resizing switched off ends insert mode with it.
  Open(Sequence(10), eaRead | eaWrite | eaResize);
  edit_->SetInsertMode(true);
  statuses_.clear();
  edit_->SetAllowStreamResize(false);
  EXPECT_FALSE(edit_->InsertMode());
  EXPECT_EQ(statuses_, (std::vector<TStatusChanges>{scAllowStreamResize | scInsertMode}));
}

TEST_F(HexEditScroll, BorderStyleAndCtl3DRecreateTheWindowWithTheirFrame) {
  struct Case {
    TBorderStyle Style;
    bool Ctl3D, ClientEdge, Border;
  } cases[] = {
      {TBorderStyle::bsNone, true, false, false},
      {TBorderStyle::bsSingle, true, true, false},
      {TBorderStyle::bsSingle, false, false, true},
      {TBorderStyle::bsNone, false, false, false},
  };
  for (const Case& c : cases) {
    edit_->SetBorderStyle(c.Style);
    edit_->SetCtl3D(c.Ctl3D);
    EXPECT_EQ((GetWindowLongW(W(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, c.ClientEdge);
    EXPECT_EQ((GetWindowLongW(W(), GWL_STYLE) & WS_BORDER) != 0, c.Border);
  }
  // The new window shows the same view, its scroll bar included.
  edit_->SetSelStart(40);
  Settle();
  EXPECT_EQ(edit_->SelStart(), 40);
  EXPECT_EQ(edit_->RowCount(), 63);
  edit_->SetTopRow(10);
  edit_->SetBorderStyle(TBorderStyle::bsSingle);
  Settle();
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_EQ(si.nMax, edit_->VertScroll().RangeMax);
  EXPECT_EQ(si.nPage, static_cast<UINT>(edit_->VertScroll().VertPage));
  EXPECT_EQ(si.nPos, 10);
  EXPECT_EQ(edit_->TopRow(), 10);
}

TEST_F(HexEditScroll, ScrollBarsFollowTheirStyleAndAlwaysShow) {
  auto shown = [&](DWORD bar) { return (GetWindowLongW(W(), GWL_STYLE) & bar) != 0; };
  edit_->SetBytesPerRow(8);  // fits across beside a vertical bar
  struct Case {
    TScrollStyle Style;
    bool Always, Vertical, Horizontal;
  } cases[] = {
      {TScrollStyle::ssNone, true, false, false},
      {TScrollStyle::ssVertical, false, true, false},
      {TScrollStyle::ssVertical, true, true, false},
      {TScrollStyle::ssHorizontal, false, false, false},  // everything fits across
      {TScrollStyle::ssHorizontal, true, false, true},
      {TScrollStyle::ssBoth, true, true, true},
      {TScrollStyle::ssBoth, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Style) << (c.Always ? " always" : ""));
    edit_->SetScrollBars(c.Style);
    edit_->SetAlwaysShowScrollBars(c.Always);
    EXPECT_EQ(shown(WS_VSCROLL), c.Vertical);
    EXPECT_EQ(shown(WS_HSCROLL), c.Horizontal);
  }
  // An always-shown bar with nothing to scroll is disabled.
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetScrollBarInfo(W(), OBJID_HSCROLL, &info));
  edit_->SetAlwaysShowScrollBars(true);
  ASSERT_TRUE(GetScrollBarInfo(W(), OBJID_HSCROLL, &info));
  EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE, 0u);
  // Rows wider than the window need the bar and enable it.
  edit_->SetBytesPerRow(256);
  ASSERT_TRUE(GetScrollBarInfo(W(), OBJID_HSCROLL, &info));
  EXPECT_EQ(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE, 0u);
}

TEST_F(HexEditScroll, ABookmarkRepaintsOnlyTheBookmarkCellsOfItsOldAndNewRow) {
  auto cell = [&](int64_t row) {
    return CreateRectRgn(0, RowY(row), L().OffsetLeft, RowY(row) + L().LineHeight);
  };
  auto same = [](HRGN a, HRGN b) { return EqualRgn(a, b) != FALSE; };
  HRGN r = RepaintedBy([&] { edit_->SetBookmarks(3, 40); });
  HRGN expected = cell(2);
  EXPECT_TRUE(same(r, expected));
  DeleteObject(r);
  DeleteObject(expected);

  r = RepaintedBy([&] { edit_->SetBookmarks(3, 100); });
  expected = cell(2);
  HRGN six = cell(6);
  CombineRgn(expected, expected, six, RGN_OR);
  EXPECT_TRUE(same(r, expected));
  DeleteObject(r);
  DeleteObject(expected);
  DeleteObject(six);

  // Cleared: only the old row; beyond the visible rows: nothing at all.
  r = RepaintedBy([&] { edit_->SetBookmarks(3, -1); });
  expected = cell(6);
  EXPECT_TRUE(same(r, expected));
  DeleteObject(r);
  DeleteObject(expected);
  r = RepaintedBy([&] { edit_->SetBookmarks(4, 16 * 60); });
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
  EXPECT_EQ(edit_->Bookmarks(4), 16 * 60);
}

TEST_F(HexEditScroll, BookmarksKeepTheirOffsetsWhenBytesAreInsertedBeforeThem) {
  edit_->SetBookmarks(0, 100);
  TEditStream* s = edit_->DataStream();
  s->SetPosition(10);
  s->InsertBuffer("abc", 3);
  EXPECT_EQ(edit_->Bookmarks(0), 100);
}

TEST_F(HexEditScroll, HighlightIsClampedToTheDataAndRepaintsTheDataArea) {
  struct Case {
    int64_t Start;
    int Length;
    int64_t ExpectedStart;
    int ExpectedLength;
  } cases[] = {{-5, 4, 0, 4}, {2000, 4, 1000, 0}, {990, 50, 990, 10}, {10, 0, 10, 0}};
  for (const Case& c : cases) {
    edit_->SetHighlightStart(c.Start);
    edit_->SetHighlightLength(c.Length);
    EXPECT_EQ(edit_->HighlightStart(), c.ExpectedStart) << c.Start;
    EXPECT_EQ(edit_->HighlightLength(), c.ExpectedLength) << c.Start;
  }
  HRGN r = RepaintedBy([&] { edit_->SetHighlightLength(2); });
  HRGN expected = CreateRectRgn(L().DataLeft, L().RowsTop, L().ClientWidth, L().ClientHeight);
  EXPECT_TRUE(EqualRgn(r, expected));
  DeleteObject(r);
  DeleteObject(expected);
}

TEST_F(HexEditScroll, LayoutListenersHearOfANewRowWidthInOrderAndCanLeave) {
  std::vector<int> heard;
  const int a = edit_->AddLayoutChangeListener([&](TXmHexEdit*, uint8_t c) { heard.push_back(10 + c); });
  const int b = edit_->AddLayoutChangeListener([&](TXmHexEdit*, uint8_t c) { heard.push_back(20 + c); });
  edit_->SetBytesPerRow(8);
  EXPECT_EQ(heard, (std::vector<int>{11, 21}));
  edit_->RemoveLayoutChangeListener(a);
  heard.clear();
  edit_->SetBytesPerRow(32);
  EXPECT_EQ(heard, (std::vector<int>{21}));
  edit_->RemoveLayoutChangeListener(b);
  heard.clear();
  edit_->SetExtraLineSpacing(3);
  EXPECT_TRUE(heard.empty());
}

TEST_F(HexEditScroll, IntelliTopRowKeepsTheFirstByteInViewWhenTheRowWidthChanges) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  edit_->SetTopRow(100);  // offset 1600
  edit_->SetBytesPerRow(32);
  EXPECT_EQ(edit_->TopRow(), 50);
  edit_->SetBytesPerRow(8);
  EXPECT_EQ(edit_->TopRow(), 200);
  // Without it only a top row past the end is corrected.
  edit_->IntelliTopRow = false;
  edit_->SetBytesPerRow(16);
  EXPECT_EQ(edit_->TopRow(), 200);
  edit_->SetTopRow(12000);
  edit_->SetBytesPerRow(64);
  EXPECT_EQ(edit_->TopRow(), edit_->RowCount() - 1);
}

// A tool that cuts the data through the edit stream, outside the control's
// own commands, must not leave the caret on rows that no longer exist.
TEST_F(HexEditScroll, TheCaretFollowsTheDataWhenItShrinksUnderIt) {
  struct Case {
    int64_t SelStart, SelLength, CutAt, CutCount;
    int64_t ExpectStart, ExpectLength;
  } cases[] = {
      {900, 0, 0, 600, 400, 0},     // caret past the new end
      {800, 100, 0, 600, 400, 0},   // forward selection past the new end
      {990, 0, 500, 500, 500, 0},   // cut at the end
      {100, 0, 500, 500, 100, 0},   // caret before the cut keeps its cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SelStart);
    Open(Sequence(1000), eaRead | eaWrite | eaResize);
    edit_->SetSelStart(c.SelStart);
    edit_->SetSelLength(c.SelLength);
    TEditStream* data = edit_->DataStream();
    {
      TStreamLock lock(data, true, 0);
      data->SetPosition(c.CutAt);
      data->Delete(c.CutCount);
    }
    Settle();
    EXPECT_EQ(edit_->SelStart(), c.ExpectStart);
    EXPECT_EQ(edit_->SelLength(), c.ExpectLength);
    const TCaretCell caret = edit_->CaretPos();
    ASSERT_LT(caret.Row, edit_->RowCount());
    EXPECT_EQ(caret.Row * 16 + caret.Column, c.ExpectStart + c.ExpectLength);
    // Scrolling re-places the caret where it is: the selection stays.
    edit_->SetTopRow(1);
    edit_->SetTopRow(0);
    EXPECT_EQ(edit_->SelStart(), c.ExpectStart);
    EXPECT_EQ(edit_->CaretPos().Row, caret.Row);
    EXPECT_EQ(edit_->CaretPos().Column, caret.Column);
  }
}

// A control without a window (made only to edit data into) still keeps its
// selection inside the data when the data shrinks under it.
TEST_F(HexEditScroll, WithoutAWindowTheSelectionStaysInsideShrunkData) {
  TXmHexEdit bare(nullptr);
  auto* m = new TMemoryStream();
  const std::vector<uint8_t> bytes = Sequence(100);
  m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  bare.SetDataStream(m, eaRead | eaWrite | eaResize);
  bare.SetSelStart(80);
  bare.SetSelLength(10);
  TEditStream* data = bare.DataStream();
  {
    TStreamLock lock(data, true, 0);
    data->SetPosition(0);
    data->Delete(50);
  }
  EXPECT_EQ(bare.SelStart(), 50);
  EXPECT_EQ(bare.SelLength(), 0);
  // Writing at the caret now appends at the end instead of past it.
  bare.SetSelBytes({0xEE});
  ASSERT_EQ(data->GetSize(), 51);
  uint8_t last = 0;
  data->SetPosition(50);
  data->ReadBuffer(&last, 1);
  EXPECT_EQ(last, 0xEE);
}

// A relayout that fails when the last update closes must not leave the data
// stream without the control's change event: edits made later would no
// longer be reported or mark the control modified.
TEST_F(HexEditScroll, AFailingRelayoutAtTheEndOfAnUpdateStillReattachesTheChangeEvent) {
  bool fail = true;
  const int token = edit_->AddLayoutChangeListener([&](TXmHexEdit*, uint8_t) {
    if (fail) throw EHexEditError(L"listener failed");
  });
  edit_->BeginUpdate();
  edit_->SetBytesPerRow(8);
  EXPECT_THROW(edit_->EndUpdate(), EHexEditError);
  EXPECT_FALSE(edit_->Updating());
  fail = false;
  edit_->RemoveLayoutChangeListener(token);
  int changes = 0;
  edit_->OnChange = [&](TObject*) { ++changes; };
  TEditStream* data = edit_->DataStream();
  {
    TStreamLock lock(data, true, 0);
    const uint8_t b = 0x5A;
    data->SetPosition(3);
    data->WriteBuffer(&b, 1);
  }
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(edit_->Modified());
}

// Folded last section: the caret after the last byte sits on the label and
// cutting the data there leaves caret, selection and top row inside it.
TEST_F(HexEditScroll, TheCaretOnAFoldedLastSectionFollowsTheDataWhenItShrinks) {
  ASSERT_NE(edit_->Sections().AddRawSection(480, 999, true), nullptr);
  Settle();
  edit_->SetSelStart(1000);
  const int64_t rows = edit_->RowCount();
  EXPECT_EQ(rows, 31);
  EXPECT_EQ(edit_->CaretPos().Row, 30);
  EXPECT_EQ(edit_->CaretPos().Column, 1);
  edit_->SetTopRow(rows);
  UpdateWindow(W());
  TEditStream* data = edit_->DataStream();
  {
    TStreamLock lock(data, true, 0);
    data->SetPosition(400);
    data->Delete(600);
  }
  Settle();
  UpdateWindow(W());
  EXPECT_EQ(edit_->SelStart(), 400);
  EXPECT_LT(edit_->CaretPos().Row, edit_->RowCount());
  EXPECT_LE(edit_->TopRow(), edit_->RowCount() - 1);
}
