// Split, concatenate and wipe on files in memory: names, presets, every
// byte in exactly one part, the overwrite answers, outputs refused by file
// identity, cancels, and the wipe's renaming.
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "ToolsTestSupport.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/XmFileTools.h"

using namespace toolstest;

namespace {

// Scripted answers of the split's questions.
class TAnswers : public TSplitQuestions {
 public:
  // Records the part number and the suggested name before replacing the name with the next
  // scripted one. When the script has run out it answers like a user who cancels.
  bool AskPartName(int64_t number, String& name) override {
    NameQuestions.push_back({number, name});
    if (Names.empty()) return false;
    name = Names.front();
    Names.erase(Names.begin());
    return true;
  }
  // An unscripted question is answered with Cancel, so a split that asks more often than expected
  // ends and returns false instead of going on.
  TOverwriteAnswer AskOverwrite(const String& name) override {
    OverwriteQuestions.push_back(name);
    if (Overwrite.empty()) return TOverwriteAnswer::Cancel;
    TOverwriteAnswer a = Overwrite.front();
    Overwrite.erase(Overwrite.begin());
    return a;
  }
  std::vector<String> Names;
  std::vector<TOverwriteAnswer> Overwrite;
  std::vector<std::pair<int64_t, String>> NameQuestions;
  std::vector<String> OverwriteQuestions;
};

// A source in one folder and a job that writes its parts to another. The answers start empty, so a
// test that expects no questions needs no setup: any question would cancel the split.
struct TSplitFixture {
  TSplitFixture(const std::string& source, int64_t partSize) : Source(source) {
    Fs.AddFolder(L"C:\\out");
    Fs.AddFolder(L"C:\\in");
    Fs.Add(L"C:\\in\\source.bin", source);
    Job.FileName = L"C:\\in\\source.bin";
    Job.BaseName = L"C:\\out\\part.bin";
    Job.PartSize = partSize;
  }
  // Joins the named files in the given order, for comparison with the source.
  std::string Parts(std::initializer_list<const wchar_t*> names) {
    std::string s;
    for (const wchar_t* n : names) s += Fs.Bytes(n);
    return s;
  }
  std::string Source;
  TMemoryFileSystem Fs;
  TSplitJob Job;
  TAnswers Answers;
};

}  // namespace

// The expected width is the number of digits in the part count plus one: 8 parts need 1 digit, 9
// need 2 and 99 need 3. INT64_MAX - 1 is the largest count for which that sum does not overflow.
TEST(Split, PartNamesAndTheirDigits) {
  struct TCase {
    int64_t parts;
    int digits;
  };
  for (const TCase c : {TCase{0, 1}, TCase{1, 1}, TCase{8, 1}, TCase{9, 2}, TCase{98, 2}, TCase{99, 3}, TCase{998, 3},
                        TCase{999, 4}, TCase{INT64_MAX - 1, 19}})
    EXPECT_EQ(SplitDigits(c.parts), c.digits) << c.parts;
  const int d = SplitDigits(12);
  EXPECT_EQ(SplitPartName(L"C:\\out\\part.bin", 1, d), L"C:\\out\\part01.bin");
  EXPECT_EQ(SplitPartName(L"C:\\out\\part.bin", 12, d), L"C:\\out\\part12.bin");
  // The dot in the folder name is not an extension, so the number goes to the end. With several
  // dots in the file name it goes before the last one.
  EXPECT_EQ(SplitPartName(L"C:\\a.dir\\part", 3, 1), L"C:\\a.dir\\part3");
  EXPECT_EQ(SplitPartName(L"C:\\out\\x.tar.gz", 7, 2), L"C:\\out\\x.tar07.gz");
  // The width is a minimum. A longer number is written in full, as cutting it would make two parts
  // share a name.
  EXPECT_EQ(SplitPartName(L"C:\\out\\x", 123, 2), L"C:\\out\\x123");
}

