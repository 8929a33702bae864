/*
 * Presents toolbar views and their item viewers to accessibility clients as IAccessible objects,
 * with oleacc.dll loaded at run time. A view's children are its accessible viewers, numbered from
 * 1; a viewer's one possible child is the view of the popup it has opened, so a client can walk
 * the tree both ways. An object refers to its view or viewer by a plain pointer that
 * ClientIsDestroying clears, and clients that hold on longer get E_FAIL. Live objects are linked
 * in one locked list, through which remote clients are cut off at shutdown.
 */
#include "toolbar/TBAccObjects.h"

#include <windowsx.h>

#include "toolbar/TBAccRules.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

namespace {

// IAccessible's interface id, here rather than from an import library: oleacc
// and uuid both define the symbol, and a program linking both fails.
constexpr GUID kIIDAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The process-wide list of live objects and the counts per kind.
struct TAccUnit {
  // Guards Head and the links between objects. A critical section lets its owner thread enter
  // again, which DisconnectAll needs: an object freed inside its loop takes the lock once more in
  // its destructor.
  CRITICAL_SECTION Lock;
  TTBCustomAccObject* Head = nullptr;
  LONG ViewObjects = 0, ViewerObjects = 0;
  TAccUnit() { InitializeCriticalSection(&Lock); }
  ~TAccUnit() {
    // Remote clients let go of what they still hold.
    DisconnectAll();
    DeleteCriticalSection(&Lock);
  }
  void DisconnectAll() {
    EnterCriticalSection(&Lock);
    // An object only a remote client held is freed by its disconnection and
    // unlinks itself: the next one is taken first.
    for (TTBCustomAccObject* o = Head; o;) {
      TTBCustomAccObject* next = o->FNext;
      // This cuts off remote clients only; references held directly in this process stay valid,
      // and such an object keeps its place in the list.
      CoDisconnectObject(static_cast<IUnknown*>(o), 0);
      o = next;
    }
    LeaveCriticalSection(&Lock);
  }
};

// Built on first use, so the lock exists before the first object registers itself, whatever the
// order of static initialisation.
TAccUnit& Unit() {
  static TAccUnit unit;
  return unit;
}

using TLresultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using TAccessibleObjectFromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using TNotifyWinEvent = void(WINAPI*)(DWORD, HWND, LONG, LONG);

struct TOleAcc {
  bool Looked = false, Found = false;
  TLresultFromObject LresultFromObject = nullptr;
  TAccessibleObjectFromWindow AccessibleObjectFromWindow = nullptr;
};

TOleAcc& OleAcc() {
  static TOleAcc o;
  return o;
}

// Only the object itself can be addressed by id. Children are objects of their own, so callers of
// this reject 1, 2 and so on, as well as variants that are not VT_I4.
bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

// A client may pass an uninitialised variant, so it is initialised and not cleared: VariantClear
// would try to release whatever its leftover bytes seem to name.
void SetEmpty(VARIANT* v) {
  VariantInit(v);
  v->vt = VT_EMPTY;
}

void SetSelf(VARIANT* v) {
  VariantInit(v);
  v->vt = VT_I4;
  v->lVal = CHILDID_SELF;
}

// Stores the pointer without AddRef, and the client releases it together with the variant. The
// pointer passed in must therefore carry a reference that can be given away.
void SetDispatch(VARIANT* v, IDispatch* d) {
  VariantInit(v);
  v->vt = VT_DISPATCH;
  v->pdispVal = d;
}

// Leaves *out alone for an empty text, so callers set it to null first; S_FALSE then tells the
// client there is nothing to report. On success the client owns the string.
HRESULT ReturnString(const String& s, BSTR* out) {
  if (s.empty()) return S_FALSE;
  *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The accessible viewers of a view, in order.
std::vector<TTBItemViewer*> AccessibleViewers(TTBView* v) {
  // A child id is a position in this list plus one. If the second of three viewers is not
  // accessible, ids 1 and 2 mean the first and third, so ids shift when a viewer's accessibility
  // changes.
  std::vector<TTBItemViewer*> list;
  for (int i = 0; i < v->ViewerCount(); ++i)
    if (v->Viewers(i)->IsAccessible()) list.push_back(v->Viewers(i));
  return list;
}

HWND ViewWnd(TTBView* v) {
  return v && v->Window() && v->Window()->HandleAllocated() ? v->Window()->Handle() : nullptr;
}

RECT ViewerScreenRect(TTBItemViewer* viewer) {
  RECT r = viewer->BoundsRect();
  if (HWND w = ViewWnd(viewer->View())) MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Services.

bool InitializeOleAcc() {
  TOleAcc& o = OleAcc();
  if (!o.Looked) {
    // Set before the load is tried, so a missing library is looked for just once per process.
    o.Looked = true;
    // The error mode belongs to the whole process, so it is changed only around the load, to keep
    // an error box away, and the previous value is put back at once.
    const UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE lib = LoadLibraryW(L"oleacc.dll");
    SetErrorMode(old);
    if (lib) {
      o.LresultFromObject =
          reinterpret_cast<TLresultFromObject>(reinterpret_cast<void*>(GetProcAddress(lib, "LresultFromObject")));
      o.AccessibleObjectFromWindow = reinterpret_cast<TAccessibleObjectFromWindow>(
          reinterpret_cast<void*>(GetProcAddress(lib, "AccessibleObjectFromWindow")));
    }
    o.Found = o.LresultFromObject && o.AccessibleObjectFromWindow;
  }
  return o.Found;
}

void CallNotifyWinEventAcc(DWORD Event, HWND Window, LONG ObjectId, LONG ChildId) {
  // Resolved once, on the first call. GetModuleHandleW adds no reference to user32.dll, so there
  // is nothing to free. If the function cannot be found, events are silently dropped.
  static TNotifyWinEvent f = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<TNotifyWinEvent>(reinterpret_cast<void*>(GetProcAddress(user, "NotifyWinEvent")))
                : nullptr;
  }();
  if (f) f(Event, Window, ObjectId, ChildId);
}

bool AccObjectFromWindow(HWND Window, IDispatch** Dispatch) {
  *Dispatch = nullptr;
  if (!InitializeOleAcc()) return false;
  // A success code with a null pointer counts as failure too, so true means that *Dispatch holds
  // an object, with a reference the caller must release or hand on.
  return SUCCEEDED(OleAcc().AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                       reinterpret_cast<void**>(Dispatch))) &&
         *Dispatch;
}

LRESULT AccLresultFromObject(WPARAM WParam, IAccessible* Object) {
  if (!InitializeOleAcc()) return 0;
  return OleAcc().LresultFromObject(kIIDAccessible, WParam, Object);
}

String GetAltKeyName() {
  // GetKeyNameTextW expects the scan code where a key message's lParam has it, from bit 16 up:
  // 0x38 becomes 0x380000. The name comes from the keyboard layout, with "Alt" as the fallback.
  const UINT scan = MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC);
  wchar_t name[64] = {};
  const int n = GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64);
  return n > 0 ? String(name, static_cast<size_t>(n)) : String(L"Alt");
}

