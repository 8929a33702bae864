// Keyboard, typing, mouse, wheels and window messages of the hex edit
// control, driven by real messages under Wine.
#include <cstring>
#include <memory>
#include <vector>

#include "hexedit/HexEditTestFixture.h"

using namespace hexedittest;

namespace {

// A fixed-size source whose bytes in [GapStart, GapEnd) can be neither read
// nor written, like a protected memory region: reads leave the buffer there
// untouched and list the gap, writes skip it.
class TGappedStream : public TSectionStream {
 public:
  TGappedStream(std::vector<uint8_t> bytes, int64_t gapStart, int64_t gapEnd)
      : TSectionStream(false), bytes_(std::move(bytes)), gapStart_(gapStart), gapEnd_(gapEnd) {}
  int32_t Read(void* buffer, int32_t count) override {
    sections_.clear();
    const int64_t n = std::clamp<int64_t>(count, 0, Size() - position_);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i)
      if (!InGap(position_ + i)) out[i] = bytes_[static_cast<size_t>(position_ + i)];
    ListGap(position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    sections_.clear();
    const int64_t n = std::clamp<int64_t>(count, 0, Size() - position_);
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i)
      if (!InGap(position_ + i)) bytes_[static_cast<size_t>(position_ + i)] = in[i];
    ListGap(position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t p = origin == soBeginning ? offset : origin == soCurrent ? position_ + offset : Size() + offset;
    position_ = std::clamp<int64_t>(p, 0, Size());
    return position_;
  }
  int64_t GetSize() override { return Size(); }
  void DetermineUnAccessibleSections(bool, bool, int64_t count) override {
    sections_.clear();
    const int64_t n = std::clamp<int64_t>(count, 0, Size() - position_);
    ListGap(position_, n);
    position_ += n;
  }

