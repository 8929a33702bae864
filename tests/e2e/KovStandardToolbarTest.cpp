// Kov.exe's toolbars clicked with the real mouse from outside: the Standard
// toolbar's Save and Undo buttons act on the document, and the View
// toolbar's character-set list changes how the text column reads the bytes.
#include "KovDriver.h"
#include "ToolbarBoxes.h"
#include "gui/ClipboardText.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace e2e;

// The Standard toolbar's buttons in order (its separators hold no image).
enum TStandardButton { sbNew, sbOpen, sbSave, sbSaveAll, sbPrint, sbUndo, sbRedo, sbCut, sbCopy, sbPaste, sbFind,
                       sbReplace, sbCount };

// The images on a toolbar: runs of columns where some pixel of the middle
// rows differs from its row's background, at least 6 columns wide (a
// separator's or grip's line is narrower). The background of a row is the
// colour of its last column. An enabled button's image has colour; a
// disabled one is drawn in greys.
struct TToolbarImage {
  int Left = 0, Right = 0;
  bool Coloured = false;
  int Centre() const { return (Left + Right) / 2; }
};
// The toolbar's client area as on the screen. A column has ink when some
// pixel of the middle rows differs from its row's background.
struct TToolbarPixels {
  explicit TToolbarPixels(HWND toolbar) {
    RECT r{};
    GetClientRect(toolbar, &r);
    W = r.right;
    H = r.bottom;
    if (Empty()) return;
    POINT origin{0, 0};
    ClientToScreen(toolbar, &origin);
    Pixels = std::make_unique<TScreenCopy>(origin.x, origin.y, W, H);
  }
  bool Empty() const { return W <= 0 || H <= 16; }
  uint32_t Pixel(int x, int y) const { return Pixels->Pixel(x, y); }
  bool Ink(int x) const {
    if (Empty() || x < 0 || x >= W) return false;
    for (int y = H / 2 - 6; y <= H / 2 + 6; ++y)
      if (Pixel(x, y) != Pixel(W - 1, y)) return true;
    return false;
  }
  int W = 0, H = 0;
  std::unique_ptr<TScreenCopy> Pixels;
};

std::vector<TToolbarImage> ToolbarImages(HWND toolbar) {
  std::vector<TToolbarImage> images;
  const TToolbarPixels t(toolbar);
  if (t.Empty()) return images;
  const int w = t.W, h = t.H;
  for (int x = 0; x < w;) {
    if (!t.Ink(x)) {
      ++x;
      continue;
    }
    TToolbarImage image;
    image.Left = x;
    while (x < w && t.Ink(x)) ++x;
    image.Right = x;
    if (x - image.Left < 6) continue;
    for (int cx = image.Left; cx < image.Right; ++cx)
      for (int y = h / 2 - 8; y <= h / 2 + 8; ++y) {
        const uint32_t p = t.Pixel(cx, y);
        const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        if (std::max({red, green, blue}) - std::min({red, green, blue}) > 40) image.Coloured = true;
      }
    images.push_back(image);
  }
  return images;
}

// The pixels of a button: its image's columns and a few beside them, over
// the toolbar's height, where its hot and pressed frames are drawn.
std::vector<uint32_t> ButtonLook(HWND toolbar, const TToolbarImage& image) {
  RECT r{};
  GetClientRect(toolbar, &r);
  const int left = std::max(0, image.Left - 4), right = std::min<int>(r.right, image.Right + 4);
  POINT origin{left, 0};
  ClientToScreen(toolbar, &origin);
  const TScreenCopy pixels(origin.x, origin.y, right - left, r.bottom);
  std::vector<uint32_t> look;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < right - left; ++x) look.push_back(pixels.Pixel(x, y));
  return look;
}

// Whether the button of `image` shows hot: its frame, a line a few columns
// beside the image on either side, stands out from the toolbar's background
// in the middle rows (the image itself stays as it is).
bool ShowsHot(HWND toolbar, const TToolbarImage& image) {
  const TToolbarPixels t(toolbar);
  if (t.Empty()) return false;
  bool left = false, right = false;
  for (int d = 1; d <= 7; ++d) {
    left = left || t.Ink(image.Left - d);
    right = right || t.Ink(image.Right - 1 + d);
  }
  return left && right;
}