bool ViewCanTakeInput(TTBView* View) {
  HWND w = ViewWnd(View);
  if (!w || (View->ComponentState() & csDesigning) || !IsWindowVisible(w)) return false;
  // GetParent gives the owner for a popup window, so the walk goes on past the view's own
  // top-level window: a main window disabled by a modal dialog also blocks the popups it owns.
  for (HWND h = w; h; h = GetParent(h))
    if (!IsWindowEnabled(h)) return false;
  // A modal view passes without the test for the active window. Any other must be the active
  // window or lie inside it; GetActiveWindow returns null while the active window belongs to
  // another thread.
  if (View->State() & vsModal) return true;
  HWND active = GetActiveWindow();
  return active && (active == w || IsChild(active, w));
}

// Stricter than ViewCanTakeInput, which it includes: the item itself must be accessible, enabled
// and selectable. Executing asks for this, mere focusing does not.
bool ItemViewerAvailable(TTBItemViewer* Viewer) {
  TTBCustomItem* item = Viewer->Item();
  return Viewer->IsAccessible() && item->Enabled() && (item->ItemStyle() & tbisSelectable) &&
         ViewCanTakeInput(Viewer->View());
}

int LiveViewAccObjects() { return static_cast<int>(Unit().ViewObjects); }
int LiveItemViewerAccObjects() { return static_cast<int>(Unit().ViewerObjects); }
void DisconnectAccObjects() { Unit().DisconnectAll(); }

