/*
 * Takes over the target's window procedure to catch WM_DROPFILES, turns the drop into a list of
 * file names and hands it to OnDropFiles. SetTarget undoes the old hook before placing the new
 * one, and a free notification clears FTarget when the control goes first, so Unhook does not
 * touch a dead control.
 */
#include "foundation/XmDropFiles.h"

#include <shellapi.h>

#include "foundation/XmSystem.h"
#include "gui/Forms.h"

TXmDropFiles::~TXmDropFiles() {
  // Comes first, so that SetTarget can no longer hook anything.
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
    // Frees the drop on each way out, even if OnDropFiles throws.
    HDROP d;
    ~TFinish() { DragFinish(d); }
  } finish{drop};
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    SetForegroundWindow(Application->MainForm()->Handle());
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT len = DragQueryFileW(drop, i, nullptr, 0);
    // The length leaves out the closing zero, so the call below is given len + 1.
    String name(len, L'\0');
    DragQueryFileW(drop, i, name.data(), len + 1);
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) && !AcceptFolders) continue;
    if (ResolveLinks) {
      size_t dot = name.rfind(L'.');
      size_t slash = name.find_last_of(L"\\/");
      // A dot before the last slash is part of a folder name: C:\a.b\file has no extension.
      String ext = dot != String::npos && (slash == String::npos || dot > slash) ? name.substr(dot) : String();
      // The link's target as the shell resolves it: environment variables
      // in it ("%ProgramFiles%\...") are expanded.
      if (IsShortcutFileType(ext)) {
        String target = GetShortcutTarget(name);
        // A link whose target is not an existing file keeps its own name.
        if (IsExistingFile(target)) name = target;
      }
    }
    files.push_back(name);
  }
  DragQueryPoint(drop, &p);
  if (!files.empty() && OnDropFiles) OnDropFiles(this, files, p.x, p.y);
}