class KovStandardToolbar : public KovSession {
 protected:
  HWND StartOn(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    WriteBytes(File(name), bytes);
    File(String(name) + L".bak");
    Start(name);
    HWND main = Main();
    if (!main) return nullptr;
    Front(main);
    EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
    return main;
  }
  // A click with the real pointer on button `index` of the Standard
  // toolbar, once it shows enabled, given as a user's hand gives it: the
  // button is pressed once it shows hot under the pointer, and released once
  // it shows pressed. Pressed and released at once, the two could reach Kov
  // before it had seen the pointer arrive, and under load such a click was
  // lost. The pointer is first moved off the toolbar, so that no hot
  // button's frame joins two images.
  ::testing::AssertionResult ClickButton(HWND main, TStandardButton index) {
    HWND toolbar = ChildWindow(main, L"", L"Standard");
    if (!toolbar) return ::testing::AssertionFailure() << "no Standard toolbar";
    RECT r{};
    GetWindowRect(main, &r);
    MouseAtAndWait({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    std::vector<TToolbarImage> images;
    WaitUntil([&] {
      PostMessageW(main, WM_NULL, 0, 0);
      images = ToolbarImages(toolbar);
      return images.size() == sbCount && images[index].Coloured;
    });
    if (images.size() != sbCount) return ::testing::AssertionFailure() << images.size() << " images on the toolbar";
    if (!images[index].Coloured) return ::testing::AssertionFailure() << "button " << index << " stays disabled";
    const TToolbarImage image = images[index];
    GetClientRect(toolbar, &r);
    POINT at{image.Centre(), r.bottom / 2};
    ClientToScreen(toolbar, &at);
    // Now and then Kov shows no sign of the pointer's arrival: it is idle,
    // the pointer is there, yet no button is hot, and a click then is
    // lost (in about one run of twenty; under Wine the move seems not to
    // reach it). A hand on the mouse moves on by a pixel, and so does this.
    bool hot = false;
    for (int moves = 0; moves < 6 && !hot; ++moves) {
      if (!MouseAtAndWait({at.x + moves % 2, at.y})) return ::testing::AssertionFailure() << "the pointer did not arrive";
      hot = WaitUntil([&] { return ShowsHot(toolbar, image); });
    }
    if (!hot) return ::testing::AssertionFailure() << "button " << index << " never showed hot under the pointer";
    const std::vector<uint32_t> hotLook = ButtonLook(toolbar, image);
    guitest::PressPointerButtons(MOUSEEVENTF_LEFTDOWN);
    const bool pressed = WaitUntil([&] { return ButtonLook(toolbar, image) != hotLook; });
    guitest::PressPointerButtons(MOUSEEVENTF_LEFTUP);
    if (!pressed) return ::testing::AssertionFailure() << "button " << index << " never showed pressed";
    return ::testing::AssertionSuccess();
  }
  // Whether button `index` shows disabled.
  bool ShowsDisabled(HWND main, TStandardButton index) {
    HWND toolbar = ChildWindow(main, L"", L"Standard");
    const std::vector<TToolbarImage> images = toolbar ? ToolbarImages(toolbar) : std::vector<TToolbarImage>{};
    return images.size() == sbCount && !images[index].Coloured;
  }
  bool Modified(HWND main) { return StatusShows(main, L"* Modified *"); }
};

}  // namespace

TEST_F(KovStandardToolbar, SaveAndUndoButtonsActOnTheDocument) {
  const std::vector<uint8_t> original = Kilobyte();
  HWND main = StartOn(L"t.bin", original);
  ASSERT_NE(main, nullptr);
  const String file = File(L"t.bin");

  // Save: the typed bytes reach the disk, the original goes to the backup.
  Type(main, "4142");
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbSave));
  ASSERT_TRUE(WaitUntil([&] { return !Modified(main); }));
  std::vector<uint8_t> expected = original;
  expected[0] = 0x41;
  expected[1] = 0x42;
  EXPECT_EQ(FileBytes(file), expected);
  EXPECT_EQ(FileBytes(file + L".bak"), original);

  // Undo takes a typed digit back: the document is as saved again, and the
  // Save button, disabled then, writes nothing.
  Type(main, "7");
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbUndo));
  EXPECT_TRUE(WaitUntil([&] { return !Modified(main); }));
  SaveScreenshot(L"mainform-tests-standard");
  EXPECT_TRUE(WaitUntil([&] { return ShowsDisabled(main, sbSave) && ShowsDisabled(main, sbUndo); }));
  EXPECT_EQ(FileBytes(file), expected);

  // Typed again and saved through the button: the backup holds the first save.
  Type(main, "99");
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbSave));
  ASSERT_TRUE(WaitUntil([&] { return !Modified(main); }));
  EXPECT_EQ(FileBytes(file + L".bak"), expected);
  EXPECT_NE(FileBytes(file), expected);
  CloseAndExpectExitCode0(main);
}

