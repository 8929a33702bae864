/*
 * Handles caption text, hint parts and rounding without touching a window, and holds the hook for
 * exceptions. The text routines leave their input alone and return new strings; StripAccelChars
 * and FindAccelChar both take "&&" as a literal ampersand. TBCallShowingExceptions hands what it
 * catches to the function stored in TBExceptionHandler, which starts out empty.
 */
#include "toolbar/TBCommon.h"

#include <cstdint>
#include <limits>

int DivRoundUp(int x, int d) {
  if (d == 0) throw ERangeError();
  int q = x / d;
  // Division cuts toward zero, so a remainder means one step further out: -7 / 3 gives -2 with
  // remainder -1, the signs differ, and the result is -3.
  if (x % d != 0) q += ((x < 0) != (d < 0)) ? -1 : 1;
  return q;
}

int TBMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c, r = p % c;
  // Doubling the remainder tests for a half without fractions: 7 * 1 / 2 has q = 3, r = 1, and 2
  // >= 2 makes it 4. c is widened before the minus because the smallest int has no positive
  // counterpart.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

String StripAccelChars(std::wstring_view s) {
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != L'&') {
      r += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == L'&') {
      r += L'&';
      ++i;
    }
  }
  return r;
}

String EscapeAmpersands(std::wstring_view s) {
  String r;
  r.reserve(s.size() + 4);
  for (wchar_t c : s) {
    r += c;
    if (c == L'&') r += L'&';
  }
  return r;
}

String StripTrailingPunctuation(std::wstring_view s) {
  size_t n = s.size();
  if (n >= 2 && s[n - 1] == L':') return String(s.substr(0, n - 1));
  if (n > 3 && s.substr(n - 3) == L"...") return String(s.substr(0, n - 3));
  return String(s);
}

wchar_t FindAccelChar(std::wstring_view s) {
  wchar_t found = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != L'&') continue;
    if (i + 1 >= s.size()) break;  // a lone "&" at the end marks nothing
    if (s[i + 1] == L'&') {
      ++i;
      continue;
    }
    found = s[i + 1];
  }
  return found;
}

String GetShortHint(std::wstring_view hint) {
  size_t p = hint.find(L'|');
  return String(p == std::wstring_view::npos ? hint : hint.substr(0, p));
}

String GetLongHint(std::wstring_view hint) {
  size_t p = hint.find(L'|');
  return String(p == std::wstring_view::npos ? hint : hint.substr(p + 1));
}

String VerticalFaceName(std::wstring_view face) {
  constexpr size_t kFaceNameChars = 31;  // LF_FACESIZE less the terminating zero
  // With the "@" added, a name of 30 characters still fits and one of 31 does not.
  if (face.empty() || face.size() + 1 > kFaceNameChars) return {};
  return L"@" + String(face);
}

int MenuShowDelayFromText(const String* text) {
  if (!text) return 400;
  int32_t v = 0;
  if (!TryStrToInt(*text, v)) return 0;
  return v < 0 ? 0 : v;
}

std::function<void(const Exception&)>& TBExceptionHandler() {
  // Built on the first call, so code that runs during static initialisation can already store a
  // handler here.
  static std::function<void(const Exception&)> handler;
  return handler;
}

void TBCallShowingExceptions(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    if (TBExceptionHandler()) TBExceptionHandler()(e);
  } catch (const std::exception& e) {
    Exception ex(Utf8ToString(e.what()));
    if (TBExceptionHandler()) TBExceptionHandler()(ex);
  }
}
