#pragma once
// Export of an inclusive byte range of a document to a file or the
// clipboard: record formats (Motorola S-records, Intel HEX), byte arrays in
// six programming languages, and renderings of the hex view as text, HTML,
// RTF and TeX.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "tools/XmExportView.h"

namespace XmHexExporter {
// The text encodings of the exporters (not the documents' single-byte
// character sets).
enum TXmEncoding : uint8_t { ecUTF8, ecUTF16LE, ecUTF16BE, ecUTF8_BOM, ecUTF16LE_BOM, ecUTF16BE_BOM, ecASCII, ecAnsi };
}  // namespace XmHexExporter
using TXmExportEncoding = XmHexExporter::TXmEncoding;
// Upper-case hex digits of the exporters.
inline constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

// A set of encodings, one bit per value.
using TXmEncodings = uint32_t;
constexpr TXmEncodings EncodingBit(TXmExportEncoding e) { return 1u << e; }

KOV_DECLARE_EXCEPTION(EHexExporterError, Exception);

String EncodingDisplayName(TXmExportEncoding e);
std::vector<uint8_t> GetBOM(TXmExportEncoding e);
bool HasBOM(TXmExportEncoding e);
// The bytes of s in an encoding (ASCII turns other characters into '?').
std::string EncodeText(std::wstring_view s, TXmExportEncoding e);
void EncodeTextTo(std::wstring_view s, TXmExportEncoding e, std::string& out);
// Encodes s and writes it; returns the byte count.
int32_t WriteString(TStream* stream, std::wstring_view s, TXmExportEncoding e);

class TXmCustomHexExporter : public TObject {
 public:
  TXmCustomHexExporter() = default;
  virtual void ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) = 0;
  virtual TXmEncodings SupportedEncodings() = 0;
#ifdef _WIN32
  // Puts the export on the clipboard as Unicode text. A cancelled run leaves
  // the clipboard as it was.
  virtual void CopyToClipboard();
#endif
  // Writes a new file; on an error the file is deleted and the error passed on.
  virtual void ExportToFile(const String& fileName);
  virtual String GetFilter() = 0;
  virtual String GetFormatName() = 0;

  void SetFileEncoding(TXmExportEncoding value);
  TXmExportEncoding FileEncoding = XmHexExporter::ecUTF8;
  TExportHexView* HexEdit = nullptr;  // not owned
  int64_t EndOffset = 0;
  int64_t StartOffset = 0;

  // True when the last run was cancelled in the progress window.
  bool Cancelled() const { return cancelled_; }

 protected:
  // The frame every run shares: the read lock, the refusal of unreadable
  // data in the range and the progress run; Update reports the position and
  // tells whether to go on.
  class TRun {
   public:
    TRun(TXmCustomHexExporter* exporter, int64_t progressMin, int64_t progressMax);
    ~TRun();
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;
    bool Update(int64_t position);
    void CloseProgress();

   private:
    TXmCustomHexExporter* exporter_;
    bool locked_ = false, progressOpen_ = false;
  };
  // Reads count bytes of the document at offset.
  void ReadDocument(int64_t offset, uint8_t* buffer, int32_t count);
  bool cancelled_ = false;
};

// --- Record formats -------------------------------------------------------------
class TXmHexDataExporter : public TXmCustomHexExporter {
 public:
  void ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) override;
  TXmEncodings SupportedEncodings() override { return EncodingBit(XmHexExporter::ecAnsi); }
  void SetBlockSize(int32_t value);
  int32_t BlockSize() const { return blockSize_; }

  virtual void BeginExport() {}
  virtual void EndExport() {}
  // One data record without line break; count never crosses a 64 KiB
  // boundary of the record's own offset field.
  virtual String DataRecord(const uint8_t* data, int64_t address, int32_t count) = 0;
  // Appends DataRecord's text; the built-in formats write straight into out.
  virtual void AppendDataRecord(String& out, const uint8_t* data, int64_t address, int32_t count) {
    out += DataRecord(data, address, count);
  }
  virtual String EndRecord() = 0;
  virtual String HeaderRecord() = 0;
  virtual int64_t MaxFileSize() = 0;
  virtual int32_t MaxBlockSize() = 0;
  virtual int32_t MinBlockSize() { return 1; }
  // Where a record starting at address must end at the latest (exclusive),
  // besides the block size; the Intel formats end records where the 16-bit
  // offset field would pass FFFF.
  virtual int64_t RecordLimit(int64_t address) { return INT64_MAX; }

 protected:
  void InitBlockSize() {
    FileEncoding = XmHexExporter::ecASCII;
    blockSize_ = MaxBlockSize();
  }
  int32_t blockSize_ = 16;
};

