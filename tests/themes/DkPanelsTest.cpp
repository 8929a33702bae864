// Dockable panels on a real form: docked frames and sizes, hit codes and
// cursors, the edge drag with the real mouse, the close button, floating
// and docking back, position data, the multi-dock, theme switches.
#include <map>
#include <utility>
#include <vector>

#include "gui/ExtCtrls.h"
#include "themes/TBTColorSets.h"
#include "themes/TBTDkPanels.h"
#include "themes/ThemedHost.h"
#include "toolbar/TBDriver.h"

using namespace themestest;
using guitest::Settle;
using tbtest::Drive;
using tbtest::TDriver;

namespace {

// Height of a small caption in pixels, which is also the thickness of the docked caption band. The
// expected values below are built from it because it depends on the system's metrics: at 17, a
// band and its frame take 17 + 4 = 21 pixels.
int C() { return GetSystemMetrics(SM_CYSMCAPTION); }

// Screen coordinates with the frame included, so points for HitAt and the mouse can be taken
// straight from it.
RECT WindowRect(TWinControl* c) {
  RECT r;
  GetWindowRect(c->Handle(), &r);
  return r;
}

// GetClientRect puts the origin at 0,0, so right and bottom are the client width and height.
RECT ClientSize(TWinControl* c) {
  RECT r;
  GetClientRect(c->Handle(), &r);
  return r;
}

// Asks the window procedure directly with a screen point, so no real pointer has to move and the
// answer is there on return.
LRESULT HitAt(TWinControl* c, POINT p) {
  return SendMessageW(c->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
}

// Each test starts from a shown and settled form with one panel in a right dock and one in a
// bottom dock. The right panel's docked width is set to 375; the bottom one keeps its initial
// sizes, which several expectations rely on.
class DkPanels : public TThemedDocksTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    MakeForm(40, 40, 900, 640);
    Right = AddDock(dpRight);
    Bottom = AddDock(dpBottom);
    Editors = AddPanel(Right, L"Special editors");
    Editors->SetName(L"SpecialEditors");
    Editors->SetDockedWidth(375);
    Results = AddPanel(Bottom, L"Results");
    Results->SetName(L"Results");
    Form->Show();
    // The keys the tests type go to the foreground window, whichever window
    // an earlier test left there.
    SetForegroundWindow(Form->Handle());
    // The change of foreground window may not have happened yet when SetForegroundWindow returns,
    // hence the wait. A fatal failure here keeps the test body from running, so no keys or clicks
    // go to another window.
    ASSERT_TRUE(guitest::WaitFor([&] { return GetForegroundWindow() == Form->Handle(); }));
    Settle();
  }
  // The panel gets one child that fills its client area and takes its parent's colour. The frame
  // test measures that child, and the theme test compares its colour with the panel's. Form owns
  // both.
  TTBTDockablePanel* AddPanel(TTBDock* dock, const wchar_t* caption) {
    auto* p = new TTBTDockablePanel(Form);
    p->SetCaption(caption);
    p->SetParent(dock);
    auto* child = new TPanel(Form);
    child->SetAlign(alClient);
    child->SetParentColor(true);
    child->SetParent(p);
    return p;
  }
  // Turns the problems a Drive run reports into non-fatal failures, so the checks that follow the
  // drag still run and show the state it left.
  static void Expect(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }

  TTBTDock *Right = nullptr, *Bottom = nullptr;
  TTBTDockablePanel *Editors = nullptr, *Results = nullptr;
};

}  // namespace

// Uses no fixture: the theme and the colour set must be there from startup, before any form or
// panel is made.
TEST(DkPanelsStartup, TheLayerRegistersZudadez2AndTheDefaultColourSet) {
  EXPECT_TRUE(IsThemeAvailable(L"Zudadez2"));
  EXPECT_NE(DefaultColorSet, nullptr);
}

