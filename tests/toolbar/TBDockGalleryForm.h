/*
 * Builds the whole window in the form's constructor: the docks first, then the bars and the tool
 * window that take a dock as parent, then the panel. The bars and their items come from small
 * helpers that make the form the owner. Each item made through Item reports its click to one
 * shared list, Clicked, so a test can act on the bars and read back what ran. The controls are
 * public fields, so callers reach them directly.
 */
#pragma once
// A form laid out like the program's main window: four docks, a menu bar
// and three toolbars at the top (one with a combo box and an edit box on
// it), a tool window docked at the right, a floating toolbar, and a panel
// for the rest. The gallery shows it; the dock and toolbar tests use it.
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBDock.h"
#include "toolbar/TBGalleryForm.h"
#include "toolbar/TBToolWindow.h"
#include "toolbar/TBToolbar.h"

namespace tbtest {

class TFormDocks : public TForm {
 public:
  explicit TFormDocks(TComponent* owner, bool withFloating = true) : TForm(owner) {
    SetName(L"FormDocks");
    SetCaption(L"Kov docks and toolbars");
    SetBounds(60, 60, 760, 520);
    SetColor(clBtnFace);
    // Must come before the first AddBar call, which hands this list to the bar it creates.
    Images = MakeGalleryImages(this);
    TopDock = AddDock(L"TopDock", dpTop);
    BottomDock = AddDock(L"BottomDock", dpBottom);
    LeftDock = AddDock(L"LeftDock", dpLeft);
    RightDock = AddDock(L"RightDock", dpRight);

    MenuBar = AddBar(L"MenuBar", TopDock, 0, 0);
    MenuBar->SetCaption(L"Menu");
    MenuBar->SetMenuBar(true);
    File = Sub(MenuBar->Items(), L"&File");
    New = Item(File, L"&New", ShortCut('N', ssCtrl), 0);
    Open = Item(File, L"&Open...", ShortCut('O', ssCtrl), 1);
    AddSeparator(this, File);
    Item(File, L"E&xit");
    Edit = Sub(MenuBar->Items(), L"&Edit");
    Item(Edit, L"&Undo", ShortCut('Z', ssCtrl), 3);
    Item(Edit, L"&Copy", ShortCut('C', ssCtrl), 5);
    View = Sub(MenuBar->Items(), L"&View");
    Item(View, L"&Status bar")->SetAutoCheck(true);
    Help = Sub(MenuBar->Items(), L"&Help");
    Item(Help, L"&About...");

    // Shares dock row 1 with ViewBar: this bar asks for position 0 and ViewBar for 400.
    Standard = AddBar(L"Standard", TopDock, 1, 0);
    Standard->SetCaption(L"Standard");
    // Hints run from "Tool 1" to "Tool 6" over images 0 to 5. The string behind c_str() lives only
    // until the statement ends.
    for (int i = 0; i < 6; ++i) Button(Standard, (L"Tool " + IntToStr(i + 1)).c_str(), i);
    AddSeparator(this, Standard->Items());
    Button(Standard, L"Find", 6);
    Button(Standard, L"Marks", 7);

    ViewBar = AddBar(L"ViewBar", TopDock, 1, 400);
    ViewBar->SetCaption(L"View");
    Button(ViewBar, L"Hex", 0);
    Button(ViewBar, L"Text", 1);
    Combo = new TComboBox(this);
    Combo->SetName(L"ViewCombo");
    Combo->SetWidth(90);
    Combo->SetParent(ViewBar);
    for (const wchar_t* s : {L"ANSI", L"OEM", L"EBCDIC"}) Combo->Items().Add(s);
    Goto = new TEdit(this);
    Goto->SetName(L"GotoEdit");
    Goto->SetWidth(70);
    Goto->SetParent(ViewBar);
    Goto->SetText(L"0x0");

    Navigator = AddBar(L"Navigator", TopDock, 2, 0);
    Navigator->SetCaption(L"Navigator");
    Item(Navigator->Items(), L"&First");
    Item(Navigator->Items(), L"&Previous");
    Item(Navigator->Items(), L"Ne&xt");
    Item(Navigator->Items(), L"&Last");

    Tools = new TTBToolWindow(this);
    Tools->SetName(L"Tools");
    Tools->SetCaption(L"Inspector");
    Tools->SetBounds(0, 0, 160, 200);
    Tools->SetParent(RightDock);
    ToolList = new TListBox(this);
    ToolList->SetName(L"ToolList");
    ToolList->SetParent(Tools);
    ToolList->SetAlign(alClient);
    for (const wchar_t* s : {L"Int8: -1", L"UInt8: 255", L"Int16: 4660", L"Float: 1.5"}) ToolList->Items().Add(s);

    Palette = AddBar(L"Palette", BottomDock, 0, 0);
    Palette->SetCaption(L"Palette");
    for (int i = 0; i < 8; ++i) Button(Palette, (L"Colour " + IntToStr(i + 1)).c_str(), i);
    // Without withFloating the palette simply stays in BottomDock. With it, the position is offset
    // from the form's own corner: at the bounds set above that gives 60 + 420 = 480 and 60 + 300 =
    // 360.
    if (withFloating) {
      Palette->SetFloatingPosition(MakePoint(Left() + 420, Top() + 300));
      Palette->SetFloating(true);
      Palette->SetFloatingWidth(120);
    }

    Client = new TPanel(this);
    Client->SetName(L"ClientPanel");
    Client->SetParent(this);
    Client->SetAlign(alClient);
    Client->SetCaption(L"Drag the toolbars by their handles");
  }

