// Not a test: shows document windows on the test host's MDI frame for a
// look (and a screenshot). Arguments: "tiled" tiles two documents, "bar"
// shows the message bar; the window stays for the given seconds.
#include <gtest/gtest.h>

#include "hexedit/DocumentTestHost.h"

using namespace doctest;

int wmain(int argc, wchar_t** argv) {
  bool tiled = false, bar = false;
  int seconds = 20;
  for (int i = 1; i < argc; ++i) {
    String a = argv[i];
    if (a == L"tiled") tiled = true;
    else if (a == L"bar") bar = true;
    else seconds = StrToIntDef(a, seconds);
  }
  TTempFolder folder;
  TTestMainWindow main;
  main.Frame->SetBounds(0, 0, 1000, 700);
  main.Show();
  SetActiveWindow(main.Frame->Handle());
  auto settle = [] { PumpMessagesUntil([] { return false; }, 200); };
  std::vector<uint8_t> text(4096);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  TFormHexView* a = main.OpenFile(folder.Write(L"first.bin", text), false);
  settle();
  TFormHexView* b = main.OpenFile(folder.Write(L"second document.bin", Bytes(1024)), true);
  b->HexEdit->SetSelStart(20);
  b->HexEdit->SetSelLength(40);
  settle();
  if (tiled) {
    a->SetWindowState(wsNormal);
    main.Frame->Tile();
  }
  if (bar) b->ShowMessageBar(L"The file \"second document.bin\" cannot be read: it is used by another process.");
  settle();
  PumpMessagesUntil([] { return false; }, seconds * 1000);
  return 0;
}
