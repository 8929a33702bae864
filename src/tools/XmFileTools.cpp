/*
 * Splits a file into numbered parts, joins files into one, and overwrites and deletes files, all
 * through TToolFileSystem. Split and join read through OpenSourceFile and check a target name
 * against the sources and the open documents before creating it. In both, a running byte count,
 * done, is the offset where the next copy starts and the base of the progress shown; in a wipe it
 * counts the bytes of all passes. A cancel in the progress window leaves by Abort, which unwinds
 * through the open streams.
 */
#include "tools/XmFileTools.h"

#include <chrono>
#include <random>

#include "data/XmStreams.h"
#include "foundation/XmProgress.h"
#include "foundation/XmSystem.h"
#include "tools/ToolsDialogsStrings.h"

// Empty entries are skipped, so a document without a file name matches nothing and SameFile never
// gets an empty f.
bool IsOneOfFiles(TToolFileSystem& fs, const String& name, const std::vector<String>& files) {
  for (const String& f : files)
    if (!f.empty() && fs.SameFile(name, f)) return true;
  return false;
}

std::unique_ptr<TStream> OpenSourceFile(TToolFileSystem& fs, const String& name,
                                        const std::vector<String>& openDocumentFiles) {
  try {
    // Denying writes is tried first, even for a document's file. Sharing is the fallback for
    // listed files only; for others the first error passes on.
    return fs.OpenRead(name, false);
  } catch (const EFOpenError&) {
    if (!IsOneOfFiles(fs, name, openDocumentFiles)) throw;
  }
  return fs.OpenRead(name, true);
}

namespace {

// The progress callback of a copy: Done + copied under the caption; a
// cancel ends the run with the silent abort.
std::function<void(int64_t)> CopyProgress(const String& caption, const int64_t& done) {
  // Both references must outlive the callback. The caller adds to done only after the copy
  // returns, so done + copied is the position in the whole job.
  return [&caption, &done](int64_t copied) {
    if (UpdateProgress(caption, String(), done + copied, true) == prCancelled) Abort();
  };
}

}  // namespace

// ---------------------------------------------------------------------------
// Split

const int64_t SplitPresetBytes[SplitPresetCount] = {0, 1228800, 1474560, 104857600, 209715200, 681574400, 734003200};

void SplitPresetToNumber(int64_t bytes, int64_t& number, int& unit) {
  number = bytes;
  unit = 0;
  // 104857600 becomes 102400, then 100 with unit 2, where the division stops. The test for 1024 or
  // more also keeps 0 at unit 0, as 0 % 1024 is 0.
  while (unit < SplitUnitCount - 1 && number >= 1024 && number % 1024 == 0) {
    number /= 1024;
    ++unit;
  }
}

int64_t SplitPartSize(int64_t number, int unit) {
  if (number <= 0) return 0;
  int64_t size = number;
  for (int i = 0; i < unit; ++i) {
    // Tested before multiplying, since signed overflow is undefined and could not be detected
    // afterwards.
    if (size > INT64_MAX / 1024) throw EFileSplitError(LoadStr(SSplitSizeTooLarge));
    size *= 1024;
  }
  return size;
}

int64_t SplitPartCount(int64_t fileSize, int64_t partSize) {
  // Rounds up without adding partSize to fileSize, which could overflow: 10 bytes in parts of 4
  // give 9 / 4 + 1 = 3, and 8 bytes give 2. partSize must not be 0; CheckSplitJob sees to that.
  return fileSize <= 0 ? 0 : (fileSize - 1) / partSize + 1;
}

int SplitDigits(int64_t parts) {
  int digits = 1;
  for (int64_t n = parts + 1; n >= 10; n /= 10) ++digits;
  return digits;
}

