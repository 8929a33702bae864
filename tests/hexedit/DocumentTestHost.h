#pragma once
// A main window for document-window tests: a real MDI frame with a tab
// strip above its client, image lists and a refresh action, implementing
// the document windows' roles by recording what the documents ask of it.
// Files for the documents live in a fresh temporary folder.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "document/DocumentOpen.h"
#include "document/TempFolder.h"
#include "foundation/XmTabControl.h"
#include "gui/ActnList.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/HexView.h"
#include "hexedit/DocumentWindowRoles.h"

namespace doctest {

using namespace guitest;

// Solid 16 x 16 images, one per colour.
inline void AddColourImages(TImageList& list, std::initializer_list<TColor> colours) {
  TBitmap strip(16 * static_cast<int>(colours.size()), 16, pf32bit);
  int x = 0;
  for (TColor c : colours) {
    strip.Canvas()->Brush()->SetColor(c);
    strip.Canvas()->FillRect({x, 0, x + 16, 16});
    x += 16;
  }
  list.AddMasked(&strip, clFuchsia);
}

class TTestMainWindow : public TDocumentWindowHost {
 public:
  TTestMainWindow() {
    Frame = new TForm(Application);
    oldMain_ = Application->MainForm();
    Application->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetCaption(L"Documents");
    Frame->SetBounds(10, 10, 900, 650);
    TabPanel = new TPanel(Frame);
    TabPanel->BevelOuter = bvNone;
    TabPanel->ShowCaption = false;
    TabPanel->SetVisible(false);
    TabPanel->SetParent(Frame);
    TabPanel->SetHeight(26);
    TabPanel->SetAlign(alTop);
    Tabs = new TXmTabControl(Frame);
    Tabs->SetParent(TabPanel);
    Tabs->SetAlign(alClient);
    Tabs->SetImages(&TabImages);
    Strip = std::make_unique<TDocumentTabStrip>(*Tabs, *TabPanel, &TabImages);
    // Selecting a tab brings its document to the front.
    Tabs->OnChange = [this](TObject*) {
      int i = Tabs->TabIndex();
      if (i >= 0) static_cast<TCustomForm*>(Tabs->Tabs().Objects(i))->BringToFront();
    };
    AddColourImages(HexViewImages, {clBlue, clGreen, clRed});
    AddColourImages(ActionImages, {clYellow, clTeal});
    Refresh = new TAction(Frame);
    Refresh->SetCaption(L"&Refresh");
    Refresh->ImageIndex = 0;
    Refresh->OnExecute = [this](TObject*) {
      if (Active) Active->RefreshData();
    };
    Flash = new TDocumentFlash(Frame);
  }
  ~TTestMainWindow() override {
    // Documents go without being asked about their changes.
    for (int i = Frame->MDIChildCount() - 1; i >= 0; --i) Frame->MDIChildren(i)->Free();
    Settle();
    delete Frame;
    Application->SetMainForm(oldMain_);
  }
  void Show() {
    Frame->Show();
    Settle();
  }

  // ----- The roles -----
  TCustomForm* MainForm() override { return Frame; }
  TColor MDIClientBackground() override { return ClientBackground; }
  void SetMDIClientBackground(TColor color) override { ClientBackground = color; }
  TDocumentTabStrip& TabStrip() override { return *Strip; }
  HICON NewDocumentIcon(int image) override { return NewImageListIcon(HexViewImages, image); }
  TImageList* ImageListActions() override { return &ActionImages; }
  void LinkRefreshButton(TToolButton& button) override { button.SetAction(Refresh); }
  String ViewRefreshHint() override { return L"Refresh|Reads the data again"; }
  int CloseButtonImageIndex() override { return 1; }
  HWND CompareFormHandle() override { return nullptr; }
  void UpdateTabPanelHeight(TCustomForm* form, bool restoring) override {
    TabHeightUpdates.push_back({form, restoring});
  }
  TDocumentList& DocumentList() override { return OpenDocuments; }
  // Wires the window's events as the main window does.
  void RegisterDocumentWindow(TFormHexView* view) override {
    if (!WireEvents) return;
    view->OnSaveAsked = [this](TFormHexView* v) {
      Saves.push_back(v);
      if (OnSave) OnSave(v);
    };
    view->OnContextMenuAsked = [this](TFormHexView*, POINT screenPos) {
      ++Popups;
      MenuPoints.push_back(screenPos);
    };
  }
  void UnregisterDocumentWindow(TFormHexView* view) override {
    if (Active == view) Active = nullptr;
    if (Previous == view) Previous = nullptr;
    Flash->Stop(view);
  }
  void DocumentActivated(TFormHexView* view) override {
    Previous = Active;
    Active = view;
  }
  TFormHexView* ActiveDocumentWindow() override { return Active; }
  void FlashReadOnlyPanel() override { ++ReadOnlyFlashes; }
  void UpdateDataInspector(bool encodingChanged) override {
    ++InspectorUpdates;
    if (encodingChanged) ++EncodingUpdates;
  }
  int DataInspectorMaxTypeSize() override { return 16; }
  void SearchResultsChanged(TFormHexView* view) override { ++SearchRefills; }
  void ShowErrorMessage(const String& text) override { Errors.push_back(text); }
  const THexViewSettings& ViewSettings() override { return Settings; }
  TDocumentWindowSettings& WindowSettings() override { return Shared; }
  void SetStatusText(int panel, const String& text) override { Status.at(panel) = text; }
  void ShowDriveToolbar(bool visible) override { DriveToolbar = visible; }
  void ShowSectorNumber(int64_t sector) override { SectorNumber = sector; }
  void ShowSectorCount(int64_t count) override { SectorCount = count; }

