#pragma once
// Checksums, CRCs and digests: one family of generators fed block by block,
// and the list that runs any number of them in one pass over a document.
#include <array>
#include <cstdint>
#include <vector>

#include "rtl/Classes.h"
#include "tools/XmToolSource.h"

using TBytes = std::vector<uint8_t>;

class TCheckNumberGenerator : public TObject {
 public:
  // Adds count bytes to the running state.
  virtual void Update(const void* data, int32_t count) = 0;
  // Ends the data; the result is valid afterwards.
  virtual void Finalize() = 0;
  // The result, most significant byte first (digests: the digest bytes).
  virtual TBytes GetResultBytes() = 0;
  // The result bytes as upper-case hex digits without separators.
  virtual String GetResultHex();
  // The start state of a run; the stream and size are not read.
  virtual void Initialize(TStream* stream, int64_t size) = 0;
  virtual String GetName() = 0;
  // All-zero state: sums and CRCs then give zero bytes, digests nothing.
  virtual void Reset() = 0;
  virtual String GetDescription() { return String(); }
};

// Runs generators together over a range of a document. Does not own them.
class TCheckNumberGenerators : public TObject {
 public:
  void Add(TCheckNumberGenerator* generator);
  void Clear() { list_.clear(); }
  int GetCount() const { return static_cast<int>(list_.size()); }
  TCheckNumberGenerator* GetGenerators(int index) const;
  TCheckNumberGenerator* operator[](int index) const { return GetGenerators(index); }
  // Runs every generator over size bytes of the source from the stream's
  // position; size 0 means the whole stream. Bytes the source cannot read
  // are left out. A refused lock raises EAbort; a cancel resets every
  // generator and returns false, so no caller shows reset results as sums.
  bool CalculateChecksums(TToolDataSource* source, int64_t size);

 private:
  std::vector<TCheckNumberGenerator*> list_;
};

// --- Byte sums --------------------------------------------------------------
// The byte sum in Width bits (8, 16, 32 or 64).
class TCheckSumGenerator : public TCheckNumberGenerator {
 public:
  explicit TCheckSumGenerator(int width) : Width(width) {}
  void Update(const void* data, int32_t count) override;
  void Finalize() override {}
  TBytes GetResultBytes() override;
  void Initialize(TStream*, int64_t) override { Total = 0; }
  String GetName() override;
  void Reset() override { Total = 0; }

  uint64_t Total = 0;
  int Width = 8;
};
// The widths as types.
template <int W>
class TCheckSumOf : public TCheckSumGenerator {
 public:
  TCheckSumOf() : TCheckSumGenerator(W) {}
};
using TCheckSum8Generator = TCheckSumOf<8>;
using TCheckSum16Generator = TCheckSumOf<16>;
using TCheckSum32Generator = TCheckSumOf<32>;
using TCheckSum64Generator = TCheckSumOf<64>;

// --- CRCs -------------------------------------------------------------------
// Table-driven CRC of 8, 16, 24 or 32 bits. Reflected 32-bit CRCs use
// carry-less multiplication where the processor has it.
class TCRCGenerator : public TCheckNumberGenerator {
 public:
  TCRCGenerator() { SetParams(3, 0, 0, 0, false, false); }
  void SetParams(uint8_t widthCode, uint32_t polynomial, uint32_t initialValue, uint32_t finalXOR,
                 bool reflectInput, bool reflectOutput);

  void Update(const void* data, int32_t count) override;
  void Finalize() override;
  TBytes GetResultBytes() override;
  void Initialize(TStream*, int64_t) override;
  void Reset() override { Register = 0; }

  uint8_t WidthCode = 3;
  uint32_t Register = 0;
  std::array<uint32_t, 256> Table{};
  uint32_t FinalXOR = 0;
  uint32_t InitialValue = 0;
  uint32_t Polynomial = 0;
  int32_t Width = 32;
  bool ReflectInput = false;
  bool ReflectOutput = false;

 private:
  void BuildTable();
  void UpdateBytes(const uint8_t* p, size_t n);
  // Folding constants of the carry-less path: x^(e-1) mod P, bit-reversed.
  uint64_t foldK512Hi_ = 0, foldK512Lo_ = 0, foldK128Hi_ = 0, foldK128Lo_ = 0;
};

