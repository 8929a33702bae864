/*
 * Draws a small set of glyphs and builds a form around three test toolbars, a panel with a context
 * menu and a status label. The constructor fills the toolbars and menus through helpers that
 * attach one common click handler, which writes the chosen caption to the label. The Show methods
 * then put the menus into a given state by driving the views directly, and CloseMenus undoes what
 * the two menu bar ones opened. Other forms can use the glyph function on its own.
 */
#pragma once
// The gallery's "Menus and toolbars" window: a menu bar three levels deep
// with check, radio, image, shortcut, disabled and separator items,
// horizontal and vertical toolbars, a context menu and a 500-item popup.
// The toolbars are the test host of the toolbar tests (the real docks and
// toolbars come later).
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBImageList.h"
#include "toolbar/TBTestHost.h"

namespace tbtest {

// 16 x 16 glyphs drawn in code: a coloured tile with a mark per image.
inline TTBCustomImageList* MakeGalleryImages(TComponent* owner) {
  // The strip is drawn as one bitmap and added in a single call, so a tile's place in it is its
  // image index, 0 to 7.
  auto* images = new TTBCustomImageList(owner, 16, 16);
  const COLORREF colors[] = {RGB(60, 120, 200), RGB(220, 170, 40), RGB(40, 150, 70), RGB(200, 60, 60),
                             RGB(130, 80, 170), RGB(30, 160, 160), RGB(120, 120, 120), RGB(230, 110, 30)};
  // Must equal the number of entries in colors, which the loop indexes with it. It also sets the
  // strip's width: 16 * 8 = 128 pixels.
  const int n = 8;
  TBitmap strip(16 * n, 16, pf24bit);
  TCanvas* c = strip.Canvas();
  // Fuchsia is the mask colour given to AddMasked below, so what the tiles leave uncovered turns
  // transparent. No tile or mark may use this colour itself.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect({0, 0, 16 * n, 16});
  for (int i = 0; i < n; ++i) {
    const int x = 16 * i;
    c->Brush()->SetColor(static_cast<TColor>(colors[i]));
    c->Pen()->SetColor(clBlack);
    // The tile stays inside its 16-pixel cell and keeps a margin: for i = 2, x is 32 and the
    // corners are 33,2 and 47,14.
    c->Rectangle(x + 1, 2, x + 15, 14);
    // Both brush and pen turn white, since the line marks are drawn with the pen alone. The next
    // pass sets them back for its tile.
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    // A different mark on each tile.
    switch (i % 4) {
      // Marks repeat after four tiles, so images 1 and 5 both carry the ellipse and differ only in
      // colour.
      case 0: c->Rectangle(x + 4, 5, x + 8, 9); break;
      case 1: c->Ellipse(x + 5, 5, x + 11, 11); break;
      case 2:
        c->MoveTo(x + 4, 8);
        c->LineTo(x + 12, 8);
        break;
      default:
        c->MoveTo(x + 8, 4);
        c->LineTo(x + 8, 12);
        break;
    }
  }
  images->AddMasked(&strip, clFuchsia);
  return images;
}

class TFormMenusToolbars : public TForm {
 public:
  explicit TFormMenusToolbars(TComponent* owner) : TForm(owner) {
    SetName(L"FormMenusToolbars");
    SetCaption(L"Kov menus and toolbars");
    SetBounds(80, 80, 720, 480);
    SetColor(clBtnFace);
    Images = MakeGalleryImages(this);

    MenuBar = AddToolbar(L"MenuBar", tbvoHorizontal, true);
    // With FitAlong off, AutoSize changes only the height and keeps the width, which leaves the
    // width to the alTop alignment.
    MenuBar->FitAlong = false;
    MenuBar->SetAlign(alTop);
    MenuBar->Items->SetSubMenuImages(Images);
    TTBCustomItem* file = Sub(MenuBar->Items, L"&File");
    Item(file, L"&New", ShortCut('N', ssCtrl), 0);
    Item(file, L"&Open...", ShortCut('O', ssCtrl), 1);
    Recent = Sub(file, L"&Recent files");
    for (const wchar_t* f : {L"&1 firmware.bin", L"&2 disk.img", L"&3 dump.mem"}) Item(Recent, f);
    AddSeparator(this, Recent);
    // The third level of the chain File, Recent, More. ShowMenuChain opens it through the Recent
    // and More fields.
    More = Sub(Recent, L"&More");
    Item(More, L"&Older files...");
    Item(More, L"&Clear list");
    Item(More, L"(&Empty slot)")->SetEnabled(false);
    AddSeparator(this, file);
    Item(file, L"&Save", ShortCut('S', ssCtrl), 2)->SetEnabled(false);
    Item(file, L"E&xit", ShortCut(VK_F4, ssAlt));
    TTBCustomItem* edit = Sub(MenuBar->Items, L"&Edit");
    Item(edit, L"&Undo", ShortCut('Z', ssCtrl), 3);
    AddSeparator(this, edit);
    Item(edit, L"Cu&t", ShortCut('X', ssCtrl), 4);
    Item(edit, L"&Copy", ShortCut('C', ssCtrl), 5);
    Item(edit, L"&Paste", ShortCut('V', ssCtrl), 6);
    Item(edit, L"Select &all", ShortCut('A', ssCtrl))->SetEnabled(false);
    TTBCustomItem* view = Sub(MenuBar->Items, L"&View");
    TTBCustomItem* status = Item(view, L"&Status bar");
    status->SetAutoCheck(true);
    status->SetChecked(true);
    Item(view, L"&Toolbar")->SetAutoCheck(true);
    AddSeparator(this, view);
    const wchar_t* bases[] = {L"&Hexadecimal", L"&Decimal", L"&Octal"};
    // The three bases share group index 1 as radio items, and only the first, hexadecimal, starts
    // checked.
    for (int i = 0; i < 3; ++i) {
      TTBCustomItem* b = Item(view, bases[i]);
      b->SetRadioItem(true);
      b->SetGroupIndex(1);
      b->SetAutoCheck(true);
      b->SetChecked(i == 0);
    }
    Long = Sub(MenuBar->Items, L"&Long");
    // Captions count from 1 but item indexes from 0, so "Item 10" is GetItem(9).
    for (int i = 1; i <= 500; ++i) Item(Long, (L"Item " + IntToStr(i)).c_str());

    Toolbar = AddToolbar(L"Toolbar", tbvoHorizontal, false);
    // The width and height are only starting values: FitAlong is left on, so AutoSize replaces
    // both with the size of the content.
    Toolbar->SetBounds(0, 22, 400, 22);
    Toolbar->Items->SetSubMenuImages(Images);
    Button(L"New", 0);
    Button(L"Open", 1);
    Button(L"Save", 2)->SetEnabled(false);
    AddSeparator(this, Toolbar->Items);
    Button(L"Cut", 4);
    Button(L"Copy", 5);
    Button(L"Paste", 6);
    AddSeparator(this, Toolbar->Items);
    TTBCustomItem* drop = Sub(Toolbar->Items, L"Base");
    drop->SetOptions(tboDropdownArrow);
    drop->SetImageIndex(7);
    drop->SetHint(L"Number base");
    for (const wchar_t* b : {L"&Hexadecimal", L"&Decimal"}) Item(drop, b);
    TTBCustomItem* toggle = Button(L"Marks", 3);
    toggle->SetAutoCheck(true);
    toggle->SetChecked(true);
    TTBCustomItem* find = Item(Toolbar->Items, L"&Find");
    find->SetHint(L"Find|Searches the data");

    Vertical = AddToolbar(L"VerticalToolbar", tbvoVertical, false);
    Vertical->SetBounds(0, 46, 24, 200);
    Vertical->Items->SetSubMenuImages(Images);
    for (int i = 0; i < 4; ++i) VButton((L"Tool " + IntToStr(i + 1)).c_str(), i);
    AddSeparator(this, Vertical->Items);
    VButton(L"Tool 5", 4);
    Item(Vertical->Items, L"&Turned");  // a caption reads top to bottom

    Panel = new TPanel(this);
    Panel->SetName(L"ContextPanel");
    Panel->SetParent(this);
    Panel->SetBounds(60, 80, 300, 150);
    Panel->SetCaption(L"Right-click for the context menu");
    ContextMenu = new TTBPopupMenu(this);
    ContextMenu->SetName(L"ContextMenu");
    ContextMenu->SetImages(Images);
    Item(ContextMenu->Items(), L"&Copy", ShortCut('C', ssCtrl), 5);
    Item(ContextMenu->Items(), L"Copy &offset");
    AddSeparator(this, ContextMenu->Items());
    TTBCustomItem* bm = Sub(ContextMenu->Items(), L"&Bookmarks");
    // The mark stands before the digit, so the accelerators are 0, 1 and 2.
    for (int i = 0; i < 3; ++i) Item(bm, (L"Bookmark &" + IntToStr(i)).c_str());
    Panel->SetPopupMenu(ContextMenu);

    // Created after the items whose handlers write to it. That works because a handler reads the
    // field when the click comes, but no item may be clicked before this point.
    Status = new TLabel(this);
    Status->SetName(L"StatusLabel");
    Status->SetParent(this);
    Status->SetBounds(60, 250, 500, 17);
    Status->SetCaption(L"Choose a command");
  }