// A size is shown in the largest unit that divides it without a remainder, with units 0 to 3
// standing for powers of 1024. 1474560 is 1440 * 1024 and not a whole number of the next unit, so
// it stays in unit 1, while 1025 stays in bytes.
TEST(Split, PresetsShowTheirNumberAndUnit) {
  struct TCase {
    int64_t bytes, number;
    int unit;
  };
  for (const TCase c : {TCase{1228800, 1200, 1}, TCase{1474560, 1440, 1}, TCase{104857600, 100, 2},
                        TCase{209715200, 200, 2}, TCase{681574400, 650, 2}, TCase{734003200, 700, 2},
                        TCase{1023, 1023, 0}, TCase{1025, 1025, 0}, TCase{int64_t(1) << 50, 1048576, 3}}) {
    int64_t number;
    int unit;
    SplitPresetToNumber(c.bytes, number, unit);
    EXPECT_EQ(number, c.number) << c.bytes;
    EXPECT_EQ(unit, c.unit) << c.bytes;
  }
  EXPECT_EQ(SplitPresetBytes[2], 1474560);
  EXPECT_EQ(SplitPartSize(5, 3), int64_t(5) << 30);
  EXPECT_EQ(SplitPartSize(1440, 1), 1474560);
  EXPECT_EQ(SplitPartSize(0, 1), 0);  // refused by the split with its message
  // INT64_MAX / 1024 + 1 is 2^53, and times 1024 that is 2^63, just past the largest value. The
  // product must be refused, not wrapped to a negative size.
  EXPECT_THROW(SplitPartSize(INT64_MAX / 1024 + 1, 1), EFileSplitError);
  EXPECT_EQ(SplitPartCount(0, 10), 0);
  EXPECT_EQ(SplitPartCount(20, 10), 2);
  // A remainder needs a part of its own: 21 bytes in tens make 10, 10 and 1.
  EXPECT_EQ(SplitPartCount(21, 10), 3);
}

// The cases cover an exact division, a remainder, a last part of a single byte, nine parts that
// need two-digit names, and an empty source, which succeeds without making any part.
TEST(Split, EverySourceByteLandsInExactlyOnePart) {
  struct TCase {
    size_t size;
    int64_t partSize;
    std::vector<const wchar_t*> parts;
  };
  const TCase cases[] = {
      {2000, 1000, {L"C:\\out\\part1.bin", L"C:\\out\\part2.bin"}},
      {2500, 1000, {L"C:\\out\\part1.bin", L"C:\\out\\part2.bin", L"C:\\out\\part3.bin"}},
      {300000, 299999, {L"C:\\out\\part1.bin", L"C:\\out\\part2.bin"}},
      {9, 1,
       {L"C:\\out\\part01.bin", L"C:\\out\\part02.bin", L"C:\\out\\part03.bin", L"C:\\out\\part04.bin",
        L"C:\\out\\part05.bin", L"C:\\out\\part06.bin", L"C:\\out\\part07.bin", L"C:\\out\\part08.bin",
        L"C:\\out\\part09.bin"}},
      {0, 10, {}},
  };
  for (const TCase& c : cases) {
    TSplitFixture f(Pattern(c.size), c.partSize);
    TScriptedProgress progress;
    TProgressScope scope(&progress);
    ASSERT_TRUE(SplitFile(f.Fs, f.Job, f.Answers)) << c.size;
    std::string joined;
    for (const wchar_t* p : c.parts) {
      ASSERT_TRUE(f.Fs.Has(p)) << StringToUtf8(p);
      EXPECT_LE(static_cast<int64_t>(f.Fs.Bytes(p).size()), c.partSize);
      joined += f.Fs.Bytes(p);
    }
    EXPECT_EQ(joined, f.Source);
    // The source plus the expected parts and nothing else, so stray or empty extra files are
    // caught.
    EXPECT_EQ(f.Fs.FileCount(), 1 + c.parts.size());
    EXPECT_EQ(progress.Caption, L"Splitting...");
    EXPECT_EQ(progress.Max, static_cast<int64_t>(c.size));
    EXPECT_EQ(progress.Closes, 1);
  }
}