class TCRC16Generator : public TCRCGenerator {
 public:
  TCRC16Generator() { SetParams(1, 0x8005, 0, 0, true, true); }
  String GetName() override { return L"CRC-16"; }
};
class TCRC16CCITTFalseGenerator : public TCRCGenerator {
 public:
  TCRC16CCITTFalseGenerator() { SetParams(1, 0x1021, 0xFFFF, 0, false, false); }
  String GetName() override { return L"CRC-16/CCITT-FALSE"; }
};
class TCRC32Generator : public TCRCGenerator {
 public:
  TCRC32Generator() { SetParams(3, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true); }
  String GetName() override { return L"CRC-32"; }
  String GetDescription() override;
};
class TCRC32CGenerator : public TCRCGenerator {
 public:
  TCRC32CGenerator() { SetParams(3, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true); }
  String GetName() override { return L"CRC-32C"; }
  String GetDescription() override;
};
class TCustomCRCGenerator : public TCRCGenerator {
 public:
  String GetName() override;
};

// Reverses the order of the low `bits` bits of value; higher bits are dropped.
uint32_t Reflect(uint32_t value, int bits);

// --- Digests ----------------------------------------------------------------
struct TSHA1Context {
  uint32_t State[5];
  uint64_t BitLength;
  uint32_t Buffered;
  uint8_t Buffer[64];
};
struct TSHA256Context {
  uint32_t State[8];
  uint64_t BitLength;
  uint32_t Buffered;
  uint8_t Buffer[64];
};
struct TSHA512Context {
  uint64_t State[8];
  uint32_t Buffered;
  uint64_t BitLength;
  uint8_t Buffer[128];
};
struct TMD2Context {
  uint8_t State[48];
  uint8_t Checksum[16];
  uint32_t Buffered;
  uint8_t LastChecksumByte;
};
struct TMD5Context {  // also MD4
  uint32_t State[4];
  uint32_t BitLength[2];
  uint8_t Buffer[64];
};

void SHA1Init(TSHA1Context& c);
void SHA1Update(TSHA1Context& c, const uint8_t* data, size_t n);
void SHA1Final(TSHA1Context& c, uint8_t digest[20]);
void SHA256Init(TSHA256Context& c);
void SHA256Update(TSHA256Context& c, const uint8_t* data, size_t n);
void SHA256Final(TSHA256Context& c, uint8_t digest[32]);
void SHA384Init(TSHA512Context& c);
void SHA512Init(TSHA512Context& c);
void SHA512Update(TSHA512Context& c, const uint8_t* data, size_t n);
void SHA512Final(TSHA512Context& c, uint8_t* digest, int words);  // 6 words for SHA-384
void MD2Init(TMD2Context& c);
void MD2Update(TMD2Context& c, const uint8_t* data, size_t n);
void MD2Final(TMD2Context& c, uint8_t digest[16]);
void MD4Init(TMD5Context& c);
void MD4Update(TMD5Context& c, const uint8_t* data, size_t n);
void MD4Final(TMD5Context& c, uint8_t digest[16]);
void MD5Init(TMD5Context& c);
void MD5Update(TMD5Context& c, const uint8_t* data, size_t n);
void MD5Final(TMD5Context& c, uint8_t digest[16]);

// A digest keeps the lower-case hex text of its last Finalize; the result
// bytes are read back from it.
class TDigestGenerator : public TCheckNumberGenerator {
 public:
  TBytes GetResultBytes() override;

 protected:
  void SetDigest(const uint8_t* digest, int length);
  String digestText_;
};

#define KOV_DIGEST_GENERATOR(Class, Name, Ctx)                         \
  class Class : public TDigestGenerator {                              \
   public:                                                             \
    Class() { Reset(); }                                               \
    void Update(const void* data, int32_t count) override;             \
    void Finalize() override;                                          \
    void Initialize(TStream*, int64_t) override;                       \
    String GetName() override { return Name; }                         \
    void Reset() override;                                             \
                                                                       \
   private:                                                            \
    Ctx context_;                                                      \
  }

KOV_DIGEST_GENERATOR(TSHA1Generator, L"SHA-1", TSHA1Context);
KOV_DIGEST_GENERATOR(TSHA256Generator, L"SHA-256", TSHA256Context);
KOV_DIGEST_GENERATOR(TSHA384Generator, L"SHA-384", TSHA512Context);
KOV_DIGEST_GENERATOR(TSHA512Generator, L"SHA-512", TSHA512Context);
KOV_DIGEST_GENERATOR(TMD2Generator, L"MD-2", TMD2Context);
KOV_DIGEST_GENERATOR(TMD4Generator, L"MD-4", TMD5Context);
KOV_DIGEST_GENERATOR(TMD5Generator, L"MD-5", TMD5Context);
#undef KOV_DIGEST_GENERATOR
