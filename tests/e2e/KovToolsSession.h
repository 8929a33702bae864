#pragma once
// What the tools' end-to-end tests share: pseudo-random file contents and
// reading the lists the tools fill (the checksum results, the algorithm
// choice) from the outside.
#include "KovDriver.h"

#include <commctrl.h>

#include <algorithm>

#include <vector>

namespace e2e {

// `count` bytes that look random and are the same on every run.
inline std::vector<uint8_t> Bytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> v(count);
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}
inline bool Exists(const String& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

class KovToolsSession : public KovSession {
 protected:
  HWND Main() {
    HWND main = KovSession::Main();
    if (main) Front(main);
    return main;
  }
  // A list view row: its image and the texts of its columns.
  struct TRow {
    int Image = -1;
    std::vector<String> Texts;
  };
  std::vector<TRow> ListRows(HWND list, int columns) {
    std::vector<TRow> rows;
    RemoteBlock remote(pid_, 8192);
    auto* item = reinterpret_cast<LVITEMW*>(remote.At());
    auto* text = reinterpret_cast<wchar_t*>(remote.At(256));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      TRow row;
      for (int c = 0; c < columns; ++c) {
        LVITEMW local{};
        local.mask = LVIF_TEXT | LVIF_IMAGE;
        local.iItem = i;
        local.iSubItem = c;
        local.pszText = text;
        local.cchTextMax = 1000;
        remote.Put(0, &local, sizeof local);
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item));
        wchar_t buffer[1001] = {};
        remote.Get(256, buffer, 2000);
        remote.Get(0, &local, sizeof local);
        if (c == 0) row.Image = local.iImage;
        row.Texts.push_back(buffer);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Texts of a list box's items.
  std::vector<String> ListBoxItems(HWND list) {
    std::vector<String> items;
    // The system carries the text of a list box item across processes.
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[512] = {};
      if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 500) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
      items.push_back(buffer);
    }
    return items;
  }
};

}  // namespace e2e
