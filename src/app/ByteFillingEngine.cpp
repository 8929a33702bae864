#include "app/ByteFillingEngine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/EditCommandsStrings.h"
#include "hexedit/XmHexEditText.h"
#include "hexedit/XmHexEditTypes.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>

#include "rtl/WinClasses.h"
#else
#include <sys/random.h>

#include <cerrno>
#endif

namespace {

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Copies of the pattern from the start of the buffer, the last one cut.
void Replicate(std::vector<uint8_t>& buffer, const std::vector<uint8_t>& pattern) {
  const size_t n = std::min(buffer.size(), pattern.size());
  std::memcpy(buffer.data(), pattern.data(), n);
  for (size_t done = n; done < buffer.size();) {
    const size_t chunk = std::min(done, buffer.size() - done);
    std::memcpy(buffer.data() + done, buffer.data(), chunk);
    done += chunk;
  }
}

}  // namespace

void MakePass(TPass& pass, const String& text, bool isRandom, int min, int max) {
  if (isRandom) {
    if (max < min || min < 0 || max > 255) throw ERangeError(LoadStr(SFillRandomRangeError));
    pass = TPass{L"", true, min, max};
    return;
  }
  // The same rule as the hex edit's parser (blanks and control characters
  // are skipped), with messages that speak of the fill pattern.
  bool digit = false;
  for (wchar_t c : text) {
    if (c >= 0x0001 && c <= 0x0020) continue;
    if (!IsHexDigit(c)) throw EHexConversionError(Format(LoadStr(SFillPatternInvalid), {text}));
    digit = true;
  }
  if (!digit) throw EHexConversionError(LoadStr(SFillPatternEmpty));
  pass = TPass{text, false, 0, 255};
}

// ---------------------------------------------------------------------------
// Random source

#ifdef _WIN32

TRandomByteSource::TRandomByteSource() {
  BCRYPT_ALG_HANDLE h = nullptr;
  NTSTATUS status = BCryptOpenAlgorithmProvider(&h, BCRYPT_RNG_ALGORITHM, nullptr, 0);
  if (status < 0) throw EOSError(Format(LoadStr(SFillRandomFailed), {IntToHex(static_cast<uint32_t>(status), 8)}),
                                 static_cast<uint32_t>(status));
  provider_ = h;
}

TRandomByteSource::~TRandomByteSource() {
  BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(provider_), 0);
}

void TRandomByteSource::Draw(uint8_t* buffer, size_t count) {
  while (count > 0) {
    const ULONG n = static_cast<ULONG>(std::min<size_t>(count, 1u << 30));
    NTSTATUS status = BCryptGenRandom(static_cast<BCRYPT_ALG_HANDLE>(provider_), buffer, n, 0);
    if (status < 0)
      throw EOSError(Format(LoadStr(SFillRandomFailed), {IntToHex(static_cast<uint32_t>(status), 8)}),
                     static_cast<uint32_t>(status));
    buffer += n;
    count -= n;
  }
}

#else

TRandomByteSource::TRandomByteSource() = default;
TRandomByteSource::~TRandomByteSource() = default;

void TRandomByteSource::Draw(uint8_t* buffer, size_t count) {
  while (count > 0) {
    ssize_t n = getrandom(buffer, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw EOSError(Format(LoadStr(SFillRandomFailed), {SysErrorMessage(static_cast<uint32_t>(error))}),
                     static_cast<uint32_t>(error));
    }
    buffer += n;
    count -= static_cast<size_t>(n);
  }
}

#endif

void TRandomByteSource::Fill(uint8_t* out, size_t count, int min, int max) {
  KOV_ASSERT(0 <= min && min <= max && max <= 255);
  const unsigned span = static_cast<unsigned>(max - min + 1);
  if (span == 1) {
    std::memset(out, min, count);
    return;
  }
  if (span == 256) {
    Draw(out, count);
    return;
  }
  // A raw byte is accepted only below the largest multiple of span, so that
  // each value of the range stands for the same number of raw bytes. The
  // tables give each raw byte its value and whether it is accepted.
  const unsigned limit = 256 - 256 % span;
  std::array<uint8_t, 256> value{}, accept{};
  for (unsigned b = 0; b < limit; ++b) {
    value[b] = static_cast<uint8_t>(min + b % span);
    accept[b] = 1;
  }
  size_t filled = 0;
  while (filled < count) {
    pool_.resize(count - filled);
    Draw(pool_.data(), pool_.size());
    // Without branches: a rejected byte's value is written and then written
    // over. The pool holds no more bytes than are missing, so the write
    // stays inside the output.
    for (uint8_t b : pool_) {
      out[filled] = value[b];
      filled += accept[b];
    }
  }
}

// ---------------------------------------------------------------------------
// Engine

int64_t PatternBlockSize(int64_t patternLength) {
  KOV_ASSERT(patternLength > 0);
  const int64_t rest = FillBlockSize % patternLength;
  return rest == 0 ? FillBlockSize : FillBlockSize + patternLength - rest;
}

void FlushStreamBuffers(TStream* stream) {
#ifdef _WIN32
  if (auto* file = dynamic_cast<THandleStream*>(stream))
    if (!FlushFileBuffers(file->Handle())) RaiseLastOSError();
#else
  (void)stream;
#endif
}

void FillStreamRange(TStream* stream, int64_t first, int64_t last, const TPasses& passes,
                     const TFillProgressEvent& onProgress) {
  KOV_ASSERT(first >= 0);
  KOV_ASSERT(last >= first - 1);
  KOV_ASSERT(last <= stream->GetSize() - 1);
  const int64_t count = last - first + 1;
  if (count == 0) return;
  int64_t written = 0;
  // Opened before anything is written, so that a generator that fails
  // leaves the range untouched.
  std::unique_ptr<TRandomByteSource> random;
  if (std::any_of(passes.begin(), passes.end(), [](const TPass& p) { return p.IsRandom; }))
    random = std::make_unique<TRandomByteSource>();
  for (const TPass& pass : passes) {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> pattern;
    if (pass.IsRandom) {
      KOV_ASSERT(0 <= pass.RandomMin && pass.RandomMin <= pass.RandomMax && pass.RandomMax <= 255);
      buffer.resize(static_cast<size_t>(std::min(count, FillBlockSize)));
    } else {
      pattern = TXmHexTextFormats::HexTextToBytes(pass.Pattern, false);
      buffer.resize(static_cast<size_t>(std::min(count, PatternBlockSize(static_cast<int64_t>(pattern.size())))));
      Replicate(buffer, pattern);
    }
    stream->SetPosition(first);
    for (int64_t remaining = count; remaining > 0;) {
      const int64_t n = std::min(static_cast<int64_t>(buffer.size()), remaining);
      if (pass.IsRandom) random->Fill(buffer.data(), static_cast<size_t>(n), pass.RandomMin, pass.RandomMax);
      stream->WriteBuffer(buffer.data(), n);
      written += n;
      remaining -= n;
      if (onProgress) onProgress(written);
    }
    FlushStreamBuffers(stream);
  }
}