TEST_F(DkPanels, DockedFramesFollowTheDockAndTheRotation) {
  // Right dock: caption band on top, docked width across, the dock's height along.
  const RECT er = ClientSize(Editors);
  EXPECT_EQ(er.right, 375);
  // The frame adds 2 pixels on each side to the docked client width: 375 + 4 = 379.
  EXPECT_EQ(Editors->Width(), 375 + 4);
  EXPECT_EQ(Editors->Height(), Right->ClientHeight());
  // With the band on top, the height pays for it: the client loses C() + 4, which is 21 pixels for
  // a band of 17.
  EXPECT_EQ(er.bottom, Editors->Height() - C() - 4);
  EXPECT_EQ(Right->Width(), Editors->Width());
  // The child fills the client area.
  TControl* child = Editors->Controls(0);
  EXPECT_EQ(child->Width(), er.right);
  EXPECT_EQ(child->Height(), er.bottom);
  // Bottom dock, automatic rotation: the band runs along the left edge.
  const RECT rr = ClientSize(Results);
  // No test code sets this height: 128 is the docked height a new panel starts with.
  EXPECT_EQ(rr.bottom, 128);
  EXPECT_EQ(Results->Height(), 128 + 4);
  EXPECT_EQ(rr.right, Results->Width() - C() - 4);
  POINT origin{0, 0};
  ClientToScreen(Results->Handle(), &origin);
  // The distance from the window's left edge to the client origin is 2 pixels of frame plus the
  // band. The sizes above would be the same with the band on the right; this offset tells the two
  // apart.
  EXPECT_EQ(origin.x - WindowRect(Results).left, 2 + C());
  // Always horizontal: the band goes back on top.
  Results->SetCaptionRotation(dpcrAlwaysHorz);
  EXPECT_EQ(Results->GetDockedBorderSize().y, C() + 4);
  origin = POINT{0, 0};
  ClientToScreen(Results->Handle(), &origin);
  EXPECT_EQ(origin.y - WindowRect(Results).top, 2 + C());
  // Setters keep their limits.
  Editors->SetMinClientWidth(3);
  // A minimum below 8 is raised to 8, so 3 does not stay.
  EXPECT_EQ(Editors->MinClientWidth(), 8);
  Editors->SetMinClientWidth(32);
  Editors->SetDockedWidth(10);
  // A docked width below the minimum client width is raised to it, so 10 becomes 32, and the
  // window follows at once without a Settle.
  EXPECT_EQ(Editors->DockedWidth(), 32);
  EXPECT_EQ(ClientSize(Editors).right, 32);
  EXPECT_EQ(WindowViewTypeOf(Editors), 0x4401);
}

// The points are worked out from the window rectangles, and mid lies halfway down the panel, clear
// of the caption band and its button.
TEST_F(DkPanels, HitCodesAndCursorsOfTheDockedFrame) {
  const RECT e = WindowRect(Editors);
  const int mid = (e.top + e.bottom) / 2;
  EXPECT_EQ(HitAt(Editors, {e.left, mid}), HTLEFT);
  // The resize strip is three pixels wide, from e.left to e.left + 2, and this is its last column.
  EXPECT_EQ(HitAt(Editors, {e.left + 2, mid}), HTLEFT);
  EXPECT_EQ(HitAt(Editors, {e.left + 100, e.top + 2 + C() / 2}), 2000);
  EXPECT_EQ(HitAt(Editors, {e.right - 5, e.top + 5}), 2001);
  EXPECT_EQ(HitAt(Editors, {e.left + 100, mid}), HTCLIENT);
  const RECT r = WindowRect(Results);
  EXPECT_EQ(HitAt(Results, {(r.left + r.right) / 2, r.top + 1}), HTTOP);
  EXPECT_EQ(HitAt(Results, {r.left + 5, r.bottom - 5}), 2001);  // the vertical band's end
  // Cursors: resize edges, and the plain arrow over the caption.
  struct {
    // The hit code goes in the low word of WM_SETCURSOR's lParam, so a cursor can be asked for
    // without the pointer being there. Editors sits in a plain dock without split lines and still
    // answers 86 and 89 with split cursors: the code alone decides.
    TTBTDockablePanel* panel;
    int code;
    TCursor cursor;
  } const cases[] = {{Editors, HTLEFT, crSizeWE}, {Results, HTTOP, crSizeNS}, {Editors, 2000, crArrow},
                     {Editors, 86, crHSplit},     {Editors, 89, crVSplit}};
  // The cursor is cleared before each message, so one left by the previous case cannot make the
  // next one pass.
  for (const auto& c : cases) {
    ::SetCursor(nullptr);
    const LRESULT handled = SendMessageW(c.panel->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(c.panel->Handle()),
                                         MAKELPARAM(c.code, WM_MOUSEMOVE));
    // A result of 1 says the message was handled and the cursor is set.
    EXPECT_EQ(handled, 1) << c.code;
    EXPECT_EQ(GetCursor(), Screen->Cursors(c.cursor)) << c.code;
  }
  // Not resizable: the edge is the frame, no resize code.
  Editors->SetResizable(false);
  EXPECT_NE(HitAt(Editors, {e.left + 1, mid}), HTLEFT);
}