 private:
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  bool InGap(int64_t p) const { return p >= gapStart_ && p < gapEnd_; }
  void ListGap(int64_t from, int64_t n) {
    const int64_t a = std::max(from, gapStart_), b = std::min(from + n, gapEnd_);
    if (a < b) AddSection(a, b - a);
  }
  std::vector<uint8_t> bytes_;
  int64_t gapStart_, gapEnd_;
  int64_t position_ = 0;
};

class HexEditInput : public HexEditControl {
 protected:
  void ReleaseShift() { SendMessageW(W(), WM_KEYUP, VK_SHIFT, 0xC0000001); }
  // Key down only: the release of the key is a separate step where it matters.
  void KeyDownOnly(WORD vk, TShiftState shift = 0) {
    TModifiers m(shift);
    SendMessageW(W(), WM_KEYDOWN, vk, 1);
  }
  void KeyUpOnly(WORD vk) { SendMessageW(W(), WM_KEYUP, vk, 0xC0000001); }
  // Client point in the middle of a text cell.
  POINT TextPoint(int64_t column, int64_t row, double cells = 0.2) {
    const int x = L().TextLeft + static_cast<int>((column - L().FirstTextByte() + cells) * L().CharWidth);
    const int y = L().RowsTop + static_cast<int>(row - edit_->TopRow()) * L().LineHeight + L().LineHeight / 2;
    return {x, y};
  }
  void DoubleClick(POINT p) {
    MouseDown(p);
    MouseUp(p);
    SendMessageW(W(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    MouseUp(p);
  }
  void SetSelection(int64_t start, int64_t length) {
    edit_->SetSelStart(start);
    edit_->SetSelLength(length);
  }
  // Places the system cursor over a client point of the control; true once
  // the system has it there.
  bool CursorAt(POINT client) {
    POINT s = client;
    ClientToScreen(W(), &s);
    if (!SetCursorPos(s.x, s.y)) return false;
    return WaitFor([&] {
      POINT now{};
      return GetCursorPos(&now) && now.x == s.x && now.y == s.y;
    });
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Movement keys

// 1000 bytes, 16 a row: rows 0..62, the last row holds 8 bytes (data end at column 8).
TEST_F(HexEditInput, MovementKeysGoToTheirCells) {
  const int64_t n = L().FullyVisibleRows;
  ASSERT_GT(n, 4);
  ASSERT_EQ(edit_->RowCount(), 63);
  struct Case {
    int64_t start;
    WORD before;  // a key pressed first (0: none)
    WORD key;
    TShiftState shift;
    int64_t column, row, selStart;
  } cases[] = {
      {40, 0, VK_RIGHT, 0, 9, 2, 41},
      {40, 0, VK_LEFT, 0, 7, 2, 39},
      {47, 0, VK_RIGHT, 0, 0, 3, 48},           // last byte of a row: to the next row's start
      {48, 0, VK_LEFT, 0, 15, 2, 47},           // row start: to the previous row's last byte
      {40, VK_END, VK_RIGHT, 0, 1, 3, 49},      // after a row's last byte: onto the next row's second byte
      {40, VK_END, VK_LEFT, 0, 15, 2, 47},
      {0, 0, VK_LEFT, 0, 0, 0, 0},
      {0, 0, VK_UP, 0, 0, 0, 0},
      {999, 0, VK_RIGHT, 0, 8, 62, 1000},       // onto the data end
      {1000, 0, VK_RIGHT, 0, 8, 62, 1000},      // and no further
      {990, 0, VK_DOWN, 0, 8, 62, 1000},        // a short last row takes the caret to its end
      {40, 0, VK_DOWN, 0, 8, 3, 56},
      {40, 0, VK_UP, 0, 8, 1, 24},
      {40, 0, VK_HOME, 0, 0, 2, 32},
      {40, 0, VK_END, 0, 16, 2, 48},
      {40, 0, VK_HOME, ssCtrl, 0, 0, 0},
      {40, 0, VK_END, ssCtrl, 8, 62, 1000},
      {40, 0, VK_NEXT, 0, 8, 2 + n, 40 + 16 * n},
      {40, 0, VK_NEXT, ssCtrl, 8, n - 1, 8 + 16 * (n - 1)},
      {40, 0, VK_PRIOR, 0, 8, 0, 8},
      {40, 0, VK_PRIOR, ssCtrl, 8, 0, 8},
  };
  for (const Case& c : cases) {
    edit_->SetTopRow(0);
    edit_->SetSelStart(c.start);
    if (c.before) Key(c.before);
    Key(c.key, c.shift);
    const std::string where = "start " + std::to_string(c.start) + " key " + std::to_string(c.key) + " shift " +
                              std::to_string(c.shift);
    EXPECT_EQ(edit_->CaretPos().Column, c.column) << where;
    EXPECT_EQ(edit_->CaretPos().Row, c.row) << where;
    EXPECT_EQ(edit_->SelStart(), c.selStart) << where;
    EXPECT_EQ(edit_->SelLength(), 0) << where;
  }
}

TEST_F(HexEditInput, PageKeysScrollByTheFullyVisibleRows) {
  const int64_t n = L().FullyVisibleRows;
  edit_->SetSelStart(40);
  Key(VK_NEXT);
  EXPECT_EQ(edit_->TopRow(), n);
  Key(VK_NEXT, ssCtrl);  // the last fully visible row, without scrolling
  EXPECT_EQ(edit_->CaretPos().Row, 2 * n - 1);
  EXPECT_EQ(edit_->TopRow(), n);
  Key(VK_PRIOR, ssCtrl);  // the top row
  EXPECT_EQ(edit_->CaretPos().Row, n);
  Key(VK_PRIOR);
  EXPECT_EQ(edit_->CaretPos().Row, 0);
  EXPECT_EQ(edit_->TopRow(), 0);
}

// Shift with a movement key selects from the anchor to the caret's new cell.
TEST_F(HexEditInput, ShiftMovementSelectsFromTheAnchor) {
  struct Case {
    int64_t anchor;
    std::vector<WORD> keys;
    TShiftState extra;
    int64_t selStart, selLength, column, row;
  } cases[] = {
      {40, {VK_END}, 0, 40, 8, 16, 2},              // to after the row's last byte
      {40, {VK_END}, ssCtrl, 40, 960, 8, 62},       // to the data end
      {40, {VK_HOME}, 0, 32, 8, 0, 2},
      {40, {VK_HOME}, ssCtrl, 0, 40, 0, 0},
      {40, {VK_DOWN}, 0, 40, 16, 8, 3},
      {40, {VK_UP}, 0, 24, 16, 8, 1},
      // Forward over a row end: after the row's last byte first, then onto the next row.
      {47, {VK_RIGHT}, 0, 47, 1, 16, 2},
      {47, {VK_RIGHT, VK_RIGHT}, 0, 47, 2, 1, 3},
      // Backward from the second byte of a row: its first byte, then the previous row's last.
      {49, {VK_LEFT}, 0, 48, 1, 0, 3},
      {49, {VK_LEFT, VK_LEFT}, 0, 47, 2, 15, 2},
      // A forward selection shrinking over a row start shows the caret after the previous row.
      {40, {VK_END, VK_RIGHT, VK_LEFT}, 0, 40, 8, 16, 2},
      {999, {VK_RIGHT, VK_RIGHT}, 0, 999, 1, 8, 62},
      {0, {VK_LEFT}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ReleaseShift();
    edit_->SetSelStart(c.anchor);
    for (WORD k : c.keys) Key(k, ssShift | c.extra);
    const std::string where = "anchor " + std::to_string(c.anchor) + " first key " + std::to_string(c.keys[0]) +
                              " keys " + std::to_string(c.keys.size());
    EXPECT_EQ(edit_->SelStart(), c.selStart) << where;
    EXPECT_EQ(edit_->SelLength(), c.selLength) << where;
    EXPECT_EQ(edit_->SelAnchor(), c.anchor) << where;
    EXPECT_EQ(edit_->CaretPos().Column, c.column) << where;
    EXPECT_EQ(edit_->CaretPos().Row, c.row) << where;
    EXPECT_FALSE(edit_->LowNibble()) << where;
  }
  // Releasing Shift ends extending: the next plain move drops the selection.
  ReleaseShift();
  SetSelection(10, 0);
  Key(VK_RIGHT, ssShift);
  Key(VK_RIGHT, ssShift);
  ReleaseShift();
  Key(VK_RIGHT);
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_EQ(edit_->SelStart(), 13);
}

// Ctrl+Left and Ctrl+Right walk the hex digits; the other keys leave or clear the second digit.
TEST_F(HexEditInput, LowNibbleRulesOfTheKeys) {
  struct Case {
    int64_t start;
    bool low;  // caret put on the second digit first (Ctrl+Right)
    WORD key;
    TShiftState shift;
    int64_t selStart;
    bool lowAfter;
  } cases[] = {
      {5, false, VK_RIGHT, ssCtrl, 5, true},
      {5, true, VK_RIGHT, ssCtrl, 6, false},     // Ctrl+Right twice: the next byte's first digit
      {5, false, VK_LEFT, ssCtrl, 4, true},
      {5, true, VK_LEFT, ssCtrl, 5, false},
      {5, true, VK_LEFT, 0, 5, false},           // plain Left from the second digit: back to the first
      {5, false, VK_LEFT, 0, 4, false},
      {0, false, VK_LEFT, ssCtrl, 0, false},     // nothing before the first digit of the data
      {1000, false, VK_RIGHT, ssCtrl, 1000, false},  // the data end has no second digit
      {5, true, VK_RIGHT, 0, 6, false},
      {5, true, VK_HOME, 0, 0, false},
      {5, true, VK_END, 0, 16, false},
      {5, true, VK_DOWN, 0, 21, true},           // vertical moves keep the digit
      {5, true, VK_RIGHT, ssShift, 5, false},
  };
  for (const Case& c : cases) {
    ReleaseShift();
    edit_->SetSelStart(c.start);
    if (c.low) Key(VK_RIGHT, ssCtrl);
    ASSERT_EQ(edit_->LowNibble(), c.low);
    Key(c.key, c.shift);
    const std::string where = "start " + std::to_string(c.start) + " low " + std::to_string(c.low) + " key " +
                              std::to_string(c.key) + " shift " + std::to_string(c.shift);
    EXPECT_EQ(edit_->SelStart(), c.selStart) << where;
    EXPECT_EQ(edit_->LowNibble(), c.lowAfter) << where;
  }
  ReleaseShift();
  Key(VK_RIGHT, ssCtrl);
  Key(VK_TAB);
  EXPECT_FALSE(edit_->LowNibble());
}

TEST_F(HexEditInput, AltArrowsJumpOverTheHighlightedRange) {
  edit_->SetHighlightStart(100);
  edit_->SetHighlightLength(20);
  edit_->SetSelStart(500);
  Key(VK_LEFT, ssAlt);
  EXPECT_EQ(edit_->SelStart(), 99);
  Key(VK_RIGHT, ssAlt);
  EXPECT_EQ(edit_->SelStart(), 120);
  edit_->SetHighlightLength(0);  // no highlighted range: the keys do nothing
  Key(VK_LEFT, ssAlt);
  EXPECT_EQ(edit_->SelStart(), 120);
}

TEST_F(HexEditInput, HandlerThatClearsTheKeyStopsTheControl) {
  edit_->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
    if (key == VK_RIGHT) key = 0;
  };
  edit_->OnKeyPress = [](TObject*, wchar_t& ch) {
    if (ch == L'f') ch = 0;
  };
  edit_->SetSelStart(5);
  Key(VK_RIGHT);
  EXPECT_EQ(edit_->SelStart(), 5);
  Type(L"f");
  EXPECT_EQ(Data(), Sequence(1000));
  Key(VK_LEFT);  // other keys still work
  EXPECT_EQ(edit_->SelStart(), 4);
}

TEST_F(HexEditInput, InsertKeyVariants) {
  Key(VK_INSERT);
  EXPECT_TRUE(edit_->InsertMode());
  Key(VK_INSERT);
  EXPECT_FALSE(edit_->InsertMode());
  // Ctrl+Insert copies, Shift+Insert pastes (inserting).
  SetSelection(2, 3);
  Key(VK_INSERT, ssCtrl);
  edit_->SetSelStart(0);
  Key(VK_INSERT, ssShift);
  std::vector<uint8_t> expected = Sequence(1000);
  expected.insert(expected.begin(), {2, 3, 4});
  EXPECT_EQ(Data(), expected);
  EXPECT_EQ(edit_->SelStart(), 3);
  // Without resizing, insert mode cannot be switched on.
  Open(Sequence(10), eaRead | eaWrite);
  Key(VK_INSERT);
  EXPECT_FALSE(edit_->InsertMode());
}

TEST_F(HexEditInput, BookmarkKeysToggleAtTheCaretEndOfTheSelection) {
  // A backward selection: its caret end is its start.
  edit_->SetSelStart(50);
  Key(VK_LEFT, ssShift);
  Key(VK_LEFT, ssShift);
  ReleaseShift();
  ASSERT_EQ(edit_->SelStart(), 48);
  Key('7', ssCtrl | ssShift);
  EXPECT_EQ(edit_->Bookmarks(7), 48);
  // A forward selection: its end.
  SetSelection(10, 5);
  Key('7', ssCtrl | ssShift);
  EXPECT_EQ(edit_->Bookmarks(7), 15);
  Key('7', ssCtrl | ssShift);
  EXPECT_EQ(edit_->Bookmarks(7), -1);
  // An unset bookmark leaves the caret; a set one moves it.
  edit_->SetSelStart(3);
  Key('7', ssCtrl);
  EXPECT_EQ(edit_->SelStart(), 3);
  edit_->SetBookmarks(7, 600);
  Key('7', ssCtrl);
  EXPECT_EQ(edit_->SelStart(), 600);
  EXPECT_LE(edit_->TopRow(), 600 / 16);
  EXPECT_GT(edit_->TopRow() + L().FullyVisibleRows, 600 / 16);
}

// ---------------------------------------------------------------------------
// Backspace and Delete

TEST_F(HexEditInput, BackspaceAndDeleteEdgeCases) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  int asked = 0;
  edit_->OnConfirmStreamResize = [&](TObject*, bool&) { ++asked; };
  struct Case {
    int64_t start, length;
    bool low;
    WORD key;
    std::vector<uint8_t> data;
    int64_t selStart;
    int asked;
  } cases[] = {
      {0, 0, false, VK_BACK, {0, 1, 2, 3, 4, 5, 6, 7}, 0, 0},   // nothing before the caret: no question
      {8, 0, false, VK_DELETE, {0, 1, 2, 3, 4, 5, 6, 7}, 8, 0}, // nothing after it
      {4, 0, true, VK_BACK, {0, 1, 2, 3, 4, 5, 6, 7}, 4, 0},    // on a second digit both keys do nothing
      {4, 0, true, VK_DELETE, {0, 1, 2, 3, 4, 5, 6, 7}, 4, 0},
      {4, 0, false, VK_BACK, {0, 1, 2, 4, 5, 6, 7}, 3, 1},
      {4, 0, false, VK_DELETE, {0, 1, 2, 3, 5, 6, 7}, 4, 1},
      {2, 3, false, VK_BACK, {0, 1, 5, 6, 7}, 2, 1},
      {2, 3, false, VK_DELETE, {0, 1, 5, 6, 7}, 2, 1},
  };
  for (const Case& c : cases) {
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    asked = 0;
    SetSelection(c.start, c.length);
    if (c.low) Key(VK_RIGHT, ssCtrl);
    Key(c.key);
    const std::string where = "start " + std::to_string(c.start) + " length " + std::to_string(c.length) +
                              " key " + std::to_string(c.key);
    EXPECT_EQ(Data(), c.data) << where;
    EXPECT_EQ(edit_->SelStart(), c.selStart) << where;
    EXPECT_EQ(edit_->SelLength(), 0) << where;
    EXPECT_EQ(asked, c.asked) << where;
  }
  // Shift+Delete and Ctrl+X cut.
  for (auto [key, shift] : {std::pair<WORD, TShiftState>{VK_DELETE, ssShift}, {'X', ssCtrl}}) {
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    SetSelection(1, 2);
    Key(key, shift);
    EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 3, 4, 5, 6, 7})) << key;
    edit_->SetSelStart(0);
    Key('V', ssCtrl);
    EXPECT_EQ(Data(), (std::vector<uint8_t>{1, 2, 0, 3, 4, 5, 6, 7})) << key;
  }
}

// A failing key puts the selection back and shows the error; the silent
// abort shows nothing; the resize bracket is closed either way.
TEST_F(HexEditInput, FailingKeysRestoreTheSelectionAndShowTheError) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  std::vector<String> shown;
  edit_->OnShowError = [&](const Exception& e) { shown.push_back(e.Message); };
  bool failing = true;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges c) {
    if (failing && (c & scSelection) && edit_->DataStream()->GetSize() == 7) {
      failing = false;
      throw EHexEditError(L"status failed");
    }
  };
  edit_->SetSelStart(4);
  Key(VK_BACK);
  EXPECT_EQ(shown, std::vector<String>{L"status failed"});
  EXPECT_EQ(edit_->SelStart(), 4);
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_EQ(edit_->SelAnchor(), 4);
  EXPECT_EQ(edit_->CaretPos().Column, 4);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  edit_->OnStatusChange = nullptr;

  // The bracket was closed: the next deletion asks again.
  int asked = 0;
  edit_->OnConfirmStreamResize = [&](TObject*, bool&) { ++asked; };
  Key(VK_DELETE);
  EXPECT_EQ(asked, 1);

  // A silent abort is not shown.
  shown.clear();
  edit_->OnConfirmStreamResize = [&](TObject*, bool&) { Abort(); };
  SetSelection(1, 2);
  Key(VK_DELETE);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 2);
  EXPECT_EQ(Data().size(), 6u);
}

