#pragma once
// Text encodings: the abstract byte <-> UTF-16 converter and the single-byte
// encoding built from a character map.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/XmStreams.h"

// Converts between bytes and UTF-16 text.
class TEncoding : public TObject {
 public:
  virtual int GetByteCount(const wchar_t* chars, int charCount) const = 0;
  virtual int GetBytes(const wchar_t* chars, int charCount, uint8_t* bytes, int byteCount) const = 0;
  virtual int GetCharCount(const uint8_t* bytes, int byteCount) const = 0;
  virtual int GetChars(const uint8_t* bytes, int byteCount, wchar_t* chars, int charCount) const = 0;
  virtual unsigned CodePage() const { return 0; }
  virtual String EncodingName() const = 0;
  virtual std::unique_ptr<TEncoding> Clone() const = 0;
  virtual int GetMaxByteCount(int charCount) const = 0;
  virtual int GetMaxCharCount(int byteCount) const = 0;
  virtual std::vector<uint8_t> GetPreamble() const = 0;
  int MaxCharSize() const { return maxCharSize_; }
  bool IsSingleByte() const { return isSingleByte_; }

  std::vector<uint8_t> GetBytes(const String& s) const;
  String GetString(const uint8_t* bytes, int byteCount) const;

 protected:
  int maxCharSize_ = 1;
  bool isSingleByte_ = false;
};

using TInverseCharMap = std::vector<uint8_t>;  // 65,536 entries

// Text holds a character that the character set has no byte for.
KOV_DECLARE_EXCEPTION(EEncodingError, Exception);

// The names of the four character sets by the index a document stores
// (Windows ANSI, DOS OEM, Macintosh, EBCDIC); empty for any other index.
String CharSetDisplayName(int index);

// One of the four single-byte character sets as a text encoding.
class TXmEncoding : public TEncoding {
 public:
  using TEncoding::GetBytes;
  TXmEncoding(const TCharMap& charMap, const String& encodingName);
  int GetByteCount(const wchar_t* chars, int charCount) const override;
  // Raises EEncodingError, naming the character and the set, at the first
  // character that no byte maps to: a stand-in byte would put data into the
  // document, or into a search, that the user never typed.
  int GetBytes(const wchar_t* chars, int charCount, uint8_t* bytes, int byteCount) const override;
  // The byte of a character (the highest byte where several share it);
  // false when the set lacks the character.
  bool TryCharToByte(wchar_t c, uint8_t& byte) const;
  int GetCharCount(const uint8_t* bytes, int byteCount) const override;
  int GetChars(const uint8_t* bytes, int byteCount, wchar_t* chars, int charCount) const override;
  String EncodingName() const override { return encodingName_; }
  std::unique_ptr<TEncoding> Clone() const override;
  int GetMaxByteCount(int charCount) const override { return charCount * maxCharSize_; }
  int GetMaxCharCount(int byteCount) const override { return byteCount; }
  std::vector<uint8_t> GetPreamble() const override { return {}; }
  const TCharMap& CharMap() const { return charMap_; }

 private:
  TCharMap charMap_;
  TInverseCharMap inverse_;
  String encodingName_;
};

#ifdef _WIN32
// Character maps of the system's code pages (cached for the program's life;
// every getter copies into the caller's table).
uint32_t GetAnsiCodePage();
void BuildCharMap(uint32_t codePage, TCharMap& map, TControlChars& controlChars);
void GetAnsiCharMap(TCharMap& map);
void GetAnsiControlChars(TControlChars& controlChars);
void GetOemCharMap(TCharMap& map);
void GetOemControlChars(TControlChars& controlChars);
void GetMacCharMap(TCharMap& map);
void GetMacControlChars(TControlChars& controlChars);
void GetEbcdicCharMap(TCharMap& map);
void GetEbcdicControlChars(TControlChars& controlChars);
// The map and control table of a set by the index a document stores (0
// Windows ANSI, 1 DOS/IBM OEM, 2 Macintosh, 3 EBCDIC); false for others.
bool GetCharSetTables(int charset, TCharMap& map, TControlChars& controls);
// The code page a character set uses, 0 when the built-in table stands in.
uint32_t MacCodePage();
uint32_t EbcdicCodePage();
#endif
