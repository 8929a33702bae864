#pragma once
// A menu as the system keeps it (an HMENU) and a form's Window menu: the
// popup menu an MDI frame's client fills with the list of its children. The
// program draws its menus itself, so the menu is read, never shown.
#include <windows.h>

#include "gui/Forms.h"

class TMenuItem : public TObject {
 public:
  TMenuItem();
  ~TMenuItem() override;
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  HMENU Handle() const { return handle_; }
  int Count() const;

 private:
  HMENU handle_;
};

// The Window menu of an MDI frame form (nullptr: none). Setting it hands the
// menu to the form's MDI client when there is one; a client made later gets
// it when the menu is set again.
TMenuItem* WindowMenu(const TCustomForm* form);
void SetWindowMenu(TCustomForm* form, TMenuItem* menu);
