// Accessibility of toolbars, menu bars and menus: the objects of views and
// item viewers, asked in the process and through WM_GETOBJECT.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "toolbar/TBAccObjects.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBSettings.h"

using namespace guitest;
using namespace tbtest;

namespace {

// CHILDID_SELF asks about the object itself instead of one of its numbered children.
VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// Children are numbered from 1, since 0 is CHILDID_SELF: Child(0) would mean the same as Self().
// Numbers outside the range are built as they are, so tests can ask for them.
VARIANT Child(long n) {
  VARIANT v = Self();
  v.lVal = n;
  return v;
}

// Gives "(none)" when the call fails or leaves no string, so a missing name differs from an empty
// one. The BSTR belongs to the caller and is freed here after copying.
String Name(IAccessible* a) {
  BSTR b = nullptr;
  if (a->get_accName(Self(), &b) != S_OK || !b) return L"(none)";
  String s(b, SysStringLen(b));
  SysFreeString(b);
  return s;
}

// Takes the getter as a member pointer, so one helper serves every string property without further
// arguments. A refused call, a null string and an empty one all come back as L"".
String Text(HRESULT (IAccessible::*get)(VARIANT, BSTR*), IAccessible* a) {
  BSTR b = nullptr;
  if ((a->*get)(Self(), &b) != S_OK || !b) return L"";
  String s(b, SysStringLen(b));
  SysFreeString(b);
  return s;
}

// Reads roles and states. A failed call or a value that is not VT_I4 gives -1, which equals no
// role constant.
long Long(HRESULT (IAccessible::*get)(VARIANT, VARIANT*), IAccessible* a) {
  VARIANT v;
  VariantInit(&v);
  if ((a->*get)(Self(), &v) != S_OK || v.vt != VT_I4) return -1;
  return v.lVal;
}

// The IAccessible behind an IDispatch (released).
IAccessible* Acc(IDispatch* d) {
  IAccessible* a = nullptr;
  if (d) {
    // QueryInterface adds a reference of its own, so releasing d leaves exactly one, which the
    // caller must release. With a null d, or no such interface, the result stays null.
    d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&a));
    d->Release();
  }
  return a;
}

class Accessibility : public ::testing::Test {
 protected:
  // COM is entered once for the suite, so every test of the fixture runs in the same apartment.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  static void TearDownTestSuite() { CoUninitialize(); }
  void SetUp() override {
    TakeScreen(Settings);
    Form = new TFormDocks(Application);
    Form->AfterConstruction();
    Bar = new TTBToolbar(Form);
    Bar->SetName(L"AccBar");
    // The toolbar holds four items but shows three: a separator in front has nothing to separate.
    // The child count and numbers depend on this.
    AddSeparator(Form, Bar->Items());
    A = AddItem(Form, Bar->Items(), L"&Open\tCtrl+O");
    B = AddItem(Form, Bar->Items(), L"&Save");
    B->OnClick = [this](TObject*) { ++Clicks; };
    More = AddSubmenu(Form, Bar->Items(), L"&More");
    // More has no items of its own. It borrows the menu bar's, so File can be reached both on the
    // bar and in this popup, through a different viewer each time.
    More->SetLinkSubitems(Form->MenuBar->Items());
    Bar->SetDockRow(3);
    Bar->SetParent(Form->TopDock);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Settle();
  }
  void TearDown() override {
    Form->MenuBar->View()->CloseChildPopups();
    // Bar is null when a test has already deleted it. Popups are closed while their views still
    // exist, before the form goes.
    if (Bar) Bar->View()->CloseChildPopups();
    delete Form;
    Settle();
  }
  // Must be declared before Scope, which keeps its address: members are built in this order and
  // destroyed in reverse, so the scope ends while the settings still exist.
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TFormDocks* Form = nullptr;
  TTBToolbar* Bar = nullptr;
  TTBCustomItem *A, *B, *More;
  int Clicks = 0;
};

}  // namespace

