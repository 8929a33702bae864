// Kov.exe's menus from the user's seat: every caption of every menu is
// shown whole, in both themes; the document's context menu holds its
// commands in their order and runs them.
#include "AccessibleItems.h"
#include "KovDriver.h"
#include "gui/ClipboardText.h"

#include <memory>
#include <set>
#include <vector>

namespace {

using namespace e2e;

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A menu line as the test names it: "-" for a separator.
String LineName(const TAccMenuLine& line) { return line.Role == ROLE_SYSTEM_SEPARATOR ? String(L"-") : line.Name; }

std::string Dump(const std::vector<String>& names) {
  std::string s;
  for (const String& n : names) s += " [" + StringToUtf8(n) + "]";
  return s;
}

// ----- Captions never cut -------------------------------------------------

// Ink: a pixel far from the background beside it (grey and white text on a
// light menu, white text on a highlighted line; not the light relief of a
// disabled caption).
bool IsInk(uint32_t pixel, uint32_t background) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d += std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF));
  return d > 100;
}

// The width from the first to the last inked column of `text` drawn in the
// system's menu font, as the program draws its menus, here in the test.
int InkWidthInMenuFont(const String& text, bool bold) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  if (bold) ncm.lfMenuFont.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&ncm.lfMenuFont);
  const int w = 800, h = 40;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT r{10, 5, w, h};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  GdiFlush();
  int first = -1, last = -1;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (IsInk(static_cast<const uint32_t*>(bits)[y * w + x] & 0xFFFFFF, 0xFFFFFF)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  DeleteObject(bmp);
  DeleteDC(dc);
  DeleteObject(font);
  return first < 0 ? 0 : last - first + 1;
}

// The same for a menu line on the screen: the caption is the first ink past
// the image column (as wide as the line is high) and ends before a gap as
// wide as the shortcut's distance.
// `shot` holds the popup, whose top left corner is at `at` on the screen.
int ShownCaptionInkWidth(const TScreenCopy& shot, POINT at, const RECT& line) {
  const int w = line.right - line.left, h = line.bottom - line.top;
  const int left = line.left - at.x, top = line.top - at.y;
  auto inked = [&](int x) {
    for (int y = 1; y < h - 1; ++y)
      if (IsInk(shot.Pixel(left + x, top + y), shot.Pixel(left + w - 2, top + y))) return true;
    return false;
  };
  int x = h;
  while (x < w - 2 && !inked(x)) ++x;
  const int first = x;
  int last = x;
  for (int gap = 0; x < w - 2 && gap < 8; ++x) {
    if (inked(x)) {
      last = x;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return last - first + 1;
}

// A caption as the program shows it beside its expected ink (a default
// item, such as a window menu's Close, is bold).
struct TShownCaption {
  String Path;
  int Shown, Expected, ExpectedBold;
  bool Whole() const { return std::abs(Shown - Expected) <= 1 || std::abs(Shown - ExpectedBold) <= 1; }
};

// Screen pixels that stopped changing: the popup has been painted (and
// its animation, if any, has ended).
void WaitUntilPainted(HWND popup) {
  RECT r{};
  GetWindowRect(popup, &r);
  WaitUntilTheScreenSettles(&r, 100);
}

HWND NewPopupMenu(DWORD pid, const std::set<HWND>& known) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = TopWindowOf(pid, [&](HWND w, const String& cls) {
      return cls.rfind(L"TTBTPopupWindow", 0) == 0 && !known.count(w);
    });
    return found != nullptr;
  });
  return found;
}

