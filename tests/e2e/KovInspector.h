#pragma once
// Kov.exe's data inspector panel read and driven from another process: the
// grid's rows through its window text, its values typed into its in-place
// editor, its "go to:" links found on the screen and clicked with the real
// mouse.
#include <algorithm>
#include <utility>
#include <vector>

#include "KovDriver.h"

namespace e2e {

// The grid's rows ("name<Tab>value"), read through its window text.
inline std::vector<std::pair<String, String>> InspectorRows(HWND grid) {
  std::vector<std::pair<String, String>> rows;
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(grid, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTimeout, &length)) return rows;
  std::vector<wchar_t> text(length + 1);
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(grid, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, kTimeout,
                      &copied);
  String all(text.data());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(L"\r\n", start);
    if (end == String::npos) end = all.size();
    const String line = all.substr(start, end - start);
    const size_t tab = line.find(L'\t');
    if (tab != String::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    start = end + 2;
  }
  return rows;
}

inline String RowValue(HWND grid, const String& name) {
  String names;
  for (const auto& [n, v] : InspectorRows(grid)) {
    if (n == name) return v;
    names += L" " + n;
  }
  return L"<no row " + name + L" among" + names + L">";
}

// Whether Kov's data inspector still has a refresh to make, as the main
// window answers its test message (no answer counts as yes).
inline bool InspectorRefreshPending(HWND main) {
  DWORD_PTR pending = 1;
  SendMessageTimeoutW(main, WM_KOV_INSPECTORREFRESH, 0, 0, SMTO_NORMAL, kTimeout, &pending);
  return pending != 0;
}

inline std::string DumpRows(HWND grid) {
  std::string out;
  for (const auto& [n, v] : InspectorRows(grid)) out += "\n" + StringToUtf8(n) + " = " + StringToUtf8(v);
  return out;
}

inline int RowIndex(HWND grid, const String& name) {
  const auto rows = InspectorRows(grid);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == name) return static_cast<int>(i);
  return -1;
}

// Where the grid shows the "go to:" link of the row (screen coordinates),
// found by its colour: links are drawn in pure blue and underlined. The
// links of the integer rows stand in adjacent rows, so the distance of two
// links is the row height, and a link's row is its top over that height.
inline bool FindInspectorLink(HWND grid, int row, POINT& at) {
  RECT r{};
  GetClientRect(grid, &r);
  POINT origin{0, 0};
  ClientToScreen(grid, &origin);
  const TScreenCopy pixels(origin.x, origin.y, r.right, r.bottom);
  struct Band {
    int top = 0, bottom = 0, left = 0, right = 0;
  };
  std::vector<Band> bands;
  for (int y = 0; y < r.bottom; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < r.right; ++x)
      if (pixels.Pixel(x, y) == 0x0000FF) {
        if (left < 0) left = x;
        right = x;
      }
    if (left < 0) continue;
    if (!bands.empty() && bands.back().bottom == y - 1) {
      Band& b = bands.back();
      b.bottom = y;
      b.left = std::min(b.left, left);
      b.right = std::max(b.right, right);
    } else {
      bands.push_back({y, y, left, right});
    }
  }
  if (bands.size() < 2) return false;
  int height = r.bottom;
  for (size_t i = 1; i < bands.size(); ++i) height = std::min(height, bands[i].top - bands[i - 1].top);
  for (const Band& b : bands)
    if (b.top / height == row) {
      at = {origin.x + (b.left + b.right) / 2, origin.y + (b.top + b.bottom) / 2};
      return true;
    }
  return false;
}

// A portable copy of Kov.exe with its data inspector.
class KovInspector : public KovSession {
 protected:
  // A test plug-in library put into the program's "Plugins" folder.
  void AddPlugin(const String& name) {
    if (GetFileAttributesW((folder_ + L"Plugins").c_str()) == INVALID_FILE_ATTRIBUTES) Folder(L"Plugins");
    const String target = File(L"Plugins\\" + name);
    String built = BuiltProgram();
    built.resize(built.find_last_of(L'\\') + 1);
    ASSERT_TRUE(CopyFileW((built + L"TestPlugins\\" + name).c_str(), target.c_str(), FALSE))
        << StringToUtf8(name);
  }
  using KovSession::File;
  String File(const String& name, const std::vector<uint8_t>& bytes) {
    const String file = KovSession::File(name);
    WriteBytes(file, bytes);
    return file;
  }
  // The test library's third type cannot be made: one error box when the
  // rows are built, answered.
  void ExpectBox(const String& part) {
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << StringToUtf8(part);
    EXPECT_NE(BoxText(box).find(part), String::npos) << StringToUtf8(BoxText(box));
    Answer(box, IDOK);
  }
  // The main window: the program's window with the MDI client (before it
  // shows, an error box at start may be owned by another window).
  HWND MainWindow() {
    HWND main = nullptr;
    WaitUntil([&] {
      main = FindWindowOfProgram(false);
      return main && FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    });
    return main;
  }
  HWND WaitForGrid(HWND main) {
    HWND grid = nullptr;
    WaitUntil([&] { return (grid = ChildWindow(main, L"TXmPropertyGrid")) != nullptr; });
    return grid;
  }
  // Types `value` into the row's value cell and confirms it with Enter, as
  // a user does: a click on the first row's value, Down to the row. Sent,
  // not posted, so that each step is done before the next.
  void EnterValue(HWND grid, const String& row, const String& value) {
    const int index = RowIndex(grid, row);
    ASSERT_GE(index, 0) << StringToUtf8(row);
    RECT r{};
    GetClientRect(grid, &r);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, kTimeout, &result);
    SendMessageTimeoutW(grid, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, kTimeout, &result);
    HWND editor = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (editor = ChildWindow(grid, L"TXmInplaceEdit")) != nullptr; }));
    for (int i = 0; i < index; ++i) {
      SendMessageTimeoutW(editor, WM_KEYDOWN, VK_DOWN, 1, SMTO_NORMAL, kTimeout, &result);
      SendMessageTimeoutW(editor, WM_KEYUP, VK_DOWN, 0xC0000001, SMTO_NORMAL, kTimeout, &result);
    }
    // The refresh a change before this one asked for (a save, a toggle, the
    // last value) loads the editor anew: a value typed before it is lost.
    HWND main = GetAncestor(grid, GA_ROOTOWNER);
    ASSERT_TRUE(WaitUntil([&] { return !InspectorRefreshPending(main); })) << "the inspector's refresh never came";
    wchar_t text[256] = {};
    SendMessageTimeoutW(editor, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &result);
    ASSERT_EQ(String(text), RowValue(grid, row)) << StringToUtf8(row);
    SendMessageTimeoutW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), SMTO_NORMAL, kTimeout, &result);
    // Posted: a refused value shows a modal box.
    PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
  }
};

inline std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

}  // namespace e2e