  // Opens File > Recent > More without a menu loop (for a picture).
  void ShowMenuChain() {
    // Each level goes the same way: select the item in its view, open its popup, then take the
    // popup's view for the next level. The order matters, as the popup opened is that of the
    // selected item. File is found as item 0, so it must stay first on the menu bar.
    TTBView* bar = MenuBar->View;
    TTBCustomItem* file = MenuBar->Items->GetItem(0);
    bar->Select(bar->Find(file), false);
    bar->OpenChildPopup(false);
    TTBView* fileView = bar->OpenViewerView();
    fileView->Select(fileView->Find(Recent), false);
    fileView->OpenChildPopup(false);
    TTBView* recentView = fileView->OpenViewerView();
    recentView->Select(recentView->Find(More), false);
    recentView->OpenChildPopup(true);
  }
  // Opens the 500-item popup, scrolled down a little.
  void ShowLongMenu() {
    // Scrolls five steps down, then selects the item at index 9, "Item 10". The popup stays open
    // until CloseMenus.
    TTBView* bar = MenuBar->View;
    bar->Select(bar->Find(Long), false);
    bar->OpenChildPopup(false);
    TTBView* v = bar->OpenViewerView();
    for (int i = 0; i < 5; ++i) v->Scroll(true);
    v->Select(v->Find(Long->GetItem(9)), false);
  }
  // Both methods above open their popups from the menu bar's view, so closing that view's children
  // is enough for either.
  void CloseMenus() { MenuBar->View->CloseChildPopups(); }
  // Runs the context menu over the panel (returns when it closes).
  void ShowContextMenu() {
    // Popup takes screen coordinates, so the middle of the panel is converted first: for the 300 x
    // 150 panel that is the client point 150,75.
    POINT p = Panel->ClientToScreen({Panel->Width() / 2, Panel->Height() / 2});
    Panel->PopupMenu()->Popup(p.x, p.y);
  }

