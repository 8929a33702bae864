#pragma once
// The spin edit item: a themed edit item holding a number, with up and down
// buttons at the right end of its box, arrow keys and auto-repeat stepping
// it by an increment, an optional range, prefix and postfix, and typed text
// parsed back (one arithmetic operation allowed).
#include <cstdint>
#include <functional>

#include "gui/ExtCtrls.h"
#include "themes/TBTEditItems.h"
#include "themes/TBTEditSpinRules.h"

// Why a spin item's text changed, beyond the edit item's reasons: set
// through Value or re-formatted; a step.
constexpr int tcrSpinValue = 3, tcrSpinStep = 4;

enum class TSEBtnState : uint8_t { ebsNone, ebsUp, ebsDown };
using enum TSEBtnState;

class TTBTCustomSpinEditItem;

using TSEConvertEvent = std::function<void(TTBTCustomSpinEditItem* Sender, const String& APrefix,
                                           const String& APostfix, double& AValue, bool& CanConvert)>;
using TSETextToValueEvent =
    std::function<void(TTBTCustomSpinEditItem* Sender, const String& AText, double& AValue, bool& CanConvert)>;
using TSEChangeEvent = std::function<void(TTBTCustomSpinEditItem* Sender, double AValue)>;
using TSEValueToTextEvent = std::function<void(TTBTCustomSpinEditItem* Sender, double AValue, String& Text)>;
using TSEStepEvent =
    std::function<void(TTBTCustomSpinEditItem* Sender, int Step, double OldValue, double& NewValue)>;

class TTBTCustomSpinEditItem : public TTBTEditItem {
 public:
  explicit TTBTCustomSpinEditItem(TComponent* AOwner);

  // Digits after the separator for evtFloat (0 to 10).
  int Decimal() const { return FDecimal; }
  void SetDecimal(int Value);
  double Increment() const { return FIncrement; }
  // Raises EPropertyError for a value that is not positive.
  void SetIncrement(double Value);
  // Equal bounds: no range. The range applies when a value is shown.
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  // Raise EPropertyError for a text that could be taken for the number.
  const String& Prefix() const { return FPrefix; }
  void SetPrefix(const String& Value);
  const String& Postfix() const { return FPostfix; }
  void SetPostfix(const String& Value);
  bool Snap() const { return FSnap; }
  void SetSnap(bool Value) { FSnap = Value; }
  bool SpaceAfterPrefix() const { return FSpaceAfterPrefix; }
  void SetSpaceAfterPrefix(bool Value);
  bool SpaceBeforePostfix() const { return FSpaceBeforePostfix; }
  void SetSpaceBeforePostfix(bool Value);
  TSEValueType ValueType() const { return FValueType; }
  void SetValueType(TSEValueType Value);

  // The text's number, or the last value set when the text is no number.
  double Value();
  void SetValue(double Value) { SetValueEx(Value, tcrSpinValue); }
  // The value rounded to the nearest integer (halves to even).
  int64_t AsInteger() { return RoundSpinValue(Value()); }
  void SetAsInteger(int64_t Value) { SetValue(static_cast<double>(Value)); }
  // Shows V (clamped) and reports V when it differs from the last value set.
  void SetValueEx(double V, int Reason);
  // One step up (+1) or down (-1).
  void Step(int Direction);
  double LastGoodValue() const { return FLastGoodValue; }

  // The text V is shown as.
  String ValueToText(double V);
  // Parses a text as typed; false when it is no number.
  bool TextToValue(const String& AText, double& AValue);

  // What a form stream would write.
  bool IsIncrementStored() const { return FIncrement != 1.0; }
  bool IsMaxValueStored() const { return FMaxValue != 0; }
  bool IsMinValueStored() const { return FMinValue != 0; }
  bool IsValueStored() { return Value() != 0; }

  TSEConvertEvent OnConvert;
  TSEStepEvent OnStep;
  TSETextToValueEvent OnTextToValue;
  TSEChangeEvent OnValueChange;
  TSEValueToTextEvent OnValueToText;

  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  bool DoAcceptText(String& NewText) override;
  void DoTextChanged(int Reason) override;

  virtual bool DoConvert(const String& APrefix, const String& APostfix, double& AValue);
  virtual void DoStep(int Step, double OldValue, double& NewValue);
  virtual bool DoTextToValue(const String& AText, double& AValue);
  virtual void DoValueChange(double AValue);
  virtual void DoValueToText(double AValue, String& NewText);

 protected:
  TSpinFormat SpinFormat() const;
  int FDecimal = 2;
  double FLastGoodValue = 0;
  double FMaxValue = 0, FMinValue = 0;
  double FIncrement = 1.0;
  bool FSpaceBeforePostfix = false, FSpaceAfterPrefix = false;
  String FPostfix, FPrefix;
  bool FSnap = true;
  TSEValueType FValueType = evtInteger;
};

class TTBTSpinEditItem : public TTBTCustomSpinEditItem {
 public:
  using TTBTCustomSpinEditItem::TTBTCustomSpinEditItem;
};

// Auto-repeat: the first step at once, the next after this, then faster.
constexpr unsigned kSpinFirstRepeat = 400, kSpinNextRepeat = 100;

class TTBTSpinEditViewer : public TTBTEditItemViewer {
 public:
  using TTBTEditItemViewer::TTBTEditItemViewer;
  ~TTBTSpinEditViewer() override;

  bool IsPtInButtonPart(int X, int Y) override;
  void LosingCapture() override;
  void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) override;
  void MouseUp(int X, int Y, bool MouseWasDownOnMenu) override;
  bool HandleEditMessage(TMessage& Message) override;
  void GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo& ItemInfo) override;
  int GetIndentAfter() override;

  TSEBtnState BtnState() const { return FBtnState; }
  // The auto-repeat timer while a button is held (nullptr otherwise).
  TTimer* BtnTimer() const { return FBtnTimer; }

 protected:
  TTBTCustomSpinEditItem* SpinItem() const;
  void BtnTimerTimer(TObject* Sender);
  void FreeTimer();
  void InvalidateButtons();
  TSEBtnState FBtnState = ebsNone;
  TTimer* FBtnTimer = nullptr;
};
