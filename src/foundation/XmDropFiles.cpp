#include "foundation/XmDropFiles.h"

#include <shellapi.h>
#include <shlobj.h>

#include "gui/Forms.h"

bool IsShortcutFileType(const String& extension) {
  return SameText(extension, L".lnk") || SameText(extension, L".pif") || SameText(extension, L".url");
}

String GetShortcutTarget(const String& linkFile) {
  String result;
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(linkFile.c_str(), STGM_READ))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) result = path;
      }
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

bool IsExistingFile(const String& path) {
  if (path.empty()) return false;
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

TXmDropFiles::~TXmDropFiles() {
  Destroying();
  Unhook();
}

void TXmDropFiles::Unhook() {
  if (!FTarget) return;
  FTarget->WindowProc = FOldWindowProc;
  if (FTarget->HandleAllocated()) DragAcceptFiles(FTarget->Handle(), FALSE);
  FTarget->RemoveFreeNotification(this);
  FTarget = nullptr;
}

void TXmDropFiles::SetTarget(TWinControl* target) {
  if (target == FTarget || IsDestroying()) return;
  Unhook();
  if (!target) return;
  FTarget = target;
  FTarget->FreeNotification(this);
  FOldWindowProc = target->WindowProc;
  target->WindowProc = [this](TMessage& m) {
    if (m.Msg == WM_DROPFILES) {
      HandleDrop(reinterpret_cast<HDROP>(m.WParam));
      m.Result = 0;
    } else if (m.Msg == WM_CREATE) {
      FOldWindowProc(m);
      DragAcceptFiles(FTarget->Handle(), TRUE);  // the window was made anew
      return;
    }
    FOldWindowProc(m);
  };
  DragAcceptFiles(target->Handle(), TRUE);
}

void TXmDropFiles::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == FTarget) {
    FTarget = nullptr;  // its window procedure dies with it
    FOldWindowProc = nullptr;
  }
}

void TXmDropFiles::HandleDrop(HDROP drop) {
  std::vector<String> files;
  POINT p{0, 0};
  struct TFinish {
    HDROP d;
    ~TFinish() { DragFinish(d); }
  } finish{drop};
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    SetForegroundWindow(Application->MainForm()->Handle());
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT len = DragQueryFileW(drop, i, nullptr, 0);
    String name(len, L'\0');
    DragQueryFileW(drop, i, name.data(), len + 1);
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) && !AcceptFolders) continue;
    if (ResolveLinks) {
      size_t dot = name.rfind(L'.');
      size_t slash = name.find_last_of(L"\\/");
      String ext = dot != String::npos && (slash == String::npos || dot > slash) ? name.substr(dot) : String();
      if (IsShortcutFileType(ext)) {
        String target = GetShortcutTarget(name);
        if (IsExistingFile(target)) name = target;
      }
    }
    files.push_back(name);
  }
  DragQueryPoint(drop, &p);
  if (!files.empty() && OnDropFiles) OnDropFiles(this, files, p.x, p.y);
}
