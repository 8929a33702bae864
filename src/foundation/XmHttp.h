#pragma once
// Small text files over HTTP or HTTPS.
#include <cstdint>
#include <functional>
#include <string>

#include "rtl/SysUtils.h"

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Turns the pieces of a download into text: UTF-8 when the text is UTF-8,
// else the ANSI code page, piece by piece. A UTF-8 character split between
// two pieces is held back and decoded whole with the next piece, so that a
// read boundary never turns a UTF-8 reply into ANSI garbage.
class TDownloadTextDecoder {
 public:
  using TAnsiDecoder = std::function<String(std::string_view)>;
  explicit TDownloadTextDecoder(TAnsiDecoder ansi) : ansi_(std::move(ansi)) {}
  String Decode(std::string_view piece);
  // The bytes still held back, decoded in the ANSI code page.
  String Finish();

 private:
  TAnsiDecoder ansi_;
  std::string carry_;
};

#ifdef _WIN32
#include <windows.h>

class EWinInetError : public EOSError {
 public:
  using EOSError::EOSError;
};

struct TUrlParts {
  String Scheme;
  int32_t SchemeKind = 0;  // 4 is HTTPS
  String HostName;
  uint16_t Port = 0;
  String UserName, Password, UrlPath, ExtraInfo;
};

// Receives the text of one piece; false stops reading.
using TDownloadChunkFunc = std::function<bool(const String& text)>;

String HttpDownloadTextFile(HWND parent, const String& agent, const String& url);
void HttpDownloadTextChunks(HWND parent, const String& agent, const String& url, const TDownloadChunkFunc& callback);
TUrlParts CrackUrl(const String& url);
String GetWinInetErrorText(DWORD code);
String GetSystemMessageText(HMODULE module, DWORD messageId);
[[noreturn]] void RaiseLastWinInetError();
#endif
