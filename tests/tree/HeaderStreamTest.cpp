// The header and its columns in a stream: the exact bytes written, reading
// them back (limits before the values they limit), the older versions and
// their option layouts, and streams that are short or foreign, which must
// change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tree/LazyTreesColumns.h"
#include "tree/TreeStrings.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes I32(int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
Bytes Utf16(const std::u16string& s) {
  Bytes b = I32(static_cast<int64_t>(s.size()));
  for (char16_t c : s) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return b;
}
Bytes Utf8(const std::string& s) {
  Bytes b = I32(static_cast<int64_t>(s.size()));
  for (char c : s) b.push_back(uint8_t(c));
  return b;
}

// A stream as named fields, so that a test can replace one by name.
struct Field {
  std::string Name;
  Bytes Value;
};
using Fields = std::vector<Field>;
Bytes Join(const Fields& fields) {
  Bytes out;
  for (const Field& f : fields) out.insert(out.end(), f.Value.begin(), f.Value.end());
  return out;
}
Fields With(Fields fields, const std::string& name, Bytes value) {
  for (Field& f : fields)
    if (f.Name == name) {
      f.Value = std::move(value);
      return fields;
    }
  ADD_FAILURE() << "no field " << name;
  return fields;
}

Bytes Contents(TMemoryStream& s) { return Bytes(s.Memory(), s.Memory() + s.GetSize()); }
void Fill(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
}

class TRecordingOwner : public TLTHeaderOwner {
 public:
  void TreeDoColumnResize(TColumnIndex column) override { resized.push_back(column); }
  std::vector<TColumnIndex> resized;
};

// Two columns shown in the reverse order: the first as a new column has it,
// the second with every field away from its default (a width below the
// default minimum, its own colour, a caption alignment, a tag below 0, a
// caption outside ASCII).
void BuildHeader(TLTHeader& h) {
  TLazyTreeColumn& a = h.Columns().Add();
  a.SetText(L"Name");
  a.Hint = L"File name";
  a.SetWidth(160);
  TLazyTreeColumn& b = h.Columns().Add();
  b.SetText(L"Size \u00e9");
  b.SetMinWidth(0);
  b.SetWidth(5);
  b.SetAlignment(taRightJustify);
  b.SetCaptionAlignment(taCenter);
  b.SetColor(0x123456);
  b.Tag = -7;
  b.SetPosition(0);
  h.SetAutoSizeIndex(1);
  h.SetOptions({hoColumnResize, hoDrag, hoShowSortGlyphs, hoVisible});
  h.SetMinHeight(5);
  h.SetHeight(8);
  h.SetSortColumn(1);
  h.SetSortDirection(sdDescending);
  h.Font.Name = L"Segoe UI";
  h.Font.Height = -12;
  h.Font.Style = 1;
  h.FixedAreaConstraints().SetMaxHeightPercent(50);
}

