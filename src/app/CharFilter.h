#pragma once
// View > Filter characters...: the 256 byte values of a character set in a
// 16 by 16 grid, each shown in the text column as its character or as ".";
// a click on a value or a typed list of values and ranges ("00-1F, 7F")
// changes them, three presets set them at once. OK keeps the choice of
// every set the user changed; the main window applies it to all documents
// and the settings.
#include <array>
#include <functional>

#include "app/CharFilterGrid.h"
#include "app/EditDialogControls.h"
#include "data/XmStreams.h"

// The grid: the values' characters, hidden ones on the button face in grey.
class TCharFilterGrid : public TCustomControl {
 public:
  explicit TCharFilterGrid(TComponent* owner);
  TCharFilterGridMetrics Metrics;
  const TCharMap* Map = nullptr;        // the set's characters
  const TControlChars* Hidden = nullptr;  // the values shown as "."
  // A value was clicked.
  std::function<void(int value)> OnToggle;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
};

class TFormCharFilter : public TXmForm {
 public:
  explicit TFormCharFilter(TComponent* owner);
  ~TFormCharFilter() override;

  TLabel* LabelCharset;
  TComboBox* ComboBoxCharset;
  TCharFilterGrid* Grid;
  TLabel* LabelValues;
  TEdit* EditValues;
  TButton* ButtonApply;
  TXmGroupBox* GroupBoxPresets;
  TButton* ButtonPrintableAscii;
  TButton* ButtonAllButControl;
  TButton* ButtonAll;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  // In: the set shown first and every set's hidden values. Out after OK:
  // the hidden values, and which sets the user changed.
  int Charset = 0;
  std::array<TControlChars, 4> Hidden{};
  std::array<bool, 4> Changed{};

  void SelectCharset(int charset);
  void Toggle(int value);
  // The typed values become the current set's hidden ones; a bad entry
  // raises (the dialog stays).
  void ApplyTypedValues();
  void ApplyPreset(int preset);
  void ButtonOKClick();

 protected:
  void DoShow() override;

 private:
  void ShowValues();
  std::array<TCharMap, 4> maps_{};
  std::array<TControlChars, 4> controls_{};
};

TFormCharFilter* GetFormCharFilter();
// Shows the dialog on `charset`'s values. True on OK, with the sets the
// user changed and their hidden values.
bool ExecuteCharFilter(int charset, std::array<TControlChars, 4>& hidden, std::array<bool, 4>& changed);
