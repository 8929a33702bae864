/*
 * Reads Intel HEX, Motorola S-record and ETL extended text files and writes the bytes they
 * describe into an empty hex editor document. Import() locks the document, pulls lines from a line
 * reader that decodes the text, and hands non-empty ones to the ParseLine() of the format class.
 * ParseLine() walks the line through the shared Column cursor, verifies the checksum and the line
 * end, and only then acts on the record. Data goes through WriteData(), which gathers adjacent
 * records until Flush() writes them out. A parse error is thrown as an exception carrying file
 * name, line and column, and bytes accepted before it are still flushed.
 */
#include "tools/XmHexImporter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "foundation/XmProgress.h"
#include "tools/ToolsStrings.h"
#include "tools/XmAnsiCodec.h"
#include "tools/XmRecordChecksums.h"
#include "tools/XmToolFiles.h"

namespace {

// Serves both as the upper limit of the read buffer and as the size at which WriteData() stops
// growing a pending block.
constexpr int32_t kChunk = 131072;
// Far longer than any record of the three formats (ETL: about 131,000).
constexpr size_t kMaxLine = 1 << 20;

// Splits a stream into lines (CR LF, LF or CR); UTF-8 unless a byte-order
// mark names UTF-16. Reads in chunks, so memory stays bounded by the
// longest line.
class TLineReader {
 public:
  explicit TLineReader(TStream* stream) : stream_(stream) {
    // Up to three bytes are read to look for a mark, then the position is set relative to the
    // start, so the bytes that belong to the text are read again and a stream that does not begin
    // at 0 works too.
    uint8_t bom[3] = {};
    const int64_t start = stream_->GetPosition();
    const int32_t n = stream_->Read(bom, 3);
    if (n >= 2 && bom[0] == 0xFF && bom[1] == 0xFE) {
      kind_ = kUTF16LE;
      stream_->SetPosition(start + 2);
    } else if (n >= 2 && bom[0] == 0xFE && bom[1] == 0xFF) {
      kind_ = kUTF16BE;
      stream_->SetPosition(start + 2);
    } else if (n == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF) {
      stream_->SetPosition(start + 3);
    } else {
      stream_->SetPosition(start);
    }
  }

  bool NextLine(String& line) {
    for (;;) {
      size_t i = pos_;
      const size_t n = text_.size();
      while (i < n && text_[i] != L'\r' && text_[i] != L'\n') ++i;
      if (i < n) {
        // Without the extra read, a CR LF pair split between two chunks would give an additional
        // empty line and make later line numbers wrong. Fill() discards consumed text and resets
        // pos_, so the scan starts over instead of keeping i.
        if (text_[i] == L'\r' && i + 1 == n && !eof_) {  // CR at the end: LF may follow
          Fill();
          continue;
        }
        line.assign(text_, pos_, i - pos_);
        pos_ = i + (text_[i] == L'\r' && i + 1 < n && text_[i + 1] == L'\n' ? 2 : 1);
        return true;
      }
      // This test is reached only when the buffered text holds no line end. pos_ does not move, so
      // the reader makes no progress past this point and the caller has to stop once TooLong() is
      // true.
      if (n - pos_ > kMaxLine) {  // no line end in sight: stop before memory runs out
        tooLong_ = true;
        line.assign(text_, pos_, kMaxLine);
        return true;
      }
      // The last line may lack a line end; it is returned once, and the next call finds pos_ at
      // the end and reports false.
      if (eof_) {
        if (pos_ >= n) return false;
        line.assign(text_, pos_, n - pos_);
        pos_ = n;
        return true;
      }
      Fill();
    }
  }

  // Stream position after the last chunk read, not the position of the line just returned; it is
  // good enough for progress.
  int64_t Position() { return stream_->GetPosition(); }
  bool TooLong() const { return tooLong_; }

