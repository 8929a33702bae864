// Kov.exe's Navigator toolbar with disk images: the sector box set by the
// user moves the caret and follows the caret; sector numbers past 2^32
// are shown and set whole. (The count label is painted only: another
// process cannot read it back under Wine.)
#include "KovDriver.h"

#include <winioctl.h>

#include <vector>

namespace {

using namespace e2e;

// The first column of the window colour on the toolbar's middle row: the
// left edge of the sector box.
int BoxLeft(HWND toolbar) {
  RECT r{};
  GetClientRect(toolbar, &r);
  POINT origin{0, r.bottom / 2};
  ClientToScreen(toolbar, &origin);
  // Read from the screen: another process's window surface is not ours to read.
  HDC dc = GetDC(nullptr);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  int left = -1;
  for (int x = 0; x < r.right && left < 0; ++x)
    if (GetPixel(dc, origin.x + x, origin.y) == window) left = x;
  ReleaseDC(nullptr, dc);
  return left;
}

// A click into the sector box starts editing it: its in-place control.
HWND EditSectorBox(HWND toolbar) {
  // The box is enabled when the program is next idle (a message, as a mouse
  // move of the user's would be, brings that about).
  int left = -1;
  if (!WaitUntil([&] {
        PostMessageW(GetAncestor(toolbar, GA_ROOT), WM_NULL, 0, 0);
        return (left = BoxLeft(toolbar)) >= 0;
      }))
    return nullptr;
  RECT r{};
  GetClientRect(toolbar, &r);
  PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + 6, r.bottom / 2));
  PostMessageW(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(left + 6, r.bottom / 2));
  HWND edit = nullptr;
  WaitUntil([&] { return (edit = ChildWindow(toolbar, L"Edit")) != nullptr; });
  return edit;
}

// The control's text (asked of it: the window's own caption is not kept
// for another process).
String TextOf(HWND w) {
  wchar_t text[64] = {};
  SendMessageW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

// A file of `size` bytes that takes no room (the system leaves it sparse).
void SparseFile(const String& name, int64_t size) {
  HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  DeviceIoControl(f, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(f));
  CloseHandle(f);
}

class KovNavigator : public KovSession {};

}  // namespace

TEST_F(KovNavigator, SectorNumbersPast2To32AreShownAndSetWhole) {
  // One-byte sectors of a 5,000,000,000-byte image.
  const String image = File(L"huge.img");
  SparseFile(image, 5000000000LL);
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  OpenDiskImage(main, image, L"1", true);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  HWND navigator = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (navigator = ChildWindow(main, L"", L"Navigator")) != nullptr; }));
  // The box follows the caret to the last sector.
  AltKey(main, VK_END);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 12A05F1FF"); }));
  if (const char* pause = getenv("KOV_NAVIGATOR_PAUSE_MS")) Sleep(atoi(pause));  // time for a screenshot
  HWND edit = EditSectorBox(navigator);
  ASSERT_NE(edit, nullptr) << "no sector box to edit";
  EXPECT_EQ(TextOf(edit), L"4999999999");
  // Sector 4,294,967,296 = 2^32: the caret goes to 100000000h.
  SetText(edit, L"4294967296");
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 100000000"); }));
  CloseAndExpectExitCode0(main);
}