// A No concerns only the name. The same part is asked about again with the refused name as the
// suggestion, and the numbering of later parts does not shift.
TEST(Split, NoToOverwritingAsksAnotherNameForTheSamePart) {
  TSplitFixture f(Pattern(2500), 1000);
  f.Fs.Add(L"C:\\out\\part2.bin", "keep me");
  f.Answers.Overwrite = {TOverwriteAnswer::No};
  f.Answers.Names = {L"C:\\out\\other.bin"};
  ASSERT_TRUE(SplitFile(f.Fs, f.Job, f.Answers));
  EXPECT_EQ(f.Answers.OverwriteQuestions, std::vector<String>{L"C:\\out\\part2.bin"});
  ASSERT_EQ(f.Answers.NameQuestions.size(), 1u);
  EXPECT_EQ(f.Answers.NameQuestions[0].first, 2);
  EXPECT_EQ(f.Answers.NameQuestions[0].second, L"C:\\out\\part2.bin");
  EXPECT_EQ(f.Fs.Bytes(L"C:\\out\\part2.bin"), "keep me");
  EXPECT_EQ(f.Parts({L"C:\\out\\part1.bin", L"C:\\out\\other.bin", L"C:\\out\\part3.bin"}), f.Source);
}

// In the first round the answer No leads to the name question, which has no scripted name and so
// cancels. In the second the overwrite question itself is cancelled. Both return false without
// throwing and leave the finished first part in place.
TEST(Split, CancellingTheNameOrTheQuestionEndsTheSplitAndKeepsTheFiles) {
  for (bool atName : {true, false}) {
    TSplitFixture f(Pattern(2500), 1000);
    f.Fs.Add(L"C:\\out\\part2.bin", "keep me");
    f.Answers.Overwrite = {atName ? TOverwriteAnswer::No : TOverwriteAnswer::Cancel};
    EXPECT_FALSE(SplitFile(f.Fs, f.Job, f.Answers));
    EXPECT_EQ(f.Fs.Bytes(L"C:\\out\\part1.bin"), f.Source.substr(0, 1000));
    EXPECT_EQ(f.Fs.Bytes(L"C:\\out\\part2.bin"), "keep me");
    EXPECT_FALSE(f.Fs.Has(L"C:\\out\\part3.bin"));
  }
}

// Only one answer is scripted. A second question would get Cancel and make the split return false.
TEST(Split, YesToAllAsksOnce) {
  TSplitFixture f(Pattern(3000), 1000);
  for (const wchar_t* n : {L"C:\\out\\part1.bin", L"C:\\out\\part2.bin", L"C:\\out\\part3.bin"}) f.Fs.Add(n, "old");
  f.Answers.Overwrite = {TOverwriteAnswer::YesToAll};
  ASSERT_TRUE(SplitFile(f.Fs, f.Job, f.Answers));
  EXPECT_EQ(f.Answers.OverwriteQuestions.size(), 1u);
  EXPECT_EQ(f.Parts({L"C:\\out\\part1.bin", L"C:\\out\\part2.bin", L"C:\\out\\part3.bin"}), f.Source);
}

// The suggestion carries the automatic name for the part's number, even after the user chose a
// different name for the part before it.
TEST(Split, PromptedNamesAreUsedAndAPartCannotTakeAnEarlierPartsName) {
  TSplitFixture f(Pattern(2500), 1000);
  f.Job.PromptForName = true;
  f.Answers.Names = {L"C:\\out\\a", L"C:\\out\\b", L"C:\\out\\c"};
  ASSERT_TRUE(SplitFile(f.Fs, f.Job, f.Answers));
  EXPECT_EQ(f.Answers.NameQuestions[1], (std::pair<int64_t, String>{2, L"C:\\out\\part2.bin"}));
  EXPECT_EQ(f.Parts({L"C:\\out\\a", L"C:\\out\\b", L"C:\\out\\c"}), f.Source);

  TSplitFixture g(Pattern(2500), 1000);
  g.Job.PromptForName = true;
  // The two names differ only in letter case and mean the same file, so accepting the second would
  // overwrite the first part's data.
  g.Answers.Names = {L"C:\\out\\a", L"C:\\OUT\\A"};
  try {
    SplitFile(g.Fs, g.Job, g.Answers);
    FAIL() << "a second part under the first part's name";
  } catch (const EFileSplitError& e) {
    EXPECT_EQ(e.Message, L"The name \"C:\\OUT\\A\" was already given to partial file 1 of this split");
  }
  EXPECT_EQ(g.Fs.Bytes(L"C:\\out\\a"), g.Source.substr(0, 1000));
}

