/*
 * Builds the option panels for four kinds of search data (text, hex values, integers and
 * floating-point numbers) and turns typed text into the bytes to look for. The constructors create
 * the controls and set their initial choices; GetPattern later reads the controls' current state
 * and passes it with the text to the matching pattern function. No choice is cached, so a change
 * counts from the next call. List positions carry meaning: GetPattern interprets the selected
 * index, not the caption.
 */
#include "app/OptionsTemplate.h"

#include "app/SearchPatterns.h"
#include "app/SearchStrings.h"
#include "data/XmEncodings.h"

namespace {

// A control owned by the frame (names are unique per frame, not per dialog).
template <class T>
T* Child(TFrameOptionsTemplate* frame, TWinControl* parent, const wchar_t* name, int x, int y, int w, int h) {
  // The frame as owner frees the control, so the frames' pointer members need no delete; the
  // parent, often a group box, only decides where it appears.
  T* c = new T(frame);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// The group boxes span this width, and the combo boxes are placed to leave 10 pixels at the right:
// 112 + 208 and 102 + 218 both give 320.
constexpr int FrameWidth = 330;

}  // namespace

TFrameTextOptions::TFrameTextOptions(TComponent* owner) : TFrameOptionsTemplate(owner) {
  SetName(L"FrameTextOptions");
  SetBounds(0, 0, FrameWidth, 80);
  GroupBoxOptions = Child<TGroupBox>(this, this, L"GroupBoxOptions", 0, 0, FrameWidth, 80);
  GroupBoxOptions->SetCaption(LoadStr(SOptionsGroup));
  LabelEncoding = Child<TLabel>(this, GroupBoxOptions, L"LabelEncoding", 10, 22, 100, 15);
  LabelEncoding->SetCaption(LoadStr(STextEncodingLabel));
  ComboBoxEncodings = Child<TComboBox>(this, GroupBoxOptions, L"ComboBoxEncodings", 112, 18, 208, 21);
  ComboBoxEncodings->SetStyle(csDropDownList);
  // The order matters: GetPattern takes index 1 as Unicode and any other index as the editor's
  // encoding.
  ComboBoxEncodings->Items().Add(LoadStr(SEditorEncoding));
  ComboBoxEncodings->Items().Add(LoadStr(SUnicodeEncoding));
  ComboBoxEncodings->SetItemIndex(0);
  LabelEncoding->FocusControl = ComboBoxEncodings;
  CheckBoxCaseSensitive = Child<TCheckBox>(this, GroupBoxOptions, L"CheckBoxCaseSensitive", 10, 50, 300, 17);
  CheckBoxCaseSensitive->SetCaption(LoadStr(SCaseSensitive));
}

String TFrameTextOptions::DataTypeName() const { return LoadStr(STextStringType); }

std::vector<uint8_t> TFrameTextOptions::GetPattern(const String& text, bool, const TXmEncoding* documentEncoding) {
  const bool unicode = ComboBoxEncodings->ItemIndex() == 1;
  // Without a document there is no editor encoding to convert with, so that choice ends in Abort.
  // Unicode can still go on, but TextPattern requires an encoding argument, so one built from an
  // identity map is passed.
  if (!documentEncoding) {
    if (!unicode) Abort();
    TCharMap identity;
    GetIdentityCharMap(identity);
    return TextPattern(text, true, TXmEncoding(identity, L""));
  }
  return TextPattern(text, unicode, *documentEncoding);
}

TFrameHexOptions::TFrameHexOptions(TComponent* owner) : TFrameOptionsTemplate(owner) {
  SetName(L"FrameHexOptions");
  // This frame has no controls, just a small height; the text alone determines the pattern.
  SetBounds(0, 0, FrameWidth, 8);
}

String TFrameHexOptions::DataTypeName() const { return LoadStr(SHexValuesType); }

std::vector<uint8_t> TFrameHexOptions::GetPattern(const String& text, bool allowEmpty, const TXmEncoding*) {
  return HexPattern(text, allowEmpty);
}

TFrameIntegerOptions::TFrameIntegerOptions(TComponent* owner) : TFrameOptionsTemplate(owner) {
  SetName(L"FrameIntegerOptions");
  SetBounds(0, 0, FrameWidth, 82);
  GroupBoxOptions = Child<TGroupBox>(this, this, L"GroupBoxOptions", 0, 0, FrameWidth, 82);
  GroupBoxOptions->SetCaption(LoadStr(SOptionsGroup));
  LabelBitWidth = Child<TLabel>(this, GroupBoxOptions, L"LabelBitWidth", 10, 22, 90, 15);
  LabelBitWidth->SetCaption(LoadStr(SBitWidthLabel));
  ComboBoxBitWidth = Child<TComboBox>(this, GroupBoxOptions, L"ComboBoxBitWidth", 102, 18, 218, 21);
  ComboBoxBitWidth->SetStyle(csDropDownList);
  // GetPattern casts the selected index straight to TIntegerWidth, so these entries must stay in
  // the order of that enum's values.
  for (int id : {SBitWidthAny, SBitWidth8, SBitWidth16, SBitWidth32, SBitWidth64})
    ComboBoxBitWidth->Items().Add(LoadStr(id));
  ComboBoxBitWidth->SetItemIndex(0);
  LabelBitWidth->FocusControl = ComboBoxBitWidth;
  LabelByteOrder = Child<TLabel>(this, GroupBoxOptions, L"LabelByteOrder", 10, 52, 90, 15);
  LabelByteOrder->SetCaption(LoadStr(SByteOrderLabel));
  ComboBoxByteOrder = Child<TComboBox>(this, GroupBoxOptions, L"ComboBoxByteOrder", 102, 48, 218, 21);
  ComboBoxByteOrder->SetStyle(csDropDownList);
  ComboBoxByteOrder->Items().Add(LoadStr(SLittleEndian));
  ComboBoxByteOrder->Items().Add(LoadStr(SBigEndian));
  ComboBoxByteOrder->SetItemIndex(0);
  LabelByteOrder->FocusControl = ComboBoxByteOrder;
}

String TFrameIntegerOptions::DataTypeName() const { return LoadStr(SIntegerNumberType); }

std::vector<uint8_t> TFrameIntegerOptions::GetPattern(const String& text, bool allowEmpty, const TXmEncoding*) {
  // ItemIndex is -1 when nothing is selected, which becomes 0, the "any" entry; the upper limit of
  // 4 is the last of the five entries. Choosing 16 bits, for example, gives index 2 and passes
  // through unchanged.
  const int width = std::max(0, ComboBoxBitWidth->ItemIndex());
  return IntegerPattern(text, static_cast<TIntegerWidth>(std::min(width, 4)), ComboBoxByteOrder->ItemIndex() == 1,
                        allowEmpty);
}

TFrameFloatOptions::TFrameFloatOptions(TComponent* owner) : TFrameOptionsTemplate(owner) {
  SetName(L"FrameFloatOptions");
  SetBounds(0, 0, FrameWidth, 112);
  GroupBoxType = Child<TGroupBox>(this, this, L"GroupBoxType", 0, 0, FrameWidth, 112);
  GroupBoxType->SetCaption(LoadStr(SFloatTypeGroup));
  // Each pair holds the address of a member pointer, so the loop below can fill in the members
  // themselves. The names array runs parallel to it and must keep the same order.
  const std::pair<TRadioButton**, int> buttons[] = {{&RadioButtonSingle, SFloatSingle},
                                                     {&RadioButtonReal, SFloatReal},
                                                     {&RadioButtonDouble, SFloatDouble},
                                                     {&RadioButtonExtended, SFloatExtended}};
  const wchar_t* names[] = {L"RadioButtonSingle", L"RadioButtonReal", L"RadioButtonDouble", L"RadioButtonExtended"};
  int y = 20;
  // The buttons land at y = 20, 42, 64 and 86; the last ends at 103, inside the box height of 112.
  // A fifth would need a taller box and frame.
  for (size_t i = 0; i < 4; ++i, y += 22) {
    *buttons[i].first = Child<TRadioButton>(this, GroupBoxType, names[i], 10, y, 300, 17);
    (*buttons[i].first)->SetCaption(LoadStr(buttons[i].second));
  }
  RadioButtonSingle->SetChecked(true);
}

String TFrameFloatOptions::DataTypeName() const { return LoadStr(SFloatNumberType); }

std::vector<uint8_t> TFrameFloatOptions::GetPattern(const String& text, bool allowEmpty, const TXmEncoding*) {
  // Single is the starting value and so also the result when no button is checked. Radio buttons
  // under one parent exclude each other, so at most one of the tests below applies.
  TFloatFormat format = TFloatFormat::Single;
  if (RadioButtonReal->Checked()) format = TFloatFormat::Real48;
  if (RadioButtonDouble->Checked()) format = TFloatFormat::Double;
  if (RadioButtonExtended->Checked()) format = TFloatFormat::Extended;
  return FloatPattern(text, format, allowEmpty);
}
