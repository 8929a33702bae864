#pragma once
// The standard edit actions: Cut, Copy, Paste, Select All and Delete act on
// the focused control. An edit control takes them itself; other controls
// take them in their ExecuteAction.
#include "gui/ActnList.h"

class TEditAction : public TAction {
 public:
  using TAction::TAction;
  // An edit control (the focused one when the action runs).
  bool HandlesTarget(TObject* target) override;
};

class TEditCut : public TEditAction {
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* target) override;
};

class TEditCopy : public TEditAction {
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* target) override;
};

class TEditPaste : public TEditAction {
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* target) override;
};

class TEditSelectAll : public TEditAction {
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* target) override;
};

class TEditDelete : public TEditAction {
 public:
  using TEditAction::TEditAction;
  // Deletes the selected text (WM_CLEAR).
  void ExecuteTarget(TObject* target) override;
};