// ---------------------------------------------------------------------------
// The base: interfaces and IDispatch.

HRESULT TTBBaseAccObject::QueryInterface(REFIID riid, void** ppv) {
  IAccessible* self = this;
  return QueryFrom(riid, ppv, {{&IID_IDispatch, self}, {&kIIDAccessible, self}});
}

// No type information is offered and the three methods below refuse as well, so clients have to
// call IAccessible directly and not by name.
HRESULT TTBBaseAccObject::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}
HRESULT TTBBaseAccObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT TTBBaseAccObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TTBBaseAccObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

TTBCustomAccObject::TTBCustomAccObject() {
  TAccUnit& u = Unit();
  EnterCriticalSection(&u.Lock);
  FNext = u.Head;
  if (u.Head) u.Head->FPrevious = this;
  u.Head = this;
  LeaveCriticalSection(&u.Lock);
}

TTBCustomAccObject::~TTBCustomAccObject() {
  TAccUnit& u = Unit();
  EnterCriticalSection(&u.Lock);
  if (FPrevious)
    FPrevious->FNext = FNext;
  else if (u.Head == this)
    u.Head = FNext;
  if (FNext) FNext->FPrevious = FPrevious;
  LeaveCriticalSection(&u.Lock);
}

// ---------------------------------------------------------------------------
// The view's object.

TTBViewAccObject::TTBViewAccObject(TTBView* AView) : FView(AView) { InterlockedIncrement(&Unit().ViewObjects); }

TTBViewAccObject::~TTBViewAccObject() {
  InterlockedDecrement(&Unit().ViewObjects);
  // The view may by now refer to another object, so only a link to this one is cleared. After
  // ClientIsDestroying FView is null and the view is not touched.
  if (FView && FView->FAccObjectInstance == this) FView->FAccObjectInstance = nullptr;
}

// Has to be called before the view's memory goes: clients can hold this object longer than the
// view lives, and the null pointer is what later calls test.
void TTBViewAccObject::ClientIsDestroying() { FView = nullptr; }

// The view is tested first, so a dead one gives E_FAIL whatever the id. Callers may use FView only
// after S_OK.
HRESULT TTBViewAccObject::Check(const VARIANT& varChild) {
  if (!FView) return E_FAIL;
  return IsSelf(varChild) ? S_OK : E_INVALIDARG;
}

HRESULT TTBViewAccObject::get_accParent(IDispatch** ppdispParent) {
  return Guard([&]() -> HRESULT {
    if (!ppdispParent) return E_POINTER;
    *ppdispParent = nullptr;
    if (!FView) return E_FAIL;
    // A popup's parent is the item that opened it, not the view that item is in. A view without
    // such an item reports its window's system object, which needs oleacc.
    if (TTBView* parent = FView->ParentView(); parent && parent->OpenViewer()) {
      *ppdispParent = parent->OpenViewer()->GetAccObject();
      return S_OK;
    }
    HWND w = ViewWnd(FView);
    return w && AccObjectFromWindow(w, ppdispParent) ? S_OK : E_UNEXPECTED;
  });
}

HRESULT TTBViewAccObject::get_accChildCount(long* pcountChildren) {
  return Guard([&]() -> HRESULT {
    if (!pcountChildren) return E_POINTER;
    if (!FView) return E_FAIL;
    *pcountChildren = static_cast<long>(AccessibleViewers(FView).size());
    return S_OK;
  });
}

