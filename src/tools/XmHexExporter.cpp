/*
 * Supplies what exporters share: text encoding, file creation and the frame around a run. TRun
 * takes the view's read lock, refuses unreadable data and opens the progress window; during the
 * run, ReadDocument fetches bytes, WriteString writes text and Update tells whether to go on. A
 * cancel in that window is kept in cancelled_ rather than raised, so it can still be read after
 * the run.
 */
#include "tools/XmHexExporter.h"

#include <algorithm>

#include "foundation/XmProgress.h"
#include "tools/ToolsStrings.h"
#include "tools/XmAnsiCodec.h"
#include "tools/XmToolFiles.h"

// The enumerators only: the namespace's TXmEncoding would clash with the
// data layer's in the next files of a unity batch.
using enum XmHexExporter::TXmEncoding;

// No address is published yet; generated documents then name none.
const wchar_t* const KovWebPage = L"";

String EncodingDisplayName(TXmExportEncoding e) {
  // Follows the order of the enumerators, which index it; a new encoding needs its string at the
  // same place.
  static const int ids[] = {SEncUTF8,       SEncUTF16LE,    SEncUTF16BE, SEncUTF8BOM,
                            SEncUTF16LEBOM, SEncUTF16BEBOM, SEncASCII,   SEncAnsi};
  return e <= ecAnsi ? LoadStr(ids[e]) : String();
}

std::vector<uint8_t> GetBOM(TXmExportEncoding e) {
  switch (e) {
    case ecUTF8_BOM: return {0xEF, 0xBB, 0xBF};
    case ecUTF16LE_BOM: return {0xFF, 0xFE};
    case ecUTF16BE_BOM: return {0xFE, 0xFF};
    default: return {};
  }
}

bool HasBOM(TXmExportEncoding e) { return e == ecUTF8_BOM || e == ecUTF16LE_BOM || e == ecUTF16BE_BOM; }

std::string EncodeText(std::wstring_view s, TXmExportEncoding e) {
  std::string r;
  EncodeTextTo(s, e, r);
  return r;
}

void EncodeTextTo(std::wstring_view s, TXmExportEncoding e, std::string& r) {
  r.clear();
  switch (e) {
    case ecUTF8:
    case ecUTF8_BOM: {
      // Pure ASCII has the same bytes in UTF-8, so it skips the conversion and shares the plain
      // loop below.
      bool ascii = true;
      for (wchar_t c : s) ascii &= c < 0x80;
      if (!ascii) {
        r = StringToUtf8(s);
        return;
      }
      [[fallthrough]];
    }
    case ecASCII:
      r.resize(s.size());
      for (size_t i = 0; i < s.size(); ++i) r[i] = s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
      return;
    case ecUTF16LE:
    case ecUTF16LE_BOM:
    case ecUTF16BE:
    case ecUTF16BE_BOM: {
      const bool le = e == ecUTF16LE || e == ecUTF16LE_BOM;
      r.resize(s.size() * 2);
      for (size_t i = 0; i < s.size(); ++i) {
        const auto u = static_cast<uint16_t>(s[i]);
        // U+20AC becomes AC 20 in little endian and 20 AC in big endian.
        r[2 * i + (le ? 0 : 1)] = static_cast<char>(u & 0xFF);
        r[2 * i + (le ? 1 : 0)] = static_cast<char>(u >> 8);
      }
      return;
    }
    case ecAnsi: r = AnsiCodec().Encode(s); return;
  }
}

int32_t WriteString(TStream* stream, std::wstring_view s, TXmExportEncoding e) {
  // One buffer for all writes: exports write large blocks many times.
  thread_local std::string bytes;
  EncodeTextTo(s, e, bytes);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return static_cast<int32_t>(bytes.size());
}

// --- Base -------------------------------------------------------------------
void TXmCustomHexExporter::SetFileEncoding(TXmExportEncoding value) {
  // The range test comes first, so EncodingBit never shifts by a value outside the enumeration.
  if (value > ecAnsi || !(SupportedEncodings() & EncodingBit(value)))
    throw EHexExporterError(LoadStr(SEncodingNotSupported), {EncodingDisplayName(value), GetFormatName()});
  FileEncoding = value;
}

void TXmCustomHexExporter::ExportToFile(const String& fileName) {
  std::unique_ptr<TStream> file = CreateToolFile(fileName);
  try {
    ExportToStream(file.get(), FileEncoding, HasBOM(FileEncoding));
    file.reset();
  } catch (...) {
    // The stream must be closed before its file is deleted. Only an exception leads here: a run
    // that returns after a cancel leaves the file, and Cancelled() tells the caller.
    file.reset();
    DeleteToolFile(fileName);
    throw;
  }
}

TXmCustomHexExporter::TRun::TRun(TXmCustomHexExporter* exporter, int64_t progressMin, int64_t progressMax)
    : exporter_(exporter) {
  exporter_->cancelled_ = false;
  TExportHexView* view = exporter_->HexEdit;
  locked_ = true;
  if (!view->LockAll(false)) {
    // A constructor that throws gets no destructor call, so the lock is released by hand here and
    // in the handler below. A refused LockAll is paired with Unlock too.
    view->Unlock();
    Abort();
  }
  try {
    // Both ends are inclusive: 0 to 15 is 16 bytes. An empty range has its end one below its start
    // and skips the check.
    const int64_t count = exporter_->EndOffset - exporter_->StartOffset + 1;
    if (count > 0 && !view->UnreadableSections(exporter_->StartOffset, count).empty())
      throw EHexExporterError(LoadStr(SExportUndefinedData));
  } catch (...) {
    view->Unlock();
    throw;
  }
  InitProgress(LoadStr(SExporting), String(), progressMin, progressMax, true);
  progressOpen_ = true;
}

TXmCustomHexExporter::TRun::~TRun() {
  CloseProgress();
  if (locked_) exporter_->HexEdit->Unlock();
}

void TXmCustomHexExporter::TRun::CloseProgress() {
  // The :: picks the global function; without it the method would call itself. Clearing the flag
  // lets the destructor follow an explicit call without closing twice.
  if (progressOpen_) ::CloseProgress();
  progressOpen_ = false;
}

bool TXmCustomHexExporter::TRun::Update(int64_t position) {
  if (UpdateProgress(LoadStr(SExporting), String(), position, true) == prCancelled) {
    exporter_->cancelled_ = true;
    return false;
  }
  return true;
}

void TXmCustomHexExporter::ReadDocument(int64_t offset, uint8_t* buffer, int32_t count) {
  TStream* s = HexEdit->Stream();
  // Seeks on each call, so blocks may be read in any order.
  s->SetPosition(offset);
  s->ReadBuffer(buffer, count);
}
