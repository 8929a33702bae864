// The AnsiChar row's character set over the system's code pages (run with
// the US English locale: ANSI 1252, OEM 437).
#include <windows.h>

#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/XmEncodingAdapter.h"

namespace {

enum TSet { csAnsi, csOem, csMac, csEbcdic };

TXmEncoding SystemSet(TSet set) {
  TCharMap map;
  switch (set) {
    case csAnsi: GetAnsiCharMap(map); break;
    case csOem: GetOemCharMap(map); break;
    case csMac: GetMacCharMap(map); break;
    case csEbcdic: GetEbcdicCharMap(map); break;
  }
  return TXmEncoding(map, L"");
}

TEST(XmEncodingAdapterWin, CharactersOfTheSystemsSets) {
  ASSERT_EQ(GetAnsiCodePage(), 1252u);
  const struct {
    TSet set;
    uint8_t byte;
    wchar_t ch;
  } cases[] = {
      {csAnsi, 0x80, L'\u20AC'}, {csAnsi, 0x9F, L'\u0178'}, {csAnsi, 0xE9, L'\u00E9'}, {csAnsi, 0x41, L'A'},
      {csOem, 0x01, L'\u263A'},  {csOem, 0x80, L'\u00C7'},  {csOem, 0xB0, L'\u2591'},  {csOem, 0xE1, L'\u00DF'},
      {csMac, 0x80, L'\u00C4'},  {csMac, 0xA5, L'\u2022'},  {csMac, 0x41, L'A'},
      {csEbcdic, 0xC1, L'A'},    {csEbcdic, 0x81, L'a'},    {csEbcdic, 0xF0, L'0'},    {csEbcdic, 0x40, L' '},
  };
  for (const auto& c : cases) {
    const TXmEncoding enc = SystemSet(c.set);
    TXmEncodingAdapter adapter(enc);
    EXPECT_EQ(adapter.GetString(TBytes{c.byte}), String(1, c.ch)) << c.set << " " << int(c.byte);
    EXPECT_EQ(ToHex(adapter.GetBytes(std::wstring_view(&c.ch, 1))), ToHex(TBytes{c.byte})) << c.set;
  }
  // Characters a set lacks give no byte (no best-fit "A" for "\u0100", no
  // "?" for the euro sign in OEM 437).
  const struct {
    TSet set;
    const wchar_t* text;
  } missing[] = {{csAnsi, L"\u0100"}, {csAnsi, L"\u0416"}, {csOem, L"\u20AC"}, {csMac, L"\u0416"},
                 {csEbcdic, L"\u4E2D"}};
  for (const auto& m : missing) {
    const TXmEncoding enc = SystemSet(m.set);
    EXPECT_TRUE(TXmEncodingAdapter(enc).GetBytes(m.text).empty()) << m.set;
  }
}

// The ANSI set agrees with the system's own conversion without best fit:
// a character has a byte exactly when the system converts it without its
// default character, and it is the same byte.
TEST(XmEncodingAdapterWin, AnsiSetAgreesWithTheSystemsConversion) {
  const TXmEncoding enc = SystemSet(csAnsi);
  TXmEncodingAdapter adapter(enc);
  int checked = 0;
  for (unsigned u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    const wchar_t c = static_cast<wchar_t>(u);
    char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
    const TBytes ours = adapter.GetBytes(std::wstring_view(&c, 1));
    if (n == 1 && !usedDefault) {
      ASSERT_EQ(ours.size(), 1u) << std::hex << u;
      EXPECT_EQ(ours[0], static_cast<uint8_t>(out[0])) << std::hex << u;
      ++checked;
    } else {
      EXPECT_TRUE(ours.empty()) << std::hex << u;
    }
  }
  EXPECT_GE(checked, 251);
}

TEST(XmEncodingAdapterWin, TheAnsiCharRowInTheOemSet) {
  const TXmEncoding oem = SystemSet(csOem);
  TXmEncodingAdapter adapter(oem);
  TAnsiCharConverter c;
  c.Encoding = &adapter;
  EXPECT_EQ(Show(c, Hex("01")), L"\u263A");
  EXPECT_EQ(ToHex(Store(c, L"\u2591")), "B0");
  EXPECT_THROW(Store(c, L"\u20AC"), EDTCInvalidConversion);
}

}  // namespace
