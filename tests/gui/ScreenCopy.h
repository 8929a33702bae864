#pragma once
// What the screen shows: a rectangle's pixels copied once (a GetPixel each
// is slow under Wine), and screenshots for looking at, saved as BMP files
// only where KOV_SCREENSHOTS names a folder; the tests' one BMP writer.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gui/PumpUntil.h"

namespace guitest {

// Pixels of 32 bits, top row first, as a 24-bit BMP file (viewers read a
// 32-bit one's empty fourth byte as full transparency); false when the file
// could not be written.
inline bool SaveBmp(const std::wstring& file, const uint32_t* bits, int w, int h) {
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  std::vector<char> rows(static_cast<size_t>(stride) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(&rows[y * stride + x * 3], &bits[y * w + x], 3);
  const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  const BITMAPFILEHEADER fh{0x4D42, offset + static_cast<DWORD>(rows.size()), 0, 0, offset};
  std::ofstream f(file.c_str(), std::ios::binary);
  f.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  f.write(reinterpret_cast<const char*>(&header), sizeof header);
  f.write(rows.data(), static_cast<std::streamsize>(rows.size()));
  return f.good();
}

// A copy of a rectangle of the screen's pixels, 32 bits each.
class TScreenCopy {
 public:
  TScreenCopy(int x, int y, int w, int h) : w_(w), h_(h) {
    screen_ = GetDC(nullptr);
    mem_ = CreateCompatibleDC(screen_);
    bi_.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bmp_ = CreateDIBSection(screen_, &bi_, DIB_RGB_COLORS, &bits_, nullptr, 0);
    HGDIOBJ old = SelectObject(mem_, bmp_);
    BitBlt(mem_, 0, 0, w, h, screen_, x, y, SRCCOPY);
    SelectObject(mem_, old);
  }
  explicit TScreenCopy(const RECT& r) : TScreenCopy(r.left, r.top, r.right - r.left, r.bottom - r.top) {}
  ~TScreenCopy() {
    DeleteObject(bmp_);
    DeleteDC(mem_);
    ReleaseDC(nullptr, screen_);
  }
  TScreenCopy(const TScreenCopy&) = delete;
  TScreenCopy& operator=(const TScreenCopy&) = delete;
  uint32_t Pixel(int x, int y) const { return Bits()[y * w_ + x] & 0xFFFFFF; }
  bool SamePixels(const TScreenCopy& other) const {
    return w_ == other.w_ && h_ == other.h_ &&
           std::memcmp(bits_, other.bits_, static_cast<size_t>(w_) * h_ * sizeof(uint32_t)) == 0;
  }
  void Save(const std::wstring& file) const { SaveBmp(file, Bits(), w_, h_); }

 private:
  const uint32_t* Bits() const { return static_cast<const uint32_t*>(bits_); }
  int w_, h_;
  HDC screen_, mem_;
  BITMAPINFO bi_{};
  HBITMAP bmp_;
  void* bits_ = nullptr;
};

// Pumps messages until the screen's rectangle `r` shows what `shows` looks
// for in a fresh copy of it; true when it did before `ms`. A window's
// picture reaches the screen only when its thread has waited for messages
// (Wine's display driver delivers it then), so a copy taken straight after a
// paint may still show what was there before.
template <class F, class D = void (*)(MSG&)>
bool PumpUntilScreenShows(const RECT& r, F shows, DWORD ms = 30000, D dispatch = &DispatchToWindow) {
  return PumpUntil(
      [&] {
        const TScreenCopy shot(r);
        return shows(shot);
      },
      ms, dispatch);
}

// The folder KOV_SCREENSHOTS names; empty without it.
inline std::wstring ScreenshotFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"KOV_SCREENSHOTS", folder, MAX_PATH)) return {};
  return folder;
}

// The whole screen as "<name>.bmp" in that folder (nothing without it).
inline void SaveScreenshot(const wchar_t* name) {
  const std::wstring folder = ScreenshotFolder();
  if (folder.empty()) return;
  TScreenCopy(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))
      .Save(folder + L"\\" + name + L".bmp");
}

// A window of this thread, painted afresh, as the screen shows it.
inline void SaveScreenshot(HWND window, const wchar_t* name) {
  const std::wstring folder = ScreenshotFolder();
  if (folder.empty()) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT r{};
  GetWindowRect(window, &r);
  TScreenCopy(r).Save(folder + L"\\" + name + L".bmp");
}

}  // namespace guitest
