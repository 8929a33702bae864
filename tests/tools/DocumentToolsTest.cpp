// Compare and checksums over documents that no window shows: the engines
// take the documents themselves and the selections of their views, read
// their data as it is now (edits, a stream replaced by a refresh or a
// reload) and forget a document at its end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/TestDocuments.h"
#include "tools/DocumentTools.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

using testdocs::DataOf;
using testdocs::TSilentProgress;
using testdocs::TTestFiles;
using testdocs::TTestView;

std::vector<uint8_t> Bytes(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// A document of the test's files with the view of a window that shows it.
struct TLoneDocument {
  TLoneDocument(TTestFiles& files, const String& name) : Doc(files.Open(name)), View(*Doc) {}
  // Overwrites bytes through the edit layer, as typing does.
  void Write(int64_t offset, const std::vector<uint8_t>& bytes) { testdocs::WriteAt(*Doc, offset, bytes); }
  std::vector<uint8_t> Data() const { return DataOf(*Doc); }
  std::unique_ptr<TDocument> Doc;
  TTestView View;
};

// Where two byte strings differ over their common length, by a plain scan.
std::vector<int64_t> DifferingOffsets(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<int64_t> at;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(static_cast<int64_t>(i));
  return at;
}

std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes, std::initializer_list<size_t> offsets) {
  for (size_t o : offsets) bytes[o] ^= 0x5A;
  return bytes;
}

using Sel = std::pair<int64_t, int64_t>;

Sel SelectionOf(TLoneDocument& lone) { return {lone.View.Selection().Start, lone.View.Selection().Length}; }

class ComparedDocuments : public ::testing::Test {
 protected:
  static void PutCarets(TLoneDocument& a, TLoneDocument& b, int64_t at) {
    a.View.Select({at, 0});
    b.View.Select({at, 0});
  }
  // Two documents compared, each with its view.
  static void Compare(TDocumentComparison& comparison, TLoneDocument& first, TLoneDocument& second) {
    comparison.SetDocuments(first.Doc.get(), &first.View, second.Doc.get(), &second.View);
  }
  TTestFiles Folder;
  TSilentProgress Progress;
};

// Differences on both sides of the compare's 128 KiB chunk border, at the
// first and at the last byte.
TEST_F(ComparedDocuments, StepsThroughEveryDifferenceBothWaysInBothDocuments) {
  const std::vector<uint8_t> base = Bytes(300000, 3);
  const std::vector<uint8_t> changed = Flipped(base, {0, 131071, 131072, 250000, 299999});
  TLoneDocument a(Folder, Folder.Write(L"a.bin", base)), b(Folder, Folder.Write(L"b.bin", changed));
  const std::vector<int64_t> expected = DifferingOffsets(base, changed);
  ASSERT_EQ(expected.size(), 5u);
  TDocumentComparison comparison;
  Compare(comparison, a, b);
  ASSERT_TRUE(comparison.CanFindDifference());
  comparison.Restart();
  std::vector<int64_t> found;
  while (comparison.FindDifference(false)) {
    EXPECT_EQ(SelectionOf(b), SelectionOf(a));
    EXPECT_EQ(SelectionOf(a).second, 1);
    found.push_back(SelectionOf(a).first);
    ASSERT_LE(found.size(), expected.size());
  }
  EXPECT_EQ(found, expected);
  // Nothing further: both carets at the end.
  EXPECT_EQ(SelectionOf(a), (Sel{300000, 0}));
  EXPECT_EQ(SelectionOf(b), (Sel{300000, 0}));
  EXPECT_EQ(comparison.NoFurtherDifferencesMessage(), LoadStr(SCompareNoFurther));
  // And back from the end.
  found.clear();
  while (comparison.FindDifference(true)) {
    EXPECT_EQ(SelectionOf(b), SelectionOf(a));
    found.push_back(SelectionOf(a).first);
    ASSERT_LE(found.size(), expected.size());
  }
  EXPECT_EQ(found, std::vector<int64_t>(expected.rbegin(), expected.rend()));
  EXPECT_EQ(SelectionOf(a), (Sel{0, 0}));
  EXPECT_EQ(a.Doc->Data()->LockCount(), 0);
  EXPECT_EQ(b.Doc->Data()->LockCount(), 0);
}

