#pragma once
// A main window laid out as the program's: themed docks, a View-like and a
// Navigator-like toolbar, a "Special editors" panel docked at the right
// (docked width 375) and a "Results" panel at the bottom, each with a list
// filling it. Shared by the panels' gallery and benchmark.
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "themes/TBExtItems.h"
#include "themes/TBTDkPanels.h"
#include "themes/TBTItems.h"
#include "themes/TBTToolbar.h"

namespace dkscene {

struct TScene {
  TForm* Form = nullptr;
  TTBTDock *Top = nullptr, *Right = nullptr, *Bottom = nullptr;
  TTBTToolbar *View = nullptr, *Navigator = nullptr;
  TTBTDockablePanel *Editors = nullptr, *Results = nullptr;
};

inline TTBTDock* AddDock(TForm* form, TTBDockPosition p) {
  auto* d = new TTBTDock(form);
  d->SetPosition(p);
  d->SetParent(form);
  return d;
}

inline TTBTToolbar* AddBar(TForm* form, TTBDock* dock, int row, const wchar_t* caption) {
  auto* t = new TTBTToolbar(form);
  t->SetCaption(caption);
  t->SetDockRow(row);
  t->SetParent(dock);
  return t;
}

template <class T = TTBTItem>
T* AddItem(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption) {
  auto* item = new T(owner);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

inline TTBEditItem* AddEdit(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption, const wchar_t* text,
                            int width) {
  auto* e = new TTBEditItem(owner);
  e->SetEditCaption(caption);
  e->SetText(text);
  e->SetEditWidth(width);
  parent->Add(e);
  return e;
}

inline TTBTDockablePanel* AddPanel(TForm* form, TTBDock* dock, const wchar_t* name, const wchar_t* caption,
                                   int rows) {
  auto* p = new TTBTDockablePanel(form);
  p->SetName(name);
  p->SetCaption(caption);
  p->SetParent(dock);
  auto* list = new TListBox(form);
  list->SetParent(p);
  list->SetAlign(alClient);
  for (int i = 0; i < rows; ++i) list->Items().Add(String(caption) + L" line " + IntToStr(i));
  return p;
}

// The scene on a new form (not shown).
inline TScene Build(TComponent* owner, int width = 1000, int height = 700) {
  TScene s;
  s.Form = new TForm(owner);
  s.Form->SetCaption(L"Panels");
  s.Form->SetBounds(10, 10, width, height);
  s.Top = AddDock(s.Form, dpTop);
  s.Right = AddDock(s.Form, dpRight);
  s.Bottom = AddDock(s.Form, dpBottom);
  s.View = AddBar(s.Form, s.Top, 0, L"View");
  AddEdit(s.Form, s.View->Items(), L"Bytes per row:", L"16", 48);
  AddItem(s.Form, s.View->Items(), L"ANSI");
  AddItem(s.Form, s.View->Items(), L"Offsets: hex");
  s.Navigator = AddBar(s.Form, s.Top, 0, L"Navigator");
  AddItem(s.Form, s.Navigator->Items(), L"Sector:");
  AddEdit(s.Form, s.Navigator->Items(), L"", L"4294967296", 96);
  AddItem(s.Form, s.Navigator->Items(), L"of 7814037168");
  s.Editors = AddPanel(s.Form, s.Right, L"SpecialEditors", L"Special editors", 30);
  s.Editors->SetDockedWidth(375);
  s.Results = AddPanel(s.Form, s.Bottom, L"Results", L"Results", 12);
  return s;
}

}  // namespace dkscene
