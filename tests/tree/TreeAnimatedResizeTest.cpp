// Animated column resizing on the screen: a fit or a restore ends at the
// same widths, with the same events, as one without animation, and the
// window shows exactly what an unanimated resize leaves.
#include "TreeOwnerEventsFixture.h"
#include "TreeScreen.h"

using namespace guitest;

namespace {

// Three 100-px columns captioned, rows whose texts grow with the column.
class TreeAnimatedResize : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(3, 100, {hoColumnResize, hoDblClickResize}, 0);
    for (TColumnIndex c = 0; c < 3; ++c) Columns()[c].SetText(L"Column " + std::to_wstring(c));
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType, String& text) {
      text = String(static_cast<size_t>((column + 1) * (node->Index + 3)), L'W');
    };
    tree_->SetRootNodeCount(5);
    Settle();
  }
  // What the screen shows over the window, header included (nothing is
  // invalidated here: what the resize left unpainted stays visible).
  std::unique_ptr<TBitmap> Window() {
    RECT r;
    GetWindowRect(W(), &r);
    return GrabScreen(r);
  }
  // The window on the screen once the screen shows the unanimated resize's
  // painting: its rows as the tree paints them (its header is painted before
  // them and reaches the screen with them).
  std::unique_ptr<TBitmap> PlainWindow() {
    EXPECT_TRUE(WaitForScreenToShow(tree_)) << "the screen never showed the tree";
    return Window();
  }
  static bool Same(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (PixelOf(&a, x, y) != PixelOf(&b, x, y)) return false;
    return true;
  }
};

}  // namespace

TEST_F(TreeAnimatedResize, AnAnimatedFitEndsAtTheMeasuredWidthWithTheSameEvents) {
  tree_->OnBeforeAutoFitColumn = [&](TLTHeader*, TColumnIndex c, TSmartAutoFitType&, bool&) {
    log_.push_back("fit " + std::to_string(c));
  };
  tree_->OnColumnResize = [&](TLTHeader*, TColumnIndex c) { log_.push_back("resize " + std::to_string(c)); };
  tree_->OnAfterAutoFitColumn = [&](TLTHeader*, TColumnIndex c) { log_.push_back("fitted " + std::to_string(c)); };
  tree_->AutoFitColumns(false, smaUseColumnOption, 1, 2);
  const std::vector<std::string> plain = log_;
  const int w1 = Columns()[1].Width(), w2 = Columns()[2].Width();
  ASSERT_GT(w2, 100);
  for (TColumnIndex c : {1, 2}) Columns()[c].SetWidth(100);
  log_.clear();
  tree_->AutoFitColumns(true, smaUseColumnOption, 1, 2);
  EXPECT_EQ(log_, plain);
  EXPECT_EQ(Columns()[1].Width(), w1);
  EXPECT_EQ(Columns()[2].Width(), w2);
}

TEST_F(TreeAnimatedResize, TheWindowShowsWhatAnUnanimatedResizeLeaves) {
  struct Case {
    const char* name;
    int width;
  };
  for (const Case& c : {Case{"growing", 190}, Case{"shrinking", 30}}) {
    SCOPED_TRACE(c.name);
    tree_->Header().SetOptions(tree_->Header().Options() + hoDisableAnimatedResize);
    Columns().AnimatedResize(0, c.width);
    auto plain = PlainWindow();
    Columns()[0].SetWidth(100);
    Settle();
    tree_->Header().SetOptions(tree_->Header().Options() - hoDisableAnimatedResize);
    Columns().AnimatedResize(0, c.width);
    EXPECT_EQ(Columns()[0].Width(), c.width);
    // Pixels the animation left unpainted stay apart until the deadline.
    bool same = false;
    WaitFor([&] { return same = Same(*Window(), *plain); }, 5000);
    EXPECT_TRUE(same);
    // Restoring slides back to where it was.
    Columns()[0].RestoreLastWidth();
    EXPECT_EQ(Columns()[0].Width(), 100);
  }
}