// The bytes BuildHeader's header is written as.
Fields HeaderFields() {
  return {
      {"marker", I32(-1)},
      {"version", I32(6)},
      {"count", I32(2)},
      {"a.text", Utf16(u"Name")},
      {"a.hint", Utf16(u"File name")},
      {"a.width", I32(160)},
      {"a.min", I32(10)},
      {"a.max", I32(10000)},
      {"a.style", I32(0)},
      {"a.image", I32(-1)},
      {"a.layout", I32(0)},
      {"a.margin", I32(4)},
      {"a.spacing", I32(3)},
      {"a.bidi", I32(0)},
      {"a.options", I32(0x88FF)},
      {"a.tag", I32(0)},
      {"a.alignment", I32(0)},
      {"a.color", I32(0xFF000005)},
      {"b.text", Utf16(u"Size \u00e9")},
      {"b.hint", Utf16(u"")},
      {"b.width", I32(5)},
      {"b.min", I32(0)},
      {"b.max", I32(10000)},
      {"b.style", I32(0)},
      {"b.image", I32(-1)},
      {"b.layout", I32(0)},
      {"b.margin", I32(4)},
      {"b.spacing", I32(3)},
      {"b.bidi", I32(0)},
      {"b.options", I32(0xC8EF)},
      {"b.tag", I32(-7)},
      {"b.alignment", I32(1)},
      {"b.color", I32(0x123456)},
      {"b.captionAlignment", I32(2)},
      {"position0", I32(1)},
      {"position1", I32(0)},
      {"defaultWidth", I32(50)},
      {"autoSizeIndex", I32(1)},
      {"background", I32(0xFF00000F)},
      {"height", I32(8)},
      {"options", I32(0x60A)},
      {"style", I32(0)},
      {"fontColor", I32(0xFF000008)},
      {"fontHeight", I32(-12)},
      {"fontName", Utf8("Segoe UI")},
      {"fontPitch", I32(0)},
      {"fontStyle", I32(1)},
      {"mainColumn", I32(0)},
      {"sortColumn", I32(1)},
      {"sortDirection", I32(1)},
      {"parentFont", I32(0)},
      {"maxHeight", I32(10000)},
      {"minHeight", I32(5)},
      {"defaultHeight", I32(19)},
      {"maxHeightPercent", I32(50)},
      {"maxWidthPercent", I32(0)},
      {"minHeightPercent", I32(0)},
      {"minWidthPercent", I32(0)},
  };
}

Bytes Saved(const TLTHeader& h) {
  TMemoryStream s;
  h.SaveToStream(&s);
  return Contents(s);
}

}  // namespace

TEST(HeaderStream, WritesEveryFieldInOrder) {
  TRecordingOwner owner;
  TLTHeader h(&owner);
  BuildHeader(h);
  EXPECT_EQ(Saved(h), Join(HeaderFields()));
}

TEST(HeaderStream, ReadsBackAnEqualHeaderAndStopsAtItsEnd) {
  TRecordingOwner owner;
  TLTHeader h(&owner);
  // What the stream replaces: another column set and other settings.
  h.Columns().Add().SetText(L"Old");
  h.Columns().Add();
  h.Columns().Add();
  h.SetSortColumn(2);
  TMemoryStream s;
  Bytes bytes = Join(HeaderFields());
  const Bytes trailer = {0xAB, 0xCD};
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  Fill(s, bytes);
  h.LoadFromStream(&s);

  EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(bytes.size() - trailer.size()));
  EXPECT_EQ(Saved(h), Join(HeaderFields()));
  const TLazyTreeColumns& c = h.Columns();
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{1, 0}));
  // The width of 5 survives because the minimum of 0 came first.
  EXPECT_EQ(c[1].Width(), 5);
  EXPECT_EQ(c[0].ContentLeft(), 5);
  EXPECT_EQ(c[1].ContentLeft(), 0);
  EXPECT_EQ(c.TotalWidth(), 165);
  EXPECT_EQ(c[1].CaptionAlignment(), taCenter);
  EXPECT_EQ(c[1].Alignment(), taRightJustify);
  EXPECT_EQ(c[1].Color(), 0x123456);
  EXPECT_EQ(c[1].Text(), L"Size \u00e9");
  EXPECT_EQ(c[0].Hint, L"File name");
  EXPECT_EQ(h.Height(), 8);
  EXPECT_EQ(h.MinHeight(), 5);
  EXPECT_EQ(h.SortColumn(), 1);
  EXPECT_EQ(h.SortDirection(), sdDescending);
  EXPECT_EQ(h.Font.Name, L"Segoe UI");
  EXPECT_FALSE(h.States.Contains(hsLoading));
  // The tree hears of the new widths once, for all columns.
  ASSERT_FALSE(owner.resized.empty());
  EXPECT_EQ(owner.resized.back(), ColumnNone);
}

