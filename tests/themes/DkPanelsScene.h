#pragma once
// A main window laid out as the program's: themed docks, a View toolbar (the
// editable bytes-per-row combo box, the character-set and offset-base
// drop-down lists), a Navigator toolbar (a label, the sector spin edit past
// 2^32 and the "of n" label), a "Special editors" panel docked at the right
// (docked width 375) and a "Results" panel at the bottom, each with a list
// filling it. Shared by the panels' gallery and benchmark.
#include <initializer_list>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "themes/TBExtItems.h"
#include "themes/TBTDkPanels.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTItems.h"
#include "themes/TBTLabelItem.h"
#include "themes/TBTSpinEdit.h"
#include "themes/TBTToolbar.h"

namespace dkscene {

struct TScene {
  TForm* Form = nullptr;
  TTBTDock *Top = nullptr, *Right = nullptr, *Bottom = nullptr;
  TTBTToolbar *View = nullptr, *Navigator = nullptr;
  TTBTDockablePanel *Editors = nullptr, *Results = nullptr;
  TTBTComboBoxItem *BytesPerRow = nullptr, *CharSet = nullptr, *OffsetBase = nullptr;
  TTBTSpinEditItem* Sector = nullptr;
  TTBTLabelItem *SectorLabel = nullptr, *SectorCount = nullptr;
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

// A combo box of these entries showing the first; a drop-down list when
// ListOnly (no typing).
inline TTBTComboBoxItem* AddCombo(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption,
                                  std::initializer_list<const wchar_t*> entries, int width, bool listOnly) {
  auto* c = new TTBTComboBoxItem(owner);
  c->SetEditCaption(caption);
  for (const wchar_t* e : entries) c->Strings()->Add(e);
  c->SetDropDownList(listOnly);
  c->SetEditWidth(width);
  c->SetItemIndex(0);
  parent->Add(c);
  return c;
}

inline TTBTLabelItem* AddLabel(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption) {
  auto* l = new TTBTLabelItem(owner);
  l->SetCaption(caption);
  l->SetMargin(2);
  parent->Add(l);
  return l;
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
  s.BytesPerRow = AddCombo(s.Form, s.View->Items(), L"",
                           {L"8", L"16", L"24", L"32", L"48", L"64", L"128", L"256", L"512", L"1024", L"4096"}, 48,
                           false);
  s.BytesPerRow->SetItemIndex(1);
  s.CharSet = AddCombo(s.Form, s.View->Items(), L"", {L"ANSI", L"OEM", L"EBCDIC", L"Macintosh"}, 80, true);
  s.OffsetBase = AddCombo(s.Form, s.View->Items(), L"", {L"Hex", L"Decimal", L"Octal"}, 64, true);
  s.Navigator = AddBar(s.Form, s.Top, 0, L"Navigator");
  s.SectorLabel = AddLabel(s.Form, s.Navigator->Items(), L"Sector position");
  s.Sector = new TTBTSpinEditItem(s.Form);
  s.Sector->SetEditWidth(110);
  s.Sector->SetMaxValue(7814037167.0);
  s.Sector->SetValue(4294967301.0);
  s.Navigator->Items()->Add(s.Sector);
  s.SectorCount = AddLabel(s.Form, s.Navigator->Items(), L"of 7814037168");
  s.Editors = AddPanel(s.Form, s.Right, L"SpecialEditors", L"Special editors", 30);
  s.Editors->SetDockedWidth(375);
  s.Results = AddPanel(s.Form, s.Bottom, L"Results", L"Results", 12);
  return s;
}

}  // namespace dkscene
