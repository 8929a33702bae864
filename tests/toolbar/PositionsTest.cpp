// Saving and loading toolbar positions through callbacks into a map: what
// comes back, what is skipped, and that each dock arranges once.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "gui/GuiTestUtil.h"
#include "toolbar/DocksFormTest.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBPositions.h"
#include "toolbar/TBSettings.h"

using namespace guitest;
using namespace tbtest;

namespace {

// An in-memory store of the values, by window and value name.
struct TStore {
  // One map holds both kinds of value, so reading a name back as the wrong kind can be noticed.
  // Saving the same name twice keeps the later value.
  std::map<std::pair<String, String>, std::variant<int, String>> Values;
  // The map sorts its keys, so the order of the calls has to be kept separately for the test that
  // checks it.
  std::vector<std::pair<String, String>> Written;  // in order
  void Save(TComponent* form) {
    SaveToolbarPositions(
        form,
        [this](const String& w, const String& v, int d, void*) {
          Values[{w, v}] = d;
          Written.emplace_back(w, v);
        },
        [this](const String& w, const String& v, const String& d, void*) {
          Values[{w, v}] = d;
          Written.emplace_back(w, v);
        },
        nullptr);
  }
  void Load(TComponent* form) {
    LoadToolbarPositions(
        form,
        [this](const String& w, const String& v, int def, void*) {
          auto it = Values.find({w, v});
          // A missing value, or one stored as a string, gives the caller's default, just as a
          // store that had never seen the name would.
          return it != Values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : def;
        },
        [this](const String& w, const String& v, const String& def, void*) {
          auto it = Values.find({w, v});
          return it != Values.end() && std::holds_alternative<String>(it->second) ? std::get<String>(it->second)
                                                                                 : def;
        },
        nullptr);
  }
};

// A snapshot of where a window is. It holds both the requested row and position and the effective
// ones, since a dock may place a window elsewhere than asked.
struct TPlace {
  TWinControl* Parent;
  bool Visible, Floating;
  int Row, Pos, EffRow, EffPos;
  TPoint FloatPos;
  bool operator==(const TPlace& o) const {
    // The floating position counts only for floating windows. Floating has already been found
    // equal at that point, so testing one side is enough, and docked windows may differ in
    // FloatPos.
    return Parent == o.Parent && Visible == o.Visible && Floating == o.Floating && Row == o.Row && Pos == o.Pos &&
           EffRow == o.EffRow && EffPos == o.EffPos && (!Floating || (FloatPos.x == o.FloatPos.x &&
                                                                      FloatPos.y == o.FloatPos.y));
  }
};

TPlace PlaceOf(TTBCustomDockableWindow* w) {
  // A floating window's parent is recorded as null, so the comparison rests on its floating
  // position and not on whichever control hosts it.
  TWinControl* parent = w->Floating() ? nullptr : w->Parent();
  return {parent,         w->Visible(),          w->Floating(),         w->DockRow(),
          w->DockPos(),   w->EffectiveDockRow(), w->EffectiveDockPos(), w->FloatingPosition()};
}

class Positions : public TDocksFormTest {
 protected:
  std::vector<TTBCustomDockableWindow*> Windows() {
    return {Form->MenuBar, Form->Standard, Form->ViewBar, Form->Navigator, Form->Palette, Form->Tools};
  }
};

}  // namespace

