/*
 * Builds a small working main window for dialog tests and the helpers to operate dialogs in it.
 * Each document added gets a stream, a TDocument, a hex edit and an MDI child, which the host
 * files under the document's pointer; its answers to the tools come from that map, the document
 * list and the active and previous pointers. Settings and counters are public, so a test can set
 * them beforehand and check them afterwards. The dialog helpers return steps that yield false
 * until their dialog is there, then post the answer and yield true. Because the host sets the
 * global Application's main form, it must be destroyed before another one takes over.
 */
#pragma once
// The tools' dialogs on a stand-in main window: a real MDI frame whose
// documents are MDI children with a hex edit each (over memory or a real
// file) and the document it holds, answering the tools' questions the way
// the main window will; a script that drives a modal dialog from inside its
// loop; temporary files.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "ToolsTestSupport.h"
#include "data/XmFileIdentity.h"
#include "data/XmFileStreams.h"
#include "foundation/XmSystem.h"
#include "gui/ComCtrls.h"
#include "gui/ExtCtrls.h"
#include "gui/GuiTestUtil.h"
#include "gui/ScreenCopy.h"
#include "gui/ScriptedSteps.h"
#include "rtl/FileBytes.h"
#include "document/Document.h"
#include "document/DocumentOpen.h"
#include "hexedit/XmHexEdit.h"
#include "tools/Compare.h"
#include "tools/ExportCommands.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmToolFileSystem.h"

namespace toolsdialogstest {

using namespace guitest;
using namespace toolstest;

class TTestHost : public TToolsHost {
 public:
  TTestHost() {
    Frame = new TForm(Application);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(0, 0, 900, 700);
    Frame->SetCaption(L"Kov");
    StatusBar = new TStatusBar(Frame);
    StatusBar->SetParent(Frame);
    StatusBar->SetAlign(alBottom);
    // Five panels, to match the five strings in Status; SetStatusText uses the same index for
    // both.
    for (int w : {120, 140, 110, 60, 60}) StatusBar->AddPanel(w);
    StatusBar->UpdatePanels();
    Application->SetMainForm(Frame);
    Frame->Show();
  }
  ~TTestHost() override {
    // Goes through a copy, because Close erases from Docs.
    for (TDocument* d : std::vector<TDocument*>(Docs)) Close(d);
    // The application must let go of the frame before it is deleted, or it would keep a dangling
    // pointer.
    Application->SetMainForm(nullptr);
    delete Frame;
  }

  // A document over bytes in memory (an untitled document unless a file
  // name is given).
  TDocument* AddDocument(const String& caption, const std::string& bytes, TDocumentKind kind = dkFile,
                         const String& fileName = String()) {
    auto* m = new TMemoryStream();
    if (!bytes.empty()) m->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound before the document gets
    // it.
    m->SetPosition(0);
    return AddWithStream(caption, m, kind, fileName);
  }
  // A document over a file on disk, as opening it would make one.
  TDocument* AddFileDocument(const String& fileName) {
    return AddWithStream(ExtractName(fileName), new TLockableFileStream(fileName), dkFile, fileName);
  }
  void Activate(TDocument* doc) {
    // Activating the active document again changes nothing; otherwise Previous would become the
    // same document as Active.
    if (doc == Active) return;
    Previous = Active;
    Active = doc;
  }
  // Throws std::out_of_range for a document that was closed or never added, as WindowOf does.
  TXmHexEdit* Edit(TDocument* doc) { return info_.at(doc).Edit; }
  // The window that shows the document.
  TCustomForm* WindowOf(TDocument* doc) { return info_.at(doc).Window; }
  // Copies the whole content as the edit's data stream gives it. The stream is locked for reading
  // while its position is moved and the bytes are read.
  std::vector<uint8_t> Data(TDocument* doc) {
    TEditStream* s = Edit(doc)->DataStream();
    std::vector<uint8_t> v(static_cast<size_t>(s->GetSize()));
    TStreamLock lock(s, false, 0);
    s->SetPosition(0);
    if (!v.empty()) s->ReadBuffer(v.data(), static_cast<int64_t>(v.size()));
    return v;
  }
  // The document goes with its window, before the control that shows its
  // edit layer, as a document window gives it back.
  void Close(TDocument* doc) {
    // The document must be in Docs: erasing the end iterator is undefined.
    Docs.erase(std::find(Docs.begin(), Docs.end(), doc));
    // Taken before the map entry is erased, since the window is deleted last.
    TCustomForm* window = info_.at(doc).Window;
    info_.at(doc).Document.reset();
    info_.erase(doc);
    // The previous document doesn't move up: no document is active until a test activates one or
    // adds a new one.
    if (Active == doc) Active = nullptr;
    if (Previous == doc) Previous = nullptr;
    delete window;
  }

