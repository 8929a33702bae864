// The check slot in a row: where a check box sits, what a hit there reports
// and how it moves the text, with and without check support and columns.
#include <gtest/gtest.h>

#include "tree/LazyTreesStringTree.h"
#include "tree/LazyTreesView.h"

namespace {

// A view without a window whose check images are 16 px wide.
class TCheckView : public TLazyTreeView {
 public:
  TCheckView() {
    auto core = std::make_unique<TLazyStringTreeCore>(this);
    core->OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) { s = L"Node"; };
    SetCore(std::move(core));
    SetViewClientSize(400, 180);
    Core().TreeOptions().SetMiscOptions(Core().MiscOptions() + toCheckSupport);
    Core().SetRootNodeCount(2);
    Core().SetCheckType(Core().GetFirst(), ctCheckBox);
  }
  TTreeSize CheckImageSize() override {
    return Core().MiscOptions().Contains(toCheckSupport) ? TTreeSize{16, 16} : TTreeSize{};
  }
  TTreeSize TextExtent(TCanvas*, std::wstring_view text) override {
    return {static_cast<int32_t>(7 * text.size()), 16};
  }
  int TextHeight(TCanvas*) override { return 16; }
  PLazyNode Checked() { return Core().GetFirst(); }
  PLazyNode Plain() { return Core().GetNext(Core().GetFirst()); }
  int64_t TextLeft(PLazyNode n, TColumnIndex column = ColumnNone) {
    return Core().GetDisplayRect(n, column, true).Left;
  }
  THitInfo HitAt(int64_t x, PLazyNode n) {
    THitInfo hit;
    const TTreeRect row = Core().GetDisplayRect(n, ColumnNone, false);
    GetHitTestInfoAt(x, (row.Top + row.Bottom) / 2, true, hit);
    return hit;
  }
};

}  // namespace

TEST(CheckSlot, ACheckBoxTakesItsWidthPlusTwoInFrontOfTheText) {
  TCheckView v;
  EXPECT_EQ(v.TextLeft(v.Checked()) - v.TextLeft(v.Plain()), 18);
  const int64_t text = v.TextLeft(v.Checked());
  struct TCase {
    int64_t x;
    THitPosition expected;
  };
  const TCase cases[] = {{text - 18, hiOnItemCheckbox}, {text - 1, hiOnItemCheckbox}, {text, hiOnItemLabel}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    const THitInfo hit = v.HitAt(c.x, v.Checked());
    EXPECT_EQ(hit.HitNode, v.Checked());
    EXPECT_TRUE(hit.HitPositions.Contains(c.expected));
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItem));
  }
  // Left of the slot is the indent, never the box.
  EXPECT_FALSE(v.HitAt(text - 19, v.Checked()).HitPositions.Contains(hiOnItemCheckbox));
  // A node without a check type has no slot: the same x is its label.
  EXPECT_TRUE(v.HitAt(text - 10, v.Plain()).HitPositions.Contains(hiOnItemLabel));
}

TEST(CheckSlot, NoSlotWithoutCheckSupportOrOutsideTheMainColumn) {
  TCheckView v;
  const int64_t withSlot = v.TextLeft(v.Checked());
  v.Core().TreeOptions().SetMiscOptions(v.Core().MiscOptions() - toCheckSupport);
  EXPECT_EQ(v.TextLeft(v.Checked()), withSlot - 18);
  EXPECT_FALSE(v.HitAt(withSlot - 10, v.Checked()).HitPositions.Contains(hiOnItemCheckbox));

  v.Core().TreeOptions().SetMiscOptions(v.Core().MiscOptions() + toCheckSupport);
  v.Header().Columns().Add().SetWidth(150);
  v.Header().Columns().Add().SetWidth(150);
  v.Header().SetOptions(v.Header().Options() + hoVisible);
  ASSERT_EQ(v.Header().MainColumn(), 0);
  // Column 1 shows its text at its own left edge plus the margin: no slot.
  EXPECT_EQ(v.TextLeft(v.Checked(), 1) - v.TextLeft(v.Plain(), 1), 0);
  EXPECT_EQ(v.TextLeft(v.Checked(), 0) - v.TextLeft(v.Plain(), 0), 18);
}
