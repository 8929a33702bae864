#include "data/XmClipboard.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "data/DataStrings.h"
#include "foundation/XmFormatting.h"
#include "gui/WindowClass.h"

const wchar_t* const TXmClipboard::WindowClassName = L"TXmClipboard";
const wchar_t* const TXmClipboard::WindowTitle = L"TXmClipboard{DDFDB98B-1EA2-4971-AB09-B34F44195C89}";
const wchar_t* const TXmClipboard::MutexName = L"Mutex_TXmClipboard{DDFDB98B-1EA2-4971-AB09-B34F44195C89}";
const wchar_t* const TXmClipboard::FileMappingName = L"FileMapping_TXmClipboard{DDFDB98B-1EA2-4971-AB09-B34F44195C89}";
const wchar_t* const TXmClipboard::SpecialBinaryDataFormats[2] = {L"Binary Data", L"WinHex Data"};

namespace {

// Copies ask for at most 2 MiB; anything far beyond is a forged request.
constexpr int32_t MaxBufferSize = 64 * 1024 * 1024;
// How long a copy that still retrieves messages may take to answer one.
constexpr UINT SendTimeout = 60000;

uint32_t Low32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
uint32_t High32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }
int64_t Join(uint32_t high, uint32_t low) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}
// The low 32 bits of a message parameter as a signed count.
int32_t Count32(WPARAM w) { return static_cast<int32_t>(static_cast<uint32_t>(w)); }

// Holds the Windows clipboard open for a scope.
class TClipboardOpen {
 public:
  TClipboardOpen(HWND owner, DWORD patience) : open_(OpenClipboardWithin(owner, patience)) {}
  ~TClipboardOpen() {
    if (open_) CloseClipboard();
  }
  TClipboardOpen(const TClipboardOpen&) = delete;
  TClipboardOpen& operator=(const TClipboardOpen&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
};

// A locked global block of the clipboard; the size is the block's real one.
class TGlobalView {
 public:
  explicit TGlobalView(HANDLE block) : block_(block) {
    if (block_) {
      data_ = static_cast<const uint8_t*>(GlobalLock(block_));
      if (data_) size_ = GlobalSize(block_);
    }
  }
  ~TGlobalView() {
    if (data_) GlobalUnlock(block_);
  }
  TGlobalView(const TGlobalView&) = delete;
  TGlobalView& operator=(const TGlobalView&) = delete;
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // The first signed 32-bit little-endian value; false when the block is
  // too small to hold one.
  bool FirstInt32(int32_t& value) const {
    if (!data_ || size_ < 4) return false;
    std::memcpy(&value, data_, 4);
    return true;
  }

 private:
  HANDLE block_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A count from another program: negative means empty, and no count reaches
// past the bytes that are really there.
size_t ClampCount(int32_t count, size_t available) {
  if (count <= 0) return 0;
  return std::min(static_cast<size_t>(count), available);
}

HWND FindStoreWindow() {
  return FindWindowExW(HWND_MESSAGE, nullptr, TXmClipboard::WindowClassName, TXmClipboard::WindowTitle);
}

[[noreturn]] void RaiseBufferError() { throw EClipboardError(LoadStr(SClipboardBufferError)); }

}  // namespace

UINT FindClipboardFormat(const String& name) {
  const String compact = DeleteWhitespace(name);
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    wchar_t buf[256];
    int len = GetClipboardFormatNameW(format, buf, 256);
    if (len <= 0) continue;
    std::wstring_view formatName(buf, static_cast<size_t>(len));
    if (SameText(formatName, name) || SameText(formatName, compact)) return format;
  }
  return 0;
}

TXmClipboard::TXmClipboard() : store_(std::make_unique<TXmMemoryStream>()) {}

TXmClipboard::~TXmClipboard() {
  try {
    Close();
  } catch (...) {
  }
  // Only this object's own store ends with it: a store of another running
  // copy that this one merely pasted from stays for that copy and others.
  if (ownWnd_ && IsWindow(ownWnd_)) SendMessageW(ownWnd_, CSM_DESTROYSTORE, 0, 0);
  UnmapOwnerView();
}

LRESULT TXmClipboard::Send(UINT msg, WPARAM wParam, LPARAM lParam, bool quiet) {
  if (!storeWnd_) return 0;
  // A copy of the program that hangs must not freeze every other one: its
  // store is then reported as not answering (a vanished store answers 0).
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(storeWnd_, msg, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeout, &result)) return result;
  if (!quiet && IsWindow(storeWnd_)) throw EClipboardError(LoadStr(SClipboardOwnerNotResponding));
  return 0;
}

void TXmClipboard::CheckOpen() const {
  if (!open_) throw EClipboardError(LoadStr(SClipboardNotOpen));
}

