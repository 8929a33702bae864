// The toolbar layer's start and the sound library: woken ahead of the first
// menu only where a menu sound is set, and otherwise loaded by the first
// sound played (a process of its own, so that nothing else loaded it).
#include <windows.h>

#include <gtest/gtest.h>

#include "themes/TBTStartup.h"
#include "toolbar/TBSettings.h"

namespace {

constexpr wchar_t kEventKey[] = L"AppEvents\\Schemes\\Apps\\.Default\\KovStartupTestSound";

TEST(ThemesStartup, WithoutAMenuSoundTheSoundLibraryLoadsWithTheFirstSoundPlayed) {
  ASSERT_EQ(GetModuleHandleW(L"winmm.dll"), nullptr) << "linked so that the start loads it";
  TBTStartup();
  // The layer's end waits for a waking thread, had the start made one.
  TBTShutdown();
  EXPECT_EQ(GetModuleHandleW(L"winmm.dll"), nullptr);

  // A sound set for an event of this test's own (no file behind it: the
  // call is silent), played as a menu plays its sounds.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (String(kEventKey) + L"\\.Current").c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t wave[] = L"C:\\windows\\media\\kov-no-such-sound.wav";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wave), sizeof wave);
  RegCloseKey(key);
  SystemSettings().PlaySoundEvent(L"KovStartupTestSound");
  const HMODULE winmm = GetModuleHandleW(L"winmm.dll");
  EXPECT_NE(winmm, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, kEventKey);
  // The sound plays on a thread of the library's: it is stopped before the
  // process ends, which under load could otherwise end with it still busy.
  using TPlaySound = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
  if (winmm)
    if (auto stop = reinterpret_cast<TPlaySound>(reinterpret_cast<void*>(GetProcAddress(winmm, "PlaySoundW"))))
      stop(nullptr, nullptr, 0);
}

}  // namespace
