/*
 * Decodes one UTF-8 code point at a time out of a byte vector, names the reason when the bytes do
 * not form one, and moves an index forwards or backwards by code points. A forward step is plain
 * decoding. A backward step guesses the lead byte from the kinds of the neighbouring bytes, then
 * decodes from there to confirm the guess. Nothing is kept between calls: the caller's index is
 * the whole position.
 */
#include "inspector/XmUnicodeMisc.h"

#include "inspector/InspectorStrings.h"

namespace {

enum ByteClass { bcNone, bcSingle, bcContinuation, bcLead2, bcLead3, bcLead4, bcInvalid };

// Indexes outside the vector give bcNone, so callers can look at neighbours without checking
// bounds. C0, C1 and F5 to F7 still count as lead bytes here; the overlong and range checks of the
// decoder refuse the values they encode.
ByteClass ClassAt(const std::vector<uint8_t>& bytes, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(bytes.size())) return bcNone;
  uint8_t b = bytes[static_cast<size_t>(index)];
  if (b <= 0x7F) return bcSingle;
  if (b <= 0xBF) return bcContinuation;
  if (b <= 0xDF) return bcLead2;
  if (b <= 0xEF) return bcLead3;
  if (b <= 0xF7) return bcLead4;
  return bcInvalid;
}

// Continuation byte number `which` (1 to 3) of the sequence whose next byte
// is at `index`.
TUtf8DecodingError ReadContinuation(const std::vector<uint8_t>& bytes, int32_t& index, int which, uint32_t& value) {
  if (which < 1 || which > 3) throw EInvalidContinuationByteIndex(LoadStr(SInvalidContinuationByteIndex));
  if (index < 0 || static_cast<size_t>(index) >= bytes.size()) return udeTruncated;
  uint8_t b = bytes[static_cast<size_t>(index)];
  // The three continuation errors follow udeUnexpectedContinuation in order, so 3 + which gives 4,
  // 5 or 6.
  if ((b & 0xC0) != 0x80) return static_cast<TUtf8DecodingError>(udeUnexpectedContinuation + which);
  ++index;
  value = b & 0x3F;
  return udeValid;
}

}  // namespace

TUtf8DecodingError DecodeUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index, uint32_t& codePoint) {
  codePoint = 0;
  if (index < 0 || static_cast<size_t>(index) >= bytes.size()) return udeEmptySequence;
  const int32_t start = index;
  const uint8_t lead = bytes[static_cast<size_t>(index)];
  ++index;
  int length;
  switch (ClassAt(bytes, start)) {
    case bcSingle:
      codePoint = lead;
      return udeValid;
    case bcContinuation:
      return udeUnexpectedContinuation;
    case bcLead2: length = 2; break;
    case bcLead3: length = 3; break;
    case bcLead4: length = 4; break;
    default:
      return udeInvalidCodeUnit;
  }
  uint32_t c[3] = {0, 0, 0};
  TUtf8DecodingError result = udeValid;
  for (int k = 1; k < length && result == udeValid; ++k) result = ReadContinuation(bytes, index, k, c[k - 1]);
  if (result == udeValid) {
    if (length == 2) {
      codePoint = (lead & 0x1Fu) << 6 | c[0];
      if (codePoint < 0x80 || codePoint > 0x7FF) result = udeOverlong;
    } else if (length == 3) {
      // E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C, which is 20AC.
      codePoint = (lead & 0x0Fu) << 12 | c[0] << 6 | c[1];
      if (codePoint < 0x800) result = udeOverlong;
      else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) result = udeSurrogateHalf;
    } else {
      codePoint = (lead & 0x07u) << 18 | c[0] << 12 | c[1] << 6 | c[2];
      if (codePoint <= 0xFFFF) result = udeOverlong;
      else if (codePoint >= 0x110000) result = udeAboveMaxCodePoint;
    }
  }
  // Gives back continuation bytes already read: after E2 82 41 fails on 41, the index goes back to
  // 82. An overlong or surrogate codePoint keeps its value for the text of Utf8DecodingErrorToStr.
  if (result != udeValid) index = start + 1;
  return result;
}

String Utf8DecodingErrorToStr(TUtf8DecodingError error, uint32_t codePoint) {
  switch (error) {
    case udeValid: return String();
    case udeEmptySequence: return LoadStr(SUtf8EmptySequence);
    case udeInvalidCodeUnit: return LoadStr(SUtf8InvalidCodeUnit);
    case udeUnexpectedContinuation: return LoadStr(SUtf8UnexpectedContinuation);
    case udeContinuation1Invalid: return LoadStr(SUtf8Continuation1Invalid);
    case udeContinuation2Invalid: return LoadStr(SUtf8Continuation2Invalid);
    case udeContinuation3Invalid: return LoadStr(SUtf8Continuation3Invalid);
    case udeTruncated: return LoadStr(SUtf8Truncated);
    case udeOverlong: return Format(LoadStr(SUtf8Overlong), {static_cast<int64_t>(codePoint)});
    case udeSurrogateHalf: return Format(LoadStr(SUtf8SurrogateHalf), {static_cast<int64_t>(codePoint)});
    case udeAboveMaxCodePoint: return LoadStr(SUtf8AboveMax);
  }
  return String();
}

int8_t Utf8CodePointStartOffset(const std::vector<uint8_t>& bytes, int32_t index) {
  if (ClassAt(bytes, index) != bcContinuation) return 0;
  const int64_t i = index;
  const ByteClass before = ClassAt(bytes, i - 1), before2 = ClassAt(bytes, i - 2), before3 = ClassAt(bytes, i - 3);
  const ByteClass after = ClassAt(bytes, i + 1), after2 = ClassAt(bytes, i + 2);
  if (before == bcLead2) return -1;
  // A lead byte counts only if all its continuation bytes are present. For E2 82 at the end of the
  // vector, the offset of 82 is therefore 0.
  if (before == bcLead3 && after == bcContinuation) return -1;
  if (before == bcLead4 && after == bcContinuation && after2 == bcContinuation) return -1;
  if (before == bcContinuation && before2 == bcLead3) return -2;
  if (before == bcContinuation && before2 == bcLead4 && after == bcContinuation) return -2;
  if (before == bcContinuation && before2 == bcContinuation && before3 == bcLead4) return -3;
  return 0;
}

bool FindPreviousUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index) {
  // Worked out in 64 bits; with index 0 the candidate is -1, which the range check below turns
  // into false.
  int64_t candidate = static_cast<int64_t>(index) - 1 + Utf8CodePointStartOffset(bytes, index - 1);
  const auto inside = [&](int64_t i) { return i >= 0 && i < static_cast<int64_t>(bytes.size()); };
  if (inside(candidate)) {
    int32_t probe = static_cast<int32_t>(candidate);
    uint32_t cp;
    // The byte classes alone do not show overlong forms, surrogates or values that are too large,
    // so a failed decode falls back to a step of one byte.
    if (DecodeUtf8CodePoint(bytes, probe, cp) != udeValid) candidate = static_cast<int64_t>(index) - 1;
  }
  if (!inside(candidate)) return false;
  index = static_cast<int32_t>(candidate);
  return true;
}

bool FindNextUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index) {
  uint32_t cp;
  // Invalid bytes also count as a step, since the decoder moves past the lead byte. False comes
  // only when the index is outside the vector, so a loop over broken text still ends.
  return DecodeUtf8CodePoint(bytes, index, cp) != udeEmptySequence;
}
