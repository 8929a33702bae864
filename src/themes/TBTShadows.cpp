// Drop-shadow strips: layered windows with a fixed per-pixel alpha picture,
// or windows that blend their picture onto what lies below whenever their
// background is erased, or solid clBtnShadow strips.
//
// Layered strips outlive their popup: a closed popup's strips are hidden and
// kept for the next one, which moves them and renders them anew. Making and
// destroying a top-level window costs more than the rest of a strip (under
// Wine several milliseconds each), and menus open and close all the time.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBCommonWin.h"
#include "themes/TBTUtils.h"

// The shadow's picture in a DIB selected into a memory DC (freed in reverse:
// out of the DC, the DC, the bitmap).
struct TShadow::TBuffer {
  TOwnedBitmap Bitmap;
  std::optional<TMemoryDC> Dc;
  std::optional<TSelectedObject> Selected;
  TBuffer(TShadow* shadow, int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!Bitmap) return;
    TShadowPicture picture(width, height);
    shadow->FillBuffer(picture);
    std::memcpy(bits, picture.Pixels.data(), picture.Pixels.size() * sizeof(uint32_t));
    Dc.emplace();
    Selected.emplace(*Dc, Bitmap);
  }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;
};

TShadow::TShadow(const RECT& bounds, uint8_t opacity, bool loColor, TShadowEdges edges)
    : TCustomControl(nullptr), opacity_(opacity), edges_(edges) {
  SetVisible(false);
  SetParentWindow(Application->Handle());
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  SetColor(clBtnShadow);
  if (loColor)
    style_ = ssFlat;
  else if (UpdateLayeredWindowFunc && AlphaBlendFunc)
    style_ = ssLayered;
  else if (AlphaBlendFunc)
    style_ = ssAlphaBlend;
  else
    style_ = ssFlat;
}

void TShadow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style &= ~(WS_CHILD | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  params.Style |= WS_POPUP;
  params.ExStyle |= WS_EX_TOOLWINDOW;
  if (style_ == ssLayered) params.ExStyle |= WS_EX_LAYERED;
  params.WinClassName = L"TTBTShadow";
  if (SaveBits) {
    params.WindowClassStyle |= CS_SAVEBITS;
    params.WinClassName += L"S";
  }
}

void TShadow::Render() {
  if (style_ != ssLayered || Width() <= 0 || Height() <= 0) return;
  HWND w = Handle();
  TBuffer buffer(this, Width(), Height());
  if (!buffer.Dc) return;
  POINT pos{Left(), Top()}, origin{0, 0};
  SIZE size{Width(), Height()};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
  UpdateLayeredWindowFunc(w, TScreenDC(), &pos, &size, *buffer.Dc, &origin, 0, &blend, ULW_ALPHA);
}

void TShadow::Reuse(const RECT& bounds, uint8_t opacity, TShadowEdges edges) {
  opacity_ = opacity;
  edges_ = edges;
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void TShadow::Show(HWND parentHandle) {
  SetWindowPos(Handle(), parentHandle, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void TShadow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_NCHITTEST:
      m.Result = HTTRANSPARENT;
      return;
    case WM_ERASEBKGND:
      if (style_ == ssAlphaBlend && Width() > 0 && Height() > 0) {
        // What lies below must be painted before it is blended over.
        ProcessPaintMessages();
        TBuffer buffer(this, Width(), Height());
        if (buffer.Dc) {
          BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
          AlphaBlendFunc(reinterpret_cast<HDC>(m.WParam), 0, 0, Width(), Height(), *buffer.Dc, 0, 0, Width(),
                         Height(), blend);
        }
        m.Result = 1;
        return;
      }
      break;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------

namespace {

// Hidden layered strips kept for the next popup: enough for a few open
// submenus, each with two strips.
constexpr size_t kMaxSpareShadows = 8;
std::vector<TShadow*> g_spareShadows;

// A kept strip of this direction, or nullptr.
TShadow* TakeSpareShadow(bool vertical) {
  for (auto it = g_spareShadows.begin(); it != g_spareShadows.end(); ++it) {
    TShadow* s = *it;
    if ((dynamic_cast<TVertShadow*>(s) != nullptr) == vertical) {
      g_spareShadows.erase(it);
      return s;
    }
  }
  return nullptr;
}

// Keeps a rendered layered strip hidden for later; frees any other.
void ReleaseShadow(TShadow* s) {
  if (s->Style() == ssLayered && s->HandleAllocated() && g_spareShadows.size() < kMaxSpareShadows) {
    SetWindowPos(s->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    g_spareShadows.push_back(s);
    return;
  }
  delete s;
}

}  // namespace

void FreeSpareShadows() {
  for (TShadow* s : g_spareShadows) delete s;
  g_spareShadows.clear();
}

TShadows::TShadows(const RECT& r1, const RECT& r2, int size, uint8_t opacity, bool loColor) {
  const bool halve = loColor || (!UpdateLayeredWindowFunc && !AlphaBlendFunc);
  // Only layered strips are kept, and only while they would be made layered.
  const bool layered = !loColor && UpdateLayeredWindowFunc && AlphaBlendFunc;
  const auto strips = ShadowStrips(r1, r2, size, halve);
  for (size_t i = 0; i < strips.size(); ++i) {
    if (!strips[i]) continue;
    const TShadowStrip& s = *strips[i];
    if (TShadow* spare = layered ? TakeSpareShadow(s.Vertical) : nullptr) {
      spare->Reuse(s.Bounds, opacity, s.Edges);
      strips_[i] = spare;
    } else if (s.Vertical) {
      strips_[i] = new TVertShadow(s.Bounds, opacity, loColor, s.Edges);
    } else {
      strips_[i] = new THorzShadow(s.Bounds, opacity, loColor, s.Edges);
    }
  }
  for (TShadow* s : strips_)
    if (s) s->Render();
  SetSaveBits(true);
}

TShadows::~TShadows() {
  for (TShadow*& s : strips_) {
    if (s) ReleaseShadow(s);
    s = nullptr;
  }
}

void TShadows::Show(HWND parentHandle) {
  for (TShadow* s : strips_)
    if (s) s->Show(parentHandle);
}

void TShadows::SetSaveBits(bool value) {
  saveBits_ = value;
  for (TShadow* s : strips_)
    if (s) s->SaveBits = value;
}