TEST_F(HexEditInput, ReadOnlyDeleteCallsTriedToModify) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetReadOnly(true);
  int tried = 0;
  edit_->OnTriedToModify = [&](TObject*) { ++tried; };
  edit_->SetSelStart(3);
  Key(VK_BACK);
  Key(VK_DELETE);
  Type(L"a");
  EXPECT_EQ(tried, 3);
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_EQ(edit_->SelStart(), 3);
  EXPECT_EQ(edit_->SelLength(), 0);
}

// ---------------------------------------------------------------------------
// Typing

TEST_F(HexEditInput, OverwritingAByteWithItsOwnValueWritesNothing) {
  Open({0x10, 0x3C}, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  Type(L"3c");
  EXPECT_EQ(edit_->UndoStack()->Count(), 0);
  EXPECT_FALSE(edit_->Modified());
  EXPECT_EQ(edit_->SelStart(), 2);  // the caret still advances
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x10, 0x3C}));
  // The same in the text column.
  Key(VK_TAB);
  edit_->SetSelStart(1);
  Type(L"<");
  EXPECT_EQ(edit_->UndoStack()->Count(), 0);
  EXPECT_EQ(edit_->SelStart(), 2);
}

TEST_F(HexEditInput, InsertModeDigitsAppendOneByteAndRecordTheNibble) {
  Open({0x10}, eaRead | eaWrite | eaResize);
  edit_->SetInsertMode(true);
  edit_->SetSelStart(1);
  Type(L"4");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x10, 0x40}));
  EXPECT_TRUE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 1);
  ASSERT_NE(edit_->UndoStack()->Peek(), nullptr);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Kind, ukDelete);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Flags & 1, 0);
  Type(L"1");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x10, 0x41}));
  EXPECT_FALSE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Kind, ukOverwrite);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Flags & 1, 1);
  EXPECT_EQ(edit_->UndoStack()->Count(), 2);
}

