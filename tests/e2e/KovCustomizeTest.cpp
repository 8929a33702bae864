// "Customize...": the Standard toolbar rearranged through the dialog with the
// real mouse (a command dragged onto the buttons, a button dragged down and
// one dragged back onto the commands, a separator added by its button), the
// toolbar as left after a restart, "Reset", and a stored layout naming a
// command that does not exist.
#include "AccessibleItems.h"
#include "KovDriver.h"
#include "PortableCopy.h"

#include <algorithm>

namespace {

using namespace e2e;

constexpr wchar_t kDialogCaption[] = L"Customize toolbars";
constexpr wchar_t kSeparator[] = L"---- Separator ----";

class KovCustomize : public KovAccessibleSession {
 protected:
  HWND OpenDialog(HWND main) {
    BringToFront(main);
    Command(main, TCommand::ToolbarsCustomize1);
    HWND dialog = nullptr;
    WaitUntil([&] {
      dialog = TopWindowOf(pid_, [](HWND w, const String&) { return TitleOf(w) == kDialogCaption; });
      return dialog && IsWindowVisible(dialog);
    });
    return dialog;
  }
  // The dialog's two lists: the commands (left) and the toolbar's items.
  static void Lists(HWND dialog, HWND& commands, HWND& items) {
    std::vector<HWND> lists;
    for (HWND w = FindWindowExW(dialog, nullptr, L"TListBox", nullptr); w;
         w = FindWindowExW(dialog, w, L"TListBox", nullptr))
      lists.push_back(w);
    ASSERT_EQ(lists.size(), 2u);
    std::sort(lists.begin(), lists.end(), [](HWND a, HWND b) {
      RECT ra{}, rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.left < rb.left;
    });
    commands = lists[0];
    items = lists[1];
  }
  static std::vector<String> Texts(HWND list) { return ItemTexts(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT); }
  // The middle of an item (or of the row below the last one) on the screen,
  // from the list's own item height and top item.
  static POINT ItemPoint(HWND list, int index) {
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT r{};
    GetClientRect(list, &r);
    POINT p{r.right / 2, (index - top) * h + h / 2};
    ClientToScreen(list, &p);
    return p;
  }
  static POINT Centre(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A press on an item, a move in steps and a release, as a hand drags:
  // each step once the dialog has followed the last one (the press taken
  // on the item, the drag begun and standing where the pointer is), so
  // that the release is where the drag ends. A failure lists the buttons.
  static ::testing::AssertionResult Drag(HWND dialog, HWND list, HWND items, POINT from, POINT to) {
    return DragWithTheMouse(dialog, list, from, to, 6, nullptr, [&] {
      std::string shown = "buttons:";
      for (const String& t : Texts(items)) shown += " [" + StringToUtf8(t) + "]";
      return shown;
    });
  }
  static HWND Button(HWND dialog, const wchar_t* caption) { return FindWindowExW(dialog, nullptr, nullptr, caption); }
  // A click with the mouse on the dialog's button, once it is under the
  // pointer.
  static ::testing::AssertionResult ClickButton(HWND dialog, const wchar_t* caption) {
    HWND button = Button(dialog, caption);
    return LeftClickAt(Centre(button), button);
  }
  std::vector<TAccItem> StandardItems(HWND main) {
    std::vector<TAccItem> items;
    WaitUntil([&] {
      items = AccessibleItems(ChildWindow(main, L"", L"Standard"));
      return !items.empty();
    });
    return items;
  }
  // The stored "Items" value of the Standard toolbar.
  std::string StoredItems() {
    const std::string ini = ReadAll(IniFile());
    const size_t section = ini.find("StandardToolbar\\]");
    if (section == std::string::npos) return "(no section) " + ini;
    const size_t at = ini.find("Items=", section);
    if (at == std::string::npos) return "(no Items) " + ini;
    return ini.substr(at + 6, ini.find_first_of("\r\n", at) - at - 6);
  }
  // The items' names: their enabled states follow the program's idle
  // updates and are not what a layout keeps.
  static std::vector<String> NamesOf(const std::vector<TAccItem>& items) {
    std::vector<String> names;
    for (const TAccItem& i : items) names.push_back(i.Name);
    return names;
  }
  static std::string IdsText(std::initializer_list<TCommand> items) {
    std::string s;
    for (TCommand c : items) {
      if (!s.empty()) s += ',';
      s += c == TCommand::None ? std::string("-") : std::to_string(CommandId(c));
    }
    return s;
  }
};

using C = TCommand;
constexpr C Sep = C::None;

TEST_F(KovCustomize, TheDialogRearrangesTheToolbarWithTheMouseAndTheLayoutIsKept) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  const auto before = StandardItems(main);
  ASSERT_EQ(before.size(), 16u) << Dump(before);
  HWND dialog = OpenDialog(main);
  ASSERT_NE(dialog, nullptr) << "no dialog";
  HWND commands = nullptr, items = nullptr;
  ASSERT_NO_FATAL_FAILURE(Lists(dialog, commands, items));
  ASSERT_EQ(Texts(items).size(), 16u);
  EXPECT_EQ(Texts(items)[0], L"New");
  EXPECT_EQ(Texts(items)[4], kSeparator);

