/*
 * Loads image strips from the module's resources into shared image lists, draws further check
 * images through the system, and frees it all at the end. InitializeTreeViewGlobals drives the
 * work in a fixed order: the lock, the flags and OLE, the strips named in the Strips table, then
 * the two system lists, which copy their push buttons from strips already loaded.
 * FinalizeTreeViewGlobals undoes this, called directly or by a static object's destructor. The
 * initialized flag makes finalizing and reloading do nothing outside that span.
 */
#include "tree/LazyTreesResources.h"

#include <ole2.h>

#include <atomic>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"

TImageList* CheckImagesLight = nullptr;
TImageList* CheckImagesDark = nullptr;
TImageList* TickImagesLight = nullptr;
TImageList* TickImagesDark = nullptr;
TImageList* CheckImagesFlat = nullptr;
TImageList* CheckImagesXP = nullptr;
TImageList* SharedUtilityImages = nullptr;
TImageList* CheckImagesSystem = nullptr;
TImageList* CheckImagesSystemFlat = nullptr;
UINT CF_VIRTUALTREEREFERENCE = 0;
bool VistaOrLater = false;
bool OleInitializedHere = false;

namespace {
std::atomic<int> initCount{0};
bool initialized = false;
int stripLoads = 0;
TCriticalSection* imageLoadLock = nullptr;

HINSTANCE ModuleOfTheTree() {
  HMODULE module = nullptr;
  // Looks the module up by an address inside it, so a tree in a DLL finds its own resources and
  // not the program's. The reference count stays as it is, so the handle needs no release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleOfTheTree), &module);
  return module;
}

bool ModuleIsLibrary() {
  return ModuleOfTheTree() != GetModuleHandleW(nullptr);
}

// Frees what the first tree set up, when the program ends.
struct TFinalizer {
  ~TFinalizer() { FinalizeTreeViewGlobals(); }
} finalizer;
}  // namespace

HINSTANCE TreeResourceModule() { return ModuleOfTheTree(); }

int SharedImageStripLoads() { return stripLoads; }