// A character the character set lacks is refused with a message naming it
// and the set: no byte 00 stands in for it, nothing is asked or recorded,
// and the caret stays.
TEST_F(HexEditInput, TypedTextTakesTheCharacterSetAndRefusesCharactersItLacks) {
  Open({0x11, 0x22, 0x33}, eaRead | eaWrite | eaResize);
  std::vector<String> shown;
  edit_->OnShowError = [&](const Exception& e) { shown.push_back(e.Message); };
  int asked = 0;
  edit_->OnConfirmStreamResize = [&](TObject*, bool& allow) {
    ++asked;
    allow = true;
  };
  Key(VK_TAB);
  edit_->SetSelStart(0);
  Type(L"\x4E00\x20AC");  // no byte is this character; the euro sign is 0x80 in Windows ANSI
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x80, 0x22, 0x33}));
  EXPECT_EQ(edit_->SelStart(), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], L"The character \"\x4E00\" (U+4E00) does not exist in the character set \"Windows (ANSI)\": "
                      L"no byte stands for it.");
  EXPECT_EQ(edit_->UndoStack()->Count(), 1);
  // In insert mode over a selection: the selection stays, no size question.
  edit_->SetInsertMode(true);
  edit_->SetSelStart(1);
  edit_->SetSelLength(2);
  Type(L"\xD83D\xDE00");  // one character in two units, one message
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], L"The character \"\xD83D\xDE00\" (U+1F600) does not exist in the character set "
                      L"\"Windows (ANSI)\": no byte stands for it.");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x80, 0x22, 0x33}));
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 2);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(edit_->UndoStack()->Count(), 1);
  // Half a pair alone is no character and is dropped; the next one is typed.
  Type(L"\xD83D\x00E9");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x80, 0xE9}));
  EXPECT_EQ(asked, 1);
  // Control characters are not typed.
  Type(L"\t\x01");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x80, 0xE9}));
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
}

// The message names the set the document shows now.
TEST_F(HexEditInput, TheRefusalNamesTheCurrentCharacterSet) {
  Open({0x11, 0x22}, eaRead | eaWrite);
  String shown;
  edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
  TCharMap map;
  TControlChars controls;
  GetBuiltInEbcdicCharMap(map, controls);
  edit_->SetCharMap(map, L"EBCDIC");
  Key(VK_TAB);
  edit_->SetSelStart(0);
  Type(L"A[");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0xC1, 0x4A}));
  edit_->SetSelStart(0);
  Type(L"\x20AC");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0xC1, 0x4A}));
  EXPECT_EQ(shown, L"The character \"\x20AC\" (U+20AC) does not exist in the character set \"EBCDIC\": no byte "
                   L"stands for it.");
  // A new map alone keeps the name.
  edit_->SetCharMap(map);
  shown.clear();
  Type(L"\x20AC");
  EXPECT_NE(shown.find(L"\"EBCDIC\""), String::npos);
}

