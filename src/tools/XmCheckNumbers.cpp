#include "tools/XmCheckNumbers.h"

#include <algorithm>

#include "foundation/XmProgress.h"
#include "tools/ToolsStrings.h"
#include "tools/XmCpuFeatures.h"

namespace {
constexpr int32_t kBlockSize = 131072;
}

String TCheckNumberGenerator::GetResultHex() {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  String s;
  for (uint8_t b : GetResultBytes()) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

void TCheckNumberGenerators::Add(TCheckNumberGenerator* generator) {
  if (generator && std::find(list_.begin(), list_.end(), generator) == list_.end()) list_.push_back(generator);
}

TCheckNumberGenerator* TCheckNumberGenerators::GetGenerators(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError(Format(LoadStr(1004), {index}));
  return list_[static_cast<size_t>(index)];
}

bool TCheckNumberGenerators::CalculateChecksums(TToolDataSource* source, int64_t size) {
  TStream* stream = source->Stream();
  if (size == 0) {
    stream->SetPosition(0);
    size = stream->GetSize();
  }
  TToolSourceLock lock(source, false);
  if (!lock.Granted()) Abort();
  const int64_t start = stream->GetPosition();
  const String caption = LoadStr(SCalculatingChecksums);
  TProgressRun progress(caption, String(), start, start + size, true);
  for (auto* g : list_) g->Initialize(stream, size);

  auto keepGoing = [&](int64_t reached) { return UpdateProgress(caption, String(), reached, true) != prCancelled; };
  bool finished = keepGoing(start);
  if (finished) {
    finished = ReadReadableBlocks(
        source, start, size, kBlockSize,
        [&](const uint8_t* data, int32_t count, int64_t) {
          for (auto* g : list_) g->Update(data, count);
        },
        keepGoing);
  }
  if (!finished) {
    for (auto* g : list_) g->Reset();
    return false;
  }
  for (auto* g : list_) g->Finalize();
  UpdateProgress(caption, String(), start + size, true);
  return true;
}

// --- Byte sums --------------------------------------------------------------
void TCheckSumGenerator::Update(const void* data, int32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t total = Total;
  for (int32_t i = 0; i < count; ++i) total += p[i];
  Total = total;
}

TBytes TCheckSumGenerator::GetResultBytes() {
  TBytes r(static_cast<size_t>(Width / 8));
  for (size_t i = 0; i < r.size(); ++i) r[r.size() - 1 - i] = static_cast<uint8_t>(Total >> (8 * i));
  return r;
}

String TCheckSumGenerator::GetName() { return Format(L"Checksum-%d", {Width}); }

// --- CRCs -------------------------------------------------------------------
uint32_t Reflect(uint32_t value, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i)
    if (value & (1u << i)) r |= 1u << (bits - 1 - i);
  return r;
}

namespace {

// x^e mod P for a 32-bit polynomial (top bit implied), in normal form.
uint32_t XPowModP(uint64_t e, uint32_t poly) {
  uint32_t r = 1;  // x^0
  for (uint64_t i = 0; i < e; ++i) r = (r & 0x80000000u) ? (r << 1) ^ poly : r << 1;
  return r;
}

uint64_t BitReverse64(uint64_t v) {
  uint64_t r = 0;
  for (int i = 0; i < 64; ++i)
    if (v & (uint64_t(1) << i)) r |= uint64_t(1) << (63 - i);
  return r;
}

// The constant that multiplies a 64-bit half of a folded lane to move it e
// bits further along the message (see TCRCGenerator's carry-less path).
uint64_t FoldConstant(uint64_t e, uint32_t poly) { return BitReverse64(XPowModP(e - 1, poly)); }

}  // namespace