 private:
  void Fill() {
    text_.erase(0, pos_);
    pos_ = 0;
    if (buffer_.empty()) {  // one read buffer for the whole run, no larger than the file
      const int64_t left = stream_->GetSize() - stream_->GetPosition();
      buffer_.resize(static_cast<size_t>(std::clamp<int64_t>(left, 1, kChunk)));
    }
    const int32_t got = stream_->Read(buffer_.data(), static_cast<int32_t>(buffer_.size()));
    // A short read does not count as the end; only a read that delivers nothing does. That final
    // pass still runs the code below, so bytes left in carry_ get decoded.
    if (got <= 0) eof_ = true;
    std::string_view in(buffer_.data(), static_cast<size_t>(std::max(got, 0)));
    std::string joined;
    // The bytes are copied to joined because carry_ is overwritten at the end while the view is
    // still in use.
    if (!carry_.empty()) {
      joined = carry_;
      joined.append(in);
      in = joined;
    }
    size_t usable = in.size();
    if (kind_ == kUTF8) {
      // Keep an incomplete sequence at the end for the next chunk.
      if (!eof_) {
        // Counts the continuation bytes (10xxxxxx) at the end, three at most, to find the lead
        // byte before them.
        size_t back = 0;
        while (back < 3 && back < usable && (static_cast<uint8_t>(in[usable - 1 - back]) & 0xC0) == 0x80) ++back;
        if (back < usable) {
          const uint8_t lead = static_cast<uint8_t>(in[usable - 1 - back]);
          // The lead byte tells the sequence length. If a chunk ends in E2 82, back is 1 and need
          // is 3, which exceeds the 2 bytes present, so both are held back until the third
          // arrives.
          const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
          if (need > back + 1) usable -= back + 1;
        }
      }
      bool ascii = true;
      for (size_t k = 0; k < usable; ++k) ascii &= static_cast<uint8_t>(in[k]) < 0x80;
      // Pure ASCII, the normal case for hex records, is widened directly without calling the UTF-8
      // decoder.
      if (ascii) {
        const size_t old = text_.size();
        text_.resize(old + usable);
        for (size_t k = 0; k < usable; ++k) text_[old + k] = static_cast<wchar_t>(in[k]);
      } else {
        text_ += Utf8ToString(in.substr(0, usable));
      }
    } else {
      // An odd last byte is half a UTF-16 unit and waits in carry_ for its other half.
      usable &= ~size_t(1);
      for (size_t k = 0; k < usable; k += 2) {
        const auto b0 = static_cast<uint8_t>(in[k]), b1 = static_cast<uint8_t>(in[k + 1]);
        text_ += static_cast<wchar_t>(kind_ == kUTF16LE ? b0 | b1 << 8 : b1 | b0 << 8);
      }
    }
    carry_.assign(in.substr(usable));
  }

  enum { kUTF8, kUTF16LE, kUTF16BE } kind_ = kUTF8;
  TStream* stream_;
  String text_;
  size_t pos_ = 0;
  // Undecoded bytes from the end of the previous chunk, to be put in front of the next one.
  std::string carry_;
  std::vector<char> buffer_;
  bool eof_ = false;
  bool tooLong_ = false;
};

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

String SizeText(int64_t n) { return UIntToStr(static_cast<uint64_t>(n)); }

// The document's write lock and update bracket for the run.
class TImportGuard {
 public:
  explicit TImportGuard(TToolDataSource* target) : target_(target) {
    target_->BeginUpdate();
    // A destructor does not run for an object whose constructor throws, so the failure branch has
    // to undo the bracket itself before Abort().
    if (!target_->LockAll(true)) {
      target_->Unlock();
      target_->EndUpdate();
      Abort();
    }
  }
  ~TImportGuard() {
    target_->Unlock();
    target_->EndUpdate();
  }
  TImportGuard(const TImportGuard&) = delete;
  TImportGuard& operator=(const TImportGuard&) = delete;

 private:
  TToolDataSource* target_;
};

}  // namespace

