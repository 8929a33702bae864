#pragma once
// The content of the main window's data inspector panel: the property grid
// over the inspector's rows, the "Byte order" choice and "Show integers in
// hexadecimal base", with the handlers that read the bytes at the caret,
// write edited values back, follow "go to:" links and step through arrays.
// The main window docks it and hands it the active document.
//
// Left to the main window: the panel's toolbar of the four array actions
// (their execute and update handlers are StepArray and CanStepArray; the
// toolbar goes on top of this frame, aligned to its top edge), the actions
// themselves with Alt+Left and Alt+Right, and the grid's context menu with
// the options action (DataInspectorGrid->SetPopupMenu).
#include <memory>

#include "foundation/XmRefreshLimiter.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "hexedit/XmHexEdit.h"
#include "inspector/DataInspectorFeed.h"
#include "inspector/XmEncodingAdapter.h"
#include "inspector/XmPropertyGrid.h"

// A hex edit control as the inspected document.
class THexEditInspectedDocument : public TInspectedDocument {
 public:
  explicit THexEditInspectedDocument(TXmHexEdit* edit) : edit_(edit) {}
  TXmHexEdit* HexEdit() const { return edit_; }

  TLockableStream* DataStream() override { return edit_->DataStream(); }
  int64_t SelStart() override { return edit_->SelStart(); }
  int64_t SelLength() override { return edit_->SelLength(); }
  bool InsertMode() override { return edit_->InsertMode(); }
  // Made anew for the hex edit's present encoding object (which the control
  // replaces when the character set changes).
  const TSingleByteEncoding* Encoding() override;
  void BeginUpdate() override { edit_->BeginUpdate(); }
  void EndUpdate() override { edit_->EndUpdate(); }
  void SetSelStart(int64_t offset) override { edit_->SetSelStart(offset); }
  void SetSelLength(int64_t count) override { edit_->SetSelLength(count); }
  bool WriteBytes(int64_t position, int64_t oldCount, const TBytes& bytes) override;
  void DeleteBytes(int64_t position, int64_t count) override { edit_->DeleteBytes(position, count, 0); }
  void ScrollToCaret() override { edit_->ScrollToCaret(); }
  bool Focused() override { return edit_->HandleAllocated() && GetFocus() == edit_->Handle(); }
  void SetHighlight(int64_t start, int64_t length) override;
  bool LowerCaseHexLetters() override { return edit_->LowerCaseHexLetters(); }

 private:
  TXmHexEdit* edit_;
  std::unique_ptr<TXmEncodingAdapter> encoding_;
};

class TDataInspectorFrame : public TFrame {
 public:
  // Made inside its parent: aligned controls of a window that has no
  // parent yet cannot be laid out.
  TDataInspectorFrame(TComponent* owner, TWinControl* parent);
  ~TDataInspectorFrame() override;

  TDataInspector* Inspector() const { return inspector_.get(); }
  TXmPropertyGrid* DataInspectorGrid = nullptr;
  TRadioGroup* ByteOrderRadioGroup = nullptr;
  TCheckBox* IntsAsHexCheckBox = nullptr;
  TRefreshLimiter* RefreshLimiter = nullptr;
  // The main setting: hexadecimal display in lower-case letters.
  bool LowerCaseHexLetters = false;

  // The active document; not owned; null when there is none.
  TInspectedDocument* Document() const { return document_; }
  void SetDocument(TInspectedDocument* document);
  // The rows: a copy of each converter, in order (what applying the
  // options does).
  void SetConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters);

  // Reads the bytes at the caret (the document window calls it when the
  // caret, a short selection, the encoding or the data change).
  void UpdateDataInspector(bool updateEncoding);
  // The inspector changed: one grid refresh when the queue runs dry.
  void DataInspectorChanged();
  bool WriteDataInspectorValue();
  void DataInspectorGotoOffset(int64_t offset);
  bool CanStepArray(TItemNavigation step);
  void StepArray(TItemNavigation step);
  // Outlines the active row's bytes in the hex view, unless the hex view
  // has the keyboard.
  void GridActiveRowChange();

 private:
  bool GridGetData(int32_t row, String& name, String& annotation, String& value, bool& isLink, uint32_t& style,
                   int32_t& color);
  bool GridSetData(int32_t row, const String& value);
  void GridItemClick(int32_t row, bool isLink, TXmPropertyGridHit hit);
  TByteOrder ChosenByteOrder() const;

  std::unique_ptr<TDataInspector> inspector_;
  TInspectedDocument* document_ = nullptr;
  bool lastWriteResult_ = false;
};
