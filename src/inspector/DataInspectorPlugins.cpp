/*
 * Wraps data types implemented by DLLs as converters of the inspector. TPluginManager copies the
 * descriptors of the libraries, and its CreateConverter turns one into a TDataTypeConverterPlugin
 * that owns an instance inside the DLL. Conversions go to that instance through the descriptor's
 * functions, and their results are checked before use. Navigation goes to a delegate chosen by the
 * reported width, which calls back into the plug-in converter for type size and decoding. Failures
 * are exceptions, which the loops over libraries and descriptors hand to onError so that the
 * remaining entries still get their turn.
 */
#include "inspector/DataInspectorPlugins.h"

#include <algorithm>

#include "inspector/DataInspectorConverters.h"
#include "inspector/InspectorStrings.h"
#include "rtl/RtlStrings.h"

namespace {

// Texts cross the interface as NUL-terminated UTF-16; a null pointer is an
// empty text.
String FromPluginText(const char16_t* text) {
  // UTF-16 units are carried over one by one, surrogate halves included, which works because
  // wchar_t has 16 bits on Windows. The result is a copy, independent of the plug-in's buffer.
  String s;
  if (text)
    for (; *text; ++text) s += static_cast<wchar_t>(*text);
  return s;
}

std::u16string ToPluginText(const String& text) {
  std::u16string s;
  s.reserve(text.size());
  for (wchar_t c : text) s += static_cast<char16_t>(c);
  return s;
}

[[noreturn]] void InitFailed(const String& typeName) {
  throw EDTCInitFailed(LoadStr(SDTCInitFailed), {typeName});
}

[[noreturn]] void ExportFailed() {
  throw EDTCInitFailed(LoadStr(SPluginFunctionFailed), {String(L"GetDataTypeConverters")});
}

// ClassIdentifier is left out on purpose of this test: it is only passed back to the plug-in, so
// null is a valid value.
bool HasAllFunctions(const TDataTypeConverterPluginInterface& d) {
  return d.CreateConverter && d.DestroyConverter && d.AssignConverter && d.ChangeByteOrder && d.BytesToStr &&
         d.StrToBytes;
}

// Navigation of the width kind the plug-in reported (Base: the fixed- or
// variable-width converter), with the plug-in type's size; a variable-width
// item is as long as the plug-in's decoding of it says.
template <class Base>
class TDataTypeConverterDelegate : public Base {
 public:
  using Base::BytesToStr;
  explicit TDataTypeConverterDelegate(const TDataTypeConverter& owner) : owner_(owner) {}
  int32_t TypeSize() const override { return owner_.TypeSize(); }
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override {
    owner_.BytesToStr(str, bytes, display, byteCount);
  }
  // Text is converted by the plug-in converter itself; the delegate serves navigation and yields
  // no bytes.
  void StrToBytes(TBytes& bytes, const String&, TIntegerDisplay) const override { bytes.clear(); }

 protected:
  TDataTypeConverter* NewInstance() const override { return new TDataTypeConverterDelegate(owner_); }

 private:
  // The referenced converter must outlive the delegate. That holds for the delegate a plug-in
  // converter keeps in its own delegate_.
  const TDataTypeConverter& owner_;
};
using TFixedWidthDataTypeConverterDelegate = TDataTypeConverterDelegate<TFixedWidthDataTypeConverter>;
using TVariableWidthDataTypeConverterDelegate = TDataTypeConverterDelegate<TVariableWidthDataTypeConverter>;

}  // namespace

// ---------------------------------------------------------------------------
bool TCustomDataTypeConverterPlugin::IsVariableWidth() const {
  return delegate_ ? delegate_->IsVariableWidth() : false;
}

TItemNavigations TCustomDataTypeConverterPlugin::SupportedNavigation() const {
  return delegate_ ? delegate_->SupportedNavigation() : 0;
}

bool TCustomDataTypeConverterPlugin::Step(TItemStep step, const TBytes& data, int32_t position, int64_t caretOffset,
                                          int64_t streamSize, int64_t& newOffset) const {
  // Set before the delegate is asked, so the output has a defined value even when there is no
  // delegate.
  newOffset = caretOffset;
  // A call through a member pointer still dispatches virtually, so the override of the delegate's
  // own width kind runs.
  return delegate_ && (delegate_.get()->*step)(data, position, caretOffset, streamSize, newOffset);
}

bool TCustomDataTypeConverterPlugin::GetFirstItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                        int64_t streamSize, int64_t& newOffset) const {
  return Step(&TDataTypeConverter::GetFirstItemOffset, data, position, caretOffset, streamSize, newOffset);
}

