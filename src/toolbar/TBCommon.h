#pragma once
// The small routines every part of the toolbar framework uses: list helpers,
// the framework's own sort, integer rounding, caption and accelerator text
// handling, hint parts, method identities and the exception hook. Portable.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// Lists.

// Sorts in place with the framework's own quicksort (pivot the middle item,
// exchange from both ends). Equal items come out in the order this loop
// gives them, the same on every platform: that order decides which of two
// toolbars with the same position comes first. `compare` gets
// (item1, item2, extraData) and answers <0, 0 or >0.
template <class T, class Compare>
void SortList(std::vector<T>& list, Compare compare, void* extraData = nullptr) {
  if (list.size() < 2) return;
  auto sort = [&](auto& self, int l, int r) -> void {
    do {
      int i = l, j = r;
      T pivot = list[static_cast<size_t>((l + r) / 2)];
      do {
        while (compare(list[static_cast<size_t>(i)], pivot, extraData) < 0) ++i;
        while (compare(list[static_cast<size_t>(j)], pivot, extraData) > 0) --j;
        if (i <= j) {
          std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (l < j) self(self, l, j);
      l = i;
    } while (l < r);
  };
  sort(sort, 0, static_cast<int>(list.size()) - 1);
}

// A list that exists only while it has entries.
template <class T>
using TTBLazyList = std::unique_ptr<std::vector<T>>;

// Appends `item` unless present (creating the list); true when added.
template <class T>
bool AddToList(TTBLazyList<T>& list, const T& item) {
  if (!list) list = std::make_unique<std::vector<T>>();
  for (const T& x : *list)
    if (x == item) return false;
  list->push_back(item);
  return true;
}

// The same, inserting at the front.
template <class T>
bool AddToFrontOfList(TTBLazyList<T>& list, const T& item) {
  if (!list) list = std::make_unique<std::vector<T>>();
  for (const T& x : *list)
    if (x == item) return false;
  list->insert(list->begin(), item);
  return true;
}

// Removes `item`; the list goes when it becomes empty.
template <class T>
void RemoveFromList(TTBLazyList<T>& list, const T& item) {
  if (!list) return;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it == item) {
      list->erase(it);
      break;
    }
  if (list->empty()) list.reset();
}

// ---------------------------------------------------------------------------
// Numbers.

// x / d rounded away from zero: (7, 3) = 3, (-1, 3) = -1, (7, -3) = -3.
// A zero divisor fails with ERangeError.
int DivRoundUp(int x, int d);
// a * b / c rounded to the nearest integer (halves away from zero), with a
// 64-bit product; c = 0 gives -1, as the system's MulDiv does.
int TBMulDiv(int a, int b, int c);

// ---------------------------------------------------------------------------
// Captions.

// Every "&" removed, except that "&&" leaves one "&".
String StripAccelChars(std::wstring_view s);
// Every "&" doubled.
String EscapeAmpersands(std::wstring_view s);
// One trailing ":" removed (text of at least 2 characters), else a trailing
// "..." (text of more than 3).
String StripTrailingPunctuation(std::wstring_view s);
// The character after the last single "&" ("&&" is a literal ampersand); 0
// when there is none.
wchar_t FindAccelChar(std::wstring_view s);
// The text before the first "|" of a hint (all of it without one), and the
// text after it (all of it without one).
String GetShortHint(std::wstring_view hint);
String GetLongHint(std::wstring_view hint);
// The vertical variant of a font face ("@" + name), or empty when that does
// not fit the 31 characters a face name holds.
String VerticalFaceName(std::wstring_view face);
// The menu show delay the registry's text value gives: `text` nullptr means
// the value is missing (400); text that is not a number gives 0; never negative.
int MenuShowDelayFromText(const String* text);

// ---------------------------------------------------------------------------
// Methods: an object and a member, comparable (std::function is not), for
// registrations that must find "the same handler" again.
template <class... Args>
struct TTBMethod {
  void* Data = nullptr;
  void (*Code)(void*, Args...) = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  void operator()(Args... args) const { Code(Data, args...); }
};

template <class... Args>
bool MethodsEqual(const TTBMethod<Args...>& a, const TTBMethod<Args...>& b) {
  return a.Code == b.Code && a.Data == b.Data;
}

template <auto Member>
struct TTBMethodOf;
template <class T, class... Args, void (T::*Member)(Args...)>
struct TTBMethodOf<Member> {
  static TTBMethod<Args...> Bind(T* object) {
    TTBMethod<Args...> m;
    m.Data = object;
    m.Code = [](void* data, Args... args) { (static_cast<T*>(data)->*Member)(args...); };
    return m;
  }
};

// TBMethod<&TMyClass::Handler>(this)
template <auto Member, class T>
auto TBMethod(T* object) {
  return TTBMethodOf<Member>::Bind(object);
}

// ---------------------------------------------------------------------------
// Exceptions raised inside handlers the framework runs for the user (clicks,
// popup events) are shown, not passed on; the GUI layer installs the
// application's handler here (without one they are dropped).
std::function<void(const Exception&)>& TBExceptionHandler();
// Runs `fn`; an exception goes to TBExceptionHandler.
void TBCallShowingExceptions(const std::function<void()>& fn);
