#pragma once
// Accessibility objects: screen readers see a view (toolbar, menu bar or
// popup menu) and each of its item viewers through IAccessible. The objects
// hold only a pointer to their client and answer from its current state;
// the client tells them when it goes, after which they answer E_FAIL.
#include <windows.h>
#include <oleacc.h>

#include "gui/ComObject.h"
#include "rtl/SysUtils.h"

class TTBView;
class TTBItemViewer;

// IAccessible with its IDispatch base: no type information
// (GetTypeInfoCount answers 0, the other IDispatch members E_NOTIMPL).
class TTBBaseAccObject : public TComObject<IAccessible> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  // The client is going: from now on the object answers without it.
  virtual void ClientIsDestroying() = 0;

 protected:
  TTBBaseAccObject() = default;
  ~TTBBaseAccObject() override = default;
};

// Kept in the process-wide list of live objects.
class TTBCustomAccObject : public TTBBaseAccObject {
 public:
  TTBCustomAccObject();

 protected:
  ~TTBCustomAccObject() override;
  // Runs a member: an exception becomes E_UNEXPECTED.
  template <class F>
  static HRESULT Guard(F f) {
    try {
      return f();
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 public:
  TTBCustomAccObject* FPrevious = nullptr;
  TTBCustomAccObject* FNext = nullptr;
};

class TTBViewAccObject : public TTBCustomAccObject {
 public:
  explicit TTBViewAccObject(TTBView* AView);
  void ClientIsDestroying() override;
  TTBView* View() const { return FView; }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                        VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

 protected:
  ~TTBViewAccObject() override;
  // E_FAIL without a view, E_INVALIDARG for a child other than CHILDID_SELF.
  HRESULT Check(const VARIANT& varChild);
  TTBView* FView;
};

class TTBItemViewerAccObject : public TTBCustomAccObject {
 public:
  explicit TTBItemViewerAccObject(TTBItemViewer* AViewer);
  void ClientIsDestroying() override;
  TTBItemViewer* Viewer() const { return FViewer; }
  // Carries out a selection an accessibility client asked for earlier.
  void HandleAccSelect(bool AExecute);

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                        VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

 protected:
  ~TTBItemViewerAccObject() override;
  HRESULT Check(const VARIANT& varChild);
  TTBItemViewer* FViewer;
};

// Loads oleacc.dll and its two entry points once; false when missing.
bool InitializeOleAcc();
// NotifyWinEvent when the system has it (looked up once).
void CallNotifyWinEventAcc(DWORD Event, HWND Window, LONG ObjectId, LONG ChildId);
// The window's own accessibility object as IDispatch.
bool AccObjectFromWindow(HWND Window, IDispatch** Dispatch);
// The keyboard's name for the Alt key ("Alt" when it has none).
String GetAltKeyName();
// LresultFromObject for WM_GETOBJECT (0 when oleacc is missing).
LRESULT AccLresultFromObject(WPARAM WParam, IAccessible* Object);

// The view can take input: shown, enabled up to the top, and modal or in
// the active window.
bool ViewCanTakeInput(TTBView* View);
// The viewer is accessible, its item enabled and selectable, and its view
// can take input.
bool ItemViewerAvailable(TTBItemViewer* Viewer);

// Live objects of each kind (the process-wide counts).
int LiveViewAccObjects();
int LiveItemViewerAccObjects();
// Remote clients let go of every live object, as at the program's end; an
// object only they still held is freed.
void DisconnectAccObjects();