TEST_F(HexEditInput, OverwriteTypingOverASelectionDropsItAndWritesAtItsStart) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  SetSelection(2, 3);
  Type(L"ff");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 0xFF, 3, 4, 5, 6, 7}));
  EXPECT_EQ(edit_->SelStart(), 3);
  EXPECT_EQ(edit_->SelLength(), 0);
}

TEST_F(HexEditInput, TypingWithoutResizeCannotAppendAndTypingOnAProtectedByteChangesNothing) {
  // Fixed size: at the data end nothing is typed.
  Open(Sequence(4), eaRead | eaWrite);
  edit_->SetSelStart(4);
  Type(L"1");
  EXPECT_EQ(Data(), Sequence(4));
  // A byte that cannot be written stays as it is and no undo record is made.
  std::vector<uint8_t> bytes(64, 0x41);
  edit_->SetDataStream(new TGappedStream(bytes, 16, 32), eaRead | eaWrite);
  edit_->SetSelStart(20);
  Type(L"7");
  EXPECT_EQ(edit_->UndoStack()->Count(), 0);
  EXPECT_EQ(edit_->SelStart(), 20);
  EXPECT_FALSE(edit_->LowNibble());
  edit_->SetSelStart(40);
  Type(L"7");
  EXPECT_EQ(edit_->UndoStack()->Count(), 1);
  EXPECT_EQ(Data()[40], 0x71);
}

// A failure while typing over a selection in insert mode: the group and the
// resize bracket are closed, the lock is released, the caret moves on as
// after the key, and the error is shown.
TEST_F(HexEditInput, FailedTypingStillEndsTheStep) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetInsertMode(true);
  SetSelection(2, 3);
  bool armed = true;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges) {
    if (armed && edit_->DataStream()->GetSize() == 5) {
      armed = false;
      throw EHexEditError(L"failed midway");
    }
  };
  String shown;
  edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
  Type(L"7");
  EXPECT_EQ(shown, L"failed midway");
  EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 0);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  // No byte was typed: the caret stays on the first digit, so the next digit
  // starts a new byte instead of completing the unrelated byte now at 2.
  EXPECT_FALSE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 2);
  Type(L"8");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 0x80, 5, 6, 7}));
  int asked = 0;
  edit_->OnConfirmStreamResize = [&](TObject*, bool&) { ++asked; };
  edit_->SetSelStart(0);
  Type(L"9");
  EXPECT_EQ(asked, 1);
}

// ---------------------------------------------------------------------------
// Numeric keypad: sections and swallowed characters

TEST_F(HexEditInput, KeypadKeysFoldSectionsAndSwallowTheirCharacters) {
  ASSERT_NE(edit_->Sections().AddRawSection(64, 999, false), nullptr);
  ASSERT_EQ(edit_->Sections().Count(), 2);
  auto collapsed = [&](int i) { return edit_->Sections().GetItem(i)->GetCollapsed(); };
  Key(VK_TAB);  // the text column, where the keypad characters would be typed
  edit_->SetSelStart(70);
  KeyDownOnly(VK_SUBTRACT);
  Type(L"-");
  KeyUpOnly(VK_SUBTRACT);
  EXPECT_FALSE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  EXPECT_EQ(Data(), Sequence(1000));  // the '-' was swallowed
  edit_->SetSelStart(70);             // inside the folded section: unfolds it
  EXPECT_FALSE(collapsed(1));
  KeyDownOnly(VK_DIVIDE);
  Type(L"/");
  KeyUpOnly(VK_DIVIDE);
  EXPECT_TRUE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  KeyDownOnly(VK_MULTIPLY);
  Type(L"*");
  KeyUpOnly(VK_MULTIPLY);
  EXPECT_FALSE(collapsed(0));
  EXPECT_FALSE(collapsed(1));
  EXPECT_EQ(edit_->TopRow(), std::min(edit_->CaretPos().Row, edit_->VertScroll().MaxTopRow));
  edit_->SetSelStart(0);
  KeyDownOnly(VK_ADD);
  Type(L"+");
  KeyUpOnly(VK_ADD);
  EXPECT_EQ(Data(), Sequence(1000));
  // Once the key is released, characters are typed again.
  Type(L"+");
  EXPECT_EQ(Data()[0], '+');
}

TEST_F(HexEditInput, AFailingStatusHandlerAtTheEndOfAFoldIsShownNotFatal) {
  ASSERT_NE(edit_->Sections().AddRawSection(64, 999, false), nullptr);
  std::vector<String> shown;
  edit_->OnShowError = [&](const Exception& e) { shown.push_back(e.Message); };
  bool failed = false;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges) {
    if (!failed) {
      failed = true;
      throw Exception(L"handler failed");
    }
  };
  KeyDownOnly(VK_DIVIDE);
  KeyUpOnly(VK_DIVIDE);
  edit_->OnStatusChange = nullptr;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], L"handler failed");
  EXPECT_TRUE(edit_->Sections().GetItem(0)->GetCollapsed());
  EXPECT_FALSE(edit_->Updating());
}

TEST_F(HexEditInput, KeypadKeysWithOneSectionStillSwallowTheirCharacter) {
  Key(VK_TAB);
  edit_->SetSelStart(0);
  KeyDownOnly(VK_MULTIPLY);
  KeyUpOnly(VK_SHIFT);  // any key release ends the swallowing
  Type(L"*");
  EXPECT_EQ(Data()[0], '*');
  KeyDownOnly(VK_MULTIPLY);
  Type(L"*");
  EXPECT_EQ(Data()[1], 1);
  EXPECT_EQ(edit_->Sections().Count(), 1);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(HexEditInput, SmallMovesInsideTheFirstByteDoNotStartADrag) {
  POINT down = HexPoint(5, 0, 0.1);
  MouseDown(down);
  MouseMoveTo(HexPoint(5, 0, 0.4));
  EXPECT_EQ(edit_->SelLength(), 0);
  MouseMoveTo(HexPoint(5, 0, 1.2));  // past the middle of the byte: the drag starts
  EXPECT_EQ(edit_->SelStart(), 5);
  EXPECT_EQ(edit_->SelLength(), 1);
  MouseMoveTo(HexPoint(2, 0, 0.7));  // backwards over the press point
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 3);
  EXPECT_EQ(edit_->SelAnchor(), 5);
  MouseUp(HexPoint(2, 0, 0.7));
  MouseMoveTo(HexPoint(9, 0, 0.1));  // after the release moves change nothing
  EXPECT_EQ(edit_->SelLength(), 3);
}