// The panel is docked at the right, so its free edge is the left one: moving the pointer 40 pixels
// left makes it 40 wider, and moving back must give the exact starting width without drift.
TEST_F(DkPanels, AFortyPixelEdgeDragWidensAndTheWayBackRestores) {
  const int width = Editors->Width(), docked = Editors->DockedWidth();
  std::vector<int> seen;
  // Records the stages of the width changes and leaves the proposed size alone, so watching the
  // drag does not alter it.
  Editors->OnDockedResizing = [&](TObject*, bool vertical, int& size, TTBTResizingStage stage, bool&) {
    if (!vertical) seen.push_back(stage);
    (void)size;
  };
  Expect(Drive([&](TDriver& d) {
    const RECT er = WindowRect(Editors);
    const POINT from{er.left + 1, (er.top + er.bottom) / 2};
    d.MoveTo(from);
    // The button goes down after the hit test answers HTLEFT at this point; a press before that
    // could miss the edge and start no drag.
    d.WaitForHit([&] { return Editors->Handle(); }, from, HTLEFT, "the left edge under the pointer");
    d.LeftDown();
    d.WaitFor([&] { return Editors->IsResizing(); }, "the edge drag begun");
    d.Glide(from, {from.x - 40, from.y});
    d.WaitFor([&] { return Editors->Width() == width + 40; }, "40 pixels wider");
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(Editors->IsResizing()); }) != 0, "resizing");
    d.Glide({from.x - 40, from.y}, from);
    d.WaitFor([&] { return Editors->Width() == width; }, "back to the start");
    d.LeftUp();
    // The capture is gone once the release has been handled, so the checks below see the final
    // state.
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
  }));
  EXPECT_EQ(Editors->Width(), width);
  EXPECT_EQ(Editors->DockedWidth(), docked);
  EXPECT_FALSE(Editors->IsResizing());
  // At least a begin, one step and an end; the number of steps between depends on how the mouse
  // moves arrive.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), rsBeginResizing);
  EXPECT_EQ(seen.back(), rsEndResizing);
}

// Escape does not take the drag back: the width reached so far is kept, 375 + 40 = 415.
TEST_F(DkPanels, EscapeEndsTheEdgeDragLikeARelease) {
  const int docked = Editors->DockedWidth(), width = Editors->Width();
  Expect(Drive([&](TDriver& d) {
    const RECT er = WindowRect(Editors);
    const POINT from{er.left + 1, (er.top + er.bottom) / 2};
    d.MoveTo(from);
    d.WaitForHit([&] { return Editors->Handle(); }, from, HTLEFT, "the left edge under the pointer");
    d.LeftDown();
    d.WaitFor([&] { return Editors->IsResizing(); }, "the edge drag begun");
    d.Glide(from, {from.x - 40, from.y});
    // Escape must come after the last move has been handled, or the drag would end at a smaller
    // width.
    d.WaitFor([&] { return Editors->Width() == width + 40; }, "the last step arrived");
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !Editors->IsResizing(); }, "the drag ended");
    // The drag is already over; this lets go of the button still held down, so it does not stay
    // pressed for later input.
    d.LeftUp();
  }));
  EXPECT_EQ(Editors->DockedWidth(), docked + 40);
  EXPECT_EQ(ClientSize(Editors).right, docked + 40);
  // The dock is as wide as the panel with its frame: 40 more pixels plus the 4 of the border, 375
  // + 44 = 419.
  EXPECT_EQ(Right->Width(), docked + 44);
}

