// A toolbar's arrangement: its text in the settings (unknown ids skipped),
// and the dialog's edits as a table of steps against lists written by hand.
#include <gtest/gtest.h>

#include "app/ToolbarLayout.h"

namespace {

using C = TCommand;
// None doubles as the separator in item lists and is written as "-" in the text. It is the one
// value that may occur repeatedly in a list.
constexpr C Sep = C::None;

TEST(ToolbarLayout, TextRoundTripsEveryItem) {
  const TToolbarItems items = {C::FileNew1, Sep, C::SearchReplace1, Sep, Sep, C::EditUndo1};
  // The ids are the command table's fixed WM_COMMAND ids.
  const String text = ToolbarItemsToText(items);
  // Only the first id is spelled out; the others come from CommandId, so the test checks the
  // format and order without fixing their numbers.
  EXPECT_EQ(text, L"100,-," + std::to_wstring(CommandId(C::SearchReplace1)) + L",-,-," +
                      std::to_wstring(CommandId(C::EditUndo1)));
  EXPECT_EQ(ToolbarItemsFromText(text), items);
  EXPECT_EQ(ToolbarItemsFromText(ToolbarItemsToText(DefaultStandardToolbarItems())), DefaultStandardToolbarItems());
}

// The id 4294967397 is 2^32 + 101: cut to 32 bits it would become 101 and wrongly yield FileOpen1,
// so the range has to be checked before narrowing.
TEST(ToolbarLayout, StoredTextSkipsWhatNoLongerExists) {
  // 9999 and 65535 name no command; "abc", "1e2", "" and an id past 16 bits
  // are no ids; a command stored twice keeps its first place.
  struct {
    const wchar_t* Text;
    TToolbarItems Items;
  } cases[] = {
      {L"", {}},
      {L"-", {Sep}},
      {L"100,9999,101", {C::FileNew1, C::FileOpen1}},
      {L"65535,-,abc,102", {Sep, C::FileSave1}},
      {L" 100 , 1e2,,101,", {C::FileNew1, C::FileOpen1}},
      {L"100,100,-,100", {C::FileNew1, Sep}},
      {L"4294967397,100", {C::FileNew1}},
  };
  // The wide text is narrowed character by character for the failure message, which works because
  // the cases are plain ASCII.
  for (const auto& c : cases) EXPECT_EQ(ToolbarItemsFromText(c.Text), c.Items) << std::string(c.Text, c.Text + wcslen(c.Text));
}

TEST(ToolbarLayout, OnlyCommandsWithCaptionsAreButtons) {
  const auto commands = ToolbarCommands();
  ASSERT_FALSE(commands.empty());
  for (C c : commands) EXPECT_NE(CommandInfo(c).Caption, 0);
  for (C c : DefaultStandardToolbarItems())
    if (c != Sep) {
      EXPECT_TRUE(IsToolbarCommand(c));
    }
  // None is allowed in a list as a separator, yet it does not count as a command button.
  EXPECT_FALSE(IsToolbarCommand(C::None));
}

// Result is the index of the item to stand on after the edit, or -1. Insert clamps its index (99
// appends, -3 prepends) and refuses a command already present, but not a second separator. Remove
// gives the item that moved into the gap, or the new last one: removing index 1 of two gives 0.
// Move clamps its target, so 9 in a list of three becomes 2, and gives -1 when nothing moves.
TEST(ToolbarLayout, EditsOfTheDialog) {
  enum Op { Insert, Remove, Move };
  struct {
    Op What;
    // A is the index of the item in every step; B is read by Move alone and is the item's index in
    // the finished list, so moving 0 to 2 among three items puts it last.
    int A, B;
    C Command;
    TToolbarItems Before, After;
    int Result;
  } steps[] = {
      {Insert, 0, 0, C::FileNew1, {}, {C::FileNew1}, 0},
      {Insert, 1, 0, Sep, {C::FileNew1, C::FileOpen1}, {C::FileNew1, Sep, C::FileOpen1}, 1},
      {Insert, 99, 0, C::FileSave1, {C::FileNew1}, {C::FileNew1, C::FileSave1}, 1},
      {Insert, -3, 0, C::FileSave1, {C::FileNew1}, {C::FileSave1, C::FileNew1}, 0},
      {Insert, 0, 0, C::FileNew1, {C::FileOpen1, C::FileNew1}, {C::FileOpen1, C::FileNew1}, -1},
      {Insert, 0, 0, Sep, {Sep}, {Sep, Sep}, 0},
      {Remove, 1, 0, Sep, {C::FileNew1, Sep, C::FileOpen1}, {C::FileNew1, C::FileOpen1}, 1},
      {Remove, 1, 0, Sep, {C::FileNew1, C::FileOpen1}, {C::FileNew1}, 0},
      {Remove, 0, 0, Sep, {C::FileNew1}, {}, -1},
      {Remove, 5, 0, Sep, {C::FileNew1}, {C::FileNew1}, -1},
      {Move, 0, 2, Sep, {C::FileNew1, C::FileOpen1, C::FileSave1}, {C::FileOpen1, C::FileSave1, C::FileNew1}, 2},
      {Move, 2, 0, Sep, {C::FileNew1, C::FileOpen1, C::FileSave1}, {C::FileSave1, C::FileNew1, C::FileOpen1}, 0},
      {Move, 1, 9, Sep, {C::FileNew1, Sep, C::FileSave1}, {C::FileNew1, C::FileSave1, Sep}, 2},
      {Move, 1, 1, Sep, {C::FileNew1, C::FileOpen1}, {C::FileNew1, C::FileOpen1}, -1},
      {Move, 3, 0, Sep, {C::FileNew1, C::FileOpen1}, {C::FileNew1, C::FileOpen1}, -1},
  };
  int n = 0;
  for (auto s : steps) {
    // The edit functions change the list in place, so each step works on its own copy, and a
    // refused edit can be checked to have left it as it was.
    TToolbarItems items = s.Before;
    const int r = s.What == Insert   ? InsertToolbarItem(items, s.A, s.Command)
                  : s.What == Remove ? RemoveToolbarItem(items, s.A)
                                     : MoveToolbarItem(items, s.A, s.B);
    EXPECT_EQ(items, s.After) << "step " << n;
    EXPECT_EQ(r, s.Result) << "step " << n;
    ++n;
  }
}

}  // namespace
