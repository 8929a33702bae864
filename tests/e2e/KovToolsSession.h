#pragma once
// What the tools' end-to-end tests share: pseudo-random file contents, the
// tools' dialogs driven as a user fills them, and the lists they fill (the
// checksum results, the algorithm choice) read from the outside.
#include "KovDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>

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
  // Kov started on the file (a full name), shown with the caret at 0 and in
  // front; null when that fails.
  HWND StartOn(const String& file) {
    Start(L"\"" + file + L"\"");
    HWND main = Main();
    if (!main || !WaitUntil([&] { return TitleOf(main) == L"Kov - [" + file + L"]" && StatusShows(main, L"Offset(h): 0"); }))
      return nullptr;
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
  // Analysis > Checksums on the active document: `algorithms` chosen, and
  // when given, the expected value typed; the rows of the results list once
  // it holds one per algorithm.
  void GenerateChecksums(HWND main, std::initializer_list<const wchar_t*> algorithms, const String& expectedValue,
                         std::vector<TRow>& rows, DWORD timeout = kTimeout) {
    Command(main, TCommand::AnalyseChecksum1);
    HWND dialog = WaitForForm(L"Generate checksums");
    ASSERT_NE(dialog, nullptr);
    HWND list = ChildWindow(dialog, L"ListBox");
    ASSERT_NE(list, nullptr);
    const std::vector<String> names = ListBoxItems(list);
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (const wchar_t* want : algorithms) {
      const auto at = std::find(names.begin(), names.end(), want);
      ASSERT_NE(at, names.end()) << StringToUtf8(want) << " among " << names.size();
      SendMessageW(list, LB_SETSEL, TRUE, at - names.begin());
    }
    if (!expectedValue.empty()) {
      HWND compare = ChildWindow(dialog, L"CheckBox", L"Compare with checksum:");
      ASSERT_NE(compare, nullptr);
      SendMessageW(compare, BM_CLICK, 0, 0);
      HWND expected = ChildWindow(dialog, L"Edit");
      ASSERT_NE(expected, nullptr);
      SetText(expected, expectedValue);
    }
    HWND ok = ChildWindow(dialog, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ok) != FALSE; }));
    Click(ok);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
    HWND results = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (results = ChildWindow(main, L"ListView")) != nullptr; })) << "no checksum list";
    ASSERT_TRUE(WaitUntil([&] { return (rows = ListRows(results, 4)).size() == algorithms.size(); }, timeout));
  }
  // File > Open of a second file, which becomes the active document.
  void OpenAnother(HWND main, const String& file) {
    Command(main, TCommand::FileOpen1);
    HWND open = WaitForBox();
    ASSERT_NE(open, nullptr);
    ChooseFileName(open, file);
    // A dialog that stays says what its file name box held.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(open); })) << [&] {
      wchar_t held[MAX_PATH] = {};
      SendMessageW(guitest::FileNameBox(open), WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(held));
      return "the file dialog stayed, its name box holding \"" + StringToUtf8(held) + "\"";
    }();
    const String name = file.substr(file.find_last_of(L'\\') + 1);
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find(name) != String::npos; })) << StringToUtf8(TitleOf(main));
  }
  // Compare of the two open documents, confirmed as the dialog proposes.
  void CompareOpenDocuments(HWND main) {
    Command(main, TCommand::CompareFiles1);
    HWND dialog = WaitForForm(L"Compare");
    ASSERT_NE(dialog, nullptr);
    HWND ok = ChildWindow(dialog, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    Click(ok);
  }
  // Split file of the active document's file into parts named after `base`,
  // `sizeKiB` KiB each (the dialog's default unit).
  void Split(HWND main, const String& base, const String& sizeKiB, DWORD timeout = kTimeout) {
    Command(main, TCommand::FileOpSplit1);
    HWND split = WaitForForm(L"Split file");
    ASSERT_NE(split, nullptr);
    HWND baseEdit = ChildWindow(split, L"TEdit");
    HWND size = ChildWindow(split, L"TXmNumEdit");
    ASSERT_TRUE(baseEdit && size);
    SetText(baseEdit, base);
    SetText(size, sizeKiB);
    Click(ChildWindow(split, L"TButton", L"OK"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(split) || !IsWindowVisible(split); }, timeout));
  }
  // Concatenate files: each part added through the dialog's file dialog.
  void Concatenate(HWND main, const std::vector<String>& parts, const String& joined, DWORD timeout = kTimeout) {
    Command(main, TCommand::FileOpConcat1);
    HWND concat = WaitForForm(L"Concatenate files");
    ASSERT_NE(concat, nullptr);
    for (const String& part : parts) {
      Click(ChildWindow(concat, L"TButton", L"&Add..."));
      HWND dialog = WaitForBox();
      ASSERT_NE(dialog, nullptr);
      ChooseFileName(dialog, part);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    }
    HWND output = ChildWindow(concat, L"TEdit");
    ASSERT_NE(output, nullptr);
    SetText(output, joined);
    Click(ChildWindow(concat, L"TButton", L"OK"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(concat) || !IsWindowVisible(concat); }, timeout));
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
