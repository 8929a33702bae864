#pragma once
// "Generate checksums": the algorithms, the scope and an expected value of
// a checksum run. The dialog owns one generator per algorithm and the list
// of the chosen ones, which the checksum panel runs; it lives until the
// program ends, so the generators keep the results of the last run.
#include "foundation/XmGroupBoxes.h"
#include "gui/ActnList.h"
#include "tools/ToolForms.h"
#include "tools/XmCheckNumbers.h"

class TFormChecksumGen : public TXmForm, public TToolsHostUse {
 public:
  explicit TFormChecksumGen(TComponent* owner);
  ~TFormChecksumGen() override;

  TLabel* LabelAvailableAlgorithms = nullptr;
  TListBox* ListBoxAlgorithms = nullptr;
  TButton* ButtonCustomCRC = nullptr;
  TXmRadioGroup* RadioGroupScope = nullptr;  // item 1: selected data
  TCheckBox* CheckBoxCompareWithChecksum = nullptr;
  TEdit* EditComparativeChecksum = nullptr;
  TActionList* ActionList = nullptr;
  TAction* ActionOK = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;

  // Empties the list of generators and adds those of the selected
  // algorithms, in list order.
  void CollectSelectedGenerators();
  TCheckNumberGenerators& Generators() { return generators_; }
  TCustomCRCGenerator* CustomCRC() { return customCRC_; }
  // Deselects the algorithm of that name; false when there is none.
  bool DeselectAlgorithm(const String& name);
  bool CompareWithChecksum() { return CheckBoxCompareWithChecksum->Checked(); }
  bool ScopeSelectedData() { return RadioGroupScope->ItemIndex() == 1; }

  void ActionOKExecute();
  void ButtonCustomCRCClick();
  void CheckBoxCompareWithChecksumClick();

 protected:
  void DoShow() override;

 private:
  TCheckNumberGenerators generators_;
  std::vector<std::unique_ptr<TCheckNumberGenerator>> owned_;
  TCustomCRCGenerator* customCRC_ = nullptr;
  int customIndex_ = -1;
};

TFormChecksumGen* GetFormChecksumGen(TToolsHost& host);
