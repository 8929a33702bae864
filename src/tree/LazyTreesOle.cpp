// The tree's OLE data object and format enumerator, clipboard copy, cut and
// paste, and the rendering of node data and of the string tree's text
// formats. Whatever comes from the clipboard or another process is checked
// before use: a reference names only a live tree of ours, a node-data
// length never reaches past its block.
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gui/ComObject.h"
#include "gui/GdiGuards.h"
#include "gui/StdActns.h"
#include "rtl/ResStr.h"
#include "rtl/ScopeExit.h"
#include "tree/LazyTreesWindow.h"
#include "tree/TreeStrings.h"

namespace {

// RegisterClipboardFormatW returns the same number whenever the same name is registered again, in
// whichever process, so two programs agree on the formats by name alone.
const TTreeFormatNumbers& Numbers() {
  return RegisterTreeFormats(
      [](const String& name) { return static_cast<uint16_t>(RegisterClipboardFormatW(name.c_str())); });
}

// The target device (ptd) is dropped here, so formats are matched without regard to it;
// ToFormatEtc hands out null in its place.
TTreeFormatEtc FromFormatEtc(const FORMATETC& f) {
  TTreeFormatEtc r;
  r.Format = f.cfFormat;
  r.Aspect = f.dwAspect;
  r.Index = f.lindex;
  r.Tymed = f.tymed;
  return r;
}

FORMATETC ToFormatEtc(const TTreeFormatEtc& f) {
  FORMATETC r{};
  r.cfFormat = f.Format;
  r.ptd = nullptr;
  r.dwAspect = f.Aspect;
  r.lindex = f.Index;
  r.tymed = f.Tymed;
  return r;
}

// Returns a movable block owned by the caller, or null on failure. An empty input still gets one
// byte, because a movable block of size zero cannot be locked.
HGLOBAL GlobalFromBytes(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size ? size : 1);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  if (size) std::memcpy(p, data, size);
  GlobalUnlock(h);
  return h;
}

// The live owner of a data object (null once the tree is gone).
TBaseLazyTree* Live(TBaseLazyTree* tree) { return tree && IsLiveTree(tree) ? tree : nullptr; }

class TEnumFormatEtc final : public TComObject<IEnumFORMATETC> {
 public:
  explicit TEnumFormatEtc(TFormatEtcCursor cursor) : cursor_(std::move(cursor)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return QueryFrom(riid, out, {{&IID_IEnumFORMATETC, static_cast<IEnumFORMATETC*>(this)}});
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* elements, ULONG* fetched) override {
    // A null array is accepted only when no elements are asked for.
    if (!elements && celt) return E_POINTER;
    std::vector<TTreeFormatEtc> out;
    bool all = cursor_.Next(celt, out);
    for (size_t i = 0; i < out.size(); ++i) elements[i] = ToFormatEtc(out[i]);
    if (fetched) *fetched = static_cast<ULONG>(out.size());
    // S_FALSE tells the caller that fewer than celt entries were left; the entries that were
    // delivered are still valid, and their count is in fetched.
    return all ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override { return cursor_.Skip(celt) ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE Reset() override {
    cursor_.Reset();
    return S_OK;
  }
  // The clone starts at the current position of this enumerator, not at the beginning, and then
  // moves on independently.
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) TEnumFormatEtc(TFormatEtcCursor(cursor_.Formats(), cursor_.Index()));
    return *out ? S_OK : E_FAIL;
  }

 private:
  TFormatEtcCursor cursor_;
};

// What SetData handed in. A file medium kept as a copy of the caller's
// name leaves the file to the caller (KeepFile).
struct TInternalStgMedium {
  CLIPFORMAT Format = 0;
  STGMEDIUM Medium{};
  bool KeepFile = false;
};

// Empties a slot of media_. ReleaseStgMedium would delete the file of a TYMED_FILE medium, so for
// a file that stays with the caller only the copied name is freed and the release object let go.
// The zeroed medium reads as TYMED_NULL, which GetData skips.
void ReleaseStored(TInternalStgMedium& m) {
  if (m.Medium.tymed == TYMED_FILE && m.KeepFile) {
    CoTaskMemFree(m.Medium.lpszFileName);
    if (m.Medium.pUnkForRelease) m.Medium.pUnkForRelease->Release();
  } else if (m.Medium.tymed != TYMED_NULL) {
    ReleaseStgMedium(&m.Medium);
  }
  ZeroMemory(&m.Medium, sizeof m.Medium);
  m.KeepFile = false;
}

// The copy comes from the COM task allocator because ReleaseStored frees it with CoTaskMemFree.
// The count includes the terminating zero.
LPOLESTR CopyFileName(LPCOLESTR name) {
  if (!name) return nullptr;
  const size_t n = wcslen(name) + 1;
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(n * sizeof(wchar_t)));
  if (copy) std::copy_n(name, n, copy);
  return copy;
}

