// Compare and checksums over documents that no window shows: the engines
// take the documents themselves, read their data as it is now (edits, a
// stream replaced by a refresh or a reload) and forget a document at its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LoneDocument.h"
#include "hexedit/DocumentTestHost.h"
#include "tools/DocumentTools.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

using doctest::Bytes;
using doctest::TTempFolder;
using lonedoc::TLoneDocument;
using lonedoc::TSilentProgress;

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

Sel SelectionOf(TLoneDocument& lone) { return {lone.Doc->Editor()->SelStart(), lone.Doc->Editor()->SelLength()}; }

class ComparedDocuments : public ::testing::Test {
 protected:
  static void PutCarets(TLoneDocument& a, TLoneDocument& b, int64_t at) {
    a.Doc->Editor()->SetSelStart(at);
    b.Doc->Editor()->SetSelStart(at);
  }
  TTempFolder Folder;
  TSilentProgress Progress;
};

// Differences on both sides of the compare's 128 KiB chunk border, at the
// first and at the last byte.
TEST_F(ComparedDocuments, StepsThroughEveryDifferenceBothWaysInBothDocuments) {
  const std::vector<uint8_t> base = Bytes(300000, 3);
  const std::vector<uint8_t> changed = Flipped(base, {0, 131071, 131072, 250000, 299999});
  TLoneDocument a(Folder.Write(L"a.bin", base)), b(Folder.Write(L"b.bin", changed));
  const std::vector<int64_t> expected = DifferingOffsets(base, changed);
  ASSERT_EQ(expected.size(), 5u);
  TDocumentComparison comparison;
  comparison.SetDocuments(a.Doc.get(), b.Doc.get());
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
  TLoneDocument a(Folder.Write(L"a.bin", base)), b(Folder.Write(L"b.bin", base));
  TDocumentComparison comparison;
  comparison.SetDocuments(a.Doc.get(), b.Doc.get());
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
  const String fileA = Folder.Write(L"a.bin", base);
  TLoneDocument a(fileA), b(Folder.Write(L"b.bin", base));
  TDocumentComparison comparison;
  comparison.SetDocuments(a.Doc.get(), b.Doc.get());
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
      a.Doc->Refresh();
    }
    // Read again (a new edit stream, which the allocator may place where the
    // old one was).
    ASSERT_EQ(a.Data(), now);
    PutCarets(a, b, 0);
    ASSERT_TRUE(comparison.FindDifference(false));
    EXPECT_EQ(SelectionOf(a), (Sel{static_cast<int64_t>(c.Changed), 1}));
    EXPECT_EQ(SelectionOf(b), (Sel{static_cast<int64_t>(c.Changed), 1}));
    // Put back for the next case.
    if (!c.Reload) Folder.Write(L"a.bin", base), a.Doc->Refresh();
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
    const String fileB = Folder.Write(L"b.bin", Flipped(original, {200000}));
    TLoneDocument a(Folder.Write(L"a.bin", original)), b(fileB);
    // As the document window does while the program is active.
    b.Doc->OnSourceChanged = [&](TObject*) { b.Doc->Refresh(); };
    auto notice = [&] { dynamic_cast<TLockableStream*>(b.Doc->SourceStream)->Changed(); };
    TDocumentComparison comparison;
    comparison.SetDocuments(b.Doc.get(), a.Doc.get());
    comparison.Restart();
    ASSERT_TRUE(comparison.FindDifference(false));
    ASSERT_EQ(SelectionOf(b), (Sel{200000, 1}));

    HANDLE writer = CreateFileW(fileB.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    size_t written = 0;
    auto writeTo = [&](size_t to) {
      DWORD done = 0;
      ASSERT_TRUE(WriteFile(writer, changed.data() + written, static_cast<DWORD>(to - written), &done, nullptr));
      ASSERT_EQ(done, to - written);
      written = to;
    };
    for (size_t n : c.WrittenAtTheNotices) {
      writeTo(n);
      notice();
      ASSERT_EQ(b.Data().size(), n);
      // Until then the caret waits at the end of what was read, as after
      // any refresh that finds the data shorter.
      EXPECT_EQ(SelectionOf(b), (Sel{static_cast<int64_t>(n), 0}));
    }
    if (c.MovedTo >= 0) b.Doc->Editor()->SetSelStart(c.MovedTo);
    writeTo(changed.size());
    ASSERT_TRUE(CloseHandle(writer));
    notice();
    // And View > Refresh on each.
    a.Doc->Refresh();
    b.Doc->Refresh();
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
  auto a = std::make_unique<TLoneDocument>(Folder.Write(L"a.bin", base));
  auto b = std::make_unique<TLoneDocument>(Folder.Write(L"b.bin", Flipped(base, {500})));
  TDocumentComparison comparison;
  comparison.SetDocuments(a->Doc.get(), b->Doc.get());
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
  auto a = std::make_unique<TLoneDocument>(Folder.Write(L"a.bin", base));
  auto b = std::make_unique<TLoneDocument>(Folder.Write(L"b.bin", base));
  auto c = std::make_unique<TLoneDocument>(Folder.Write(L"c.bin", Flipped(base, {42})));
  // On the heap, where the guarded heap keeps it inaccessible once freed.
  auto gone = std::make_unique<TDocumentComparison>();
  gone->SetDocuments(a->Doc.get(), b->Doc.get());
  gone.reset();
  TDocumentComparison comparison;
  comparison.SetDocuments(a->Doc.get(), b->Doc.get());
  comparison.SetDocuments(a->Doc.get(), c->Doc.get());
  b.reset();
  EXPECT_EQ(comparison.First(), a->Doc.get());
  EXPECT_EQ(comparison.Second(), c->Doc.get());
  comparison.Restart();
  ASSERT_TRUE(comparison.FindDifference(false));
  EXPECT_EQ(SelectionOf(*c), (Sel{42, 1}));
}