// --- Messages and fields ---------------------------------------------------------
void TXmCustomHexImporter::ImportFromFile(const String& fileName) {
  std::unique_ptr<TStream> file = OpenToolFile(fileName);
  // Set before Import() because ParseError() puts it into the message. The stream stays owned
  // here; Import() only borrows it.
  FileName = fileName;
  Import(file.get());
}

// Always throws, and the callers rely on that: code after a failed check assumes the check held.
// LineNumber and Column are taken as they stand, so a caller that wants to point elsewhere sets
// Column first.
void TXmCustomHexImporter::ParseError(const String& detail) {
  throw EHexImporter(Format(LoadStr(SParseErrorPrefix), {FileName, LineNumber, Column}) + L"\r\n" + detail);
}
void TXmCustomHexImporter::ExpectedError(const String& expected, const String& found) {
  ParseError(Format(LoadStr(SExpectedButFound), {expected, found}));
}
void TXmCustomHexImporter::EndOfLineError(const String& found) {
  ParseError(Format(LoadStr(SEndOfLineExpected), {found}));
}
void TXmCustomHexImporter::HexByteError(uint8_t min, uint8_t max, const String& found) {
  ParseError(Format(LoadStr(SHexByteExpected), {min, max, found}));
}
void TXmCustomHexImporter::ChecksumError(uint8_t expected, uint8_t found) {
  ParseError(Format(LoadStr(SChecksumMismatch), {expected, found}));
}

// Reads two hex digits at the 1-based Column and accepts values from min to max inclusive. Column
// advances only on success, so an error points at the first digit of the faulty byte.
uint8_t TXmCustomHexImporter::ReadHexByte(uint8_t min, uint8_t max) {
  const size_t i = static_cast<size_t>(Column - 1);
  const size_t left = i < CurrentLine.size() ? CurrentLine.size() - i : 0;
  if (left < 2) HexByteError(min, max, CurrentLine.substr(std::min(i, CurrentLine.size())));
  const int hi = HexDigit(CurrentLine[i]), lo = HexDigit(CurrentLine[i + 1]);
  const int value = hi << 4 | lo;
  if (hi < 0 || lo < 0 || value < min || value > max) HexByteError(min, max, CurrentLine.substr(i, 2));
  Column += 2;
  return static_cast<uint8_t>(value);
}

// Decodes count bytes in one pass without naming a fault. On false, out may hold meaningless
// values but Column has not moved, so the caller can reread the same digits with ReadHexByte(),
// which reports the exact column.
bool TXmCustomHexImporter::ReadHexBytesFast(uint8_t* out, int count) {
  // -1 for anything that is no hex digit.
  static const auto table = [] {
    std::array<int8_t, 128> t{};
    for (int c = 0; c < 128; ++c) t[static_cast<size_t>(c)] = static_cast<int8_t>(HexDigit(static_cast<wchar_t>(c)));
    return t;
  }();
  const size_t i = static_cast<size_t>(Column - 1);
  if (i + 2 * static_cast<size_t>(count) > CurrentLine.size()) return false;
  const wchar_t* p = CurrentLine.data() + i;
  int bad = 0;
  for (int k = 0; k < count; ++k) {
    const wchar_t a = p[2 * k], b = p[2 * k + 1];
    const int hi = a < 128 ? table[static_cast<size_t>(a)] : -1, lo = b < 128 ? table[static_cast<size_t>(b)] : -1;
    // A -1 has its sign bit set and OR never clears it, so one test after the loop covers the
    // whole run.
    bad |= hi | lo;
    out[k] = static_cast<uint8_t>((hi & 15) << 4 | (lo & 15));
  }
  if (bad < 0) return false;
  Column += 2 * count;
  return true;
}

uint16_t TXmCustomHexImporter::ReadWord() {
  // The high byte is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated, and both reads move Column.
  const uint8_t hi = ReadHexByte(0, 0xFF);
  return static_cast<uint16_t>(hi << 8 | ReadHexByte(0, 0xFF));
}

