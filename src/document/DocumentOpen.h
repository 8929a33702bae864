#pragma once
// Opening documents on the system's sources, apart from any window: a file
// or a new untitled document, a disk image, a disk, the memory of a running
// process. Each opens and locks its source, makes the document over it
// (with the file opener its ReloadFromFile uses), records what it is and how
// it may be changed, and unlocks the source again. The caller keeps the
// document (the application's TDocumentList) and hands it to a window.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/Document.h"

// Opens files as lockable file streams, for TDocument::ReloadFromFile.
TSourceOpener FileSourceOpener();

// A new empty document titled by the next number of `untitledCount`, which
// counts the untitled documents made so far (one more from now on).
std::unique_ptr<TDocument> NewUntitledDocument(int& untitledCount);
// A file. A lock the file refuses is told to `lockErrors`, then raises the
// silent abort. A file the system will not let this program write is
// opened read-only, and its WriteRefusal says why. The file, and those the
// document switches to later, are opened through `openFile`.
std::unique_ptr<TDocument> OpenFileAsDocument(const String& fileName, bool readOnly,
                                              const TErrorMessageHandler& lockErrors,
                                              const TSourceOpener& openFile = FileSourceOpener());
// A file read in sectors of `sectorSize` bytes (ERangeError below 1, before
// the file is touched); otherwise as a file.
std::unique_ptr<TDocument> OpenDiskImageAsDocument(const String& fileName, bool readOnly, int32_t sectorSize,
                                                   const TErrorMessageHandler& lockErrors,
                                                   const TSourceOpener& openFile = FileSourceOpener());
// The memory of a running process, titled by its name and id; read-only
// when it refuses writing.
std::unique_ptr<TDocument> OpenProcessAsDocument(uint32_t processId, bool readOnly, const String& processName);
// A logical or physical disk by its device path, titled `caption` (the path
// when empty), in its own sector size. The caller has warned of writing.
std::unique_ptr<TDocument> OpenDiskAsDocument(const String& diskName, bool readOnly, const String& caption,
                                              const TErrorMessageHandler& lockErrors);

// ----- The open document of a file -----
// The first of the documents that shows the file (file and disk-image
// documents), whatever the spelling of its name (IsSameFile: names of
// missing files compare as full paths); nullptr for an empty name or none.
TDocument* FindDocumentByFileName(const std::vector<TDocument*>& documents, const String& fileName);