HRESULT TTBViewAccObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
  return Guard([&]() -> HRESULT {
    if (!ppdispChild) return E_POINTER;
    *ppdispChild = nullptr;
    if (!FView) return E_FAIL;
    if (varChild.vt != VT_I4) return E_INVALIDARG;
    const long n = varChild.lVal;
    if (n == CHILDID_SELF) {
      AddRef();
      *ppdispChild = this;
      return S_OK;
    }
    std::vector<TTBItemViewer*> list = AccessibleViewers(FView);
    // Ids count from 1 while the list counts from 0: with three accessible viewers, 3 returns
    // list[2] and 4 is refused.
    if (n < 1 || n > static_cast<long>(list.size())) return E_INVALIDARG;
    TTBItemViewer* v = list[static_cast<size_t>(n - 1)];
    // For an item hosting a control with a window handle, the control's own accessible object is
    // returned, so a client meets the control and not the toolbar item round it.
    if (auto* ci = dynamic_cast<TTBControlItem*>(v->Item()))
      if (auto* wc = dynamic_cast<TWinControl*>(ci->Control()); wc && wc->HandleAllocated())
        return AccObjectFromWindow(wc->Handle(), ppdispChild) ? S_OK : E_UNEXPECTED;
    *ppdispChild = v->GetAccObject();
    return S_OK;
  });
}

HRESULT TTBViewAccObject::get_accName(VARIANT varChild, BSTR* pszName) {
  return Guard([&]() -> HRESULT {
    if (!pszName) return E_POINTER;
    *pszName = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    // A popup takes the caption of the item that opened it, without the accelerator mark. If that
    // is missing or empty the window text is used, and if nothing is left the answer is S_FALSE.
    String name;
    if (TTBView* parent = FView->ParentView(); parent && parent->OpenViewer())
      name = StripAccelChars(parent->OpenViewer()->GetCaptionText());
    if (name.empty() && FView->Window()) name = FView->Window()->GetText();
    return ReturnString(name, pszName);
  });
}

// A view has no value, so a valid request ends in S_FALSE with a null string. The description,
// help and default action methods answer through this one.
HRESULT TTBViewAccObject::get_accValue(VARIANT varChild, BSTR* pszValue) {
  return Guard([&]() -> HRESULT {
    if (!pszValue) return E_POINTER;
    *pszValue = nullptr;
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBViewAccObject::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
  return get_accValue(varChild, pszDescription);
}

HRESULT TTBViewAccObject::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
  return Guard([&]() -> HRESULT {
    if (!pvarRole) return E_POINTER;
    SetEmpty(pvarRole);
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = FView->IsPopup()                 ? ROLE_SYSTEM_MENUPOPUP
                     : (FView->Style() & vsMenuBar) ? ROLE_SYSTEM_MENUBAR
                                                    : ROLE_SYSTEM_TOOLBAR;
    return S_OK;
  });
}

HRESULT TTBViewAccObject::get_accState(VARIANT varChild, VARIANT* pvarState) {
  return Guard([&]() -> HRESULT {
    if (!pvarState) return E_POINTER;
    SetEmpty(pvarState);
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    pvarState->vt = VT_I4;
    pvarState->lVal = 0;
    return S_OK;
  });
}

HRESULT TTBViewAccObject::get_accHelp(VARIANT varChild, BSTR* pszHelp) { return get_accValue(varChild, pszHelp); }

HRESULT TTBViewAccObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) {
  return Guard([&]() -> HRESULT {
    if (pszHelpFile) *pszHelpFile = nullptr;
    if (pidTopic) *pidTopic = 0;
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBViewAccObject::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
  return Guard([&]() -> HRESULT {
    if (!pszKeyboardShortcut) return E_POINTER;
    *pszKeyboardShortcut = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    if (!(FView->Style() & vsMenuBar)) return S_FALSE;
    return ReturnString(GetAltKeyName(), pszKeyboardShortcut);
  });
}

// The view does not name a focused child; a viewer's own get_accFocus reports the focus. The empty
// variant with S_FALSE also serves get_accSelection.
HRESULT TTBViewAccObject::get_accFocus(VARIANT* pvarChild) {
  return Guard([&]() -> HRESULT {
    if (!pvarChild) return E_POINTER;
    SetEmpty(pvarChild);
    return FView ? S_FALSE : E_FAIL;
  });
}

HRESULT TTBViewAccObject::get_accSelection(VARIANT* pvarChildren) { return get_accFocus(pvarChildren); }

HRESULT TTBViewAccObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
  return get_accValue(varChild, pszDefaultAction);
}

HRESULT TTBViewAccObject::accSelect(long, VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    HRESULT r = Check(varChild);
    return r == S_OK ? DISP_E_MEMBERNOTFOUND : r;
  });
}