void* TXmClipboard::Open(int32_t bufferSize, bool clear) {
  const String inUse = Format(LoadStr(SClipboardCannotOpen), {LoadStr(SClipboardStoreInUse)});
  // A second Open by the holder must not lose the mutex it holds.
  if (open_ || mutex_) throw EClipboardError(inUse);
  SetLastError(0);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, MutexName);
  if (!mutex) RaiseLastOSError();
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    throw EClipboardError(inUse);
  }
  mutex_ = mutex;
  discard_ = false;

  storeWnd_ = FindStoreWindow();
  if (clear && storeWnd_) {
    Send(CSM_DESTROYSTORE, 0, 0, true);
    // A store that does not answer now ends as soon as its copy recovers.
    if (IsWindow(storeWnd_)) PostMessageW(storeWnd_, CSM_DESTROYSTORE, 0, 0);
    storeWnd_ = nullptr;
  }
  try {
    if (!storeWnd_) CreateStoreWindow();
    if (bufferSize <= 0 || bufferSize > MaxBufferSize) RaiseBufferError();
    if (Send(CSM_MAPBUFFER, static_cast<uint32_t>(bufferSize), 0) == 0) RaiseBufferError();
    if (OwnsStoreWindow()) {
      buffer_ = ownerView_;
    } else {
      fileMapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, FileMappingName);
      if (!fileMapping_) RaiseBufferError();
      fileMappingBuffer_ = MapViewOfFile(fileMapping_, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(bufferSize));
      if (!fileMappingBuffer_) RaiseBufferError();
      buffer_ = fileMappingBuffer_;
    }
    bufferSize_ = bufferSize;
  } catch (...) {
    Close();
    if (storeWnd_) {
      Send(CSM_DESTROYSTORE, 0, 0, true);
      storeWnd_ = nullptr;
    }
    throw;
  }
  open_ = true;
  return buffer_;
}

void TXmClipboard::Close() {
  if (!mutex_) return;
  if (fileMappingBuffer_) UnmapViewOfFile(fileMappingBuffer_);
  if (fileMapping_) CloseHandle(fileMapping_);
  fileMappingBuffer_ = nullptr;
  fileMapping_ = nullptr;
  if (storeWnd_) Send(CSM_UNMAPBUFFER, 0, 0, true);
  // The own view outlives a store that ended while open; drop it now.
  UnmapOwnerView();
  if (discard_ && storeWnd_) {
    Send(CSM_DESTROYSTORE, 0, 0, true);
    storeWnd_ = nullptr;
  }
  discard_ = false;
  buffer_ = nullptr;
  bufferSize_ = 0;
  open_ = false;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
  mutex_ = nullptr;
}

void TXmClipboard::DiscardStore() {
  CheckOpen();
  discard_ = true;
  Send(CSM_SETSIZE, 0, 0, true);
}

int32_t TXmClipboard::Read(int32_t count) {
  CheckOpen();
  count = std::clamp(count, 0, bufferSize_);
  if (count == 0) return 0;
  // The answer comes from whatever window holds the store's name: trust no
  // count beyond what was asked for.
  LRESULT got = Send(CSM_READ, static_cast<uint32_t>(count), 0);
  return static_cast<int32_t>(std::clamp<LRESULT>(got, 0, count));
}

int32_t TXmClipboard::Write(int32_t count) {
  CheckOpen();
  count = std::clamp(count, 0, bufferSize_);
  if (count == 0) return 0;
  LRESULT put = Send(CSM_WRITE, static_cast<uint32_t>(count), 0);
  return static_cast<int32_t>(std::clamp<LRESULT>(put, 0, count));
}

int64_t TXmClipboard::GetPosition() {
  CheckOpen();
  auto high = static_cast<uint32_t>(Send(CSM_GETPOSITIONHIGH, 0, 0));
  auto low = static_cast<uint32_t>(Send(CSM_GETPOSITIONLOW, 0, 0));
  return Join(high, low);
}

void TXmClipboard::SetPosition(int64_t position) {
  CheckOpen();
  Send(CSM_SETPOSITION, High32(position), static_cast<LPARAM>(Low32(position)));
}

int64_t TXmClipboard::GetSize() {
  // A copy that has not used the store yet still sees another copy's store.
  if (!open_ && (!storeWnd_ || !IsWindow(storeWnd_))) storeWnd_ = FindStoreWindow();
  if (!storeWnd_) return 0;
  // Outside a copy or paste (deciding whether pasting is possible) a store
  // that does not answer counts as empty; the paste itself then reports it.
  auto high = static_cast<uint32_t>(Send(CSM_GETSIZEHIGH, 0, 0, !open_));
  auto low = static_cast<uint32_t>(Send(CSM_GETSIZELOW, 0, 0, !open_));
  return std::max<int64_t>(Join(high, low), 0);
}

