/*
 * Checks the string list: sorted order and lookup, duplicates, index errors, owned objects, and
 * conversion to and from delimited and multi-line text. Many tests fill a list and compare the
 * copy made by Items with a literal vector, which covers count, order and spelling at once.
 * Switches such as Delimiter are set before the call they are to govern.
 */
#include <gtest/gtest.h>

#include "rtl/Classes.h"

namespace {

std::vector<String> Items(const TStringList& l) {
  std::vector<String> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

TEST(StringList, SortedAddKeepsOrderCaseInsensitive) {
  TStringList l;
  l.SetSorted(true);
  for (const wchar_t* s : {L"pear", L"Apple", L"banana", L"apple2", L"Cherry"}) l.Add(s);
  EXPECT_EQ(Items(l), (std::vector<String>{L"Apple", L"apple2", L"banana", L"Cherry", L"pear"}));
  int index = -1;
  EXPECT_TRUE(l.Find(L"CHERRY", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(l.Find(L"c", index));
  EXPECT_EQ(index, 3);  // where "c" would go
  EXPECT_FALSE(l.Find(L"zzz", index));
  // A string that belongs after the last one gets the index Count().
  EXPECT_EQ(index, 5);
  EXPECT_EQ(l.IndexOf(L"BANANA"), 2);
  EXPECT_EQ(l.IndexOf(L"kiwi"), -1);
}

TEST(StringList, CaseSensitiveOrdering) {
  TStringList l;
  l.SetCaseSensitive(true);
  l.SetSorted(true);
  l.Add(L"b");
  l.Add(L"B");
  l.Add(L"a");
  // With case sensitivity on, the capital B comes before both small letters.
  EXPECT_EQ(Items(l), (std::vector<String>{L"B", L"a", L"b"}));
  EXPECT_EQ(l.IndexOf(L"A"), -1);
}

TEST(StringList, DuplicatesPolicy) {
  TStringList l;
  l.SetSorted(true);
  l.Add(L"x");
  EXPECT_EQ(l.Add(L"X"), 0);  // dupIgnore: the existing index
  EXPECT_EQ(l.Count(), 1);
  l.Duplicates = dupError;
  EXPECT_THROW(l.Add(L"x"), EListError);
  l.Duplicates = dupAccept;
  l.Add(L"x");
  EXPECT_EQ(l.Count(), 2);
  // An unsorted list accepts anything.
  TStringList u;
  u.Duplicates = dupError;
  u.Add(L"a");
  u.Add(L"a");
  EXPECT_EQ(u.Count(), 2);
}

TEST(StringList, IndexErrorsAndSortedRestrictions) {
  TStringList l;
  l.Add(L"one");
  try {
    (void)l[1];
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, L"List index out of bounds (1)");
  }
  EXPECT_THROW(l.Delete(-1), EListError);
  EXPECT_THROW(l.Insert(2, L"x"), EListError);
  l.SetSorted(true);
  // A sorted list chooses the places itself; letting the caller insert or replace at an index
  // could break the order.
  EXPECT_THROW(l.Insert(0, L"x"), EListError);
  EXPECT_THROW(l.Put(0, L"x"), EListError);
}

TEST(StringList, ObjectsFollowTheirStrings) {
  // Counts destructions in a variable that outlives the list, so the count can still be read after
  // the list is gone.
  struct Tagged : TObject {
    explicit Tagged(int* c) : counter(c) {}
    ~Tagged() override { ++*counter; }
    int* counter;
  };
  int freed = 0;
  {
    TStringList l;
    l.OwnsObjects = true;
    l.SetSorted(true);
    auto* b = new Tagged(&freed);
    l.AddObject(L"b", b);
    l.AddObject(L"a", new Tagged(&freed));
    // "a" was added later but sorts first, which moved "b" to index 1; its object must have moved
    // along.
    EXPECT_EQ(l.GetObject(1), b);
    EXPECT_EQ(l.IndexOfObject(b), 1);
    // Deleting "a" frees its object at once, and the list's destructor frees the remaining one.
    l.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}

struct DelimitedCase {
  const wchar_t* text;
  std::vector<String> items;
};

TEST(StringList, CommaTextParsing) {
  // Inside quotes a doubled quote stands for one. Empty items count, even after a trailing comma,
  // but an empty text gives no items at all.
  const DelimitedCase cases[] = {
      {L"a,b,c", {L"a", L"b", L"c"}},
      {L"a b,c", {L"a", L"b", L"c"}},  // blanks separate too
      {L"\"a b\",c", {L"a b", L"c"}},
      {L"\"say \"\"hi\"\"\",x", {L"say \"hi\"", L"x"}},
      {L"a,,b", {L"a", L"", L"b"}},
      {L"a,", {L"a", L""}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(Items(l), c.items) << StringToUtf8(c.text);
  }
}

TEST(StringList, CommaTextRoundTrip) {
  TStringList l;
  for (const wchar_t* s : {L"plain", L"with space", L"quote\"d", L"comma,inside", L""}) l.Add(s);
  TStringList back;
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(back), Items(l));
  // The last item is empty and leaves only the trailing comma, which the parser turns back into an
  // empty item.
  EXPECT_EQ(l.CommaText(), L"plain,\"with space\",\"quote\"\"d\",\"comma,inside\",");
}

TEST(StringList, StrictDelimiterSplitsOnlyAtDelimiter) {
  TStringList l;
  l.Delimiter = L';';
  l.StrictDelimiter = true;
  // In strict mode the blank neither splits nor is trimmed, so the second item keeps its leading
  // one.
  l.SetDelimitedText(L"a b; c");
  EXPECT_EQ(Items(l), (std::vector<String>{L"a b", L" c"}));
}

TEST(StringList, TextAndValues) {
  TStringList l;
  // Both kinds of line end are read, and the last line needs none. Text() writes CR LF after each
  // line.
  l.SetText(L"k1=v1\r\nk2=v2\nlast");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Values(L"K2"), L"v2");
  EXPECT_EQ(l.Names(0), L"k1");
  l.SetValue(L"k1", L"new");
  EXPECT_EQ(l[0], L"k1=new");
  // An empty value removes the whole line instead of leaving "k1=".
  l.SetValue(L"k1", L"");
  EXPECT_EQ(l.IndexOfName(L"k1"), -1);
  EXPECT_EQ(l.Text(), L"k2=v2\r\nlast\r\n");
}

}  // namespace
