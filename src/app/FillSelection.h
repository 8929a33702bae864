#pragma once
// "Fill selection": overwrites the selected bytes of a hex edit with one to
// five passes, each a repeated hex pattern or random bytes; one undo step
// restores the bytes as they were.
#include "app/ByteFillingTemplate.h"
#include "hexedit/XmHexEdit.h"

class TFormFillSelection : public TFormByteFillingTemplate {
 public:
  static constexpr int MaxPasses = 5;

  explicit TFormFillSelection(TComponent* owner);
  ~TFormFillSelection() override;

  TXmHexEdit* HexEdit = nullptr;

  TXmGroupBox* GroupBoxPasses;
  TListBox* ListBoxPasses;
  TButton* ButtonAdd;
  TButton* ButtonDelete;
  TXmGroupBox* GroupBoxDeletionMethod;
  TButton* ButtonDoDSanitizing;
  TButton* ButtonZeroBytes;

  // The pass list (also used by the secure wipe). InsertPass validates
  // first and changes nothing when that raises; the inserted pass becomes
  // the selected item.
  void InsertPass(int index, const String& text, bool isRandom, int min, int max);
  void DeletePass(int index);
  void ClearPasses();
  // Reads the controls into the pass at index; nothing for a negative index.
  void StorePass(int index);
  const TPasses& Passes() const { return passes_; }
  // The pass the controls show, -1 for none.
  int CurrentPass() const { return currentPass_; }

  void ListBoxPassesClick();
  void ButtonAddClick();
  void ButtonDeleteClick();
  void ButtonDoDSanitizingClick();
  void ButtonZeroBytesClick();
  void ButtonOKClick();

 protected:
  void DoShow() override;

 private:
  void ShowPass(int index);
  void UpdatePassList(int selected);

  TPasses passes_;
  int currentPass_ = -1;
};

TFormFillSelection* GetFormFillSelection();
// Shows the dialog for the hex edit's selection; true when it was filled.
bool ExecuteFillSelection(TXmHexEdit* edit);