TEST_F(ComparedDocuments, AnEditIsComparedAsTheDocumentHoldsItNotAsItsFileDoes) {
  const std::vector<uint8_t> base = Bytes(5000, 9);
  TLoneDocument a(Folder, Folder.Write(L"a.bin", base)), b(Folder, Folder.Write(L"b.bin", base));
  TDocumentComparison comparison;
  Compare(comparison, a, b);
  comparison.Restart();
  EXPECT_FALSE(comparison.FindDifference(false));
  EXPECT_EQ(comparison.NothingFoundAtStartMessage(), L"The chosen files are identical.");
  b.Write(1234, {static_cast<uint8_t>(base[1234] ^ 0xFF)});
  PutCarets(a, b, 0);
  ASSERT_TRUE(comparison.FindDifference(false));
  EXPECT_EQ(SelectionOf(a), (Sel{1234, 1}));
  EXPECT_EQ(SelectionOf(b), (Sel{1234, 1}));
  // The byte typed back: the documents are alike again.
  b.Write(1234, {base[1234]});
  PutCarets(a, b, 0);
  EXPECT_FALSE(comparison.FindDifference(false));
  EXPECT_EQ(SelectionOf(a), (Sel{5000, 0}));
}

// A refresh and a reload free the document's edit stream and give it a new
// one; the comparison reads the new one (the freed one would fault under
// the guarded heap).
TEST_F(ComparedDocuments, AStreamReplacedByARefreshOrAReloadIsTheOneCompared) {
  const std::vector<uint8_t> base = Bytes(4000, 1);
  TLoneDocument a(Folder, Folder.Write(L"a.bin", base)), b(Folder, Folder.Write(L"b.bin", base));
  TDocumentComparison comparison;
  Compare(comparison, a, b);
  comparison.Restart();
  ASSERT_FALSE(comparison.FindDifference(false));
  struct TCase {
    const char* What;
    bool Reload;  // else a refresh of the same file
    size_t Changed;
  };
  const TCase cases[] = {{"refresh", false, 77}, {"reload from another file", true, 3999}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<uint8_t> now = Flipped(base, {c.Changed});
    if (c.Reload) {
      a.Doc->ReloadFromFile(Folder.Write(L"other.bin", now));
    } else {
      Folder.Write(L"a.bin", now);
      a.View.Refresh();
    }
    // Read again (a new edit stream, which the allocator may place where the
    // old one was).
    ASSERT_EQ(a.Data(), now);
    PutCarets(a, b, 0);
    ASSERT_TRUE(comparison.FindDifference(false));
    EXPECT_EQ(SelectionOf(a), (Sel{static_cast<int64_t>(c.Changed), 1}));
    EXPECT_EQ(SelectionOf(b), (Sel{static_cast<int64_t>(c.Changed), 1}));
    // Put back for the next case.
    if (!c.Reload) Folder.Write(L"a.bin", base), a.View.Refresh();
  }
}