// The data object that a tree puts on the clipboard or hands to a drag. Formats set through
// SetData are kept in media_ and win over rendering; everything else is rendered by the owner at
// the moment it is asked for. The object can outlive its tree, so outside the constructor the
// owner is reached only through Live, and without an owner just the stored media can still be
// delivered.
class TLTDataObject final : public TComObject<IDataObject> {
 public:
  TLTDataObject(TBaseLazyTree* owner, bool forClipboard)
      : owner_(owner), forClipboard_(forClipboard), formats_(owner->OfferedClipboardFormats()) {}
  ~TLTDataObject() {
    // The clipboard let go of us: the marks of the pending cut or copy go.
    TBaseLazyTree* owner = Live(owner_);
    // The owner keeps an uncounted pointer to this object, which has to be cleared before the
    // object disappears.
    if (owner) owner->ClipboardObjectGone(this);
    // While ReleaseClipboardData flushes, the clipboard releases this object although the data
    // stays available, so the pending cut or copy is left alone then.
    if (owner && forClipboard_ && !owner->Core().HasState(tsClipboardFlushing)) owner->CancelCutOrCopy();
    for (auto& m : media_) ReleaseStored(m);
    if (adviseHolder_) adviseHolder_->Release();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return QueryFrom(riid, out, {{&IID_IDataObject, static_cast<IDataObject*>(this)}});
  }

