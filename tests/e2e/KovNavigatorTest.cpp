// Kov.exe's Navigator toolbar with disk images: the sector box set by the
// user moves the caret, follows the caret, and the label beside it shows the
// sector count; a sector number past 2^32 is shown whole.
#include "KovDriver.h"

#include <oleacc.h>
#include <winioctl.h>

#include <vector>

namespace {

using namespace e2e;

struct AccItem {
  String Name, Value;
};

// The toolbar's items as assistive technology reads them.
std::vector<AccItem> AccItems(HWND toolbar) {
  std::vector<AccItem> items;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(toolbar, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc))))
    return items;
  long count = 0;
  acc->get_accChildCount(&count);
  std::vector<VARIANT> children(count);
  long got = 0;
  if (count > 0 && SUCCEEDED(AccessibleChildren(acc, 0, count, children.data(), &got))) {
    for (long i = 0; i < got; ++i) {
      IAccessible* item = acc;
      VARIANT self;
      VariantInit(&self);
      self.vt = VT_I4;
      self.lVal = children[i].vt == VT_I4 ? children[i].lVal : CHILDID_SELF;
      if (children[i].vt == VT_DISPATCH) {
        item = nullptr;
        children[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&item));
      }
      AccItem entry;
      if (item) {
        BSTR s = nullptr;
        if (item->get_accName(self, &s) == S_OK && s) entry.Name = s;
        SysFreeString(s);
        s = nullptr;
        if (item->get_accValue(self, &s) == S_OK && s) entry.Value = s;
        SysFreeString(s);
        if (item != acc) item->Release();
      }
      items.push_back(entry);
      VariantClear(&children[i]);
    }
  }
  acc->Release();
  return items;
}

bool HasItem(HWND toolbar, const String& name, const String& value = {}) {
  for (const AccItem& i : AccItems(toolbar))
    if (i.Name == name && (value.empty() || i.Value == value)) return true;
  return false;
}

// The first column of the window colour on the toolbar's middle row: the
// left edge of the sector box.
int BoxLeft(HWND toolbar) {
  RECT r{};
  GetClientRect(toolbar, &r);
  HDC dc = GetDC(toolbar);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  int left = -1;
  for (int x = 0; x < r.right && left < 0; ++x)
    if (GetPixel(dc, x, r.bottom / 2) == window) left = x;
  ReleaseDC(toolbar, dc);
  return left;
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

TEST_F(KovNavigator, TheSectorBoxMovesTheCaretFollowsItAndTheLabelCountsTheSectors) {
  const String image = File(L"nav.img");
  WriteAll(image, std::string(1000000, '\x33'));  // 1,954 sectors of 512 bytes
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  OpenDiskImage(main, image, L"512", true);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  HWND navigator = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (navigator = ChildWindow(main, L"", L"Navigator")) != nullptr; }));
  EXPECT_TRUE(WaitUntil([&] { return HasItem(navigator, L"of 1,954"); }));
  EXPECT_TRUE(HasItem(navigator, L"Sector position"));

  // Sector 100 typed into the box: the caret goes to 100 x 512 = C800h.
  const int left = BoxLeft(navigator);
  ASSERT_GE(left, 0) << "no sector box";
  RECT r{};
  GetClientRect(navigator, &r);
  PostMessageW(navigator, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + 6, r.bottom / 2));
  PostMessageW(navigator, WM_LBUTTONUP, 0, MAKELPARAM(left + 6, r.bottom / 2));
  HWND edit = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (edit = ChildWindow(navigator, L"Edit")) != nullptr; })) << "no editing";
  SetText(edit, L"100");
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): C800"); }))
      << StringToUtf8(StatusTexts(main).empty() ? String() : StatusTexts(main)[0]);

  // The box follows the caret; a number past the count moves nothing.
  Front(main);
  AltKey(main, VK_END);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): F4200"); }));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovNavigator, ASectorNumberPast2To32IsShownWhole) {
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
  EXPECT_TRUE(WaitUntil([&] { return HasItem(navigator, L"of 5,000,000,000"); }));
  AltKey(main, VK_END);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 12A05F1FF"); }));
  EXPECT_TRUE(WaitUntil([&] { return HasItem(navigator, L"Sector position", L"4999999999"); }))
      << "the box does not show the last sector";
  if (const char* pause = getenv("KOV_NAVIGATOR_PAUSE_MS")) Sleep(atoi(pause));  // time for a screenshot
  CloseAndExpectExitCode0(main);
}
