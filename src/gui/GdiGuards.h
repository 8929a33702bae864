#pragma once
// Small GDI helpers the controls, the tree and the main window share: a
// solid fill, and guards that give back what they took on every exit.
#include <windows.h>

// Fills R with one colour (a brush made and freed for the call).
void FillSolidRect(HDC DC, const RECT& R, COLORREF Color);

// Selects an object into a DC for the life of the scope and puts the one it
// replaced back. A null object selects nothing.
class TSelectedObject {
 public:
  TSelectedObject(HDC DC, HGDIOBJ Object) : dc_(DC), old_(Object ? SelectObject(DC, Object) : nullptr) {}
  ~TSelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The screen's DC for the life of the scope.
class TScreenDC {
 public:
  TScreenDC() : dc_(GetDC(nullptr)) {}
  ~TScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  TScreenDC(const TScreenDC&) = delete;
  TScreenDC& operator=(const TScreenDC&) = delete;
  HDC Handle() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};