  // "Go to" from the commands onto the second button: it lands there.
  const auto names = Texts(commands);
  const int goTo = static_cast<int>(std::find(names.begin(), names.end(), L"Go to") - names.begin());
  ASSERT_LT(goTo, static_cast<int>(names.size()));
  SendMessageW(commands, LB_SETTOPINDEX, goTo, 0);
  ASSERT_TRUE(Drag(dialog, commands, items, ItemPoint(commands, goTo), ItemPoint(items, 1)));
  ASSERT_TRUE(WaitUntil([&] { return Texts(items).size() == 17u; })) << "the drop added nothing";
  EXPECT_EQ(Texts(items)[1], L"Go to");

  // The new button dragged down onto the fifth item takes its place.
  ASSERT_TRUE(Drag(dialog, items, items, ItemPoint(items, 1), ItemPoint(items, 4)));
  ASSERT_TRUE(WaitUntil([&] { return Texts(items)[4] == L"Go to"; })) << StringToUtf8(Texts(items)[1]);
  EXPECT_EQ(Texts(items)[1], L"Open");

  // The last button ("Replace") dragged back onto the commands is removed.
  SendMessageW(items, LB_SETTOPINDEX, 16, 0);
  ASSERT_TRUE(Drag(dialog, items, items, ItemPoint(items, 16), Centre(commands)));
  ASSERT_TRUE(WaitUntil([&] { return Texts(items).size() == 16u; })) << "the drag back removed nothing";
  EXPECT_EQ(Texts(items).back(), L"Find");

  // A separator after the first button, by the button.
  SendMessageW(items, LB_SETTOPINDEX, 0, 0);
  ASSERT_TRUE(LeftClickAt(ItemPoint(items, 0), items));
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(items, LB_GETCURSEL, 0, 0) == 0; }));
  ASSERT_TRUE(ClickButton(dialog, L"Add &separator"));
  ASSERT_TRUE(WaitUntil([&] { return Texts(items).size() == 17u; }));
  EXPECT_EQ(Texts(items)[1], kSeparator);
  SaveScreenshot(L"customize-dialog");

  ASSERT_TRUE(ClickButton(dialog, L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); })) << "OK did not close the dialog";
  const auto after = StandardItems(main);
  ASSERT_EQ(after.size(), 17u) << Dump(after);
  // The button moved reads as the Go to command, where it was put.
  EXPECT_NE(after[5].Name.find(L"Go to"), String::npos) << Dump(after);
  SaveScreenshot(L"customize-toolbar");
  CloseAndExpectExitCode0(main);

  EXPECT_EQ(StoredItems(), IdsText({C::FileNew1, Sep, C::FileOpen1, C::FileSave1, C::FileSaveAll1, C::SearchGoto1, Sep,
                                    C::FilePrint1, Sep, C::EditUndo1, C::EditRedo1, Sep, C::EditCut1, C::EditCopy1,
                                    C::EditPasteInsert1, Sep, C::SearchFind1}));

  // After a restart the toolbar is as it was left.
  Start();
  main = Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(NamesOf(StandardItems(main)), NamesOf(after)) << Dump(StandardItems(main));

  // "Reset" gives the toolbar its shipped buttons again.
  dialog = OpenDialog(main);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NO_FATAL_FAILURE(Lists(dialog, commands, items));
  ASSERT_EQ(Texts(items).size(), 17u);
  ASSERT_TRUE(ClickButton(dialog, L"R&eset"));
  ASSERT_TRUE(WaitUntil([&] { return Texts(items).size() == 16u; }));
  ASSERT_TRUE(ClickButton(dialog, L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  EXPECT_EQ(NamesOf(StandardItems(main)), NamesOf(before)) << Dump(StandardItems(main));
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(StoredItems(), IdsText({C::FileNew1, C::FileOpen1, C::FileSave1, C::FileSaveAll1, Sep, C::FilePrint1, Sep,
                                    C::EditUndo1, C::EditRedo1, Sep, C::EditCut1, C::EditCopy1, C::EditPasteInsert1,
                                    Sep, C::SearchFind1, C::SearchReplace1}));
}

TEST_F(KovCustomize, ACommandTheProgramDoesNotKnowIsSkipped) {
  // A layout written by another version: 9999 names no command.
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  CloseAndExpectExitCode0(main);
  std::string ini = ReadAll(IniFile());
  const size_t at = ini.find("Items=");
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at, ini.find_first_of("\r\n", at) - at, "Items=100,9999,-,101");
  WriteAll(IniFile(), ini);
  Start();
  main = Main();
  ASSERT_NE(main, nullptr);
  const auto items = StandardItems(main);
  ASSERT_EQ(items.size(), 3u) << Dump(items);
  EXPECT_NE(items[0].Name.find(L"New"), String::npos) << Dump(items);
  EXPECT_NE(items[2].Name.find(L"Open"), String::npos) << Dump(items);
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(StoredItems(), "100,-,101");
}

}  // namespace
