#pragma once
// The header's column menu: one checked item per column that shows or hides
// it, optionally headed by an item that fits every column to its content.
// What the menu holds and what a click does is here; showing it is the
// window's (TLTHeaderPopupMenu).
#include <functional>
#include <vector>

#include "tree/LazyTreesColumns.h"

enum class TLTHeaderPopupOption : uint8_t { poOriginalOrder, poAllowHideAll, poResizeToFitItem };
using enum TLTHeaderPopupOption;
using TLTHeaderPopupOptions = TEnumSet<TLTHeaderPopupOption, uint8_t>;
enum class TAddPopupItemType : uint8_t { apNormal, apDisabled, apHidden };
using enum TAddPopupItemType;

// Sender is the tree the menu pops up for.
using TAddHeaderPopupItemEvent = std::function<void(TObject* Sender, TColumnIndex Column, TAddPopupItemType& Cmd)>;
using TColumnChangeEvent = std::function<void(TObject* Sender, TColumnIndex Column, bool Visible)>;

struct TLTPopupItem {
  String Caption, Name, Hint;
  intptr_t Tag = 0;
  int ImageIndex = -1;
  bool Checked = false, Enabled = true, Separator = false;
};

class TLTHeaderPopupContent {
 public:
  virtual ~TLTHeaderPopupContent() = default;
  // The name of the fit item.
  static constexpr const wchar_t* ResizeToFitItemName = L"LT_ResizeToFitMenuItem";

  TLTHeaderPopupOptions Options;
  TAddHeaderPopupItemEvent OnAddHeaderPopupItem;
  TColumnChangeEvent OnColumnChange;
  // Fits all columns to their content; the menu over a tree fits the
  // tree's without one.
  std::function<void()> OnResizeToFit;
  std::vector<TLTPopupItem> Items;
  // The menu shows the header's images (hoShowImages).
  bool UseHeaderImages = false;

  // Fills Items from the header's columns, for `tree` as the events' sender.
  void BuildItems(TLTHeader& header, TObject* tree);
  // What a click on Items[index] does.
  void MenuItemClicked(TLTHeader& header, TObject* tree, size_t index);

 protected:
  virtual void DoAddHeaderPopupItem(TObject* tree, TColumnIndex column, TAddPopupItemType& cmd);
  virtual void DoColumnChange(TObject* tree, TColumnIndex column, bool visible);
};
