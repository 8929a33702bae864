// The property grid's window: painting in memory-DIB pixels, the splitter
// drag and its cancelling, auto-scrolling, the editor's commits and keys.
#include <gtest/gtest.h>

#include <map>

#include "InspectorTestUtil.h"
#include "gui/GuiTestUtil.h"
#include "gui/PopupMenus.h"
#include "inspector/XmPropertyGrid.h"

using namespace guitest;

namespace {

// Drives a real grid in a shown form through window messages and checks it by pixels, getters and
// recorded callbacks. SetUp installs the handlers: the data handler answers from values_ or makes
// up "v" plus the row number, the set handler logs commits in sets_, and clicks land in clicks_.
// The tests send mouse messages to the grid's window G() and edits to the editor's window E().
// RowTop and RowMiddle depend on the current TopRow, so coordinates worked out before a scroll no
// longer fit after it.
class PropertyGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(40, 40, 420, 320);
    grid_ = new TXmPropertyGrid(form_);
    grid_->SetParent(form_);
    grid_->SetBounds(10, 10, 300, 200);
    grid_->OnGetData = [this](TObject*, int32_t row, String& name, String& annotation, String& value, bool& link,
                              uint32_t&, int32_t& color) {
      ++gets_;
      name = L"Type " + std::to_wstring(row);
      value = values_.count(row) ? values_[row] : L"v" + std::to_wstring(row);
      // Rows 1, 4, 7 and so on carry a link. The painting test relies on row 1 and the click test
      // on row 4.
      if (row % 3 == 1) {
        annotation = L"go to:";
        link = true;
      }
      if (row == 2) color = clGrayText;
      return true;
    };
    grid_->OnSetData = [this](TObject*, int32_t row, const String& value) {
      // Logged before the refusal is looked at, so a refused value is counted in sets_ as well.
      sets_.emplace_back(row, Narrow(value));
      // Leaves values_ untouched, so the next fetch of the row gives its old text.
      if (refuse_) return false;
      values_[row] = value;
      return true;
    };
    grid_->OnItemClick = [this](TObject*, int32_t row, bool link, TXmPropertyGridHit hit) {
      clicks_.push_back({row, link, hit});
    };
    grid_->SetRowCount(50);
    form_->Show();
    SetForegroundWindow(form_->Handle());
    grid_->SetFocus();
    // A fatal failure here makes gtest skip the test body, but TearDown still runs and deletes the
    // form.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form_->Handle() && GetFocus() == G(); }))
        << "the grid's form never came to the front";
    Settle();
  }
  void TearDown() override {
    SetModifiers(0);
    delete form_;
  }
  HWND G() { return grid_->Handle(); }
  HWND E() { return grid_->InplaceEdit()->Handle(); }
  // Client y of the row's top edge: with TopRow 1, row 4 starts three row heights down. Rows above
  // the view give negative values.
  int RowTop(int row) { return (row - grid_->TopRow()) * grid_->RowHeight(); }
  int RowMiddle(int row) { return RowTop(row) + grid_->RowHeight() / 2; }
  // SendMessageW returns after the grid has handled the message, so a test can check the state on
  // the next line. It does not move the system's pointer.
  void Down(int x, int y) { SendMessageW(G(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Move(int x, int y) { SendMessageW(G(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Up(int x, int y) { SendMessageW(G(), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  void Edit(const wchar_t* text) { SetWindowTextW(E(), text); }

  struct TClick {
    int32_t row;
    bool link;
    TXmPropertyGridHit hit;
  };
  TForm* form_ = nullptr;
  TXmPropertyGrid* grid_ = nullptr;
  std::map<int32_t, String> values_;
  std::vector<std::pair<int32_t, std::string>> sets_;
  std::vector<TClick> clicks_;
  bool refuse_ = false;
  int gets_ = 0;
};

TEST_F(PropertyGrid, PaintsLinesTheSelectedNameCellAndBlueUnderlinedLinks) {
  grid_->SetActiveRow(0);
  Settle();
  auto shot = Paint(grid_);
  const COLORREF line = ColorToRGB(cl3DLight), highlight = ColorToRGB(clHighlight), blue = RGB(0, 0, 255);
  const int split = grid_->SplitPos(), h = grid_->RowHeight();
  // The samples below lie 2 and 3 pixels into a row and on its last pixel, h - 1. With h above 4
  // these never coincide.
  ASSERT_GT(h, 4);
  for (int row = 0; row < grid_->FullRowCount(); ++row) {
    SCOPED_TRACE(row);
    // The vertical line stands exactly at SplitPos, and each row's horizontal line takes the row's
    // last pixel, on both sides of the splitter.
    EXPECT_EQ(PixelOf(shot.get(), split, RowTop(row) + 2), line);
    EXPECT_EQ(PixelOf(shot.get(), 2, RowTop(row) + h - 1), line);
    EXPECT_EQ(PixelOf(shot.get(), split + 20, RowTop(row) + h - 1), line);
  }
  // The active row's name cell is filled with the highlight, left of the text.
  EXPECT_EQ(PixelOf(shot.get(), 1, RowTop(0) + 3), highlight);
  EXPECT_EQ(PixelOf(shot.get(), 1, RowTop(3) + 3), ColorToRGB(grid_->Color()));
  // Row 1's "go to:" is pure blue and underlined: some pixel line of it is
  // blue almost all along.
  const RECT annotation{grid_->AnnotationLeft(1), RowTop(1), split - grid_->CellMargin, RowTop(1) + h - 1};
  ASSERT_TRUE(grid_->HasAnnotation(1));
  int longest = 0;
  // Counts blue in strips one pixel high and keeps the best. Letter strokes leave gaps, while an
  // underline runs through: for a cell 40 pixels wide the best strip must have more than 30.
  for (int y = annotation.top; y < annotation.bottom; ++y)
    longest = std::max(longest, CountColor(shot.get(), {annotation.left, y, annotation.right, y + 1}, blue));
  EXPECT_GT(longest, (annotation.right - annotation.left) * 3 / 4);
  // The active row's annotation is not blue.
  grid_->SetActiveRow(1);
  // The first shot still shows row 0 as active, so the grid is painted again before the same
  // rectangle is counted.
  shot = Paint(grid_);
  EXPECT_EQ(CountColor(shot.get(), annotation, blue), 0);
  // A gray value is drawn in gray.
  EXPECT_GT(CountColor(shot.get(), {split + 1, RowTop(2), 300, RowTop(2) + h - 1}, ColorToRGB(clGrayText)), 0);
}

TEST_F(PropertyGrid, WithoutRowsTheWholeClientIsTheGridColour) {
  // Starts from an active row, so that removing the rows has to reset it to -1 and hide the
  // editor.
  grid_->SetActiveRow(3);
  grid_->SetRowCount(0);
  EXPECT_EQ(grid_->ActiveRow(), -1);
  EXPECT_FALSE(grid_->InplaceEdit()->IsVisible());
  auto shot = Paint(grid_);
  const RECT all{0, 0, shot->Width(), shot->Height()};
  EXPECT_EQ(CountColor(shot.get(), all, ColorToRGB(grid_->Color())), shot->Width() * shot->Height());
}

TEST_F(PropertyGrid, SplitterDragIsUndoneByEscapeAndByARightClick) {
  const int split = grid_->SplitPos();
  // The press alone reports the click with the splitter hit; the drag's moves come after it.
  Down(split, RowMiddle(0));
  ASSERT_TRUE(grid_->SplitDragging());
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(clicks_[0].hit, pghSplitter);
  Move(split + 40, RowMiddle(0));
  EXPECT_EQ(grid_->SplitPos(), split + 40);
  SendKey(G(), VK_ESCAPE);
  EXPECT_FALSE(grid_->SplitDragging());
  EXPECT_EQ(grid_->SplitPos(), split);
  // The button is still down when Escape cancels the drag. Its late release must not apply the
  // abandoned position.
  Up(split + 40, RowMiddle(0));
  EXPECT_EQ(grid_->SplitPos(), split);

  Down(split, RowMiddle(0));
  Move(split - 30, RowMiddle(0));
  // MK_LBUTTON stays in the flags because the left button is still held during the right click.
  SendMessageW(G(), WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, MAKELPARAM(split - 30, RowMiddle(0)));
  SendMessageW(G(), WM_RBUTTONUP, MK_LBUTTON, MAKELPARAM(split - 30, RowMiddle(0)));
  EXPECT_EQ(grid_->SplitPos(), split);
  Up(split - 30, RowMiddle(0));
  EXPECT_EQ(grid_->SplitPos(), split);

  // A finished drag keeps the new position and ratio.
  Down(split, RowMiddle(0));
  Move(split + 25, RowMiddle(0));
  Up(split + 25, RowMiddle(0));
  EXPECT_EQ(grid_->SplitPos(), split + 25);
  EXPECT_DOUBLE_EQ(grid_->SplitRatio(), static_cast<double>(split + 25) / grid_->GridClientWidth());
  // The editor follows the splitter.
  grid_->SetActiveRow(4);
  RECT r{};
  GetWindowRect(E(), &r);
  // GetWindowRect gives screen coordinates. A null source window means the screen, and the RECT is
  // converted as two points.
  MapWindowPoints(nullptr, G(), reinterpret_cast<POINT*>(&r), 2);
  // The editor begins after the one-pixel splitter line and the cell margin: with the splitter at
  // 125 and a margin of 2 its left edge is 128.
  EXPECT_EQ(r.left, split + 25 + 1 + grid_->CellMargin);
  EXPECT_EQ(r.top, RowTop(4) + grid_->TextOffsetY);
}

TEST_F(PropertyGrid, ClicksOnALinkAndOnAValue) {
  // Rows are fetched while painted: row 4's annotation is known then.
  Paint(grid_);
  const int x = grid_->AnnotationLeft(4) + 2;
  Down(x, RowMiddle(4));
  Up(x, RowMiddle(4));
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(clicks_[0].row, 4);
  EXPECT_TRUE(clicks_[0].link);
  EXPECT_EQ(clicks_[0].hit, pghAnnotation);
  EXPECT_EQ(grid_->ActiveRow(), 4);
  EXPECT_EQ(grid_->HitCursor(x, RowMiddle(4)), crHandPoint);
  EXPECT_EQ(grid_->HitCursor(grid_->SplitPos(), RowMiddle(4)), crHSplit);
  // Row 2 has no link. A press on its value also activates the row and hands the focus to the
  // editor.
  Down(grid_->SplitPos() + 30, RowMiddle(2));
  Up(grid_->SplitPos() + 30, RowMiddle(2));
  EXPECT_EQ(clicks_.back().hit, pghValue);
  EXPECT_FALSE(clicks_.back().link);
  EXPECT_EQ(grid_->ActiveRow(), 2);
  EXPECT_EQ(GetFocus(), E());
}

TEST_F(PropertyGrid, AutoScrollsBelowTheRowsOnATimer) {
  Down(20, RowMiddle(1));
  ASSERT_EQ(grid_->ActiveRow(), 1);
  // The mouse held below the grid: the timer moves the rows.
  POINT below{20, grid_->GridClientHeight() + 3 * grid_->RowHeight()};
  POINT screen = below;
  ClientToScreen(G(), &screen);
  // The timer reads the pointer where the system has it.
  SetCursorPos(screen.x, screen.y);
  // The move is sent once the system reports the pointer at the target; until then the timer could
  // read the old place.
  ASSERT_TRUE(WaitFor([&] {
    POINT c;
    return GetCursorPos(&c) && c.x == screen.x && c.y == screen.y;
  }));
  Move(below.x, below.y);
  EXPECT_TRUE(grid_->AutoScrolling());
  // The move merely starts the timer, so nothing has scrolled yet.
  EXPECT_EQ(grid_->TopRow(), 0);
  ASSERT_TRUE(WaitFor([&] { return grid_->TopRow() >= 8; }));
  // The active row stays on the last wholly visible row.
  EXPECT_EQ(grid_->ActiveRow(), grid_->TopRow() + grid_->FullRowCount() - 1);
  ASSERT_TRUE(WaitFor([&] { return !grid_->AutoScrolling(); }, 10000));
  // With 9 whole rows in view, scrolling ends at top row 41, which puts row 49, the last of 50, at
  // the bottom.
  EXPECT_EQ(grid_->TopRow(), 50 - grid_->FullRowCount());
  EXPECT_EQ(grid_->ActiveRow(), 49);
  Up(below.x, below.y);
  EXPECT_FALSE(grid_->Selecting());
}

TEST_F(PropertyGrid, CommitsOnlyChangedValuesAndRestoresRefusedOnes) {
  grid_->SetActiveRow(5);
  EXPECT_EQ(Narrow(grid_->InplaceEdit()->GetText()), "v5");
  // The text still equals the fetched "v5", so Enter must not reach the set handler.
  SendKey(E(), VK_RETURN);
  EXPECT_TRUE(sets_.empty());
  Edit(L"55");
  SendKey(E(), VK_RETURN);
  ASSERT_EQ(sets_.size(), 1u);
  EXPECT_EQ(sets_[0].second, "55");
  // Leaving the row commits too.
  Edit(L"56");
  SendKey(E(), VK_DOWN);
  EXPECT_EQ(grid_->ActiveRow(), 6);
  ASSERT_EQ(sets_.size(), 2u);
  // The commit belongs to row 5, the row being left, although row 6 is active by now.
  EXPECT_EQ(sets_[1], (std::pair<int32_t, std::string>(5, "56")));
  // A refused value: the row's value comes back, all selected.
  refuse_ = true;
  Edit(L"nonsense");
  SendKey(E(), VK_RETURN);
  // values_ has no entry for row 6, so the data handler makes up "v6" again; the selection length
  // of 2 covers both characters.
  EXPECT_EQ(Narrow(grid_->InplaceEdit()->GetText()), "v6");
  EXPECT_EQ(grid_->InplaceEdit()->SelStart(), 0);
  EXPECT_EQ(grid_->InplaceEdit()->SelLength(), 2);
}

TEST_F(PropertyGrid, APressOnTheEditorRightAfterTheGridPressIsADoubleClick) {
  values_[2] = L"alpha beta";
  const int x = grid_->SplitPos() + 30;
  Down(x, RowMiddle(2));
  Up(x, RowMiddle(2));
  // The grid's press brought up the editor under the pointer, so the second press of a double
  // click goes to the editor's window. ClickTime carries the first press over to it, and the
  // second press clears it.
  ASSERT_NE(grid_->InplaceEdit()->ClickTime, 0);
  SendMessageW(E(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(E(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  EXPECT_EQ(grid_->InplaceEdit()->ClickTime, 0);
  // A word is selected, not the whole text (which word is the edit
  // control's choice: Wine's takes the one at the caret).
  String word = grid_->InplaceEdit()->SelText();
  while (!word.empty() && word.back() == L' ') word.pop_back();
  EXPECT_TRUE(word == L"alpha" || word == L"beta") << Narrow(word);
  // Tab and Escape typed into the editor change nothing in it.
  SendMessageW(E(), WM_CHAR, L'\t', 1);
  SendMessageW(E(), WM_CHAR, 0x1B, 1);
  EXPECT_EQ(Narrow(grid_->InplaceEdit()->GetText()), "alpha beta");
}

TEST_F(PropertyGrid, AContextMenuRequestShowsTheGridsMenu) {
  struct TMenu : TCustomPopupMenu {
    using TCustomPopupMenu::TCustomPopupMenu;
    int Shown = 0;
    void Popup(int x, int y) override {
      // The base still runs, so the menu takes its usual path; the count rises once the base
      // returns.
      TCustomPopupMenu::Popup(x, y);
      ++Shown;
    }
  };
  auto* menu = new TMenu(form_);
  grid_->SetPopupMenu(menu);
  POINT p{30, RowMiddle(2)};
  ClientToScreen(G(), &p);
  // WM_CONTEXTMENU carries screen coordinates, hence the conversion above.
  SendMessageW(G(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(G()), MAKELPARAM(p.x, p.y));
  EXPECT_EQ(menu->Shown, 1);
  EXPECT_EQ(menu->PopupComponent, grid_);
  EXPECT_EQ(menu->PopupPoint.x, p.x);
}

TEST_F(PropertyGrid, EditorKeysMoveRowsOrTheCaret) {
  grid_->SetActiveRow(3);
  Edit(L"abcd");
  SendMessageW(E(), EM_SETSEL, 2, 2);
  SendKey(E(), VK_HOME);  // moves the caret in the text
  EXPECT_EQ(grid_->ActiveRow(), 3);
  // Both start at 9, so a query that wrote nothing could not pass for a caret at 0.
  DWORD s = 9, e = 9;
  SendMessageW(E(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(s, 0u);
  SendKey(E(), VK_UP);
  EXPECT_EQ(grid_->ActiveRow(), 2);
  // Down past the last visible row scrolls it into view.
  grid_->SetActiveRow(grid_->FullRowCount() - 1);
  // With 9 whole rows the active row goes from 8 to 9, and the view moves by just one row.
  SendKey(E(), VK_DOWN);
  EXPECT_EQ(grid_->ActiveRow(), grid_->FullRowCount());
  EXPECT_EQ(grid_->TopRow(), 1);
  // The wheel over the editor scrolls the grid.
  const int top = grid_->TopRow();
  // The delta is the high word of wParam; a negative one turns the wheel towards the user, which
  // scrolls down.
  SendMessageW(E(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_GT(grid_->TopRow(), top);
}

}  // namespace
