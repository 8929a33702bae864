/*
 * Runs a modal dialog that edits a copy of the toolbars' command lists and hands it back only on
 * OK. The left list box shows the available commands, the right one the items of the toolbar
 * chosen in the combo box. Buttons, double clicks and mouse drags all end in AddCommand,
 * RemoveItem or MoveItem, and ResetToolbar restores the default. Each of these changes the list
 * first and then calls FillItems, which rebuilds the right box and finishes with UpdateButtons.
 * Toolbars must be set before the form is shown, because DoShow fills the boxes from it.
 */
#include "app/CustomizeToolbars.h"

#include <algorithm>
#include <cstdlib>

#include "app/MainToolbarsStrings.h"
#include "app/TestHookMessages.h"
#include "gui/Graphics.h"

// Creates and connects the controls only. The lists stay empty until DoShow, as Toolbars is
// assigned after construction.
TFormCustomizeToolbars::TFormCustomizeToolbars(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormCustomizeToolbars");
  SetCaption(LoadStr(SCustomizeCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(552, 388);

  LabelCommands = AddControl<TLabel>(this, this, L"LabelCommands", 8, 8, 200, 13);
  LabelCommands->SetCaption(LoadStr(SCustomizeCommands));
  ListBoxCommands = AddControl<TListBox>(this, this, L"ListBoxCommands", 8, 24, 200, 300);
  LabelCommands->FocusControl = ListBoxCommands;

  LabelToolbar = AddControl<TLabel>(this, this, L"LabelToolbar", 344, 8, 200, 13);
  LabelToolbar->SetCaption(LoadStr(SCustomizeToolbar));
  ComboBoxToolbar = AddControl<TComboBox>(this, this, L"ComboBoxToolbar", 344, 24, 200, 21);
  ComboBoxToolbar->SetStyle(csDropDownList);
  LabelToolbar->FocusControl = ComboBoxToolbar;
  LabelItems = AddControl<TLabel>(this, this, L"LabelItems", 344, 52, 200, 13);
  LabelItems->SetCaption(LoadStr(SCustomizeItems));
  ListBoxItems = AddControl<TListBox>(this, this, L"ListBoxItems", 344, 68, 200, 256);
  LabelItems->FocusControl = ListBoxItems;

  auto button = [this](const wchar_t* name, int caption, int top) {
    auto* b = AddControl<TButton>(this, this, name, 216, top, 120, 25);
    b->SetCaption(LoadStr(caption));
    return b;
  };
  ButtonAdd = button(L"ButtonAdd", SCustomizeAdd, 68);
  ButtonRemove = button(L"ButtonRemove", SCustomizeRemove, 98);
  ButtonAddSeparator = button(L"ButtonAddSeparator", SCustomizeAddSeparator, 128);
  ButtonMoveUp = button(L"ButtonMoveUp", SCustomizeMoveUp, 188);
  ButtonMoveDown = button(L"ButtonMoveDown", SCustomizeMoveDown, 218);
  ButtonReset = button(L"ButtonReset", SCustomizeReset, 278);

  LabelHint = AddControl<TLabel>(this, this, L"LabelHint", 8, 330, 536, 26);
  LabelHint->SetWordWrap(true);
  LabelHint->SetCaption(LoadStr(SCustomizeHint));
  AddOkCancelButtons(this, 388, 358, ButtonOK, ButtonCancel);
  ButtonOK->ModalResult = mrOk;

  // Both boxes share the drawing and drag handlers. Each lambda captures the pointer by value, so
  // it still knows its own box after the loop has ended.
  for (TListBox* list : {ListBoxCommands, ListBoxItems}) {
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    list->OnDrawItem = [this, list](TWinControl*, int index, const RECT& rect, TOwnerDrawState state) {
      DrawEntry(list, index, rect, state);
    };
    list->OnMouseDown = [this, list](TObject*, TMouseButton b, TShiftState, int x, int y) {
      if (b == mbLeft) MouseDown(list, x, y);
    };
    list->OnMouseMove = [this, list](TObject*, TShiftState shift, int x, int y) { MouseMove(list, shift, x, y); };
    list->OnMouseUp = [this, list](TObject*, TMouseButton b, TShiftState, int x, int y) {
      if (b == mbLeft) MouseUp(list, x, y);
    };
    list->OnClick = [this](TObject*) { UpdateButtons(); };
  }
  ListBoxCommands->OnDblClick = [this](TObject*) {
    const int i = ListBoxCommands->ItemIndex();
    // Inserts after the selected item: with item 2 selected the command goes to 3. Without a
    // selection ItemIndex() is -1, which gives 0, the front.
    if (i >= 0) AddCommand(commands_.at(static_cast<size_t>(i)), ListBoxItems->ItemIndex() + 1);
  };
  ComboBoxToolbar->OnChange = [this](TObject*) { ShowToolbar(ComboBoxToolbar->ItemIndex()); };
  ButtonAdd->OnClick = [this](TObject*) {
    const int i = ListBoxCommands->ItemIndex();
    if (i >= 0) AddCommand(commands_.at(static_cast<size_t>(i)), ListBoxItems->ItemIndex() + 1);
  };
  // TCommand::None in a toolbar's list stands for a separator; FillItems and DrawEntry read it the
  // same way.
  ButtonAddSeparator->OnClick = [this](TObject*) { AddCommand(TCommand::None, ListBoxItems->ItemIndex() + 1); };
  ButtonRemove->OnClick = [this](TObject*) { RemoveItem(ListBoxItems->ItemIndex()); };
  ButtonMoveUp->OnClick = [this](TObject*) {
    const int i = ListBoxItems->ItemIndex();
    if (i > 0) MoveItem(i, i - 1);
  };
  ButtonMoveDown->OnClick = [this](TObject*) {
    const int i = ListBoxItems->ItemIndex();
    // No upper bound is tested here, because UpdateButtons disables the button on the last item.
    if (i >= 0) MoveItem(i, i + 1);
  };
  ButtonReset->OnClick = [this](TObject*) { ResetToolbar(); };
}

TFormCustomizeToolbars::~TFormCustomizeToolbars() { ForgetDialog(this); }

void TFormCustomizeToolbars::DoShow() {
  // Row i of the left box is commands_[i]. The handlers index one with the other, so both must be
  // filled together and in the same order.
  commands_ = ToolbarCommands();
  ListBoxCommands->Items().Clear();
  for (TCommand c : commands_) ListBoxCommands->Items().Add(CaptionToHint(CommandCaption(c)));
  ListBoxCommands->SetItemIndex(commands_.empty() ? -1 : 0);
  ComboBoxToolbar->Items().Clear();
  for (const TCustomizableToolbar& t : Toolbars) ComboBoxToolbar->Items().Add(t.Caption);
  // Goes back to the first toolbar before FillItems runs: an index left from an earlier showing
  // could lie past the end of a shorter Toolbars, and UpdateButtons would throw on it.
  current_ = 0;
  ComboBoxToolbar->SetItemIndex(Toolbars.empty() ? -1 : 0);
  FillItems(0);
  SetActiveControl(ListBoxCommands);
  TXmForm::DoShow();
}

void TFormCustomizeToolbars::ShowToolbar(int index) {
  // Also catches the -1 of a combo box without a selection.
  if (index < 0 || index >= static_cast<int>(Toolbars.size())) return;
  current_ = index;
  if (ComboBoxToolbar->ItemIndex() != index) ComboBoxToolbar->SetItemIndex(index);
  FillItems(0);
}

void TFormCustomizeToolbars::FillItems(int select) {
  ListBoxItems->Items().Clear();
  // Without toolbars there is no current list, so Items() must not be called.
  if (Toolbars.empty()) {
    UpdateButtons();
    return;
  }
  for (TCommand c : Items())
    ListBoxItems->Items().Add(c == TCommand::None ? LoadStr(SCustomizeSeparator) : CaptionToHint(CommandCaption(c)));
  // Clamps the selection to the last row: 5 in a list of three selects 2. An empty list gives -1,
  // no selection.
  ListBoxItems->SetItemIndex(std::min(select, ListBoxItems->Count() - 1));
  UpdateButtons();
}

void TFormCustomizeToolbars::UpdateButtons() {
  const bool any = !Toolbars.empty();
  const int item = ListBoxItems->ItemIndex();
  const int count = ListBoxItems->Count();
  const int command = ListBoxCommands->ItemIndex();
  bool canAdd = false;
  if (any && command >= 0) {
    const TCommand c = commands_.at(static_cast<size_t>(command));
    // A command already on the toolbar cannot be added again, though separators can repeat.
    canAdd = std::find(Items().begin(), Items().end(), c) == Items().end();
  }
  ButtonAdd->SetEnabled(canAdd);
  ButtonAddSeparator->SetEnabled(any);
  ButtonRemove->SetEnabled(item >= 0);
  ButtonMoveUp->SetEnabled(item > 0);
  ButtonMoveDown->SetEnabled(item >= 0 && item + 1 < count);
  // Testing any first keeps at() from throwing when there are no toolbars.
  ButtonReset->SetEnabled(any && Items() != Toolbars.at(static_cast<size_t>(current_)).Default);
}

void TFormCustomizeToolbars::AddCommand(TCommand c, int at) {
  if (Toolbars.empty()) return;
  const int i = InsertToolbarItem(Items(), at, c);
  // A negative index means nothing was inserted, so the box and its selection stay as they are.
  if (i >= 0) FillItems(i);
}

void TFormCustomizeToolbars::RemoveItem(int index) {
  if (Toolbars.empty() || index < 0) return;
  if (index >= static_cast<int>(Items().size())) return;
  // A negative result is raised to 0, and FillItems lowers it to -1 again if the list is now
  // empty.
  FillItems(std::max(RemoveToolbarItem(Items(), index), 0));
}

void TFormCustomizeToolbars::MoveItem(int from, int to) {
  if (Toolbars.empty()) return;
  const int i = MoveToolbarItem(Items(), from, to);
  if (i >= 0) FillItems(i);
}

void TFormCustomizeToolbars::ResetToolbar() {
  if (Toolbars.empty()) return;
  Items() = Toolbars.at(static_cast<size_t>(current_)).Default;
  FillItems(0);
}

void TFormCustomizeToolbars::DrawEntry(TListBox* list, int index, const RECT& rect, TOwnerDrawState state) {
  TCanvas* canvas = list->Canvas();
  const bool selected = state & odSelected;
  canvas->Brush()->SetColor(selected ? clHighlight : clWindow);
  canvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
  // Paints the background before the index test, so that a call for an empty list box (index -1)
  // still clears its area.
  canvas->FillRect(rect);
  if (index < 0 || index >= list->Count()) return;
  TCommand c = TCommand::None;
  if (list == ListBoxCommands)
    c = commands_.at(static_cast<size_t>(index));
  else if (!Toolbars.empty() && index < static_cast<int>(Items().size()))
    c = Items()[static_cast<size_t>(index)];
  // Separators have no image, and ImageIndexOf is empty outside ExecuteCustomizeToolbars; calling
  // an empty std::function would throw.
  const int image = c != TCommand::None && ImageIndexOf ? ImageIndexOf(c) : -1;
  if (Images && image >= 0)
    Images->Draw(canvas, rect.left + 2, rect.top + (rect.bottom - rect.top - Images->Height()) / 2, image);
  // A clear brush draws the text without a box behind it; solid is restored below for later fills.
  // The fixed offset of 24 keeps texts aligned whether or not a row has an image.
  canvas->Brush()->SetStyle(bsClear);
  const int textHeight = canvas->TextHeight(L"Ag");
  canvas->TextOut(rect.left + 24, rect.top + (rect.bottom - rect.top - textHeight) / 2, list->Items()[index]);
  canvas->Brush()->SetStyle(bsSolid);
}

void TFormCustomizeToolbars::MouseDown(TListBox* list, int x, int y) {
  dragFrom_ = list;
  // Negative when the press hits no row, which makes MouseMove and MouseUp ignore the gesture.
  dragIndex_ = list->ItemAtPos({x, y}, true);
  dragStart_ = {x, y};
  dragLast_ = list->ClientToScreen({x, y});
  dragging_ = false;
}

void TFormCustomizeToolbars::MouseMove(TListBox* list, TShiftState shift, int x, int y) {
  if (list != dragFrom_ || dragIndex_ < 0 || !(shift & ssLeft)) return;
  // Small movements still count as a click. With a system drag width of 4, a press at x = 10
  // becomes a drag at 14, not at 13. After that dragging_ stays set until the button is released.
  if (!dragging_ && (std::abs(x - dragStart_.x) >= GetSystemMetrics(SM_CXDRAG) ||
                     std::abs(y - dragStart_.y) >= GetSystemMetrics(SM_CYDRAG))) {
    dragging_ = true;
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
  }
  dragLast_ = list->ClientToScreen({x, y});
  // The list box tracks its own selection while the button is down.
}

void TFormCustomizeToolbars::MouseUp(TListBox* list, int x, int y) {
  // Keeps the result and the source row in locals, because the drag fields are cleared before any
  // list is changed.
  const bool dropped = dragging_ && list == dragFrom_ && dragIndex_ >= 0;
  const int from = dragIndex_;
  dragFrom_ = nullptr;
  dragIndex_ = -1;
  dragging_ = false;
  if (!dropped) {
    UpdateButtons();
    return;
  }
  // The release goes to the box where the press began, even when the pointer is over the other
  // one. Its position therefore passes through screen coordinates to be tested against either box.
  const POINT screen = list->ClientToScreen({x, y});
  // Also leaves the point in the target's client coordinates in the second argument, which
  // ItemAtPos needs next.
  auto over = [&screen](TListBox* target, POINT& in) {
    in = target->ScreenToClient(screen);
    const RECT r = target->ClientRect();
    return PtInRect(&r, in) != FALSE;
  };
  POINT in{};
  if (over(ListBoxItems, in)) {
    // Dropped on an item: the dragged one takes its place; below the last
    // one: at the end.
    int at = ListBoxItems->ItemAtPos(in, true);
    if (at < 0) at = ListBoxItems->Count();
    // A new command may go to Count(), one past the last row, but a move needs an existing index.
    // With five rows, dropping below them inserts at 5 and moves to 4.
    if (list == ListBoxCommands)
      AddCommand(commands_.at(static_cast<size_t>(from)), at);
    else
      MoveItem(from, std::min(at, ListBoxItems->Count() - 1));
  } else if (list == ListBoxItems && over(ListBoxCommands, in)) {
    RemoveItem(from);
  }
}

void TFormCustomizeToolbars::WndProc(TMessage& m) {
  if (m.Msg == WM_KOV_DRAGSTATE) {
    // Answers from the moment a row is pressed, before the movement counts as a drag; -1 means no
    // row is held.
    m.Result = dragFrom_ && dragIndex_ >= 0 ? DragStateResult(dragging_, dragLast_) : -1;
    return;
  }
  TXmForm::WndProc(m);
}

TFormCustomizeToolbars* GetFormCustomizeToolbars() { return GetDialog<TFormCustomizeToolbars>(); }

bool ExecuteCustomizeToolbars(std::vector<TCustomizableToolbar>& toolbars, TImageList* images,
                              std::function<int(TCommand)> imageIndexOf) {
  TFormCustomizeToolbars* form = GetFormCustomizeToolbars();
  // The dialog works on its own copy, so leaving it without OK does not touch the caller's
  // toolbars.
  form->Toolbars = toolbars;
  form->Images = images;
  form->ImageIndexOf = std::move(imageIndexOf);
  // Runs on every way out, exceptions included. The form can outlive this call and must not keep
  // the caller's image list or a callback that may refer to the caller's objects.
  TScopeExit forget{[form] {
    form->Images = nullptr;
    form->ImageIndexOf = nullptr;
  }};
  if (form->ShowModal() != mrOk) return false;
  toolbars = form->Toolbars;
  return true;
}