  TForm* Frame;
  TPanel* TabPanel;
  TXmTabControl* Tabs;
  TImageList TabImages, HexViewImages, ActionImages;
  std::unique_ptr<TDocumentTabStrip> Strip;
  TAction* Refresh;
  TDocumentFlash* Flash;
  THexViewSettings Settings;
  TColor ClientBackground = clAppWorkSpace;
  // The remembered answers and the untitled count.
  TDocumentWindowSettings Shared;
  // The open documents, as the application keeps them.
  TDocumentList OpenDocuments;
  // Their windows, and the documents of those windows, in the list's order.
  std::vector<TFormHexView*> DocumentWindows() { return ::DocumentWindows(*Frame, OpenDocuments); }
  std::vector<TDocument*> ShownDocuments() { return ::ShownDocuments(*Frame, OpenDocuments); }
  // Opens as the application does: the document into the list, then into
  // a new window.
  TFormHexView* Show(std::unique_ptr<TDocument> document, bool foldInaccessible = false) {
    return TFormHexView::CreateShowing(Roles(), *OpenDocuments.Add(std::move(document)), foldInaccessible);
  }
  // A file, or with an empty name a new untitled document.
  TFormHexView* OpenFile(const String& fileName, bool readOnly = false) {
    return Show(fileName.empty() ? NewUntitledDocument(Shared.UntitledCount)
                                 : OpenFileAsDocument(fileName, readOnly, LockErrorToErrorBox(*this)));
  }
  TFormHexView* OpenDiskImage(const String& fileName, bool readOnly, int32_t sectorSize) {
    return Show(OpenDiskImageAsDocument(fileName, readOnly, sectorSize, LockErrorToErrorBox(*this)));
  }
  TFormHexView* Active = nullptr;
  TFormHexView* Previous = nullptr;
  std::array<String, StatusPanelCount> Status;
  std::vector<std::pair<TCustomForm*, bool>> TabHeightUpdates;
  std::vector<String> Errors;
  std::vector<TFormHexView*> Saves;
  std::function<void(TFormHexView*)> OnSave;
  // Off: the windows registered from now on are left with no handlers.
  bool WireEvents = true;
  std::vector<POINT> MenuPoints;
  int ReadOnlyFlashes = 0, InspectorUpdates = 0, EncodingUpdates = 0, SearchRefills = 0,
      Popups = 0;
  int64_t SectorNumber = -1, SectorCount = -1;
  bool DriveToolbar = false;

 private:
  TCustomForm* oldMain_;
};

// The document's data as the control shows it.
inline std::vector<uint8_t> DocumentData(TFormHexView* view) {
  TEditStream* s = view->HexEdit->DataStream();
  std::vector<uint8_t> v(static_cast<size_t>(s->GetSize()));
  TStreamLock lock(s, false, 0);
  s->SetPosition(0);
  if (!v.empty()) s->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
  return v;
}

// Answers the next message box of this thread with `button` (IDYES...) and
// keeps its text.
struct TBoxAnswer {
  TTimer Timer{nullptr};
  String Text;
  int Boxes = 0;
  explicit TBoxAnswer(int button) {
    Timer.SetInterval(20);
    Timer.OnTimer = [this, button](TObject*) {
      HWND box = FindThreadDialog();
      if (!box) return;
      ++Boxes;
      wchar_t text[2048] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 2048);
      Text = text;
      PostMessageW(box, WM_COMMAND, button, 0);
    };
  }
};

// The MDI frame, shown, with its services in place; one per test.
class DocumentWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Main = std::make_unique<TTestMainWindow>();
    Main->Show();
  }
  void TearDown() override {
    Main.reset();
    Settle();
  }
  TFormHexView* Open(const String& fileName, bool readOnly = false) {
    TFormHexView* view = Main->OpenFile(fileName, readOnly);
    Settle();
    return view;
  }
  // Closes through the close query and waits until the window is gone.
  bool CloseAndWait(TFormHexView* view) {
    bool destroyed = false;
    view->OnDestroy = [&](TObject*) { destroyed = true; };
    view->Close();
    if (WaitFor([&] { return destroyed; }, 1000)) return true;
    view->OnDestroy = nullptr;
    return false;
  }
  std::unique_ptr<TTestMainWindow> Main;
  TTempFolder Folder;
};

}  // namespace doctest