TEST_F(Positions, WhatIsSavedComesBackAfterEverythingMoved) {
  // Sizes and a position set on purpose before saving, so that the checks at the end can tell
  // restored values from the ones set in between.
  Form->Tools->SetClientSize(150, 180);
  Form->Palette->SetFloatingWidth(90);
  Form->Palette->SetFloatingPosition(MakePoint(Form->Left() + 300, Form->Top() + 200));
  TStore store;
  store.Save(Form);
  std::map<String, TPlace> before;
  // Taken right after saving and before anything moves, so it describes the same state as the
  // store.
  for (auto* w : Windows()) before[w->Name()] = PlaceOf(w);
  // The values of a toolbar, in the order they are written.
  std::vector<String> names;
  for (auto& [w, v] : store.Written)
    if (w == L"Navigator") names.push_back(v);
  EXPECT_EQ(names, (std::vector<String>{L"Rev", L"Visible", L"DockedTo", L"LastDock", L"DockRow", L"DockPos",
                                        L"FloatLeft", L"FloatTop", L"FloatRightX"}));
  // A floating window saves "+" in place of a dock name.
  EXPECT_EQ(std::get<String>(store.Values[{L"Palette", L"DockedTo"}]), L"+");
  EXPECT_EQ(std::get<String>(store.Values[{L"Navigator", L"DockedTo"}]), L"TopDock");
  EXPECT_EQ(std::get<int>(store.Values[{L"Tools", L"ClientWidth"}]), 150);

  // The windows are disturbed in different ways: docked elsewhere, floated, hidden or resized.
  // MenuBar is not touched directly but is still compared, as its neighbours leave and return.
  Form->Navigator->SetCurrentDock(Form->LeftDock);
  Form->Standard->SetFloating(true);
  Form->ViewBar->SetVisible(false);
  Form->Palette->SetCurrentDock(Form->BottomDock);
  Form->Palette->SetFloatingWidth(0);
  Form->Tools->SetFloating(true);
  Form->Tools->SetClientSize(90, 90);
  store.Load(Form);
  Settle();
  for (auto* w : Windows()) {
    const TPlace& a = before[w->Name()];
    const TPlace b = PlaceOf(w);
    EXPECT_TRUE(a == b) << StringToUtf8(w->Name()) << " row " << a.Row << "->" << b.Row << " pos " << a.Pos << "->"
                        << b.Pos << " eff " << a.EffRow << "," << a.EffPos << "->" << b.EffRow << "," << b.EffPos
                        << " floating " << a.Floating << "->" << b.Floating;
  }
  EXPECT_EQ(Form->Palette->FloatingWidth(), 90);
  EXPECT_EQ(Form->Tools->ClientWidth(), 150);
  EXPECT_EQ(Form->Tools->ClientHeight(), 180);
  EXPECT_TRUE(Form->ViewBar->Visible());
  // Palette floats again by now, so the dock it remembers shows in LastDock.
  EXPECT_EQ(Form->Palette->LastDock(), Form->BottomDock);
}

TEST_F(Positions, AnotherRevisionOrAnEmptyOrUnknownDockLeavesTheWindowWhereItIs) {
  TStore store;
  store.Save(Form);
  // Any revision other than the expected one discards the window's whole record. The Visible value
  // of 0 stored next is there to prove it: Navigator must stay visible.
  store.Values[{L"Navigator", L"Rev"}] = 1999;
  store.Values[{L"Navigator", L"Visible"}] = 0;
  store.Values[{L"ViewBar", L"DockedTo"}] = String(L"NoSuchDock");
  // Both windows leave the dock they were saved in, so staying put can be told apart from being
  // restored.
  Form->Navigator->SetCurrentDock(Form->LeftDock);
  Form->ViewBar->SetCurrentDock(Form->LeftDock);
  store.Load(Form);
  EXPECT_EQ(Form->Navigator->CurrentDock(), Form->LeftDock);
  EXPECT_TRUE(Form->Navigator->Visible());
  EXPECT_EQ(Form->ViewBar->CurrentDock(), Form->LeftDock);
}

TEST_F(Positions, ALockedDockSavesNoDockAndItsWindowsStayOnLoading) {
  Form->TopDock->SetAllowDrag(false);
  TStore store;
  store.Save(Form);
  EXPECT_EQ(std::get<String>(store.Values[{L"Standard", L"DockedTo"}]), L"");
  // Dragging is allowed again before loading, so Standard stays at the bottom because no dock was
  // recorded for it and not because the dock is locked.
  Form->TopDock->SetAllowDrag(true);
  Form->Standard->SetCurrentDock(Form->BottomDock);
  store.Load(Form);
  EXPECT_EQ(Form->Standard->CurrentDock(), Form->BottomDock);
}