TEST_F(Accessibility, AToolbarListsItsShownItemsAsChildren) {
  IAccessible* view = Bar->View()->GetAccObject();
  long n = 0;
  ASSERT_EQ(view->get_accChildCount(&n), S_OK);
  EXPECT_EQ(n, 3);  // the leading separator is not shown
  EXPECT_EQ(Long(&IAccessible::get_accRole, view), ROLE_SYSTEM_TOOLBAR);
  IDispatch* d = nullptr;
  // Numbers follow the shown items: Open is 1, Save 2 and More 3. That makes 4 the first number
  // past the end.
  ASSERT_EQ(view->get_accChild(Child(2), &d), S_OK);
  IAccessible* second = Acc(d);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Name(second), L"Save");
  EXPECT_EQ(Long(&IAccessible::get_accRole, second), ROLE_SYSTEM_PUSHBUTTON);
  // The child's parent is the view's object.
  ASSERT_EQ(second->get_accParent(&d), S_OK);
  // get_accParent hands out a reference even though it is the object already held, hence the
  // Release that follows.
  EXPECT_EQ(static_cast<IUnknown*>(d), static_cast<IUnknown*>(view));
  d->Release();
  EXPECT_EQ(view->get_accChild(Child(4), &d), E_INVALIDARG);
  EXPECT_EQ(view->get_accChild(Child(-1), &d), E_INVALIDARG);
  // The view's place on the screen and what lies at a point.
  long x, y, w, h;
  ASSERT_EQ(second->accLocation(&x, &y, &w, &h, Self()), S_OK);
  RECT r = Bar->View()->Find(B)->BoundsRect();
  // BoundsRect is relative to the toolbar's window, while accLocation reports screen coordinates.
  // The rectangle is mapped as two points, its opposite corners.
  MapWindowPoints(Bar->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(x, r.left);
  EXPECT_EQ(w, r.right - r.left);
  VARIANT at;
  // Two pixels in from the corner lies inside the Save item. The VARIANT carries a reference,
  // which Acc releases, so it needs no VariantClear.
  ASSERT_EQ(view->accHitTest(x + 2, y + 2, &at), S_OK);
  ASSERT_EQ(at.vt, VT_DISPATCH);
  IAccessible* hit = Acc(at.pdispVal);
  EXPECT_EQ(Name(hit), L"Save");
  hit->Release();
  // A point outside the view yields S_FALSE and an empty VARIANT, so there is nothing to release.
  EXPECT_EQ(view->accHitTest(-5000, -5000, &at), S_FALSE);
  EXPECT_EQ(at.vt, VT_EMPTY);
  second->Release();
  view->Release();
}