HRESULT TTBViewAccObject::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    RECT w{};
    if (HWND h = ViewWnd(FView)) GetWindowRect(h, &w);
    *pxLeft = w.left;
    *pyTop = w.top;
    *pcxWidth = w.right - w.left;
    *pcyHeight = w.bottom - w.top;
    return S_OK;
  });
}

HRESULT TTBViewAccObject::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
  return Guard([&]() -> HRESULT {
    if (!pvarEndUpAt) return E_POINTER;
    SetEmpty(pvarEndUpAt);
    if (HRESULT r = Check(varStart); r != S_OK) return r;
    if (navDir != NAVDIR_FIRSTCHILD && navDir != NAVDIR_LASTCHILD) return S_FALSE;
    std::vector<TTBItemViewer*> list = AccessibleViewers(FView);
    if (list.empty()) return S_FALSE;
    SetDispatch(pvarEndUpAt, (navDir == NAVDIR_FIRSTCHILD ? list.front() : list.back())->GetAccObject());
    return S_OK;
  });
}

HRESULT TTBViewAccObject::accHitTest(long xLeft, long yTop, VARIANT* pvarChild) {
  return Guard([&]() -> HRESULT {
    if (!pvarChild) return E_POINTER;
    SetEmpty(pvarChild);
    if (!FView) return E_FAIL;
    HWND w = ViewWnd(FView);
    if (!w) return S_FALSE;
    RECT wr;
    GetWindowRect(w, &wr);
    POINT p{xLeft, yTop};
    // This test needs screen coordinates and the calls after it client ones, so the point may be
    // converted only in between.
    if (!PtInRect(&wr, p)) return S_FALSE;
    ScreenToClient(w, &p);
    HWND child = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE);
    // ChildWindowFromPointEx returns w itself where no child lies and null outside the client
    // area. A real child window is tried before the viewers, so a hosted control answers with its
    // own object, as in get_accChild.
    if (child && child != w) {
      IDispatch* d = nullptr;
      if (!AccObjectFromWindow(child, &d)) return E_UNEXPECTED;
      SetDispatch(pvarChild, d);
      return S_OK;
    }
    if (TTBItemViewer* v = FView->ViewerFromPoint(MakePoint(p.x, p.y))) {
      SetDispatch(pvarChild, v->GetAccObject());
      return S_OK;
    }
    SetSelf(pvarChild);
    return S_OK;
  });
}