void TXmClipboard::SetSize(int64_t size) {
  CheckOpen();
  if (Send(CSM_SETSIZE, Low32(size), static_cast<LPARAM>(High32(size))) == 0)
    throw EOutOfMemory(LoadStr(SClipboardOutOfMemory));
}

void* TXmClipboard::GetBuffer() const {
  CheckOpen();
  return buffer_;
}

int32_t TXmClipboard::GetBufferSize() const {
  CheckOpen();
  return bufferSize_;
}

String TXmClipboard::GetText() {
  CheckOpen();
  TClipboardOpen clipboard(nullptr, ClipboardCommandPatience);
  if (!clipboard.IsOpen()) return String();
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
    TGlobalView view(GetClipboardData(CF_UNICODETEXT));
    if (!view.Data()) return String();
    const size_t units = view.Size() / sizeof(wchar_t);
    String text(units, L'\0');
    std::memcpy(text.data(), view.Data(), units * sizeof(wchar_t));
    size_t nul = text.find(L'\0');
    if (nul != String::npos) text.resize(nul);
    return text;
  }
  if (IsClipboardFormatAvailable(CF_TEXT)) {
    uint32_t locale = 0;
    if (IsClipboardFormatAvailable(CF_LOCALE)) {
      TGlobalView localeView(GetClipboardData(CF_LOCALE));
      int32_t value;
      if (localeView.FirstInt32(value)) locale = static_cast<uint32_t>(value);
    }
    TGlobalView view(GetClipboardData(CF_TEXT));
    if (!view.Data()) return String();
    const auto* begin = reinterpret_cast<const char*>(view.Data());
    const char* end = static_cast<const char*>(std::memchr(begin, 0, view.Size()));
    std::string_view bytes(begin, end ? static_cast<size_t>(end - begin) : view.Size());
    return CodePageToUnicode(bytes, static_cast<uint32_t>(GetLocaleAnsiCodePage(locale, false)), 0);
  }
  return String();
}

void TXmClipboard::SetText(const String& text) {
  CheckOpen();
  bool placed = false;
  {
    TClipboardOpen clipboard(storeWnd_, ClipboardCommandPatience);
    if (clipboard.IsOpen()) {
      settingText_ = true;
      placed = EmptyClipboard() != FALSE;
      settingText_ = false;
      if (placed && !text.empty()) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* p = block ? GlobalLock(block) : nullptr;
        if (p) {
          std::memcpy(p, text.c_str(), bytes);
          GlobalUnlock(block);
          placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        } else {
          placed = false;
        }
        if (!placed && block) GlobalFree(block);
      }
    }
  }
  if (!placed) {
    // The Windows clipboard keeps another program's content and the store
    // window is not its owner, so nothing would end the store: end it now.
    DiscardStore();
    throw EClipboardError(LoadStr(SClipboardUnavailable));
  }
}

bool TXmClipboard::IsSpecialBinaryDataAvailable() {
  // Asked at every idle moment (whether Paste is enabled): the answer for a
  // content already looked up is kept, so the clipboard is opened once per
  // content, not dozens of times a second, while other programs wait to
  // open it.
  const DWORD sequence = GetClipboardSequenceNumber();
  if (sequence != 0 && sequence == specialSequence_) return specialAvailable_;
  TClipboardOpen clipboard(nullptr, ClipboardIdlePatience);
  if (!clipboard.IsOpen()) return false;
  const bool found = std::any_of(std::begin(SpecialBinaryDataFormats), std::end(SpecialBinaryDataFormats),
                                 [](const wchar_t* name) { return FindClipboardFormat(name) != 0; });
  specialSequence_ = sequence;
  specialAvailable_ = found;
  return found;
}

