#include "document/DocumentOpen.h"

#include "data/XmDriveStreams.h"
#include "data/XmFileIdentity.h"
#include "data/XmFileStreams.h"
#include "data/XmProcessMemory.h"
#include "document/DocumentStrings.h"

namespace {

// Locks the whole source for reading, as opening it does; a refused lock
// has been told by the handler and ends in the silent abort.
void LockToOpen(TLockableStream& stream, const TErrorMessageHandler& lockErrors) {
  if (stream.Lock(0, -1, false, 0, lockErrors) != lrGranted) {
    stream.Unlock();
    Abort();
  }
}

// The document over `source` (locked by the caller, or null for a source
// that needs no lock) with the given access. A source still alive is
// unlocked once on every way out; one whose layer could not be made has been
// freed with its lock (its file closed).
std::unique_ptr<TDocument> DocumentOver(std::unique_ptr<TStream> source, TLockableStream* locked, TDocumentKind kind,
                                        TEditAccess access, TSourceOpener openFile) {
  std::unique_ptr<TDocument> doc;
  try {
    doc = std::make_unique<TDocument>(std::move(openFile));
  } catch (...) {
    if (locked) locked->Unlock();
    throw;
  }
  doc->Kind = kind;
  doc->SourceStream = source.release();
  doc->AttachSource(access);
  if (locked) locked->Unlock();
  return doc;
}

}  // namespace

TSourceOpener FileSourceOpener() {
  return [](const String& fileName) { return std::make_unique<TLockableFileStream>(fileName); };
}

std::unique_ptr<TDocument> NewUntitledDocument(int& untitledCount) {
  auto doc = std::make_unique<TDocument>(FileSourceOpener());
  doc->Title = Format(LoadStr(SUntitled), {untitledCount + 1});
  ++untitledCount;
  return doc;
}

std::unique_ptr<TDocument> OpenFileAsDocument(const String& fileName, bool readOnly,
                                              const TErrorMessageHandler& lockErrors, const TSourceOpener& openFile) {
  // The system answers the opening of a folder with "Access is denied.",
  // which sends the user after permissions that are fine.
  const DWORD attributes = GetFileAttributesW(fileName.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw EFOpenError(Format(LoadStr(SFolderNotFile), {ExpandFileName(fileName)}));
  std::unique_ptr<TLockableStream> stream = openFile(fileName);
  LockToOpen(*stream, lockErrors);
  String refusal;
  if (!readOnly) {
    // Typing into a file that cannot be written would change nothing.
    refusal = stream->WriteRefusal();
    readOnly = !refusal.empty();
  }
  TLockableStream* locked = stream.get();
  std::unique_ptr<TDocument> doc =
      DocumentOver(std::move(stream), locked, dkFile, readOnly ? eaRead : eaRead | eaWrite | eaResize, openFile);
  doc->FileName = fileName;
  doc->WriteRefusal = refusal;
  return doc;
}

std::unique_ptr<TDocument> OpenDiskImageAsDocument(const String& fileName, bool readOnly, int32_t sectorSize,
                                                   const TErrorMessageHandler& lockErrors,
                                                   const TSourceOpener& openFile) {
  // Sectors divide the data: a size below 1 is no size.
  if (sectorSize < 1) throw ERangeError(LoadStr(SSectorSizeRange));
  std::unique_ptr<TDocument> doc = OpenFileAsDocument(fileName, readOnly, lockErrors, openFile);
  doc->Kind = dkDiskImage;
  doc->SectorSize = sectorSize;
  return doc;
}

std::unique_ptr<TDocument> OpenProcessAsDocument(uint32_t processId, bool readOnly, const String& processName) {
  std::unique_ptr<TForeignMemoryStream> stream;
  try {
    stream = std::make_unique<TForeignMemoryStream>(processId, readOnly ? 1 : 3);
  } catch (const Exception&) {
    // A process that refuses writing is opened read-only without a word;
    // one that refuses reading too raises here.
    stream = std::make_unique<TForeignMemoryStream>(processId, 1);
    readOnly = true;
  }
  // Its own handle keeps the process open: no lock.
  std::unique_ptr<TDocument> doc =
      DocumentOver(std::move(stream), nullptr, dkProcessMemory, readOnly ? eaRead : eaRead | eaWrite, FileSourceOpener());
  doc->Title = processName + L" (" + IntToStr(static_cast<int64_t>(processId)) + L")";
  return doc;
}

std::unique_ptr<TDocument> OpenDiskAsDocument(const String& diskName, bool readOnly, const String& caption,
                                              const TErrorMessageHandler& lockErrors) {
  auto stream = std::make_unique<TLockableDriveStream>(diskName);
  LockToOpen(*stream, lockErrors);
  TLockableStream* locked = stream.get();
  const auto sectorSize = static_cast<int32_t>(stream->GetSectorSize());
  std::unique_ptr<TDocument> doc =
      DocumentOver(std::move(stream), locked, dkDisk, readOnly ? eaRead : eaRead | eaWrite, FileSourceOpener());
  doc->SectorSize = sectorSize;
  doc->Title = caption.empty() ? diskName : caption;
  return doc;
}

TDocument* FindDocumentByFileName(const std::vector<TDocument*>& documents, const String& fileName) {
  if (fileName.empty()) return nullptr;
  // The sought file's identity is taken once, each document's as it comes.
  const auto id = GetFileIdentity(fileName);
  String fullName;
  for (TDocument* doc : documents) {
    if (!doc->IsFileBacked() || doc->FileName.empty()) continue;
    const auto docId = GetFileIdentity(doc->FileName);
    if (id && docId) {
      if (*id == *docId) return doc;
    } else if (!id && !docId) {
      // Files gone: their full names still tell.
      if (fullName.empty()) fullName = ExpandFileName(fileName);
      if (SameText(ExpandFileName(doc->FileName), fullName)) return doc;
    }
  }
  return nullptr;
}