bool TCustomDataTypeConverterPlugin::GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                           int64_t streamSize, int64_t& newOffset) const {
  return Step(&TDataTypeConverter::GetPreviousItemOffset, data, position, caretOffset, streamSize, newOffset);
}

bool TCustomDataTypeConverterPlugin::GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                       int64_t streamSize, int64_t& newOffset) const {
  return Step(&TDataTypeConverter::GetNextItemOffset, data, position, caretOffset, streamSize, newOffset);
}

bool TCustomDataTypeConverterPlugin::GetLastItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                       int64_t streamSize, int64_t& newOffset) const {
  return Step(&TDataTypeConverter::GetLastItemOffset, data, position, caretOffset, streamSize, newOffset);
}

// ---------------------------------------------------------------------------
TDataTypeConverterPlugin::~TDataTypeConverterPlugin() { DestroyInstance(); }

// Interface must still be the descriptor the instance was made from, so this runs before Interface
// is replaced. Clearing the handle makes a repeated call do nothing.
void TDataTypeConverterPlugin::DestroyInstance() {
  if (Converter && Interface.DestroyConverter) Interface.DestroyConverter(Converter);
  Converter = nullptr;
}

void TDataTypeConverterPlugin::InitFromInterface(const TDataTypeConverterPluginInterface& descriptor) {
  // An object already holding an instance (a converter assigned to again)
  // gives it back first.
  DestroyInstance();
  delegate_.reset();
  if (!HasAllFunctions(descriptor)) InitFailed(String());
  // The outputs get values beforehand, so one that the plug-in leaves unset is not read
  // uninitialised.
  const char16_t* name = nullptr;
  int32_t width = -1, size = 0;
  uint8_t orders = 0;
  TPluginConverter handle = descriptor.CreateConverter(descriptor.ClassIdentifier, &name, &width, &size, &orders);
  const String typeName = FromPluginText(name);
  if (!handle) InitFailed(typeName);
  // Handle and descriptor are stored before the width and size checks, because a throw below
  // leaves the instance to be destroyed through them.
  Converter = handle;
  Interface = descriptor;
  TypeName = typeName;
  Width = static_cast<TDataTypeWidth>(width);
  typeSize_ = size;
  // Only the two defined bits mean anything.
  ByteOrders = orders & boBoth;
  if (width == dtwVariable)
    delegate_ = std::make_unique<TVariableWidthDataTypeConverterDelegate>(*this);
  else if (width == dtwFixed)
    delegate_ = std::make_unique<TFixedWidthDataTypeConverterDelegate>(*this);
  else
    throw EDTCInitFailed(LoadStr(SDTCWidthNotSupported), {String(std::to_wstring(width))});
  // Both ends are allowed: 0 and 65536 pass, -1 and 65537 are refused.
  if (size < 0 || size > MaxPluginTypeSize) InitFailed(typeName);
}

void TDataTypeConverterPlugin::Assign(const TDataTypeConverter& source) {
  TDataTypeConverter::Assign(source);
  auto* plugin = dynamic_cast<const TDataTypeConverterPlugin*>(&source);
  // Any other kind of source has only the base class part to give. Self-assignment must stop here,
  // since InitFromInterface would destroy the very instance whose state is to be copied.
  if (!plugin || plugin == this) return;
  InitFromInterface(plugin->Interface);
  TypeName = plugin->TypeName;
  Width = plugin->Width;
  typeSize_ = plugin->typeSize_;
  ByteOrders = plugin->ByteOrders;
  // Converter cannot be null here, because InitFromInterface throws when the plug-in returns no
  // instance.
  if (plugin->Converter) Interface.AssignConverter(Converter, plugin->Converter);
}

void TDataTypeConverterPlugin::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  TDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  if (!Converter) return;
  // The plug-in works in place on the vector's storage, so it can change the bytes but not their
  // number. An empty vector is passed as null with a count of 0.
  Interface.ChangeByteOrder(Converter, bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(bytes.size()),
                            byteOrder);
}