  // ----- TToolsHost -----
  std::vector<TDocument*> Documents() override { return Docs; }
  TDocument* ActiveDocument() override { return Active; }
  TDocument* PreviousDocument() override { return Previous; }
  String DocumentCaption(TDocument* doc) override { return WindowOf(doc)->Caption(); }
  TDocument* OpenFileDocument(const String& fileName) override {
    // Counts requests, including those for a file that is already open or missing.
    ++OpenedFiles;
    // A document that is already open is returned as it is, without being activated.
    if (TDocument* d = FindDocumentByFileName(Docs, fileName)) return d;
    if (!IsExistingFile(fileName))
      throw EFOpenError(L"Cannot open file \"" + fileName + L"\". The system cannot find the file specified");
    TDocument* d = AddFileDocument(fileName);
    Activate(d);
    return d;
  }
  TDocument* NewUntitledDocument() override {
    // The counter is raised first, so the names start at Untitled1.
    TDocument* d = AddDocument(L"Untitled" + IntToStr(++untitled_), "");
    Activate(d);
    return d;
  }
  void TileTwoDocuments(TDocument* first, TDocument* second, bool horizontally) override {
    TCustomForm* a = Shows(first) ? WindowOf(first) : nullptr;
    TCustomForm* b = Shows(second) ? WindowOf(second) : nullptr;
    // The request is recorded even when a document has no window here, with a null in its place.
    // The windows are moved only when both exist.
    Tiled.push_back({a, b, horizontally});
    if (a && b) TileTwoMDIChildren(Frame, a, b, horizontally);
  }
  void CloseDocumentsOfFiles(const std::vector<String>& files) override {
    // Goes through a copy, since Close changes Docs. Untitled documents have no file name and are
    // passed over.
    for (TDocument* d : std::vector<TDocument*>(Docs))
      for (const String& f : files)
        if (!DocumentFileName(d).empty() && IsSameFile(DocumentFileName(d), f)) {
          if (RefuseClose) break;
          Close(d);
          // Necessary after Close: d is deleted by then, and testing it against the next file
          // would read freed memory.
          break;
        }
  }
  void RemoveFromRecentFiles(const String& fileName) override {
    Recent.erase(std::remove_if(Recent.begin(), Recent.end(), [&](const String& r) { return SameText(r, fileName); }),
                 Recent.end());
  }
  TSelectionSnapshot SelectionSnapshotOf(TDocument* doc) override {
    TXmHexEdit* edit = Edit(doc);
    return {edit->Selection(), edit->LowerCaseHexLetters(), edit->FormatOffset(edit->SelStart(), 0)};
  }
  // Null tells the caller that this host has no such document. The pointer serves only as a key,
  // so it isn't followed.
  TSelectableView* SelectableViewOf(TDocument* doc) override { return Shows(doc) ? Edit(doc) : nullptr; }
  std::unique_ptr<TExportHexView> ExportViewOf(TDocument* doc) override {
    return std::make_unique<THexEditExportView>(Edit(doc));
  }
  std::unique_ptr<TLockableToolSource> ImportTargetOf(TDocument* doc) override {
    return std::make_unique<THexEditImportTarget>(Edit(doc));
  }
  String DisplayedChars(TDocument* doc, const uint8_t* data, int count, bool* hidden) override {
    return Edit(doc)->BytesToChars(data, count, TXmHexTextFormats::cmDisplay, hidden);
  }
  TCustomForm* MainForm() override { return Frame; }
  void SetStatusText(int panel, const String& text) override {
    // at() throws on a panel out of range, before the status bar is touched.
    Status.at(static_cast<size_t>(panel)) = text;
    StatusBar->SetPanelText(panel, text);
  }
  int StatusPanelCount() override { return static_cast<int>(Status.size()); }
  bool LowerCaseHexLetters() override { return LowerCase; }
  // Handed out by reference, as is the scope below, so what a dialog stores stays in the host for
  // the test to check.
  int& CompareArrangement() override { return Arrangement; }
  int& CompareScope() override { return Scope; }
  int SRecordBytesPerLine() override { return SRecordLine; }
  int IntelHexBytesPerLine() override { return IntelHexLine; }
  void ShowExportOptions() override { ++ExportOptionsShown; }

  struct TTiling {
    TCustomForm* First;
    TCustomForm* Second;
    bool Horizontally;
  };
  TForm* Frame;
  TStatusBar* StatusBar;
  // Borrowed pointers, like Active and Previous: the documents belong to info_, and Close clears
  // all of them together.
  std::vector<TDocument*> Docs;
  TDocument* Active = nullptr;
  TDocument* Previous = nullptr;
  std::vector<TTiling> Tiled;
  std::vector<String> Recent;
  std::vector<String> Status = std::vector<String>(5);
  bool LowerCase = false;
  bool RefuseClose = false;
  int Arrangement = 0, Scope = 0;
  int SRecordLine = 16, IntelHexLine = 32;
  int ExportOptionsShown = 0, OpenedFiles = 0;