TEST(HeaderStream, CaptionsOutsideTheBasicPlaneTravelAsSurrogatePairs) {
  TRecordingOwner owner;
  TLTHeader h(&owner);
  h.Columns().Add().SetText(String(L"x") + static_cast<wchar_t>(sizeof(wchar_t) == 4 ? 0x1F600 : 0xD83D) +
                            (sizeof(wchar_t) == 4 ? String() : String(1, static_cast<wchar_t>(0xDE00))));
  const Bytes bytes = Saved(h);
  // Count 1, then the caption: three UTF-16 units.
  const Bytes expected = Utf16(u"x\U0001F600");
  ASSERT_GT(bytes.size(), 12 + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 12));
  TLTHeader back(&owner);
  TMemoryStream s;
  Fill(s, bytes);
  back.LoadFromStream(&s);
  EXPECT_EQ(back.Columns()[0].Text(), h.Columns()[0].Text());
}

// Older streams: fewer fields per column and header, and the option bits
// in the layouts of their day.
TEST(HeaderStream, OlderColumnRecordsAndTheirOptionLayouts) {
  struct Case {
    int version;
    uint32_t storedOptions, expectedOptions;
  };
  const Case cases[] = {
      {-1, 0x7F, 0xEF},    // bits 4-6 were 5-7: no parent colour yet
      {0, 0x7F, 0xEF},     //
      {1, 0x7F, 0xEF},     //
      {2, 0x1FF, 0xFF},    // one byte of options
      {3, 0x1C8FF, 0xC8FF},  // sixteen bits
      {6, 0x0880, 0x0880},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    Bytes b = I32(1);
    for (const Bytes& part : {Utf16(u"C"), Utf16(u""), I32(70), I32(10), I32(10000), I32(0), I32(-1), I32(0), I32(4),
                              I32(3), I32(0), I32(k.storedOptions)})
      b.insert(b.end(), part.begin(), part.end());
    if (k.version > 0) {
      for (const Bytes& part : {I32(9), I32(2)}) b.insert(b.end(), part.begin(), part.end());
    }
    if (k.version > 1) {
      const Bytes color = I32(0x00FF00);
      b.insert(b.end(), color.begin(), color.end());
    }
    const Bytes position = I32(0);
    b.insert(b.end(), position.begin(), position.end());
    if (k.version > 4) {
      const Bytes width = I32(77);
      b.insert(b.end(), width.begin(), width.end());
    }
    TRecordingOwner owner;
    TLTHeader h(&owner);
    TMemoryStream s;
    Fill(s, b);
    h.Columns().LoadFromStream(&s, k.version);
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(b.size()));
    ASSERT_EQ(h.Columns().Count(), 1);
    const TLazyTreeColumn& c = h.Columns()[0];
    EXPECT_EQ(c.Options().Bits(), k.expectedOptions);
    EXPECT_EQ(c.Width(), 70);
    EXPECT_EQ(c.Tag, k.version > 0 ? 9 : 0);
    EXPECT_EQ(c.Alignment(), k.version > 0 ? taCenter : taLeftJustify);
    // A colour is only taken by a column that does not follow the tree's.
    const bool ownColor = k.version > 1 && !c.Options().Contains(coParentColor);
    EXPECT_EQ(c.Color(), ownColor ? 0x00FF00 : TreeColorWindow);
    EXPECT_EQ(h.Columns().DefaultWidth, k.version > 4 ? 77 : 50);
  }
}