// The Motorola S-record formats differ only by the row of this table: the
// data record's type, the address's width, the end record, the largest
// file and the texts.
enum class TSRecordFormat : uint8_t { S19, S28, S37 };
struct TSRecordFormatRow {
  wchar_t Type;
  int AddressBytes;
  const wchar_t* EndRecord;
  int64_t MaxFileSize;
  int FilterText, NameText;  // resource string ids
};
const TSRecordFormatRow& SRecordFormatRow(TSRecordFormat Format);

class TXmSRecordsExporter : public TXmHexDataExporter {
 public:
  explicit TXmSRecordsExporter(TSRecordFormat Format) : row_(SRecordFormatRow(Format)) { InitBlockSize(); }
  int32_t MaxBlockSize() override { return 16; }
  String HeaderRecord() override { return L"S00600004844521B"; }
  String EndRecord() override { return row_.EndRecord; }
  int64_t MaxFileSize() override { return row_.MaxFileSize; }
  String GetFilter() override;
  String GetFormatName() override;
  String DataRecord(const uint8_t* data, int64_t address, int32_t count) override;
  void AppendDataRecord(String& out, const uint8_t* data, int64_t address, int32_t count) override;

 private:
  const TSRecordFormatRow& row_;
};
// The formats as types, for the export list and its callers.
template <TSRecordFormat F>
class TXmSRecordsExporterOf : public TXmSRecordsExporter {
 public:
  TXmSRecordsExporterOf() : TXmSRecordsExporter(F) {}
};
using TXmS19RecordsExporter = TXmSRecordsExporterOf<TSRecordFormat::S19>;
using TXmS28RecordsExporter = TXmSRecordsExporterOf<TSRecordFormat::S28>;
using TXmS37RecordsExporter = TXmSRecordsExporterOf<TSRecordFormat::S37>;

class TXmIntelHexExporter : public TXmHexDataExporter {
 public:
  int32_t MaxBlockSize() override { return 32; }
  String HeaderRecord() override { return String(); }
  String EndRecord() override { return L":00000001FF"; }
  int64_t RecordLimit(int64_t address) override;
  String DataRecord(const uint8_t* data, int64_t address, int32_t count) override;
  void AppendDataRecord(String& out, const uint8_t* data, int64_t address, int32_t count) override;

 protected:
  // The record's 16-bit offset field for an address.
  virtual uint32_t RecordOffset(int64_t address) = 0;
  // The value of the extended address record an address needs (-1: none).
  virtual int32_t UpperAddress(int64_t address) { return -1; }
  virtual uint8_t UpperAddressType() { return 0; }
  static void AppendIntelRecord(String& out, const uint8_t* data, uint32_t offset, int32_t count, uint8_t type);

 public:
  // The extended address last written (-1: none yet).
  int32_t LastUpperAddress = -1;
};
class TXm16BitIntelHexExporter : public TXmIntelHexExporter {
 public:
  TXm16BitIntelHexExporter() { InitBlockSize(); }
  int64_t MaxFileSize() override { return 65536; }
  String GetFilter() override;
  String GetFormatName() override;

 protected:
  uint32_t RecordOffset(int64_t address) override { return static_cast<uint32_t>(address); }
};
class TXm20BitIntelHexExporter : public TXmIntelHexExporter {
 public:
  TXm20BitIntelHexExporter() { InitBlockSize(); }
  void BeginExport() override { LastUpperAddress = -1; }
  int64_t MaxFileSize() override { return 1048576; }
  String GetFilter() override;
  String GetFormatName() override;

 protected:
  uint32_t RecordOffset(int64_t address) override { return static_cast<uint32_t>(address % 65520); }
  int32_t UpperAddress(int64_t address) override { return static_cast<int32_t>((address - address % 65520) / 16); }
  uint8_t UpperAddressType() override { return 2; }
};
class TXm32BitIntelHexExporter : public TXmIntelHexExporter {
 public:
  TXm32BitIntelHexExporter() { InitBlockSize(); }
  void BeginExport() override { LastUpperAddress = -1; }
  int64_t MaxFileSize() override { return 4294967296LL; }
  String GetFilter() override;
  String GetFormatName() override;