String SplitPartName(const String& baseName, int64_t number, int digits) {
  // The extension is the name part's: a dot in a folder name is no extension.
  const size_t nameStart = ExtractFolderPart(baseName).size();
  size_t dot = baseName.rfind(L'.');
  // For a.b\part the last dot is at 1, before the name's start at 4, so the number goes at the
  // end.
  if (dot == String::npos || dot < nameStart) dot = baseName.size();
  String n = IntToStr(number);
  if (static_cast<int>(n.size()) < digits) n.insert(0, static_cast<size_t>(digits) - n.size(), L'0');
  return baseName.substr(0, dot) + n + baseName.substr(dot);
}

void CheckSplitJob(TToolFileSystem& fs, const TSplitJob& job) {
  if (!fs.FileExists(job.FileName)) throw EFileSplitError(Format(LoadStr(SSplitFileMissing), {job.FileName}));
  const String folder = ExtractFolderPart(job.BaseName);
  // An empty folder part is accepted: the base name then has no folder to look for.
  if (!folder.empty() && !fs.FolderExists(folder)) throw EFileSplitError(LoadStr(SSplitPathInvalid));
  if (ExtractNamePart(job.BaseName, false).empty() || !fs.IsValidFileName(job.BaseName))
    throw EFileSplitError(LoadStr(SSplitPrefixInvalid));
  if (job.PartSize <= 0) throw EFileSplitError(LoadStr(SSplitSizeZero));
}

namespace {

// A part may not overwrite what the split reads, a document's file or a
// part written before.
void CheckPartName(TToolFileSystem& fs, const TSplitJob& job, const String& name, const std::vector<String>& written) {
  if (fs.SameFile(name, job.FileName)) throw EFileSplitError(Format(LoadStr(SSplitPartIsSource), {name}));
  if (IsOneOfFiles(fs, name, job.OpenDocumentFiles)) throw EFileSplitError(Format(LoadStr(SFileIsOpen), {name}));
  for (size_t i = 0; i < written.size(); ++i)
    if (fs.SameFile(name, written[i]))
      throw EFileSplitError(Format(LoadStr(SSplitPartWrittenBefore), {name, static_cast<int64_t>(i + 1)}));
}

}  // namespace

