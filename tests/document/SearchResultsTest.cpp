/*
 * Checks when a list of search hits reports a change and what it holds at that moment. A fixture
 * counts the OnChange calls and checks their sender, so its numbers are notifications, not hits.
 * Changes made after BeginUpdate are held back until the outermost EndUpdate, which reports them
 * once.
 */
#include "document/SearchResults.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
  TSearchResults List;
  int Changes = 0;
  Counted() {
    // The handler captures this, so a Counted has to stay where it was built.
    List.OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, &List);
      ++Changes;
    };
  }
};

TEST(SearchResults, AThousandHitsInOneUpdateTellOnce) {
  Counted c;
  c.List.BeginUpdate();
  c.List.BeginUpdate();
  for (int i = 0; i < 1000; ++i) c.List.Add(i * 10, 3);
  // Two BeginUpdate calls are open, so this one only closes the inner level.
  c.List.EndUpdate();
  EXPECT_EQ(c.Changes, 0);
  c.List.EndUpdate();
  EXPECT_EQ(c.Changes, 1);
  EXPECT_EQ(c.List.Count(), 1000);
  EXPECT_EQ(c.List.Items(999), (TSearchResult{9990, 3}));
}

TEST(SearchResults, AddAndClearTellAtOnceEvenWhenEmpty) {
  Counted c;
  c.List.Add(5, 2);
  EXPECT_EQ(c.Changes, 1);
  c.List.Clear();
  c.List.Clear();
  // One call for the Add and one for each Clear, the second on an already empty list.
  EXPECT_EQ(c.Changes, 3);
  EXPECT_EQ(c.List.Count(), 0);
}

TEST(SearchResults, ExcerptPositionsStartAtZeroAndIndexesAreChecked) {
  Counted c;
  c.List.Add(5, 2);
  c.List.Add(9, 1);
  EXPECT_EQ(c.List.PosInExcerpt(1), 0);
  c.List.SetPosInExcerpt(1, 12);
  EXPECT_EQ(c.List.PosInExcerpt(1), 12);
  EXPECT_EQ(c.List.PosInExcerpt(0), 0);
  EXPECT_THROW(c.List.Items(2), EListError);
  EXPECT_THROW(c.List.SetPosInExcerpt(-1, 0), EListError);
}

TEST(SearchResults, FreeingTheListTellsItsOwnerItIsEmpty) {
  int changes = 0, countSeen = -1;
  auto* list = new TSearchResults;
  list->Add(1, 1);
  // Set after the Add, so only the deletion is counted.
  list->OnChange = [&](TObject* sender) {
    ++changes;
    countSeen = static_cast<TSearchResults*>(sender)->Count();
  };
  delete list;
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(countSeen, 0);
}

TEST(SearchResults, CollectingStopsAtTheCapAndKeepsWhatWasFound) {
  Counted c;
  c.List.BeginUpdate();
  for (int i = 0; i < TSearchResults::MaxCount; ++i) ASSERT_TRUE(c.List.Add(i, 1));
  EXPECT_TRUE(c.List.Full());
  EXPECT_FALSE(c.List.Add(-5, 1));
  c.List.EndUpdate();
  EXPECT_EQ(c.List.Count(), TSearchResults::MaxCount);
  EXPECT_EQ(c.List.Items(TSearchResults::MaxCount - 1).Offset, TSearchResults::MaxCount - 1);
  c.List.Clear();
  EXPECT_TRUE(c.List.Add(7, 1));
}

TEST(SearchResults, AnUnmatchedEndUpdateDoesNotHoldBackLaterChanges) {
  Counted c;
  // If this took the nesting count to -1, the next BeginUpdate would only bring it to 0 and each
  // Add would report at once.
  c.List.EndUpdate();
  EXPECT_FALSE(c.List.Updating());
  c.List.BeginUpdate();
  c.List.Add(1, 1);
  c.List.Add(2, 1);
  EXPECT_EQ(c.Changes, 1);  // only the unmatched EndUpdate's
  c.List.EndUpdate();
  EXPECT_EQ(c.Changes, 2);
}

}  // namespace