 private:
  struct TInfo {
    TCustomForm* Window;
    TXmHexEdit* Edit;
    std::unique_ptr<TDocument> Document;
  };
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
  // returned.
  static String ExtractName(const String& path) { return path.substr(path.find_last_of(L"\\/") + 1); }
  bool Shows(TDocument* doc) const { return info_.count(doc) != 0; }
  // Takes over the stream and connects the parts in order: the source is attached to the document
  // before the edit shows it, and the window appears once it has content.
  TDocument* AddWithStream(const String& caption, TStream* stream, TDocumentKind kind, const String& fileName) {
    auto* window = new TForm(Application);
    window->SetFormStyle(fsMDIChild);
    window->SetCaption(caption);
    // Each new window is 20 pixels further right; the third starts at 50.
    window->SetBounds(10 + 20 * static_cast<int>(Docs.size()), 10, 500, 300);
    auto* edit = new TXmHexEdit(window);
    edit->SetParent(window);
    edit->SetAlign(alClient);
    // The document owns the data and shows it in the control, as a
    // document window's does.
    auto document = std::make_unique<TDocument>();
    document->SourceStream = stream;
    document->AttachSource(eaRead | eaWrite | eaResize);
    document->Kind = kind;
    document->FileName = fileName;
    edit->ShowData(document.get());
    window->Show();
    // The plain pointer is taken first, because document is empty once it has been moved into the
    // map.
    TDocument* doc = document.get();
    Docs.push_back(doc);
    info_[doc] = TInfo{window, edit, std::move(document)};
    // Only the first document becomes active by itself; later ones need Activate.
    if (!Active) Active = doc;
    return doc;
  }
  std::map<TDocument*, TInfo> info_;
  int untitled_ = 0;
};

// The text of this thread's message box or system dialog, or "".
inline String DialogText(HWND box) {
  // Zeroed, so a missing text control yields "". Longer texts are cut at 2047 characters.
  wchar_t text[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  return text;
}

// Waits for a message box, keeps its text and answers it with a button id.
inline std::function<bool()> AnswerBox(String& text, int button = IDOK) {
  return [&text, button] {
    HWND box = FindThreadDialog();
    if (!box) return false;
    text = DialogText(box);
    PostMessageW(box, WM_COMMAND, button, 0);
    return true;
  };
}

// The first visible child window of a class (and text, when given).
inline HWND FindChild(HWND parent, const wchar_t* cls, const wchar_t* text = nullptr) {
  struct TCtx {
    const wchar_t* Cls;
    const wchar_t* Text;
    HWND Found = nullptr;
  } ctx{cls, text};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<TCtx*>(l);
        wchar_t name[64] = {}, caption[256] = {};
        GetClassNameW(w, name, 64);
        GetWindowTextW(w, caption, 256);
        if (_wcsicmp(name, c->Cls) != 0 || !IsWindowVisible(w)) return TRUE;
        if (c->Text && std::wstring(caption) != c->Text) return TRUE;
        c->Found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.Found;
}

// Types a file name into a shell file dialog and confirms it.
inline std::function<bool()> ChooseInFileDialog(const String& fileName) {
  return [fileName] {
    HWND dlg = FindThreadDialog();
    if (!dlg) return false;
    HWND edit = FindChild(dlg, L"Edit");
    if (!edit) return false;
    SetWindowTextW(edit, fileName.c_str());
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    return true;
  };
}

// Posted, so the call returns at once even if the click opens a modal dialog.
inline void ClickButton(TButton* b) { PostMessageW(b->Handle(), BM_CLICK, 0, 0); }

// A folder of its own under the temporary folder, removed with its files.
class TTempFolder {
 public:
  TTempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id separates test programs running side by side, the counter the folders within
    // one: process 4321 starts with kovtools4321_0.
    Path = String(base) + L"kovtools" + IntToStr(static_cast<int64_t>(GetCurrentProcessId())) + L"_" +
           IntToStr(static_cast<int64_t>(counter_++));
    CreateDirectoryW(Path.c_str(), nullptr);
  }
  // Deletes the files directly in the folder, not subfolders. RemoveDirectoryW takes only an empty
  // folder, so a test that makes subfolders must remove them itself.
  ~TTempFolder() {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((Path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const String n = fd.cFileName;
        if (n != L"." && n != L"..") {
          // DeleteFileW refuses read-only files, so the attributes are reset first.
          SetFileAttributesW((Path + L"\\" + n).c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW((Path + L"\\" + n).c_str());
        }
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(Path.c_str());
  }
  String operator/(const String& name) const { return Path + L"\\" + name; }
  String Path;

 private:
  static inline int counter_ = 0;
};

using rtltest::ReadAll;
using rtltest::WriteAll;

// True for folders as well as files.
inline bool Exists(const String& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

using guitest::SaveScreenshot;

}  // namespace toolsdialogstest
