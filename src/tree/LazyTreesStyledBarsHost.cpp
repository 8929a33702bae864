// The tree's side of the styled scroll bars: switching them on and off,
// what their hook is told of the tree, and the hook registered for the
// string and draw trees under a custom style.
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::SetStyledScrollBars(bool value) {
  if (value == static_cast<bool>(styleHook_)) return;
  if (value) {
    HandleNeeded();
    styleHook_ = std::make_unique<TLTStyledScrollBarsHook>(styledBarsHost_);
  } else {
    styleHook_.reset();
  }
}

void TBaseLazyTree::UpdateStyledScrollBars() {
  if (styleHook_ && TWinControl::HandleAllocated()) SendMessageW(handle_, CM_UPDATESTYLEDSCROLLBARS, 0, 0);
}

void TBaseLazyTree::AttachStyleHook() {
  if (styleHook_) return;
  std::unique_ptr<TStyleHook> hook = CreateStyleHook(StyleClassName(), this);
  if (auto* bars = dynamic_cast<TLTStyledScrollBarsHook*>(hook.get())) {
    hook.release();
    styleHook_.reset(bars);
    UpdateStyledScrollBars();
  }
}

const bool TBaseLazyTree::styledBarsRegistered_ = [] {
  auto factory = [](TWinControl* control) -> std::unique_ptr<TStyleHook> {
    auto* tree = dynamic_cast<TBaseLazyTree*>(control);
    return tree ? std::make_unique<TLTStyledScrollBarsHook>(tree->styledBarsHost_) : nullptr;
  };
  RegisterStyleHook(L"TLazyStringTree", factory);
  RegisterStyleHook(L"TLazyDrawTree", factory);
  return true;
}();

HWND TBaseLazyTree::TStyledBarsHost::BarsWindow() { return Tree->Handle(); }

void TBaseLazyTree::TStyledBarsHost::BarsDefaultHandler(TMessage& m) {
  // The tree's WndProc gives every message to the hook first: not this one.
  Tree->styleHookBypass_ = true;
  Tree->WndProc(m);
}

TTreeRect TBaseLazyTree::TStyledBarsHost::BarsHeaderRect() {
  const TLTHeader& header = Tree->Header();
  if (!header.Options().Contains(hoVisible)) return {};
  return {0, -static_cast<int64_t>(header.Height()), Tree->ClientWidth(), 0};
}

TLTStyledBarColors TBaseLazyTree::TStyledBarsHost::BarsColors() {
  const TLTColors& colors = Tree->Colors;
  return {.Track = colors.BorderColor,
          .Face = Tree->BackGroundColor(),
          .Normal = colors.TreeLineColor,
          .Hot = colors.HotColor,
          .Pressed = colors.FocusedSelectionColor,
          .Disabled = colors.DisabledColor};
}

bool TBaseLazyTree::TStyledBarsHost::BarsInStyle() { return (Tree->StyleElements & seBorder) != 0; }
