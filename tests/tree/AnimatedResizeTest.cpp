// Animated column resizing without a window: the strips each step slides,
// the limits, the options that turn the animation off, and restoring the
// last widths in position order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/LazyTreesAnimatedResize.h"
#include "tree/LazyTreesColumns.h"

namespace {

// A header owner that records the animations and width events it is told of.
class TRecordingOwner : public TLTHeaderOwner {
 public:
  int HeaderClientWidth() override { return 400; }
  void HeaderAnimateResize(TColumnIndex column, int oldWidth, int newWidth) override {
    log.push_back("animate " + std::to_string(column) + " " + std::to_string(oldWidth) + ">" +
                  std::to_string(newWidth));
  }
  void TreeDoColumnResize(TColumnIndex column) override { log.push_back("resize " + std::to_string(column)); }
  std::vector<std::string> log;
};

// Three 100-px columns.
struct Header3 {
  TRecordingOwner owner;
  TLTHeader header{&owner};
  Header3() {
    for (int i = 0; i < 3; ++i) header.Columns().Add().SetWidth(100);
    owner.log.clear();
  }
  TLazyTreeColumn& operator[](int i) { return header.Columns()[i]; }
};

}  // namespace

TEST(AnimatedResize, TheStripsRightOfTheColumnSlideByOneStepAThirtySecondOfTheChange) {
  const TTreeRect header{2, 2, 402, 26};  // a 400-px client, the rows below from y 26
  struct Case {
    const char* name;
    int oldWidth, newWidth;
    int stepSize;
    int64_t firstLeft;  // the strips' left edge in the first step
    TTreeRect fill;
  };
  const Case cases[] = {
      {"growing by 64", 100, 164, 2, 152, {152, 26, 154, 326}},
      {"growing by 95 (rounded down)", 100, 195, 2, 152, {152, 26, 154, 326}},
      {"shrinking by 70 (rounded toward zero)", 100, 30, -2, 150, {}},
      {"shrinking by 96", 100, 4, -3, 149, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The column's right edge at x 152 in the window.
    const TLTResizeAnimation plan = PlanAnimatedResize(152, header, 400, 300, c.oldWidth, c.newWidth);
    EXPECT_EQ(plan.StepSize, c.stepSize);
    EXPECT_EQ(plan.Fill, c.fill);
    ASSERT_EQ(plan.Frames.size(), 32u);
    for (size_t i = 0; i < plan.Frames.size(); ++i) {
      const int64_t left = c.firstLeft + static_cast<int64_t>(i) * c.stepSize;
      EXPECT_EQ(plan.Frames[i].HeaderStrip, (TTreeRect{left, 2, 402, 26})) << i;
      EXPECT_EQ(plan.Frames[i].ClientStrip, (TTreeRect{left, 26, 402, 326})) << i;
    }
  }
}

TEST(AnimatedResize, NothingSlidesWhenAStepMovesNoPixelOrTheColumnEndsPastTheClient) {
  const TTreeRect header{0, 0, 400, 24};
  EXPECT_TRUE(PlanAnimatedResize(150, header, 400, 300, 100, 131).Frames.empty());  // 31 / 32 = 0
  EXPECT_TRUE(PlanAnimatedResize(150, header, 400, 300, 100, 70).Frames.empty());
  EXPECT_TRUE(PlanAnimatedResize(400, header, 400, 300, 100, 300).Frames.empty());
  // Growing near the right end: the strips stop at the client's edge.
  const TLTResizeAnimation atEdge = PlanAnimatedResize(380, header, 400, 300, 100, 420);
  EXPECT_EQ(atEdge.StepSize, 10);
  EXPECT_EQ(atEdge.Frames.size(), 2u);
  EXPECT_EQ(atEdge.Fill, (TTreeRect{380, 24, 390, 324}));
}

TEST(AnimatedResize, TheColumnIsShownSlidingToItsLimitedWidthThenSet) {
  struct Case {
    const char* name;
    int newWidth;
    std::vector<std::string> log;
    int width;
  };
  const Case cases[] = {
      {"within the limits", 160, {"animate 1 100>160", "resize 1"}, 160},
      {"above the maximum", 500, {"animate 1 100>200", "resize 1"}, 200},
      {"below the minimum", 1, {"animate 1 100>30", "resize 1"}, 30},
      {"unchanged", 100, {}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header3 h;
    h[1].SetMaxWidth(200);
    h[1].SetMinWidth(30);
    h.owner.log.clear();
    h.header.Columns().AnimatedResize(1, c.newWidth);
    EXPECT_EQ(h.owner.log, c.log);
    EXPECT_EQ(h[1].Width(), c.width);
  }
  Header3 h;
  h.header.Columns().AnimatedResize(3, 50);  // no such column
  h.header.Columns().AnimatedResize(-1, 50);
  EXPECT_EQ(h.owner.log, std::vector<std::string>{});
}

TEST(AnimatedResize, EitherOptionSetsTheWidthWithoutSliding) {
  Header3 h;
  h.header.SetOptions(h.header.Options() + hoDisableAnimatedResize);
  h.header.Columns().AnimatedResize(0, 150);
  h.header.SetOptions(h.header.Options() - hoDisableAnimatedResize);
  h[2].SetOptions(h[2].Options() + coDisableAnimatedResize);
  h.header.Columns().AnimatedResize(2, 120);
  h.header.Columns().AnimatedResize(1, 90);
  EXPECT_EQ(h.owner.log, (std::vector<std::string>{"resize 0", "resize 2", "animate 1 100>90", "resize 1"}));
  EXPECT_EQ(h[0].Width(), 150);
  EXPECT_EQ(h[2].Width(), 120);
}

TEST(AnimatedResize, RestoringGoesBackToTheLastWidthsFromTheLastPosition) {
  Header3 h;
  h[0].SetWidth(140);
  h[1].SetWidth(60);
  h[2].SetWidth(80);
  h[2].SetPosition(0);                            // display order 2, 0, 1
  h[0].SetOptions(h[0].Options() - coVisible);    // hidden columns stay
  h.owner.log.clear();
  h.header.RestoreColumns();
  EXPECT_EQ(h.owner.log,
            (std::vector<std::string>{"animate 1 60>100", "resize 1", "animate 2 80>100", "resize 2"}));
  EXPECT_EQ(h[0].Width(), 140);
  EXPECT_EQ(h[1].Width(), 100);
  EXPECT_EQ(h[2].Width(), 100);
  // The last width is the one before the last change: restoring twice swaps.
  h[1].RestoreLastWidth();
  EXPECT_EQ(h[1].Width(), 60);
}
