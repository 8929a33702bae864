// Not a test: an MDI frame laid out like the program's main window with the
// themed layer: four themed docks, a menu bar with the MDI handler (a
// 300-item submenu, a Window menu with the window list), three toolbars with
// images (one floating), a tool window, two children (one maximised), and
// an open themed submenu, to be looked at (and screenshot) by eye.
// Usage: themes_layer_sampler [seconds] [menu]   (closes itself after that
// long, default 30; "menu" opens the File menu, "context" a context menu,
// "snap" moves the floating toolbar 7 pixels from the work area's top left
// corner, where it snaps to the corner)
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "themes/TBTItems.h"
#include "themes/TBTMDI.h"
#include "themes/TBTMenuAnimation.h"
#include "themes/TBTPopups.h"
#include "themes/TBTStartup.h"
#include "themes/TBTToolbar.h"
#include "toolbar/TBGalleryForm.h"

namespace {

template <class T = TTBTItem>
T* Add(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption, int image = -1) {
  auto* item = new T(owner);
  item->SetCaption(caption);
  item->SetImageIndex(image);
  parent->Add(item);
  return item;
}

TTBTDock* AddDock(TForm* form, TTBDockPosition p) {
  auto* d = new TTBTDock(form);
  d->SetPosition(p);
  d->SetParent(form);
  return d;
}

TTBTToolbar* AddBar(TForm* form, TTBDock* dock, int row, TImageList* images, const wchar_t* caption) {
  auto* t = new TTBTToolbar(form);
  t->SetCaption(caption);
  t->SetImages(images);
  t->SetDockRow(row);
  t->SetParent(dock);
  return t;
}

TTBTToolbar* g_menu = nullptr;
TTBTToolbar* g_palette = nullptr;
TTBTSubmenuItem* g_file = nullptr;
TTBTPopupMenu* g_context = nullptr;
const wchar_t* g_open = L"menu";

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int seconds = argc > 1 ? _wtoi(argv[1]) : 30;
  if (argc > 2) g_open = _wcsdup(argv[2]);
  TBTStartup();
  MenuAnimation->SetAnimationMode(amNone);
  auto* frame = Application->CreateForm<TForm>();
  frame->SetFormStyle(fsMDIForm);
  frame->SetCaption(L"Themed layer");
  frame->SetBounds(20, 20, 760, 500);
  TTBCustomImageList* images = tbtest::MakeGalleryImages(frame);
  TTBTDock* top = AddDock(frame, dpTop);
  AddDock(frame, dpBottom);
  AddDock(frame, dpLeft);
  TTBTDock* right = AddDock(frame, dpRight);

  // The menu bar, its MDI items and the window list.
  g_menu = AddBar(frame, top, 0, images, L"Menu");
  g_menu->SetMenuBar(true);
  g_menu->SetCloseButton(false);
  g_menu->SetDockMode(dmCannotFloatOrChangeDocks);
  g_file = Add<TTBTSubmenuItem>(frame, g_menu->Items(), L"&File");
  Add(frame, g_file, L"&Open...", 1)->SetShortCut(ShortCut('O', ssCtrl));
  Add(frame, g_file, L"&Save", 2)->SetShortCut(ShortCut('S', ssCtrl));
  Add(frame, g_file, L"Save &as...", 3)->SetEnabled(false);
  Add<TTBTSeparatorItem>(frame, g_file, L"");
  Add(frame, g_file, L"Read &only")->SetChecked(true);
  auto* many = Add<TTBTSubmenuItem>(frame, g_file, L"&300 items");
  for (int i = 0; i < 300; ++i) Add(frame, many, (L"Entry " + IntToStr(i)).c_str(), i % 6 == 0 ? i % 8 : -1);
  Add(frame, g_file, L"E&xit", 7);
  Add<TTBTSubmenuItem>(frame, g_menu->Items(), L"&Edit");
  auto* window = Add<TTBTSubmenuItem>(frame, g_menu->Items(), L"&Window");
  Add(frame, window, L"&Cascade");
  Add<TTBTSeparatorItem>(frame, window, L"");
  window->Add(new TTBTMDIWindowItem(frame));
  auto* handler = new TTBTMDIHandler(frame);
  handler->SetToolbar(g_menu);