TEST_F(HexEditInput, DragBackFromASecondDigitSelectsThatByte) {
  POINT down = HexPoint(5, 0, 1.0);
  MouseDown(down);
  ASSERT_TRUE(edit_->LowNibble());
  MouseMoveTo(HexPoint(5, 0, 0.3));
  EXPECT_FALSE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 5);
  EXPECT_EQ(edit_->SelLength(), 1);
  EXPECT_EQ(edit_->SelAnchor(), 6);
  MouseUp(HexPoint(5, 0, 0.3));
  // Upwards from a second digit too.
  POINT low = HexPoint(5, 2, 1.0);
  MouseDown(low);
  ASSERT_TRUE(edit_->LowNibble());
  MouseMoveTo(HexPoint(5, 1, 0.3));
  EXPECT_EQ(edit_->SelStart(), 21);
  EXPECT_EQ(edit_->SelLength(), 17);
  EXPECT_EQ(edit_->SelAnchor(), 38);
  MouseUp(HexPoint(5, 1, 0.3));
}

TEST_F(HexEditInput, ClickInTheTextColumnSwitchesColumnsAndRoundsToTheNearestBoundary) {
  struct Case {
    double cells;
    int64_t offset;
  } cases[] = {{0.1, 3}, {0.5, 3}, {0.8, 4}};
  for (const Case& c : cases) {
    POINT p = TextPoint(3, 1, c.cells);
    MouseDown(p);
    MouseUp(p);
    EXPECT_EQ(edit_->CaretRegion(), crText) << c.cells;
    EXPECT_EQ(edit_->SelStart(), 16 + c.offset) << c.cells;
  }
  // Back in the hex column a press on a second digit lands there.
  POINT p = HexPoint(3, 0, 1.0);
  MouseDown(p);
  MouseUp(p);
  EXPECT_EQ(edit_->CaretRegion(), crHex);
  EXPECT_TRUE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 3);
}

TEST_F(HexEditInput, LosingCaptureOrFocusEndsADrag) {
  for (UINT ending : {WM_CAPTURECHANGED, WM_KILLFOCUS}) {
    edit_->SetSelStart(0);
    MouseDown(HexPoint(2, 0, 0.1));
    MouseMoveTo(HexPoint(6, 0, 0.1));
    ASSERT_EQ(edit_->SelLength(), 4) << ending;
    SendMessageW(W(), ending, 0, 0);
    MouseMoveTo(HexPoint(10, 1, 0.1));
    EXPECT_EQ(edit_->SelStart(), 2) << ending;
    EXPECT_EQ(edit_->SelLength(), 4) << ending;
    // Extending ended too: a length set now counts from SelStart.
    edit_->SetSelLength(1);
    EXPECT_EQ(edit_->SelStart(), 2) << ending;
    EXPECT_EQ(edit_->SelLength(), 1) << ending;
    MouseUp(HexPoint(10, 1, 0.1));
    edit_->SetFocus();
  }
}

TEST_F(HexEditInput, FoldGlyphClickTogglesItsSection) {
  ASSERT_NE(edit_->Sections().AddRawSection(64, 999, false), nullptr);
  TVisualSection* second = edit_->Sections().GetItem(1);
  const int64_t row = second->GetFirstRow();
  ASSERT_EQ(row, 4);
  POINT glyph{L().FoldLeft + TXmHexEditLayout::FoldGlyphSize / 2,
              L().RowsTop + static_cast<int>(row) * L().LineHeight + L().LineHeight / 2};
  MouseDown(glyph);
  MouseUp(glyph);
  EXPECT_TRUE(second->GetCollapsed());
  MouseDown(glyph);
  MouseUp(glyph);
  EXPECT_FALSE(second->GetCollapsed());
  // Beside the glyph (not a section's first row) nothing happens.
  POINT other{glyph.x, glyph.y + L().LineHeight};
  MouseDown(other);
  MouseUp(other);
  EXPECT_FALSE(second->GetCollapsed());
  EXPECT_FALSE(edit_->Sections().GetItem(0)->GetCollapsed());
}

// A folded section's label: its left half is the section's start, its right
// half the offset after it, for clicks and Shift+clicks alike.
TEST_F(HexEditInput, ClicksOnAFoldedSectionLabel) {
  ASSERT_NE(edit_->Sections().AddRawSection(64, 511, true), nullptr);
  ASSERT_TRUE(edit_->Sections().IsRowCollapsed(4));
  const int w = L().SectionHeaderWidth();
  const int y = L().RowsTop + 4 * L().LineHeight + L().LineHeight / 2;
  POINT left{L().DataLeft + 2, y}, right{L().DataLeft + w - 3, y};
  Key(VK_TAB);
  MouseDown(left);
  MouseUp(left);
  EXPECT_EQ(edit_->CaretRegion(), crHex);
  EXPECT_EQ(edit_->SelStart(), 64);
  EXPECT_EQ(edit_->CaretPos().Row, 4);
  MouseDown(right);
  MouseUp(right);
  EXPECT_EQ(edit_->SelStart(), 512);
  EXPECT_TRUE(edit_->Sections().IsRowCollapsed(4));
  edit_->SetSelStart(10);
  {
    TModifiers m(ssShift);
    MouseDown(right, MK_LBUTTON | MK_SHIFT);
  }
  MouseUp(right);
  EXPECT_EQ(edit_->SelStart(), 10);
  EXPECT_EQ(edit_->SelLength(), 502);
  EXPECT_TRUE(edit_->Sections().IsRowCollapsed(4));
}

TEST_F(HexEditInput, OnlyTheOffsetHeaderCyclesTheBase) {
  edit_->SetOffsetBase(obOct);
  POINT header{L().OffsetLeft + L().CharWidth, L().HeaderTop + 1};
  MouseDown(header);
  MouseUp(header);
  EXPECT_EQ(edit_->OffsetBase(), obHex);
  POINT offsets{L().OffsetLeft + L().CharWidth, L().RowsTop + L().LineHeight / 2};
  MouseDown(offsets);
  MouseUp(offsets);
  EXPECT_EQ(edit_->OffsetBase(), obHex);
}

