// The main window's frame: its components, the services the documents use,
// the tab strip, the status bar and its flash, and activation.
#include "app/MainForm.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "app/AppSettingsStore.h"
#include "app/AppStrings.h"
#include "app/DrawnImages.h"
#include "app/ExportLineLimits.h"
#include "app/KovMDIClientWindow.h"
#include "app/MainFormMenu.h"
#include "app/Replace.h"
#include "app/Search.h"
#include "app/StartTrace.h"
#include "app/TestHookMessages.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmDropFiles.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmStatusBar.h"
#include "foundation/XmTabControl.h"
#include "gui/CaptureLoop.h"
#include "gui/GdiGuards.h"
#include "gui/Hints.h"
#include "hexedit/HexView.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBCaptionGlyphs.h"
#include "tools/ToolsDialogsStrings.h"  // the "All files" filter, shared with the tools

TFormMain* FormMain = nullptr;
std::function<void(bool& created)> TFormMain::ChooseSettingsStorage;

namespace {

// Where no settings store could be had: every value reads as missing (its
// default) and nothing is kept.
class TNoSettingsStore : public TSettingsStore {
 public:
  bool KeyExists(std::wstring_view) override { return false; }
  bool ValueExists(std::wstring_view, std::wstring_view) override { return false; }
  int64_t ReadInt64(std::wstring_view path, std::wstring_view name) override { Missing(path, name); }
  bool ReadBool(std::wstring_view path, std::wstring_view name) override { Missing(path, name); }
  String ReadString(std::wstring_view path, std::wstring_view name) override { Missing(path, name); }
  void ReadBinaryData(std::wstring_view path, std::wstring_view name, void*, size_t) override { Missing(path, name); }
  void WriteInt64(std::wstring_view, std::wstring_view, int64_t) override {}
  void WriteBool(std::wstring_view, std::wstring_view, bool) override {}
  void WriteString(std::wstring_view, std::wstring_view, std::wstring_view) override {}
  void WriteBinaryData(std::wstring_view, std::wstring_view, const void*, size_t) override {}

 private:
  [[noreturn]] static void Missing(std::wstring_view path, std::wstring_view name) {
    throw Exception(String(path) + L"\\" + String(name));
  }
};

constexpr int kStatusPanelWidths[StatusPanelCount] = {160, 270, 160, 100, 50};

// The start trace marks the main window's first paint once per process.
bool g_paintTraced = false;

void FillBox(HDC dc, int l, int t, int r, int b, COLORREF c) {
  FillSolidRect(dc, RECT{l, t, r, b}, c);
}

// Document icons: a page, a memory chip, a disk.
void DrawFileIcon(HDC dc, const RECT&) {
  FillBox(dc, 3, 1, 13, 15, RGB(96, 96, 96));
  FillBox(dc, 4, 2, 12, 14, RGB(255, 255, 255));
  for (int y = 5; y < 13; y += 2) FillBox(dc, 6, y, 11, y + 1, RGB(70, 110, 180));
}
void DrawProcessIcon(HDC dc, const RECT&) {
  FillBox(dc, 3, 3, 13, 13, RGB(40, 40, 40));
  for (int i = 4; i < 13; i += 3) {
    FillBox(dc, 1, i, 3, i + 1, RGB(150, 150, 150));
    FillBox(dc, 13, i, 15, i + 1, RGB(150, 150, 150));
  }
  FillBox(dc, 5, 5, 11, 11, RGB(90, 140, 90));
}
void DrawDiskIcon(HDC dc, const RECT&) {
  FillBox(dc, 1, 5, 15, 12, RGB(80, 80, 80));
  FillBox(dc, 2, 6, 14, 11, RGB(190, 190, 190));
  FillBox(dc, 11, 8, 13, 9, RGB(0, 170, 0));
}
// A round arrow for Refresh.
void DrawRefreshIcon(HDC dc, const RECT&) {
  {
    TOwnedPen pen = SolidPen(2, RGB(0, 120, 0));
    TSelectedObject usePen(dc, pen);
    TSelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
    Arc(dc, 2, 2, 14, 14, 14, 8, 8, 2);
  }
  FillBox(dc, 10, 1, 14, 3, RGB(0, 120, 0));
  FillBox(dc, 12, 1, 14, 6, RGB(0, 120, 0));
}

}  // namespace