// The Redo button is enabled by an undo and applies the undone digit again.
TEST_F(KovStandardToolbar, TheRedoButtonAppliesAnUndoneEditAgain) {
  const std::vector<uint8_t> original = Kilobyte();
  HWND main = StartOn(L"r.bin", original);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ShowsDisabled(main, sbRedo); }));
  Type(main, "7");
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbUndo));
  ASSERT_TRUE(WaitUntil([&] { return !Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbRedo));
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  EXPECT_TRUE(WaitUntil([&] { return ShowsDisabled(main, sbRedo); }));
  ASSERT_TRUE(ClickButton(main, sbSave));
  ASSERT_TRUE(WaitUntil([&] { return !Modified(main); }));
  std::vector<uint8_t> expected = original;
  expected[0] = static_cast<uint8_t>(0x70 | (original[0] & 0x0F));
  EXPECT_EQ(FileBytes(File(L"r.bin")), expected);
  CloseAndExpectExitCode0(main);
}

// The Paste button, enabled by another program's text on the clipboard (in
// Kov.exe it never was: only Ctrl+V pasted), inserts the bytes its hex
// digits name at the caret.
TEST_F(KovStandardToolbar, ThePasteButtonInsertsTheBytesOfTheClipboardsHexDigits) {
  WriteAll(IniFile(), "[\\]\r\nAllowStreamResizeAutoAnswer=1\r\n");
  const std::vector<uint8_t> original = Kilobyte();
  HWND main = StartOn(L"v.bin", original);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(guitest::PutClipboardText(L"41 42 43"));
  ASSERT_TRUE(ClickButton(main, sbPaste));
  ASSERT_TRUE(WaitUntil([&] { return Modified(main); }));
  ASSERT_TRUE(ClickButton(main, sbSave));
  ASSERT_TRUE(WaitUntil([&] { return !Modified(main); }));
  std::vector<uint8_t> expected{0x41, 0x42, 0x43};
  expected.insert(expected.end(), original.begin(), original.end());
  EXPECT_EQ(FileBytes(File(L"v.bin")), expected);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovStandardToolbar, TheCharacterSetListChangesTheTextColumn) {
  // Three bytes that read differently in each character set.
  HWND main = StartOn(L"c.bin", {0xC1, 0xC2, 0xC3});
  ASSERT_NE(main, nullptr);
  // The caret to the text column: a copy gives the characters.
  Key(main, VK_TAB);
  Command(main, TCommand::EditSelectAll1);
  auto copied = [&] {
    return ClipboardTextAfter([&] { Command(main, TCommand::EditCopy1); }, [](const String& t) { return !t.empty(); });
  };
  struct TCharset {
    int steps;  // Down presses in the list from the set before
    const wchar_t* text;
  };
  const TCharset sets[] = {
      {0, L"\u00C1\u00C2\u00C3"},  // Windows (ANSI)
      {1, L"\u2534\u252C\u251C"},  // DOS/IBM-ASCII (OEM)
      {1, L"\u00A1\u00AC\u221A"},  // Macintosh
      {1, L"ABC"},                 // EBCDIC
  };
  for (const TCharset& set : sets) {
    SCOPED_TRACE(StringToUtf8(set.text));
    if (set.steps > 0) {
      HWND list = OpenDropDownBox(main, L"View", 1, 3);
      ASSERT_NE(list, nullptr) << "the list did not open";
      if (set.text == sets[3].text) {
        // Once the list shows its entries (dark text on white).
        RECT lr{};
        GetWindowRect(list, &lr);
        WaitUntil([&] {
          const TScreenCopy shot(lr.left, lr.top, lr.right - lr.left, lr.bottom - lr.top);
          for (int y = 2; y < lr.bottom - lr.top - 2; ++y)
            for (int x = 2; x < lr.right - lr.left - 2; ++x)
              if (shot.Pixel(x, y) == 0) return true;
          return false;
        }, 2000);
        SaveScreenshot(L"mainform-tests-charset");
      }
      for (int i = 0; i < set.steps; ++i) PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
      PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
      ASSERT_TRUE(WaitUntil([&] { return DroppedListOf(main) == nullptr; }));
    }
    // The set chosen in the list reaches the document a moment after the
    // list closes: copy until it shows (or time runs out).
    String text;
    EXPECT_TRUE(WaitUntil([&] { return (text = copied()) == set.text; })) << StringToUtf8(text);
  }
  CloseAndExpectExitCode0(main);
}
