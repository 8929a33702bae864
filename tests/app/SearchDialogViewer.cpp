// Not a test: shows the find or replace dialog, or the replace question
// beside a hit, over a document for a look (and a screenshot). Arguments:
// "find", "replace", "prompt" (a hit in the middle of the view) or
// "promptlow" (a hit near the bottom of the screen); the windows stay for
// the given seconds.
#include <gtest/gtest.h>

#include "app/Replace.h"
#include "hexedit/DocumentTestHost.h"

using namespace doctest;

int wmain(int argc, wchar_t** argv) {
  String what = L"find";
  int seconds = 20;
  for (int i = 1; i < argc; ++i) {
    String a = argv[i];
    if (StrToIntDef(a, -1) >= 0)
      seconds = StrToIntDef(a, seconds);
    else
      what = a;
  }
  TTempFolder folder;
  TTestMainWindow main;
  main.Frame->SetBounds(0, 0, 1000, what == L"promptlow" ? 1000 : 700);
  main.Show();
  auto settle = [] { PumpMessagesUntil([] { return false; }, 200); };
  std::vector<uint8_t> data(8192);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  TFormHexView* view = main.OpenFile(folder.Write(L"sample.bin", data), false);
  settle();
  const auto quit = [seconds] {
    SetTimer(nullptr, 0, seconds * 1000, [](HWND, UINT, UINT_PTR, DWORD) { ExitProcess(0); });
  };
  quit();
  if (what == L"find" || what == L"replace") {
    TFormSearch* form = what == L"find" ? GetFormSearch() : GetFormReplace();
    form->TabControlDatatype->SetTabIndex(2);
    form->TabControlDatatype->OnChange(form->TabControlDatatype);
    form->OnShow = [form](TObject*) {
      form->ComboBoxPattern->SetText(L"-129");
      form->ComboBoxPatternChange();
      if (auto* r = dynamic_cast<TFormReplace*>(form)) r->ComboBoxReplace->SetText(L"300");
    };
    form->ShowModal();
    return 0;
  }
  // The hit: two bytes across a row end, in the middle of the view or at
  // its last visible row near the bottom of the screen.
  const bool low = what == L"promptlow";
  view->HexEdit->SetSelStart(low ? 16 * 60 + 15 : 16 * 8 + 15);
  view->HexEdit->SetSelLength(2);
  if (!low) view->HexEdit->ScrollToCaretCentered();
  settle();
  POINT hitTop{}, belowHit{};
  SelectionScreenCorners(view->HexEdit, hitTop, belowHit);
  ShowReplacePrompt(L"Replace this occurrence of \"0F 16\" by \"AA BB CC\"?", hitTop, belowHit);
  return 0;
}