// Another program rewrites a compared file (truncates it, then writes it
// anew) and the change notice comes before it is done: the refresh that
// brings finds the file shorter than the selection. The refreshes after the
// rewrite show the new bytes with the selection where the user left it, so
// "Next difference" goes on from the same place in both documents; a
// selection the user moved meanwhile stays where the user put it.
TEST_F(ComparedDocuments, AFileCaughtInTheMiddleOfARewriteIsComparedFromTheSameSelectionAfterIt) {
  const std::vector<uint8_t> original = Bytes(300000, 7);
  const std::vector<uint8_t> changed = Flipped(original, {280000});
  struct TCase {
    const char* What;
    std::vector<size_t> WrittenAtTheNotices;  // of the new bytes, when each notice comes
    int64_t MovedTo;                          // where the user puts the caret meanwhile; -1: nowhere
  };
  const TCase cases[] = {{"truncated", {0}, -1},
                         {"written in part", {100000}, -1},
                         {"truncated, then written in part", {0, 100000}, -1},
                         {"moved by the user meanwhile", {100000}, 50}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TLoneDocument a(Folder, Folder.Write(L"a.bin", original));
    TLoneDocument b(Folder, Folder.Write(L"b.bin", Flipped(original, {200000})));
    // As the document window does while the program is active.
    b.Doc->OnSourceChanged = [&](TObject*) { b.View.Refresh(); };
    auto notice = [&] { dynamic_cast<TLockableStream*>(b.Doc->SourceStream)->Changed(); };
    TDocumentComparison comparison;
    Compare(comparison, b, a);
    comparison.Restart();
    ASSERT_TRUE(comparison.FindDifference(false));
    ASSERT_EQ(SelectionOf(b), (Sel{200000, 1}));

    // The other program truncates the file, then writes it anew.
    std::vector<uint8_t>& file = *Folder.Shared(L"b.bin");
    file.clear();
    auto writeTo = [&](size_t to) { file.insert(file.end(), changed.begin() + file.size(), changed.begin() + to); };
    for (size_t n : c.WrittenAtTheNotices) {
      writeTo(n);
      notice();
      ASSERT_EQ(b.Data().size(), n);
      // Until then the caret waits at the end of what was read, as after
      // any refresh that finds the data shorter.
      EXPECT_EQ(SelectionOf(b), (Sel{static_cast<int64_t>(n), 0}));
    }
    if (c.MovedTo >= 0) b.View.Select({c.MovedTo, 0});
    writeTo(changed.size());
    notice();
    // And View > Refresh on each.
    a.View.Refresh();
    b.View.Refresh();
    ASSERT_EQ(b.Data(), changed);
    if (c.MovedTo >= 0) {
      EXPECT_EQ(SelectionOf(b), (Sel{c.MovedTo, 0}));
      continue;
    }
    EXPECT_EQ(SelectionOf(b), (Sel{200000, 1}));
    EXPECT_EQ(SelectionOf(a), (Sel{200000, 1}));
    ASSERT_TRUE(comparison.FindDifference(false));
    EXPECT_EQ(SelectionOf(b), (Sel{280000, 1}));
    EXPECT_EQ(SelectionOf(a), (Sel{280000, 1}));
    EXPECT_FALSE(comparison.FindDifference(false));
    EXPECT_EQ(comparison.NoFurtherDifferencesMessage(), LoadStr(SCompareNoFurther));
  }
}

TEST_F(ComparedDocuments, AFreedDocumentIsForgottenAndTheOtherOneIsLeftAlone) {
  const std::vector<uint8_t> base = Bytes(1000);
  auto a = std::make_unique<TLoneDocument>(Folder, Folder.Write(L"a.bin", base));
  auto b = std::make_unique<TLoneDocument>(Folder, Folder.Write(L"b.bin", Flipped(base, {500})));
  TDocumentComparison comparison;
  Compare(comparison, *a, *b);
  comparison.Restart();
  ASSERT_TRUE(comparison.FindDifference(false));
  b.reset();
  EXPECT_EQ(comparison.Second(), nullptr);
  EXPECT_EQ(comparison.First(), a->Doc.get());
  // "Next difference" and the command state after the close: nothing runs,
  // nothing of the freed document is read.
  EXPECT_FALSE(comparison.CanFindDifference());
  EXPECT_FALSE(comparison.FindDifference(false));
  EXPECT_FALSE(comparison.FindDifference(true));
  EXPECT_EQ(SelectionOf(*a), (Sel{500, 1}));
  EXPECT_EQ(Progress.Inits, 1);
  a.reset();
  EXPECT_EQ(comparison.First(), nullptr);
}

