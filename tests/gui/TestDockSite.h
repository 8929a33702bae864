#pragma once
// A drag target for the tests of control drags, noting what it sees.
#include <windows.h>

#include <string>
#include <vector>

#include "gui/ControlDrag.h"

namespace guitest {

using TLog = std::vector<std::string>;

// A drag target: a dock site takes docking drags only (and docks what is
// dropped, filling its client area), a plain target the other drags only.
class TTestDockSite : public TCustomControl {
 public:
  TTestDockSite(TComponent* owner, TLog* log) : TCustomControl(owner), log_(log) {}
  bool DockSite = true;
  bool Accept = true;
  RECT Proposed{};  // the client area on the screen, proposed as the place to land
  void WndProc(TMessage& m) override {
    if (m.Msg != CM_DRAG) {
      TCustomControl::WndProc(m);
      return;
    }
    auto& rec = *reinterpret_cast<TDragRec*>(m.LParam);
    m.Result = 0;
    if (rec.Docking != DockSite) return;
    auto* dock = dynamic_cast<TDragDockObject*>(rec.Source);
    switch (static_cast<TDragMessage>(m.WParam)) {
      case dmFindTarget: rec.Target = this; return;
      case dmDragEnter:
      case dmDragMove:
        if (log_->empty() || log_->back() != "site over") log_->push_back("site over");
        if (dock && Accept) {
          Proposed = {0, 0, ClientWidth(), ClientHeight()};
          MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&Proposed), 2);
          dock->DockRect = Proposed;
        }
        m.Result = Accept;
        return;
      case dmDragLeave: log_->push_back("site leave"); return;
      case dmDragDrop:
        log_->push_back("site drop");
        if (dock) {
          dock->Control->SetParent(this);
          dock->Control->SetBounds(0, 0, ClientWidth(), ClientHeight());
        }
        return;
      default: return;
    }
  }

 private:
  TLog* log_;
};

}  // namespace guitest
