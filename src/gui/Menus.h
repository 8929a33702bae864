#pragma once
// A menu as the system keeps it (an HMENU) and a form's Window menu: the
// popup menu an MDI frame's client fills with the list of its children.
// Controls that show a system popup menu (the tree's column menu) fill one
// with items that may carry a picture.
#include <windows.h>

#include <vector>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"

class TMenuItem : public TObject {
 public:
  TMenuItem();
  ~TMenuItem() override;
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  HMENU Handle() const { return handle_; }
  int Count() const;
  // Appends an item with AppendMenu's flags (MF_SEPARATOR: no caption).
  void Append(UINT flags, UINT_PTR id, const String& caption);
  // The item at `position` shows `bitmap` beside its caption (the item's
  // hbmpItem). The menu owns the bitmap from then on; nullptr removes it.
  void SetItemBitmap(int position, HBITMAP bitmap);

 private:
  HMENU handle_;
  std::vector<TOwnedBitmap> bitmaps_;  // freed after the menu (the destructor's body): it draws them until then
};

// The Window menu of an MDI frame form (nullptr: none). Setting it hands the
// menu to the form's MDI client when there is one; a client made later gets
// it when the menu is set again.
TMenuItem* WindowMenu(const TCustomForm* form);
void SetWindowMenu(TCustomForm* form, TMenuItem* menu);
// Drops the form's Window menu without reading the form: for a holder told
// of the form's end, whose destructor has already run.
void ForgetWindowMenu(const TCustomForm* form);
