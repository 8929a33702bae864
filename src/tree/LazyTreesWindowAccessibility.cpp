// The tree's answers to accessibility clients: WM_GETOBJECT hands out the
// objects the registered providers make, state, focus and name changes are
// announced while an item object exists, and the tree answers the objects
// as their host.
#include <algorithm>

#include "tree/LazyTreesWindow.h"

bool TBaseLazyTree::HandleGetObject(TMessage& m) {
  // A provider may ask the window itself while it makes an object (the
  // system's standard objects do): that request gets the default answer
  // instead of asking the providers again, endlessly.
  if (creatingAccessible_) return false;
  const TLTAccessibilityFactory& factory = TLTAccessibilityFactory::GetAccessibilityFactory();
  creatingAccessible_ = true;
  try {
    if (!accessible_) accessible_ = factory.CreateIAccessible(this);
    if (!accessibleItem_) accessibleItem_ = factory.CreateIAccessible(this);
  } catch (...) {
    creatingAccessible_ = false;
    throw;
  }
  creatingAccessible_ = false;
  // The identifier is a 32-bit value, whatever the sign extension of the
  // sender; anything but the client object is the system's to answer.
  if (static_cast<LONG>(static_cast<DWORD>(m.LParam)) != OBJID_CLIENT) return false;
  // The interface id from the compiler: the import library's IID_IAccessible
  // symbol is not that GUID.
  m.Result = accessible_ ? LresultFromObject(__uuidof(IAccessible), m.WParam, accessible_.Get()) : 0;
  // A failed marshalling is an error code, which the caller must not take
  // for a reference.
  if (FAILED(static_cast<HRESULT>(m.Result))) m.Result = 0;
  return true;
}

void TBaseLazyTree::NotifyAccessible(std::initializer_list<DWORD> events) {
  if (!accessibleItem_ || !TWinControl::HandleAllocated()) return;
  for (DWORD e : events) NotifyWinEvent(e, handle_, OBJID_CLIENT, CHILDID_SELF);
}

void TBaseLazyTree::NotifyAccessibleStateChange() { NotifyAccessible({EVENT_OBJECT_STATECHANGE}); }

void TBaseLazyTree::NotifyAccessibleFocusChange() {
  NotifyAccessible({EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE,
                    EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_SELECTION, EVENT_OBJECT_FOCUS});
}

void TBaseLazyTree::NotifyAccessibleNameChange() { NotifyAccessible({EVENT_OBJECT_NAMECHANGE}); }

void TBaseLazyTree::DoGetImageText(PLazyNode node, TLTImageKind kind, TColumnIndex column, String& imageText) {
  if (OnGetImageText) OnGetImageText(this, node, kind, column, imageText);
}

HWND TBaseLazyTree::AccessibleWindow() { return TWinControl::HandleAllocated() ? handle_ : nullptr; }

String TBaseLazyTree::AccessibleText(PLazyNode node, TColumnIndex column) {
  auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
  return strings && node ? strings->GetText(node, column) : String();
}

RECT TBaseLazyTree::AccessibleCellRect(PLazyNode node, TColumnIndex column) {
  if (!node || !TWinControl::HandleAllocated()) return {};
  const TTreeRect cell = core_->GetDisplayRect(node, column, false);
  // Cut to the client area in 64 bits: a row far down lies beyond LONG.
  RECT shown{static_cast<LONG>(std::max<int64_t>(cell.Left, 0)), static_cast<LONG>(std::max<int64_t>(cell.Top, 0)),
             static_cast<LONG>(std::min<int64_t>(cell.Right, clientWidth_)),
             static_cast<LONG>(std::min<int64_t>(cell.Bottom, clientHeight_))};
  if (shown.right <= shown.left || shown.bottom <= shown.top) return {};
  MapWindowPoints(handle_, nullptr, reinterpret_cast<POINT*>(&shown), 2);
  return shown;
}

String TBaseLazyTree::AccessibleImageText(PLazyNode node, TLTImageKind kind, TColumnIndex column) {
  String text;
  DoGetImageText(node, kind, column, text);
  return text;
}
