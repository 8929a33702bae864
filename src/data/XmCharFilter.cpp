/*
 * Converts sets of byte values between three forms: a table of 256 flags, the hexadecimal range
 * text a user types, and 32 packed bytes for storage. It also computes the preset filters and
 * holds the user's filter for each character set. Those filters are the only state and last as
 * long as the process; the conversions depend on their arguments alone.
 */
#include "data/XmCharFilter.h"

#include <optional>

#include "data/DataStrings.h"

namespace {

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// One or two hexadecimal digits; -1 for anything else.
int ParseByte(std::wstring_view s) {
  if (s.empty() || s.size() > 2) return -1;
  int v = 0;
  for (wchar_t c : s) {
    const int d = HexValue(c);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool IsSeparator(wchar_t c) { return c == L',' || c == L';' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

String ByteText(int b) { return String(1, L"0123456789ABCDEF"[b >> 4]) + L"0123456789ABCDEF"[b & 15]; }

// An empty optional means no choice was made, which differs from a stored filter that hides
// nothing.
std::array<std::optional<TControlChars>, CharFilterSets>& UserFilters() {
  static std::array<std::optional<TControlChars>, CharFilterSets> filters;
  return filters;
}

}  // namespace

TControlChars ParseByteRanges(std::wstring_view text) {
  // Blanks next to a dash belong to the range: "00 - 1F" is one item.
  String joined;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L' ' || c == L'\t') {
      size_t j = i;
      while (j < text.size() && (text[j] == L' ' || text[j] == L'\t')) ++j;
      const bool beforeDash = j < text.size() && text[j] == L'-';
      const bool afterDash = !joined.empty() && joined.back() == L'-';
      // A run of blanks shrinks to one, or to none beside a dash: "00 - 1F" becomes "00-1F", while
      // "00  1F" stays two items.
      if (!beforeDash && !afterDash) joined += L' ';
      // The loop's ++i then lands on the first character after the blanks.
      i = j - 1;
      continue;
    }
    joined += c;
  }
  TControlChars values{};
  size_t i = 0;
  while (i < joined.size()) {
    if (IsSeparator(joined[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < joined.size() && !IsSeparator(joined[end])) ++end;
    const std::wstring_view item = std::wstring_view(joined).substr(i, end - i);
    // Only the first dash splits the item. In "00-1F-20" the rest, "1F-20", is too long for a byte
    // and raises the error, as does a dash with a side left empty.
    const size_t dash = item.find(L'-');
    int from, to;
    if (dash == std::wstring_view::npos) {
      from = to = ParseByte(item);
    } else {
      from = ParseByte(item.substr(0, dash));
      to = ParseByte(item.substr(dash + 1));
    }
    if (from < 0 || to < 0) throw EConvertError(Format(LoadStr(SNoByteRange), {String(item)}));
    if (from > to) std::swap(from, to);
    for (int b = from; b <= to; ++b) values[static_cast<size_t>(b)] = true;
    i = end;
  }
  return values;
}

String FormatByteRanges(const TControlChars& values) {
  String text;
  for (int b = 0; b < 256;) {
    if (!values[static_cast<size_t>(b)]) {
      ++b;
      continue;
    }
    // Extends the run to its last set value, so 00 to 1F and 7F come out as "00-1F, 7F".
    int e = b;
    while (e + 1 < 256 && values[static_cast<size_t>(e + 1)]) ++e;
    if (!text.empty()) text += L", ";
    text += ByteText(b);
    if (e > b) text += L"-" + ByteText(e);
    b = e + 1;
  }
  return text;
}

TControlChars CharFilterPreset(TCharFilterPreset preset, const TCharMap& map, const TControlChars& controls) {
  TControlChars hidden{};
  switch (preset) {
    case TCharFilterPreset::PrintableAscii:
      // Tests the mapped character, not the byte, so the same byte can be hidden in one character
      // set and shown in another.
      for (size_t b = 0; b < 256; ++b) hidden[b] = map[b] < 0x20 || map[b] > 0x7E;
      break;
    case TCharFilterPreset::AllButControlChars: hidden = controls; break;
    case TCharFilterPreset::All: break;
  }
  return hidden;
}

// Leaves `hidden` untouched when it returns false, so a caller can fill in its default beforehand.
bool UserCharFilter(int charset, TControlChars& hidden) {
  if (charset < 0 || charset >= CharFilterSets || !UserFilters()[static_cast<size_t>(charset)]) return false;
  hidden = *UserFilters()[static_cast<size_t>(charset)];
  return true;
}

void SetUserCharFilter(int charset, const TControlChars& hidden) {
  // An index outside the sets is ignored without an error.
  if (charset >= 0 && charset < CharFilterSets) UserFilters()[static_cast<size_t>(charset)] = hidden;
}

void ClearUserCharFilter(int charset) {
  if (charset >= 0 && charset < CharFilterSets) UserFilters()[static_cast<size_t>(charset)].reset();
}

// Value 0x1F, which is 31, goes to byte 3, bit 7. Stored filters depend on this layout, so it must
// change together with UnpackCharFilter, if at all.
TPackedCharFilter PackCharFilter(const TControlChars& hidden) {
  TPackedCharFilter packed{};
  for (size_t b = 0; b < 256; ++b)
    if (hidden[b]) packed[b / 8] = static_cast<uint8_t>(packed[b / 8] | (1u << (b % 8)));
  return packed;
}

TControlChars UnpackCharFilter(const TPackedCharFilter& packed) {
  TControlChars hidden{};
  for (size_t b = 0; b < 256; ++b) hidden[b] = (packed[b / 8] >> (b % 8)) & 1;
  return hidden;
}