// Every caption of the popup and of its submenus, opened one after the
// other through the menu's accessibility.
void WalkPopup(DWORD pid, HWND popup, const String& path, std::set<HWND>& known, std::vector<TShownCaption>& out) {
  known.insert(popup);
  WaitUntilPainted(popup);
  std::vector<TAccMenuLine> lines = AccessibleMenuLines(popup);
  RECT r{};
  GetWindowRect(popup, &r);
  auto shot = std::make_unique<TScreenCopy>(r.left, r.top, r.right - r.left, r.bottom - r.top);
  auto measure = [&](const TAccMenuLine& l) {
    const String caption = l.Name.substr(0, l.Name.find(L'\t'));
    out.push_back({path + L" > " + caption, ShownCaptionInkWidth(*shot, {r.left, r.top}, l.Bounds),
                   InkWidthInMenuFont(caption, false), InkWidthInMenuFont(caption, true)});
  };
  int selected = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TAccMenuLine& l = lines[i];
    if (l.Role == ROLE_SYSTEM_SEPARATOR || l.Name.empty()) continue;
    if (l.State & STATE_SYSTEM_HOTTRACKED)
      selected = static_cast<int>(i);
    else
      measure(l);
  }
  // The selected line is measured plain, once Down has moved the selection
  // (the only line of a menu stays selected: its highlight is not measured).
  if (selected >= 0) {
    Press(VK_DOWN);
    const size_t at = static_cast<size_t>(selected);
    const bool moved = WaitUntil([&] {
      lines = AccessibleMenuLines(popup);
      return lines.size() > at && !(lines[at].State & STATE_SYSTEM_HOTTRACKED);
    }, 2000);
    WaitUntilPainted(popup);
    shot = std::make_unique<TScreenCopy>(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (moved) measure(lines[at]);
    lines = AccessibleMenuLines(popup);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].Submenu() || !lines[i].Available) continue;
    AccessibleDefaultAction(popup, i);
    HWND sub = NewPopupMenu(pid, known);
    if (!sub) continue;  // an empty submenu opens nothing
    WalkPopup(pid, sub, path + L" > " + lines[i].Name, known, out);
    AccessibleDefaultAction(popup, i);
    WaitUntil([&] { return !IsWindowVisible(sub); });
    known.erase(sub);
  }
}

class KovMenus : public KovAccessibleSession {
 protected:
  // The lines of the popup menu the program shows now.
  std::vector<TAccMenuLine> PopupLines(HWND& popup) {
    popup = VisiblePopupMenu(pid_);
    std::vector<TAccMenuLine> lines;
    if (popup) WaitUntil([&] { return !(lines = AccessibleMenuLines(popup)).empty(); });
    return lines;
  }
  // Every menu of the menu bar and the document's context menu, walked
  // with the theme the settings name.
  void ExpectWholeCaptions(const std::string& theme) {
    // The pointer away from where Kov's window comes: left over a toolbar
    // button by an earlier test, it brings the button's hint up over the
    // menus being read.
    guitest::MovePointerTo(guitest::ScreenCorner());
    WriteAll(IniFile(), "[\\]\r\nTheme=" + theme + "\r\n");
    WriteAll(File(L"w.bin"), std::string(64, 'w'));
    Start(L"w.bin");
    HWND main = Main();
    ASSERT_NE(main, nullptr);
    Front(main);
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
    HWND bar = ChildWindow(main, L"", L"Menu");
    ASSERT_NE(bar, nullptr) << "no menu bar";
    std::vector<TShownCaption> shown;
    const std::vector<TAccMenuLine> menus = AccessibleMenuLines(bar);
    ASSERT_GE(menus.size(), 8u);
    for (size_t i = 0; i < menus.size(); ++i) {
      if (!menus[i].Submenu()) continue;
      std::set<HWND> known;
      // The menu bar takes the action only while its window is the active
      // one, and a closed menu gives the activation back later.
      Front(main);
      ASSERT_EQ(AccessibleDefaultAction(bar, i), S_OK) << "menu " << StringToUtf8(menus[i].Name) << " refused to open";
      HWND popup = NewPopupMenu(pid_, known);
      ASSERT_NE(popup, nullptr) << "menu " << StringToUtf8(menus[i].Name) << " did not open";
      if (menus[i].Name == L"View") SaveScreenshot(Format(L"menus-view-%s", {String(theme.begin(), theme.end())}).c_str());
      WalkPopup(pid_, popup, menus[i].Name, known, shown);
      EXPECT_EQ(AccessibleDefaultAction(bar, i), S_OK) << "menu " << StringToUtf8(menus[i].Name) << " refused to close";
      WaitUntil([&] { return !IsWindowVisible(popup); });
    }
    Press(VK_F10, VK_SHIFT);
    HWND context = nullptr;
    PopupLines(context);
    ASSERT_NE(context, nullptr) << "no context menu";
    std::set<HWND> known;
    WalkPopup(pid_, context, L"context menu", known, shown);
    Press(VK_ESCAPE);

    ASSERT_GT(shown.size(), 60u);
    for (const TShownCaption& c : shown) {
      // A letter or a full stop less is 3 pixels or more; an accelerator's
      // underline may reach one pixel past a letter.
      EXPECT_TRUE(c.Whole()) << StringToUtf8(c.Path) << " is drawn " << c.Shown << " pixels wide, not "
                             << c.Expected << " (bold " << c.ExpectedBold << ")";
    }
    CloseAndExpectExitCode0(main);
  }
  static const TAccMenuLine* LineNamed(const std::vector<TAccMenuLine>& lines, const String& name) {
    for (const TAccMenuLine& l : lines)
      if (l.Name == name) return &l;
    return nullptr;
  }
};

}  // namespace

