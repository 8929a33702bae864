#pragma once
// The base of the dialogs that fill bytes (fill selection, insert bytes and
// the secure wipe): the controls that describe one pass, pattern or random,
// and the progress of a fill run. Never shown itself.
#include "app/ByteFillingEngine.h"
#include "app/EditDialogControls.h"

class TFormByteFillingTemplate : public TXmForm {
 public:
  explicit TFormByteFillingTemplate(TComponent* owner);

  TXmGroupBox* GroupBoxFillPattern;
  TRadioButton* RadioButtonHexValues;
  TEdit* EditHexValues;
  TRadioButton* RadioButtonRandomBytes;
  TLabel* LabelRange;
  TXmNumEdit* NumEditMin;
  TLabel* LabelHyphen;
  TXmNumEdit* NumEditMax;
  TButton* ButtonOK;
  TButton* ButtonCancel;
  // Used by the secure wipe only; hidden here.
  TCheckBox* CheckBoxDirectWriteIrrevocably;

  // The letter case of hex digits in the number edits (the main setting).
  bool LowerCaseHexLetters = false;

  // MakePass from the controls; raises for an invalid pattern or range.
  void ReadPass(TPass& pass);
  // Enables the pattern edit or the range controls, as the sender says.
  void RadioButtonClick(TObject* sender);

 protected:
  void DoShow() override;
  // The engine's progress callback for a run opened with that caption:
  // the window shows ProgressBase + written; a cancel there ends the run
  // with the silent abort.
  TFillProgressEvent ProgressCallback(const String& caption);
  int64_t ProgressBase = 0;
};

// a * b, or Int64's maximum where that overflows (progress totals).
int64_t SaturatingProduct(int64_t a, int64_t b);