TEST(HeaderStream, AStreamWithoutMarkerIsTheOldestVersion) {
  // No marker: the column count comes first; no main and sort column, no
  // height limits, old option layout.
  Fields f = HeaderFields();
  Fields old;
  for (const Field& x : f) {
    const std::string& n = x.Name;
    if (n == "marker" || n == "version" || n == "defaultWidth" || n == "b.captionAlignment") continue;
    if (n.ends_with(".tag") || n.ends_with(".alignment") || n.ends_with(".color")) continue;
    if (n == "mainColumn" || n == "sortColumn" || n == "sortDirection" || n == "parentFont" || n.ends_with("Height") ||
        n.ends_with("Percent"))
      if (n != "fontHeight") continue;
    old.push_back(x);
  }
  old = With(old, "a.options", I32(0x7F));
  TRecordingOwner owner;
  TLTHeader h(&owner);
  h.SetMaxHeight(300);
  TMemoryStream s;
  Fill(s, Join(old));
  h.LoadFromStream(&s);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  ASSERT_EQ(h.Columns().Count(), 2);
  EXPECT_EQ(h.Columns()[0].Options().Bits(), 0xEFu);
  EXPECT_EQ(h.Columns().PositionToIndex(), (std::vector<TColumnIndex>{1, 0}));
  EXPECT_EQ(h.Font.Name, L"Segoe UI");
  // Limits the stream does not carry stay as they were.
  EXPECT_EQ(h.MaxHeight(), 300);
  EXPECT_EQ(h.MainColumn(), 0);
}

TEST(HeaderStream, AShortStreamChangesNothing) {
  const Bytes full = Join(HeaderFields());
  TRecordingOwner owner;
  TLTHeader h(&owner);
  h.Columns().Add().SetText(L"Kept");
  h.Columns().Add().SetWidth(90);
  h.SetSortColumn(1);
  const Bytes before = Saved(h);
  owner.resized.clear();
  TMemoryStream s;
  for (size_t n = 0; n < full.size(); ++n) {
    Fill(s, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_THROW(h.LoadFromStream(&s), Exception) << "cut at " << n;
    EXPECT_EQ(s.GetPosition(), 0) << "cut at " << n;
    ASSERT_EQ(Saved(h), before) << "cut at " << n;
  }
  EXPECT_FALSE(h.States.Contains(hsLoading));
  EXPECT_TRUE(owner.resized.empty());
}

TEST(HeaderStream, ForeignValuesAreRefusedAndChangeNothing) {
  struct Case {
    const char* field;
    Bytes value;
  };
  const Case cases[] = {
      {"version", I32(7)},
      {"version", I32(-2)},
      {"count", I32(-1)},
      // More columns than the stream has bytes for: refused before any is made.
      {"count", I32(0x7FFFFFFF)},
      {"a.text", I32(-1)},
      {"a.text", I32(0x40000000)},
      {"a.style", I32(2)},
      {"a.layout", I32(4)},
      {"a.bidi", I32(-1)},
      {"a.alignment", I32(3)},
      {"b.captionAlignment", I32(3)},
      {"position1", I32(1)},   // column 1 twice, column 0 never
      {"position0", I32(2)},   // no such column
      {"defaultWidth", I32(-1)},
      {"style", I32(3)},
      {"options", I32(1 << 18)},
      {"fontName", Utf8("\xff\xfe")},
      {"fontName", I32(-5)},
      {"fontPitch", I32(3)},
      {"fontStyle", I32(0x10)},
      {"sortDirection", I32(2)},
      {"parentFont", I32(2)},
      {"minHeight", I32(-1)},
      {"maxHeight", I32(4)},      // below the minimum of 5
      {"defaultHeight", I32(10001)},
      {"maxHeightPercent", I32(101)},
      {"minWidthPercent", I32(-1)},
  };
  TRecordingOwner owner;
  TLTHeader h(&owner);
  h.Columns().Add().SetText(L"Kept");
  const Bytes before = Saved(h);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    TMemoryStream s;
    Fill(s, Join(With(HeaderFields(), k.field, k.value)));
    try {
      h.LoadFromStream(&s);
      ADD_FAILURE() << "accepted";
    } catch (const ELazyTreeError& e) {
      EXPECT_TRUE(e.HelpContext == hcWrongStreamFormat || e.HelpContext == hcWrongStreamVersion);
    } catch (const Exception&) {
      ADD_FAILURE() << "not refused as a foreign header";
    }
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(Saved(h), before);
  }
  EXPECT_TRUE(owner.resized.empty());
}
