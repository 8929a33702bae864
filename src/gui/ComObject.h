#pragma once
// The reference counting and interface lookup of a COM object the program
// implements itself (drop targets, data objects, dialog event sinks).
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <initializer_list>

// One interface an object answers: its id and the object seen as it.
struct TComInterface {
  const IID* Iid;
  void* Pointer;
};

// Derive from TComObject<I...> (I: the COM interfaces implemented) and
// answer QueryInterface with QueryFrom. An object starts with one reference
// and deletes itself when the last one is released.
template <class... I>
class TComObject : public I... {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }

 protected:
  TComObject() = default;
  virtual ~TComObject() = default;
  // IID_IUnknown gives the first interface of the list.
  HRESULT QueryFrom(REFIID Riid, void** Out, std::initializer_list<TComInterface> Interfaces) {
    if (!Out) return E_POINTER;
    for (const TComInterface& i : Interfaces)
      if (IsEqualIID(Riid, *i.Iid) || (IsEqualIID(Riid, IID_IUnknown) && &i == Interfaces.begin())) {
        *Out = i.Pointer;
        AddRef();
        return S_OK;
      }
    *Out = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<ULONG> refs_{1};
};