TEST_F(DkPanels, TheEdgeDragStopsAtTheLimits) {
  Editors->SetMaxClientWidth(400);
  Expect(Drive([&](TDriver& d) {
    const RECT er = WindowRect(Editors);
    const POINT from{er.left + 1, (er.top + er.bottom) / 2};
    d.MoveTo(from);
    d.WaitForHit([&] { return Editors->Handle(); }, from, HTLEFT, "the left edge under the pointer");
    d.LeftDown();
    d.WaitFor([&] { return Editors->IsResizing(); }, "the edge drag begun");
    // The first stroke asks for 375 + 100 = 475, above the maximum of 400. The second ends 500
    // pixels right of the start, asking for 375 - 500 = -125, which the minimum of 32 stops.
    d.Glide(from, {from.x - 100, from.y}, 4);
    d.Glide({from.x - 100, from.y}, {from.x + 500, from.y}, 4);
    d.WaitFor([&] { return Editors->DockedWidth() == 32; }, "the minimum");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
  }));
  EXPECT_EQ(Editors->DockedWidth(), 32);
}

TEST_F(DkPanels, TheCloseButtonHidesThePanel) {
  int closed = 0;
  Editors->OnClose = [&](TObject*) { ++closed; };
  Expect(Drive([&](TDriver& d) {
    const RECT er = WindowRect(Editors);
    // The middle of the close button: past the 2-pixel frame, then half a band in from the right
    // and from the top. At C() = 17 that is 10 pixels from each edge.
    d.Click({er.right - 2 - C() / 2, er.top + 2 + C() / 2});
    d.WaitFor([&] { return !Editors->Visible(); }, "hidden");
  }));
  // One click raises OnClose once. The panel is hidden, not destroyed, and the dock it leaves
  // empty shrinks to nothing.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Right->Width(), 0);
}

TEST_F(DkPanels, FloatingAndDockingBackKeepSeparateSizes) {
  // Taken before floating, because the first float copies the height the docked client area had.
  const int dockedHeight = ClientSize(Editors).bottom;
  Editors->SetFloating(true);
  Settle();
  // The first float takes the docked width and the height it had.
  EXPECT_EQ(Editors->FloatingWidth(), 375);
  EXPECT_EQ(Editors->FloatingHeight(), dockedHeight);
  EXPECT_EQ(ClientSize(Editors).right, 375);
  EXPECT_EQ(Right->Width(), 0);
  // While the panel floats these setters act at once, on its client area and on the floating
  // window around it, and leave the docked width at 375.
  Editors->SetFloatingWidth(220);
  Editors->SetFloatingHeight(180);
  EXPECT_EQ(ClientSize(Editors).right, 220);
  EXPECT_EQ(ClientSize(Editors->FloatingWindowParent()).right, 220);
  // Differs from the docked value 0x4401 in the bit 0x0800 alone.
  EXPECT_EQ(WindowViewTypeOf(Editors), 0x4C01);
  Editors->SetCurrentDock(Right);
  Settle();
  EXPECT_EQ(Editors->CurrentDock(), Right);
  EXPECT_EQ(ClientSize(Editors).right, 375);
  EXPECT_EQ(Editors->DockedWidth(), 375);
  Editors->SetFloating(true);
  Settle();
  // The second float uses the panel's own floating size, 220 x 180, instead of copying the docked
  // one again.
  EXPECT_EQ(ClientSize(Editors).right, 220);
  EXPECT_EQ(ClientSize(Editors).bottom, 180);
  // Sizing the floating frame changes only the floating size.
  Editors->FloatingWindowParent()->SetClientSize(260, 190);
  Editors->SetBounds(0, 0, 260, 190);
  EXPECT_EQ(Editors->FloatingWidth(), 260);
  EXPECT_EQ(Editors->DockedWidth(), 375);
}

