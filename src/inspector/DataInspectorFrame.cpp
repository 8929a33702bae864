/*
 * Connects the inspector model to its property grid and to the inspected document. Grid callbacks
 * pull row texts out of the model and push edited text in; the outcome of a write request from the
 * model reaches GridSetData through lastWriteResult_. Changes of the model come back through
 * OnChange, which schedules a grid refresh. Array steps and clicked links both end in
 * DataInspectorGotoOffset, which moves the caret. The document may be null, and the handlers that
 * call it directly check that first.
 */
#include "inspector/DataInspectorFrame.h"

#include <climits>

#include "foundation/XmMessageBoxes.h"
#include "inspector/InspectorStrings.h"

const TSingleByteEncoding* THexEditInspectedDocument::Encoding() {
  // The adapter belongs to this object and the next call destroys it, so a returned pointer must
  // not be kept across calls.
  encoding_ = std::make_unique<TXmEncodingAdapter>(edit_->Encoding());
  return encoding_.get();
}

bool THexEditInspectedDocument::WriteBytes(int64_t position, int64_t oldCount, const TBytes& bytes) {
  // The edit control takes a 32-bit length. A larger block is refused before the cast, which would
  // turn 2147483648 bytes into a negative count.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  return edit_->WriteBytes(position, oldCount, bytes.data(), static_cast<int32_t>(bytes.size()));
}

void THexEditInspectedDocument::SetHighlight(int64_t start, int64_t length) {
  edit_->SetHighlightStart(start);
  // Longer ranges are cut to what an int holds: a length of 3000000000 becomes 2147483647.
  edit_->SetHighlightLength(static_cast<int>(std::min<int64_t>(length, INT_MAX)));
}

// ---------------------------------------------------------------------------
TDataInspectorFrame::TDataInspectorFrame(TComponent* owner, TWinControl* parent)
    : TFrame(owner), inspector_(std::make_unique<TDataInspector>()) {
  SetBounds(0, 0, 375, 400);
  SetParent(parent);
  RefreshLimiter = new TRefreshLimiter(this);

  // Bottom-aligned controls stack upwards in the order they are made.
  IntsAsHexCheckBox = new TCheckBox(this);
  IntsAsHexCheckBox->SetParent(this);
  IntsAsHexCheckBox->SetCaption(LoadStr(SInspectorIntsAsHex));
  IntsAsHexCheckBox->SetHeight(24);
  IntsAsHexCheckBox->SetAlign(alBottom);
  // LowerCaseHexLetters is read at the moment of the click, so changing the field later does not
  // by itself alter the display chosen here.
  IntsAsHexCheckBox->OnClick = [this](TObject*) {
    if (!IntsAsHexCheckBox->Checked())
      inspector_->SetIntegerDisplay(idDecimal);
    else
      inspector_->SetIntegerDisplay(LowerCaseHexLetters ? idHexLowerCase : idHexUpperCase);
  };

  ByteOrderRadioGroup = new TRadioGroup(this);
  ByteOrderRadioGroup->SetParent(this);
  ByteOrderRadioGroup->SetCaption(LoadStr(SInspectorByteOrder));
  ByteOrderRadioGroup->SetHeight(44);
  ByteOrderRadioGroup->SetAlign(alBottom);
  ByteOrderRadioGroup->SetColumns(2);
  ByteOrderRadioGroup->Items().Add(LoadStr(SInspectorLittleEndian));
  ByteOrderRadioGroup->Items().Add(LoadStr(SInspectorBigEndian));
  ByteOrderRadioGroup->ItemsChanged();
  // Item 0 is little-endian, the mapping ChosenByteOrder relies on. The handler is attached
  // afterwards, so this first choice cannot call it.
  ByteOrderRadioGroup->SetItemIndex(0);
  ByteOrderRadioGroup->OnClick = [this](TObject*) { inspector_->SetByteOrder(ChosenByteOrder()); };

  DataInspectorGrid = new TXmPropertyGrid(this);
  DataInspectorGrid->SetParent(this);
  DataInspectorGrid->SetAlign(alClient);
  DataInspectorGrid->OnGetData = [this](TObject*, int32_t row, String& name, String& annotation, String& value,
                                        bool& isLink, uint32_t& style, int32_t& color) {
    return GridGetData(row, name, annotation, value, isLink, style, color);
  };
  DataInspectorGrid->OnSetData = [this](TObject*, int32_t row, const String& value) {
    return GridSetData(row, value);
  };
  DataInspectorGrid->OnItemClick = [this](TObject*, int32_t row, bool isLink, TXmPropertyGridHit hit) {
    GridItemClick(row, isLink, hit);
  };
  DataInspectorGrid->OnActiveRowChange = [this](TObject*) { GridActiveRowChange(); };

  // The model is hooked up last, because DataInspectorChanged needs both the grid and the limiter
  // to exist.
  inspector_->OnChange = [this](TObject*) { DataInspectorChanged(); };
  inspector_->OnWriteData = [this](TObject*) { return WriteDataInspectorValue(); };
}

TDataInspectorFrame::~TDataInspectorFrame() {
  // The grid and the limiter go before the inspector they call back into.
  inspector_->OnChange = nullptr;
  inspector_->OnWriteData = nullptr;
  // Members die after this body but before the base class destructor runs, so leaving the child
  // controls to TFrame would let them outlive inspector_.
  Destroying();
  DestroyComponents();
}

