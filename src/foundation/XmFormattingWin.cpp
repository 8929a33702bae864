/*
 * Formats durations as text and answers questions about code pages through the Windows API.
 * FormatDuration converts ticks to milliseconds and takes one of three routes: the shell's wording
 * for style 0, otherwise the function held in g_durationFormat, or FormatDurationOfDay when that
 * pointer is null. The pointer is shared by the whole process, bound during static initialisation
 * and read without a lock.
 */
#include <windows.h>
#include <shlwapi.h>

#include <cmath>
#include <vector>

#include "foundation/FoundationStrings.h"
#include "foundation/XmFormatting.h"
#include "foundation/XmStartupTools.h"

namespace {

TDurationFormatFunction BindDurationFormat() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<TDurationFormatFunction>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "GetDurationFormat")))
                : nullptr;
}

// Systems before Vista (and some other Windows implementations) have none.
TDurationFormatFunction g_durationFormat = BindDurationFormat();

}  // namespace

// Passing null selects the FormatDurationOfDay route; handing the returned pointer back restores
// the former one.
TDurationFormatFunction SetDurationFormatFunction(TDurationFormatFunction function) {
  TDurationFormatFunction previous = g_durationFormat;
  g_durationFormat = function;
  return previous;
}

String FormatDuration(int64_t ticks, int style) {
  double ms = DurationTicksToMilliseconds(ticks);
  String text;
  if (style == 0) {
    // The shell call takes a DWORD, so more than 4294967295 ms, about 49.7 days, gets a fixed text
    // instead of overflowing the cast.
    if (ms > 4294967295.0) return LoadStr(SExceedinglyLong);
    wchar_t buf[256] = {};
    StrFromTimeIntervalW(buf, 256, static_cast<DWORD>(std::llround(std::max(ms, 0.0))), 1000);
    text = buf;
  } else if (g_durationFormat) {
    // Counts in units of 100 ns, 10000 to a millisecond: 1500 ms becomes 15000000.
    const unsigned long long duration = static_cast<unsigned long long>(std::llround(ms)) * 10000;
    // Called with no buffer, it returns the length needed, terminator included; the cut at the
    // first null below removes that extra character.
    int n = g_durationFormat(LOCALE_USER_DEFAULT, 0, nullptr, duration, nullptr, nullptr, 0);
    if (n <= 0) RaiseLastOSError();
    text.assign(static_cast<size_t>(n), L'\0');
    if (g_durationFormat(LOCALE_USER_DEFAULT, 0, nullptr, duration, nullptr, text.data(), n) <= 0)
      RaiseLastOSError();
  } else {
    TDateFormatSettings fs = DateFormatSettings;
    wchar_t sep[8] = L":";
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, 8) > 0 && sep[0]) fs.TimeSeparator = sep[0];
    text = FormatDurationOfDay(std::llround(ms), LoadStr(SDurationFormat), fs);
  }
  size_t nul = text.find(L'\0');
  if (nul != String::npos) text.resize(nul);
  return Trim(text);
}

int GetLocaleAnsiCodePage(uint32_t locale, bool zeroIfUnknown) {
  wchar_t buf[6] = {};
  int32_t cp;
  if (GetLocaleInfoW(locale, LOCALE_IDEFAULTANSICODEPAGE, buf, 6) > 0 && TryStrToInt(buf, cp)) return cp;
  return zeroIfUnknown ? 0 : static_cast<int>(GetACP());
}

bool IsValidInCodePage(std::string_view bytes, uint32_t codePage) {
  // Zero length is an error to MultiByteToWideChar, so empty input is answered here.
  if (bytes.empty()) return true;
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

bool CanConvertToCodePage(std::wstring_view text, uint32_t codePage) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  // UTF-7 and UTF-8 accept no default-character flag and cannot fail anyway.
  bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
  // Without WC_NO_BEST_FIT_CHARS a lookalike character could be substituted without setting
  // usedDefault, and a lossy conversion would pass.
  int n = WideCharToMultiByte(codePage, utf ? 0 : WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                              nullptr, 0, nullptr, utf ? nullptr : &usedDefault);
  return n > 0 && !usedDefault;
}

String CodePageToUnicode(std::string_view bytes, uint32_t codePage, uint32_t flags) {
  return XmStartup::CodePageToWide(bytes, codePage, flags);
}