  // A tree reference is answered first, without consulting the format list. Other requests must
  // pass QueryGetData, then a stored medium is tried, and last the owner renders.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* in, STGMEDIUM* medium) override {
    if (!in || !medium) return E_INVALIDARG;
    ZeroMemory(medium, sizeof *medium);
    try {
      TBaseLazyTree* owner = Live(owner_);
      if (in->cfFormat == Numbers().Reference) {
        // A reference rendered during a flush would remain on the clipboard after the object and
        // perhaps the tree are gone, so it is refused then.
        if (!owner || owner->Core().HasState(tsClipboardFlushing) || !(in->tymed & TYMED_HGLOBAL)) return E_FAIL;
        uint8_t block[16];
        // The block carries the process id next to the tree's address, since the address means
        // nothing in another process; TreeOfDataObject passes its own id for the comparison.
        WriteTreeReference(block, GetCurrentProcessId(), owner);
        medium->hGlobal = GlobalFromBytes(block, sizeof block);
        if (!medium->hGlobal) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        return S_OK;
      }
      HRESULT hr = QueryGetData(in);
      if (hr != S_OK) return hr;
      for (auto& m : media_)
        if (m.Format == in->cfFormat && m.Medium.tymed != TYMED_NULL) return HandOut(m.Medium, *medium);
      if (!owner) return E_FAIL;
      hr = owner->RenderOLEData(*in, *medium, forClipboard_);
      if (FAILED(hr)) ZeroMemory(medium, sizeof *medium);
      return hr;
    } catch (...) {
      // No C++ exception may cross a COM call, and the receiver must not find a half-filled medium
      // next to a failure code.
      ZeroMemory(medium, sizeof *medium);
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* in) override {
    if (!in) return E_INVALIDARG;
    // The match result tells which field failed, so the caller learns whether another medium,
    // aspect or index could still succeed.
    switch (MatchFormat(formats_, FromFormatEtc(*in))) {
      case TFormatMatch::fmOK: return S_OK;
      case TFormatMatch::fmBadTymed: return DV_E_TYMED;
      case TFormatMatch::fmBadAspect: return DV_E_DVASPECT;
      case TFormatMatch::fmBadIndex: return DV_E_LINDEX;
      default: return DV_E_FORMATETC;
    }
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* in, STGMEDIUM* medium, BOOL release) override {
    if (!in || !medium) return E_INVALIDARG;
    TInternalStgMedium* slot = nullptr;
    // A format not known so far joins the list; otherwise QueryGetData would reject it and GetData
    // would never reach the stored medium.
    if (MatchFormat(formats_, FromFormatEtc(*in)) == TFormatMatch::fmBadFormat) {
      formats_.push_back(FromFormatEtc(*in));
    }
    for (auto& m : media_)
      if (m.Format == in->cfFormat) slot = &m;
    // There is one slot per clipboard format, so setting a format again replaces its earlier
    // medium. The pointer to a new slot is taken after push_back, which may move the vector's
    // elements.
    if (!slot) {
      media_.push_back({in->cfFormat, {}});
      slot = &media_.back();
    } else {
      // The old medium goes before the new one is copied. If copying then fails, the slot stays
      // behind with TYMED_NULL and GetData passes over it.
      ReleaseStored(*slot);
    }
    // With release set the medium changes hands as it is. KeepFile is false at this point, so a
    // file handed over this way is later deleted by ReleaseStgMedium.
    if (release) {
      slot->Medium = *medium;
    } else {
      // Without release the caller keeps its medium: memory blocks and file names are duplicated,
      // streams and storages are shared through an extra reference, and other kinds are refused.
      STGMEDIUM copy = *medium;
      switch (medium->tymed) {
        case TYMED_HGLOBAL: {
          SIZE_T size = GlobalSize(medium->hGlobal);
          void* p = GlobalLock(medium->hGlobal);
          if (!p) return E_INVALIDARG;
          copy.hGlobal = GlobalFromBytes(p, size);
          GlobalUnlock(medium->hGlobal);
          if (!copy.hGlobal) return E_OUTOFMEMORY;
          break;
        }
        case TYMED_FILE:
          copy.lpszFileName = CopyFileName(medium->lpszFileName);
          if (medium->lpszFileName && !copy.lpszFileName) return E_OUTOFMEMORY;
          break;
        case TYMED_ISTREAM: copy.pstm->AddRef(); break;
        case TYMED_ISTORAGE: copy.pstg->AddRef(); break;
        default: return DV_E_TYMED;
      }
      if (copy.pUnkForRelease) copy.pUnkForRelease->AddRef();
      slot->Medium = copy;
      slot->KeepFile = copy.tymed == TYMED_FILE;
    }
    // The object must not hold itself.
    if (slot->Medium.pUnkForRelease) {
      // A medium that came from this object's own GetData can name the object as its release
      // object. Storing that reference would form a cycle and the count would never reach zero.
      // COM defines identity only for pointers obtained by asking for IUnknown, hence the two
      // queries.
      IUnknown* self = nullptr;
      QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self));
      IUnknown* other = nullptr;
      slot->Medium.pUnkForRelease->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other));
      if (self == other) {
        slot->Medium.pUnkForRelease->Release();
        slot->Medium.pUnkForRelease = nullptr;
      }
      if (other) other->Release();
      if (self) self->Release();
    }
    // Sinks registered through DAdvise hear of new data here, after the slot is complete, so a
    // sink that calls GetData at once gets the new medium.
    if (adviseHolder_) adviseHolder_->SendOnDataChange(this, 0, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return OLE_S_USEREG;
    *out = new (std::nothrow) TEnumFormatEtc(TFormatEtcCursor(formats_));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* in, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
    // The advise holder is created on the first connection, so an object nobody watches carries
    // none; the other advise methods and the destructor therefore test for null.
    if (!adviseHolder_) {
      HRESULT hr = CreateDataAdviseHolder(&adviseHolder_);
      if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(this, in, flags, sink, connection);
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override {
    return adviseHolder_ ? adviseHolder_->Unadvise(connection) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override {
    return adviseHolder_ ? adviseHolder_->EnumAdvise(out) : OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  // A stored medium handed out; the data object keeps it.
  HRESULT HandOut(const STGMEDIUM& stored, STGMEDIUM& out) {
    out.tymed = stored.tymed;
    out.pUnkForRelease = stored.pUnkForRelease;
    switch (stored.tymed) {
      case TYMED_HGLOBAL:
      case TYMED_GDI:
      case TYMED_MFPICT:
      case TYMED_ENHMF:
        out.hGlobal = stored.hGlobal;
        // Naming this object as the release object makes the receiver's ReleaseStgMedium drop a
        // reference instead of freeing the handle, which stays in media_. The handle types share
        // one union member slot, so copying hGlobal covers all four cases.
        out.pUnkForRelease = static_cast<IDataObject*>(this);
        break;
      case TYMED_FILE:
        // The object keeps the file: the name is lent with the object as
        // the release object, so that a receiver's ReleaseStgMedium neither
        // deletes the file nor frees the name (a copy released without a
        // release object would delete the file the object still holds).
        out.lpszFileName = stored.lpszFileName;
        out.pUnkForRelease = static_cast<IDataObject*>(this);
        break;
      case TYMED_ISTREAM:
        out.pstm = stored.pstm;
        // ReleaseStgMedium releases the stream itself, whether or not there is a release object,
        // so the receiver needs a reference of its own.
        out.pstm->AddRef();
        break;
      case TYMED_ISTORAGE:
        out.pstg = stored.pstg;
        out.pstg->AddRef();
        break;
      default: ZeroMemory(&out, sizeof out); return DV_E_TYMED;
    }
    // Counts the reference that the receiver's ReleaseStgMedium will give back, be it to this
    // object or to the stored release object.
    if (out.pUnkForRelease) out.pUnkForRelease->AddRef();
    return S_OK;
  }

  // Not counted and possibly dangling: it must pass through Live before it is used.
  TBaseLazyTree* owner_;
  bool forClipboard_;
  std::vector<TTreeFormatEtc> formats_;
  // Filled by SetData alone, with at most one entry per clipboard format.
  std::vector<TInternalStgMedium> media_;
  IDataAdviseHolder* adviseHolder_ = nullptr;
};

// The bytes of a "Virtual Tree Data" stream medium, into `out`.
bool ReadNodeData(const STGMEDIUM& m, TMemoryStream& out) {
  // Reads from the stream's current position and accepts stream media only; anything else returns
  // false.
  if (m.tymed == TYMED_ISTREAM && m.pstm) {
    uint8_t buffer[65536];
    for (;;) {
      ULONG read = 0;
      HRESULT hr = m.pstm->Read(buffer, sizeof buffer, &read);
      if (FAILED(hr)) return false;
      if (read) out.WriteBuffer(buffer, read);
      // A short read is taken as the end. Data of exactly 65536 bytes fills the buffer once and
      // needs a second read, which returns 0 and ends the loop.
      if (read < sizeof buffer) break;
    }
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
TClipboardFormats& TBaseLazyTree::ClipboardFormats() {
  // Called for its effect: the formats are registered before the list of names is created.
  Numbers();
  if (!clipboardFormats_) clipboardFormats_ = std::make_unique<TClipboardFormats>(TreeClassKind());
  return *clipboardFormats_;
}

std::vector<TTreeFormatEtc> TBaseLazyTree::OfferedClipboardFormats() {
  std::vector<TTreeFormatEtc> formats =
      TClipboardFormatList::EnumerateFormats(TreeClassKind(), &ClipboardFormats().Names());
  // The handler receives the finished list by reference, so it can remove or reorder the built-in
  // formats as well as add its own.
  DoGetUserClipboardFormats(formats);
  return formats;
}

IDataObject* TBaseLazyTree::DoCreateDataObject() {
  IDataObject* object = nullptr;
  if (OnCreateDataObject) OnCreateDataObject(this, object);
  return object;
}

void TBaseLazyTree::DoGetUserClipboardFormats(std::vector<TTreeFormatEtc>& formats) {
  if (OnGetUserClipboardFormats) OnGetUserClipboardFormats(this, formats);
}

HRESULT TBaseLazyTree::DoRenderOLEData(const FORMATETC& in, STGMEDIUM& medium, bool forClipboard) {
  // Without a handler, or with one that leaves the result alone, rendering fails. The string tree
  // relies on this failure to go on to its text formats.
  HRESULT result = E_FAIL;
  if (OnRenderOLEData) OnRenderOLEData(this, in, medium, forClipboard, result);
  return result;
}

// The handler's object is preferred, and the tree's own is the fallback. Either way the caller
// holds a reference and must release it.
IDataObject* TBaseLazyTree::CreateDataObject(bool forClipboard) {
  IDataObject* object = DoCreateDataObject();
  if (!object) object = new TLTDataObject(this, forClipboard);
  return object;
}

HRESULT TBaseLazyTree::RenderOLEData(const FORMATETC& in, STGMEDIUM& medium, bool forClipboard) {
  ZeroMemory(&medium, sizeof medium);
  if (in.cfFormat == Numbers().VirtualTree && (in.tymed & (TYMED_ISTREAM | TYMED_HGLOBAL))) {
    // The clipboard asks for data only when someone pastes, and by then the selection may have
    // changed, so the nodes marked at copy time are taken. A drag likewise uses the set it started
    // with, and only other requests look at the current selection.
    TNodeArray nodes = forClipboard                          ? core_->GetSortedCutCopySet(true)
                       : core_->HasState(tsOLEDragging)        ? core_->DragSelection()
                                                               : core_->GetSortedSelection(true);
    TMemoryStream bytes;
    core_->WriteNodesToStream(&bytes, nodes);
    const auto size = static_cast<uint32_t>(bytes.GetSize());
    // When the receiver accepts both media the stream wins, and it is written without the length
    // prefix that the memory block carries.
    if (in.tymed & TYMED_ISTREAM) {
      IStream* stream = nullptr;
      // TRUE lets the stream free its memory together with its last reference.
      if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return E_OUTOFMEMORY;
      ULONG written = 0;
      if (size) stream->Write(bytes.Memory(), size, &written);
      LARGE_INTEGER zero{};
      // Writing left the position at the end, where a receiver that simply reads would find
      // nothing.
      stream->Seek(zero, STREAM_SEEK_SET, nullptr);
      medium.tymed = TYMED_ISTREAM;
      medium.pstm = stream;
      return S_OK;
    }
    if (size == 0) return E_FAIL;
    // A global block can be larger than what was asked for, so the true length goes in front: 100
    // bytes of node data make a block of 104 whose first four bytes hold 100.
    std::vector<uint8_t> block(4 + size);
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, bytes.Memory(), size);
    medium.hGlobal = GlobalFromBytes(block.data(), block.size());
    if (!medium.hGlobal) return E_OUTOFMEMORY;
    medium.tymed = TYMED_HGLOBAL;
    return S_OK;
  }
  return DoRenderOLEData(in, medium, forClipboard);
}

// Finds the tree behind a data object by asking for the reference format. The result is null when
// the object does not offer it or the block does not check out, which is the normal case for data
// from other programs.
TBaseLazyTree* TBaseLazyTree::TreeOfDataObject(IDataObject* dataObject) {
  if (!dataObject) return nullptr;
  FORMATETC fe{static_cast<CLIPFORMAT>(Numbers().Reference), nullptr, DVASPECT_CONTENT, -1,
               TYMED_HGLOBAL | TYMED_ISTREAM};
  STGMEDIUM m{};
  if (dataObject->GetData(&fe, &m) != S_OK) return nullptr;
  void* tree = nullptr;
  uint8_t block[16];
  if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
    const SIZE_T size = GlobalSize(m.hGlobal);
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(m.hGlobal))) {
      tree = TreeOfReference(p, size, GetCurrentProcessId());
      GlobalUnlock(m.hGlobal);
    }
  } else if (m.tymed == TYMED_ISTREAM && m.pstm) {
    ULONG read = 0;
    // The count actually read is passed on, not the buffer size, so a short reference is seen as
    // short.
    if (SUCCEEDED(m.pstm->Read(block, sizeof block, &read))) tree = TreeOfReference(block, read, GetCurrentProcessId());
  }
  ReleaseStgMedium(&m);
  // GetData wrote the address from a TBaseLazyTree pointer, so the cast back from void must name
  // that same type.
  return static_cast<TBaseLazyTree*>(tree);
}

bool TBaseLazyTree::CopyToClipboard() {
  if (core_->SelectedCount() == 0) return false;
  IDataObject* object = CreateDataObject(true);
  HRESULT hr = OleSetClipboard(object);
  // This pointer holds no reference. The clipboard keeps the object alive, and ClipboardObjectGone
  // resets the pointer when the object is destroyed.
  if (SUCCEEDED(hr)) clipboardObject_ = object;
  object->Release();
  if (FAILED(hr)) return false;
  // Marking has to follow OleSetClipboard: that call releases the previous clipboard object, whose
  // destructor runs CancelCutOrCopy and would wipe marks set earlier.
  core_->MarkSelectionCutCopy();
  core_->DoStateChange({tsCopyPending});
  Invalidate();
  return true;
}

bool TBaseLazyTree::CutToClipboard() {
  // Unlike a copy, a cut is refused in a read-only tree, because completing it removes nodes.
  if (core_->SelectedCount() == 0 || core_->MiscOptions().Contains(toReadOnly)) return false;
  IDataObject* object = CreateDataObject(true);
  HRESULT hr = OleSetClipboard(object);
  if (SUCCEEDED(hr)) clipboardObject_ = object;
  object->Release();
  if (FAILED(hr)) return false;
  core_->MarkSelectionCutCopy();
  // The nodes stay in the tree, merely marked, until a paste completes the cut or the clipboard
  // object goes away.
  core_->DoStateChange({tsCutPending}, {tsCopyPending});
  Invalidate();
  return true;
}

void TBaseLazyTree::ClipboardObjectGone(IDataObject* object) {
  // A newer copy may already have taken the place of the object that is going, and its pointer
  // must survive.
  if (clipboardObject_ == object) clipboardObject_ = nullptr;
}

void TBaseLazyTree::CancelCutOrCopy() {
  // Reached from the data object's destructor, often with nothing pending any more; returning
  // early spares a needless repaint.
  if (!core_->TreeStates().Intersects(TLazyTreeStates{tsCutPending, tsCopyPending})) return;
  core_->ClearCutCopyMarks();
  core_->DoStateChange({}, {tsCutPending, tsCopyPending});
  Invalidate();
}

void TBaseLazyTree::FinishCutOrCopy() {
  // A pending copy passes through here without effect, so its nodes and marks stay and it can be
  // pasted again.
  if (!core_->HasState(tsCutPending)) return;
  core_->DeleteCutCopyNodes();
  core_->DoStateChange({}, {tsCutPending});
}

bool TBaseLazyTree::PasteFromClipboard() {
  if (core_->MiscOptions().Contains(toReadOnly)) return false;
  IDataObject* object = nullptr;
  if (FAILED(OleGetClipboard(&object)) || !object) RaiseTreeError(LoadStr(SClipboardFailed), hcClipboardFailed);
  TBaseLazyTree* source = TreeOfDataObject(object);
  // Moving the nodes directly is possible only if the source lives in this process and was cut
  // from; a copy has to leave its nodes in place and goes through the stream.
  const bool optimized = source && source->core_->HasState(tsCutPending);
  bool result = false;
  try {
    result = ProcessOLEData(source, object, core_->FocusedNode(), DefaultPasteMode, optimized);
  } catch (...) {
    object->Release();
    throw;
  }
  object->Release();
  // Checked a second time, since the source tree may have been destroyed while the paste ran.
  if (source && IsLiveTree(source)) {
    // A tree that pastes its own cut takes the moving branch, where the nodes themselves change
    // place, so only the pending state ends here.
    if (source == this)
      core_->DoStateChange({}, {tsCutPending});
    else
      source->FinishCutOrCopy();
  }
  return result;
}

// Puts the nodes of a data object at the target, for a paste or a drop. With optimized and a live
// source the nodes themselves move; otherwise they are rebuilt from the serialized stream. Data
// without the tree's native format returns false before anything is touched.
bool TBaseLazyTree::ProcessOLEData(TBaseLazyTree* source, IDataObject* dataObject, PLazyNode targetNode,
                                   TLTNodeAttachMode mode, bool optimized) {
  FORMATETC fe{static_cast<CLIPFORMAT>(Numbers().VirtualTree), nullptr, DVASPECT_CONTENT, -1,
               TYMED_HGLOBAL | TYMED_ISTREAM};
  if (!dataObject || dataObject->QueryGetData(&fe) != S_OK) return false;
  if (core_->MiscOptions().Contains(toReadOnly)) return true;
  if (source && !IsLiveTree(source)) source = nullptr;
  PLazyNode target = targetNode ? targetNode : core_->RootNode();
  // The root has no siblings, so before and after it turn into its first and last child.
  if (target == core_->RootNode()) {
    if (mode == amInsertBefore) mode = amAddChildFirst;
    if (mode == amInsertAfter) mode = amAddChildLast;
  }
  bool result = false;
  core_->BeginUpdate();
  try {
    if (optimized && source) {
      // A drag moves what it started with; a paste what was cut.
      TNodeArray nodes = source->core_->HasState(tsOLEDragging) ? source->core_->DragSelection()
                                                                  : source->core_->GetSortedCutCopySet(true);
      // The walking direction keeps the nodes in order. Inserting A, B, C before T works forward:
      // A T, A B T, A B C T. Inserting after T must go backward: T C, T B C, T A B C. Adding as
      // first child is backward for the same reason.
      const bool forward = mode == amInsertBefore || mode == amAddChildLast;
      for (size_t i = 0; i < nodes.size(); ++i) {
        PLazyNode node = nodes[forward ? i : nodes.size() - 1 - i];
        // A node cannot move next to or below itself, and moving an ancestor of the target would
        // hang a branch beneath its own descendant. Such nodes are skipped and the others still
        // move.
        if (node != target && !core_->HasAsParent(target, node)) source->core_->MoveTo(node, target, mode, false);
      }
      result = true;
    } else {
      STGMEDIUM m{};
      if (dataObject->GetData(&fe, &m) == S_OK) {
        // Declared before the unlock guard, so on leaving, also by an exception, the block is
        // unlocked first and released after.
        TScopeExit release{[&] { ReleaseStgMedium(&m); }};
        if (m.tymed == TYMED_HGLOBAL) {
          // Read where the block lies: the stream cannot change it.
          const SIZE_T size = GlobalSize(m.hGlobal);
          if (auto* p = static_cast<const uint8_t*>(GlobalLock(m.hGlobal))) {
            TScopeExit unlock{[&] { GlobalUnlock(m.hGlobal); }};
            const uint8_t* data;
            size_t length;
            // The length prefix comes from outside and is compared with the real block size; a
            // block that fails the check inserts nothing and the result stays false.
            if (NodeDataOfBlock(p, size, data, length)) {
              TOLEMemoryStream bytes(data, length);
              result = core_->InsertNodesFromStream(&bytes, target, mode, source == this);
            }
          }
        } else {
          TMemoryStream bytes;
          if (ReadNodeData(m, bytes)) {
            // ReadNodeData leaves the position behind the last byte written, so it is set back
            // before the nodes are read.
            bytes.SetPosition(0);
            result = core_->InsertNodesFromStream(&bytes, target, mode, source == this);
          }
        }
      }
    }
  } catch (...) {
    // BeginUpdate must be balanced on this path too, or the tree would stay locked in its update
    // state.
    core_->EndUpdate();
    throw;
  }
  core_->EndUpdate();
  return result;
}

// Leaves the data on the clipboard for use without the tree. Flushing calls back into
// RenderOLEData, so this must run while the tree and its marked nodes still exist.
void TBaseLazyTree::ReleaseClipboardData() {
  if (!clipboardObject_) return;
  // Another program may have taken over the clipboard in the meantime, and its contents must not
  // be touched.
  if (OleIsCurrentClipboard(clipboardObject_) == S_OK) {
    // The state is read by the data object during the flush: GetData withholds the tree reference,
    // and the destructor leaves the cut and copy marks alone.
    core_->DoStateChange({tsClipboardFlushing});
    OleFlushClipboard();
    core_->DoStateChange({}, {tsClipboardFlushing});
  }
  clipboardObject_ = nullptr;
}

// Unlike ReleaseClipboardData this renders nothing: the clipboard is emptied and the data is no
// longer available for pasting.
void TBaseLazyTree::FlushClipboard() {
  if (!clipboardObject_) return;
  // Letting go of the object ends the cut or copy (its marks go with it).
  if (OleIsCurrentClipboard(clipboardObject_) == S_OK) OleSetClipboard(nullptr);
  clipboardObject_ = nullptr;
}

// True means the message was recognized, not that the operation succeeded; the results of copy,
// cut and paste are dropped.
bool TBaseLazyTree::HandleClipboardMessage(TMessage& m) {
  try {
    switch (m.Msg) {
      case WM_COPY: CopyToClipboard(); return true;
      case WM_CUT: CutToClipboard(); return true;
      case WM_PASTE: PasteFromClipboard(); return true;
      default: return false;
    }
  } catch (const std::exception&) {
    // A message has no one to report to: the operation simply did not happen.
    return true;
  }
}

// ---------------------------------------------------------------------------
// The string tree's text formats.

TContentExportLayout TCustomLazyStringTree::ExportLayout() {
  // Gathers fonts, colours, columns and locale settings from the window into one record, from
  // which ContentToClipboardBytes produces the text formats.
  TContentExportLayout l;
  auto fontOf = [](TFont* f) {
    TExportFont e;
    e.Name = f->Name();
    e.Size = f->Size();
    e.Height = f->Height();
    e.Bold = f->Style() & fsBold;
    e.Italic = f->Style() & fsItalic;
    e.Underline = f->Style() & fsUnderline;
    // System colours are resolved to plain RGB values here, since an exported document cannot
    // refer to them.
    e.Color = ColorToRGB(f->Color());
    return e;
  };
  l.Font = fontOf(TControl::Font());
  l.HeaderFont = fontOf(HeaderFont());
  l.Color = ColorToRGB(color_);
  l.BtnFace = GetSysColor(COLOR_BTNFACE);
  l.SolidLines = LineStyle == lsSolid;
  l.BiDiMode = BiDiMode();
  l.ClientWidth = static_cast<int>(ClientWidth());
  // No border, no table border (negative: none).
  l.BorderWidth = BorderStyle() != TBorderStyle::bsNone ? BorderWidth() : -1;
  TLTHeader& header = Header();
  l.HeaderHeight = header.Height();
  if (header.UseColumns()) {
    const TLazyTreeColumns& columns = header.Columns();
    l.MainColumn = header.MainColumn();
    // Walks the visible columns only, until a negative index ends the loop; hidden columns do not
    // reach the export. Without columns the list stays empty.
    for (TColumnIndex c = columns.GetFirstVisibleColumn(); c >= 0; c = columns.GetNextVisibleColumn(c)) {
      const TLazyTreeColumn& col = columns[c];
      TExportColumn e;
      e.Index = c;
      e.Caption = col.Text();
      e.Width = col.Width();
      e.Alignment = col.Alignment();
      e.CaptionAlignment = col.CaptionAlignment();
      e.BiDiMode = col.BiDiMode();
      e.ParentColor = col.Options().Contains(coParentColor);
      e.Color = ColorToRGB(static_cast<TColor>(col.Color()));
      l.Columns.push_back(e);
    }
  }
  l.PixelsPerInch = GetDeviceCaps(TScreenDC(), LOGPIXELSX);
  wchar_t buf[8] = {};
  // Windows reports the measurement system as the text 0 for metric and 1 for U.S. units; a failed
  // query counts as not metric.
  l.MetricLocale = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 8) > 0 && buf[0] == L'0';
  // If the query fails, the separator keeps the default of the layout record.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, buf, 8) > 0) l.ListSeparator = buf;
  l.ToAnsi = [](const String& s) {
    std::string r;
    if (s.empty()) return r;
    // The first call only measures and the second converts. The explicit length means that no
    // terminating zero is counted or written. Empty strings return earlier because a length of
    // zero makes the call fail.
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    r.resize(n > 0 ? n : 0);
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), r.data(), n, nullptr, nullptr);
    return r;
  };
  // Export events.
  ConnectExportEvents(l);
  return l;
}

