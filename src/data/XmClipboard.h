#pragma once
// The clipboard store shared by all running copies of the program: one block
// of copied bytes held by exactly one copy (the owner of the store window)
// and reached from every copy through that message-only window, a named mutex
// held for one copy or paste, and a named shared-memory transfer buffer.
// Also reads and writes the Windows clipboard's text and reads the raw-data
// formats "Binary Data" and "WinHex Data" of other programs.
//
// A copy:   Open(max(textLen, 61440), true); SetSize(n); SetPosition(0);
//           fill Buffer() and Write(chunk) ...; SetText(text); Close().
// A paste:  Open(61440, false); if GetSize() > 0: SetPosition(0); Read(chunk)
//           and take the bytes from Buffer() ...; else GetSpecialBinaryData()
//           or GetText(); Close().
// A copy that is cancelled or fails calls DiscardStore() before Close(), so
// no partly filled store can be pasted later. Read and Write return fewer
// bytes than asked when the store ended meanwhile (another program took the
// Windows clipboard): a paste must treat that as a failure.
// A store held by a copy of the program that hangs raises EClipboardError
// instead of freezing the caller.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/XmMemoryStream.h"
#include "rtl/SysUtils.h"

KOV_DECLARE_EXCEPTION(EClipboardError, Exception);

class TXmClipboard : public TObject {
 public:
  // The store messages, sent to the store window and answered by its owner.
  enum : UINT {
    CSM_READ = 0x1400,
    CSM_WRITE = 0x1401,
    CSM_SETPOSITION = 0x1402,
    CSM_GETPOSITIONHIGH = 0x1403,
    CSM_GETPOSITIONLOW = 0x1404,
    CSM_SETSIZE = 0x1405,
    CSM_GETSIZEHIGH = 0x1406,
    CSM_GETSIZELOW = 0x1407,
    CSM_MAPBUFFER = 0x1408,
    CSM_UNMAPBUFFER = 0x1409,
    CSM_DESTROYSTORE = 0x140A,
  };
  static const wchar_t* const WindowClassName;  // "TXmClipboard"
  static const wchar_t* const WindowTitle;
  static const wchar_t* const MutexName;
  static const wchar_t* const FileMappingName;
  // The raw-data formats of other programs, in the order they are preferred.
  static const wchar_t* const SpecialBinaryDataFormats[2];

  TXmClipboard();
  ~TXmClipboard() override;
  TXmClipboard(const TXmClipboard&) = delete;
  TXmClipboard& operator=(const TXmClipboard&) = delete;

  // Takes the store for this caller and returns the transfer buffer of
  // bufferSize bytes. clear starts a new store (copying); otherwise the
  // existing one is reached (pasting). Never waits: raises EClipboardError
  // at once when any caller in any running copy has the store open.
  void* Open(int32_t bufferSize, bool clear);
  // Gives the store back; nothing when it is not open.
  void Close();
  bool IsOpen() const { return open_; }

  // Moves up to count bytes (at most the buffer size) between the store at
  // its position and the transfer buffer; return the number moved.
  int32_t Read(int32_t count);
  int32_t Write(int32_t count);
  int64_t GetPosition();
  void SetPosition(int64_t position);
  // Needs no open store: 0 when there is no store.
  int64_t GetSize();
  // Raises EOutOfMemory when the owner cannot hold that many bytes.
  void SetSize(int64_t size);
  void* GetBuffer() const;
  int32_t GetBufferSize() const;

  // The Windows clipboard's text: Unicode text, else ANSI text in the code
  // page of its locale. Empty when there is none or the clipboard is busy.
  String GetText();
  // Puts the text on the Windows clipboard with the store window as owner,
  // so the store ends as soon as anything else is put there. When the
  // clipboard cannot be taken, the store is discarded and EClipboardError
  // raised: keeping it would let later pastes prefer it over newer content.
  void SetText(const String& text);
  bool IsSpecialBinaryDataAvailable();
  // The bytes of "Binary Data", else of "WinHex Data"; empty when neither.
  // Counts in the data are clamped to the block that holds them.
  std::vector<uint8_t> GetSpecialBinaryData();

  // Empties the store and ends it at Close (a cancelled or failed copy).
  void DiscardStore();

  // The store window this object last found or made (0 when none).
  HWND StoreWindow() const { return storeWnd_; }

 private:
  static LRESULT CALLBACK StoreWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleStoreMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void CreateStoreWindow();
  void DestroyOwnStore();
  void UnmapOwnerView();
  bool OwnsStoreWindow() const { return storeWnd_ != nullptr && storeWnd_ == ownWnd_; }
  void CheckOpen() const;
  // Raises EClipboardError when the store's copy hangs, unless quiet.
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam, bool quiet = false);

  bool open_ = false;
  bool discard_ = false;
  bool settingText_ = false;
  std::unique_ptr<TXmMemoryStream> store_;
  HWND storeWnd_ = nullptr;  // the store window last used, this copy's or another's
  HWND ownWnd_ = nullptr;    // the store window this object made, while it lives
  // This caller's view when the store window is another object's.
  HANDLE fileMapping_ = nullptr;
  void* fileMappingBuffer_ = nullptr;
  void* buffer_ = nullptr;  // this caller's view of the transfer buffer while open
  // The owner's view, made by CSM_MAPBUFFER.
  HANDLE ownerMapping_ = nullptr;
  void* ownerView_ = nullptr;
  int32_t ownerViewSize_ = 0;
  int32_t bufferSize_ = 0;
  // The Windows clipboard's content (its sequence number) whose raw-data
  // formats were last looked up, and the answer.
  DWORD specialSequence_ = 0;
  bool specialAvailable_ = false;
  HANDLE mutex_ = nullptr;
};

// The one store object of this process, made on first use.
TXmClipboard* GetXmClipboard();

// The first format on the open Windows clipboard whose registered name equals
// name, or name without white space, in any letter case; 0 when none.
UINT FindClipboardFormat(const String& name);

// How long a copy or paste waits for the Windows clipboard that another
// program holds open: a loaded machine gives that program its turns far
// apart, and a user's command should not fail on a hold that ends. The idle
// look-ups wait only briefly: they run many times a second.
constexpr DWORD ClipboardCommandPatience = 3000;
constexpr DWORD ClipboardIdlePatience = 100;

// Opens the Windows clipboard for owner, trying again while another program
// holds it, for up to patience milliseconds; false when it stayed held.
bool OpenClipboardWithin(HWND owner, DWORD patience);
