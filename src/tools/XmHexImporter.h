#pragma once
// Import of Intel HEX, Motorola S-record and ETL extended files into an
// empty document: every byte at the address its record gives, zeros in the
// gaps. The first fault ends the import with a message naming the file,
// line and column; the document keeps what the lines before it wrote.
#include <cstdint>
#include <map>
#include <vector>

#include "rtl/Classes.h"
#include "tools/XmToolSource.h"

class EHexImporter : public Exception {
 public:
  using Exception::Exception;
};

class TXmCustomHexImporter : public TObject {
 public:
  virtual void Import(TStream* stream) = 0;
  virtual void ImportFromFile(const String& fileName);
  virtual String GetFilter() = 0;
  virtual String GetFormatName() = 0;

  TToolDataSource* HexEdit = nullptr;  // the target document; not owned
  String FileName;
  int32_t LineNumber = 0;
  int32_t Column = 1;
  String CurrentLine;

  [[noreturn]] void ParseError(const String& detail);
  [[noreturn]] void ExpectedError(const String& expected, const String& found);
  [[noreturn]] void EndOfLineError(const String& found);
  [[noreturn]] void HexByteError(uint8_t min, uint8_t max, const String& found);
  [[noreturn]] void ChecksumError(uint8_t expected, uint8_t found);
  uint8_t ReadHexByte(uint8_t min, uint8_t max);
  uint16_t ReadWord();
  // Reads count bytes at Column when all are valid digits; otherwise reads
  // nothing and returns false (ReadHexByte then names the fault).
  bool ReadHexBytesFast(uint8_t* out, int count);
  // Fails with the end-of-line message when characters follow.
  void CheckEndOfLine();
};

class TXmHexDataImporter : public TXmCustomHexImporter {
 public:
  void Import(TStream* stream) override;
  virtual void BeginImport() {}
  virtual void ParseLine() = 0;
  virtual void EndImport() {}
  // True when the last import was cancelled in the progress window.
  bool Cancelled() const { return cancelled_; }

 protected:
  // Puts data at address, extending the document with zeros as needed.
  // Contiguous records are gathered and written together.
  void WriteData(int64_t address, const uint8_t* data, size_t count);
  void Flush();
  // Reads a record's checksum byte and compares it with the expected one.
  void CheckChecksum(uint8_t expected);

 private:
  std::vector<uint8_t> pending_;
  int64_t pendingStart_ = 0;
  int64_t documentSize_ = 0;
  bool cancelled_ = false;
};

struct TCSIP {
  uint16_t CS;
  uint16_t IP;
};

class TXmIntelHexImporter : public TXmHexDataImporter {
 public:
  void BeginImport() override;
  void ParseLine() override;
  String GetFilter() override;
  String GetFormatName() override;

  uint32_t BaseAddress = 0;
  bool EOFSeen = false;
  bool SegmentMode = false;
  std::vector<uint32_t> StartLinearAddresses;
  std::vector<TCSIP> StartSegmentAddresses;
};

class TXmSRecordsImporter : public TXmHexDataImporter {
 public:
  void BeginImport() override;
  void ParseLine() override;
  void EndImport() override;
  String GetFilter() override;
  String GetFormatName() override;

  int32_t DataRecordCount = 0;
  std::vector<std::vector<uint8_t>> Headers;
  std::vector<uint32_t> StartAddresses;
};

enum class TAccessRights { arWriteAndRead, arReadOnly };
struct TAddressProperties {
  TAccessRights AccessRights = TAccessRights::arWriteAndRead;
  uint32_t Color = 0x20000000;  // the system's default colour
  String Comment;
};

class TXmETLExtendedImporter : public TXmHexDataImporter {
 public:
  void BeginImport() override;
  void ParseLine() override;
  String GetFilter() override;
  String GetFormatName() override;

  TAccessRights GetAccessRights(uint32_t address) const;
  uint32_t GetColor(uint32_t address) const;
  String GetAddressComment(uint32_t address) const;

  String Texts[4];  // of the X0, X1 and X3 records (index 2 unused)
  std::map<uint32_t, TAddressProperties> Properties;
};

// --- The table the main window picks formats from ------------------------------
class TXmCustomHexExporter;
struct TExportImportClass {
  String (*GetFilter)();
  TXmCustomHexExporter* (*CreateExporter)();  // null for importers
  TXmCustomHexImporter* (*CreateImporter)();  // null for exporters
};
extern const TExportImportClass ExportImportClasses[19];