  TTBCustomImageList* Images;
  TTestToolbar *MenuBar, *Toolbar, *Vertical;
  TTBCustomItem *Recent, *More, *Long;
  TPanel* Panel;
  TTBPopupMenu* ContextMenu;
  TLabel* Status;

 private:
  TTestToolbar* AddToolbar(const wchar_t* name, TTBViewOrientation o, bool menuBar) {
    auto* t = new TTestToolbar(this, o, menuBar);
    t->SetName(name);
    t->SetParent(this);
    return t;
  }
  // The handler strips the accelerator mark, so "&New" shows as "Chosen: New". Image buttons have
  // an empty caption and leave just "Chosen: ".
  TTBCustomItem* Item(TTBCustomItem* parent, const wchar_t* caption, TShortCut sc = scNone, int image = -1) {
    TTBCustomItem* i = AddItem(this, parent, caption, sc);
    i->SetImageIndex(image);
    i->OnClick = [this](TObject* s) {
      Status->SetCaption(L"Chosen: " + StripAccelChars(static_cast<TTBCustomItem*>(s)->Caption()));
    };
    return i;
  }
  TTBCustomItem* Sub(TTBCustomItem* parent, const wchar_t* caption) { return AddSubmenu(this, parent, caption); }
  // Adds to Toolbar only, so that toolbar must exist before the first call; VButton does the same
  // for Vertical.
  TTBCustomItem* Button(const wchar_t* hint, int image) {
    TTBCustomItem* i = Item(Toolbar->Items, L"", scNone, image);
    i->SetHint(hint);
    return i;
  }
  TTBCustomItem* VButton(const wchar_t* hint, int image) {
    TTBCustomItem* i = Item(Vertical->Items, L"", scNone, image);
    i->SetHint(hint);
    return i;
  }
};

}  // namespace tbtest
