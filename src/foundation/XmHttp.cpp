/*
 * Downloads text over HTTP with WinINet and turns its failures into EWinInetError.
 * HttpDownloadTextChunks opens a session, a connection and a request in that order, sends the
 * request until it gets status 200, then reads blocks through one decoder into the callback;
 * HttpDownloadTextFile joins those pieces into one string. A failed call leaves its code in
 * GetLastError, from which RaiseLastWinInetError builds the message, so it has to run before
 * another API call can replace that code.
 */
#include "foundation/XmHttp.h"

#include <wininet.h>

#include <memory>
#include <vector>

#include "foundation/FoundationStrings.h"
#include "foundation/XmFormatting.h"
#include "rtl/RtlStrings.h"

namespace {

// Closes the handle on each way out, exceptions included; the download's session, connection and
// request are destroyed in reverse order, children before parents.
struct TInetHandle {
  HINTERNET h = nullptr;
  ~TInetHandle() {
    if (h) InternetCloseHandle(h);
  }
};

String StatusText(HINTERNET request) {
  std::vector<wchar_t> buf(32, 0);
  DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, buf.data(), &size, nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) RaiseLastWinInetError();
    // On this failure size holds the bytes needed: 80 bytes give 40 characters, plus one for a
    // terminator.
    buf.assign(size / sizeof(wchar_t) + 1, 0);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, buf.data(), &size, nullptr)) RaiseLastWinInetError();
  }
  return String(buf.data());
}

}  // namespace

String GetSystemMessageText(HMODULE module, DWORD messageId) {
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves marks such as %1 in the text, as there are no arguments
  // to fill them; the system allocates the buffer, hence the LocalFree.
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_ARGUMENT_ARRAY | (module ? FORMAT_MESSAGE_FROM_HMODULE : 0);
  DWORD n = FormatMessageW(flags, module, messageId, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  String text = n && buffer ? String(buffer, n) : String();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

String GetWinInetErrorText(DWORD code) {
  String text;
  if (code == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD err = 0, len = 0;
    // The first call has no buffer and serves to fetch the length in len.
    InternetGetLastResponseInfoW(&err, nullptr, &len);
    std::vector<wchar_t> buf(len + 1, 0);
    if (InternetGetLastResponseInfoW(&err, buf.data(), &len)) text = buf.data();
  } else {
    text = GetSystemMessageText(GetModuleHandleW(L"wininet.dll"), code);
  }
  text = Trim(text.substr(0, text.find(L'\0')));
  return text.empty() ? LoadStr(SUnkOSError) : text;
}

void RaiseLastWinInetError() {
  DWORD code = GetLastError();
  if (code == 0) throw EWinInetError(LoadStr(SUnkOSError), 0);
  throw EWinInetError(GetWinInetErrorText(code), code);
}

TUrlParts CrackUrl(const String& url) {
  // No component can be longer than the URL, so each buffer gets that length plus a terminator.
  std::vector<wchar_t> scheme(url.size() + 1), host(url.size() + 1), user(url.size() + 1), pass(url.size() + 1),
      path(url.size() + 1), extra(url.size() + 1);
  URL_COMPONENTSW c{};
  c.dwStructSize = sizeof c;
  c.lpszScheme = scheme.data();
  c.dwSchemeLength = static_cast<DWORD>(scheme.size());
  c.lpszHostName = host.data();
  c.dwHostNameLength = static_cast<DWORD>(host.size());
  c.lpszUserName = user.data();
  c.dwUserNameLength = static_cast<DWORD>(user.size());
  c.lpszPassword = pass.data();
  c.dwPasswordLength = static_cast<DWORD>(pass.size());
  c.lpszUrlPath = path.data();
  c.dwUrlPathLength = static_cast<DWORD>(path.size());
  c.lpszExtraInfo = extra.data();
  c.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &c)) RaiseLastWinInetError();
  TUrlParts p;
  p.Scheme = scheme.data();
  p.SchemeKind = c.nScheme;
  p.HostName = host.data();
  p.Port = c.nPort;
  p.UserName = user.data();
  p.Password = pass.data();
  p.UrlPath = path.data();
  p.ExtraInfo = extra.data();
  return p;
}