TEST(Split, APartIsNeverTheSourceOrAnOpenDocumentsFile) {
  // Refused before any part exists: the source through a hard link, the
  // source in other letter case, an open document's file in other case.
  enum TKind { kLink, kCase, kDocument };
  for (TKind kind : {kLink, kCase, kDocument}) {
    TSplitFixture f(Pattern(2000), 1000);
    // The hard link has a different path but the same file identity, so comparing names would not
    // be enough to find it.
    if (kind == kLink) f.Fs.Link(L"C:\\in\\source.bin", L"C:\\out\\part2.bin");
    if (kind == kCase) {
      f.Fs.Link(L"C:\\in\\source.bin", L"C:\\in\\s1.bin");
      f.Job.FileName = L"C:\\in\\s1.bin";
      // One part of 2000 bytes gets a one-digit number, so this base name becomes S1.BIN in the
      // source's folder: the source itself in other letter case.
      f.Job.BaseName = L"C:\\IN\\S.BIN";
      f.Job.PartSize = 2000;
    }
    if (kind == kDocument) {
      f.Fs.Add(L"C:\\out\\part2.bin", "document");
      f.Job.OpenDocumentFiles = {L"c:\\OUT\\Part2.BIN"};
    }
    EXPECT_THROW(SplitFile(f.Fs, f.Job, f.Answers), EFileSplitError) << kind;
    // The clash in the link and document cases is with part 2. That nothing was created shows the
    // names are checked for all parts before the first one is written.
    EXPECT_TRUE(f.Fs.Created.empty()) << kind;
    EXPECT_EQ(f.Fs.Bytes(L"C:\\in\\source.bin"), f.Source);
    if (kind == kDocument) {
      EXPECT_EQ(f.Fs.Bytes(L"C:\\out\\part2.bin"), "document");
    }
  }
}