TByteOrder TDataInspectorFrame::ChosenByteOrder() const {
  // Any index but 1 counts as little-endian, so an absent selection does too.
  return ByteOrderRadioGroup->ItemIndex() == 1 ? boBigEndian : boLittleEndian;
}

void TDataInspectorFrame::SetDocument(TInspectedDocument* document) {
  // Later grid events use this pointer, so another document or null must be set before this one is
  // destroyed.
  document_ = document;
  UpdateDataInspector(true);
}

void TDataInspectorFrame::SetConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) {
  inspector_->ClearDataTypeConverters();
  for (const auto& c : converters) inspector_->AddDataTypeConverter(*c);
  // Grid rows index the converters directly, so the row count has to follow the model whenever the
  // list changes.
  DataInspectorGrid->SetRowCount(inspector_->GetDataTypeConverterCount());
  UpdateDataInspector(true);
  DataInspectorGrid->RefreshData();
}

void TDataInspectorFrame::UpdateDataInspector(bool updateEncoding) {
  ::UpdateDataInspector(*inspector_, document_, updateEncoding);
}

void TDataInspectorFrame::DataInspectorChanged() {
  RefreshLimiter->ScheduleRefresh(this, [this] { DataInspectorGrid->RefreshData(); });
}

bool TDataInspectorFrame::WriteDataInspectorValue() {
  // The result is stored as well as returned, so that GridSetData can read it once its call into
  // the model has ended.
  lastWriteResult_ = ::WriteDataInspectorValue(*inspector_, document_);
  return lastWriteResult_;
}

void TDataInspectorFrame::DataInspectorGotoOffset(int64_t offset) {
  if (!document_) return;
  // The caret moves first: GridActiveRowChange takes the highlight's start from SelStart and would
  // otherwise outline bytes at the old place.
  document_->SetSelStart(offset);
  document_->ScrollToCaret();
  DataInspectorGrid->RefreshData();
  GridActiveRowChange();
}

bool TDataInspectorFrame::CanStepArray(TItemNavigation step) {
  return document_ && ::CanStepArray(*inspector_, DataInspectorGrid->ActiveRow(), step);
}

void TDataInspectorFrame::StepArray(TItemNavigation step) {
  if (!document_ || !document_->DataStream()) return;
  int64_t to = 0;
  // The target offset is used only when the step succeeds; otherwise the caret stays where it is.
  if (InspectorArrayStep(*inspector_, DataInspectorGrid->ActiveRow(), step, document_->SelStart(),
                         document_->DataStream()->GetSize(), to))
    DataInspectorGotoOffset(to);
}

bool TDataInspectorFrame::GridGetData(int32_t row, String& name, String& annotation, String& value, bool& isLink,
                                      uint32_t& style, int32_t& color) {
  // The radio group is authoritative, whatever changed the model since.
  inspector_->SetByteOrder(ChosenByteOrder());
  const TInspectorRowText text = InspectorRowText(*inspector_, row);
  name = text.Name;
  annotation = text.Annotation;
  isLink = text.AnnotationIsLink;
  value = text.Value;
  style = 0;
  color = text.Invalid ? clGrayText : DataInspectorGrid->Font()->Color();
  return true;
}

bool TDataInspectorFrame::GridSetData(int32_t row, const String& value) {
  if (!document_ || row < 0 || row >= inspector_->GetDataTypeConverterCount()) return false;
  inspector_->SetByteOrder(ChosenByteOrder());
  // Starts as true so that an edit for which the model requests no write counts as accepted; a
  // write request replaces it with its own outcome.
  lastWriteResult_ = true;
  try {
    inspector_->SetDataAsStr(row, value);
  } catch (const Exception& e) {
    // The error is shown here and becomes a refused edit, so the exception does not travel on into
    // the grid.
    if (Application) Application->HandleException(&e);
    return false;
  }
  // A refused write makes the grid show the document's value again.
  return lastWriteResult_;
}

void TDataInspectorFrame::GridItemClick(int32_t row, bool isLink, TXmPropertyGridHit hit) {
  if (!document_ || !document_->DataStream() || row < 0 || row >= inspector_->GetDataTypeConverterCount() ||
      !isLink || hit != pghAnnotation)
    return;
  const TInspectorGoto go = InspectorGotoTarget(*inspector_, row, document_->SelStart(),
                                                document_->DataStream()->GetSize(), LowerCaseHexLetters);
  // A target is either an offset to jump to or a message explaining something to the user; any
  // other kind does nothing.
  if (go.Kind == TInspectorGoto::gkJump)
    DataInspectorGotoOffset(go.Offset);
  else if (go.Kind == TInspectorGoto::gkMessage)
    ShowMessageBox(go.Message, String(), MB_ICONINFORMATION);
}

void TDataInspectorFrame::GridActiveRowChange() {
  const int32_t row = DataInspectorGrid->ActiveRow();
  // When one of these conditions stops the update, the highlight set earlier stays as it is; it is
  // not cleared.
  if (!document_ || row < 0 || row >= inspector_->GetDataTypeConverterCount() || document_->Focused()) return;
  // The outline starts at the caret and covers the bytes the row converted: caret 100 with 4 bytes
  // marks offsets 100 to 103.
  document_->SetHighlight(document_->SelStart(), inspector_->GetConvertedDataByteCount(row));
}