// The comparison stops listening when it goes or takes other documents: a
// document freed later tells nobody that is gone (a fault under the
// guarded heap) and leaves the new pair alone.
TEST_F(ComparedDocuments, DocumentsOutliveTheComparisonAndDocumentsItLetGo) {
  const std::vector<uint8_t> base = Bytes(100);
  auto a = std::make_unique<TLoneDocument>(Folder, Folder.Write(L"a.bin", base));
  auto b = std::make_unique<TLoneDocument>(Folder, Folder.Write(L"b.bin", base));
  auto c = std::make_unique<TLoneDocument>(Folder, Folder.Write(L"c.bin", Flipped(base, {42})));
  // On the heap, where the sanitizer and the guarded heap catch a use once freed.
  auto gone = std::make_unique<TDocumentComparison>();
  Compare(*gone, *a, *b);
  gone.reset();
  TDocumentComparison comparison;
  Compare(comparison, *a, *b);
  Compare(comparison, *a, *c);
  b.reset();
  EXPECT_EQ(comparison.First(), a->Doc.get());
  EXPECT_EQ(comparison.Second(), c->Doc.get());
  comparison.Restart();
  ASSERT_TRUE(comparison.FindDifference(false));
  EXPECT_EQ(SelectionOf(*c), (Sel{42, 1}));
}

// ----- Checksums -----

std::vector<uint8_t> Ascii(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

class DocumentChecksums : public ::testing::Test {
 protected:
  TTestFiles Folder;
  TSilentProgress Progress;
};

// Published check values of CRC-32, MD5 and SHA-256.
TEST_F(DocumentChecksums, OverTheWholeDocumentOrItsSelectionGiveTheKnownValues) {
  const String nine[3] = {L"CBF43926", L"25F9E794323B453885F5181F1B624D0B",
                          L"15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225"};
  const String abc[3] = {L"352441C2", L"900150983CD24FB0D6963F7D28E17F72",
                         L"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"};
  struct TCase {
    const char* File;
    int64_t SelStart, SelLength;
    bool SelectedData;
    const String* Expected;
  };
  const TCase cases[] = {
      {"123456789", 4, 2, false, nine},      // the whole, whatever is selected
      {"xx123456789yy", 2, 9, true, nine},   // the selection alone
      {"abc", 1, 0, true, abc},              // no selection: the whole
      {"--abc", 2, 3, true, abc},            // a selection up to the end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TLoneDocument lone(Folder, Folder.Write(L"sum.bin", Ascii(c.File)));
    lone.View.Select({c.SelStart, c.SelLength});
    TCRC32Generator crc;
    TMD5Generator md5;
    TSHA256Generator sha;
    TCheckNumberGenerators list;
    for (TCheckNumberGenerator* g : std::initializer_list<TCheckNumberGenerator*>{&crc, &md5, &sha}) list.Add(g);
    ASSERT_TRUE(CalculateDocumentChecksums(lone.Doc.get(), list,
                                           c.SelectedData ? std::optional(lone.View.Selection()) : std::nullopt));
    EXPECT_EQ(UpperCase(crc.GetResultHex()), c.Expected[0]);
    EXPECT_EQ(UpperCase(md5.GetResultHex()), c.Expected[1]);
    EXPECT_EQ(UpperCase(sha.GetResultHex()), c.Expected[2]);
    EXPECT_EQ(lone.Doc->Data()->LockCount(), 0);
  }
}

TEST_F(DocumentChecksums, SumTheEditsNotTheFile) {
  TLoneDocument lone(Folder, Folder.Write(L"sum.bin", Ascii("12345678X")));
  lone.Write(8, {'9'});
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  ASSERT_TRUE(CalculateDocumentChecksums(lone.Doc.get(), list, std::nullopt));
  EXPECT_EQ(UpperCase(crc.GetResultHex()), L"CBF43926");
}

}  // namespace
