// The tree's hint window over a host of its own, without a tree window:
// the window takes its texts from the host it was handed, and once the
// host's tree has gone the window asks it nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesHints.h"

using namespace guitest;

namespace {

// Answers from fixed texts and counts what it is asked.
class TFakeHintHost : public TLazyTreeHintHost {
 public:
  TFakeHintHost() { model.SetRootNodeCount(1); }
  TLazyTreeCore& HintTree() override { return ++asked, model; }
  bool TooltipMode() override { return ++asked, tooltip; }
  RECT LastHintRect() override { return ++asked, RECT{-30000, -30000, 30000, 30000}; }
  POINT ScreenToClient(POINT p) override { return ++asked, p; }
  String NodeHint(PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle&) override { return ++asked, L"node hint"; }
  String NodeTooltip(PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle&) override {
    return ++asked, L"cell text";
  }
  void GetTooltipTextInfo(PLazyNode, TColumnIndex, TFont*, RECT& r, String& text) override {
    ++asked;
    ++tooltipInfos;
    r = {0, 0, 200, 18};
    text = L"cell text";
  }
  TLazyTreeCore model;
  bool tooltip = false;
  int asked = 0, tooltipInfos = 0;
};

struct HintWindowOverAHost : ::testing::Test {
  void SetUp() override { window = new TLazyTreeHintWindow(nullptr); }
  void TearDown() override { delete window; }
  TLTHintData DataOf(const std::shared_ptr<TLazyTreeHintHost>& host, const String& defaultHint = String()) {
    TLTHintData data;
    data.Host = host;
    data.Node = fake.model.GetFirst();
    data.DefaultHint = defaultHint;
    return data;
  }
  TFakeHintHost fake;
  // The tree's ownership of its host, without freeing the fake (so that a
  // call after the tree went would be counted, not undefined).
  std::shared_ptr<TLazyTreeHintHost> owner{&fake, [](TLazyTreeHintHost*) {}};
  TLazyTreeHintWindow* window = nullptr;
};

}  // namespace

TEST_F(HintWindowOverAHost, TheTextComesFromTheHostItWasHanded) {
  struct Case {
    const char* name;
    bool tooltip;
    const wchar_t* defaultHint;
    const wchar_t* text;
    int tooltipInfos;
  } cases[] = {
      {"a node hint", false, L"", L"node hint", 0},
      {"a tooltip: the cell's text in the cell's font", true, L"", L"cell text", 1},
      {"a column's own hint, also in tooltip mode", true, L"Size in bytes", L"Size in bytes", 0},
  };
  for (const Case& c : cases) {
    fake.tooltip = c.tooltip;
    fake.tooltipInfos = 0;
    TLTHintData data = DataOf(owner, c.defaultHint);
    const RECT r = window->CalcHintRect(300, L" ", &data);
    EXPECT_EQ(window->HintData().HintText, c.text) << c.name;
    EXPECT_FALSE(IsRectEmpty(&r)) << c.name;
    EXPECT_EQ(fake.tooltipInfos, c.tooltipInfos) << c.name;
  }
}

TEST_F(HintWindowOverAHost, AfterItsTreeWentTheWindowAsksTheHostNothing) {
  TLTHintData data = DataOf(owner);
  const RECT r = window->CalcHintRect(300, L" ", &data);
  ASSERT_FALSE(IsRectEmpty(&r));
  POINT cursor;
  GetCursorPos(&cursor);
  window->ActivateHint({cursor.x, cursor.y, cursor.x + r.right, cursor.y + r.bottom}, L" ");
  ASSERT_TRUE(IsWindowVisible(window->Handle()));
  Settle();

  owner.reset();  // the tree goes while its hint shows
  fake.asked = 0;
  InvalidateRect(window->Handle(), nullptr, FALSE);
  UpdateWindow(window->Handle());
  const RECT again = window->CalcHintRect(300, L" ", &data);
  EXPECT_TRUE(IsRectEmpty(&again));
  window->ActivateHint({cursor.x, cursor.y, cursor.x + r.right, cursor.y + r.bottom}, L" ");
  Settle();
  EXPECT_EQ(fake.asked, 0);
}