std::vector<uint8_t> TXmClipboard::GetSpecialBinaryData() {
  CheckOpen();
  std::vector<uint8_t> result;
  TClipboardOpen clipboard(nullptr, ClipboardCommandPatience);
  if (!clipboard.IsOpen()) return result;
  if (UINT format = FindClipboardFormat(SpecialBinaryDataFormats[0])) {
    TGlobalView view(GetClipboardData(format));
    int32_t count;
    if (view.FirstInt32(count)) {
      size_t n = ClampCount(count, view.Size() - 4);
      result.assign(view.Data() + 4, view.Data() + 4 + n);
      return result;
    }
  }
  if (UINT format = FindClipboardFormat(SpecialBinaryDataFormats[1])) {
    TGlobalView view(GetClipboardData(format));
    if (view.Data()) {
      size_t n = view.Size();
      if (UINT sizeFormat = FindClipboardFormat(L"Size Information")) {
        TGlobalView sizeView(GetClipboardData(sizeFormat));
        int32_t count;
        if (sizeView.FirstInt32(count)) n = ClampCount(count, view.Size());
      }
      result.assign(view.Data(), view.Data() + n);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// The owner's side.

void TXmClipboard::CreateStoreWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass({.Name = WindowClassName, .Proc = &StoreWndProc, .ReplaceOther = true});
  HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW, WindowClassName, WindowTitle, WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, instance, this);
  if (!wnd) RaiseLastOSError();
  store_->Clear();
  ownWnd_ = wnd;
  storeWnd_ = wnd;
}

LRESULT CALLBACK TXmClipboard::StoreWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }
  auto* self = reinterpret_cast<TXmClipboard*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!self || self->ownWnd_ != wnd) return DefWindowProcW(wnd, msg, wParam, lParam);
  if ((msg >= CSM_READ && msg <= CSM_DESTROYSTORE) || msg == WM_DESTROYCLIPBOARD) {
    try {
      return self->HandleStoreMessage(msg, wParam, lParam);
    } catch (...) {
      return 0;
    }
  }
  if (msg == WM_NCDESTROY) {
    // Destroyed from outside (the thread ends): forget the store.
    self->ownWnd_ = nullptr;
    if (self->storeWnd_ == wnd) self->storeWnd_ = nullptr;
    self->store_->Clear();
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT TXmClipboard::HandleStoreMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CSM_READ:
    case CSM_WRITE: {
      // The count may come from any local process: never beyond the view.
      int32_t count = Count32(wParam);
      if (!ownerView_ || count <= 0) return 0;
      count = std::min(count, ownerViewSize_);
      return msg == CSM_READ ? store_->Read(ownerView_, count) : store_->Write(ownerView_, count);
    }
    case CSM_SETPOSITION:
      store_->Seek(Join(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)), soBeginning);
      return 1;
    case CSM_GETPOSITIONHIGH:
      return static_cast<LRESULT>(static_cast<int32_t>(High32(store_->GetPosition())));
    case CSM_GETPOSITIONLOW:
      return static_cast<LRESULT>(Low32(store_->GetPosition()));
    case CSM_SETSIZE:
      store_->SetSize(Join(static_cast<uint32_t>(lParam), static_cast<uint32_t>(wParam)));
      return 1;
    case CSM_GETSIZEHIGH:
      return static_cast<LRESULT>(static_cast<int32_t>(High32(store_->GetSize())));
    case CSM_GETSIZELOW:
      return static_cast<LRESULT>(Low32(store_->GetSize()));
    case CSM_MAPBUFFER: {
      // While this object has the store open its own view is in use: a
      // second mapping request can only be forged.
      if (open_) return 0;
      UnmapOwnerView();
      int32_t size = Count32(wParam);
      if (size <= 0 || size > MaxBufferSize) return 0;
      ownerMapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                         FileMappingName);
      if (!ownerMapping_) return 0;
      ownerView_ = MapViewOfFile(ownerMapping_, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(size));
      if (!ownerView_) {
        UnmapOwnerView();
        return 0;
      }
      ownerViewSize_ = size;
      return 1;
    }
    case CSM_UNMAPBUFFER:
      // While this object itself has the store open its caller view is this
      // very view; Close drops it after the last use.
      if (!open_) UnmapOwnerView();
      return 1;
    case CSM_DESTROYSTORE:
      DestroyOwnStore();
      return 1;
    case WM_DESTROYCLIPBOARD:
      // Emptying the clipboard to put this store's own text there is no
      // reason to end the store.
      if (!settingText_) DestroyOwnStore();
      return 0;
  }
  return 0;
}

void TXmClipboard::DestroyOwnStore() {
  store_->Clear();
  HWND wnd = ownWnd_;
  ownWnd_ = nullptr;
  if (storeWnd_ == wnd) storeWnd_ = nullptr;
  // A caller of this object may still be writing into the view.
  if (!open_) UnmapOwnerView();
  if (wnd) {
    SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    DestroyWindow(wnd);
  }
}

void TXmClipboard::UnmapOwnerView() {
  if (ownerView_) UnmapViewOfFile(ownerView_);
  if (ownerMapping_) CloseHandle(ownerMapping_);
  ownerView_ = nullptr;
  ownerMapping_ = nullptr;
  ownerViewSize_ = 0;
}

TXmClipboard* GetXmClipboard() {
  static std::unique_ptr<TXmClipboard> instance = std::make_unique<TXmClipboard>();
  return instance.get();
}

bool OpenClipboardWithin(HWND owner, DWORD patience) {
  for (const DWORD start = GetTickCount();;) {
    if (OpenClipboard(owner)) return true;
    if (GetTickCount() - start >= patience) return false;
    Sleep(10);
  }
}