TEST_F(KovMenus, EveryCaptionIsShownWholeInTheDefaultTheme) { ExpectWholeCaptions("Default"); }

TEST_F(KovMenus, EveryCaptionIsShownWholeInZudadez2) { ExpectWholeCaptions("Zudadez2"); }

TEST_F(KovMenus, TheDocumentMenuHoldsItsCommandsInOrderAndRunsThem) {
  WriteAll(File(L"m.bin"), std::string(64, 'm'));
  Start(L"m.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Key(main, VK_DOWN);
  for (int i = 0; i < 10; ++i) Key(main, VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 1A"); }));

  // Shift+F10 asks the hex view for its menu.
  Press(VK_F10, VK_SHIFT);
  HWND popup = nullptr;
  std::vector<TAccMenuLine> lines = PopupLines(popup);
  ASSERT_NE(popup, nullptr) << "no context menu";
  SaveScreenshot(L"menus-document-context");
  const std::vector<String> expected = {
      L"Undo\tCtrl+Z",  L"Redo\tShift+Ctrl+Z", L"-",
      L"Cut\tCtrl+X",   L"Copy\tCtrl+C", L"Paste insert\tCtrl+V", L"Paste write\tCtrl+B", L"Delete\tDel", L"-",
      L"Fill selection...", L"-",
      L"Select block...\tCtrl+E", L"Select all\tCtrl+A", L"Copy offset\tAlt+Ins",
  };
  std::vector<String> shown;
  for (const TAccMenuLine& l : lines) shown.push_back(LineName(l));
  EXPECT_EQ(shown, expected) << Dump(shown);

  // Copy offset, clicked: the caret's offset on the clipboard.
  const TAccMenuLine* copyOffset = LineNamed(lines, L"Copy offset\tAlt+Ins");
  ASSERT_NE(copyOffset, nullptr);
  EXPECT_TRUE(ClipboardAfter([&] { ASSERT_TRUE(LeftClickAt(CentreOf(copyOffset->Bounds), popup)); }, L"1A"));
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }));

  // With a selection, Fill selection from the menu key opens its dialog.
  Command(main, TCommand::EditSelectAll1);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Length(h): 40"); }));
  Press(VK_APPS);
  lines = PopupLines(popup);
  ASSERT_NE(popup, nullptr) << "no context menu from the menu key";
  const TAccMenuLine* fill = LineNamed(lines, L"Fill selection...");
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(fill->Available);
  ASSERT_TRUE(LeftClickAt(CentreOf(fill->Bounds), popup));
  HWND dialog = WaitForForm(L"Fill selection");
  ASSERT_NE(dialog, nullptr) << "no Fill selection dialog";
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  CloseAndExpectExitCode0(main);
}

