/*
 * Serves canned responses from one background thread, which handles connections one after another:
 * read the headers, look the path up, send its pieces, close. The constructor returns with the
 * socket already listening, so a test can request a Url at once, then check the request count and
 * the last request text. Response builds a well-formed reply to use as a piece.
 */
#pragma once
// A small HTTP server on the loopback interface for tests of the download
// routine and its users: each path has a list of raw response pieces, sent
// with a pause between them.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "rtl/SysUtils.h"

namespace httptest {

class TinyHttpServer {
 public:
  using Pieces = std::vector<std::string>;
  explicit TinyHttpServer(std::map<std::string, Pieces> routes) : routes_(std::move(routes)) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads it back for Url.
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinyHttpServer() {
    // Closing the listener makes the blocked accept fail, which ends Serve; without that the join
    // would wait forever.
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  String Url(const char* path) const { return L"http://127.0.0.1:" + IntToStr(port_) + Utf8ToString(path); }
  std::atomic<int> requests{0};
  std::string lastRequest;

 private:
  void Serve() {
    for (;;) {
      SOCKET s = accept(listener_, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      std::string request;
      char buf[4096];
      // Headers may arrive split over several reads, so collect up to the blank line.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      ++requests;
      lastRequest = request;
      // Skips the four characters of "GET ": "GET /a HTTP/1.1" yields "/a".
      std::string path = request.substr(4, request.find(' ', 4) - 4);
      auto it = routes_.find(path);
      Pieces pieces = it != routes_.end() ? it->second : Pieces{"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) Sleep(300);  // the server's own pacing, so the client reads the pieces apart
        send(s, pieces[i].data(), static_cast<int>(pieces[i].size()), 0);
      }
      shutdown(s, SD_SEND);
      closesocket(s);
    }
  }
  std::map<std::string, Pieces> routes_;
  SOCKET listener_;
  int port_ = 0;
  std::thread thread_;
};

// Each line in extra must end with its own CRLF; body "abc" gives Content-Length 3.
inline std::string Response(const std::string& status, const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
         "\r\n" + body;
}

}  // namespace httptest