  // Row and position are set before the parent, so the bar already carries them when it joins the
  // dock.
  TTBToolbar* AddBar(const wchar_t* name, TTBDock* dock, int row, int pos) {
    auto* t = new TTBToolbar(this);
    t->SetName(name);
    t->SetImages(Images);
    t->SetDockRow(row);
    t->SetDockPos(pos);
    t->SetParent(dock);
    return t;
  }
  // The click handler records the caption as written, accelerator mark included: "&New", not
  // "New". It captures the form, so the items must not be clicked once the form is gone.
  TTBCustomItem* Item(TTBCustomItem* parent, const wchar_t* caption, TShortCut sc = scNone, int image = -1) {
    TTBCustomItem* i = AddItem(this, parent, caption, sc);
    i->SetImageIndex(image);
    i->OnClick = [this](TObject* s) { Clicked.push_back(static_cast<TTBCustomItem*>(s)->Caption()); };
    return i;
  }
  // The caption is empty, so a click on such a button adds an empty string to Clicked; the hint is
  // what tells the buttons apart.
  TTBCustomItem* Button(TTBToolbar* bar, const wchar_t* hint, int image) {
    TTBCustomItem* i = Item(bar->Items(), L"", scNone, image);
    i->SetHint(hint);
    return i;
  }

  TTBCustomImageList* Images;
  TTBDock *TopDock, *BottomDock, *LeftDock, *RightDock;
  TTBToolbar *MenuBar, *Standard, *ViewBar, *Navigator, *Palette;
  TTBToolWindow* Tools;
  TListBox* ToolList;
  TComboBox* Combo;
  TEdit* Goto;
  TPanel* Client;
  TTBCustomItem *File, *New, *Open, *Edit, *View, *Help;
  // Captions in click order, repeats included. Nothing here empties it, so a test that reuses the
  // form clears it or counts from the current size.
  std::vector<String> Clicked;

 private:
  TTBDock* AddDock(const wchar_t* name, TTBDockPosition position) {
    auto* d = new TTBDock(this);
    d->SetName(name);
    d->SetPosition(position);
    d->SetParent(this);
    return d;
  }
  // Submenu items bypass Item and get no click handler, so opening a menu leaves Clicked alone.
  TTBCustomItem* Sub(TTBCustomItem* parent, const wchar_t* caption) { return AddSubmenu(this, parent, caption); }
};

}  // namespace tbtest
