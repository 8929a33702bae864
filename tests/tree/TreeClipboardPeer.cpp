// A second process for the trees' clipboard tests. Commands:
//   copy MODE READY QUIT
//       copies the nodes "7 peer Ä" (with its child "8 child ß") and
//       "9 zeta" of its own tree to the clipboard
//   forge PID ADDRESS SIZE DATA MODE READY QUIT
//       puts a data object of its own on the clipboard: a tree reference
//       block of SIZE bytes naming process PID and tree ADDRESS (hex), and
//       node data that is either "good" (the two nodes above) or "lying"
//       (a length of 1,000,000 in an 8-byte block); PID and ADDRESS "self"
//       name this process and its tree
// MODE "wait" signals READY and serves the clipboard until QUIT is
// signalled; "exit" flushes the clipboard, signals READY and ends.
// Exit code 0 on success, 1 on a failure.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BlockDataObject.h"
#include "CaptionTree.h"
#include "gui/Forms.h"
#include "rtl/ServeUntil.h"

namespace {

int Fail(const char* why) {
  std::fprintf(stderr, "tree_clipboard_peer: %s\n", why);
  return 1;
}

// The peer's tree with the nodes it offers selected.
CaptionTree* MakeTree(TForm* form) {
  auto* tree = new CaptionTree(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 200, 200);
  PLazyNode a = tree->Add(nullptr, 7, L"peer \u00C4");
  tree->Add(a, 8, L"child \u00DF");
  PLazyNode b = tree->Add(nullptr, 9, L"zeta");
  tree->SetSelected(a, true);
  tree->SetSelected(b, true);
  return tree;
}

// The node data a drag of the selection carries, as it lies on the clipboard.
std::string NodeData(CaptionTree* tree) {
  std::string bytes;
  IDataObject* object = tree->CreateDataObject(false);
  FORMATETC fe{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Virtual Tree Data")), nullptr, DVASPECT_CONTENT,
               -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  if (object->GetData(&fe, &m) == S_OK) {
    if (const auto* p = static_cast<const char*>(GlobalLock(m.hGlobal))) bytes.assign(p, GlobalSize(m.hGlobal));
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
  }
  object->Release();
  return bytes;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) return Fail("no command");
  const std::wstring command = argv[1];
  TForm form(nullptr);
  form.SetBounds(0, 0, 220, 220);
  CaptionTree* tree = MakeTree(&form);
  form.Show();
  int next = 2;
  if (command == L"copy") {
    if (argc != 5) return Fail("copy takes MODE READY QUIT");
    if (!tree->CopyToClipboard()) return Fail("the copy failed");
  } else if (command == L"forge") {
    if (argc != 9) return Fail("forge takes PID ADDRESS SIZE DATA MODE READY QUIT");
    const bool selfPid = std::wstring(argv[2]) == L"self", selfTree = std::wstring(argv[3]) == L"self";
    const auto pid = selfPid ? GetCurrentProcessId() : static_cast<uint32_t>(std::wcstoul(argv[2], nullptr, 10));
    const auto address = selfTree ? reinterpret_cast<uintptr_t>(tree)
                                  : static_cast<uintptr_t>(std::wcstoull(argv[3], nullptr, 16));
    const auto size = static_cast<size_t>(std::wcstoul(argv[4], nullptr, 10));
    std::string data = NodeData(tree);
    if (std::wstring(argv[5]) == L"lying") {
      data.assign(12, '\xAB');
      const uint32_t claimed = 1000000;
      std::memcpy(data.data(), &claimed, 4);
    } else if (data.size() < 8) {
      return Fail("no node data to forge with");
    }
    auto* forged = new TBlockDataObject;
    forged->Set(RegisterClipboardFormatW(L"Virtual Tree Reference"),
                Reference(pid, reinterpret_cast<const void*>(address), size));
    forged->Set(RegisterClipboardFormatW(L"Virtual Tree Data"), data);
    const HRESULT hr = OleSetClipboard(forged);
    forged->Release();
    if (FAILED(hr)) return Fail("OleSetClipboard failed");
    next = 6;
  } else {
    return Fail("unknown command");
  }
  const std::wstring mode = argv[next];
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, argv[next + 1]);
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, argv[next + 2]);
  if (!ready || !quit) return Fail("no READY or QUIT event");
  if (mode == L"exit") {
    if (FAILED(OleFlushClipboard())) return Fail("OleFlushClipboard failed");
    SetEvent(ready);
    return 0;
  }
  SetEvent(ready);
  // Serves the other process's calls on the clipboard object until told to go.
  rtltest::ServeUntil(quit);
  OleFlushClipboard();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (FAILED(OleInitialize(nullptr))) return Fail("OleInitialize failed");
  int code = 1;
  try {
    code = Run(argc, argv);
  } catch (const std::exception& e) {
    code = Fail(e.what());
  } catch (...) {
    code = Fail("an exception");
  }
  OleUninitialize();
  return code;
}