TEST_F(Accessibility, NamesShortcutsStatesAndDefaultActions) {
  TTBView* v = Bar->View();
  IAccessible* open = v->Find(A)->GetAccObject();
  EXPECT_EQ(Name(open), L"Open");  // toolbar style: no shortcut text
  EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, open), L"Press");
  // The letter comes from the ampersand in the caption and is reported in lower case: "&Open"
  // gives the Alt key's name and "+o".
  EXPECT_EQ(Text(&IAccessible::get_accKeyboardShortcut, open), GetAltKeyName() + L"+o");
  B->SetChecked(true);
  A->SetEnabled(false);
  // Masking leaves only the two bits of interest. A disabled item is unavailable yet still
  // focusable, and it loses its default action, which is why "Press" was read before disabling it.
  EXPECT_EQ(Long(&IAccessible::get_accState, open) & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE),
            STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE);
  EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, open), L"");
  IAccessible* save = v->Find(B)->GetAccObject();
  EXPECT_TRUE(Long(&IAccessible::get_accState, save) & STATE_SYSTEM_CHECKED);
  IAccessible* more = v->Find(More)->GetAccObject();
  EXPECT_TRUE(Long(&IAccessible::get_accState, more) & STATE_SYSTEM_HASPOPUP);
  EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, more), L"Open");
  // Its menu lists the menu bar's items: there F alone is the shortcut.
  v->Select(v->Find(More), false);
  // Opening the popup changes what More reports: its action turns from "Open" to "Close", and the
  // popup becomes its single child.
  v->OpenChildPopup(false);
  ASSERT_NE(v->OpenViewerView(), nullptr);
  EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, more), L"Close");
  long children = 0;
  more->get_accChildCount(&children);
  EXPECT_EQ(children, 1);
  // This is the object of File's viewer inside the popup, not the one on the bar. The same item
  // therefore answers "f" here and the Alt form below.
  IAccessible* fileInMenu = v->OpenViewerView()->Find(Form->File)->GetAccObject();
  EXPECT_EQ(Text(&IAccessible::get_accKeyboardShortcut, fileInMenu), L"f");
  EXPECT_EQ(Long(&IAccessible::get_accRole, fileInMenu), ROLE_SYSTEM_MENUITEM);
  IAccessible* popup = v->OpenViewerView()->GetAccObject();
  EXPECT_EQ(Long(&IAccessible::get_accRole, popup), ROLE_SYSTEM_MENUPOPUP);
  // The popup has no caption of its own and takes the name of the item that opened it.
  EXPECT_EQ(Name(popup), L"More");
  v->CloseChildPopups();
  // On the menu bar: the Alt key's name, a plus and the letter.
  IAccessible* fileOnBar = Form->MenuBar->View()->Find(Form->File)->GetAccObject();
  EXPECT_EQ(Text(&IAccessible::get_accKeyboardShortcut, fileOnBar), GetAltKeyName() + L"+f");
  IAccessible* bar = Form->MenuBar->View()->GetAccObject();
  EXPECT_EQ(Long(&IAccessible::get_accRole, bar), ROLE_SYSTEM_MENUBAR);
  EXPECT_EQ(Text(&IAccessible::get_accKeyboardShortcut, bar), GetAltKeyName());
  // Two of these objects belong to the popup closed above. Their references still have to be given
  // back.
  for (IAccessible* a : {open, save, more, fileInMenu, popup, fileOnBar, bar}) a->Release();
}

TEST_F(Accessibility, AMenuItemsNameCarriesItsShortcutText) {
  TTBView* bar = Form->MenuBar->View();
  // Added before the menu opens and at the end of File, so Count() - 1 finds it below.
  AddItem(Form, Form->File, L"&Print\tCtrl+P");
  bar->Select(bar->Find(Form->File), false);
  bar->OpenChildPopup(false);
  TTBView* menu = bar->OpenViewerView();
  ASSERT_NE(menu, nullptr);
  IAccessible* print = menu->Find(Form->File->GetItem(Form->File->Count() - 1))->GetAccObject();
  // Unlike on a toolbar, where "&Open\tCtrl+O" is named just "Open", the tab and the shortcut text
  // stay in a menu item's name.
  EXPECT_EQ(Name(print), L"Print\tCtrl+P");
  EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, print), L"Execute");
  print->Release();
  bar->CloseChildPopups();
}

TEST_F(Accessibility, TheObjectsComeThroughWMGetObject) {
  IAccessible* a = nullptr;
  // The system call sends WM_GETOBJECT to the window. OBJID_CLIENT is a negative constant, hence
  // the cast to DWORD.
  ASSERT_EQ(AccessibleObjectFromWindow(Bar->Handle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&a)),
            S_OK);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Long(&IAccessible::get_accRole, a), ROLE_SYSTEM_TOOLBAR);
  long n = 0;
  EXPECT_EQ(a->get_accChildCount(&n), S_OK);
  EXPECT_EQ(n, 3);
  IDispatch* parent = nullptr;
  EXPECT_EQ(a->get_accParent(&parent), S_OK);
  EXPECT_NE(parent, nullptr);
  if (parent) parent->Release();
  a->Release();
}