// ----- A document's end, as those that keep it hear of it -----

TEST(DocumentEnd, EachListenerIsToldOnceWhileTheDataIsStillThereAndARemovedOneIsNot) {
  TTempFolder folder;
  auto lone = std::make_unique<TLoneDocument>(folder.Write(L"a.bin", Bytes(10, 7)));
  TDocument* doc = lone->Doc.get();
  std::vector<std::string> told;
  int second = 0;
  const int removed = doc->AddFreeListener([&](TDocument*) { told.push_back("removed"); });
  doc->AddFreeListener([&](TDocument* d) {
    EXPECT_EQ(d, doc);
    EXPECT_EQ(d->Data()->GetSize(), 10);
    told.push_back("first");
    // One not told yet, taken away while the document is being freed.
    d->RemoveFreeListener(second);
  });
  second = doc->AddFreeListener([&](TDocument*) { told.push_back("second"); });
  doc->AddFreeListener([&](TDocument*) { told.push_back("third"); });
  doc->RemoveFreeListener(removed);
  lone.reset();
  EXPECT_EQ(told, (std::vector<std::string>{"first", "third"}));
}

// ----- Checksums -----

std::vector<uint8_t> Ascii(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

class DocumentChecksums : public ::testing::Test {
 protected:
  TTempFolder Folder;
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
    TLoneDocument lone(Folder.Write(L"sum.bin", Ascii(c.File)));
    lone.Doc->Editor()->SetSelStart(c.SelStart);
    if (c.SelLength > 0) lone.Doc->Editor()->SetSelLength(c.SelLength);
    TCRC32Generator crc;
    TMD5Generator md5;
    TSHA256Generator sha;
    TCheckNumberGenerators list;
    for (TCheckNumberGenerator* g : std::initializer_list<TCheckNumberGenerator*>{&crc, &md5, &sha}) list.Add(g);
    ASSERT_TRUE(CalculateDocumentChecksums(lone.Doc.get(), list, c.SelectedData));
    EXPECT_EQ(UpperCase(crc.GetResultHex()), c.Expected[0]);
    EXPECT_EQ(UpperCase(md5.GetResultHex()), c.Expected[1]);
    EXPECT_EQ(UpperCase(sha.GetResultHex()), c.Expected[2]);
    EXPECT_EQ(lone.Doc->Data()->LockCount(), 0);
  }
}

TEST_F(DocumentChecksums, SumTheEditsNotTheFile) {
  TLoneDocument lone(Folder.Write(L"sum.bin", Ascii("12345678X")));
  lone.Write(8, {'9'});
  TCRC32Generator crc;
  TCheckNumberGenerators list;
  list.Add(&crc);
  ASSERT_TRUE(CalculateDocumentChecksums(lone.Doc.get(), list, false));
  EXPECT_EQ(UpperCase(crc.GetResultHex()), L"CBF43926");
}

}  // namespace