TEST_F(HexEditInput, DoubleClickSelectsTheWordUnderIt) {
  Open({'a', 'b', ' ', 'c', 'd', 0x01, 'e'}, eaRead | eaWrite | eaResize);
  DoubleClick(TextPoint(3, 0));
  EXPECT_EQ(edit_->SelStart(), 3);
  EXPECT_EQ(edit_->SelLength(), 2);
  DoubleClick(TextPoint(1, 0));
  EXPECT_EQ(edit_->SelStart(), 0);
  EXPECT_EQ(edit_->SelLength(), 2);
  // On a blank nothing is selected.
  DoubleClick(TextPoint(2, 0));
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 0);
}

// Runs of printable bytes are cut to 256 bytes around the offset.
TEST_F(HexEditInput, SelectStringAtCapsTheRun) {
  Open(std::vector<uint8_t>(1000, 'A'), eaRead | eaWrite | eaResize);
  struct Case {
    int64_t offset, start, length;
  } cases[] = {
      {500, 372, 256},  // long on both sides: 128 before, 128 from the offset on
      {10, 0, 256},     // short before: the rest after
      {995, 744, 256},  // short after: the rest before (the window ends at the data end)
      {1000, 1000, 0},  // the data end is no byte
  };
  for (const Case& c : cases) {
    edit_->SetSelStart(c.start == 1000 ? 1000 : 0);
    edit_->SelectStringAt(c.offset);
    EXPECT_EQ(edit_->SelStart(), c.start) << c.offset;
    EXPECT_EQ(edit_->SelLength(), c.length) << c.offset;
  }
  edit_->SetSelStart(7);
  edit_->SelectStringAt(-1);
  edit_->SelectStringAt(1001);
  EXPECT_EQ(edit_->SelStart(), 7);
  EXPECT_EQ(edit_->SelLength(), 0);
}

// Only the first readable run of the 512-byte window counts.
TEST_F(HexEditInput, SelectStringAtStaysInsideTheFirstReadableRun) {
  edit_->SetDataStream(new TGappedStream(std::vector<uint8_t>(1000, 'A'), 100, 200), eaRead);
  struct Case {
    int64_t offset, start, length;
  } cases[] = {
      {50, 0, 100},     // ends at the unreadable bytes
      {150, 0, 0},      // inside them: nothing
      {250, 0, 0},      // after them, while the window's first run lies before them: nothing
      {356, 228, 256},  // a window starting at the unreadable bytes skips them
  };
  for (const Case& c : cases) {
    edit_->SetSelStart(0);
    edit_->SelectStringAt(c.offset);
    EXPECT_EQ(edit_->SelStart(), c.start) << c.offset;
    EXPECT_EQ(edit_->SelLength(), c.length) << c.offset;
  }
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
}

TEST_F(HexEditInput, DraggingAboveTheRowsAutoscrollsUpAndStopsAtTheTop) {
  edit_->SetTopRow(5);
  ASSERT_EQ(edit_->TopRow(), 5);
  POINT a = HexPoint(4, 7, 0.1);
  MouseDown(a);
  POINT above{a.x, L().RowsTop - 2 * L().LineHeight - 1};  // three rows per tick
  const bool cursorPlaced = CursorAt(above);
  MouseMoveTo(above);
  EXPECT_TRUE(WaitFor([&] { return edit_->TopRow() == 0; }));
  Settle();
  EXPECT_EQ(edit_->TopRow(), 0);
  if (cursorPlaced) {
    // The selection follows the view to the top row, from the press backwards.
    EXPECT_EQ(edit_->SelAnchor(), 7 * 16 + 4);
    EXPECT_EQ(edit_->SelStart(), 4);
  }
  MouseUp(above);
  EXPECT_GT(edit_->SelLength(), 0);
}

TEST_F(HexEditInput, AutoscrollStopsAtTheLastRows) {
  POINT a = HexPoint(0, 0, 0.1);
  MouseDown(a);
  POINT below{a.x, L().ClientHeight + 10 * L().LineHeight};
  CursorAt(below);
  MouseMoveTo(below);
  // The last full page is in view; the scroll bar could go further.
  const int64_t last = edit_->RowCount() - L().FullyVisibleRows;
  ASSERT_LT(last, edit_->VertScroll().MaxTopRow);
  EXPECT_TRUE(WaitFor([&] { return edit_->TopRow() == last; }));
  Settle();
  EXPECT_EQ(edit_->TopRow(), last);
  MouseUp(below);
  // Inside the rows no timer runs.
  edit_->SetTopRow(3);
  MouseDown(HexPoint(0, 5, 0.1));
  MouseMoveTo(HexPoint(3, 6, 0.1));
  Settle();
  EXPECT_EQ(edit_->TopRow(), 3);
  MouseUp(HexPoint(3, 6, 0.1));
}

// ---------------------------------------------------------------------------
// Wheels

TEST_F(HexEditInput, WheelEventHandlerCanTakeTheWheel) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  int downs = 0;
  edit_->OnMouseWheelDown = [&](TObject*, TShiftState, POINT, bool& handled) {
    ++downs;
    handled = true;
  };
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(edit_->TopRow(), 0);
  edit_->OnMouseWheelDown = [&](TObject*, TShiftState, POINT, bool&) { ++downs; };
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), 0);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(edit_->TopRow(), L().FullyVisibleRows);
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  EXPECT_EQ(edit_->TopRow(), 0);
  EXPECT_EQ(edit_->SelStart(), 0);
}

