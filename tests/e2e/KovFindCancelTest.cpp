// Find and replace runs the user cancels in Kov.exe's progress window, over a
// large file: Find, Find again (both ways), Search all, Replace and Replace
// all. A cancelled run has not looked through the data, so it reports
// nothing: no "Can't find" box, the document unchanged, and the keys go on to
// the hex edit.
#include "KovDriver.h"

namespace {

using namespace e2e;

class KovFindCancel : public KovSession {
 protected:
  // The caret's offset as the status bar shows it; -1 when it shows none.
  int64_t CaretOffset(HWND main) {
    const String label = L"Offset(h): ";
    for (const String& t : StatusTexts(main))
      if (t.rfind(label, 0) == 0) return StrToInt64Def(L"$" + t.substr(label.size()), -1);
    return -1;
  }
  // The find or replace dialog opened with its shortcut, in front.
  HWND OpenDialog(WORD key, const wchar_t* caption) {
    Chord({VK_CONTROL, key});
    HWND dialog = WaitForForm(caption);
    if (!dialog || !WaitUntil([&] { return GetForegroundWindow() == dialog; })) return nullptr;
    return dialog;
  }
  // After the run: a message box of the program, or null once the program
  // has gone back to its main window without one.
  HWND BoxAfterRun(HWND main) {
    HWND box = nullptr;
    WaitUntil([&] {
      return (box = FindWindowOfProgram(true)) != nullptr ||
             (IsWindowEnabled(main) && !FormOfProgram(main) && GetForegroundWindow() == main);
    });
    // A box shown from the handler that is ending now is there once the
    // program has served a message sent after it.
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused);
    return box ? box : FindWindowOfProgram(true);
  }
};

TEST_F(KovFindCancel, ACancelledFindOrReplaceReportsNothingAndTheKeysGoToTheHexEdit) {
  // Sparse: 64 GiB of zeros searched take long enough to show the progress
  // window at any speed and to be cancelled in it.
  const int64_t size = int64_t{64} << 30;
  const String data = File(L"huge.bin");
  SparseFile(data, size);
  Start(L"huge.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Front(main);
  // The dialog opened with Ctrl+`key` and its "all" button clicked.
  auto allButton = [this](WORD key, const wchar_t* caption, const wchar_t* button) {
    return [=, this] {
      HWND dialog = OpenDialog(key, caption);
      ASSERT_NE(dialog, nullptr);
      HWND b = ChildWindow(dialog, L"Button", button);
      ASSERT_NE(b, nullptr) << StringToUtf8(button);
      Click(b);
    };
  };
  // Each run: whether the caret goes to the end first (Ctrl+End), how the
  // run is started, the key that cancels it (0: a click on Cancel), and a
  // caret key that must reach the hex edit afterwards.
  struct Case {
    const char* What;
    bool FromTheEnd;
    std::function<void()> Run;
    WORD CancelKey;
    WORD CaretKey;
  };
  const Case cases[] = {
      {"Find",
       false,
       [&] {
         ASSERT_NE(OpenDialog('F', L"Find"), nullptr);
         TypeKeys("absent");
         Press(VK_RETURN);
       },
       0, VK_RIGHT},
      {"Find again", false, [] { Press(VK_F3); }, VK_ESCAPE, VK_RIGHT},
      {"Search all", false, allButton('F', L"Find", L"Search &all"), 0, VK_RIGHT},
      {"Replace",
       false,
       [&] {
         ASSERT_NE(OpenDialog('R', L"Replace"), nullptr);
         Chord({VK_MENU, 'R'});  // to "Replace with:"
         TypeKeys("absenz");
         Press(VK_RETURN);
       },
       0, VK_RIGHT},
      {"Replace all", false, allButton('R', L"Replace", L"Replace &all"), VK_ESCAPE, VK_RIGHT},
      {"Find again reversed, from the end", true, [] { Press(VK_F3, VK_SHIFT); }, 0, VK_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(WaitUntilIdle(main));
    if (c.FromTheEnd) {
      const int64_t before = CaretOffset(main);
      Chord({VK_CONTROL, VK_END});
      ASSERT_TRUE(WaitUntil([&] { return CaretOffset(main) != before; }));
    }
    const int64_t caret = CaretOffset(main);
    ASSERT_GE(caret, 0);
    ASSERT_NO_FATAL_FAILURE(c.Run());
    HWND progress = WaitForProgress(60000);
    ASSERT_NE(progress, nullptr) << "the run never showed its progress window";
    if (c.CancelKey) {
      ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == progress; }));
      Press(c.CancelKey);
    } else {
      HWND cancel = ChildWindow(progress, L"Button", L"Cancel");
      ASSERT_NE(cancel, nullptr);
      Click(cancel);
    }
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(progress); }));
    if (HWND box = BoxAfterRun(main)) {
      ADD_FAILURE() << "the cancelled run reported \"" << StringToUtf8(BoxText(box)) << "\"";
      Answer(box, IDOK);
    }
    // Nothing was replaced, the caret stands where it stood, and a caret key
    // goes to the hex edit.
    EXPECT_FALSE(StatusShows(main, L"* Modified *"));
    EXPECT_EQ(CaretOffset(main), caret);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == main; }));
    Press(c.CaretKey);
    EXPECT_TRUE(WaitUntil([&] { return CaretOffset(main) == caret + (c.CaretKey == VK_LEFT ? -1 : 1); }))
        << "the caret key did not reach the hex edit: the caret is at " << CaretOffset(main);
  }
  CloseAndExpectExitCode0(main);
}

}  // namespace