// Nothing may follow the checksum; even a trailing blank is reported as an error.
void TXmCustomHexImporter::CheckEndOfLine() {
  if (static_cast<size_t>(Column - 1) < CurrentLine.size())
    EndOfLineError(String(1, CurrentLine[static_cast<size_t>(Column - 1)]));
}

// --- The line frame and the data writer ----------------------------------------
void TXmHexDataImporter::Import(TStream* stream) {
  // Import works only into an empty document; in the other cases it returns silently, without an
  // error.
  if (!stream || !HexEdit || !HexEdit->Stream() || HexEdit->Stream()->GetSize() != 0) return;
  cancelled_ = false;
  TImportGuard guard(HexEdit);
  const String caption = LoadStr(SImporting);
  const int64_t start = stream->GetPosition();
  TProgressRun progress(caption, String(), start, stream->GetSize(), true);
  // State from an earlier run is reset before BeginImport(), so the same importer object can be
  // used again.
  pending_.clear();
  documentSize_ = 0;
  LineNumber = 0;
  BeginImport();
  UpdateProgress(caption, String(), start, true);
  TLineReader reader(stream);
  int64_t reported = start;
  try {
    while (reader.NextLine(CurrentLine)) {
      ++LineNumber;
      Column = 1;
      if (reader.TooLong()) ParseError(Format(LoadStr(SLineTooLong), {static_cast<int64_t>(kMaxLine)}));
      if (!CurrentLine.empty()) ParseLine();
      const int64_t pos = reader.Position();
      if (pos != reported) {  // once per chunk read
        reported = pos;
        if (UpdateProgress(caption, String(), pos, true) == prCancelled) {
          cancelled_ = true;
          // Cancelling keeps what was read so far, but EndImport() is not called.
          Flush();
          return;
        }
      }
    }
    EndImport();
    Flush();
  } catch (...) {
    Flush();  // what the lines before the fault wrote stays
    throw;
  }
}

// Queues one record's bytes. The limits are tested before anything changes, so when a record is
// refused the pending block is still intact for the Flush() in Import().
void TXmHexDataImporter::WriteData(int64_t address, const uint8_t* data, size_t count) {
  if (count == 0) return;
  const int64_t end = address + static_cast<int64_t>(count);
  const int64_t maxSize = HexEdit->MaxSize();
  if (end > maxSize) ParseError(Format(LoadStr(SDocumentTooLarge), {SizeText(end), SizeText(maxSize)}));
  // Limits how far a single record may push the end of the document. A one-byte record at
  // 0x80000000 in an empty document would extend it by 2147483649 bytes, above INT32_MAX
  // (2147483647), and is refused.
  if (end - documentSize_ > INT32_MAX) ParseError(Format(LoadStr(SExtensionTooLarge), {SizeText(end - documentSize_)}));
  // Tracks the end including bytes still pending, which the stream's own size does not show yet.
  documentSize_ = std::max(documentSize_, end);
  const int64_t pendingEnd = pendingStart_ + static_cast<int64_t>(pending_.size());
  // Adjacent records are merged: 16 bytes at 0 and 16 at 16 form one block of 32, while a record
  // at 0x100 flushes that block and starts a new one. The size is tested before appending, so a
  // block can exceed kChunk by part of a record.
  if (!pending_.empty() && address == pendingEnd && pending_.size() < kChunk) {
    pending_.insert(pending_.end(), data, data + count);
    return;
  }
  Flush();
  pendingStart_ = address;
  pending_.assign(data, data + count);
}