 protected:
  uint32_t RecordOffset(int64_t address) override { return static_cast<uint32_t>(address % 65536); }
  int32_t UpperAddress(int64_t address) override { return static_cast<int32_t>(address / 65536); }
  uint8_t UpperAddressType() override { return 4; }
};

// --- Source code ----------------------------------------------------------------
class TXmSourceCodeExporter : public TXmCustomHexExporter {
 public:
  TXmSourceCodeExporter() { FileEncoding = XmHexExporter::ecUTF8; }
  void ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) override;
  TXmEncodings SupportedEncodings() override {
    return EncodingBit(XmHexExporter::ecUTF8) | EncodingBit(XmHexExporter::ecAnsi);
  }

  virtual void BeginExport() {}
  virtual void EndExport() {}
  virtual String FormatByte(uint8_t value) = 0;
  virtual String FormatComment(const String& text) = 0;
  virtual String Declaration(int32_t count, String& indent) = 0;
  virtual String Footer() = 0;
  virtual String LinePrefix() { return String(); }
  virtual String LineSuffix() { return String(); }
  virtual String Separator(bool atLineEnd) { return atLineEnd ? L"," : L", "; }
  virtual String LineContinuation() { return String(); }

  int ItemsPerLine();
  String FileName;
  int32_t MaxCol = 80;
  // Date and time for the comment; by default the file's or the current one.
  std::function<String(const String& fileName)> TimeStamp;

 protected:
  // Comment lines with a first-line opener, a closer on the last line and a
  // prefix for the lines after the first.
  static String BlockComment(const String& text, const String& first, const String& later, const String& last);
};

class TXmPascalExporter : public TXmSourceCodeExporter {
 public:
  String FormatByte(uint8_t v) override;
  // A brace in the text (a file name may have one) would end a brace
  // comment early; such a text goes into the other comment form.
  String FormatComment(const String& text) override {
    return text.find(L'}') == String::npos ? BlockComment(text, L"{ ", L"  ", L" }")
                                            : BlockComment(text, L"(* ", L"   ", L" *)");
  }
  String Declaration(int32_t count, String& indent) override;
  String Footer() override { return L");"; }
  String GetFilter() override;
  String GetFormatName() override { return L"Pascal"; }
};
class TXmCExporter : public TXmSourceCodeExporter {
 public:
  String FormatByte(uint8_t v) override;
  String FormatComment(const String& text) override { return BlockComment(text, L"/* ", L"   ", L" */"); }
  String Declaration(int32_t count, String& indent) override;
  String Footer() override { return L"};"; }
  String GetFilter() override;
  String GetFormatName() override { return L"C"; }
};
class TXmCSharpExporter : public TXmCExporter {
 public:
  String Declaration(int32_t count, String& indent) override;
  String GetFilter() override;
  String GetFormatName() override { return L"C#"; }
};
class TXmJavaExporter : public TXmCExporter {
 public:
  String FormatByte(uint8_t v) override;
  String Declaration(int32_t count, String& indent) override;
  String GetFilter() override;
  String GetFormatName() override { return L"Java"; }
};
class TXmVBNETExporter : public TXmSourceCodeExporter {
 public:
  String FormatByte(uint8_t v) override;
  String FormatComment(const String& text) override { return BlockComment(text, L"' ", L"' ", L""); }
  String Declaration(int32_t count, String& indent) override;
  String Footer() override { return L"}"; }
  String LineContinuation() override { return L" _"; }
  String GetFilter() override;
  String GetFormatName() override { return L"Visual Basic .NET"; }
};
class TXmPureBasicExporter : public TXmSourceCodeExporter {
 public:
  String FormatByte(uint8_t v) override;
  String FormatComment(const String& text) override { return BlockComment(text, L"; ", L"; ", L""); }
  String Declaration(int32_t count, String& indent) override;
  String Footer() override;
  String LinePrefix() override { return L"Data.b "; }
  String Separator(bool atLineEnd) override { return atLineEnd ? L"" : L", "; }
  String GetFilter() override;
  String GetFormatName() override { return L"PureBasic"; }
};

