#pragma once
// Converter plug-ins: data types that DLLs in the "Plugins" folder beside the
// program add to the inspector. Each DLL hands out an array of descriptors;
// a descriptor names plain functions that create, copy and destroy converter
// instances inside the DLL and convert between bytes and text. Nothing a DLL
// returns is trusted: a null or out-of-range value fails that call or that
// DLL with a message, never the program.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "inspector/DataInspector.h"

// ---------------------------------------------------------------------------
// The binary interface (64-bit Windows calling convention, UTF-16 texts).
extern "C" {
using TPluginConverter = void*;
using TPluginCreateConverterFunc = TPluginConverter (*)(void* classIdentifier, const char16_t** typeName,
                                                        int32_t* width, int32_t* typeSize, uint8_t* byteOrders);
using TPluginDestroyConverterFunc = void (*)(TPluginConverter converter);
using TPluginAssignConverterFunc = void (*)(TPluginConverter dest, TPluginConverter source);
using TPluginChangeByteOrderFunc = void (*)(TPluginConverter converter, uint8_t* bytes, int32_t byteCount,
                                            int32_t byteOrder);
// 0 = success.
using TPluginBytesToStrFunc = int32_t (*)(TPluginConverter converter, const uint8_t* bytes, int32_t byteCount,
                                          int32_t integerDisplay, int32_t* consumedByteCount,
                                          const char16_t** text);
using TPluginStrToBytesFunc = int32_t (*)(TPluginConverter converter, const char16_t* text, int32_t integerDisplay,
                                          const uint8_t** bytes, int32_t* byteCount);
}

struct TDataTypeConverterPluginInterface {
  // Passed unchanged to CreateConverter.
  void* ClassIdentifier;
  TPluginCreateConverterFunc CreateConverter;
  TPluginDestroyConverterFunc DestroyConverter;
  TPluginAssignConverterFunc AssignConverter;
  TPluginChangeByteOrderFunc ChangeByteOrder;
  TPluginBytesToStrFunc BytesToStr;
  TPluginStrToBytesFunc StrToBytes;
};
static_assert(sizeof(void*) == 8, "the plug-in interface is the 64-bit one");
static_assert(sizeof(TDataTypeConverterPluginInterface) == 56);
static_assert(offsetof(TDataTypeConverterPluginInterface, ClassIdentifier) == 0);
static_assert(offsetof(TDataTypeConverterPluginInterface, CreateConverter) == 8);
static_assert(offsetof(TDataTypeConverterPluginInterface, DestroyConverter) == 16);
static_assert(offsetof(TDataTypeConverterPluginInterface, AssignConverter) == 24);
static_assert(offsetof(TDataTypeConverterPluginInterface, ChangeByteOrder) == 32);
static_assert(offsetof(TDataTypeConverterPluginInterface, BytesToStr) == 40);
static_assert(offsetof(TDataTypeConverterPluginInterface, StrToBytes) == 48);

// The export "GetDataTypeConverters": nonzero on success.
extern "C" {
using TGetDataTypeConvertersFunc = int32_t (*)(const TDataTypeConverterPluginInterface** descriptors,
                                               int32_t* count);
}

// The largest type size a plug-in may claim: the inspector reads that many
// bytes on both sides of the caret at every caret move.
constexpr int32_t MaxPluginTypeSize = 65536;

// ---------------------------------------------------------------------------
// Passes width-dependent behaviour (navigation) to a converter of the width
// kind the plug-in reported.
class TCustomDataTypeConverterPlugin : public TDataTypeConverter {
 public:
  bool IsVariableWidth() const override;
  TItemNavigations SupportedNavigation() const override;
  bool GetFirstItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                          int64_t& newOffset) const override;
  bool GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                             int64_t& newOffset) const override;
  bool GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;
  bool GetLastItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;

 protected:
  // None before the plug-in instance is made.
  std::unique_ptr<TDataTypeConverter> delegate_;

 private:
  using TItemStep = bool (TDataTypeConverter::*)(const TBytes&, int32_t, int64_t, int64_t, int64_t&) const;
  // The delegate's step; no step (the caret, false) without a delegate.
  bool Step(TItemStep step, const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
            int64_t& newOffset) const;
};

// One instance of a plug-in type.
class TDataTypeConverterPlugin : public TCustomDataTypeConverterPlugin {
 public:
  using TDataTypeConverter::BytesToStr;
  TDataTypeConverterPlugin() = default;
  // Destroys the plug-in instance, if one was made.
  ~TDataTypeConverterPlugin() override;

  // Creates the plug-in instance and takes its name, width, size and byte
  // orders; raises EDTCInitFailed when the plug-in refuses or reports what
  // cannot be used (the instance made so far is destroyed with this object).
  void InitFromInterface(const TDataTypeConverterPluginInterface& descriptor);

  // A plug-in source gets an instance of its own, then the plug-in copies
  // the source instance's state into it.
  void Assign(const TDataTypeConverter& source) override;
  TByteOrders SupportedByteOrders() const override { return ByteOrders; }
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  int32_t TypeSize() const override { return typeSize_; }
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;

  TPluginConverter Converter = nullptr;
  TDataTypeConverterPluginInterface Interface{};
  TDataTypeWidth Width = dtwFixed;
  TByteOrders ByteOrders = 0;

  KOV_CONVERTER_CLASS(TDataTypeConverterPlugin)

 private:
  void DestroyInstance();
  int32_t typeSize_ = 0;
};

// A new converter of the descriptor's type; nothing is left behind when its
// initialisation fails.
std::unique_ptr<TDataTypeConverterPlugin> CreateDataTypeConverterPlugin(
    const TDataTypeConverterPluginInterface& descriptor);

// Finds the plug-in libraries and opens them.
class TPluginLoader {
 public:
  virtual ~TPluginLoader() = default;
  // The libraries to ask, in the order they are found.
  virtual std::vector<String> FindLibraries() = 0;
  // Loads a library (for good) and returns its "GetDataTypeConverters";
  // raises when the library cannot be loaded or lacks the export.
  virtual TGetDataTypeConvertersFunc LoadExport(const String& library) = 0;
};

// The descriptors of every plug-in library.
class TPluginManager : public TObject {
 public:
  using TErrorHandler = std::function<void(const Exception&)>;
  // Asks every library the loader finds; a library that fails is reported
  // once through onError and skipped, and the next one is asked.
  TPluginManager(TPluginLoader& loader, const TErrorHandler& onError);
  int GetConverterCount() const { return static_cast<int>(descriptors_.size()); }
  // A new converter made from descriptor `index`, owned by the caller.
  std::unique_ptr<TDataTypeConverterPlugin> CreateConverter(int index) const;

 private:
  void AddLibrary(TPluginLoader& loader, const String& library);
  std::vector<TDataTypeConverterPluginInterface> descriptors_;
};

// The converters the options dialog offers by default: the built-in ones,
// then one per plug-in descriptor in loading order. A plug-in converter that
// cannot be made is reported through onError and left out.
std::vector<std::unique_ptr<TDataTypeConverter>> CreateDefaultConverters(
    const TPluginManager* plugins, const TPluginManager::TErrorHandler& onError);