void TXmHexDataImporter::Flush() {
  if (pending_.empty()) return;
  TStream* s = HexEdit->Stream();
  int64_t size = s->GetSize();
  // A block beyond the current end needs the space before it filled first: with 16 bytes in the
  // document and a block at 100, 84 zeros are written.
  if (pendingStart_ > size) {
    // The gap is written in bounded pieces of zeros.
    static const uint8_t zeros[65536] = {};
    s->SetPosition(size);
    while (size < pendingStart_) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(sizeof zeros, pendingStart_ - size));
      s->WriteBuffer(zeros, n);
      size += n;
    }
  }
  s->SetPosition(pendingStart_);
  s->WriteBuffer(pending_.data(), static_cast<int64_t>(pending_.size()));
  pending_.clear();
}

void TXmHexDataImporter::CheckChecksum(uint8_t expected) {
  // The column is remembered so that a mismatch points at the checksum and not behind it.
  const int32_t column = Column;
  const uint8_t found = ReadHexByte(0, 0xFF);
  if (found != expected) {
    Column = column;
    ChecksumError(expected, found);
  }
}

// --- Intel HEX ------------------------------------------------------------------
void TXmIntelHexImporter::BeginImport() {
  BaseAddress = 0;
  EOFSeen = false;
  SegmentMode = false;
  StartLinearAddresses.clear();
  StartSegmentAddresses.clear();
}

void TXmIntelHexImporter::ParseLine() {
  // Import() skips empty lines, so blank lines after the end record are accepted; anything else
  // there is an error.
  if (EOFSeen) ParseError(LoadStr(SNoLinesAfterEOF));
  if (CurrentLine[0] != L':') ExpectedError(L":", String(1, CurrentLine[0]));
  Column = 2;
  uint8_t header[4];
  header[0] = ReadHexByte(0, 0xFF);
  header[1] = ReadHexByte(0, 0xFF);
  header[2] = ReadHexByte(0, 0xFF);
  // Limiting the type to 0 through 5 here keeps the index into needed[] below within its six
  // entries.
  header[3] = ReadHexByte(0, 5);
  const uint8_t count = header[0], type = header[3];
  const uint16_t address = static_cast<uint16_t>(header[1] << 8 | header[2]);
  // count comes from one byte, so 255 entries hold the largest record.
  uint8_t data[255];
  if (!ReadHexBytesFast(data, count))  // the careful path names the fault
    for (int i = 0; i < count; ++i) data[i] = ReadHexByte(0, 0xFF);
  CheckChecksum(IntelChecksum(header, 4, data, count));
  CheckEndOfLine();
  if (type != 0) {
    static const uint8_t needed[6] = {0, 0, 2, 4, 2, 4};
    // Record types other than data have a fixed length and a zero address field. Checking this
    // first guarantees that the data[] entries read in the switch were filled.
    if (count != needed[type] || address != 0) {
      Column = 2;
      ParseError(Format(LoadStr(SIntelRecordFields), {type, needed[type], count, address}));
    }
  }
  switch (type) {
    case 0: {
      int64_t target = static_cast<int64_t>(BaseAddress) + address;
      // Segmented addresses wrap at 1 MiB: segment FFFF gives base 0xFFFF0, and offset 0x0020
      // leads to 0x100010, which becomes 0x10.
      if (SegmentMode) target %= 1048576;
      WriteData(target, data, count);
      break;
    }
    case 1: EOFSeen = true; break;
    case 2:
      BaseAddress = static_cast<uint32_t>(data[0] << 8 | data[1]) * 16;
      SegmentMode = true;
      break;
    case 3:
      StartSegmentAddresses.push_back({static_cast<uint16_t>(data[0] << 8 | data[1]),
                                       static_cast<uint16_t>(data[2] << 8 | data[3])});
      break;
    case 4:
      // The two bytes are the upper half of a 32-bit address: 08 00 gives 0x08000000, so a data
      // record at 0x0100 lands at 0x08000100. This also ends the wrapping set up by a type 2
      // record.
      BaseAddress = static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16;
      SegmentMode = false;
      break;
    case 5:
      StartLinearAddresses.push_back(static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
                                     static_cast<uint32_t>(data[2]) << 8 | data[3]);
      break;
  }
}

