#pragma once
// Writing documents to files for the main window's Save, Save as and Save
// selection: what a name would write over, the backup before a file is saved
// in place, and writing data to a new file so that a cancel or a failure
// leaves no half-written file and loses no old one.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "data/XmStreams.h"
#include "document/Document.h"
#include "rtl/SysUtils.h"

KOV_DECLARE_EXCEPTION(EDocumentFileError, Exception);
// Save as wrote every byte, and the document could not be switched to the
// new file: no failed save, and not to be told as one.
KOV_DECLARE_EXCEPTION(EDocumentNotSwitched, Exception);

// What saving a document under a name would overwrite.
enum class TSaveAsTarget : uint8_t {
  NewFile,        // a file no document shows (or no file yet)
  OwnFile,        // the document's own file: the same as Save
  OtherDocument,  // the file of another open document: refused
};
TSaveAsTarget ClassifySaveAsTarget(TDocument* doc, const String& fileName,
                                   const std::vector<TDocument*>& documents);

// The bytes a copy could not read from its source and wrote as zeros: how
// many, and the stream offset of the first of them (-1 for none).
struct TUnreadBytes {
  int64_t Count = 0;
  int64_t First = -1;
};

// Copies `count` bytes of the stream from `start` into the file under the
// progress window (`caption`, positions from `progressBase`); bytes the
// stream cannot read are zeros in the file, and the answer counts them. The
// bytes go to a temporary file beside the target, which replaces the
// target only when all was written; a cancel (the silent abort), a refused
// lock or a failure deletes it and leaves an existing target as it was. A
// size the file system refuses is told with the file and the size
// (EDocumentFileError).
TUnreadBytes WriteStreamToNewFile(TLockableStream* stream, int64_t start, int64_t count, const String& fileName,
                                  const String& caption, int64_t progressBase);

// The main window's Save: disk and process documents after the warning that
// there is no backup (No saves nothing), named files after their backup,
// untitled documents under the name `askFileName` gives (empty: cancelled,
// nothing saved). True when a named file was written, for the recent lists.
bool SaveToOriginOrAskName(TDocument* doc, bool makeBackupFiles, const std::vector<TDocument*>& documents,
                           const std::function<String(TDocument*)>& askFileName);
// Save as: the document's own file (by identity) is saved as by Save; the
// file of another open document is refused (EDocumentFileError); any other
// name gets a new file.
void SaveDocumentAs(TDocument* doc, const String& fileName, bool makeBackupFiles,
                    const std::vector<TDocument*>& documents);

// Save as to a file no document shows: writes the document's data there and
// switches the document to it (TDocument::ReloadFromFile: a disk or a
// process's memory becomes a document of that file). The old file, disk or
// process stays as it is. A switch that fails once everything is written
// raises EDocumentNotSwitched, the document left as it was. Bytes of a disk,
// a disk image or a file that could not be read and were written as zeros
// are told in a warning once the save is done (a process's memory, mostly
// without memory behind it, is not).
void SaveDocumentToNewFile(TDocument* doc, const String& fileName);
// Save selection: the selected bytes (the selection of the window that shows
// the document) into a file no open document shows (EDocumentFileError for
// one that does); unread bytes are told as by Save as.
void SaveSelectionToFile(TDocument* doc, TByteRange selection, const String& fileName,
                         const std::vector<TDocument*>& documents);

// The copy of a named file made before it is saved in place (its name with
// ".bak" added), while the document's lock on the file is held. Asks whether
// to save anyway when the copy is refused, cancelled or fails; No ends in
// the silent abort.
void MakeBackupFile(TDocument* doc, bool makeBackupFiles);
// MakeBackupFile as the backup a document's save makes first.
class TBackupFile : public TDocumentBackup {
 public:
  explicit TBackupFile(bool makeBackupFiles) : makeBackupFiles_(makeBackupFiles) {}
  void Make(TDocument& document) override { MakeBackupFile(&document, makeBackupFiles_); }

 private:
  bool makeBackupFiles_;
};
String BackupFileName(const String& fileName);
// Copies the file open through `source` (read access; its position is kept)
// to `target` with its times, under the progress window, sparse where the
// source is. Cancelled or failed, it leaves no target.
void CopyOpenFile(HANDLE source, const String& target);
// The owner, group and access lists of one file onto another, when the
// process may read them; a file system without them is no failure.
void CopyFileSecurity(const String& source, const String& target);
