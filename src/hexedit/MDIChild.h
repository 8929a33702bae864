#pragma once
// TFormMDIChild: the base of the main window's MDI children. Each child has
// a tab on the main window's tab strip; the tab strip, the MDI client and
// the child's background panel follow it as it is maximised, restored,
// minimised, activated, shown and closed, with the client's redrawing
// suspended while the frame changes so nothing flickers.
#include "foundation/XmForms.h"
#include "foundation/XmPanel.h"
#include "gui/ExtCtrls.h"
#include "hexedit/DocumentWindowRoles.h"

class TFormMDIChild;

// Switches the frame's MDI client's redrawing off (true) or, when it was
// switched off here, on again with one full repaint (false).
void SetMDIClientRedraw(TDocumentTabs& tabs, bool suspend);
bool MDIClientRedrawSuspended();
// Gives the MDI client its sunken edge (true) or takes it away.
void SetMDIClientEdge(TDocumentTabs& tabs, bool edge);
// For cascading and tiling: workspace background, client edge and tab
// strip height back, redrawing on.
void RestoreMDIClientFrame(TDocumentTabs& tabs, TCustomForm* child);
// The child of the following (preceding) tab, wrapping around; nullptr with
// fewer than two tabs or for a window without a tab.
TFormMDIChild* GetNextMDIChild(TFormMDIChild* child);
TFormMDIChild* GetPreviousMDIChild(TFormMDIChild* child);
// Draws the panel's client edge in the active visual style, its top line
// outside the window so a maximised document joins the tab strip.
void PaintThemedClientEdge(TWinControl* panel);

class TFormMDIChild : public TXmForm {
 public:
  // The roles need Tabs, Status and View; the holder outlives the window.
  TFormMDIChild(TComponent* owner, const TDocumentWindowRoles& roles);
  ~TFormMDIChild() override;

  // What the window uses of the window that holds it, as it was made with.
  const TDocumentWindowRoles& Roles() const { return roles_; }

  // The children put their controls on this panel.
  TXmPanel* PanelBackground = nullptr;
  // Opened without coming to the front: the next change of Z order is
  // skipped.
  bool CreatedInBackground = false;

  // The text of the window's tab (the caption by default).
  virtual String GetTabCaption();
  // The icon shown on the tab and in the window's caption (owned from now on).
  HICON Icon() const { return icon_; }
  void SetIcon(HICON icon);
  // Puts the window's icon into slot `index` of a tab image list; without
  // an icon the slot is cleared (a grown list leaves it undefined: black).
  void PutTabImage(HIMAGELIST list, int index);
  // The window's tab on the main window's tab strip, or -1.
  int TabIndex();
  bool IsTabFullyVisible(int index);
  // Through the system command while visible, so the MDI frame does the change.
  void SetWindowState(TWindowState value);
  void SetVisible(bool value) override;
  // Ends construction: the create handler runs now (and not when a window
  // happens to be made earlier).
  void AfterConstruction() override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  void DoCreate() override;
  void DoShow() override;
  void Activate() override;
  void DoClose(TCloseAction& action) override;
  void DoDestroy() override;
  // Handlers of the form; descendants extend them.
  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormActivate();
  virtual void FormClose(TCloseAction& action);
  virtual void FormDestroy();

 private:
  void WMMDIActivate(TMessage& m);
  // The activated document takes the keyboard (its last focused control,
  // else its first).
  void TakeFocus();
  void WMSysCommand(TMessage& m);
  void PanelBackgroundWndProc(TMessage& m);
  void PaintPanelBackgroundFrame(TMessage& m);
  std::function<void(TMessage&)> OldPanelWndProc;
  TDocumentTabs& Tabs() const { return *roles_.Tabs; }
  TDocumentWindowRoles roles_;
  HICON icon_ = nullptr;
  bool constructed_ = false;
};

// Draws attention to a document: its tab is highlighted and its caption
// shown inactive, twice, every 500 ms. It follows the document, not a tab
// position, so a tab closed or moved meanwhile cannot make another flash;
// the main window stops it when the document goes.
class TDocumentFlash : public TComponent {
 public:
  explicit TDocumentFlash(TComponent* owner);
  void Start(TFormMDIChild* doc);
  // Stops the flash (of `doc` only, when one is given) and repaints the tab.
  void Stop(TFormMDIChild* doc = nullptr);
  bool Flashing() const { return timer_->Enabled(); }
  TFormMDIChild* Document() const { return doc_; }
  bool PhaseOn() const { return on_; }
  int Count() const { return count_; }
  // One step: toggles the phase; every off-phase counts down.
  void Tick();
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Release();
  void DrawTab(bool highlighted);
  TTimer* timer_;
  TFormMDIChild* doc_ = nullptr;
  bool on_ = false;
  int count_ = 0;
};
