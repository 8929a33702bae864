// The blended drag image. It sees the trees it belongs to and hovers over
// only through their drag image hosts.
#include "tree/LazyTreesDragImage.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"

namespace {
// IDragSourceHelper2 of the system's drag-drop helper.
const IID IIDDragSourceHelper2 = {0x83E07D0D, 0x0C5F, 0x4163, {0xBF, 0x1A, 0x60, 0xB2, 0x74, 0x05, 0x1E, 0x40}};
constexpr DWORD AllowDropDescriptionText = 1;

uint32_t* Pixels(TBitmap* b) { return reinterpret_cast<uint32_t*>(b->ScanLine(0)); }

// A message nobody posts.
constexpr UINT NeverPosted = WM_APP + 0x3A17;

// The picture reads and writes the screen itself, while a window's painting
// may reach the screen only when its thread next looks for a message (Wine
// hands window pixels over then); painting that arrived after the picture
// was drawn would cover it, and a background read before it would be stale.
// So the thread looks once (for a message that never comes) before the
// picture touches the screen.
void LetPaintingReachTheScreen() {
  GdiFlush();
  MSG m;
  PeekMessageW(&m, nullptr, NeverPosted, NeverPosted, PM_NOREMOVE);
}

// Moves the pixels of `scroll` by (dx, dy) inside the bitmap, as ScrollDC
// would, without relying on the screen driver for a memory bitmap.
void ScrollPixels(TBitmap* b, const RECT& scroll, int dx, int dy) {
  const int w = b->Width(), h = b->Height();
  uint32_t* bits = Pixels(b);
  std::vector<uint32_t> copy(bits, bits + static_cast<size_t>(w) * h);
  const int left = std::max<int>(scroll.left, std::max(0, -dx)), right = std::min<int>(scroll.right, std::min(w, w - dx));
  if (right <= left) return;
  for (int y = std::max<int>(scroll.top, 0); y < std::min<int>(scroll.bottom, h); ++y) {
    const int ty = y + dy;
    if (ty < 0 || ty >= h) continue;
    std::memcpy(bits + static_cast<size_t>(ty) * w + left + dx, copy.data() + static_cast<size_t>(y) * w + left,
                static_cast<size_t>(right - left) * sizeof(uint32_t));
  }
}

bool OffersFormat(IDataObject* data, CLIPFORMAT format) {
  FORMATETC fe{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data->QueryGetData(&fe) == S_OK;
}

// Copies the screen rectangle (sx, sy, w, h) into `target` at (tx, ty), only
// the part that lies on the screen: under Wine a read reaching past the
// screen's edge fails whole, and the picture's saved background would then
// put stale pixels back over frames and captions no window repaints.
void CaptureScreen(HDC target, int tx, int ty, HDC screen, int sx, int sy, int w, int h) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT desktop{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  const RECT wanted{sx, sy, sx + w, sy + h};
  RECT part;
  if (!IntersectRect(&part, &wanted, &desktop)) return;
  BitBlt(target, tx + part.left - sx, ty + part.top - sy, part.right - part.left, part.bottom - part.top, screen,
         part.left, part.top, SRCCOPY);
}
}  // namespace

TLTDragImage::TLTDragImage(TLTDragImageHost* owner) : owner_(owner) {}

TLTDragImage::~TLTDragImage() { EndDrag(); }

SIZE TLTDragImage::ImageSize() const {
  return image_ ? SIZE{image_->Width(), image_->Height()} : SIZE{0, 0};
}

void TLTDragImage::PrepareDrag(TBitmap* dragImage, POINT imagePosition, POINT hotSpot, IDataObject* dataObject) {
  EndDrag();
  states_ -= TLTDragImageStates{disSystemSupport};
  if (!dragImage || dragImage->Empty()) return;
  const int w = dragImage->Width(), h = dragImage->Height();
  if (dataObject) {
    IDragSourceHelper* helper = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                   reinterpret_cast<void**>(&helper))) &&
        helper) {
      states_ += TLTDragImageStates{disSystemSupport};
      IUnknown* helper2 = nullptr;
      if (SUCCEEDED(helper->QueryInterface(IIDDragSourceHelper2, reinterpret_cast<void**>(&helper2))) && helper2) {
        // SetFlags is the first method after IDragSourceHelper's two.
        struct THelper2Vtbl {
          void* base[5];
          HRESULT(STDMETHODCALLTYPE* SetFlags)(IUnknown*, DWORD);
        };
        (*reinterpret_cast<THelper2Vtbl**>(helper2))->SetFlags(helper2, AllowDropDescriptionText);
        helper2->Release();
      }
      bool initialised = false;
      if (OffersFormat(dataObject, CF_HDROP)) {
        POINT origin{0, 0};
        initialised = SUCCEEDED(helper->InitializeFromWindow(nullptr, &origin, dataObject));
      }
      if (!initialised) {
        SHDRAGIMAGE info{};
        info.sizeDragImage = {w, h};
        info.ptOffset = {w / 2, h / 2};
        TOwnedBitmap copy(static_cast<HBITMAP>(CopyImage(dragImage->Handle(), IMAGE_BITMAP, 0, 0, LR_COPYRETURNORG)));
        info.hbmpDragImage = copy;
        info.crColorKey = ColorKey == clNone ? CLR_NONE : ColorToRGB(ColorKey);
        if (!copy || FAILED(helper->InitializeFromBitmap(&info, dataObject)))
          states_ -= TLTDragImageStates{disSystemSupport};
        else
          copy.Release();  // the drag-image helper owns it now
      }
      helper->Release();
    }
  }
  if (!BlendingAvailable || states_.Contains(disSystemSupport)) return;
  last_ = hotSpot;
  image_ = std::make_unique<TBitmap>(w, h, pf32bit);
  alpha_ = std::make_unique<TBitmap>(w, h, pf32bit);
  back_ = std::make_unique<TBitmap>(w, h, pf32bit);
  RECT all{0, 0, w, h};
  if (PreBlendBias != 0) {
    BitBlt(image_->Canvas()->Handle(), 0, 0, w, h, dragImage->Canvas()->Handle(), 0, 0, SRCCOPY);
    AlphaBlendRect(dragImage->Canvas()->Handle(), image_->Canvas()->Handle(), all, {0, 0}, abkConstantAlpha, 255,
                   PreBlendBias);
  } else {
    BitBlt(image_->Canvas()->Handle(), 0, 0, w, h, dragImage->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  GdiFlush();
  ComputeAlphaChannel(Pixels(dragImage), Pixels(image_.get()), w, h, ColorKey != clNone,
                      ColorKey == clNone ? 0 : ColorToRGB(ColorKey));
  position_ = imagePosition;
  states_ += TLTDragImageStates{disHidden, disInDrag, disPrepared};
}

void TLTDragImage::ShowDragImage() {
  if (states_ != TLTDragImageStates{disHidden, disInDrag, disPrepared}) return;
  states_ -= TLTDragImageStates{disHidden};
  LetPaintingReachTheScreen();
  TScreenDC screen;
  const SIZE s = ImageSize();
  CaptureScreen(back_->Canvas()->Handle(), 0, 0, screen.Handle(), position_.x, position_.y, s.cx, s.cy);
  BlendAndShow(screen.Handle());
}

void TLTDragImage::BlendAndShow(HDC target) {
  const SIZE s = ImageSize();
  HDC alpha = alpha_->Canvas()->Handle();
  BitBlt(alpha, 0, 0, s.cx, s.cy, back_->Canvas()->Handle(), 0, 0, SRCCOPY);
  GdiFlush();
  const TAlphaBlendKind mode = Fade || ColorKey != clNone ? abkMasterAlpha : abkConstantAlpha;
  AlphaBlendRect(image_->Canvas()->Handle(), alpha, {0, 0, s.cx, s.cy}, {0, 0}, mode, Transparency, PostBlendBias);
  BitBlt(target, position_.x, position_.y, s.cx, s.cy, alpha, 0, 0, SRCCOPY);
}

void TLTDragImage::HideDragImage() {
  if (!Visible()) return;
  states_ += TLTDragImageStates{disHidden};
  TScreenDC screen;
  const SIZE s = ImageSize();
  BitBlt(screen.Handle(), position_.x, position_.y, s.cx, s.cy, back_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

bool TLTDragImage::WillMove(POINT p) const {
  if (!Visible()) return false;
  switch (MoveRestriction) {
    case dmrHorizontalOnly: return p.x != last_.x;
    case dmrVerticalOnly: return p.y != last_.y;
    default: return p.x != last_.x || p.y != last_.y;
  }
}

bool TLTDragImage::DragTo(POINT p, bool forceRepaint) {
  int dx = 0, dy = 0;
  DragDeltas(MoveRestriction, last_.x, last_.y, p.x, p.y, dx, dy);
  if (dx == 0 && dy == 0 && !forceRepaint) return false;
  if (Visible()) {
    LetPaintingReachTheScreen();
    TScreenDC screen;
    const SIZE s = ImageSize();
    HDC back = back_->Canvas()->Handle();
    if (DragNeedsFullRecapture(s.cx, s.cy, dx, dy, forceRepaint)) {
      BitBlt(screen.Handle(), position_.x, position_.y, s.cx, s.cy, back, 0, 0, SRCCOPY);
      if (forceRepaint && owner_)
        if (HWND window = owner_->DragImageWindow()) UpdateWindow(window);
      position_.x -= dx;
      position_.y -= dy;
      CaptureScreen(back, 0, 0, screen.Handle(), position_.x, position_.y, s.cx, s.cy);
    } else {
      const TDragStrips strips = ComputeDragStrips(s.cx, s.cy, dx, dy);
      auto restore = [&](const TDragStrip& r) {
        if (!r.Empty())
          BitBlt(screen.Handle(), position_.x + r.X, position_.y + r.Y, r.Width, r.Height, back, r.X, r.Y, SRCCOPY);
      };
      auto capture = [&](const TDragStrip& r) {
        if (!r.Empty())
          CaptureScreen(back, r.X, r.Y, screen.Handle(), position_.x + r.X, position_.y + r.Y, r.Width, r.Height);
      };
      restore(strips.RestoreColumn);
      restore(strips.RestoreRow);
      RECT scroll{strips.ScrollRect.X, strips.ScrollRect.Y, strips.ScrollRect.X + strips.ScrollRect.Width,
                  strips.ScrollRect.Y + strips.ScrollRect.Height};
      GdiFlush();
      ScrollPixels(back_.get(), scroll, dx, dy);
      position_.x -= dx;
      position_.y -= dy;
      capture(strips.CaptureColumn);
      capture(strips.CaptureRow);
    }
    BlendAndShow(screen.Handle());
  } else if (states_.Contains(disPrepared)) {
    // Hidden, it still follows the mouse, so it shows again where it belongs.
    position_.x -= dx;
    position_.y -= dy;
  }
  last_ = p;
  return true;
}

void TLTDragImage::RecaptureBackground(TLTDragImageHost* tree, RECT r, HRGN visibleRegion, bool captureNCArea,
                                       bool reshowDragImage) {
  HWND window = Visible() && tree ? tree->DragImageWindow() : nullptr;
  if (!window) return;
  const SIZE s = ImageSize();
  // The picture's rectangle in the tree's client coordinates.
  POINT origin = position_;
  ScreenToClient(window, &origin);
  RECT image{origin.x, origin.y, origin.x + s.cx, origin.y + s.cy}, part;
  TCanvas* canvas = back_->Canvas();
  HDC back = canvas->Handle();
  TOwnedRegion clip;
  if (visibleRegion) {
    clip = EmptyRegion();
    CombineRgn(clip, visibleRegion, nullptr, RGN_COPY);
    OffsetRgn(clip, -position_.x, -position_.y);
  }
  if (IntersectRect(&part, &r, &image)) {
    // Rows are painted whole: the clip keeps the last one off the frame below.
    const RECT inPicture{part.left - image.left, part.top - image.top, part.right - image.left,
                         part.bottom - image.top};
    const TClipRegion clipped(back);
    ClipCanvasToRect(canvas, inPicture, clip);
    tree->PaintUnderDragImage(canvas, part, {inPicture.left, inPicture.top});
  }
  if (captureNCArea) {
    // The frame and the header, from the window's own printing, outside the client area.
    RECT wr, cr;
    GetWindowRect(window, &wr);
    GetClientRect(window, &cr);
    POINT c{0, 0};
    ClientToScreen(window, &c);
    const TOwnedRegion frame =
        RectRegion(wr.left - position_.x, wr.top - position_.y, wr.right - position_.x, wr.bottom - position_.y);
    CombineRgn(frame, frame,
               RectRegion(c.x - position_.x, c.y - position_.y, c.x + cr.right - position_.x,
                          c.y + cr.bottom - position_.y),
               RGN_DIFF);
    if (clip) CombineRgn(frame, frame, clip, RGN_AND);
    const TClipRegion clipped(back, frame);
    POINT oldOrigin;
    SetViewportOrgEx(back, wr.left - position_.x, wr.top - position_.y, &oldOrigin);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(back), PRF_NONCLIENT);
    SetViewportOrgEx(back, oldOrigin.x, oldOrigin.y, nullptr);
  }
  if (reshowDragImage) {
    LetPaintingReachTheScreen();
    TScreenDC screen;
    BlendAndShow(screen.Handle());
  }
}

RECT TLTDragImage::GetDragImageRect() const {
  if (!Visible()) return {};
  const SIZE s = ImageSize();
  return {position_.x, position_.y, position_.x + s.cx, position_.y + s.cy};
}

void TLTDragImage::EndDrag() {
  HideDragImage();
  states_ -= TLTDragImageStates{disInDrag, disPrepared, disHidden};
  back_.reset();
  alpha_.reset();
  image_.reset();
}