TFormMain::TFormMain(TComponent* owner)
    : TXmForm(owner),
      OpenMessages(*this, SettingsLoaded,
                   {[this](const String& name, bool readOnly, int64_t offset) {
                      OpenFileDocumentWindow(name, readOnly, offset);
                    },
                    [this](const String& name, int32_t sectorSize, bool readOnly) {
                      OpenDiskImageDocumentWindow(name, sectorSize, readOnly);
                    }}),
      RecentDocuments(Settings.RecentFiles, Settings.RecentDiskImages,
                      {[this](const String& name) { OpenFileDocumentWindow(name, false, -1); },
                       [this](const String& name, int32_t sectorSize) {
                         OpenDiskImageDocumentWindow(name, sectorSize, false);
                       }}),
      Disks(Settings, {[this](uint32_t pid, const String& name, bool fold) { OpenProcessDocument(pid, name, fold); },
                       [this](const String& devicePath, bool readOnly, const String& caption) {
                         OpenDiskDocument(devicePath, readOnly, caption);
                       },
                       [this](const String& name, int32_t sectorSize, bool readOnly) {
                         OpenMessages.PostOpenDiskImage(name, sectorSize, readOnly);
                       }}),
      toolbars_(std::make_unique<TMainToolbars>(*this)),
      panels_(std::make_unique<TMainPanels>(*this, destroying_)) {
  SetName(L"FormMain");
  SetCaption(LoadStr(SAppTitle));
  // Without a stored placement the system places and sizes a new window.
  Position = poDefault;
  SavePosition = true;
  NeverSaveMinimizedWindowState = true;
  SetFormStyle(fsMDIForm);
  // Where the settings live. Without a place the window is made with the
  // defaults, says why and ends the program (below). Chosen before the form
  // names itself anywhere: a failure that passes on leaves no global
  // pointing at a form that was never made.
  bool created = false;
  try {
    if (ChooseSettingsStorage)
      ChooseSettingsStorage(created);
    else
      GetAppOptions().ChooseStorage(created);
  } catch (const Exception& e) {
    StorageError = e.Message;
  }
  StartTraceStage(L"  settings store");
  // The window is made below, as the main form's: unowned, on the task bar.
  if (Application && !Application->MainForm()) Application->SetMainForm(this);
  FormMain = this;
  // A later failure takes the names back before the form's parts go.
  struct TPublished {
    TFormMain* Form;
    bool Kept = false;
    ~TPublished() {
      if (Kept) return;
      if (Application && Application->MainForm() == Form) Application->SetMainForm(nullptr);
      if (FormMain == Form) FormMain = nullptr;
    }
  } published{this};
  if (StorageError.empty()) {
    store_ = std::make_unique<TAppOptionsSettingsStore>(GetAppOptions());
    LoadSettings();
    StartTraceStage(L"  settings read");
  } else {
    store_ = std::make_unique<TNoSettingsStore>();
    SavePosition = false;
  }
  CreateActions();
  StartTraceStage(L"  actions");
  CreateComponents();
  StartTraceStage(L"  components");
  // The window exists from here on: the parts that hook it.
  Handle();
  StartTraceStage(L"  window");
  CreateToolbars();
  StartTraceStage(L"  toolbars");
  {
    // Each panel docked would lay the whole window out again: once, at the end.
    TAlignHold hold(this);
    CreatePanels();
  }
  StartTraceStage(L"  panels");
  MDIClientWindow = new TKovMDIClientWindow(this, *this);
  DropFiles->SetTarget(this);
  Application->OnIdle = [this, traced = 0](TObject*, bool&) mutable {
    // The first idle moment, and the first with a document.
    if (traced == 0 || (traced == 1 && OpenDocuments.Count() > 0))
      StartTraceStage(traced++ ? L"first idle with a document" : L"first idle");
    UpdateActions();
  };
  Application->OnActivate = [this](TObject*) { ApplicationActivated(); };
  Application->OnDeactivate = [this](TObject*) { panels_->DataInspectorActivationChanged(false); };
  if (!StorageError.empty()) ReportStorageFailure();
  published.Kept = true;
}

void TFormMain::ReportStorageFailure() {
  Show();
  String text = StorageError;
  if (!text.empty() && text.back() > L'.') text += L'.';
  ShowMessageBox(text, Application->Title(), MB_OK | MB_ICONERROR);
  // Nothing was loaded, so nothing is saved; no command line is processed.
  Application->Terminate();
}