TEST_F(HexEditInput, HorizontalWheelScrollsByCharactersOrTheWidth) {
  edit_->SetByteGroupSize(4);
  edit_->SetBytesPerRow(512);
  ASSERT_TRUE(L().HorzShown);
  UINT chars = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
  ASSERT_GT(static_cast<int>(chars), 0);
  ASSERT_LT(4 * static_cast<int64_t>(chars), L().HexScrollUnits);
  // In the hex part one character cell of the setting moves one group.
  LRESULT r = SendMessageW(W(), WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(edit_->LeftCol(), L().ClampLeftCol(4 * static_cast<int64_t>(chars)));
  SendMessageW(W(), WM_MOUSEHWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(edit_->LeftCol(), 0);
  // With Ctrl: the character cells across the client area.
  SendMessageW(W(), WM_MOUSEHWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  EXPECT_EQ(edit_->LeftCol(), L().ClampLeftCol(4 * static_cast<int64_t>(L().CellsAcross)));
  // Part notches do nothing.
  const int left = edit_->LeftCol();
  SendMessageW(W(), WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(edit_->LeftCol(), left);
}

// ---------------------------------------------------------------------------
// Window messages

TEST_F(HexEditInput, DialogCodeAsksForArrowsCharactersAndTabsWhenWanted) {
  LRESULT code = SendMessageW(W(), WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(code & (DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB),
            DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
  edit_->WantTabs = false;
  code = SendMessageW(W(), WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(code & DLGC_WANTTAB, 0);
  EXPECT_EQ(code & (DLGC_WANTARROWS | DLGC_WANTCHARS), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(HexEditInput, IBeamOverTheDataOnly) {
  HCURSOR ibeam = Screen->Cursors(crIBeam), arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(ibeam, arrow);
  auto setCursor = [&] { return SendMessageW(W(), WM_SETCURSOR, reinterpret_cast<WPARAM>(W()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)); };
  if (!CursorAt(HexPoint(3, 1, 0.5))) GTEST_SKIP() << "the pointer cannot be placed on this display";
  SetCursor(arrow);
  EXPECT_EQ(setCursor(), 1);
  EXPECT_EQ(GetCursor(), ibeam);
  ASSERT_TRUE(CursorAt(TextPoint(3, 1)));
  SetCursor(arrow);
  EXPECT_EQ(setCursor(), 1);
  EXPECT_EQ(GetCursor(), ibeam);
  // Over the offsets the class library decides: not the I-beam.
  ASSERT_TRUE(CursorAt({L().OffsetLeft + L().CharWidth, L().RowsTop + L().LineHeight / 2}));
  SetCursor(arrow);
  setCursor();
  EXPECT_NE(GetCursor(), ibeam);
  // A cursor chosen for the control wins over the I-beam.
  edit_->SetCursor(crHandPoint);
  ASSERT_TRUE(CursorAt(HexPoint(3, 1, 0.5)));
  SetCursor(arrow);
  setCursor();
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  edit_->SetCursor(crDefault);
}

TEST_F(HexEditInput, EraseBackgroundPaintsNothing) {
  TBitmap bmp(50, 50, pf32bit);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect({0, 0, 50, 50});
  EXPECT_EQ(SendMessageW(W(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0), 1);
  EXPECT_EQ(CountColour(&bmp, {0, 0, 50, 50}, clFuchsia), 2500);
}

TEST_F(HexEditControl, PenFlicksAreSwitchedOffForTheControl) {
  const LRESULT status = SendMessageW(W(), 0x02CC /* WM_TABLET_QUERYSYSTEMGESTURESTATUS */, 0, 0);
  EXPECT_EQ(status & 0x00010000 /* TABLET_DISABLE_FLICKS */, 0x00010000);
}

// A typed byte whose insertion or append fails must leave no undo record:
// replaying one would delete a byte the document never got.
TEST_F(HexEditInput, TypingThatFailsBeforeTheChangeLeavesNoUndoRecord) {
  struct Case {
    const char* name;
    bool insertMode;
    int64_t caret;
  } cases[] = {
      {"insert", true, 2},
      {"append at the end", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    edit_->SetInsertMode(c.insertMode);
    edit_->SetCaretRegion(crText);
    edit_->SetSelStart(c.caret);
    auto armed = std::make_shared<bool>(true);
    edit_->DataStream()->AddChangeListener([armed](TEditStream*, bool before, TEditStreamChangeKind, int64_t, int64_t) {
      if (*armed && before) {
        *armed = false;
        throw EHexEditError(L"refused");
      }
    });
    String shown;
    edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
    Type(L"A");
    EXPECT_EQ(shown, L"refused");
    EXPECT_EQ(Data(), Sequence(8));
    EXPECT_EQ(edit_->UndoStack()->Count(), 0);
    while (edit_->CanUndo()) edit_->Undo();
    EXPECT_EQ(Data(), Sequence(8));
  }
}

// Shift still held after selecting with Shift+Right types capitals: the
// typed byte replaces the selection as it does without Shift.
TEST_F(HexEditInput, TypingWithShiftStillHeldReplacesTheSelection) {
  struct Case {
    TCaretRegion region;
    const wchar_t* text;
    std::vector<uint8_t> expected;
  } cases[] = {
      {crText, L"A", {0, 1, 'A', 5, 6, 7}},
      {crHex, L"AB", {0, 1, 0xAB, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region == crText ? "text" : "hex");
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    edit_->SetInsertMode(true);
    edit_->SetCaretRegion(c.region);
    edit_->SetSelStart(2);
    KeyDownOnly(VK_RIGHT, ssShift);
    KeyDownOnly(VK_RIGHT, ssShift);
    KeyDownOnly(VK_RIGHT, ssShift);
    ASSERT_EQ(edit_->SelLength(), 3);
    {
      TModifiers shift(ssShift);
      Type(c.text);
    }
    EXPECT_EQ(Data(), c.expected);
    EXPECT_EQ(edit_->SelLength(), 0);
    ReleaseShift();
    while (edit_->CanUndo()) edit_->Undo();
    EXPECT_EQ(Data(), Sequence(8));
  }
}

// Ctrl+Backspace also produces the DEL character (7Fh): the key deletes the
// byte before the caret and the character must not type one in its place.
TEST_F(HexEditInput, CtrlBackspaceDeletesWithoutTypingDel) {
  for (bool insert : {true, false}) {
    SCOPED_TRACE(insert ? "insert" : "overwrite");
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    edit_->SetInsertMode(insert);
    edit_->SetCaretRegion(crText);
    edit_->SetSelStart(4);
    // The key and the character Windows makes of it.
    Key(VK_BACK, ssCtrl);
    SendMessageW(W(), WM_CHAR, 0x7F, 1);
    EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(edit_->SelStart(), 3);
  }
}