// --- Hex view renderings -------------------------------------------------------
enum TXmExportFormat { efNative = 1, efText = 2 };
using TXmExportFormats = uint32_t;

class TXmHexViewExporter : public TXmCustomHexExporter {
 public:
  void ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) override;
#ifdef _WIN32
  // The native flavour under its clipboard format and/or Unicode text, by
  // ExportFormats. A cancelled run leaves the clipboard as it was.
  void CopyToClipboard() override;
#endif
  void SetExportFormats(TXmExportFormats value);
  TXmExportFormats ExportFormats() const { return exportFormats_; }
  void SetTitle(const String& value);
  const String& Title() const { return title_; }
  String EscapeText(const String& s);

  virtual void BeginExport() {}
  virtual void EndExport() {}
  // Renders the range to the text stream and/or the native stream.
  virtual void WriteView(TStream* textStream, TStream* nativeStream, TXmExportEncoding textEncoding,
                         TXmExportEncoding nativeEncoding, bool textBOM, bool nativeBOM);
  virtual String WrapHex(const String& s) { return s; }
  virtual String WrapText(const String& s) { return s; }
  virtual String WrapOffsetHeader(const String& s) { return s; }
  virtual String WrapOffset(const String& s) { return s; }
  virtual uint32_t GetClipboardFormat();
  virtual String DocumentFooter(bool isText) { return String(); }
  virtual String DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                                int64_t bodySize) {
    return String();
  }
  virtual String LineBreak() { return L"\r\n"; }
  virtual String EscapeChar(wchar_t c) { return String(1, c); }

  // The header line and the rows of [StartOffset, EndOffset] as the view
  // shows them, without markup; used by WriteView.
  String HeaderLine();
  String Row(int64_t rowStart, const uint8_t* rowData);

  TXmExportEncoding NativeEncoding = XmHexExporter::ecUTF16LE;

 protected:
  // The clipboard format by name, or a standard one.
  String clipboardFormatName_;
  uint32_t standardClipboardFormat_ = 13;  // CF_UNICODETEXT
  TXmExportFormats exportFormats_ = 0;
  String title_;
};

class TXmSimpleTextExporter : public TXmHexViewExporter {
 public:
  TXmSimpleTextExporter() { FileEncoding = XmHexExporter::ecUTF8_BOM; }
  TXmEncodings SupportedEncodings() override {
    using namespace XmHexExporter;
    return EncodingBit(ecUTF8_BOM) | EncodingBit(ecUTF16LE_BOM) | EncodingBit(ecUTF16BE_BOM) | EncodingBit(ecAnsi);
  }
  String WrapOffsetHeader(const String& s) override { return s + LineBreak() + LineBreak(); }
  String GetFilter() override;
  String GetFormatName() override;
};

class TXmHTMLExporter : public TXmHexViewExporter {
 public:
  TXmHTMLExporter();
  TXmEncodings SupportedEncodings() override {
    using namespace XmHexExporter;
    return EncodingBit(ecUTF8) | EncodingBit(ecUTF16LE_BOM) | EncodingBit(ecUTF16BE_BOM);
  }
  String WrapHex(const String& s) override { return L"<span class=\"hexcol\">" + s + L"</span>"; }
  String WrapText(const String& s) override { return L"<span class=\"textcol\">" + s + L"</span>"; }
  String WrapOffset(const String& s) override { return L"<span class=\"offsetcol\">" + s + L"</span>"; }
  String WrapOffsetHeader(const String& s) override {
    return L"<span class=\"offsetheader\">" + s + L"</span>" + LineBreak();
  }
  String DocumentFooter(bool isText) override;
  String DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                        int64_t bodySize) override;
  String EscapeChar(wchar_t c) override;
  String GetFilter() override;
  String GetFormatName() override { return L"HTML"; }

 private:
  String PartA(TXmExportEncoding encoding);
  String PartB();
};

class TXmRTFExporter : public TXmHexViewExporter {
 public:
  TXmRTFExporter();
  TXmEncodings SupportedEncodings() override { return EncodingBit(XmHexExporter::ecAnsi); }
  void WriteView(TStream* textStream, TStream* nativeStream, TXmExportEncoding textEncoding,
                 TXmExportEncoding nativeEncoding, bool textBOM, bool nativeBOM) override;
  String WrapHex(const String& s) override;
  String WrapText(const String& s) override { return WrapHex(s); }
  String WrapOffset(const String& s) override;
  String WrapOffsetHeader(const String& s) override;
  String DocumentFooter(bool) override { return L"}"; }
  String DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                        int64_t bodySize) override;
  String LineBreak() override { return L"\r\n\\par "; }
  String EscapeChar(wchar_t c) override;
  String GetFilter() override;
  String GetFormatName() override;
  std::vector<uint32_t> ColorTable;

 private:
  int ColorIndex(uint32_t color) const;
};

