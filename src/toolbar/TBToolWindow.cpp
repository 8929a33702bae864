/*
 * Sizes a dockable frame around ordinary controls. FBarWidth and FBarHeight hold the remembered
 * client size: resizing and restored positions write it, and ContentSizeFor hands it to
 * ToolWindowContentSize together with the minimum size, the stretch flags and the dock's client
 * size. ArrangeContents and GetBaseSize both return that one answer, so measuring and arranging
 * agree. After restoring a size the code calls Arrange, because storing the fields alone moves
 * nothing.
 */
#include "toolbar/TBToolWindow.h"

#include "toolbar/TBToolbarRules.h"

TTBToolWindow::TTBToolWindow(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
  width_ = 32;
  height_ = 32;
}

void TTBToolWindow::CreateParams(TCreateParams& Params) {
  TTBCustomDockableWindow::CreateParams(Params);
  Params.WinClassName = L"TTBToolWindow";
}

TPoint TTBToolWindow::ContentSizeFor(TTBDock* Dock, bool Floating) {
  TTBToolWindowSizeInput in;
  in.Kind = ::DockKindOf(Dock, Floating);
  in.BarSize = MakePoint(FBarWidth, FBarHeight);
  in.MinClientSize = MakePoint(FMinClientWidth, FMinClientHeight);
  in.FullSize = FFullSize;
  in.Stretch = FStretch;
  if (Dock) in.DockClientSize = MakePoint(Dock->ClientWidth(), Dock->ClientHeight());
  // The frame is the outer size less the client size, so 100 outside and 94 inside gives 6.
  in.OwnFrame = MakePoint(Width() - ClientWidth(), Height() - ClientHeight());
  return ToolWindowContentSize(in);
}

TPoint TTBToolWindow::ArrangeContents(bool, TTBDockKind, bool Floating, TTBDock* Dock) {
  return ContentSizeFor(Dock, Floating);
}

void TTBToolWindow::GetBaseSize(TPoint& ASize) { ASize = ContentSizeFor(FCurrentDock, FFloating); }

void TTBToolWindow::GetMinMaxSize(int& AMinClientWidth, int& AMinClientHeight, int& AMaxClientWidth,
                                  int& AMaxClientHeight) {
  AMinClientWidth = FMinClientWidth;
  AMinClientHeight = FMinClientHeight;
  AMaxClientWidth = FMaxClientWidth;
  AMaxClientHeight = FMaxClientHeight;
}

// With a parent the incoming size includes the frame, so the frame is taken off again: 110 with
// Width 100 and ClientWidth 94 stores 104.
void TTBToolWindow::SizeChanging(int AWidth, int AHeight) {
  FBarWidth = AWidth;
  FBarHeight = AHeight;
  if (Parent()) {
    FBarWidth += ClientWidth() - Width();
    FBarHeight += ClientHeight() - Height();
  }
}

int TTBToolWindow::ClientAreaWidth() { return Parent() ? ClientWidth() : Width(); }
int TTBToolWindow::ClientAreaHeight() { return Parent() ? ClientHeight() : Height(); }

void TTBToolWindow::SetClientSize(int AWidth, int AHeight) {
  if (Parent())
    SetBounds(Left(), Top(), Width() + AWidth - ClientWidth(), Height() + AHeight - ClientHeight());
  else
    SetBounds(Left(), Top(), AWidth, AHeight);
}

void TTBToolWindow::WritePositionData(const TTBWritePositionData& Data) {
  TTBCustomDockableWindow::WritePositionData(Data);
  if (!Data.WriteIntProc) return;
  Data.WriteIntProc(Name(), L"ClientWidth", FBarWidth, Data.ExtraData);
  Data.WriteIntProc(Name(), L"ClientHeight", FBarHeight, Data.ExtraData);
}

void TTBToolWindow::ReadPositionData(const TTBReadPositionData& Data) {
  TTBCustomDockableWindow::ReadPositionData(Data);
  if (!FResizable || !Data.ReadIntProc) return;
  // The current size goes in with each read, and both reads finish before either field changes.
  const int w = Data.ReadIntProc(Name(), L"ClientWidth", FBarWidth, Data.ExtraData);
  const int h = Data.ReadIntProc(Name(), L"ClientHeight", FBarHeight, Data.ExtraData);
  FBarWidth = w;
  FBarHeight = h;
  Arrange();
}
