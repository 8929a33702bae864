/*
 * Checks the lists of recently used files and disk images and the layer that opens their entries
 * for the menus. The lists are kept newest first and hold ten entries. Files are matched in any
 * letter case, disk images exactly. An entry goes to the head only after its opener has returned,
 * so one that fails keeps its place.
 */
#include "app/RecentLists.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentFiles, KeepTheTenNewestNewestFirst) {
  TRecentFiles list;
  // Eleven names go into ten places: f0 drops off the end, which leaves f1 last and f10 first.
  for (int i = 0; i < 11; ++i) list.Add(L"C:\\f" + IntToStr(i) + L".bin");
  ASSERT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items().front(), L"C:\\f10.bin");
  EXPECT_EQ(list.Items().back(), L"C:\\f1.bin");
  EXPECT_EQ(list.IndexOf(L"C:\\f0.bin"), -1);
}

TEST(RecentFiles, ANameInAnotherLetterCaseMovesTheEntryToTheHead) {
  TRecentFiles list;
  list.Add(L"C:\\a.bin");
  list.Add(L"C:\\b.bin");
  list.Add(L"c:\\A.BIN");
  // The entry takes the spelling of the latest call as well as the first place.
  EXPECT_EQ(list.Items(), (std::vector<String>{L"c:\\A.BIN", L"C:\\b.bin"}));
  list.Add(L"");
  EXPECT_EQ(list.Count(), 2);
  // Loading appends behind and refuses what cannot be an entry.
  EXPECT_TRUE(list.Append(L"C:\\c.bin"));
  EXPECT_FALSE(list.Append(L"C:\\B.bin"));
  EXPECT_FALSE(list.Append(L""));
  EXPECT_EQ(list.Items().back(), L"C:\\c.bin");
}

TEST(RecentFiles, RemoveTakesOutTheEntryInAnyLetterCaseAndKeepsTheOrder) {
  TRecentFiles list;
  for (const wchar_t* f : {L"C:\\a.ksy", L"C:\\b.ksy", L"C:\\c.ksy"}) list.Add(f);
  EXPECT_TRUE(list.Remove(L"c:\\B.KSY"));
  EXPECT_EQ(list.Items(), (std::vector<String>{L"C:\\c.ksy", L"C:\\a.ksy"}));
  EXPECT_FALSE(list.Remove(L"C:\\b.ksy"));
  EXPECT_EQ(list.Count(), 2);
}

TEST(RecentDiskImages, AnImageOpenedAgainKeepsItsStoredSectorSize) {
  TRecentDiskImages list;
  list.Add(L"C:\\a.img", 512);
  list.Add(L"C:\\b.img", 2048);
  // The 4096 is dropped: the entry moves to the head with the 512 it was first stored with.
  list.Add(L"C:\\a.img", 4096);
  EXPECT_EQ(list.Items(), (std::vector<TDiskImageHistoryEntry>{{L"C:\\a.img", 512}, {L"C:\\b.img", 2048}}));
  // Names compare exactly.
  list.Add(L"c:\\A.img", 1024);
  EXPECT_EQ(list.Count(), 3);
  // Ten new names push out all three earlier entries.
  for (int i = 0; i < 10; ++i) list.Add(L"C:\\n" + IntToStr(i), 512);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items().front().FileName, L"C:\\n9");
}

// The recent lists as the menus use them, with openers that record (and
// fail for names beginning with "!").
struct RecentDocumentsOpened {
  TRecentFiles Files;
  TRecentDiskImages DiskImages;
  std::vector<String> Opened;
  // Declared behind the two lists because it refers to them and members are built in order. The
  // openers hold this object's address, so it must not be copied or moved.
  TRecentDocuments Recent{Files, DiskImages,
                          {[this](const String& name) {
                             if (name.starts_with(L"!")) throw Exception(L"cannot open " + name);
                             Opened.push_back(name);
                           },
                           [this](const String& name, int32_t sectorSize) {
                             Opened.push_back(name + L"@" + IntToStr(sectorSize));
                           }}};
};

TEST(RecentDocuments, AnEntryOpensItsFileAndThenGoesToTheHead) {
  RecentDocumentsOpened r;
  for (const wchar_t* f : {L"C:\\a", L"C:\\b", L"C:\\c"}) r.Files.Add(f);
  // The newest comes first, so after a, b and c the index 2 means a.
  r.Recent.OpenFile(2);
  EXPECT_EQ(r.Opened, std::vector<String>{L"C:\\a"});
  EXPECT_EQ(r.Recent.Names(true), (std::vector<String>{L"C:\\a", L"C:\\c", L"C:\\b"}));
  // An index beyond either end opens nothing.
  r.Recent.OpenFile(3);
  r.Recent.OpenFile(-1);
  EXPECT_EQ(r.Opened.size(), 1u);
}

TEST(RecentDocuments, AFileThatFailsToOpenKeepsItsPlace) {
  RecentDocumentsOpened r;
  r.Files.Add(L"!gone");
  r.Files.Add(L"C:\\b");
  // The exception reaches the caller, and the move to the head is never made.
  EXPECT_THROW(r.Recent.OpenFile(1), Exception);
  EXPECT_EQ(r.Recent.Names(true), (std::vector<String>{L"C:\\b", L"!gone"}));
  r.Recent.RemoveFile(L"!GONE");
  EXPECT_EQ(r.Recent.Names(true), std::vector<String>{L"C:\\b"});
}

TEST(RecentDocuments, ADiskImageOpensWithItsStoredSectorSize) {
  RecentDocumentsOpened r;
  r.DiskImages.Add(L"C:\\a.img", 2048);
  r.DiskImages.Add(L"C:\\b.img", 512);
  EXPECT_EQ(r.Recent.Names(false), (std::vector<String>{L"C:\\b.img", L"C:\\a.img"}));
  r.Recent.OpenDiskImage(1);
  EXPECT_EQ(r.Opened, std::vector<String>{L"C:\\a.img@2048"});
  EXPECT_EQ(r.DiskImages.Items().front(), (TDiskImageHistoryEntry{L"C:\\a.img", 2048}));
  // With two entries the index 2 is the first one past the end, so nothing more is opened.
  r.Recent.OpenDiskImage(2);
  EXPECT_EQ(r.Opened.size(), 1u);
}

TEST(SectorSize, TheFirstWordIsTheSizeFromOneUp) {
  EXPECT_EQ(ParseSectorSize(L"1024 (my disk)"), 1024);
  EXPECT_EQ(ParseSectorSize(L"  512  "), 512);
  EXPECT_EQ(ParseSectorSize(L"2147483647"), 2147483647);
  // These are refused as below 1, as no number in the first word, or, with 2147483648, as one more
  // than 32 signed bits hold.
  for (const wchar_t* bad : {L"0", L"-512", L"abc", L"", L"2147483648", L"(512)"})
    EXPECT_THROW(ParseSectorSize(bad), ERangeError) << bad;
}

}  // namespace
