// The filter characters dialog driven through its grid, edit and buttons
// while it is shown.
#include "EditDialogsTestFixture.h"

#include "app/CharFilter.h"
#include "data/XmCharFilter.h"
#include "data/XmEncodings.h"
#include "gui/GuiTestUtil.h"

using namespace editdialogstest;

namespace {

// Integer midpoint of the bounds CellBounds fills in by reference, in the grid's own coordinates,
// which is what mouse messages to its handle expect.
POINT CellCentre(TCharFilterGrid* g, int value) {
  int l, t, r, b;
  g->Metrics.CellBounds(value, l, t, r, b);
  return {(l + r) / 2, (t + b) / 2};
}

// Both messages are posted, so this returns before the grid has handled them. Callers must wait
// for the effect, as the scripts do with a Then on Hidden, before they check anything.
void ClickCell(TCharFilterGrid* g, int value) {
  const POINT p = CellCentre(g, value);
  PostMessageW(g->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageW(g->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// The colour of a cell's corner, away from its character.
COLORREF CellColour(TCharFilterGrid* g, int value) {
  auto shot = guitest::Paint(g);
  int l, t, r, b;
  g->Metrics.CellBounds(value, l, t, r, b);
  return guitest::PixelOf(shot.get(), l + 1, t + 1);
}

// Index i is the character set number. The map is needed just to make the call and is thrown away;
// the control character table is what serves as a starting filter.
std::array<TControlChars, 4> ControlTables() {
  std::array<TControlChars, 4> tables{};
  for (int i = 0; i < 4; ++i) {
    TCharMap map;
    GetCharSetTables(i, map, tables[static_cast<size_t>(i)]);
  }
  return tables;
}

}  // namespace

TEST_F(EditDialogs, CharFilterByClicksPresetsAndTypedRanges) {
  // The dialog gets this array by reference, so a copy is kept in start to tell afterwards which
  // sets were left as they were.
  std::array<TControlChars, 4> hidden = ControlTables();
  const auto start = hidden;
  std::array<bool, 4> changed{};
  TCharMap oemMap;
  GetOemCharMap(oemMap);
  const TControlChars printable = CharFilterPreset(TCharFilterPreset::PrintableAscii, oemMap, start[1]);
  TControlChars typed{};
  // The same 33 values the script later types as "00-1F, 7F": 0x00 to 0x1F and 0x7F.
  for (int b = 0; b <= 0x1F; ++b) typed[static_cast<size_t>(b)] = true;
  typed[0x7F] = true;
  const COLORREF shown = static_cast<COLORREF>(ColorToRGB(clWindow));
  const COLORREF grey = static_cast<COLORREF>(ColorToRGB(clBtnFace));

  TFormCharFilter* f = GetFormCharFilter();
  TScript script;
  // The steps are queued here and run while ExecuteCharFilter below shows the dialog, so the
  // script has to be complete before that call. They capture by reference and use the form pointer
  // fetched beforehand.
  script
      .Do([&] {
        SaveScreenshot(f->Handle(), L"CharFilter");
        EXPECT_EQ(f->ComboBoxCharset->ItemIndex(), 1);
        EXPECT_EQ(f->EditValues->GetText(), FormatByteRanges(start[1]));
        // 0x41 is a visible letter and 0x00 a control character, so one cell of each colour proves
        // that the starting table reached the grid.
        EXPECT_EQ(CellColour(f->Grid, 0x41), shown);
        EXPECT_EQ(CellColour(f->Grid, 0x00), grey);
        ClickCell(f->Grid, 0x41);
      })
      .Then([&] { return f->Hidden[1][0x41]; })
      .Do([&] {
        EXPECT_EQ(CellColour(f->Grid, 0x41), grey);
        EXPECT_NE(f->EditValues->GetText().find(L"41"), String::npos);
        ClickButton(f->ButtonPrintableAscii);
      })
      .Then([&] { return !f->Hidden[1][0x41]; })
      .Do([&] {
        // The preset replaces the whole table, so the click on 0x41 before it leaves no trace.
        EXPECT_EQ(f->Hidden[1], printable);
        EXPECT_EQ(CellColour(f->Grid, 0x80), grey);  // beyond ASCII
        TypeText(f->EditValues, L"00-1F, 7F");
        ClickButton(f->ButtonApply);
      })
      .Then([&] { return f->Hidden[1] == typed; })
      .Do([&] {
        EXPECT_EQ(CellColour(f->Grid, 0x80), shown);
        EXPECT_EQ(f->EditValues->GetText(), L"00-1F, 7F");
        // A bad entry is refused with the dialog open, through OK as well.
        TypeText(f->EditValues, L"00-1G");
        ClickButton(f->ButtonOK);
      })
      .Then([&] { return !catcher_.Messages.empty(); })
      .Do([&] {
        EXPECT_TRUE(f->Showing());
        EXPECT_NE(catcher_.Messages[0].find(L"\"00-1G\""), String::npos);
        catcher_.Messages.clear();
        f->SelectCharset(3);
        EXPECT_EQ(f->ComboBoxCharset->ItemIndex(), 3);
        // The index alone would not show what the box displays, so the text is read from the
        // native window too.
        wchar_t shownSet[64] = {};
        GetWindowTextW(f->ComboBoxCharset->Handle(), shownSet, 64);
        EXPECT_EQ(String(shownSet), CharSetDisplayName(3));
        ClickButton(f->ButtonAll);
      })
      .Then([&] { return f->Hidden[3] == TControlChars{}; })
      .Do([&] {
        SaveScreenshot(f->Handle(), L"CharFilterAll");
        ClickButton(f->ButtonOK);
      });
  // Comes back once the last step has pressed OK. Sets 1 and 3 were edited and are flagged; 0 and
  // 2 keep their tables and their flags stay false.
  EXPECT_TRUE(ExecuteCharFilter(1, hidden, changed));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(changed, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_EQ(hidden[0], start[0]);
  EXPECT_EQ(hidden[1], typed);
  EXPECT_EQ(hidden[2], start[2]);
  EXPECT_EQ(hidden[3], TControlChars{});
}

// The click does reach the form's Hidden table, which the script waits for, yet after Escape the
// caller's arrays are untouched: the dialog works on its own tables until it is accepted.
TEST_F(EditDialogs, CharFilterCancelChangesNothing) {
  std::array<TControlChars, 4> hidden = ControlTables();
  const auto start = hidden;
  std::array<bool, 4> changed{};
  TFormCharFilter* f = GetFormCharFilter();
  TScript script;
  script.Do([&] { ClickCell(f->Grid, 0x20); })
      .Then([&] { return f->Hidden[0][0x20]; })
      .Do([&] { PressKey(f->ComboBoxCharset, VK_ESCAPE); });
  EXPECT_FALSE(ExecuteCharFilter(0, hidden, changed));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(hidden, start);
  EXPECT_EQ(changed, (std::array<bool, 4>{}));
}

// The hex view with a filter: hidden values show as ".".
TEST_F(EditDialogs, HexViewWithAFilterShowsDots) {
  TCharMap map;
  TControlChars controls;
  GetCharSetTables(0, map, controls);
  edit_->SetCharMap(map);
  edit_->SetCharFilter(CharFilterPreset(TCharFilterPreset::PrintableAscii, map, controls));
  // With the ASCII preset 0xE4 and the tab 0x09 become dots, while "A" and "~" (0x7E) stay. With
  // the control character preset 0xE4 comes back as its mapped character and the tab remains a
  // dot.
  const uint8_t bytes[] = {0x41, 0xE4, 0x7E, 0x09};
  EXPECT_EQ(edit_->BytesToChars(bytes, 4, TXmHexTextFormats::cmDisplay), L"A.~.");
  edit_->SetCharFilter(CharFilterPreset(TCharFilterPreset::AllButControlChars, map, controls));
  EXPECT_EQ(edit_->BytesToChars(bytes, 4, TXmHexTextFormats::cmDisplay), String(L"A") + map[0xE4] + L"~.");
  SaveScreenshot(form_->Handle(), L"HexViewFiltered");
}