// Returns a block owned by the caller, or null both for a format that is not one of the text
// formats and for an export that yields nothing. The registered numbers are known only at run
// time, hence comparisons instead of a switch.
HGLOBAL TCustomLazyStringTree::ContentToClipboard(UINT format, TVSTTextSourceType source) {
  const auto& n = Numbers();
  TContentFormat kind = TContentFormat::cfNone;
  if (format == CF_TEXT)
    kind = TContentFormat::cfText;
  else if (format == CF_UNICODETEXT)
    kind = TContentFormat::cfUnicodeText;
  else if (format == n.CSV)
    kind = TContentFormat::cfCSV;
  else if (format == n.RTF || format == n.RTFNoObjs)
    kind = TContentFormat::cfRTF;
  else if (format == n.HTML)
    kind = TContentFormat::cfHTML;
  if (kind == TContentFormat::cfNone) return nullptr;
  std::string bytes = ContentToClipboardBytes(Tree(), ExportLayout(), kind, source);
  return bytes.empty() ? nullptr : GlobalFromBytes(bytes.data(), bytes.size());
}

HRESULT TCustomLazyStringTree::RenderOLEData(const FORMATETC& in, STGMEDIUM& medium, bool forClipboard) {
  // The base class goes first, so native node data and anything the render handler supplies take
  // precedence over the built-in text.
  HRESULT result = TBaseLazyTree::RenderOLEData(in, medium, forClipboard);
  if (SUCCEEDED(result)) return result;
  try {
    // The source matches the one used for native data: the marked nodes for the clipboard, the
    // selection otherwise.
    HGLOBAL h = ContentToClipboard(in.cfFormat, forClipboard ? tstCutCopySet : tstSelected);
    if (h) {
      medium.tymed = TYMED_HGLOBAL;
      medium.hGlobal = h;
      medium.pUnkForRelease = nullptr;
      return S_OK;
    }
  } catch (...) {
    return E_FAIL;
  }
  // Keeps the failure code of the base class or handler when there is no text to offer either.
  return result;
}