void TCRCGenerator::SetParams(uint8_t widthCode, uint32_t polynomial, uint32_t initialValue, uint32_t finalXOR,
                              bool reflectInput, bool reflectOutput) {
  KOV_ASSERT(widthCode <= 3);
  WidthCode = widthCode;
  Width = widthCode * 8 + 8;
  KOV_ASSERT(Width == 32 || polynomial < (1u << Width));
  Polynomial = polynomial;
  InitialValue = initialValue;
  FinalXOR = finalXOR;
  ReflectInput = reflectInput;
  ReflectOutput = reflectOutput;
  BuildTable();
  if (Width == 32 && ReflectInput) {
    foldK512Hi_ = FoldConstant(512 + 64, Polynomial);
    foldK512Lo_ = FoldConstant(512, Polynomial);
    foldK128Hi_ = FoldConstant(128 + 64, Polynomial);
    foldK128Lo_ = FoldConstant(128, Polynomial);
  }
}

void TCRCGenerator::BuildTable() {
  const uint32_t top = 1u << (Width - 1);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = ReflectInput ? Reflect(i, 8) : i;
    c <<= Width - 8;
    for (int k = 0; k < 8; ++k) c = (c & top) ? (c << 1) ^ Polynomial : c << 1;
    if (ReflectInput) c = Reflect(c, Width);
    Table[i] = c;
  }
}

void TCRCGenerator::Initialize(TStream*, int64_t) {
  Register = ReflectInput ? Reflect(InitialValue, Width) : InitialValue;
}

void TCRCGenerator::UpdateBytes(const uint8_t* p, size_t n) {
  uint32_t r = Register;
  if (ReflectInput) {
    for (size_t i = 0; i < n; ++i) r = (r >> 8) ^ Table[(r ^ p[i]) & 0xFF];
  } else {
    const int shift = Width - 8;
    for (size_t i = 0; i < n; ++i) r = (r << 8) ^ Table[((r >> shift) ^ p[i]) & 0xFF];
  }
  Register = r;
}

// Defined in XmCRCAccel.cpp: folds the data with carry-less multiplication
// and returns how many bytes it consumed (a multiple of 16, at least 64, or
// 0 when too short); *lane receives the 16 bytes left to run through the table.
size_t CRC32FoldPCLMUL(uint32_t reg, const uint8_t* p, size_t n, uint64_t k512hi, uint64_t k512lo,
                       uint64_t k128hi, uint64_t k128lo, uint8_t lane[16]);

// Defined in XmCRCAccel.cpp: the CRC-32C instruction.
uint32_t CRC32CSSE42(uint32_t reg, const uint8_t* p, size_t n);

void TCRCGenerator::Update(const void* data, int32_t count) {
  if (count <= 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t n = static_cast<size_t>(count);
  const TCpuFeatures cpu = UsableCpuFeatures();
  const bool castagnoli = Width == 32 && ReflectInput && Polynomial == 0x1EDC6F41;
  if (castagnoli && cpu.SSE42 && (n < 128 || !cpu.PCLMUL)) {
    Register = CRC32CSSE42(Register, p, n);
    return;
  }
  if (Width == 32 && ReflectInput && n >= 128 && cpu.PCLMUL) {
    uint8_t lane[16];
    const size_t used = CRC32FoldPCLMUL(Register, p, n, foldK512Hi_, foldK512Lo_, foldK128Hi_, foldK128Lo_, lane);
    // The register went into the folded lane; its CRC from zero continues it.
    Register = 0;
    UpdateBytes(lane, 16);
    p += used;
    n -= used;
  }
  if (castagnoli && cpu.SSE42)
    Register = CRC32CSSE42(Register, p, n);
  else
    UpdateBytes(p, n);
}

void TCRCGenerator::Finalize() {
  Register ^= FinalXOR;
  if (ReflectInput != ReflectOutput) Register = Reflect(Register, Width);
}

TBytes TCRCGenerator::GetResultBytes() {
  TBytes r(static_cast<size_t>(Width / 8));
  for (size_t i = 0; i < r.size(); ++i) r[r.size() - 1 - i] = static_cast<uint8_t>(Register >> (8 * i));
  return r;
}

String TCRC32Generator::GetDescription() { return LoadStr(SCRC32Usage); }
String TCRC32CGenerator::GetDescription() { return LoadStr(SCRC32CUsage); }
String TCustomCRCGenerator::GetName() { return Format(LoadStr(SCustomCRCName), {Width}); }