TEST_F(Positions, DockNamesMatchWithoutRegardToCase) {
  TStore store;
  store.Save(Form);
  // Replaces the saved dock, so Navigator can only reach LeftDock if the altered spelling is
  // found.
  store.Values[{L"Navigator", L"DockedTo"}] = String(L"leftDOCK");
  store.Load(Form);
  EXPECT_EQ(Form->Navigator->CurrentDock(), Form->LeftDock);
}

TEST_F(Positions, ADockWithoutANameCannotBeSaved) {
  Form->TopDock->SetName(L"");
  TStore store;
  try {
    store.Save(Form);
    // Reached only when Save returns without throwing.
    ADD_FAILURE() << "saved";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, L"Cannot save dockable window's position because DockedTo's Name property not set");
  }
  // The windows before the failing one stay written.
  EXPECT_EQ(std::get<int>(store.Values[{L"MenuBar", L"Rev"}]), 2000);
}

namespace {

// Counts the layout runs that can take effect. Calls made while arranging is disabled or the dock
// is loading are still passed to the base class but not counted.
class TCountingDock : public TTBDock {
 public:
  using TTBDock::TTBDock;
  int Runs = 0;
  void ArrangeToolbars() override {
    if (FDisableArrangeToolbars == 0 && !IsLoading()) ++Runs;
    TTBDock::ArrangeToolbars();
  }
};

}  // namespace

TEST(PositionsOnce, EachDockArrangesOnceWhenPositionsAreLoaded) {
  TTBFixedSettings settings;
  TakeScreen(settings);
  // The scope is given the address of settings, so settings must outlive it. The form is declared
  // last and is therefore destroyed first, while the settings are still in force.
  TTBSettingsScope scope(&settings);
  TForm form(Application);
  form.SetBounds(50, 50, 600, 400);
  auto* top = new TCountingDock(&form);
  top->SetName(L"Top");
  top->SetParent(&form);
  auto* bottom = new TCountingDock(&form);
  bottom->SetName(L"Bottom");
  bottom->SetPosition(dpBottom);
  bottom->SetParent(&form);
  std::vector<TTBToolbar*> bars;
  for (int i = 0; i < 4; ++i) {
    auto* t = new TTBToolbar(&form);
    t->SetName(L"Bar" + IntToStr(i));
    for (int j = 0; j < 3; ++j) AddItem(&form, t->Items(), (L"Item " + IntToStr(j)).c_str());
    t->SetDockRow(i % 2);
    // Top gets Bar0 to Bar2 in rows 0, 1 and 0; bottom gets Bar3 in row 1.
    t->SetParent(i < 3 ? static_cast<TTBDock*>(top) : bottom);
    bars.push_back(t);
  }
  form.Show();
  Settle();
  TStore store;
  store.Save(&form);
  // Every bar changes sides, so loading has to move all four and both docks lose and gain windows.
  for (TTBToolbar* t : bars) t->SetCurrentDock(t->CurrentDock() == top ? static_cast<TTBDock*>(bottom) : top);
  // Showing the form and swapping the bars arrange the docks too, so the counts start again just
  // before loading.
  top->Runs = bottom->Runs = 0;
  store.Load(&form);
  // Four bars move between the two docks, yet one run each is expected: the layout has to wait
  // until all positions are loaded.
  EXPECT_EQ(top->Runs, 1);
  EXPECT_EQ(bottom->Runs, 1);
  // A low count would mean little if the bars had not moved, so their docks are checked as well.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bars[static_cast<size_t>(i)]->CurrentDock(), i < 3 ? top : bottom);
}