class TXmTeXExporter : public TXmHexViewExporter {
 public:
  TXmTeXExporter() { FileEncoding = XmHexExporter::ecAnsi; }
  TXmEncodings SupportedEncodings() override {
    return EncodingBit(XmHexExporter::ecUTF8_BOM) | EncodingBit(XmHexExporter::ecAnsi);
  }
  String WrapHex(const String& s) override;
  String WrapText(const String& s) override { return WrapHex(s); }
  String WrapOffset(const String& s) override;
  String WrapOffsetHeader(const String& s) override;
  String DocumentFooter(bool) override { return L"\r\n\\end{ttfamily}\r\n\\end{document}"; }
  String DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                        int64_t bodySize) override;
  String LineBreak() override { return L"\\\\\r\n"; }
  String EscapeChar(wchar_t c) override;
  String GetFilter() override;
  String GetFormatName() override { return L"TeX"; }
  int32_t Margin = 2;
};

// --- Plain exports ---------------------------------------------------------------
// The range as it is, as hexadecimal values or as the text column's
// characters. They run in the common frame (lock, refusal of unreadable
// data, progress with Cancel) and read the document in blocks, so a range
// of any size streams through.
class TXmPlainExporter : public TXmCustomHexExporter {
 public:
  void ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) override;

 protected:
  // Writes the bytes of [offset, offset + count), which start a row of the
  // view or the range; rows are counted from offset 0.
  virtual void WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data, int64_t offset,
                          int32_t count) = 0;
  // Bytes per block; a multiple of RowBytes() keeps rows whole.
  int32_t BlockBytes();
  virtual int32_t RowBytes() { return 1; }
};

class TXmRawDataExporter : public TXmPlainExporter {
 public:
  // The bytes go out unchanged: the encoding names no text encoding here.
  TXmRawDataExporter() { FileEncoding = XmHexExporter::ecASCII; }
  TXmEncodings SupportedEncodings() override { return EncodingBit(XmHexExporter::ecASCII); }
  String GetFilter() override;
  String GetFormatName() override;

 protected:
  void WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data, int64_t offset,
                  int32_t count) override;
};

// Rows of the view's bytes per row, groups of its group size (aligned to
// the offsets, as the view shows them), upper-case digits, CR LF after
// every row; with Offsets each row starts with its first byte's offset in
// the view's base and digit count, and ": ".
class TXmHexValuesExporter : public TXmPlainExporter {
 public:
  TXmHexValuesExporter() { FileEncoding = XmHexExporter::ecASCII; }
  TXmEncodings SupportedEncodings() override {
    return EncodingBit(XmHexExporter::ecASCII) | EncodingBit(XmHexExporter::ecUTF8) |
           EncodingBit(XmHexExporter::ecAnsi);
  }
  String GetFilter() override;
  String GetFormatName() override;
  bool Offsets = true;

 protected:
  void WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data, int64_t offset,
                  int32_t count) override;
  int32_t RowBytes() override;
};

// The characters the text column shows for the bytes (the document's
// character set with its character filter); with LineBreaks a CR LF ends
// every row of the view, else the text runs on.
class TXmDecodedTextExporter : public TXmPlainExporter {
 public:
  TXmDecodedTextExporter() { FileEncoding = XmHexExporter::ecUTF8_BOM; }
  TXmEncodings SupportedEncodings() override {
    using namespace XmHexExporter;
    return EncodingBit(ecUTF8) | EncodingBit(ecUTF8_BOM) | EncodingBit(ecUTF16LE_BOM) | EncodingBit(ecUTF16BE_BOM);
  }
  String GetFilter() override;
  String GetFormatName() override;
  bool LineBreaks = false;

 protected:
  void WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data, int64_t offset,
                  int32_t count) override;
  int32_t RowBytes() override;
};

// The product's web page named in generated documents.
extern const wchar_t* const KovWebPage;
