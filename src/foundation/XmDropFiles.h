/*
 * Hooks one control at a time, filters and resolves the dropped names, and reports them in a
 * single OnDropFiles call.
 */
#pragma once
// Receives files dropped from the shell on a target control.
#include <functional>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "gui/Controls.h"

using TXmDropFilesEvent = std::function<void(TObject*, const std::vector<String>& files, int x, int y)>;

class TXmDropFiles : public TComponent {
 public:
  explicit TXmDropFiles(TComponent* owner) : TComponent(owner) {}
  ~TXmDropFiles() override;
  bool AcceptFolders = false;
  bool ResolveLinks = true;
  TWinControl* Target() const { return FTarget; }
  void SetTarget(TWinControl* target);
  TXmDropFilesEvent OnDropFiles;
  void Notification(TComponent* c, TOperation op) override;

 protected:
  void HandleDrop(HDROP drop);

 private:
  void Unhook();
  TWinControl* FTarget = nullptr;
  // The target's procedure from before the hook, needed only while FTarget is set; Unhook puts it
  // back.
  std::function<void(TMessage&)> FOldWindowProc;
};
