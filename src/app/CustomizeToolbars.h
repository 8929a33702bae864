#pragma once
// "Customize...": the commands of the command table with their images on the
// left, the chosen toolbar's buttons and separators on the right. Buttons
// add, remove and move items, and so does dragging with the mouse (a
// command onto the buttons, a button up or down, a button back onto the
// commands); "Reset" gives the toolbar its shipped items. OK hands the
// edited lists back.
#include <functional>
#include <vector>

#include "app/EditDialogControls.h"
#include "app/ToolbarLayout.h"

class TImageList;

struct TCustomizableToolbar {
  String Caption;
  TToolbarItems Items;
  TToolbarItems Default;
};

class TFormCustomizeToolbars : public TXmForm {
 public:
  explicit TFormCustomizeToolbars(TComponent* owner);
  ~TFormCustomizeToolbars() override;

  // What the dialog edits; set before it is shown.
  std::vector<TCustomizableToolbar> Toolbars;
  // The commands' pictures (not owned: the main window's image list, which
  // outlives the dialog's showing) and a command's index in it (-1: none).
  TImageList* Images = nullptr;
  std::function<int(TCommand)> ImageIndexOf;

  TLabel* LabelCommands;
  TListBox* ListBoxCommands;
  TLabel* LabelToolbar;
  TComboBox* ComboBoxToolbar;
  TLabel* LabelItems;
  TListBox* ListBoxItems;
  TButton* ButtonAdd;
  TButton* ButtonRemove;
  TButton* ButtonAddSeparator;
  TButton* ButtonMoveUp;
  TButton* ButtonMoveDown;
  TButton* ButtonReset;
  TLabel* LabelHint;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  // The toolbar shown on the right, an index into Toolbars.
  int Current() const { return current_; }
  void ShowToolbar(int index);
  // The edits the buttons and drags make; each updates the lists.
  void AddCommand(TCommand c, int at);
  void RemoveItem(int index);
  void MoveItem(int from, int to);
  void ResetToolbar();

 protected:
  void DoShow() override;
  void WndProc(TMessage& m) override;

 private:
  TToolbarItems& Items() { return Toolbars.at(static_cast<size_t>(current_)).Items; }
  void FillItems(int select);
  void UpdateButtons();
  void DrawEntry(TListBox* list, int index, const RECT& rect, TOwnerDrawState state);
  void MouseDown(TListBox* list, int x, int y);
  void MouseMove(TListBox* list, TShiftState shift, int x, int y);
  void MouseUp(TListBox* list, int x, int y);

  std::vector<TCommand> commands_;
  int current_ = 0;
  // A drag: the list it began in, the item and the press point, and the
  // point of the screen it last followed (the test hook's answer).
  TListBox* dragFrom_ = nullptr;
  int dragIndex_ = -1;
  POINT dragStart_{};
  POINT dragLast_{};
  bool dragging_ = false;
};

TFormCustomizeToolbars* GetFormCustomizeToolbars();
// Shows the dialog on the given toolbars; true (and the edited lists in
// `toolbars`) when the user chose OK.
bool ExecuteCustomizeToolbars(std::vector<TCustomizableToolbar>& toolbars, TImageList* images,
                              std::function<int(TCommand)> imageIndexOf);
