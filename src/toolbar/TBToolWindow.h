#pragma once
// A tool window: the simplest dockable window, a frame for ordinary
// controls that keeps a client size of its own through docking, floating
// and sizing, within limits.
#include "toolbar/TBDock.h"

class TTBToolWindow : public TTBCustomDockableWindow {
 public:
  explicit TTBToolWindow(TComponent* AOwner);

  TPoint ArrangeContents(bool MoveNow, TTBDockKind PreviousKind, bool Floating, TTBDock* Dock) override;
  void GetBaseSize(TPoint& ASize) override;
  void GetMinMaxSize(int& AMinClientWidth, int& AMinClientHeight, int& AMaxClientWidth,
                     int& AMaxClientHeight) override;
  void SizeChanging(int AWidth, int AHeight) override;
  void ReadPositionData(const TTBReadPositionData& Data) override;
  void WritePositionData(const TTBWritePositionData& Data) override;

  // The client size (the whole size without a parent); setting it sizes
  // the window by the difference.
  int ClientAreaWidth();
  int ClientAreaHeight();
  void SetClientAreaWidth(int Value) { SetClientSize(Value, ClientAreaHeight()); }
  void SetClientAreaHeight(int Value) { SetClientSize(ClientAreaWidth(), Value); }
  void SetClientSize(int AWidth, int AHeight);

  int MinClientWidth() const { return FMinClientWidth; }
  void SetMinClientWidth(int Value) { FMinClientWidth = Value; }
  int MinClientHeight() const { return FMinClientHeight; }
  void SetMinClientHeight(int Value) { FMinClientHeight = Value; }
  int MaxClientWidth() const { return FMaxClientWidth; }
  void SetMaxClientWidth(int Value) { FMaxClientWidth = Value; }
  int MaxClientHeight() const { return FMaxClientHeight; }
  void SetMaxClientHeight(int Value) { FMaxClientHeight = Value; }
  // The remembered client size.
  TPoint BarSize() const { return MakePoint(FBarWidth, FBarHeight); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  TPoint ContentSizeFor(TTBDock* Dock, bool Floating);

  int FMinClientWidth = 32, FMinClientHeight = 32;
  int FMaxClientWidth = 0, FMaxClientHeight = 0;
  int FBarHeight = 32, FBarWidth = 32;
};