TEST_F(Accessibility, TheDefaultActionOfAButtonRunsItsItem) {
  IAccessible* save = Bar->View()->Find(B)->GetAccObject();
  EXPECT_EQ(save->accDoDefaultAction(Self()), S_OK);
  // The click is awaited because the action need not have run by the time accDoDefaultAction
  // returns.
  EXPECT_TRUE(WaitFor([&] { return Clicks == 1; }));
  EXPECT_FALSE(Bar->View()->State() & vsModal);
  save->Release();
}

TEST_F(Accessibility, ObjectsOutliveTheirClientsAndRefuseBadChildren) {
  IAccessible* view = Bar->View()->GetAccObject();
  IAccessible* save = Bar->View()->Find(B)->GetAccObject();
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The text "1" is refused although it reads as a number: child ids must arrive as integers.
  text.bstrVal = SysAllocString(L"1");
  BSTR b = nullptr;
  EXPECT_EQ(save->get_accName(text, &b), E_INVALIDARG);
  // A button has no children, so every id but its own is invalid.
  EXPECT_EQ(save->get_accName(Child(3), &b), E_INVALIDARG);
  IDispatch* d = nullptr;
  EXPECT_EQ(save->get_accChild(Child(1), &d), E_INVALIDARG);  // no open submenu
  VariantClear(&text);
  // Starts at 7 so that the 0 below proves the call wrote to it.
  UINT count = 7;
  EXPECT_EQ(view->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(view->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
  // Counted while the toolbar's object is alive, to compare after the last Release.
  const int views = LiveViewAccObjects();
  // The view and its viewers die here while both objects are still referenced. From then on they
  // answer E_FAIL instead of reaching for what is gone.
  delete Bar;
  Bar = nullptr;
  long n = 0;
  EXPECT_EQ(view->get_accChildCount(&n), E_FAIL);
  EXPECT_EQ(view->get_accName(Self(), &b), E_FAIL);
  EXPECT_EQ(save->get_accName(Self(), &b), E_FAIL);
  EXPECT_EQ(save->get_accParent(&d), E_FAIL);
  view->Release();
  save->Release();
  // Two objects were released but the count drops by one: item viewers' objects are not part of
  // it.
  EXPECT_EQ(LiveViewAccObjects(), views - 1);
}

namespace {

// A view's object that counts its end and leaves its memory zeroed and
// unreused: a walk that reads a freed object's link stops there.
class TCountedAccObject : public TTBViewAccObject {
 public:
  // It has no view behind it; the test needs only its lifetime and its place among the live
  // objects.
  explicit TCountedAccObject(int& freed) : TTBViewAccObject(nullptr), freed_(freed) {}
  static void operator delete(void* p, size_t size) { std::memset(p, 0, size); }

 protected:
  // Protected, so an object can end only through its reference count, never by a direct delete in
  // a test.
  ~TCountedAccObject() override { ++freed_; }

 private:
  int& freed_;
};

}  // namespace

TEST(AccessibilityShutdown, ObjectsHeldOnlyByRemoteClientsAreAllDisconnected) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  int freed = 0;
  std::vector<IStream*> packets;
  for (int i = 0; i < 3; ++i) {
    auto* object = new TCountedAccObject(freed);
    IStream* packet = nullptr;
    // TRUE lets the stream free its memory block on its own last Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &packet), S_OK);
    // Marshalled as for a client in another process: the stub holds it.
    ASSERT_EQ(CoMarshalInterface(packet, __uuidof(IUnknown), static_cast<IUnknown*>(object), MSHCTX_LOCAL, nullptr,
                                 MSHLFLAGS_NORMAL),
              S_OK);
    packets.push_back(packet);
    // Gives up the creator's reference. Only the stub keeps the object now, which the zero count
    // after the loop confirms.
    object->Release();
  }
  EXPECT_EQ(freed, 0);
  // Disconnecting drops the stub's reference and frees the object in the middle of the walk. A
  // walk that took the next link from the freed object would read zero and stop early, leaving
  // freed below 3.
  DisconnectAccObjects();
  EXPECT_EQ(freed, 3);
  for (IStream* packet : packets) packet->Release();
  CoUninitialize();
}