// ---------------------------------------------------------------------------
// Registering formats and the edit actions

void RegisterFormatByNumber(UINT format, TLazyTreeClass treeClass, uint32_t priority) {
  String name = StandardClipboardFormatName(format);
  // Up to 17 the name comes from StandardClipboardFormatName; above that the system is asked for
  // the registered one, and a failed query leaves the name empty.
  if (format > 17) {
    wchar_t buffer[2049];
    const int n = GetClipboardFormatNameW(format, buffer, 2049);
    name.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }
  TTreeFormatEtc fe;
  fe.Format = static_cast<uint16_t>(format);
  TClipboardFormatList::Add(name, treeClass, priority, fe);
}

UINT RegisterFormatByName(const String& description, TLazyTreeClass treeClass, uint32_t priority, DWORD tymed,
                          DWORD aspect, LONG index) {
  const UINT format = RegisterClipboardFormatW(description.c_str());
  TTreeFormatEtc fe;
  // Registered formats have numbers from 0xC000 to 0xFFFF, so 16 bits hold them.
  fe.Format = static_cast<uint16_t>(format);
  fe.Aspect = aspect;
  fe.Index = index;
  fe.Tymed = tymed;
  TClipboardFormatList::Add(description, treeClass, priority, fe);
  return format;
}

// Offers the action to the base class first. Select all and copy come before the read-only test
// because they change no nodes; cut, paste and delete come after it, so in a read-only tree they
// count as not handled. For a handled action the result is true even if the clipboard operation
// itself did nothing.
bool TBaseLazyTree::ExecuteAction(TBasicAction* action) {
  if (TCustomControl::ExecuteAction(action)) return true;
  if (dynamic_cast<TEditSelectAll*>(action)) {
    core_->SelectAll(false);
    return true;
  }
  if (dynamic_cast<TEditCopy*>(action)) {
    CopyToClipboard();
    return true;
  }
  if (core_->MiscOptions().Contains(toReadOnly)) return false;
  if (dynamic_cast<TEditCut*>(action)) {
    CutToClipboard();
    return true;
  }
  if (dynamic_cast<TEditPaste*>(action)) {
    PasteFromClipboard();
    return true;
  }
  if (dynamic_cast<TEditDelete*>(action)) {
    core_->DeleteSelectedNodes();
    return true;
  }
  return false;
}
