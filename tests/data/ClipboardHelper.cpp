// A second running copy for the clipboard store tests. Commands:
//   copy N READY QUIT      copies N pattern bytes into a new store, puts a
//                          text on the Windows clipboard, signals READY and
//                          serves the store until QUIT is signalled
//   hang N READY QUIT      as copy, but then stops retrieving messages until
//                          QUIT, as a hanging copy of the program would
//   paste FILE             pastes the store into FILE
//   forge FILE             opens the store and sends its owner raw messages
//                          with forged counts; writes the answers to FILE
//   hold READY QUIT        keeps the Windows clipboard open until QUIT
//   settext TEXT           puts TEXT on the Windows clipboard
// Exit code 0 on success, 1 on a failure (its message on stderr).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/XmClipboard.h"
#include "rtl/ServeUntil.h"

namespace {

uint8_t Pattern(int64_t i) { return static_cast<uint8_t>(i * 7 + 3); }

HANDLE Event(const wchar_t* name) { return CreateEventW(nullptr, TRUE, FALSE, name); }

int Copy(int64_t n, const wchar_t* ready, const wchar_t* quit, bool hang) {
  TXmClipboard* clip = GetXmClipboard();
  auto* buffer = static_cast<uint8_t*>(clip->Open(61440, true));
  clip->SetSize(n);
  clip->SetPosition(0);
  for (int64_t done = 0; done < n;) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(61440, n - done));
    for (int32_t i = 0; i < chunk; ++i) buffer[i] = Pattern(done + i);
    if (clip->Write(chunk) != chunk) throw Exception(L"short write");
    done += chunk;
  }
  clip->SetText(L"helper copy");
  clip->Close();
  HANDLE quitEvent = Event(quit);
  SetEvent(Event(ready));
  if (hang)
    WaitForSingleObject(quitEvent, 30000);
  else
    rtltest::ServeUntil(quitEvent);
  return 0;
}

int Paste(const wchar_t* file) {
  TXmClipboard* clip = GetXmClipboard();
  auto* buffer = static_cast<uint8_t*>(clip->Open(61440, false));
  std::vector<uint8_t> bytes;
  int64_t size = clip->GetSize();
  clip->SetPosition(0);
  while (static_cast<int64_t>(bytes.size()) < size) {
    int32_t got = clip->Read(61440);
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  clip->Close();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return 0;
}

int Forge(const wchar_t* file) {
  TXmClipboard* clip = GetXmClipboard();
  auto* buffer = static_cast<uint8_t*>(clip->Open(4096, false));
  HWND owner = clip->StoreWindow();
  std::ofstream out(file);
  auto send = [&](UINT msg, WPARAM w, LPARAM l) { out << SendMessageW(owner, msg, w, l) << "\n"; };
  send(TXmClipboard::CSM_SETPOSITION, 0, 0);
  send(TXmClipboard::CSM_READ, 0x7FFFFFFF, 0);           // huge count
  send(TXmClipboard::CSM_READ, 0xFFFFFFFF, 0);           // negative count
  send(TXmClipboard::CSM_READ, 0xFFFFFFFF00000010, 0);   // only the low half counts
  std::memset(buffer, 0xEE, 4096);  // what the forged write puts at 10
  send(TXmClipboard::CSM_SETPOSITION, 0, 10);
  send(TXmClipboard::CSM_WRITE, 0x7FFFFFFF, 0);          // huge count
  send(TXmClipboard::CSM_WRITE, 0x80000000, 0);          // most negative count
  clip->Close();
  return 0;
}

int Hold(const wchar_t* ready, const wchar_t* quit) {
  if (!OpenClipboard(nullptr)) throw Exception(L"cannot open the clipboard");
  HANDLE quitEvent = Event(quit);
  SetEvent(Event(ready));
  WaitForSingleObject(quitEvent, 30000);
  CloseClipboard();
  return 0;
}

int SetClipboardText(const wchar_t* text) {
  if (!OpenClipboard(nullptr)) throw Exception(L"cannot open the clipboard");
  EmptyClipboard();
  size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text, bytes);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    std::wstring cmd = argc > 1 ? argv[1] : L"";
    if ((cmd == L"copy" || cmd == L"hang") && argc == 5) return Copy(_wtoi64(argv[2]), argv[3], argv[4], cmd == L"hang");
    if (cmd == L"paste" && argc == 3) return Paste(argv[2]);
    if (cmd == L"forge" && argc == 3) return Forge(argv[2]);
    if (cmd == L"hold" && argc == 4) return Hold(argv[2], argv[3]);
    if (cmd == L"settext" && argc == 3) return SetClipboardText(argv[2]);
    std::fprintf(stderr, "bad arguments\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
