// Toolbars: a floating frame sized by whole wrap layouts, and the toolbar's
// own position value.
#include "toolbar/TBToolbar.h"

void TTBCustomToolbar::GetWrapSizes(std::vector<TTBWrapSize>& List) {
  TTBView* v = View();
  TRect margins = MakeRect(0, 0, 0, 0);
  v->GetMargins(tbvoFloating, margins);
  // Hundreds of layouts of the same items: each is measured once.
  TTBMeasureOnce once(FView);
  // A layout reports how wide its lines are, not the wrap width asked: the
  // search then jumps over every width that gives the same layout, instead
  // of laying out once per pixel.
  List = ::GetWrapSizes(margins.left + margins.right, [this](int width, int& lines) {
    TTBViewSettings s;
    s.Orientation = tbvoFloating;
    s.WrapOffset = width;
    TPoint content = MakePoint(0, 0);
    const TPoint total = FView->LayoutSizeFor(s, MakePoint(0, 0), lines, &content);
    return MakePoint(content.x, total.y);
  });
}

void TTBCustomToolbar::SizingBegin(TTBSizeHandle SizeHandle) {
  TTBCustomDockableWindow::SizingBegin(SizeHandle);
  if (!FFloatParent || !FFloatParent->HandleAllocated()) return;
  RECT r;
  GetWindowRect(FFloatParent->Handle(), &r);
  POINT client{0, 0};
  ::ClientToScreen(FFloatParent->Handle(), &client);
  std::vector<TTBWrapSize> sizes;
  GetWrapSizes(sizes);
  TPoint frame = MakePoint(0, 0);
  AddFloatingNCAreaToSize(frame);
  FSizeData = std::make_unique<TTBSizeData>(BeginToolbarSizing(SizeHandle, r, client.x - r.left, sizes, frame));
  FSizeData->NewFloatingWidth = FFloatingWidth;
}

void TTBCustomToolbar::SizingTrack(TRect& NewRect, const TRect& StartRect) {
  TTBCustomDockableWindow::SizingTrack(NewRect, StartRect);
  if (FSizeData) TrackToolbarSizing(*FSizeData, NewRect, FSizingCursor);
}

void TTBCustomToolbar::SizingApply() {
  TTBCustomDockableWindow::SizingApply();
  if (FSizeData) SetFloatingWidth(FSizeData->NewFloatingWidth);
}

void TTBCustomToolbar::SizingEnd() {
  TTBCustomDockableWindow::SizingEnd();
  FSizeData.reset();
}

void TTBCustomToolbar::WritePositionData(const TTBWritePositionData& Data) {
  TTBCustomDockableWindow::WritePositionData(Data);
  if (Data.WriteIntProc) Data.WriteIntProc(Name(), L"FloatRightX", FFloatingWidth, Data.ExtraData);
}

void TTBCustomToolbar::ReadPositionData(const TTBReadPositionData& Data) {
  TTBCustomDockableWindow::ReadPositionData(Data);
  if (Data.ReadIntProc) SetFloatingWidth(Data.ReadIntProc(Name(), L"FloatRightX", 0, Data.ExtraData));
}
