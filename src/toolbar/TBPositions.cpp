/*
 * Saves and restores the placement of the dockable windows a form owns, through the caller's
 * callbacks and keyed by window name. Both directions share the value names and the revision
 * number, so a change to one has to be matched in the other. The saved "DockedTo" steers loading:
 * a dock's name, "+" for floating, or empty for a window whose place is left as it is. Docks stay
 * in update while the windows move.
 */
#include "toolbar/TBPositions.h"

#include "toolbar/ToolbarStrings.h"

namespace {

constexpr int kPositionRev = 2000;

// Ignores case and returns the first match among the components the form owns directly.
TTBDock* FindDock(TComponent* Form, const String& Name) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* d = dynamic_cast<TTBDock*>(Form->Components(i)); d && SameText(d->Name(), Name)) return d;
  return nullptr;
}

}  // namespace

void SaveToolbarPositions(TComponent* Form, const TTBPositionWriteIntProc& WriteIntProc,
                          const TTBPositionWriteStringProc& WriteStringProc, void* ExtraData) {
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* w = dynamic_cast<TTBCustomDockableWindow*>(Form->Components(i));
    if (!w || w->Name().empty() || (!w->Floating() && !w->Docked())) continue;
    const String& name = w->Name();
    WriteIntProc(name, L"Rev", kPositionRev, ExtraData);
    WriteIntProc(name, L"Visible", w->Visible() ? 1 : 0, ExtraData);
    // Stays empty for a window in a dock that does not allow dragging; loading then restores its
    // visibility only.
    String dockedTo;
    if (w->Floating()) {
      dockedTo = L"+";
    } else if (TTBDock* d = w->CurrentDock(); d && d->AllowDrag()) {
      // Loading finds a dock by name alone, so a nameless one could not be restored. Values
      // written before the exception stay written.
      if (d->Name().empty()) throw Exception(LoadStr(STBDockedToNoName));
      dockedTo = d->Name();
    }
    WriteStringProc(name, L"DockedTo", dockedTo, ExtraData);
    WriteStringProc(name, L"LastDock", w->LastDock() ? w->LastDock()->Name() : String(), ExtraData);
    WriteIntProc(name, L"DockRow", w->DockRow(), ExtraData);
    WriteIntProc(name, L"DockPos", w->DockPos(), ExtraData);
    WriteIntProc(name, L"FloatLeft", w->FloatingPosition().x, ExtraData);
    WriteIntProc(name, L"FloatTop", w->FloatingPosition().y, ExtraData);
    w->WritePositionData({WriteIntProc, WriteStringProc, ExtraData});
  }
}

void LoadToolbarPositions(TComponent* Form, const TTBPositionReadIntProc& ReadIntProc,
                          const TTBPositionReadStringProc& ReadStringProc, void* ExtraData) {
  std::vector<TTBDock*> docks;
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* d = dynamic_cast<TTBDock*>(Form->Components(i))) {
      d->BeginUpdate();
      docks.push_back(d);
    }
  // Declared after the list, so it is destroyed first and still finds the docks. It also ends the
  // updates when a callback throws.
  struct TEndUpdates {
    std::vector<TTBDock*>& Docks;
    ~TEndUpdates() {
      for (auto it = Docks.rbegin(); it != Docks.rend(); ++it) (*it)->EndUpdate();
    }
  } endUpdates{docks};
  const TTBReadPositionData data{ReadIntProc, ReadStringProc, ExtraData};
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* w = dynamic_cast<TTBCustomDockableWindow*>(Form->Components(i));
    if (!w || w->Name().empty()) continue;
    const String name = w->Name();
    if (ReadIntProc(name, L"Rev", 0, ExtraData) != kPositionRev) continue;
    w->SetVisible(ReadIntProc(name, L"Visible", w->Visible() ? 1 : 0, ExtraData) != 0);
    const String dockedTo = ReadStringProc(name, L"DockedTo", String(), ExtraData);
    if (dockedTo.empty()) continue;
    TTBDock* dock = nullptr;
    if (dockedTo != L"+") {
      dock = FindDock(Form, dockedTo);
      // The window keeps its present place when its dock is gone or refuses dragging; visibility
      // has already been applied.
      if (!dock || !dock->AllowDrag()) continue;
    }
    w->SetDockRow(ReadIntProc(name, L"DockRow", w->DockRow(), ExtraData));
    w->SetDockPos(ReadIntProc(name, L"DockPos", w->DockPos(), ExtraData));
    const int left = ReadIntProc(name, L"FloatLeft", 0, ExtraData);
    const int top = ReadIntProc(name, L"FloatTop", 0, ExtraData);
    w->ReadPositionData(data);
    // Set for docked windows too, so that their saved floating place is kept.
    w->SetFloatingPosition(MakePoint(left, top));
    if (dock) {
      w->SetParent(dock);
    } else {
      w->SetFloating(true);
      // The saved coordinates may lie outside the present screen area.
      w->MoveOnScreen(true);
      if (w->UseLastDock()) {
        const String last = ReadStringProc(name, L"LastDock", String(), ExtraData);
        if (!last.empty())
          if (TTBDock* d = FindDock(Form, last)) w->SetLastDock(d);
      }
    }
    w->Arrange();
    w->DoneReadingPositionData(data);
  }
}