void TDataTypeConverterPlugin::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display,
                                          int32_t& byteCount) const {
  // Cleared first, so a caller that catches the exception finds 0 unless the plug-in reported a
  // plausible count.
  byteCount = 0;
  if (!Converter) InvalidBytes(bytes);
  // The interface counts in 32 bits, so the plug-in is offered at most INT32_MAX bytes of a larger
  // block.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  int32_t consumed = 0;
  const char16_t* text = nullptr;
  const int32_t result =
      Interface.BytesToStr(Converter, bytes.empty() ? nullptr : bytes.data(), count, display, &consumed, &text);
  if (result != 0) {
    // What a failing plug-in says it consumed counts only when it can be true.
    if (consumed >= 0 && consumed <= count) byteCount = consumed;
    InvalidBytes(bytes);
  }
  // A value occupies at least one of the bytes given and no byte beyond
  // them; anything else would step backwards or stall an array step.
  if (!text || consumed < 1 || consumed > count) InvalidBytes(bytes);
  // Reached only with a text and a possible count: of 8 bytes given, 1 to 8 consumed pass, while 0
  // and 9 were refused above.
  str = FromPluginText(text);
  byteCount = consumed;
}

void TDataTypeConverterPlugin::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const {
  bytes.clear();
  if (!Converter) InvalidText(str);
  // A named local keeps the UTF-16 buffer alive for the whole call.
  const std::u16string text = ToPluginText(str);
  const uint8_t* out = nullptr;
  int32_t count = 0;
  if (Interface.StrToBytes(Converter, text.c_str(), display, &out, &count) != 0) InvalidText(str);
  // A null pointer is accepted with a count of 0, which gives an empty result rather than an
  // error.
  if (count < 0 || (count > 0 && !out)) InvalidText(str);
  // The bytes are copied out of the plug-in's memory, and nothing is freed here.
  bytes.assign(out, out + count);
}

std::unique_ptr<TDataTypeConverterPlugin> CreateDataTypeConverterPlugin(
    const TDataTypeConverterPluginInterface& descriptor) {
  // The pointer owns the object before initialisation starts, so an exception from
  // InitFromInterface runs the destructor, which gives any instance made so far back to the
  // plug-in.
  auto converter = std::make_unique<TDataTypeConverterPlugin>();
  converter->InitFromInterface(descriptor);
  return converter;
}

// ---------------------------------------------------------------------------
TPluginManager::TPluginManager(TPluginLoader& loader, const TErrorHandler& onError) {
  std::vector<String> libraries;
  try {
    // If the search itself fails, the list stays empty and the manager is still constructed, with
    // no descriptors.
    libraries = loader.FindLibraries();
  } catch (const Exception& e) {
    if (onError) onError(e);
  }
  for (const String& library : libraries) {
    try {
      AddLibrary(loader, library);
    } catch (const Exception& e) {
      if (onError) onError(e);
    }
  }
}

void TPluginManager::AddLibrary(TPluginLoader& loader, const String& library) {
  TGetDataTypeConvertersFunc get = loader.LoadExport(library);
  if (!get) ExportFailed();
  const TDataTypeConverterPluginInterface* first = nullptr;
  int32_t count = 0;
  if (!get(&first, &count)) ExportFailed();
  // No descriptors is a valid answer and no error. This comes before the null check, so such a
  // library may leave the array pointer null.
  if (count <= 0) return;
  if (!first) ExportFailed();
  // All of a library's descriptors or none of them.
  std::vector<TDataTypeConverterPluginInterface> found(first, first + count);
  // One incomplete descriptor among five refuses the other four too. Nothing has been added to
  // descriptors_ at this point, so a failing library leaves no trace there.
  if (!std::all_of(found.begin(), found.end(), HasAllFunctions)) ExportFailed();
  descriptors_.insert(descriptors_.end(), found.begin(), found.end());
}

std::unique_ptr<TDataTypeConverterPlugin> TPluginManager::CreateConverter(int index) const {
  // Checked while the index is still signed; the cast below would turn -1 into a huge position.
  if (index < 0 || index >= GetConverterCount()) throw EListError(LoadStr(SListIndexError), {index});
  return CreateDataTypeConverterPlugin(descriptors_[static_cast<size_t>(index)]);
}

std::vector<std::unique_ptr<TDataTypeConverter>> CreateDefaultConverters(
    const TPluginManager* plugins, const TPluginManager::TErrorHandler& onError) {
  std::vector<std::unique_ptr<TDataTypeConverter>> list;
  for (TDataTypeConverterFactory make : BuiltInDataTypeConverters()) list.push_back(make());
  // Without a manager the list consists of the built-in converters alone.
  if (!plugins) return list;
  for (int i = 0; i < plugins->GetConverterCount(); ++i) {
    try {
      // The exception is caught for each descriptor separately, so one failure does not cost the
      // converters after it. Those move up, and a position in the list then no longer follows from
      // the descriptor index.
      list.push_back(plugins->CreateConverter(i));
    } catch (const Exception& e) {
      if (onError) onError(e);
    }
  }
  return list;
}