// Redo by its two keys: typed, undone, redone, and saved; the Edit menu
// offers Redo exactly while something undone waits.
TEST_F(KovMenus, RedoByItsKeysAndTheEditMenu) {
  const std::vector<uint8_t> original = {0x10, 0x20, 0x30, 0x40};
  WriteAll(File(L"r.bin"), std::string(original.begin(), original.end()));
  File(L"r.bin.bak");
  Start(L"r.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  auto modified = [&] { return StatusShows(main, L"* Modified *"); };
  HWND bar = ChildWindow(main, L"", L"Menu");
  ASSERT_NE(bar, nullptr) << "no menu bar";
  // Whether the Edit menu's Redo line is available; the menu is closed again.
  auto redoOffered = [&](const wchar_t* screenshot) {
    const std::vector<TAccMenuLine> menus = AccessibleMenuLines(bar);
    size_t edit = menus.size();
    for (size_t i = 0; i < menus.size(); ++i)
      if (menus[i].Name == L"Edit") edit = i;
    EXPECT_LT(edit, menus.size()) << "no Edit menu";
    if (edit == menus.size()) return false;
    std::set<HWND> known;
    Front(main);
    EXPECT_EQ(AccessibleDefaultAction(bar, edit), S_OK) << "the Edit menu refused to open";
    HWND popup = NewPopupMenu(pid_, known);
    EXPECT_NE(popup, nullptr) << "the Edit menu did not open";
    if (!popup) return false;
    WaitUntilPainted(popup);
    const std::vector<TAccMenuLine> lines = AccessibleMenuLines(popup);
    const TAccMenuLine* redo = LineNamed(lines, L"Redo\tShift+Ctrl+Z");
    EXPECT_NE(redo, nullptr) << "no Redo line";
    if (screenshot) SaveScreenshot(screenshot);
    EXPECT_EQ(AccessibleDefaultAction(bar, edit), S_OK) << "the Edit menu refused to close";
    WaitUntil([&] { return !IsWindowVisible(popup); });
    return redo && redo->Available;
  };
  EXPECT_FALSE(redoOffered(nullptr));

  // One digit: one step to undo (the high nibble of the first byte).
  Type(main, "5");
  ASSERT_TRUE(WaitUntil(modified));
  Chord({VK_CONTROL, 'Z'});
  ASSERT_TRUE(WaitUntil([&] { return !modified(); }));
  EXPECT_TRUE(redoOffered(L"menus-edit-redo"));
  Front(main);
  Chord({VK_CONTROL, VK_SHIFT, 'Z'});
  ASSERT_TRUE(WaitUntil(modified));
  EXPECT_FALSE(redoOffered(nullptr));
  Front(main);
  Chord({VK_CONTROL, 'Z'});
  ASSERT_TRUE(WaitUntil([&] { return !modified(); }));
  Chord({VK_CONTROL, 'Y'});
  ASSERT_TRUE(WaitUntil(modified));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !modified(); }));
  std::vector<uint8_t> expected = original;
  expected[0] = 0x50;
  EXPECT_EQ(FileBytes(File(L"r.bin")), expected);
  // After the save nothing is left to redo or undo.
  Front(main);
  Chord({VK_CONTROL, 'Y'});
  Chord({VK_CONTROL, 'Z'});
  EXPECT_FALSE(redoOffered(nullptr));
  EXPECT_FALSE(modified());
  EXPECT_EQ(FileBytes(File(L"r.bin")), expected);
  CloseAndExpectExitCode0(main);
}