bool SplitFile(TToolFileSystem& fs, const TSplitJob& job, TSplitQuestions& questions) {
  CheckSplitJob(fs, job);
  std::unique_ptr<TStream> source = OpenSourceFile(fs, job.FileName, job.OpenDocumentFiles);
  const int64_t size = source->GetSize();
  const int64_t parts = SplitPartCount(size, job.PartSize);
  const int digits = SplitDigits(parts);
  std::vector<String> written;
  // Numbered names are all known now: each is checked before any is created.
  if (!job.PromptForName)
    for (int64_t i = 1; i <= parts; ++i) CheckPartName(fs, job, SplitPartName(job.BaseName, i, digits), written);

  const String caption = LoadStr(SSplitting);
  TProgressRun progress(caption, String(), 0, size, true);
  int64_t done = 0;
  bool yesToAll = false;
  for (int64_t i = 1; i <= parts; ++i) {
    String name = SplitPartName(job.BaseName, i, digits);
    if (job.PromptForName && !questions.AskPartName(i, name)) return false;
    for (;;) {
      // Repeated for every name, because the user may have typed it and earlier parts now exist.
      // It comes before the overwrite question, so a refused name is never asked about.
      CheckPartName(fs, job, name, written);
      if (yesToAll || !fs.FileExists(name)) break;
      const TOverwriteAnswer answer = questions.AskOverwrite(name);
      if (answer == TOverwriteAnswer::Cancel) return false;
      if (answer == TOverwriteAnswer::YesToAll) yesToAll = true;
      // Yes and YesToAll both leave the loop. No asks for another name, which goes through all the
      // checks again.
      if (answer != TOverwriteAnswer::No) break;
      // Another name for the same part: its data must land somewhere.
      if (!questions.AskPartName(i, name)) return false;
    }
    std::unique_ptr<TStream> part = fs.Create(name);
    written.push_back(name);
    // The last part takes what is left: 10 bytes in parts of 4 give 4, 4 and 2.
    const int64_t count = std::min(job.PartSize, size - done);
    done += CopyStreamRange(source.get(), done, part.get(), 0, count, CopyProgress(caption, done));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Concatenate

bool ConcatenateFiles(TToolFileSystem& fs, const TConcatJob& job,
                      const std::function<bool(const String& output)>& confirmOverwrite) {
  const String& output = job.OutputFileName;
  if (fs.FileExists(output) && !(confirmOverwrite && confirmOverwrite(output))) return false;
  for (const String& f : job.Files)
    if (fs.SameFile(f, output)) throw EFileConcatError(Format(LoadStr(SConcatOutputInList), {f}));
  if (IsOneOfFiles(fs, output, job.OpenDocumentFiles)) throw EFileConcatError(Format(LoadStr(SFileIsOpen), {output}));
  int64_t total = 0;
  // Opening every input before the output is created means a missing one fails while an existing
  // output is still untouched. Each stream closes again at the end of its statement.
  for (const String& f : job.Files) total += OpenSourceFile(fs, f, job.OpenDocumentFiles)->GetSize();

  std::unique_ptr<TStream> out = fs.Create(output);
  out->SetSize(total);
  const String caption = LoadStr(SConcatenating);
  TProgressRun progress(caption, String(), 0, total, true);
  int64_t done = 0;
  for (const String& f : job.Files) {
    std::unique_ptr<TStream> in = OpenSourceFile(fs, f, job.OpenDocumentFiles);
    const int64_t size = in->GetSize();
    // A count of 0 would copy the whole source: an empty file adds nothing.
    if (size > 0) done += CopyStreamRange(in.get(), 0, out.get(), done, size, CopyProgress(caption, done));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Wipe

int64_t WipeTotal(TToolFileSystem& fs, const std::vector<String>& files, int passCount) {
  int64_t total = 0;
  for (const String& f : files) {
    const int64_t size = fs.OpenRead(f, false)->GetSize();
    // Saturates: the value only scales the progress bar.
    total = size > (INT64_MAX - total) / std::max(passCount, 1) ? INT64_MAX : total + size * passCount;
  }
  return total;
}

String RandomRename(TToolFileSystem& fs, const String& fileName) {
  static const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> pick(0, 61);
  const String folder = ExtractFolderPart(fileName);
  // The length covers the extension too, so the dot is replaced like any other character.
  const size_t length = fileName.size() - folder.size();
  for (int attempt = 0; attempt < RandomRenameAttempts; ++attempt) {
    String name(length, L' ');
    for (wchar_t& c : name) c = alphabet[pick(random)];
    const String candidate = folder + name;
    // A folder of that name blocks the rename as well, so both kinds are checked.
    if (fs.FileExists(candidate) || fs.FolderExists(candidate)) continue;
    fs.Rename(fileName, candidate);
    return candidate;
  }
  throw EFileWipeError(Format(LoadStr(SWipeNoFreeName), {fileName}));
}

void WipeFiles(TToolFileSystem& fs, const std::vector<String>& files, int passCount, const TWipeFill& fill,
               const std::function<void(const String& fileName)>& wiped) {
  const String caption = LoadStr(SSecurelyDeleting);
  // Opens every file for reading first, so one that cannot be opened stops the job before anything
  // is overwritten.
  const int64_t total = WipeTotal(fs, files, passCount);
  TProgressRun progress(caption, String(), 0, total, true);
  int64_t done = 0;
  for (const String& f : files) {
    {
      std::unique_ptr<TStream> file = fs.OpenReadWrite(f);
      const int64_t size = file->GetSize();
      // The last offset is inclusive, hence size - 1; an empty file gives the range 0 to -1.
      fill(file.get(), 0, size - 1, [&](int64_t written) {
        if (UpdateProgress(caption, String(), done + written, true) == prCancelled) Abort();
      });
      // The fill reports bytes over all passes, so done advances by the same measure.
      done += size * passCount;
      file->SetSize(0);
    }
    fs.Delete(RandomRename(fs, f));
    if (wiped) wiped(f);
  }
}