  // Toolbars: two docked, one floating.
  TTBTToolbar* standard = AddBar(frame, top, 1, images, L"Standard");
  for (int i = 0; i < 5; ++i) Add(frame, standard->Items(), L"", i);
  Add<TTBTSeparatorItem>(frame, standard->Items(), L"");
  Add(frame, standard->Items(), L"Checked", 5)->SetChecked(true);
  Add(frame, standard->Items(), L"", 6)->SetEnabled(false);
  auto* split = Add<TTBTSubmenuItem>(frame, standard->Items(), L"Split", 7);
  split->SetDropdownCombo(true);
  Add(frame, split, L"One");
  TTBTToolbar* view = AddBar(frame, top, 1, images, L"View");
  for (const wchar_t* c : {L"&Hex", L"&Text", L"&Both"}) Add(frame, view->Items(), c);
  TTBTToolbar* palette = AddBar(frame, top, 2, images, L"Palette");
  for (int i = 0; i < 8; ++i) Add(frame, palette->Items(), L"", i);
  palette->SetFloatingPosition(MakePoint(frame->Left() + 430, frame->Top() + 300));
  palette->SetFloatingWidth(110);
  palette->SetSnapDistance(10);  // set while docked: the floating frame takes it
  g_palette = palette;
  auto* tools = new TTBTToolWindow(frame);
  tools->SetCaption(L"Inspector");
  tools->SetBounds(0, 0, 130, 160);
  tools->SetParent(right);
  auto* list = new TListBox(frame);
  list->SetParent(tools);
  list->SetAlign(alClient);
  for (const wchar_t* s : {L"Int8: -1", L"UInt8: 255", L"Int16: 4660"}) list->Items().Add(s);

  // A context menu.
  g_context = new TTBTPopupMenu(frame);
  g_context->Items()->SetSubMenuImages(images);
  Add(frame, g_context->Items(), L"Cu&t", 3);
  Add(frame, g_context->Items(), L"&Copy", 4);
  Add(frame, g_context->Items(), L"&Paste", 5)->SetEnabled(false);

  frame->Show();
  SetForegroundWindow(frame->Handle());
  // Floated once its form is shown (an MDI frame's floating windows stay
  // hidden when floated before).
  palette->SetHideWhenInactive(false);
  palette->SetFloating(true);
  for (const wchar_t* caption : {L"Document 1", L"Document 2"}) {
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(caption);
    child->Show();
  }
  ShowWindow(frame->ActiveMDIChild()->Handle(), SW_MAXIMIZE);
  // The File menu or the context menu, opened once the frame is up.
  SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (wcscmp(g_open, L"snap") == 0) {
      HWND f = g_palette->FloatingWindowParent()->Handle();
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      SetWindowPos(f, nullptr, work.left + 7, work.top + 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    if (wcscmp(g_open, L"context") == 0) {
      auto* root = static_cast<TTBTRootItem*>(g_context->Items());
      root->CreatePopupEx(false, RECT{300, 200, 400, 220}, tbpaLeft);
      return;
    }
    if (wcscmp(g_open, L"menu") != 0) return;
    TTBView* v = g_menu->View();
    v->ValidatePositions();
    RECT r = v->Find(g_file)->BoundsRect();
    MapWindowPoints(g_menu->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    g_file->CreatePopup(v, v->Find(g_file), false, false, false, {r.left, r.bottom}, tbpaLeft);
  });
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const int code = Application->Run();
  TBTShutdown();
  LocalFree(argv);
  return code;
}
