#pragma once
// The Navigator toolbar's sector box between its two labels, and the caret
// of disk and disk-image documents moved sector by sector. The document
// window shows the caret's sector and the sector count in the box; a number
// the user sets moves the caret.
#include <cstdint>
#include <functional>

#include "app/SectorNavigation.h"
#include "gui/Components.h"

class TAction;
class TFormHexView;
class TTBTLabelItem;
class TTBTSpinEditItem;
class TTBTToolbar;

class TSectorNavigator : public TComponent {
 public:
  // `activeView` gives the active document window (null without one) at
  // each use.
  TSectorNavigator(TComponent* owner, std::function<TFormHexView*()> activeView);

  // Puts the box and its labels on the toolbar. They act through their own
  // events; their commands only carry the rule's enabled state.
  void CreateItems(TTBTToolbar& toolbar, TAction* sectorPosition, TAction* sectorSize);
  // The active disk or disk-image document's caret one step on.
  void Step(TSectorStep step);
  // The active disk or disk-image document's caret to sector `value` of the
  // box, within the box's limits.
  void GoTo(double value, double minValue, double maxValue);
  // The box shows the caret's sector; the caret is there already, so this
  // change does not move it.
  void ShowSector(int64_t sector);
  // The box's maximum and the label "of %t" beside it.
  void ShowSectorCount(int64_t count);

 protected:
  // The items are this part's; the toolbar that holds them frees them when
  // it goes first, which this hears of here.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::function<TFormHexView*()> activeView_;
  TTBTLabelItem* positionLabel_ = nullptr;
  TTBTSpinEditItem* sectorBox_ = nullptr;
  TTBTLabelItem* countLabel_ = nullptr;
  // A change of the box moves the caret only while set.
  bool boxMovesCaret_ = false;
};
