#pragma once
// "Insert bytes": inserts a number of bytes filled with one pass at the
// caret of a hex edit, in place of the selection when there is one; one
// undo step takes the insertion back.
#include "app/ByteFillingTemplate.h"
#include "hexedit/XmHexEdit.h"

class TFormInsertBytes : public TFormByteFillingTemplate {
 public:
  explicit TFormInsertBytes(TComponent* owner);
  ~TFormInsertBytes() override;

  TXmHexEdit* HexEdit = nullptr;

  TLabel* LabelByteCount;
  TXmNumEdit* NumEditByteCount;
  TNumberFormatGroup* GroupBoxNumberFormat;

  // The pass of the last OK.
  const TPass& Pass() const { return pass_; }
  void ButtonOKClick();

 protected:
  void DoShow() override;

 private:
  TPass pass_;
};

TFormInsertBytes* GetFormInsertBytes();
// Shows the dialog for the hex edit; true when the bytes were inserted.
bool ExecuteInsertBytes(TXmHexEdit* edit);