void HttpDownloadTextChunks(HWND parent, const String& agent, const String& url, const TDownloadChunkFunc& callback) {
  if (DWORD r = InternetAttemptConnect(0); r != ERROR_SUCCESS) {
    // InternetAttemptConnect returns its error, while RaiseLastWinInetError reads GetLastError.
    SetLastError(r);
    RaiseLastWinInetError();
  }
  TInetHandle session;
  session.h = InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session.h) RaiseLastWinInetError();
  TUrlParts parts = CrackUrl(url);
  DWORD flags = INTERNET_FLAG_RESYNCHRONIZE;
  TInetHandle connection;
  connection.h = InternetConnectW(session.h, parts.HostName.c_str(), parts.Port,
                                  parts.UserName.empty() ? nullptr : parts.UserName.c_str(),
                                  parts.Password.empty() ? nullptr : parts.Password.c_str(), INTERNET_SERVICE_HTTP, flags, 0);
  if (!connection.h) RaiseLastWinInetError();
  flags |= INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  if (parts.SchemeKind == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  const wchar_t* accept[] = {L"*/*", nullptr};
  // CrackUrl splits "/a?b=1" into "/a" and "?b=1"; the request needs both.
  String object = parts.UrlPath + parts.ExtraInfo;
  TInetHandle request;
  // A null verb means GET.
  request.h = HttpOpenRequestW(connection.h, nullptr, object.c_str(), nullptr, nullptr, accept, flags, 0);
  if (!request.h) RaiseLastWinInetError();

  int serverTries = 0, proxyTries = 0;
  static const wchar_t headers[] = L"Accept-Charset: utf-8\r\n";
  for (;;) {
    // 23 is the length of headers without its terminator and has to change with that text.
    if (!HttpSendRequestW(request.h, headers, 23, nullptr, 0)) RaiseLastWinInetError();
    // Saved before StatusText, whose own calls can overwrite it; InternetErrorDlg needs the code
    // left by the send.
    DWORD lastError = GetLastError();
    String status = StatusText(request.h);
    if (status == L"200") break;
    if (status == L"404") throw EWinInetError(Format(LoadStr(SHttpNotFound), {url}), 0);
    if (status == L"401" || status == L"407") {
      int& tries = status == L"401" ? serverTries : proxyTries;
      // Server and proxy are counted apart: each may bring up the dialog three times, and a fourth
      // 401, or a fourth 407, throws.
      if (tries >= 3) throw EWinInetError(LoadStr(SHttpAuthTooOften), 0);
      DWORD answer = InternetErrorDlg(parent, request.h, lastError,
                                      FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS |
                                          FLAGS_ERROR_UI_FLAGS_GENERATE_DATA,
                                      nullptr);
      // With this answer the same request handle is sent again; another answer ends the download
      // through Abort.
      if (answer != ERROR_INTERNET_FORCE_RETRY) Abort();
      ++tries;
      continue;
    }
    throw EWinInetError(Format(LoadStr(SHttpDownloadFailed), {url, status}), 0);
  }

  TDownloadTextDecoder decoder([](std::string_view bytes) { return CodePageToUnicode(bytes, CP_ACP, 0); });
  std::vector<char> buffer;
  for (;;) {
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request.h, &available, 0, 0)) RaiseLastWinInetError();
    if (available == 0) break;
    buffer.resize(available);
    DWORD read = 0;
    if (!InternetReadFile(request.h, buffer.data(), available, &read)) RaiseLastWinInetError();
    if (read == 0) break;
    String text = decoder.Decode(std::string_view(buffer.data(), read));
    // A false from the callback stops the download early, without the decoder's Finish; the
    // handles still close.
    if (callback && !text.empty() && !callback(text)) return;
  }
  String rest = decoder.Finish();
  if (callback && !rest.empty()) callback(rest);
}

// An exception passes through, so a partial text is not returned.
String HttpDownloadTextFile(HWND parent, const String& agent, const String& url) {
  String result;
  HttpDownloadTextChunks(parent, agent, url, [&](const String& text) {
    result += text;
    return true;
  });
  return result;
}