// Each case breaks one condition and expects its own message. The path that ends in a backslash
// has an empty prefix, which counts as invalid like the question mark.
TEST(Split, BadInputIsRefusedBeforeTheSourceIsOpened) {
  struct TCase {
    const wchar_t* file;
    const wchar_t* base;
    int64_t size;
    const wchar_t* message;
  };
  const TCase cases[] = {
      {L"C:\\in\\missing.bin", L"C:\\out\\p.bin", 10,
       L"The file that is to be split \"C:\\in\\missing.bin\" does not exist"},
      {L"C:\\in\\source.bin", L"C:\\nowhere\\p.bin", 10, L"The specified path for partial file names is invalid"},
      {L"C:\\in\\source.bin", L"C:\\out\\p?.bin", 10, L"The prefix for partial files contains invalid characters"},
      {L"C:\\in\\source.bin", L"C:\\out\\", 10, L"The prefix for partial files contains invalid characters"},
      {L"C:\\in\\source.bin", L"C:\\out\\p.bin", 0, L"The size of partial files must be greater 0"},
  };
  for (const TCase& c : cases) {
    TSplitFixture f(Pattern(100), c.size);
    f.Job.FileName = c.file;
    f.Job.BaseName = c.base;
    try {
      SplitFile(f.Fs, f.Job, f.Answers);
      ADD_FAILURE() << StringToUtf8(c.message);
    } catch (const EFileSplitError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
    // The open count is still zero, so the refusal comes from checking the job and not from a
    // failed read.
    EXPECT_EQ(f.Fs.Opens, 0);
  }
}

// A source that another handle holds for writing cannot be opened in the normal way. Naming it as
// an open document's file makes the split open it without denying others access.
TEST(Split, ASourceHeldByADocumentIsReadWithNothingDenied) {
  TSplitFixture f(Pattern(1500), 1000);
  f.Fs.HeldForWriting.insert(TMemoryFileSystem::Key(L"C:\\in\\source.bin"));
  EXPECT_THROW(SplitFile(f.Fs, f.Job, f.Answers), EFOpenError);
  f.Job.OpenDocumentFiles = {L"C:\\in\\source.bin"};
  // Success here also shows that the failed attempt left no part behind: an existing part would
  // raise the overwrite question, which has no scripted answer and would cancel.
  ASSERT_TRUE(SplitFile(f.Fs, f.Job, f.Answers));
  EXPECT_EQ(f.Parts({L"C:\\out\\part1.bin", L"C:\\out\\part2.bin"}), f.Source);
}

// Unlike a cancelled question, which returns false, a cancel during the copying throws EAbort.
TEST(Split, ACancelWhileCopyingAborts) {
  TSplitFixture f(Pattern(600000), 500000);
  TScriptedProgress progress;
  progress.CancelAt = 2;
  TProgressScope scope(&progress);
  EXPECT_THROW(SplitFile(f.Fs, f.Job, f.Answers), EAbort);
  EXPECT_EQ(progress.Closes, 1);
  // Data is copied in blocks of 131072 bytes. The cancel at the second progress report leaves two
  // of them, 262144 bytes, in a part that was to hold 500000.
  EXPECT_EQ(f.Fs.Bytes(L"C:\\out\\part1.bin").size(), 2u * 131072);
  EXPECT_FALSE(f.Fs.Has(L"C:\\out\\part2.bin"));
}

// ---------------------------------------------------------------------------
// Concatenate

namespace {

// The three sizes matter for the block copying: 200000 bytes need more than one block of 131072, 7
// bytes are far below one, and 131072 is exactly one. Different pattern arguments keep the
// contents apart.
struct TConcatFixture {
  TConcatFixture() {
    Fs.Add(L"C:\\a.bin", A);
    Fs.Add(L"C:\\b.bin", B);
    Fs.Add(L"C:\\c.bin", C);
    Job.OutputFileName = L"C:\\out.bin";
    Job.Files = {L"C:\\a.bin", L"C:\\b.bin", L"C:\\c.bin"};
  }
  std::string A = Pattern(200000, 1), B = Pattern(7, 2), C = Pattern(131072, 3);
  TMemoryFileSystem Fs;
  TConcatJob Job;
};

}  // namespace

// A file may be listed more than once and is then copied each time, and an empty one adds nothing.
// The output does not exist yet, so the confirmation must not be called.
TEST(Concat, JoinsTheFilesInListOrder) {
  TConcatFixture f;
  f.Job.Files = {L"C:\\c.bin", L"C:\\a.bin", L"C:\\b.bin", L"C:\\a.bin"};
  f.Fs.Add(L"C:\\empty.bin", "");
  f.Job.Files.push_back(L"C:\\empty.bin");
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  int asked = 0;
  ASSERT_TRUE(ConcatenateFiles(f.Fs, f.Job, [&](const String&) { return ++asked, true; }));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(f.Fs.Bytes(L"C:\\out.bin"), f.C + f.A + f.B + f.A);
  EXPECT_EQ(progress.Caption, L"Concatenating...");
  // The file listed twice also counts twice: 2 * 200000 + 7 + 131072 = 531079.
  EXPECT_EQ(progress.Max, static_cast<int64_t>(2 * f.A.size() + f.B.size() + f.C.size()));
}

TEST(Concat, AnExistingOutputIsOverwrittenOnlyWhenConfirmed) {
  for (bool yes : {false, true}) {
    TConcatFixture f;
    f.Fs.Add(L"C:\\out.bin", "old");
    String asked;
    // The callback stores the name it was asked about and then returns the answer. A refusal is
    // reported as false, with the old content unchanged.
    EXPECT_EQ(ConcatenateFiles(f.Fs, f.Job, [&](const String& name) { return asked = name, yes; }), yes);
    EXPECT_EQ(asked, L"C:\\out.bin");
    EXPECT_EQ(f.Fs.Bytes(L"C:\\out.bin"), yes ? f.A + f.B + f.C : "old");
  }
}

// The output is compared by file identity, so other letter case and a hard link are both
// recognised. For a clash with an input the message gives the name from the list, not the output
// name that was entered.
TEST(Concat, AnOutputThatIsAnInputOrAnOpenDocumentsFileIsRefusedUntouched) {
  struct TCase {
    const wchar_t* output;
    bool link, document;
    const wchar_t* message;
  };
  const TCase cases[] = {
      {L"c:\\B.BIN", false, false,
       L"The file \"C:\\b.bin\" cannot be at the same time in the list of partial files and be the output file"},
      {L"C:\\hard.bin", true, false,
       L"The file \"C:\\b.bin\" cannot be at the same time in the list of partial files and be the output file"},
      {L"C:\\doc.bin", false, true,
       L"The file \"C:\\doc.bin\" is open in Kov and cannot be overwritten. Close it first or choose another name."},
  };
  for (const TCase& c : cases) {
    TConcatFixture f;
    if (c.link) f.Fs.Link(L"C:\\b.bin", c.output);
    if (c.document) {
      f.Fs.Add(c.output, "document");
      f.Job.OpenDocumentFiles = {L"C:\\DOC.bin"};
    }
    f.Job.OutputFileName = c.output;
    try {
      // The callback agrees to everything, so the refusal cannot come from the user's answer.
      ConcatenateFiles(f.Fs, f.Job, [](const String&) { return true; });
      ADD_FAILURE() << StringToUtf8(c.output);
    } catch (const EFileConcatError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
    EXPECT_TRUE(f.Fs.Created.empty());
    EXPECT_EQ(f.Fs.Bytes(L"C:\\b.bin"), f.B);
    if (c.document) {
      EXPECT_EQ(f.Fs.Bytes(c.output), "document");
    }
  }
}

// The output gets its final size of 331079 bytes before the copying starts. After a cancel the
// size therefore says nothing about how much is valid: only the first block has been copied.
TEST(Concat, ACancelAbortsWithTheOutputAtItsFullSize) {
  TConcatFixture f;
  TScriptedProgress progress;
  progress.CancelAt = 1;
  TProgressScope scope(&progress);
  // No callback is needed, because the output does not exist and there is nothing to confirm.
  EXPECT_THROW(ConcatenateFiles(f.Fs, f.Job, nullptr), EAbort);
  const std::string out = f.Fs.Bytes(L"C:\\out.bin");
  EXPECT_EQ(out.size(), f.A.size() + f.B.size() + f.C.size());
  EXPECT_EQ(out.substr(0, 131072), f.A.substr(0, 131072));
  EXPECT_EQ(progress.Closes, 1);
}

// The limit lies far below the 331079 bytes needed, so the write error has to reach the caller and
// not end as a cancel or a false result.
TEST(Concat, AFullDiskEndsWithTheWriteError) {
  TConcatFixture f;
  f.Fs.WriteLimit = 1000;
  EXPECT_THROW(ConcatenateFiles(f.Fs, f.Job, nullptr), EWriteError);
}

// ---------------------------------------------------------------------------
// Wipe

namespace {

// A fill that writes one byte value per pass and records its ranges.
struct TRecordingFill {
  // The returned function keeps a pointer to this object, which must outlive the wipe. The last
  // offset is inclusive, so an empty file arrives as 0..-1 and writes nothing, though progress is
  // still reported once per pass.
  TWipeFill Fill(int passes) {
    return [this, passes](TStream* s, int64_t first, int64_t last, const std::function<void(int64_t)>& progress) {
      Ranges.push_back({first, last});
      int64_t written = 0;
      for (int p = 0; p < passes; ++p) {
        s->SetPosition(first);
        // Pass p writes the value A0 + p, so the content left in a file tells which pass came
        // last.
        const std::string bytes(static_cast<size_t>(last - first + 1), static_cast<char>(0xA0 + p));
        if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        // The count runs on over all the passes of one file: with 10 bytes and three passes the
        // reports are 10, 20 and 30.
        written += static_cast<int64_t>(bytes.size());
        progress(written);
      }
    };
  }
  std::vector<std::pair<int64_t, int64_t>> Ranges;
};

}  // namespace

// Three passes over 10 and 20 bytes: (10 + 20) * 3 = 90.
TEST(Wipe, TheProgressRangeIsSizeTimesPasses) {
  TMemoryFileSystem fs;
  fs.Add(L"C:\\ten.bin", std::string(10, 'x'));
  fs.Add(L"C:\\twenty.bin", std::string(20, 'y'));
  EXPECT_EQ(WipeTotal(fs, {L"C:\\ten.bin", L"C:\\twenty.bin"}, 3), 90);
}

// Follows each file through the whole sequence. The pass count is given twice, once for the
// progress range and once for the fill, and the two must agree.
TEST(Wipe, EveryFileIsOverwrittenTruncatedRenamedAndDeleted) {
  TMemoryFileSystem fs;
  fs.Add(L"C:\\dir\\ten.bin", std::string(10, 'x'));
  fs.Add(L"C:\\dir\\twenty.bin", std::string(20, 'y'));
  fs.Add(L"C:\\dir\\empty", "");
  TRecordingFill fill;
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  std::vector<String> wiped;
  WipeFiles(fs, {L"C:\\dir\\ten.bin", L"C:\\dir\\twenty.bin", L"C:\\dir\\empty"}, 3, fill.Fill(3),
            [&](const String& name) { wiped.push_back(name); });
  EXPECT_EQ(fs.FileCount(), 0u);
  EXPECT_EQ(wiped, (std::vector<String>{L"C:\\dir\\ten.bin", L"C:\\dir\\twenty.bin", L"C:\\dir\\empty"}));
  // The empty file is also passed to the fill, with a last offset one below the first.
  EXPECT_EQ(fill.Ranges, (std::vector<std::pair<int64_t, int64_t>>{{0, 9}, {0, 19}, {0, -1}}));
  EXPECT_EQ(progress.Caption, L"Securely deleting...");
  EXPECT_EQ(progress.Max, 90);
  ASSERT_EQ(fs.Renamed.size(), 3u);
  for (const auto& [from, to] : fs.Renamed) {
    // The new name keeps the folder and the length. All its characters are letters or digits, so
    // the dot of the extension is replaced as well.
    ASSERT_EQ(to.size(), from.size());
    EXPECT_EQ(to.substr(0, 7), L"C:\\dir\\");
    for (wchar_t c : to.substr(7)) EXPECT_TRUE(iswalnum(c)) << StringToUtf8(to);
  }
  // Deleted under the random names, never under the old ones.
  EXPECT_EQ(fs.Deleted[0], fs.Renamed[0].second);
}

// The first file reports three times, once per pass, so the fourth report comes after the second
// file's first pass.
TEST(Wipe, ACancelLeavesTheCurrentFileUnderItsNameAndTheOnesBeforeGone) {
  TMemoryFileSystem fs;
  fs.Add(L"C:\\a", std::string(10, 'x'));
  fs.Add(L"C:\\b", std::string(20, 'y'));
  TRecordingFill fill;
  TScriptedProgress progress;
  progress.CancelAt = 4;  // in the second file's first pass
  TProgressScope scope(&progress);
  EXPECT_THROW(WipeFiles(fs, {L"C:\\a", L"C:\\b"}, 3, fill.Fill(3), nullptr), EAbort);
  EXPECT_FALSE(fs.Has(L"C:\\a"));
  ASSERT_TRUE(fs.Has(L"C:\\b"));
  // The file still has all its 20 bytes, each from pass 0. Truncating and renaming happen only
  // after the last pass, so a cancel leaves the file under its name with its data overwritten.
  EXPECT_EQ(fs.Bytes(L"C:\\b"), std::string(20, '\xA0'));
  EXPECT_EQ(fs.FileCount(), 1u);
  EXPECT_EQ(progress.Closes, 1);
}

// The search for a free name has to end after a limited number of tries. The error quotes the
// file's current name, and the file itself stays as it was.
TEST(Wipe, RenamingGivesUpWhenEveryNameIsTaken) {
  TMemoryFileSystem fs;
  fs.Add(L"C:\\x", "data");
  fs.AllNamesTaken = true;
  try {
    RandomRename(fs, L"C:\\x");
    FAIL();
  } catch (const EFileWipeError& e) {
    EXPECT_NE(e.Message.find(L"\"C:\\x\""), String::npos);
  }
  EXPECT_TRUE(fs.Renamed.empty());
  EXPECT_EQ(fs.Bytes(L"C:\\x"), "data");
}
