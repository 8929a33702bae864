// Not a test: an MDI frame with a themed menu bar and a themed toolbar, a
// maximised child (its icon and buttons in the menu bar) and an open themed
// submenu, to be looked at (and screenshot) by eye.
// Usage: themes_layer_sampler [seconds]   (closes itself after that long, default 30)
#include <windows.h>

#include "gui/Forms.h"
#include "themes/TBTItems.h"
#include "themes/TBTMDI.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTStartup.h"
#include "themes/ThemedToolbarHost.h"

namespace {

class TBarView : public tbtest::TTestToolbarView {
 public:
  using TTestToolbarView::TTestToolbarView;
  TTBTMDIHandler* Handler = nullptr;
  TTBCustomItem* GetMDIButtonsItem() override { return Handler ? Handler->ButtonsItem() : nullptr; }
  TTBCustomItem* GetMDISystemMenuItem() override { return Handler ? Handler->SystemMenuItem() : nullptr; }
};

template <class T = TTBTItem>
T* Add(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption, int image = -1) {
  auto* item = new T(owner);
  item->SetCaption(caption);
  item->SetImageIndex(image);
  parent->Add(item);
  return item;
}

TTBTSubmenuItem* g_file = nullptr;
themestest::TThemedToolbar* g_menu = nullptr;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR cmd, int) {
  const int seconds = cmd && *cmd ? _wtoi(cmd) : 30;
  TBTStartup();
  MenuAnimation->SetAnimationMode(amNone);
  auto* frame = Application->CreateForm<TForm>();
  frame->SetFormStyle(fsMDIForm);
  frame->SetCaption(L"Themed layer");
  frame->SetBounds(20, 20, 720, 460);
  // Images: coloured squares.
  auto* images = new TImageList(frame, 16, 16);
  {
    TBitmap strip(16 * 4, 16, pf24bit);
    HDC dc = strip.Canvas()->Handle();
    const COLORREF colors[] = {RGB(200, 30, 30), RGB(30, 160, 30), RGB(30, 30, 200), RGB(200, 160, 0)};
    for (int i = 0; i < 4; ++i) {
      RECT all{16 * i, 0, 16 * i + 16, 16}, in{16 * i + 2, 2, 16 * i + 14, 14};
      HBRUSH m = CreateSolidBrush(RGB(255, 0, 255)), b = CreateSolidBrush(colors[i]);
      FillRect(dc, &all, m);
      FillRect(dc, &in, b);
      DeleteObject(m);
      DeleteObject(b);
    }
    images->AddMasked(&strip, clFuchsia);
  }
  // The menu bar with the MDI handler.
  g_menu = new themestest::TThemedToolbar(frame, tbvoHorizontal, true);
  auto* view = static_cast<TBarView*>(
      ViewClassOf<TBarView>().Create(g_menu, nullptr, g_menu->Items, g_menu, true, false, false));
  view->SetStyle(vsMenuBar | vsUseHiddenAccels);
  delete g_menu->View;
  g_menu->View = view;
  g_menu->FitAlong = false;
  g_menu->SetAlign(alTop);
  g_menu->SetParent(frame);
  g_file = Add<TTBTSubmenuItem>(frame, g_menu->Items, L"&File");
  g_file->SetSubMenuImages(images);
  Add(frame, g_file, L"&Open...", 0)->SetShortCut(ShortCut('O', ssCtrl));
  Add(frame, g_file, L"&Save", 1)->SetShortCut(ShortCut('S', ssCtrl));
  Add(frame, g_file, L"Save &as...", 2)->SetEnabled(false);
  Add<TTBTSeparatorItem>(frame, g_file, L"");
  Add(frame, g_file, L"Read &only")->SetChecked(true);
  Add<TTBTSubmenuItem>(frame, g_file, L"&Recent files");
  Add(frame, g_file, L"E&xit", 3);
  Add<TTBTSubmenuItem>(frame, g_menu->Items, L"&Edit");
  Add<TTBTSubmenuItem>(frame, g_menu->Items, L"&Window");
  auto* handler = new TTBTMDIHandler(frame);
  view->Handler = handler;
  handler->SetView(view);
  // A toolbar with images and captions.
  auto* bar = new themestest::TThemedToolbar(frame);
  bar->SetAlign(alBottom);
  bar->SetParent(frame);
  bar->Items->SetSubMenuImages(images);
  Add(frame, bar->Items, L"New", 0);
  Add(frame, bar->Items, L"Open", 1);
  Add<TTBTSeparatorItem>(frame, bar->Items, L"");
  Add(frame, bar->Items, L"", 2)->SetChecked(true);
  Add(frame, bar->Items, L"Disabled", 3)->SetEnabled(false);
  auto* split = Add<TTBTSubmenuItem>(frame, bar->Items, L"Split", 1);
  split->SetDropdownCombo(true);
  Add(frame, split, L"One");
  frame->Show();
  RECT cr;
  GetClientRect(g_menu->Handle(), &cr);
  view->SetWrapOffset(cr.right);
  for (const wchar_t* caption : {L"Document 1", L"Document 2"}) {
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(caption);
    child->Show();
  }
  ShowWindow(frame->ActiveMDIChild()->Handle(), SW_MAXIMIZE);
  // The File menu, opened once the frame is up.
  SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_menu->View->ValidatePositions();
    RECT r = g_menu->View->Find(g_file)->BoundsRect();
    MapWindowPoints(g_menu->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    g_file->CreatePopup(g_menu->View, g_menu->View->Find(g_file), false, false, false, {r.left, r.bottom},
                        tbpaLeft);
  });
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int code = Application->Run();
  TBTShutdown();
  return code;
}
