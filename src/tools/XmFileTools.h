#pragma once
// The file tools: splitting a file into numbered parts, concatenating files
// into one, and wiping files (overwritten, truncated, renamed at random and
// deleted). They work on files through TToolFileSystem, so their rules are
// tested on files in memory and the dialogs run them on the real ones.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Classes.h"

KOV_DECLARE_EXCEPTION(EFileSplitError, Exception);
KOV_DECLARE_EXCEPTION(EFileConcatError, Exception);
KOV_DECLARE_EXCEPTION(EFileWipeError, Exception);

class TToolFileSystem {
 public:
  virtual ~TToolFileSystem() = default;
  // An existing file (not a folder).
  virtual bool FileExists(const String& name) = 0;
  virtual bool FolderExists(const String& folder) = 0;
  // Both names reach one file, whatever the spelling (letter case, relative
  // or short names, hard links); names of missing files compare as full
  // names.
  virtual bool SameFile(const String& a, const String& b) = 0;
  // A name the system accepts as it is (no character a file name may not hold).
  virtual bool IsValidFileName(const String& name) = 0;
  // For reading; others may not write unless shareWrite (EFOpenError).
  virtual std::unique_ptr<TStream> OpenRead(const String& name, bool shareWrite) = 0;
  // For reading and writing; others may not write (EFOpenError).
  virtual std::unique_ptr<TStream> OpenReadWrite(const String& name) = 0;
  // Creates or replaces; others may not write (EFCreateError).
  virtual std::unique_ptr<TStream> Create(const String& name) = 0;
  // Raise EInOutError-like errors naming the file when they fail.
  virtual void Rename(const String& from, const String& to) = 0;
  virtual void Delete(const String& name) = 0;
};

// Whether the file is one of the listed ones (open documents' files).
bool IsOneOfFiles(TToolFileSystem& fs, const String& name, const std::vector<String>& files);
// Opens a file for reading with writing denied to others, or with nothing
// denied when a document holds it (it may have it open for writing).
std::unique_ptr<TStream> OpenSourceFile(TToolFileSystem& fs, const String& name,
                                        const std::vector<String>& openDocumentFiles);

// ---------------------------------------------------------------------------
// Split

// The size presets of the split dialog; entry 0 is "Custom".
constexpr int SplitPresetCount = 7;
extern const int64_t SplitPresetBytes[SplitPresetCount];
// Units: bytes, KiB, MiB, GiB.
constexpr int SplitUnitCount = 4;

// The number and unit a preset shows: divided by 1024 while it stays a whole
// number of at least 1, at most to the last unit (1474560: 1440 KiB).
void SplitPresetToNumber(int64_t bytes, int64_t& number, int& unit);
// number × 1024^unit (0 for a number of 0 or less, which the split refuses);
// EFileSplitError beyond the largest file size.
int64_t SplitPartSize(int64_t number, int unit);
// The parts of a file: size / part size, rounded up.
int64_t SplitPartCount(int64_t fileSize, int64_t partSize);
// The digits of the part numbers: the digits of parts + 1 (1..8 parts: one,
// 9..98: two, ...).
int SplitDigits(int64_t parts);
// The base name without its extension, the number with leading zeros to
// `digits`, then the extension: part.bin, 12 -> part12.bin.
String SplitPartName(const String& baseName, int64_t number, int digits);

enum class TOverwriteAnswer { Yes, No, Cancel, YesToAll };

class TSplitQuestions {
 public:
  virtual ~TSplitQuestions() = default;
  // Asks for the name of part `number` with `name` proposed; false when the
  // user cancelled.
  virtual bool AskPartName(int64_t number, String& name) = 0;
  virtual TOverwriteAnswer AskOverwrite(const String& name) = 0;
};

struct TSplitJob {
  String FileName;
  String BaseName;
  int64_t PartSize = 0;
  bool PromptForName = false;
  std::vector<String> OpenDocumentFiles;
};

// The checks before anything is opened: the file exists, the parts' folder
// exists, the base name is a valid name, the part size is above 0.
void CheckSplitJob(TToolFileSystem& fs, const TSplitJob& job);
// Writes every part, each from where the one before ended, with the
// progress window ("Splitting..."). False when the user ended it at a
// question (the parts written so far stay); a cancel in the progress window
// raises the silent abort. A part is never the file being split, a file
// open as a document or a part written before in this run: such a name is
// refused before it is created.
bool SplitFile(TToolFileSystem& fs, const TSplitJob& job, TSplitQuestions& questions);

// ---------------------------------------------------------------------------
// Concatenate

struct TConcatJob {
  String OutputFileName;
  std::vector<String> Files;
  std::vector<String> OpenDocumentFiles;
};

// Joins the files in list order into the output, which is sized once before
// copying ("Concatenating..."). Asks through confirmOverwrite when the
// output exists (false: nothing done, returns false). The output is never
// one of the files nor a file open as a document: refused before anything
// is created. A cancel raises the silent abort.
bool ConcatenateFiles(TToolFileSystem& fs, const TConcatJob& job,
                      const std::function<bool(const String& output)>& confirmOverwrite);

// ---------------------------------------------------------------------------
// Wipe

// Overwrites first..last of a stream with every pass; onProgress gets the
// bytes written over all passes so far and stops the fill by raising.
using TWipeFill = std::function<void(TStream* stream, int64_t first, int64_t last,
                                     const std::function<void(int64_t written)>& onProgress)>;

// The progress range of a wipe: the sum of the files' sizes × passes.
int64_t WipeTotal(TToolFileSystem& fs, const std::vector<String>& files, int passCount);
// A random name of the same length in the same folder that no file has,
// from letters and digits, and the file moved there. Gives up after a
// bounded number of tries (every name of that length taken) with an error
// naming the file.
String RandomRename(TToolFileSystem& fs, const String& fileName);
constexpr int RandomRenameAttempts = 1000;
// Wipes the files one after another ("Securely deleting..."): every pass
// over the whole file, truncated, renamed at random and deleted; wiped(name)
// after each. A cancel raises the silent abort: the file being overwritten
// stays under its name, the ones before are gone.
void WipeFiles(TToolFileSystem& fs, const std::vector<String>& files, int passCount, const TWipeFill& fill,
               const std::function<void(const String& fileName)>& wiped);
