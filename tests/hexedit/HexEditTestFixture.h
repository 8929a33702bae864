#pragma once
// A form holding one TXmHexEdit over an in-memory document, driven by real
// window messages, and pixel helpers for comparing painted cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/XmHexEdit.h"
#include "rtl/Classes.h"

namespace hexedittest {

using namespace guitest;

class HexEditControl : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 640, 400);
    edit_ = new TXmHexEdit(form_);
    edit_->SetParent(form_);
    edit_->SetAlign(alClient);
    form_->Show();
    Open(Sequence(1000), eaRead | eaWrite | eaResize);
    edit_->SetFocus();
    Settle();
  }
  void TearDown() override {
    SetModifiers(0);
    delete form_;
  }

  static std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
  }
  void Open(const std::vector<uint8_t>& bytes, TEditAccess access) {
    auto* m = new TMemoryStream();
    if (!bytes.empty()) m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    m->SetPosition(0);
    edit_->SetDataStream(m, access);
  }
  std::vector<uint8_t> Data() {
    TEditStream* s = edit_->DataStream();
    std::vector<uint8_t> v(static_cast<size_t>(s->GetSize()));
    s->SetPosition(0);
    if (!v.empty()) s->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
    return v;
  }
  HWND W() { return edit_->Handle(); }
  void Key(WORD vk, TShiftState shift = 0) {
    TModifiers m(shift);
    SendKey(W(), vk);
  }
  void Type(const wchar_t* text) { SendChars(W(), text); }
  const TXmHexEditLayout& L() { return edit_->Layout(); }
  // Client point in the middle of a row, at `cells` character widths right
  // of the left edge of byte `column`'s hex digits.
  POINT HexPoint(int64_t column, int64_t row, double cells) {
    int x = L().HexColumnX(column, 0) + static_cast<int>(cells * L().CharWidth);
    int y = L().RowsTop + static_cast<int>(row - edit_->TopRow()) * L().LineHeight + L().LineHeight / 2;
    return {x, y};
  }
  void MouseDown(POINT p, WPARAM keys = MK_LBUTTON) {
    SendMessageW(W(), WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
  }
  void MouseMoveTo(POINT p) { SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void MouseUp(POINT p) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }

  TForm* form_ = nullptr;
  TXmHexEdit* edit_ = nullptr;
};

// Pixels of a string drawn in the control's font on a memory bitmap, for
// comparing with a cell of the painted control.
inline std::unique_ptr<TBitmap> DrawReference(TXmHexEdit* edit, const String& text, TColor fore, TColor back,
                                              TFontStyles style = 0) {
  TFont font;
  font.Assign(*edit->Font());
  font.SetStyle(edit->Font()->Style() | style);
  const int w = edit->Layout().CharWidth * static_cast<int>(text.size());
  auto bmp = std::make_unique<TBitmap>(w, edit->Layout().LineHeight, pf32bit);
  HDC dc = bmp->Canvas()->Handle();
  HGDIOBJ old = SelectObject(dc, font.Handle());
  SetTextColor(dc, ColorToRGB(fore));
  SetBkColor(dc, ColorToRGB(back));
  RECT r{0, 0, w, edit->Layout().LineHeight};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  return bmp;
}

// Whether the area at (x, y) of `shot` shows exactly `ref`.
inline bool SameArea(TBitmap* shot, int x, int y, TBitmap* ref) {
  for (int j = 0; j < ref->Height(); ++j)
    for (int i = 0; i < ref->Width(); ++i)
      if (shot->Canvas()->Pixel(x + i, y + j) != ref->Canvas()->Pixel(i, j)) return false;
  return true;
}

inline int CountColour(TBitmap* shot, RECT r, TColor colour) {
  int n = 0;
  COLORREF want = ColorToRGB(colour);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (static_cast<COLORREF>(shot->Canvas()->Pixel(x, y)) == want) ++n;
  return n;
}

}  // namespace hexedittest
