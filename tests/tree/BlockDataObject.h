/*
 * Serves byte strings through COM's IDataObject, each copied into fresh global memory when asked
 * for. Set fills a list that GetData, QueryGetData and EnumFormatEtc read, so blocks go in before
 * the object is handed to a consumer. Writing through the interface and change notifications are
 * refused. Reference builds bytes that can be passed to Set.
 */
#pragma once
// A data object of the tests' own: fixed blocks per format, as another
// program (or an attacker) could put on the clipboard or into a drag; and
// the tree reference block such an object may carry.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class TBlockDataObject final : public IDataObject {
 public:
  void Set(UINT format, const std::string& bytes) { blocks_.emplace_back(format, bytes); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first because refs_ is gone once the object deletes itself; it must
    // therefore live on the heap.
    ULONG r = --refs_;
    if (!r) delete this;
    return r;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* in, STGMEDIUM* m) override {
    // The first match wins: after two Set calls with one format, only the earlier block is
    // delivered, though EnumFormatEtc lists both.
    for (auto& [f, b] : blocks_)
      if (f == in->cfFormat && (in->tymed & TYMED_HGLOBAL)) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
        std::memcpy(GlobalLock(h), b.data(), b.size());
        GlobalUnlock(h);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        // With no release object, the receiver owns the handle and frees it through
        // ReleaseStgMedium.
        m->pUnkForRelease = nullptr;
        return S_OK;
      }
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* in) override {
    for (auto& [f, b] : blocks_)
      if (f == in->cfFormat && (in->tymed & TYMED_HGLOBAL)) return S_OK;
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    std::vector<FORMATETC> list;
    for (auto& [f, b] : blocks_) list.push_back({static_cast<CLIPFORMAT>(f), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(list.size()), list.data(), out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::vector<std::pair<UINT, std::string>> blocks_;
  // Starts at 1 for the creator, who must call Release once.
  ULONG refs_ = 1;
};

// Bytes 0-3 hold the process, 4-7 stay zero, 8-15 hold the address, widened to 64 bits in 32-bit
// builds too. Size 12 leaves the address out; size 20 adds four zero bytes. The size must be at
// least 4.
inline std::string Reference(uint32_t process, const void* tree, size_t size = 16) {
  std::string b(size, '\0');
  std::memcpy(b.data(), &process, 4);
  if (size >= 16) {
    uint64_t address = reinterpret_cast<uintptr_t>(tree);
    std::memcpy(b.data() + 8, &address, 8);
  }
  return b;
}
