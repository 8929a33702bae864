#include "foundation/XmHttp.h"

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int SequenceLength(uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether `s[i..]` holds a valid sequence of `len` bytes (or, with
// `partialOk`, a valid beginning of one that the data ends in).
bool ValidSequence(std::string_view s, size_t i, int len, bool partialOk) {
  auto b0 = static_cast<uint8_t>(s[i]);
  for (int k = 1; k < len; ++k) {
    if (i + k >= s.size()) return partialOk;
    auto b = static_cast<uint8_t>(s[i + k]);
    uint8_t lo = 0x80, hi = 0xBF;
    if (k == 1) {
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    if (b < lo || b > hi) return false;
  }
  return true;
}

// The length of the incomplete sequence the bytes end with, or -1 when
// they are not UTF-8 at all.
int IncompleteTail(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    int len = SequenceLength(static_cast<uint8_t>(s[i]));
    if (len == 0 || !ValidSequence(s, i, len, true)) return -1;
    if (i + static_cast<size_t>(len) > s.size()) return static_cast<int>(s.size() - i);
    i += static_cast<size_t>(len);
  }
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return IncompleteTail(bytes) == 0; }

String TDownloadTextDecoder::Decode(std::string_view piece) {
  std::string data = carry_ + std::string(piece);
  carry_.clear();
  int tail = IncompleteTail(data);
  if (tail < 0) return ansi_(data);
  carry_ = data.substr(data.size() - static_cast<size_t>(tail));
  data.resize(data.size() - static_cast<size_t>(tail));
  return Utf8ToString(data);
}

String TDownloadTextDecoder::Finish() {
  String rest = carry_.empty() ? String() : ansi_(carry_);
  carry_.clear();
  return rest;
}
