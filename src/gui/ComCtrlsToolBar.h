#pragma once
// The common-controls tool bar: a row of flat image buttons with hints,
// each running its click event or its action.
#include <memory>
#include <vector>

#include "gui/ActnList.h"
#include "gui/Controls.h"

class TToolBar;

class TToolButton : public TComponent {
 public:
  explicit TToolButton(TComponent* owner) : TComponent(owner) {}
  ~TToolButton() override;
  // Adds the button at the end of the bar.
  void SetToolBar(TToolBar* bar);
  TToolBar* ToolBar() const { return bar_; }
  int ImageIndex = -1;
  String Caption;
  // The hint; the action's when empty.
  String Hint;
  TNotifyEvent OnClick;
  // An action runs on click and gives its image and enabled state.
  TAction* Action() const { return action_; }
  void SetAction(TAction* action);
  void SetImageIndex(int index);
  void SetHint(const String& hint) { Hint = hint; }
  bool Enabled() const;
  void Click();
  String CurrentHint() const;
  int CurrentImageIndex() const;
  // An action freed first (its owner goes before the bar) is let go.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TToolBar;
  TToolBar* bar_ = nullptr;
  TAction* action_ = nullptr;
  int changeToken_ = 0;
};

class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* owner);
  ~TToolBar() override;
  // The buttons' images (not owned; forgotten when the list is freed).
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  void Notification(TComponent* component, TOperation operation) override;
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TToolButton* Buttons(int i) const { return buttons_.at(i); }
  // The bar takes the size of its buttons.
  bool AutoSize = true;
  // Shows the parent's background behind the buttons (the parent must
  // paint it for the bar: off by default).
  bool Transparent = false;
  // Pushes the buttons' images and states into the window.
  void UpdateButtons();
  // The rectangle of a button in client coordinates.
  RECT ButtonRect(int index);

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;

 private:
  friend class TToolButton;
  void AddButton(TToolButton* b);
  void RemoveButton(TToolButton* b);
  void RebuildButtons();
  void ApplyAutoSize();
  TImageList* images_ = nullptr;
  std::vector<TToolButton*> buttons_;
};