String TXmIntelHexImporter::GetFilter() { return LoadStr(SIntelHexFilter); }
String TXmIntelHexImporter::GetFormatName() { return LoadStr(SIntelHexName); }

// --- Motorola S-records ---------------------------------------------------------
void TXmSRecordsImporter::BeginImport() {
  DataRecordCount = 0;
  Headers.clear();
  StartAddresses.clear();
}

void TXmSRecordsImporter::ParseLine() {
  const wchar_t t = CurrentLine.size() >= 2 ? CurrentLine[1] : 0;
  // The separate test for 0 is needed because wcschr() also finds the terminating null of its
  // string.
  if (CurrentLine.size() < 2 || CurrentLine[0] != L'S' || !std::wcschr(L"01235789", t) || t == 0)
    ParseError(Format(LoadStr(SSRecordTypeExpected), {CurrentLine.substr(0, 2)}));
  Column = 3;
  // Types 2 and 8 carry a 3-byte address, 3 and 7 a 4-byte one, and the others 2 bytes.
  const int addressBytes = (t == L'2' || t == L'8') ? 3 : (t == L'3' || t == L'7') ? 4 : 2;
  const uint8_t count = ReadHexByte(0, 0xFF);
  // The count covers address, data and checksum, so it must be at least addressBytes + 1; this
  // also keeps dataCount from going negative. An S1 record with count 0x13 (19) holds 19 - 2 - 1 =
  // 16 data bytes.
  if (count < addressBytes + 1) ParseError(Format(LoadStr(SByteCountTooSmall), {count, addressBytes + 1}));
  uint8_t header[5] = {count, 0, 0, 0, 0};
  // Address bytes are right-aligned in header[1..4]. For a 2-byte address they go to header[3] and
  // header[4], and the zeros before them let one expression build the address for any width.
  for (int i = 0; i < addressBytes; ++i) header[1 + 4 - addressBytes + i] = ReadHexByte(0, 0xFF);
  const uint32_t address = static_cast<uint32_t>(header[1]) << 24 | static_cast<uint32_t>(header[2]) << 16 |
                           static_cast<uint32_t>(header[3]) << 8 | header[4];
  const int dataCount = count - addressBytes - 1;
  uint8_t data[255];
  if (!ReadHexBytesFast(data, dataCount))
    for (int i = 0; i < dataCount; ++i) data[i] = ReadHexByte(0, 0xFF);
  CheckChecksum(SRecordChecksum(header, 5, data, static_cast<size_t>(dataCount)));
  CheckEndOfLine();
  switch (t) {
    case L'0': Headers.emplace_back(data, data + dataCount); break;
    case L'1':
    case L'2':
    case L'3':
      WriteData(address, data, static_cast<size_t>(dataCount));
      ++DataRecordCount;
      break;
    case L'5':
      // In this type the address field holds the number of data records since the start or the
      // previous S5 record, so the counter restarts after a match.
      if (static_cast<int64_t>(address) != DataRecordCount) {
        Column = 1;
        ParseError(Format(LoadStr(SSRecordCountMismatch), {static_cast<int64_t>(address), DataRecordCount}));
      }
      DataRecordCount = 0;
      break;
    default: StartAddresses.push_back(address); break;
  }
}

void TXmSRecordsImporter::EndImport() {
  // After a completed import the list has at least one entry, 0 if the file named no start
  // address.
  if (StartAddresses.empty()) StartAddresses.push_back(0);
}

String TXmSRecordsImporter::GetFilter() { return LoadStr(SSRecordFilter); }
String TXmSRecordsImporter::GetFormatName() { return LoadStr(SSRecordName); }

// --- ETL extended ---------------------------------------------------------------
void TXmETLExtendedImporter::BeginImport() {
  for (auto& t : Texts) t.clear();
  Properties.clear();
}

