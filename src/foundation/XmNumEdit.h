#pragma once
// A single-line edit for one number in decimal, hexadecimal, octal or
// floating-point notation, with an optional range; it filters typing, checks
// the entry when focus leaves it or its dialog closes, and corrects it or
// makes the user do so.
#include <memory>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"

enum class TXmValueType { vtDec, vtHex, vtFloat, vtOct };
using enum TXmValueType;
enum class TXmCorrectionMethod { cmForceUserCorrection, cmLastValidText, cmRoundOnRangeError };
using enum TXmCorrectionMethod;
enum class TXmRoundMethod { rmTrunc, rmRound, rmFloor, rmCeil };
using enum TXmRoundMethod;
enum class TXmValueFormatting { vfUpperCaseChars, vfLowerCaseChars };
using enum TXmValueFormatting;

class TXmNumEdit : public TCustomEdit {
 public:
  explicit TXmNumEdit(TComponent* owner);
  ~TXmNumEdit() override;

  bool AlignmentAsValue() const { return FAlignmentAsValue; }
  void SetAlignmentAsValue(bool v);
  TXmCorrectionMethod CorrectionMethod = cmForceUserCorrection;
  TXmRoundMethod RoundMethod = rmTrunc;
  bool ShowCorrectionMessage = true;
  double GetFloatValue();
  void SetFloatValue(double v);
  // Integers are read and shown exactly (no detour through a double).
  int64_t GetIntValue();
  void SetIntValue(int64_t v);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v);
  TXmValueFormatting ValueFormatting() const { return FValueFormatting; }
  void SetValueFormatting(TXmValueFormatting v);
  TXmValueType ValueType() const { return FValueType; }
  void SetValueType(TXmValueType v);

  // The check of the current text (see the class comment); true when the
  // text is valid or was corrected.
  bool Validate(bool correct, bool reportError);
  // 0 for a valid text, else the number of the fault (2 whitespace, 3 minus,
  // 4 separator, 5 exponent, 6 digit, 7 too small, 8 too large).
  int ClassifyText(const String& text, double value, int position);
  String FormatValue(double value);
  String FormatValueAs(double value, TXmValueType type);
  int DigitCount(double value, TXmValueType type);
  int64_t RoundValue(double value) { return ToInt64(value, RoundMethod); }
  static int64_t ToInt64(double value, TXmRoundMethod method);
  double TextToValue(const String& text);
  void RestoreLastValidText();
  String GetValidChars();
  const String& LastValidText() const { return FLastValidText; }
  // Installs the parent form's close-query and window hooks (once).
  void Loaded() override;
  // The dialog-closing button the focus went to from here, if any.
  TButton* ActiveDlgCloseButton() const { return FActiveDlgCloseButton; }
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  void Change() override;
  void ShowValue(double value);
  void ShowText(const String& text);
  void RestoreFocus(bool handBack);
  void ApplyCorrection(const String& newText, int caret);
  bool IsDialogCloseButton(TWinControl* c);
  bool ValidateForClose();
  // Exact parse of an integer text of the current type; false with the
  // 1-based position of the first character not taken.
  bool ParseInteger(const String& text, TXmValueType type, int64_t& value, int& position);
  String FormatInteger(int64_t value, TXmValueType type);
  void InstallFormHooks();

 private:
  // Heard of through its free notification: the form's hook reads it for
  // every command message.
  void SetActiveDlgCloseButton(TButton* button);
  TButton* FActiveDlgCloseButton = nullptr;
  bool FAlignmentAsValue = true;
  double FFloatValue = 0;
  double FMaxValue = 0, FMinValue = 0;
  String FLastValidText = L"0";
  int FOldCaretPos = 0;
  bool FValidating = false;
  TXmValueType FValueType = vtDec;
  bool FValidateOnFocusChange = true;
  TXmValueFormatting FValueFormatting = vfUpperCaseChars;
  HWND FRememberedFocus = nullptr;
  bool FHooksInstalled = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Octal digits of a non-negative value, at least `minDigits` of them.
String IntToOctText(int64_t value, int minDigits);
