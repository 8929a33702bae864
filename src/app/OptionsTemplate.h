#pragma once
// The option frames of the find and replace dialogs, one per data type:
// each turns the typed pattern into bytes and tells how the searcher
// compares them.
#include <cstdint>
#include <vector>

#include "foundation/XmForms.h"
#include "gui/StdCtrls.h"

class TXmEncoding;

class TFrameOptionsTemplate : public TXmFrame {
 public:
  // The owner, when it is a control, is also the frame's first parent.
  explicit TFrameOptionsTemplate(TComponent* owner) : TXmFrame(owner) {
    if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
  }
  // The tab caption of the data type.
  virtual String DataTypeName() const = 0;
  virtual bool CaseSensitive() { return true; }
  // Compare through the document's character map, not the identity map.
  virtual bool UseCharMap() { return false; }
  virtual bool AlternateSearchMode() { return false; }
  // The bytes of a typed text; raises on bad input. `documentEncoding`: the
  // active document's (null without a document).
  virtual std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty,
                                          const TXmEncoding* documentEncoding) = 0;
};

class TFrameTextOptions : public TFrameOptionsTemplate {
 public:
  explicit TFrameTextOptions(TComponent* owner);
  String DataTypeName() const override;
  bool CaseSensitive() override { return CheckBoxCaseSensitive->Checked(); }
  bool UseCharMap() override { return true; }
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty, const TXmEncoding* documentEncoding) override;

  TGroupBox* GroupBoxOptions;
  TLabel* LabelEncoding;
  TComboBox* ComboBoxEncodings;
  TCheckBox* CheckBoxCaseSensitive;
};

class TFrameHexOptions : public TFrameOptionsTemplate {
 public:
  explicit TFrameHexOptions(TComponent* owner);
  String DataTypeName() const override;
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty, const TXmEncoding* documentEncoding) override;
};

class TFrameIntegerOptions : public TFrameOptionsTemplate {
 public:
  explicit TFrameIntegerOptions(TComponent* owner);
  String DataTypeName() const override;
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty, const TXmEncoding* documentEncoding) override;

  TGroupBox* GroupBoxOptions;
  TLabel* LabelBitWidth;
  TComboBox* ComboBoxBitWidth;
  TLabel* LabelByteOrder;
  TComboBox* ComboBoxByteOrder;
};

class TFrameFloatOptions : public TFrameOptionsTemplate {
 public:
  explicit TFrameFloatOptions(TComponent* owner);
  String DataTypeName() const override;
  std::vector<uint8_t> GetPattern(const String& text, bool allowEmpty, const TXmEncoding* documentEncoding) override;

  TGroupBox* GroupBoxType;
  TRadioButton* RadioButtonSingle;
  TRadioButton* RadioButtonReal;
  TRadioButton* RadioButtonDouble;
  TRadioButton* RadioButtonExtended;
};