TEST_F(DkPanels, PositionDataRoundTripsInOrderAndIgnoresDamagedValues) {
  Editors->SetFloatingWidth(300);
  Editors->SetSplitHeight(90);
  std::vector<std::pair<String, int>> written;
  TTBWritePositionData w;
  // Called once for each value; the pairs are kept in a vector because the order of writing is
  // checked too.
  w.WriteIntProc = [&](const String& name, const String& value, int data, void*) {
    EXPECT_EQ(name, L"SpecialEditors");
    written.emplace_back(value, data);
  };
  Editors->WritePositionData(w);
  // Just 300 and 90 were set here and 375 by the fixture. The others are a new panel's values: 128
  // for the docked height, and 0 for a floating or split size not yet set.
  const std::vector<std::pair<String, int>> expected{
      {L"DPDockedWidth", 375}, {L"DPDockedHeight", 128}, {L"DPFloatingWidth", 300},
      {L"DPFloatingHeight", 0}, {L"DPSplitWidth", 0},    {L"DPSplitHeight", 90}};
  EXPECT_EQ(written, expected);

  // Read back into another panel: the same values, read in the same order.
  auto* other = AddPanel(Right, L"Other");
  other->SetName(L"Other");
  std::map<String, int> store(written.begin(), written.end());
  // A stored 5 is taken as it is, though SetDockedWidth would raise it to 32. The two values below
  // lie outside 0 to 32767 and count as absent, so the panel keeps its 128 and 0.
  store[L"DPDockedWidth"] = 5;          // below the minimum: stored as it is
  store[L"DPDockedHeight"] = -40;       // damaged: absent
  store[L"DPFloatingHeight"] = 1 << 30;  // damaged: absent
  std::vector<String> order;
  TTBReadPositionData r;
  // The name is ignored, so what one panel wrote can be read by another. A missing value gives
  // back the default passed in.
  r.ReadIntProc = [&](const String&, const String& value, int def, void*) {
    order.push_back(value);
    auto it = store.find(value);
    return it == store.end() ? def : it->second;
  };
  other->ReadPositionData(r);
  std::vector<String> names;
  for (const auto& e : expected) names.push_back(e.first);
  EXPECT_EQ(order, names);
  EXPECT_EQ(other->DockedWidth(), 5);
  EXPECT_EQ(other->DockedHeight(), 128);
  EXPECT_EQ(other->FloatingWidth(), 300);
  EXPECT_EQ(other->FloatingHeight(), 0);
  EXPECT_EQ(other->SplitHeight(), 90);
}

