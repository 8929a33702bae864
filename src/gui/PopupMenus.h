#pragma once
// The base of popup menus that controls show on a context-menu request
// (right click, the menu key, Shift+F10). The toolbar framework's popup menu
// derives from it; the library itself draws no menus here.
#include <windows.h>

#include "gui/Components.h"

enum class TPopupAlignment { paLeft, paRight, paCenter };
using enum TPopupAlignment;
enum class TTrackButton { tbRightButton, tbLeftButton };
using enum TTrackButton;

class TCustomPopupMenu : public TComponent {
 public:
  explicit TCustomPopupMenu(TComponent* owner) : TComponent(owner) {}
  // Shows the menu at a screen point and returns when it has closed.
  virtual void Popup(int x, int y) { PopupPoint = {x, y}; }

  TPopupAlignment Alignment = paLeft;
  // Controls show the menu themselves on a context-menu request.
  bool AutoPopup = true;
  TTrackButton TrackButton = tbRightButton;
  // The control the menu was last shown for (set before Popup).
  TComponent* PopupComponent = nullptr;
  POINT PopupPoint{-1, -1};
  // Fired each time the menu opens, with the menu as sender.
  TNotifyEvent OnPopup;

 protected:
  virtual void DoPopup(TObject* sender) {
    if (OnPopup) OnPopup(sender);
  }
};