void LoadResourceImageStrip(TImageList* images, const wchar_t* bitmapName, bool colorRemapping) {
  // The lock exists only between setup and teardown, so no strip can be loaded outside that time.
  // Leave gives it back on an exception too.
  imageLoadLock->Enter();
  struct Leave {
    ~Leave() { imageLoadLock->Leave(); }
  } leave;
  HINSTANCE module = ModuleOfTheTree();
  TOwnedBitmap bitmap;
  if (colorRemapping) {
    // The system colours are read at load time and end up as fixed pixels, which is why these
    // strips are loaded again after a colour change.
    COLORMAP map[3] = {{RGB(255, 255, 255), GetSysColor(COLOR_WINDOW)},
                       {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                       {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)}};
    bitmap.Reset(CreateMappedBitmap(module, reinterpret_cast<INT_PTR>(bitmapName), 0, map, 3));
  } else {
    bitmap.Reset(static_cast<HBITMAP>(LoadImageW(module, bitmapName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  }
  BITMAP info{};
  if (bitmap) GetObjectW(bitmap, sizeof(info), &info);
  if (!bitmap || info.bmHeight < 1) {
    bitmap.Reset();
    TreeAssertionFailed(String(L"Internal image \"") + bitmapName + L"\" is missing or corrupt.", __FILE__, __LINE__);
  }
  TBitmap strip;
  strip.LoadFromHandle(bitmap);
  bitmap.Reset();
  images->Clear();
  // The strip's height sets the size of its square images: 16 high and 400 wide gives 25 images.
  // Setting the size empties the list, so it has to come before AddMasked.
  if (images->Width() != info.bmHeight || images->Height() != info.bmHeight)
    ImageList_SetIconSize(images->Handle(), info.bmHeight, info.bmHeight);
  // The top-left pixel is the transparent colour.
  TColor mask = static_cast<TColor>(GetPixel(strip.Canvas()->Handle(), 0, 0));
  images->AddMasked(&strip, mask);
  ++stripLoads;
}

void BuildSystemCheckImages(TImageList*& images, UINT flags, bool flat) {
  int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
  delete images;
  images = nullptr;
  auto* list = new TImageList(cx, cy);  // ILC_COLOR32 | ILC_MASK
  (void)flags;
  ImageList_SetBkColor(list->Handle(), RGB(255, 255, 255));
  const COLORREF mask = RGB(255, 0, 0);
  TBitmap work(cx, cy, pf24bit);
  HDC dc = work.Canvas()->Handle();
  auto clear = [&] {
    RECT r{0, 0, cx, cy};
    FillSolidRect(dc, r, mask);
  };
  clear();
  list->AddMasked(&work, static_cast<TColor>(mask));  // image 0: empty
  for (int index = 0; index < 20; ++index) {
    clear();
    // Each run of four walks through the looks normal, hot, pressed and disabled. An index lands
    // one image further on, after the empty one: 13 is a checked box in its hot look and becomes
    // image 14.
    UINT state = index < 8 ? DFCS_BUTTONRADIO : index < 16 ? DFCS_BUTTONCHECK : DFCS_BUTTON3STATE;
    static const UINT look[4] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
    state |= look[index % 4];
    if ((index >= 4 && index <= 7) || index >= 12) state |= DFCS_CHECKED;
    if (flat) state |= DFCS_FLAT;
    RECT r{0, 0, cx, cy};
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    list->AddMasked(&work, static_cast<TColor>(mask));
  }
  // The push buttons come from the strips, centred.
  TImageList* from = flat ? CheckImagesFlat : CheckImagesDark;
  // Twenty-one images are in the list by now, so these become 21 to 24, the same numbers they have
  // in the strip.
  for (int index = 21; index <= 24; ++index) {
    clear();
    if (from)
      ImageList_Draw(from->Handle(), index, dc, (cx - from->Width()) / 2, (cy - from->Height()) / 2, ILD_TRANSPARENT);
    list->AddMasked(&work, static_cast<TColor>(mask));
  }
  images = list;
}

namespace {
struct TStrip {
  TImageList** list;
  const wchar_t* name;
  bool remap;
};
const TStrip Strips[] = {{&CheckImagesLight, L"LT_CHECK_LIGHT", true}, {&CheckImagesDark, L"LT_CHECK_DARK", true},
                         {&TickImagesLight, L"LT_TICK_LIGHT", true},   {&TickImagesDark, L"LT_TICK_DARK", true},
                         {&CheckImagesFlat, L"LT_FLAT", true},         {&CheckImagesXP, L"LT_XP", false},
                         {&SharedUtilityImages, L"LT_UTILITIES", true}};
}  // namespace

void InitializeTreeViewGlobals() {
  if (initCount.fetch_add(1) != 0) return;
  imageLoadLock = new TCriticalSection();
  DWORD version = GetVersion();
  VistaOrLater = LOBYTE(LOWORD(version)) > 5;
  // SUCCEEDED also holds for S_FALSE, when OLE was already initialized on this thread; that call
  // needs its OleUninitialize as well.
  if (!ModuleIsLibrary()) OleInitializedHere = SUCCEEDED(OleInitialize(nullptr));
  CF_VIRTUALTREEREFERENCE = RegisterClipboardFormatW(L"Virtual Tree Reference");
  for (const TStrip& s : Strips) {
    *s.list = new TImageList(16, 16);
    LoadResourceImageStrip(*s.list, s.name, s.remap);
  }
  BuildSystemCheckImages(CheckImagesSystem, ILC_COLOR32 | ILC_MASK, false);
  BuildSystemCheckImages(CheckImagesSystemFlat, ILC_COLOR32 | ILC_MASK, true);
  HINSTANCE module = ModuleOfTheTree();
  if (Screen) {
    Screen->SetCursors(crHeaderSplit, LoadCursorW(module, L"LT_HEADERSPLIT"));
    Screen->SetCursors(crVertSplit, LoadCursorW(module, L"LT_VERTSPLIT"));
  }
  initialized = true;
}

void FinalizeTreeViewGlobals() {
  if (!initialized) return;
  initialized = false;
  for (const TStrip& s : Strips) {
    delete *s.list;
    *s.list = nullptr;
  }
  delete CheckImagesSystem;
  CheckImagesSystem = nullptr;
  delete CheckImagesSystemFlat;
  CheckImagesSystemFlat = nullptr;
  if (OleInitializedHere) OleUninitialize();
  OleInitializedHere = false;
  delete imageLoadLock;
  imageLoadLock = nullptr;
}

// The list objects stay and only their images are replaced, so pointers to them remain valid.
// LT_XP keeps its own colours and is skipped.
void ReloadSharedImageStrips() {
  if (!initialized) return;
  for (const TStrip& s : Strips)
    if (s.remap) LoadResourceImageStrip(*s.list, s.name, true);
}