TFormMain::~TFormMain() {
  destroying_ = true;
  Application->OnIdle = nullptr;
  Application->OnActivate = nullptr;
  Application->OnDeactivate = nullptr;
  // The document windows go before the image lists and actions they show.
  // The window may be gone already: the documents are found among the forms.
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    if (i >= Screen->FormCount()) continue;
    TCustomForm* f = Screen->Forms(i);
    if (f != this && f->FormStyle() == fsMDIChild) f->Free();
  }
  // The panels' contents go before the panels and docks that hold them;
  // the part stays, empty, for anything told of the window's end later.
  panels_->FreeContents();
  toolbars_->FreeContents();
  // The parts that show the image lists or call back into this form go
  // while the form is still whole.
  DestroyComponents();
  if (FormMain == this) FormMain = nullptr;
  // The find and replace dialogs outlive this window: they let go of its
  // pattern histories.
  for (TFormSearch* f : {static_cast<TFormSearch*>(FormSearchInstance()), static_cast<TFormSearch*>(FormReplaceInstance())})
    if (f && f->SearchHistory == &Settings.SearchPatterns) f->SearchHistory = nullptr;
  if (TFormReplace* r = FormReplaceInstance(); r && r->ReplaceHistory == &Settings.ReplacePatterns)
    r->ReplaceHistory = nullptr;
}

void TFormMain::CreateComponents() {
  imageListTabControl_ = std::make_unique<TImageList>(16, 16);
  imageListHexViews_ = std::make_unique<TImageList>(16, 16);
  imageListActions_ = std::make_unique<TImageList>(16, 16);
  BuildImages();
  StartTraceStage(L"    images");

  TabPanel = new TPanel(this);
  TabPanel->SetName(L"PanelTabControl");
  TabPanel->BevelOuter = bvNone;
  TabPanel->ShowCaption = false;
  TabPanel->SetVisible(false);
  TabPanel->SetParent(this);
  TabPanel->SetHeight(26);
  TabPanel->SetAlign(alTop);
  TabControl1 = new TXmTabControl(this);
  TabControl1->SetName(L"TabControl");
  TabControl1->SetParent(TabPanel);
  TabControl1->SetAlign(alClient);
  TabControl1->SetImages(imageListTabControl_.get());
  tabStrip_ = std::make_unique<TDocumentTabStrip>(*TabControl1, *TabPanel, imageListTabControl_.get());
  TabControl1->OnChange = [this](TObject*) {
    int i = TabControl1->TabIndex();
    if (i >= 0) static_cast<TCustomForm*>(TabControl1->Tabs().Objects(i))->BringToFront();
  };
  TabControl1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { TabMouseDown(b, s, x, y); };
  TabControl1->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { TabMouseMove(x, y); };
  TabControl1->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { TabMouseUp(b, x, y); };
  // Tabs added, moved and flashed are drawn in one piece.
  TabPanel->DoubleBuffered = true;
  TabControl1->DoubleBuffered = true;
  DoubleBuffered = true;
  TabControl1->SetShowHint(true);
  TabControl1->WindowProc = [this, old = TabControl1->WindowProc](TMessage& m) {
    if (m.Msg == CM_HINTSHOW && m.LParam) TabHintShow(*reinterpret_cast<THintInfo*>(m.LParam));
    old(m);
  };

  StartTraceStage(L"      tab strip");
  StatusBar1 = new TXmStatusBar(this);
  StatusBar1->SetName(L"StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SetAlign(alBottom);
  for (int w : kStatusPanelWidths) StatusBar1->AddPanel(w);
  StartTraceStage(L"    tab strip, status bar");

  TimerPanelFlash = new TTimer(this);
  TimerPanelFlash->SetEnabled(false);
  TimerPanelFlash->SetInterval(500);
  TimerPanelFlash->OnTimer = [this](TObject*) { PanelFlashTick(); };
  DocumentFlash = new TDocumentFlash(this);

  DropFiles = new TXmDropFiles(this);
  DropFiles->OnDropFiles = [this](TObject*, const std::vector<String>& files, int, int) {
    for (const String& f : files) {
      try {
        OpenFileDocumentWindow(f, false, -1);
      } catch (const Exception& e) {
        Application->HandleException(&e);
      }
    }
  };

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Options = ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  OpenDialog1->Filter = LoadStr(SAllFilesFilter);
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->Filter = LoadStr(SAllFilesFilter);
  SaveSelectionDialog = new TSaveDialog(this);
  SaveSelectionDialog->Filter = LoadStr(SAllFilesFilter);
  SaveSelectionDialog->Title = LoadStr(SSaveSelectionTitle);
}

void TFormMain::BuildImages() {
  AddDrawnImages(*imageListHexViews_, 3, [](HDC dc, const RECT& r, int i) {
    (i == 0 ? DrawFileIcon : i == 1 ? DrawProcessIcon : DrawDiskIcon)(dc, r);
  });
  AddDrawnImage(*imageListActions_, DrawRefreshIcon);
  BuildCloseGlyph();
}

void TFormMain::BuildCloseGlyph() {
  // The close glyph of the message bar: the caption close button of the
  // current look.
  auto draw = [](HDC dc, const RECT& r) {
    HTHEME theme = IsAppThemed() ? OpenThemeData(nullptr, L"WINDOW") : nullptr;
    if (theme) {
      DrawThemeBackground(theme, dc, WP_SMALLCLOSEBUTTON, CBS_NORMAL, &r, nullptr);
      CloseThemeData(theme);
    } else {
      // The system's caption button, or its shape where the symbol font is missing.
      DrawCaptionButton(dc, r, DFCS_CAPTIONCLOSE);
    }
  };
  if (closeGlyphImageIndex_ < 0) {
    closeGlyphImageIndex_ = AddDrawnImage(*imageListActions_, draw);
    return;
  }
  // A new look: the image is drawn again in its place, so that the index
  // the documents hold stays right.
  TImageList scratch(imageListActions_->Width(), imageListActions_->Height());
  AddDrawnImage(scratch, draw);
  HICON glyph = ImageList_GetIcon(scratch.Handle(), 0, ILD_NORMAL);
  ImageList_ReplaceIcon(imageListActions_->Handle(), closeGlyphImageIndex_, glyph);
  DestroyIcon(glyph);
  imageListActions_->Change();
}

void TFormMain::CreateWnd() {
  TXmForm::CreateWnd();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (HICON big = LoadIconW(instance, L"MAINICON"))
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HANDLE smallIcon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR))
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