HRESULT TTBViewAccObject::accDoDefaultAction(VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBViewAccObject::put_accName(VARIANT varChild, BSTR) { return accDoDefaultAction(varChild); }
HRESULT TTBViewAccObject::put_accValue(VARIANT varChild, BSTR) { return accDoDefaultAction(varChild); }

// ---------------------------------------------------------------------------
// An item viewer's object.

TTBItemViewerAccObject::TTBItemViewerAccObject(TTBItemViewer* AViewer) : FViewer(AViewer) {
  InterlockedIncrement(&Unit().ViewerObjects);
}

TTBItemViewerAccObject::~TTBItemViewerAccObject() {
  InterlockedDecrement(&Unit().ViewerObjects);
  if (FViewer && FViewer->FAccObjectInstance == this) FViewer->FAccObjectInstance = nullptr;
}

void TTBItemViewerAccObject::ClientIsDestroying() { FViewer = nullptr; }

HRESULT TTBItemViewerAccObject::Check(const VARIANT& varChild) {
  if (!FViewer) return E_FAIL;
  return IsSelf(varChild) ? S_OK : E_INVALIDARG;
}

void TTBItemViewerAccObject::HandleAccSelect(bool AExecute) {
  if (!FViewer) return;
  TTBView* v = FViewer->View();
  if (!v) return;
  // Checked afresh here, without relying on the tests made in accSelect and accDoDefaultAction.
  // Selecting needs less than executing: a disabled item can be selected but not run.
  if (AExecute ? !ItemViewerAvailable(FViewer) : !ViewCanTakeInput(v)) return;
  v->Select(FViewer, false);
  v->ScrollSelectedIntoView();
  // In a modal view only the execution is left to do. Otherwise a top-level view enters its
  // toolbar loop, with the wish to execute passed as a flag; a child popup or a held mouse capture
  // prevents that.
  if (v->State() & vsModal) {
    if (AExecute) v->ExecuteSelected(true);
  } else if (!v->ParentView() && !GetCapture()) {
    v->EnterToolbarLoop(static_cast<TTBEnterToolbarLoopOptions>(tbetFromMSAA | (AExecute ? tbetExecuteSelected : 0)));
  }
}

HRESULT TTBItemViewerAccObject::get_accParent(IDispatch** ppdispParent) {
  return Guard([&]() -> HRESULT {
    if (!ppdispParent) return E_POINTER;
    *ppdispParent = nullptr;
    if (!FViewer) return E_FAIL;
    *ppdispParent = FViewer->View()->GetAccObject();
    return S_OK;
  });
}

// The only child is the open popup, so the count changes between 0 and 1 as it opens and closes.
HRESULT TTBItemViewerAccObject::get_accChildCount(long* pcountChildren) {
  return Guard([&]() -> HRESULT {
    if (!pcountChildren) return E_POINTER;
    if (!FViewer) return E_FAIL;
    *pcountChildren = FViewer->View()->OpenViewer() == FViewer ? 1 : 0;
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
  return Guard([&]() -> HRESULT {
    if (!ppdispChild) return E_POINTER;
    *ppdispChild = nullptr;
    if (!FViewer) return E_FAIL;
    if (varChild.vt != VT_I4) return E_INVALIDARG;
    if (varChild.lVal == CHILDID_SELF) {
      AddRef();
      *ppdispChild = this;
      return S_OK;
    }
    TTBView* v = FViewer->View();
    if (varChild.lVal == 1 && v->OpenViewer() == FViewer && v->OpenViewerView()) {
      *ppdispChild = v->OpenViewerView()->GetAccObject();
      return S_OK;
    }
    return E_INVALIDARG;
  });
}

HRESULT TTBItemViewerAccObject::get_accName(VARIANT varChild, BSTR* pszName) {
  return Guard([&]() -> HRESULT {
    if (!pszName) return E_POINTER;
    *pszName = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    return ReturnString(
        AccViewerName(FViewer->GetCaptionText(), FViewer->IsToolbarStyle(), FViewer->Item()->GetShortCutText()),
        pszName);
  });
}

HRESULT TTBItemViewerAccObject::get_accValue(VARIANT varChild, BSTR* pszValue) {
  return Guard([&]() -> HRESULT {
    if (!pszValue) return E_POINTER;
    *pszValue = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    String value;
    // GetAccValue decides whether the item has a value. An empty one that it does report goes out
    // as an empty string with S_OK, which ReturnString would turn into S_FALSE.
    if (!FViewer->GetAccValue(value)) return S_FALSE;
    *pszValue = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
  return Guard([&]() -> HRESULT {
    if (!pszDescription) return E_POINTER;
    *pszDescription = nullptr;
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBItemViewerAccObject::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
  return Guard([&]() -> HRESULT {
    if (!pvarRole) return E_POINTER;
    SetEmpty(pvarRole);
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = FViewer->GetAccRole();
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::get_accState(VARIANT varChild, VARIANT* pvarState) {
  return Guard([&]() -> HRESULT {
    if (!pvarState) return E_POINTER;
    SetEmpty(pvarState);
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    TTBView* v = FViewer->View();
    TTBCustomItem* item = FViewer->Item();
    // The facts are collected here and AccViewerState turns them into state flags, so its rules
    // need no access to the view or its window.
    TTBAccViewerFacts f;
    f.Selected = v->Selected() == FViewer;
    f.ViewModal = (v->State() & vsModal) != 0;
    f.MouseOverSelectedWithCapture = f.Selected && v->MouseOverSelected() && v->Capture();
    f.Submenu = (item->ItemStyle() & tbisSubmenu) != 0;
    // A clipped item counts as present, just as accSelect accepts it and scrolls it into view.
    f.ShownOrClipped = FViewer->Show() || FViewer->Clipped();
    f.ViewCanTakeInput = ViewCanTakeInput(v);
    f.EnabledAndSelectable = item->Enabled() && (item->ItemStyle() & tbisSelectable);
    f.Checked = item->Checked();
    pvarState->vt = VT_I4;
    pvarState->lVal = static_cast<LONG>(AccViewerState(f));
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::get_accHelp(VARIANT varChild, BSTR* pszHelp) {
  return get_accDescription(varChild, pszHelp);
}

HRESULT TTBItemViewerAccObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) {
  return Guard([&]() -> HRESULT {
    if (pszHelpFile) *pszHelpFile = nullptr;
    if (pidTopic) *pidTopic = 0;
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBItemViewerAccObject::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
  return Guard([&]() -> HRESULT {
    if (!pszKeyboardShortcut) return E_POINTER;
    *pszKeyboardShortcut = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    const String s = AccViewerKeyboardShortcut(FViewer->GetCaptionText(), FViewer->CaptionShown(),
                                               FViewer->View()->IsPopup(), GetAltKeyName());
    return ReturnString(s, pszKeyboardShortcut);
  });
}

HRESULT TTBItemViewerAccObject::get_accFocus(VARIANT* pvarChild) {
  return Guard([&]() -> HRESULT {
    if (!pvarChild) return E_POINTER;
    SetEmpty(pvarChild);
    if (!FViewer) return E_FAIL;
    TTBView* v = FViewer->View();
    // Focus exists only while the view is modal; a selection outside that state is not reported as
    // focus.
    if ((v->State() & vsModal) && v->Selected() == FViewer) {
      SetSelf(pvarChild);
      return S_OK;
    }
    return S_FALSE;
  });
}

HRESULT TTBItemViewerAccObject::get_accSelection(VARIANT* pvarChildren) {
  return Guard([&]() -> HRESULT {
    if (!pvarChildren) return E_POINTER;
    SetEmpty(pvarChildren);
    return FViewer ? S_FALSE : E_FAIL;
  });
}

HRESULT TTBItemViewerAccObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
  return Guard([&]() -> HRESULT {
    if (!pszDefaultAction) return E_POINTER;
    *pszDefaultAction = nullptr;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    TTBView* v = FViewer->View();
    const TTBAccDefaultAction a =
        AccViewerDefaultAction(ItemViewerAvailable(FViewer), v->OpenViewer() == FViewer,
                               (FViewer->Item()->ItemStyle() & tbisSubmenu) != 0,
                               v->IsPopup() || (v->Style() & vsMenuBar));
    return ReturnString(AccDefaultActionText(a), pszDefaultAction);
  });
}

HRESULT TTBItemViewerAccObject::accSelect(long flagsSelect, VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    // Compared as a whole, so SELFLAG_TAKEFOCUS combined with another flag is refused as well.
    if (flagsSelect != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
    TTBView* v = FViewer->View();
    // This asks about the view and not the item's Enabled, so a disabled item can take the focus.
    if (!ViewCanTakeInput(v) || !(FViewer->Show() || FViewer->Clipped())) return E_FAIL;
    v->Select(FViewer, false);
    v->ScrollSelectedIntoView();
    // A modal view or a child popup needs no more than the selection. Any other view is not yet in
    // its loop, so the request goes on to PostAccSelect, with false meaning without executing.
    if (!(v->State() & vsModal) && !v->ParentView()) FViewer->PostAccSelect(false);
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                            VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    const RECT r = ViewerScreenRect(FViewer);
    *pxLeft = r.left;
    *pyTop = r.top;
    *pcxWidth = r.right - r.left;
    *pcyHeight = r.bottom - r.top;
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
  return Guard([&]() -> HRESULT {
    if (!pvarEndUpAt) return E_POINTER;
    SetEmpty(pvarEndUpAt);
    if (HRESULT r = Check(varStart); r != S_OK) return r;
    TTBView* v = FViewer->View();
    switch (navDir) {
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD:
        if (v->OpenViewer() != FViewer || !v->OpenViewerView()) return S_FALSE;
        SetDispatch(pvarEndUpAt, v->OpenViewerView()->GetAccObject());
        return S_OK;
      case NAVDIR_UP:
      case NAVDIR_LEFT:
      case NAVDIR_PREVIOUS:
      case NAVDIR_DOWN:
      case NAVDIR_RIGHT:
      case NAVDIR_NEXT: {
        const bool forward = navDir == NAVDIR_DOWN || navDir == NAVDIR_RIGHT || navDir == NAVDIR_NEXT;
        // This is an index among all viewers, not a child id, because the loop walks the
        // unfiltered list. It skips inaccessible viewers and does not wrap: with viewers 0 to 3
        // and 2 inaccessible, next from 1 is 3, and next from 3 is S_FALSE.
        const int here = v->IndexOf(FViewer);
        for (int i = here + (forward ? 1 : -1); i >= 0 && i < v->ViewerCount(); i += forward ? 1 : -1)
          if (v->Viewers(i)->IsAccessible()) {
            SetDispatch(pvarEndUpAt, v->Viewers(i)->GetAccObject());
            return S_OK;
          }
        return S_FALSE;
      }
      default: return S_FALSE;
    }
  });
}

HRESULT TTBItemViewerAccObject::accHitTest(long xLeft, long yTop, VARIANT* pvarChild) {
  return Guard([&]() -> HRESULT {
    if (!pvarChild) return E_POINTER;
    SetEmpty(pvarChild);
    if (!FViewer) return E_FAIL;
    POINT p{xLeft, yTop};
    if (HWND w = ViewWnd(FViewer->View())) ScreenToClient(w, &p);
    const TRect& b = FViewer->BoundsRect();
    if (!RectContains(b, MakePoint(p.x, p.y))) return S_FALSE;
    SetSelf(pvarChild);
    return S_OK;
  });
}

HRESULT TTBItemViewerAccObject::accDoDefaultAction(VARIANT varChild) {
  return Guard([&]() -> HRESULT {
    if (HRESULT r = Check(varChild); r != S_OK) return r;
    if (!ItemViewerAvailable(FViewer)) return E_FAIL;
    TTBView* v = FViewer->View();
    // For an item whose popup is open the default action is to close it. A modal toolbar or menu
    // bar then ends its modal state too, while a popup view does not.
    if (v->OpenViewer() == FViewer) {
      v->CloseChildPopups();
      if ((v->State() & vsModal) && !v->IsPopup()) v->EndModal();
      return S_OK;
    }
    v->Select(FViewer, false);
    v->ScrollSelectedIntoView();
    // The true asks for execution as well. S_OK tells the client that the request was passed on,
    // not that the command succeeded.
    FViewer->PostAccSelect(true);
    return S_OK;
  });
}

// Clients cannot set names or values: a valid request gets S_FALSE and changes nothing.
HRESULT TTBItemViewerAccObject::put_accName(VARIANT varChild, BSTR) {
  return Guard([&]() -> HRESULT {
    HRESULT r = Check(varChild);
    return r == S_OK ? S_FALSE : r;
  });
}

HRESULT TTBItemViewerAccObject::put_accValue(VARIANT varChild, BSTR b) { return put_accName(varChild, b); }