// Three panels with equal split heights of 100 are stretched to the dock's length in proportion,
// so they end up equal but for rounding.
TEST_F(DkPanels, TheMultiDockSharesItsLengthAndRefusesOtherWindows) {
  auto* multi = new TTBTMultiDock(Form);
  multi->SetPosition(dpLeft);
  multi->SetParent(Form);
  std::vector<TTBTDockablePanel*> panels;
  for (int i = 0; i < 3; ++i) {
    auto* p = AddPanel(multi, L"Part");
    p->SetSplitHeight(100);
    panels.push_back(p);
  }
  Settle();
  const int total = multi->ClientHeight();
  int sum = 0;
  for (auto* p : panels) {
    // One pixel either way is left for rounding: a length of 331 is shared as 110, 111, 110. The
    // sum must still match the length exactly, with no gap or overflow.
    EXPECT_GE(p->Height(), total / 3 - 1);
    EXPECT_LE(p->Height(), total / 3 + 1);
    sum += p->Height();
  }
  EXPECT_EQ(sum, total);
  EXPECT_EQ(panels[1]->Top(), panels[0]->Height());
  // Split lines lie between neighbours, so the outer edges of the first and last panels have none.
  EXPECT_TRUE(panels[0]->IsSplitEdge(dpeBottom));
  EXPECT_FALSE(panels[0]->IsSplitEdge(dpeTop));
  EXPECT_TRUE(panels[2]->IsSplitEdge(dpeTop));
  EXPECT_FALSE(panels[2]->IsSplitEdge(dpeBottom));
  const RECT m = WindowRect(panels[1]);
  // The middle panel has a line on both sides: 88 is the one at its top, 89 the one at its bottom.
  EXPECT_EQ(HitAt(panels[1], {(m.left + m.right) / 2, m.top + 1}), 88);
  EXPECT_EQ(HitAt(panels[1], {(m.left + m.right) / 2, m.bottom - 1}), 89);
  // The split line between panels 1 and 2 dragged down by 30.
  const int h0 = panels[0]->Height(), h1 = panels[1]->Height();
  Expect(Drive([&](TDriver& d) {
    // The line is grabbed from the lower panel's side, one pixel below its top edge, so panels[1]
    // is the one that reports IsSplitting.
    const POINT from{(m.left + m.right) / 2, m.top + 1};
    d.MoveTo(from);
    d.WaitForHit([&] { return panels[1]->Handle(); }, from, 88, "the split line under the pointer");
    d.LeftDown();
    d.WaitFor([&] { return panels[1]->IsSplitting(); }, "the split drag begun");
    d.Glide(from, {from.x, from.y + 30});
    d.WaitFor([&] { return panels[0]->Height() == h0 + 30; }, "the last step arrived");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the split drag ended");
  }));
  EXPECT_EQ(panels[0]->Height(), h0 + 30);
  EXPECT_EQ(panels[1]->Height(), h1 - 30);
  // The drag also stores the new height as the split height, not just the window's size.
  EXPECT_EQ(panels[0]->SplitHeight(), h0 + 30);
  EXPECT_FALSE(panels[0]->IsSplitting());

  auto* bar = new TTBTToolbar(Form);
  try {
    // The refusal comes as an exception and must leave the toolbar without a parent. Accepts gives
    // the same answer without raising.
    bar->SetParent(multi);
    ADD_FAILURE() << "a toolbar went into the multi-dock";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, L"Cannot insert TTBTToolbar into TTBTMultiDock");
  }
  EXPECT_EQ(bar->Parent(), nullptr);
  EXPECT_FALSE(multi->Accepts(bar));
  EXPECT_TRUE(multi->Accepts(panels[0]));
  delete bar;
}

// One panel stays docked and the other floats, so a switch is checked on both kinds of frame as
// well as on a toolbar.
TEST_F(DkPanels, ASwitchOfThemeRepaintsAndKeepsClientSizes) {
  auto* top = AddDock(dpTop);
  auto* bar = new TTBTToolbar(Form);
  bar->SetParent(top);
  AddThemed(Form, bar->Items(), L"Item");
  Results->SetFloating(true);
  Settle();
  // Measured once before the first switch; comparing with these sizes each time also catches a
  // drift that builds up over several switches.
  const RECT docked = ClientSize(Editors), floating = ClientSize(Results);
  for (const wchar_t* theme : {L"Zudadez2", L"Default", L"Zudadez2"}) {
    SetActiveTheme(theme);
    Settle();
    EXPECT_EQ(ActiveThemeName(), theme);
    const RECT e = ClientSize(Editors);
    EXPECT_TRUE(EqualRect(&docked, &e)) << "docked, " << theme;
    const RECT f = ClientSize(Results);
    EXPECT_TRUE(EqualRect(&floating, &f)) << "floating, " << theme;
    EXPECT_EQ(Editors->EffectiveColor(), ActiveTheme->GetViewColor(WindowViewTypeOf(Editors)));
    EXPECT_EQ(bar->EffectiveColor(), ActiveTheme->GetViewColor(WindowViewTypeOf(bar))) << theme;
    // The child takes its parent's colour, so it must show the new theme's panel colour without
    // being set itself.
    EXPECT_EQ(EffectiveColorOf(Editors->Controls(0)), Editors->EffectiveColor()) << theme;
    // The frame's border follows the theme.
    const TPoint border = Results->GetFloatingBorderSize();
    POINT expected{0, 0};
    // The theme fills in the border for the panel's view type with the floating flag added, and
    // the panel must report the same width.
    ActiveTheme->GetViewBorder(WindowViewTypeOf(Results) | vtFloating, expected);
    EXPECT_EQ(border.x, expected.x);
  }
}
