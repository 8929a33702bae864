#pragma once
// The system's ANSI code page as the exporters and importers use it. On
// Windows it is the code page of the system (or one set for a run); natively
// Windows-1252, the one the Windows path is tested against.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

class TAnsiCodec {
 public:
  virtual ~TAnsiCodec() = default;
  // Characters without a byte become '?'.
  virtual std::string Encode(std::wstring_view s) = 0;
  virtual String Decode(std::string_view bytes) = 0;
  virtual uint32_t CodePage() = 0;
};

// The codec in use; SetAnsiCodec(nullptr) restores the system's.
TAnsiCodec& AnsiCodec();
TAnsiCodec* SetAnsiCodec(TAnsiCodec* codec);

// Windows-1252 done with a table, on every build.
class TWindows1252Codec : public TAnsiCodec {
 public:
  std::string Encode(std::wstring_view s) override;
  String Decode(std::string_view bytes) override;
  uint32_t CodePage() override { return 1252; }
};

#ifdef _WIN32
// A Windows code page through MultiByteToWideChar and WideCharToMultiByte.
class TWinCodePageCodec : public TAnsiCodec {
 public:
  explicit TWinCodePageCodec(uint32_t codePage) : codePage_(codePage) {}
  std::string Encode(std::wstring_view s) override;
  String Decode(std::string_view bytes) override;
  uint32_t CodePage() override;

 private:
  uint32_t codePage_;  // 0 (CP_ACP): the system's
};
#endif