// ----- Services of the documents --------------------------------------------

void TFormMain::SetMDIClientBackground(TColor color) { clientBackground_ = color; }

void TFormMain::LinkRefreshButton(TToolButton& button) { button.SetAction(Action(TCommand::ViewRefresh1)); }

String TFormMain::ViewRefreshHint() { return CaptionToHint(Action(TCommand::ViewRefresh1)->Caption()); }

void TFormMain::UpdateTabPanelHeight(TCustomForm* form, bool restoring) {
  if (!TabControl1->HandleAllocated()) return;
  RECT r{0, 0, 0, 0};
  SendMessageW(TabControl1->Handle(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  int height = r.bottom - r.top;
  if (height <= 0) return;
  TabControl1->SetTop(2);
  bool maximised = form && form->HandleAllocated() && IsZoomed(form->Handle());
  TabPanel->SetHeight(IsAppThemed() && maximised && !restoring ? height - 3 : height);
}

void TFormMain::RegisterDocumentWindow(TFormHexView* view) {
  // The window is freed before the main window: the handlers' `this` stays valid.
  view->OnSaveAsked = [this](TFormHexView* view) { RunFileSave(view); };
  view->OnContextMenuAsked = [this](TFormHexView*, POINT screenPos) {
    PopupCommandMenu(DocumentMenuCommands, screenPos);
  };
}

void TFormMain::UnregisterDocumentWindow(TFormHexView* view) {
  if (activeDocumentWindow_ == view) activeDocumentWindow_ = nullptr;
  if (PreviousDocumentWindow == view) PreviousDocumentWindow = nullptr;
  panels_->DataInspectorDocumentChanged();
  panels_->StructureDocumentNotice(false);
  DocumentFlash->Stop(view);
  ToolsDocumentClosed(view);
  // The read-only flash belongs to the active document's status; it ends
  // with any document that goes.
  if (TimerPanelFlash->Enabled()) {
    TimerPanelFlash->SetEnabled(false);
    PanelFlashCount = 0;
    PanelFlashOn = false;
    StatusBar1->Invalidate();
  }
  if (DocumentWindows().empty())
    for (int i = 0; i < StatusPanelCount; ++i) SetStatusText(i, L"");
}

std::vector<TFormHexView*> TFormMain::DocumentWindows() { return ::DocumentWindows(*this, OpenDocuments); }

bool TFormMain::HasDocumentWindow(const TFormHexView* view) {
  const std::vector<TFormHexView*> windows = DocumentWindows();
  return std::find(windows.begin(), windows.end(), view) != windows.end();
}

std::vector<TDocument*> TFormMain::ShownDocuments() { return ::ShownDocuments(*this, OpenDocuments); }

TFormHexView* TFormMain::WindowOf(TDocument* doc) { return DocumentWindow(*this, doc); }

void TFormMain::DocumentActivated(TFormHexView* view) {
  PreviousDocumentWindow = activeDocumentWindow_;
  activeDocumentWindow_ = view;
  panels_->DataInspectorDocumentChanged();
  panels_->StructureDocumentNotice(false);
  SearchDocumentActivated(view);
}

TFormHexView* TFormMain::FrontDocumentWindow() {
  return activeDocumentWindow_ && ActiveMDIChild() == activeDocumentWindow_ ? activeDocumentWindow_ : nullptr;
}

TXmHexEdit* TFormMain::FrontHexEdit() {
  TFormHexView* v = FrontDocumentWindow();
  return v ? v->HexEdit : nullptr;
}

void TFormMain::ShowErrorMessage(const String& text) { ShowMessageBox(text, L"", MB_OK | MB_ICONERROR); }

void TFormMain::SetStatusText(int panel, const String& text) {
  if (panel < 0 || panel >= StatusBar1->PanelCount()) return;
  if (StatusBar1->Panel(panel).Text == text) return;
  StatusBar1->SetPanelText(panel, text);
  if (panel == spReadOnly && TimerPanelFlash->Enabled() && StatusBar1->HandleAllocated())
    SendMessageW(StatusBar1->Handle(), SB_SETTEXTW, spReadOnly | SBT_OWNERDRAW, 0);
}

// ----- Read-only flash -------------------------------------------------------

void TFormMain::FlashReadOnlyPanel() {
  if (!StatusBar1->HandleAllocated()) return;
  SendMessageW(StatusBar1->Handle(), SB_SETTEXTW, spReadOnly | SBT_OWNERDRAW, 0);
  PanelFlashCount = 2;
  PanelFlashOn = false;
  PanelFlashTick();
  TimerPanelFlash->SetEnabled(true);
}

void TFormMain::PanelFlashTick() {
  PanelFlashOn = !PanelFlashOn;
  if (!PanelFlashOn && --PanelFlashCount <= 0) {
    TimerPanelFlash->SetEnabled(false);
    PanelFlashCount = 0;
    // Plain text again.
    if (StatusBar1->HandleAllocated())
      SendMessageW(StatusBar1->Handle(), SB_SETTEXTW, spReadOnly,
                   reinterpret_cast<LPARAM>(StatusBar1->Panel(spReadOnly).Text.c_str()));
  }
  StatusBar1->Invalidate();
}

void TFormMain::StatusBarDrawPanel(DRAWITEMSTRUCT* draw) {
  if (static_cast<int>(draw->itemID) != spReadOnly) return;
  RECT r = draw->rcItem;
  COLORREF back = GetSysColor(PanelFlashOn ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  COLORREF fore = GetSysColor(PanelFlashOn ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  FillSolidRect(draw->hDC, r, back);
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, fore);
  const String& text = StatusBar1->Panel(spReadOnly).Text;
  TextOutW(draw->hDC, r.left + 1, r.top + 1, text.c_str(), static_cast<int>(text.size()));
}

void TFormMain::StatusBarDoubleClick(int panel) {
  if (StatusPanelCommand(panel)) return;
  TXmHexEdit* edit = FrontHexEdit();
  if (!edit) return;
  if (panel == spInsertMode) edit->SetInsertMode(!edit->InsertMode());
}

void TFormMain::FlashDocument(TFormHexView* view) { DocumentFlash->Start(view); }

// ----- Tabs --------------------------------------------------------------------

void TFormMain::TabMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  int i = TabControl1->IndexOfTabAt(x, y);
  if (i < 0) return;
  auto* doc = static_cast<TCustomForm*>(TabControl1->Tabs().Objects(i));
  if (button == mbMiddle || (button == mbLeft && (shift & ssShift))) {
    doc->Close();
  } else if (button == mbRight) {
    TabControl1->SetTabIndex(i);
    doc->BringToFront();
  } else if (button == mbLeft) {
    // A drag begins once the mouse leaves the system's drag threshold.
    DragStartTabIndex = i;
    tabDragArmed_ = true;
    tabDragging_ = false;
    tabDragOrigin_ = {x, y};
    SetCapture(TabControl1->Handle());
  }
}

void TFormMain::TabMouseMove(int x, int y) {
  if (!tabDragArmed_) return;
  if (!tabDragging_) {
    if (std::abs(x - tabDragOrigin_.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(y - tabDragOrigin_.y) <= GetSystemMetrics(SM_CYDRAG))
      return;
    tabDragging_ = true;
  }
  TabDragOver(x, y);
}

void TFormMain::TabDragOver(int x, int y) {
  const int current = TabControl1->TabIndex();
  const int over = TabControl1->IndexOfTabAt(x, y);
  if (current < 0) return;
  if (over < 0) {
    // Off the tabs: the tab goes back where the drag began.
    MoveTab(current, DragStartTabIndex);
    return;
  }
  if (over == current) return;
  MoveTab(current, over);
  // Tabs of different widths: a wide tab moved over a narrow one must not
  // leave the mouse over another tab, or the two would swap back and forth.
  if (TabControl1->IndexOfTabAt(x, y) != over) MoveTab(over, current);
}

void TFormMain::TabMouseUp(TMouseButton button, int x, int y) {
  if (button == mbLeft && tabDragArmed_) {
    if (tabDragging_) TabDragOver(x, y);
    tabDragArmed_ = tabDragging_ = false;
    if (GetCapture() == TabControl1->Handle()) ReleaseCapture();
  } else if (button == mbRight && TabControl1->IndexOfTabAt(x, y) >= 0) {
    POINT p{x, y};
    ::ClientToScreen(TabControl1->Handle(), &p);
    static constexpr TCommand kTabMenu[] = {TCommand::FileClose1};
    PopupCommandMenu(kTabMenu, p);
  }
}

void TFormMain::MoveTab(int from, int to) {
  const int count = TabControl1->Tabs().Count();
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  const bool drawn = TabControl1->HandleAllocated();
  if (drawn) SendMessageW(TabControl1->Handle(), WM_SETREDRAW, FALSE, 0);
  TabControl1->Tabs().Move(from, to);
  // The image of a tab is the one at its index: the documents' icons are put
  // again where their tabs now lie.
  if (HIMAGELIST list = imageListTabControl_->Handle())
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
      if (auto* child = dynamic_cast<TFormMDIChild*>(TabControl1->Tabs().Objects(i))) child->PutTabImage(list, i);
  TabControl1->SetTabIndex(to);
  TabControl1->UpdateTabImages();
  if (drawn) {
    SendMessageW(TabControl1->Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(TabControl1->Handle(), nullptr, TRUE);
  }
}

void TFormMain::TabHintShow(THintInfo& info) {
  info.HintStr.clear();
  const int i = TabControl1->IndexOfTabAt(info.CursorPos.x, info.CursorPos.y);
  if (i < 0) return;
  const RECT r = TabControl1->TabRect(i);
  if (IsRectEmpty(&r) || !PtInRect(&r, info.CursorPos)) return;
  auto* view = dynamic_cast<TFormHexView*>(TabControl1->Tabs().Objects(i));
  const TDocument* doc = view ? view->Document : nullptr;
  if (!doc || !doc->IsFileBacked() || doc->FileName.empty()) return;
  info.HintStr = doc->FileName;
  info.CursorRect = r;
}

void TFormMain::ActivateTab(int tag) {
  int i = tag - 1;
  if (i >= 0 && i < TabControl1->Tabs().Count())
    static_cast<TCustomForm*>(TabControl1->Tabs().Objects(i))->BringToFront();
}

// ----- Window messages ----------------------------------------------------------

void TFormMain::WndProc(TMessage& m) {
  if (EditWindowMessage(m) || OpenMessages.WindowMessage(m)) return;
  switch (m.Msg) {
    case WM_KOV_DOCUMENTOPENED:
      StartTraceStage(L"document in its place");
      if (TFormHexView* v = FrontDocumentWindow()) {
        if (GetForegroundWindow() == Handle() && v->HexEdit->CanFocus()) v->HexEdit->SetFocus();
        v->UpdateStatus(scAll, true);
      }
      return;
    case WM_KOV_LOCKLEVEL: {
      TXmHexEdit* edit = FrontHexEdit();
      m.Result = edit && edit->DataStream() ? edit->DataStream()->LockCount() : -1;
      return;
    }
    case WM_KOV_INSPECTORREFRESH:
      m.Result = panels_->InspectorRefreshPending() ? 1 : 0;
      return;
    case WM_KOV_DRAGSTATE: {
      // Answered from inside the loop, between the moves it follows.
      const TDragCaptureState drag = CurrentDragCapture();
      m.Result = drag.Running ? DragStateResult(true, drag.Followed) : -1;
      return;
    }
    case WM_COMMAND:
      if (HIWORD(m.WParam) == 0 && m.LParam == 0 && LOWORD(m.WParam) < 0xFF00) {
        // Command ids as other programs and the tests post them (the
        // command table's fixed ids).
        const TCommand command = CommandOfId(LOWORD(m.WParam));
        // While a dialog or a progress run holds the program, the window is
        // disabled and such a message comes from elsewhere: run inside that
        // run, a command could replace the stream it works on.
        if (command != TCommand::None && IsWindowEnabled(Handle())) RunCommand(command);
        m.Result = 0;
        return;
      }
      break;
    case WM_QUERYENDSESSION:
      // As when the window closes: documents with changes are asked first.
      m.Result = CloseQuery() ? TRUE : FALSE;
      return;
    case WM_ENDSESSION:
      if (m.WParam) SessionEnding();
      m.Result = 0;
      return;
    case WM_PAINT:
      if (StartTraceOn() && !g_paintTraced) {
        g_paintTraced = true;
        TXmForm::WndProc(m);
        StartTraceStage(L"main window painted");
        return;
      }
      break;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      if (StatusBar1 && StatusBar1->HandleAllocated() && draw->hwndItem == StatusBar1->Handle()) {
        StatusBarDrawPanel(draw);
        m.Result = TRUE;
        return;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
      if (StatusBar1 && StatusBar1->HandleAllocated() && hdr->hwndFrom == StatusBar1->Handle() &&
          hdr->code == static_cast<UINT>(NM_DBLCLK)) {
        StatusBarDoubleClick(static_cast<int>(reinterpret_cast<NMMOUSE*>(m.LParam)->dwItemSpec));
        m.Result = 0;
        return;
      }
      break;
    }
    default: break;
  }
  TXmForm::WndProc(m);
}

void TFormMain::DoShow() {
  TXmForm::DoShow();
  if (shownOnce_) return;
  shownOnce_ = true;
  StartTraceStage(L"main window shown");
  // The program's own command line is not sent again from here: documents
  // made while the frame is being shown (not yet visible) lose their tabs
  // and activation. The copy posted at the start arrives right after the
  // show, so it alone opens the files.
  panels_->ActivateFirstInspectorRow();
}

void TFormMain::ApplicationActivated() {
  panels_->DataInspectorActivationChanged(true);
  for (TFormHexView* view : DocumentWindows()) {
    if (!HasDocumentWindow(view)) continue;
    if (view->Document->RefreshPending) {
      view->Document->RefreshPending = false;
      view->RefreshData();
    }
  }
}

void TFormMain::DoDestroy() {
  DestroyEditParts();
  if (SettingsLoaded) {
    try {
      SaveSettings();
    } catch (const Exception& e) {
      Application->ShowException(e);
    }
  }
  TXmForm::DoDestroy();
}

void TFormMain::LoadSettings() {
  LoadMainSettings(*store_, Settings, IntelHexLineLimits(), SRecordLineLimits());
  Settings.ToolbarsLocked = LoadToolbarsLocked(*store_);
  ApplyCharFilterSettings();
  // The theme chosen in the options (an unknown name keeps the running one).
  SetActiveTheme(Settings.Theme);
  SettingsLoaded = true;
}

void TFormMain::SaveSettings() {
  StorePosition();
  panels_->NoteStructurePanelWidth();
  SaveMainSettings(*store_, Settings);
  toolbars_->SaveLayout(*store_);
}

void TFormMain::SessionEnding() {
  if (!SettingsLoaded) return;
  try {
    SaveSettings();
  } catch (const Exception&) {
    // No box while the session ends: nobody is there to answer it.
  }
  // A settings file is written when its store closes; a later use opens it
  // again.
  GetAppOptions().CloseStore();
}

bool TFormMain::AcceptsCommandLines() {
  TAppOptionsSettingsStore store(GetAppOptions());
  return !GetMultipleInstances(store);
}