void TXmETLExtendedImporter::ParseLine() {
  const wchar_t t = CurrentLine.size() >= 2 ? CurrentLine[1] : 0;
  if (CurrentLine.size() < 2 || CurrentLine[0] != L'X' || t < L'0' || t > L'9')
    ParseError(Format(LoadStr(SETLRecordTypeExpected), {CurrentLine.substr(0, 2)}));
  Column = 3;
  const int type = t - L'0';
  // Types 0 to 3 and 7 have a 3-byte address; for the rest the header bytes stay zero and the data
  // begins right after the count.
  const int addressBytes = (type <= 3 || type == 7) ? 3 : 0;
  // The count has 16 bits here, so a record can carry far more than 255 bytes; that is why the
  // data goes into a vector sized from it instead of a fixed array.
  const uint16_t count = ReadWord();
  if (count < addressBytes + 1) ParseError(Format(LoadStr(SByteCountTooSmall), {count, addressBytes + 1}));
  uint8_t header[5] = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0, 0, 0};
  for (int i = 0; i < addressBytes; ++i) header[2 + i] = ReadHexByte(0, 0xFF);
  const uint32_t address = static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 8 | header[4];
  std::vector<uint8_t> data(static_cast<size_t>(count - addressBytes - 1));
  for (auto& b : data) b = ReadHexByte(0, 0xFF);
  CheckChecksum(SRecordChecksum(header, 5, data.data(), data.size()));
  CheckEndOfLine();
  switch (type) {
    case 0:
    case 1:
    case 3:
      // The address is not used for these texts, and a later record of the same type replaces the
      // earlier text.
      Texts[type] = AnsiCodec().Decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      break;
    case 2: {
      TAddressProperties p;
      if (!data.empty()) {
        p.AccessRights = (data[0] & 0x80) ? TAccessRights::arReadOnly : TAccessRights::arWriteAndRead;
        // The low six bits hold three 2-bit colour levels, scaled by 85 to 0, 85, 170 or 255. For
        // 0x86 the top bit means read-only and i is 6: the lowest level is 2 (170), the next 1
        // (85), the last 0, giving 0x0055AA.
        const int i = data[0] & 0x3F;
        p.Color = static_cast<uint32_t>((i & 3) * 85) | static_cast<uint32_t>(((i >> 2) & 3) * 85) << 8 |
                  static_cast<uint32_t>(((i >> 4) & 3) * 85) << 16;
        // The comment runs from the second byte to the first zero byte, or to the end of the data
        // if there is none.
        const auto zero = std::find(data.begin() + 1, data.end(), 0);
        p.Comment = AnsiCodec().Decode(std::string_view(reinterpret_cast<const char*>(data.data()) + 1,
                                                        static_cast<size_t>(zero - data.begin() - 1)));
      }
      // A second record for the same address replaces the first.
      Properties[address] = p;
      break;
    }
    case 7: WriteData(address, data.data(), data.size()); break;
    // The remaining types are still checked for length and checksum, then ignored.
    default: break;
  }
}

// Finds only the exact address given in a record, not a range around it; an address without an
// entry counts as writable.
TAccessRights TXmETLExtendedImporter::GetAccessRights(uint32_t address) const {
  const auto it = Properties.find(address);
  return it == Properties.end() ? TAccessRights::arWriteAndRead : it->second.AccessRights;
}
uint32_t TXmETLExtendedImporter::GetColor(uint32_t address) const {
  const auto it = Properties.find(address);
  // Colours decoded from a property byte do not exceed 0xFFFFFF, so this default cannot be
  // confused with one of them.
  return it == Properties.end() ? 0x20000000 : it->second.Color;
}
String TXmETLExtendedImporter::GetAddressComment(uint32_t address) const {
  const auto it = Properties.find(address);
  return it == Properties.end() ? String() : it->second.Comment;
}

String TXmETLExtendedImporter::GetFilter() { return LoadStr(SETLFilter); }
String TXmETLExtendedImporter::GetFormatName() { return LoadStr(SETLName); }
