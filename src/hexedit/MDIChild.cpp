#include "hexedit/MDIChild.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <vector>

#include "foundation/XmTabControl.h"
#include "gui/GdiGuards.h"
#include "hexedit/DocumentWindowRoles.h"

namespace {

bool g_redrawSuspended = false;
// A maximise that must happen without flicker is under way.
bool g_maximizePending = false;
// The first document's maximise, posted when it was shown.
HWND g_firstMaximize = nullptr;

constexpr UINT kStateCommands[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE};

HWND ClientWindow(TDocumentTabs& tabs) {
  TCustomForm* main = tabs.MainForm();
  return main ? main->ClientHandle() : nullptr;
}

}  // namespace

void SetMDIClientRedraw(TDocumentTabs& tabs, bool suspend) {
  HWND client = ClientWindow(tabs);
  if (suspend) {
    if (client) SendMessageW(client, WM_SETREDRAW, FALSE, 0);
    g_redrawSuspended = true;
    return;
  }
  if (!g_redrawSuspended) return;
  if (client) {
    SendMessageW(client, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  }
  g_redrawSuspended = false;
}

bool MDIClientRedrawSuspended() { return g_redrawSuspended; }

void SetMDIClientEdge(TDocumentTabs& tabs, bool edge) {
  HWND client = ClientWindow(tabs);
  if (!client) return;
  LONG_PTR ex = GetWindowLongPtrW(client, GWL_EXSTYLE);
  if (((ex & WS_EX_CLIENTEDGE) != 0) == edge) return;
  SetWindowLongPtrW(client, GWL_EXSTYLE, edge ? ex | WS_EX_CLIENTEDGE : ex & ~WS_EX_CLIENTEDGE);
  SetWindowPos(client, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void RestoreMDIClientFrame(TDocumentTabs& tabs, TCustomForm* child) {
  tabs.SetMDIClientBackground(clAppWorkSpace);
  SetMDIClientEdge(tabs, true);
  tabs.UpdateTabPanelHeight(child, true);
  SetMDIClientRedraw(tabs, false);
  g_maximizePending = false;
}

TFormMDIChild* GetNextMDIChild(TFormMDIChild* child) { return child->Roles().Tabs->TabStrip().Neighbour(child, 1); }
TFormMDIChild* GetPreviousMDIChild(TFormMDIChild* child) {
  return child->Roles().Tabs->TabStrip().Neighbour(child, -1);
}

HICON NewImageListIcon(TImageList& list, int index) {
  return index >= 0 && index < list.Count() ? ImageList_GetIcon(list.Handle(), index, ILD_NORMAL) : nullptr;
}

// ---------------------------------------------------------------------------
int TDocumentTabStrip::IndexOf(const TFormMDIChild* child) const {
  return tabs_.Tabs().List().IndexOfObject(const_cast<TFormMDIChild*>(child));
}

int TDocumentTabStrip::Count() const { return tabs_.Tabs().Count(); }

TFormMDIChild* TDocumentTabStrip::Neighbour(const TFormMDIChild* child, int step) const {
  const int count = tabs_.Tabs().Count();
  if (count < 2) return nullptr;
  const int i = IndexOf(child);
  if (i < 0) return nullptr;
  return dynamic_cast<TFormMDIChild*>(tabs_.Tabs().Objects((i + step + count) % count));
}

void TDocumentTabStrip::Add(TFormMDIChild* child) {
  if (IndexOf(child) >= 0) return;
  const int index = tabs_.Tabs().Count();
  if (HIMAGELIST list = images_ ? images_->Handle() : nullptr) {
    // The image index of a tab is its tab index.
    ImageList_SetImageCount(list, index + 1);
    child->PutTabImage(list, index);
  }
  tabs_.Tabs().AddObject(child->GetTabCaption(), child);
  panel_.Show();
}

void TDocumentTabStrip::Remove(TFormMDIChild* child) {
  const int index = IndexOf(child);
  if (index >= 0) {
    tabs_.Tabs().Delete(index);
    // Later images move down one place, as the tabs did.
    if (tabs_.HandleAllocated() && images_ && tabs_.Images() == images_)
      SendMessageW(tabs_.Handle(), TCM_REMOVEIMAGE, index, 0);
    else if (images_)
      ImageList_Remove(images_->Handle(), index);
  }
  if (tabs_.Tabs().Count() == 0) panel_.Hide();
}

void TDocumentTabStrip::Select(const TFormMDIChild* child) {
  const int index = IndexOf(child);
  if (index >= 0) tabs_.SetTabIndex(index);
}

void TDocumentTabStrip::SetCaption(const TFormMDIChild* child, const String& caption) {
  const int index = IndexOf(child);
  if (index >= 0) tabs_.Tabs().Put(index, caption);
}

void TDocumentTabStrip::SetImage(TFormMDIChild* child) {
  const int index = IndexOf(child);
  HIMAGELIST list = images_ ? images_->Handle() : nullptr;
  if (index < 0 || !list) return;
  child->PutTabImage(list, index);
  tabs_.Invalidate();
}

bool TDocumentTabStrip::IsFullyVisible(int index) const {
  const RECT tab = tabs_.TabRect(index);
  const RECT client = tabs_.ClientRect();
  return tab.left >= client.left && tab.right <= client.right && tab.top >= client.top &&
         tab.bottom <= client.bottom;
}

void TDocumentTabStrip::ScrollIntoView(const TFormMDIChild* child) {
  const int index = IndexOf(child);
  if (index >= 0 && !IsFullyVisible(index))
    tabs_.ScrollTabs(tabs_.TabRect(index).left < tabs_.ClientRect().left ? -1 : 1);
  tabs_.Refresh();
}

void TDocumentTabStrip::Highlight(const TFormMDIChild* child, bool highlighted) {
  const int index = IndexOf(child);
  if (index < 0 || !tabs_.HandleAllocated()) return;
  RECT r = tabs_.TabRect(index);
  if (!highlighted) {
    InvalidateRect(tabs_.Handle(), &r, TRUE);
    return;
  }
  const TWindowDC dc(tabs_.Handle());
  FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  SetBkMode(dc, TRANSPARENT);
  TSelectedObject font(dc, reinterpret_cast<HFONT>(SendMessageW(tabs_.Handle(), WM_GETFONT, 0, 0)));
  RECT text = r;
  text.top += 1;
  const String caption = tabs_.Tabs().Get(index);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintThemedClientEdge(TWinControl* panel) {
  HWND w = panel->Handle();
  if (!(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
  HTHEME theme = OpenThemeData(w, L"EDIT");
  if (!theme) return;
  const TWindowDC dc(w, TDCArea::Window);
  RECT r;
  GetWindowRect(w, &r);
  OffsetRect(&r, -r.left, -r.top);
  ExcludeClipRect(dc, r.left + GetSystemMetrics(SM_CXEDGE), r.top + GetSystemMetrics(SM_CYEDGE),
                  r.right - GetSystemMetrics(SM_CXEDGE), r.bottom - GetSystemMetrics(SM_CYEDGE));
  r.top -= GetSystemMetrics(SM_CYEDGE);
  DrawThemeBackground(theme, dc, EP_EDITTEXT, ETS_NORMAL, &r, nullptr);
  CloseThemeData(theme);
}

// ---------------------------------------------------------------------------
namespace {

// The background panel: a sunken client edge around what the child shows.
class TBackgroundPanel : public TXmPanel {
 public:
  explicit TBackgroundPanel(TComponent* owner) : TXmPanel(owner) {
    BevelOuter = bvNone;
    ShowCaption = false;
    SetParentColor(true);
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TXmPanel::CreateParams(p);
    p.ExStyle |= WS_EX_CLIENTEDGE;
  }
};

}  // namespace

TFormMDIChild::TFormMDIChild(TComponent* owner, const TDocumentWindowRoles& roles) : TXmForm(owner), roles_(roles) {
  KOV_ASSERT(roles_.Tabs && roles_.Status && roles_.View);
  // Children are many of one class: none takes the form's name, which owners
  // keep unique.
  SetFormStyle(fsMDIChild);
  SetCaption(L"FormMDIChild");
  SetClientSize(715, 287);
  SetColor(clBtnFace);
  Position = poDefault;
  PanelBackground = new TBackgroundPanel(this);
  PanelBackground->SetName(L"PanelBackground");
  PanelBackground->SetParent(this);
  PanelBackground->SetAlign(alClient);
}

TFormMDIChild::~TFormMDIChild() {
  if (icon_) DestroyIcon(icon_);
}

String TFormMDIChild::GetTabCaption() { return Caption(); }

void TFormMDIChild::SetIcon(HICON icon) {
  if (icon_) DestroyIcon(icon_);
  icon_ = icon;
  if (HandleAllocated()) {
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
}

void TFormMDIChild::PutTabImage(HIMAGELIST list, int index) {
  if (icon_ && ImageList_ReplaceIcon(list, index, icon_) >= 0) return;
  int cx = 16, cy = 16;
  ImageList_GetIconSize(list, &cx, &cy);
  // Mask bits 1: every pixel transparent. Rows of a monochrome bitmap are
  // whole 16-bit words.
  std::vector<uint8_t> allSet(static_cast<size_t>((cx + 15) / 16 * 2 * cy), 0xFF);
  const TOwnedBitmap mask(CreateBitmap(cx, cy, 1, 1, allSet.data()));
  const TOwnedBitmap image(CreateCompatibleBitmap(TScreenDC(), cx, cy));
  ImageList_Replace(list, index, image, mask);
}

int TFormMDIChild::TabIndex() { return Tabs().TabStrip().IndexOf(this); }

bool TFormMDIChild::IsTabFullyVisible(int index) { return Tabs().TabStrip().IsFullyVisible(index); }

void TFormMDIChild::SetWindowState(TWindowState value) {
  if (value != WindowState() && !(ComponentState() & csDesigning) && HandleAllocated() &&
      IsWindowVisible(Handle()))
    SendMessageW(Handle(), WM_SYSCOMMAND, kStateCommands[static_cast<int>(value)], 0);
  windowState_ = value;
}

void TFormMDIChild::SetVisible(bool value) {
  if (value && roles_.View->ViewSettings().FirstHexViewMaximized) {
    TCustomForm* main = Tabs().MainForm();
    int others = main->MDIChildCount() - (HandleAllocated() && GetParent(Handle()) == main->ClientHandle() ? 1 : 0);
    if (others == 0 && main->Showing()) {
      // The first document opens maximised, painted once.
      ReleaseCapture();
      SetMDIClientRedraw(Tabs(), true);
      g_maximizePending = true;
      g_firstMaximize = Handle();
      PostMessageW(Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
  }
  if (value && CreatedInBackground) {
    // Shown behind the active document: the Z order stays as it is.
    CreatedInBackground = false;
    TCustomForm* active = Tabs().MainForm()->ActiveMDIChild();
    TXmForm::SetVisible(value);
    if (active && active != this) active->BringToFront();
    return;
  }
  TXmForm::SetVisible(value);
}

void TFormMDIChild::AfterConstruction() {
  constructed_ = true;
  TXmForm::AfterConstruction();
}

void TFormMDIChild::CreateHandleDone() {
  // A window made while a descendant is still being built: the create
  // handler waits for the end of construction (AfterConstruction).
  if (constructed_) TXmForm::CreateHandleDone();
}

void TFormMDIChild::CreateParams(TCreateParams& p) {
  TXmForm::CreateParams(p);
  // Made invisible: SetVisible shows it in its state, once it is set up.
  p.Style &= ~WS_VISIBLE;
  if (windowState_ == wsMaximized) p.Style |= WS_MAXIMIZE;
}

void TFormMDIChild::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MDIACTIVATE:
      WMMDIActivate(m);
      return;
    case WM_MOUSEACTIVATE:
      TXmForm::WndProc(m);
      BringToFront();
      return;
    case WM_SYSCOMMAND:
      WMSysCommand(m);
      return;
    case WM_NCPAINT:
      if (g_redrawSuspended) {
        m.Result = 1;
        return;
      }
      break;
    case WM_CREATE:
      TXmForm::WndProc(m);
      if (icon_) {
        SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
      }
      return;
  }
  TXmForm::WndProc(m);
}

void TFormMDIChild::WMMDIActivate(TMessage& m) {
  HWND activated = reinterpret_cast<HWND>(m.LParam);
  bool maximized = IsZoomed(Handle()) != 0;
  if (maximized && activated != Handle()) {
    // Leaving a maximised child: nothing is drawn until the next is active.
    g_maximizePending = true;
    if (activated) SetMDIClientRedraw(Tabs(), true);
    Tabs().UpdateTabPanelHeight(this, false);
    TXmForm::WndProc(m);
    return;
  }
  TXmForm::WndProc(m);
  if (activated == Handle() && IsZoomed(Handle())) {
    g_maximizePending = false;
    SetMDIClientRedraw(Tabs(), false);
  }
  if (activated == Handle()) TakeFocus();
}

void TFormMDIChild::TakeFocus() {
  // Only while the user works in the frame: a document activated behind a
  // dialog or another program leaves the keyboard where it is.
  if (GetActiveWindow() != GetAncestor(handle_, GA_ROOT)) return;
  HWND focus = GetFocus();
  if (focus && focus != handle_ && IsChild(handle_, focus)) return;
  TWinControl* c = ActiveControl();
  if (!c || !c->CanFocus()) c = FindNextControl(nullptr, true, true, false);
  if (c && c->CanFocus()) ::SetFocus(c->Handle());
}

void TFormMDIChild::WMSysCommand(TMessage& m) {
  UINT command = static_cast<UINT>(m.WParam & 0xFFF0);
  if (command == SC_MAXIMIZE && g_firstMaximize && g_firstMaximize == handle_) {
    g_firstMaximize = nullptr;
    // Documents opened since are in front: maximising this one would
    // activate it. The active one is maximised instead (the others follow
    // as they are activated), so the last document opened stays active.
    TCustomForm* active = Tabs().MainForm()->ActiveMDIChild();
    if (active && active != this && active->HandleAllocated()) {
      m.Result = SendMessageW(active->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      return;
    }
  }
  TDocumentTabs& tabs = Tabs();
  if (command == SC_MINIMIZE || command == SC_RESTORE) {
    SetMDIClientRedraw(tabs, true);
    tabs.SetMDIClientBackground(clAppWorkSpace);
    tabs.UpdateTabPanelHeight(this, true);
    SetMDIClientEdge(tabs, true);
    SetMDIClientRedraw(tabs, false);
  }
  if (command == SC_MAXIMIZE && g_maximizePending) {
    SetMDIClientRedraw(tabs, true);
    // The client's frame and the tab row take their maximised look around
    // the maximise, and the frame lays itself out once at the end: each
    // change made after it would lay out and size the maximised document
    // (and the docked panels) again, and a frame change then costs far more.
    TAlignHold hold(tabs.MainForm());
    tabs.SetMDIClientBackground(clNone);
    SetMDIClientEdge(tabs, false);
    TXmForm::WndProc(m);
    tabs.UpdateTabPanelHeight(this, false);
    hold.Release();
    SetMDIClientRedraw(tabs, false);
    g_maximizePending = false;
  } else {
    TXmForm::WndProc(m);
  }
  if (command == SC_MAXIMIZE || (command == SC_RESTORE && IsZoomed(Handle()))) {
    // The maximised document covers the client: no background, no edge.
    tabs.SetMDIClientBackground(clNone);
    SetMDIClientEdge(tabs, false);
  }
  if (command == SC_MAXIMIZE || command == SC_RESTORE || command == SC_MINIMIZE) {
    tabs.UpdateTabPanelHeight(this, false);
    SetMDIClientRedraw(tabs, false);
    g_maximizePending = false;
  }
  if ((command == SC_RESTORE || command == SC_MAXIMIZE) && PanelBackground->HandleAllocated())
    SendMessageW(PanelBackground->Handle(), WM_NCPAINT, 1, 0);
}

void TFormMDIChild::PanelBackgroundWndProc(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND) {
    // The hosted controls cover the panel.
    m.Result = 1;
    return;
  }
  if (m.Msg == WM_NCPAINT && HandleAllocated() && IsZoomed(Handle())) {
    PaintPanelBackgroundFrame(m);
    return;
  }
  OldPanelWndProc(m);
}

void TFormMDIChild::PaintPanelBackgroundFrame(TMessage& m) {
  // The panel has neither bevel kind nor border width: its frame is the
  // default one, with the styled edge over it when visual styles are on.
  OldPanelWndProc(m);
  if (IsAppThemed() && IsThemeActive()) PaintThemedClientEdge(PanelBackground);
}

void TFormMDIChild::DoCreate() {
  FormCreate();
  TXmForm::DoCreate();
}
void TFormMDIChild::DoShow() {
  FormShow();
  TXmForm::DoShow();
}
void TFormMDIChild::Activate() {
  FormActivate();
  TXmForm::Activate();
}
void TFormMDIChild::DoClose(TCloseAction& action) {
  FormClose(action);
  TXmForm::DoClose(action);
}
void TFormMDIChild::DoDestroy() {
  FormDestroy();
  TXmForm::DoDestroy();
}

void TFormMDIChild::FormCreate() {
  OldPanelWndProc = PanelBackground->WindowProc;
  PanelBackground->WindowProc = [this](TMessage& m) { PanelBackgroundWndProc(m); };
}

void TFormMDIChild::FormShow() {
  // A window made again (a style change) keeps the tab it has.
  Tabs().TabStrip().Add(this);
}

void TFormMDIChild::FormActivate() { Tabs().TabStrip().Select(this); }

void TFormMDIChild::FormClose(TCloseAction& action) { action = caFree; }

void TFormMDIChild::FormDestroy() {
  if (HandleAllocated() && g_firstMaximize == Handle()) g_firstMaximize = nullptr;
  TDocumentTabs* host = roles_.Tabs;
  TCustomForm* main = host->MainForm();
  bool last = main->MDIChildCount() <= (HandleAllocated() ? 1 : 0);
  if (last) {
    host->SetMDIClientBackground(clAppWorkSpace);
    SetMDIClientEdge(*host, true);
  }
  TDocumentTabStrip& strip = host->TabStrip();
  const int index = strip.IndexOf(this);
  // The tab that takes the closing one's place in front: the next, or on the
  // last tab the previous.
  TFormMDIChild* neighbour = index >= 0 ? strip.Neighbour(this, index == strip.Count() - 1 ? -1 : 1) : nullptr;
  bool wasActive = main->ActiveMDIChild() == this;
  strip.Remove(this);
  if (index >= 0 && wasActive && neighbour) {
    neighbour->BringToFront();
    strip.ScrollIntoView(neighbour);
  }
  if (last)
    for (int i = 0; i < StatusPanelCount; ++i) roles_.Status->SetStatusText(i, String());
  SetMDIClientRedraw(*host, false);
}

// ---------------------------------------------------------------------------
TDocumentFlash::TDocumentFlash(TComponent* owner) : TComponent(owner), timer_(new TTimer(this)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(500);
  timer_->OnTimer = [this](TObject*) { Tick(); };
}

void TDocumentFlash::Start(TFormMDIChild* doc) {
  Stop();
  doc_ = doc;
  doc_->FreeNotification(this);
  count_ = 2;
  on_ = false;
  Tick();
  timer_->SetEnabled(true);
}

void TDocumentFlash::Stop(TFormMDIChild* doc) {
  if (!doc_ || (doc && doc != doc_)) return;
  timer_->SetEnabled(false);
  if (on_) {
    DrawTab(false);
    if (doc_->HandleAllocated()) SendMessageW(doc_->Handle(), WM_NCACTIVATE, TRUE, 0);
  }
  on_ = false;
  count_ = 0;
  Release();
}

void TDocumentFlash::Release() {
  if (doc_) doc_->RemoveFreeNotification(this);
  doc_ = nullptr;
}

void TDocumentFlash::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == doc_) {
    // The document is being freed: nothing of it is drawn any more.
    timer_->SetEnabled(false);
    on_ = false;
    count_ = 0;
    doc_ = nullptr;
  }
}

void TDocumentFlash::Tick() {
  if (!doc_) return;
  on_ = !on_;
  DrawTab(on_);
  if (doc_->HandleAllocated()) SendMessageW(doc_->Handle(), WM_NCACTIVATE, on_ ? FALSE : TRUE, 0);
  if (!on_ && --count_ <= 0) {
    timer_->SetEnabled(false);
    Release();
  }
}

void TDocumentFlash::DrawTab(bool highlighted) { doc_->Roles().Tabs->TabStrip().Highlight(doc_, highlighted); }
