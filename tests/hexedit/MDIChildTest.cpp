// The document window base: tabs, maximising without flicker, neighbours.
#include <windows.h>
#include <commctrl.h>

#include "hexedit/DocumentTestHost.h"

namespace {

using namespace doctest;

bool HasClientEdge(TTestMainWindow& m) {
  return (GetWindowLongPtrW(m.Frame->ClientHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
}

RECT ClientArea(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return r;
}

class MDIChild : public DocumentWindows {
 protected:
  // Three documents over files a.bin, b.bin, c.bin, in this tab order.
  std::vector<TFormHexView*> OpenThree() {
    std::vector<TFormHexView*> docs;
    for (const wchar_t* name : {L"a.bin", L"b.bin", L"c.bin"}) docs.push_back(Open(Folder.Write(name, Bytes(64))));
    return docs;
  }
  TFormMDIChild* ActiveChild() { return dynamic_cast<TFormMDIChild*>(Main->Frame->ActiveMDIChild()); }
};

TEST_F(MDIChild, TheFirstDocumentOpensMaximisedAndIsPaintedOnlyAtThatSize) {
  TFormHexView* view = Main->OpenFile(Folder.Write(L"a.bin", Bytes(300)), false);
  // Every paint of the document's control happens at its final size.
  std::vector<SIZE> paints;
  auto old = view->HexEdit->WindowProc;
  view->HexEdit->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) {
      RECT r = ClientArea(view->HexEdit->Handle());
      paints.push_back({r.right, r.bottom});
    }
    old(m);
  };
  Settle();
  ASSERT_TRUE(IsZoomed(view->Handle()));
  RECT client = ClientArea(Main->Frame->ClientHandle());
  RECT final = ClientArea(view->HexEdit->Handle());
  ASSERT_FALSE(paints.empty());
  for (SIZE s : paints) {
    EXPECT_EQ(s.cx, final.right);
    EXPECT_EQ(s.cy, final.bottom);
  }
  // The maximised document fills the client but for the scroll bar.
  EXPECT_GE(final.right, client.right - GetSystemMetrics(SM_CXVSCROLL) - 8);
  EXPECT_FALSE(MDIClientRedrawSuspended());
  // A maximised document covers the client: no background, no edge.
  EXPECT_EQ(Main->ClientBackground, clNone);
  EXPECT_FALSE(HasClientEdge(*Main));
  view->HexEdit->WindowProc = old;
}

TEST_F(MDIChild, AFirstDocumentOpenedBeforeTheMainWindowShowsComesMaximised) {
  Main->Frame->Hide();
  TFormHexView* view = Main->OpenFile(Folder.Write(L"a.bin", Bytes(30)), false);
  Main->Show();
  EXPECT_TRUE(IsZoomed(view->Handle()));
}

TEST_F(MDIChild, WithoutTheSettingTheFirstDocumentOpensInItsNormalSize) {
  Main->Settings.FirstHexViewMaximized = false;
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(30)));
  EXPECT_FALSE(IsZoomed(view->Handle()));
  EXPECT_TRUE(IsWindowVisible(view->Handle()));
  EXPECT_TRUE(HasClientEdge(*Main));
}

TEST_F(MDIChild, SwitchingMaximisedDocumentsKeepsTheSecondMaximisedWithItsTab) {
  auto docs = OpenThree();
  ASSERT_TRUE(IsZoomed(docs[2]->Handle()));
  docs[0]->BringToFront();
  Settle();
  EXPECT_EQ(ActiveChild(), docs[0]);
  EXPECT_TRUE(IsZoomed(docs[0]->Handle()));
  EXPECT_EQ(Main->Tabs->TabIndex(), 0);
  EXPECT_FALSE(MDIClientRedrawSuspended());
  EXPECT_EQ(Main->ClientBackground, clNone);
  // Through the tab strip.
  Main->Tabs->SetTabIndex(1);
  Main->Tabs->Change();
  Settle();
  EXPECT_EQ(ActiveChild(), docs[1]);
  EXPECT_TRUE(IsZoomed(docs[1]->Handle()));
  EXPECT_FALSE(MDIClientRedrawSuspended());
}

TEST_F(MDIChild, RestoringGivesTheClientItsBackgroundAndEdgeAndMaximisingTakesThem) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(30)));
  ASSERT_TRUE(IsZoomed(view->Handle()));
  view->SetWindowState(wsNormal);
  Settle();
  EXPECT_FALSE(IsZoomed(view->Handle()));
  EXPECT_EQ(Main->ClientBackground, clAppWorkSpace);
  EXPECT_TRUE(HasClientEdge(*Main));
  ASSERT_FALSE(Main->TabHeightUpdates.empty());
  view->SetWindowState(wsMaximized);
  Settle();
  EXPECT_TRUE(IsZoomed(view->Handle()));
  EXPECT_EQ(Main->ClientBackground, clNone);
  EXPECT_FALSE(HasClientEdge(*Main));
  EXPECT_FALSE(MDIClientRedrawSuspended());
}

TEST_F(MDIChild, ClosingTheActiveDocumentActivatesTheNextTabOrOnTheLastTabThePrevious) {
  auto docs = OpenThree();
  docs[1]->BringToFront();
  Settle();
  ASSERT_TRUE(CloseAndWait(docs[1]));
  EXPECT_EQ(ActiveChild(), docs[2]);
  EXPECT_EQ(Main->Tabs->TabIndex(), 1);
  EXPECT_EQ(Main->Tabs->Tabs().Objects(1), docs[2]);
  ASSERT_TRUE(CloseAndWait(docs[2]));
  EXPECT_EQ(ActiveChild(), docs[0]);
  EXPECT_EQ(Main->Tabs->TabIndex(), 0);
}

TEST_F(MDIChild, ClosingAnInactiveDocumentLeavesTheActiveOne) {
  auto docs = OpenThree();
  ASSERT_EQ(ActiveChild(), docs[2]);
  ASSERT_TRUE(CloseAndWait(docs[0]));
  EXPECT_EQ(ActiveChild(), docs[2]);
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 2);
  EXPECT_EQ(Main->Tabs->TabIndex(), 1);
}

TEST_F(MDIChild, ClosingTheLastDocumentHidesTheTabStripAndClearsTheStatusBar) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(30)));
  EXPECT_TRUE(Main->TabPanel->Visible());
  EXPECT_EQ(Main->Tabs->Tabs()[0], L"a.bin");
  EXPECT_FALSE(Main->Status[spOffset].empty());
  EXPECT_FALSE(Main->Status[spInsertMode].empty());
  ASSERT_TRUE(CloseAndWait(view));
  EXPECT_FALSE(Main->TabPanel->Visible());
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 0);
  for (const String& s : Main->Status) EXPECT_EQ(s, L"");
  EXPECT_EQ(Main->ClientBackground, clAppWorkSpace);
  EXPECT_TRUE(HasClientEdge(*Main));
}

TEST_F(MDIChild, NeighboursWrapAroundAndNeedTwoTabs) {
  TFormHexView* a = Open(Folder.Write(L"a.bin", Bytes(8)));
  EXPECT_EQ(GetNextMDIChild(a), nullptr);
  EXPECT_EQ(GetPreviousMDIChild(a), nullptr);
  TFormHexView* b = Open(Folder.Write(L"b.bin", Bytes(8)));
  EXPECT_EQ(GetNextMDIChild(a), b);
  EXPECT_EQ(GetPreviousMDIChild(a), b);
  EXPECT_EQ(GetNextMDIChild(b), a);
  TFormHexView* c = Open(Folder.Write(L"c.bin", Bytes(8)));
  EXPECT_EQ(GetNextMDIChild(c), a);
  EXPECT_EQ(GetPreviousMDIChild(a), c);
  EXPECT_EQ(GetNextMDIChild(a), b);
}

TEST_F(MDIChild, TabIconsStayWithTheirTabsWhenAMiddleTabCloses) {
  auto docs = OpenThree();
  HIMAGELIST list = Main->TabImages.Handle();
  ASSERT_EQ(ImageList_GetImageCount(list), 3);
  // Mark each tab's image with its own colour.
  const TColor colours[] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    TBitmap b(16, 16, pf32bit);
    b.Canvas()->Brush()->SetColor(colours[i]);
    b.Canvas()->FillRect({0, 0, 16, 16});
    ImageList_Replace(list, i, b.Handle(), nullptr);
  }
  ASSERT_TRUE(CloseAndWait(docs[1]));
  ASSERT_EQ(ImageList_GetImageCount(list), 2);
  auto colourOf = [&](int image) {
    TBitmap b(16, 16, pf32bit);
    ImageList_Draw(list, image, b.Canvas()->Handle(), 0, 0, ILD_NORMAL);
    return PixelOf(&b, 8, 8);
  };
  EXPECT_EQ(colourOf(0), ColorToRGB(clRed));
  EXPECT_EQ(colourOf(1), ColorToRGB(clBlue));
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_IMAGE;
    SendMessageW(Main->Tabs->Handle(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, i);
  }
  // A new document's icon goes to the new last tab.
  TFormHexView* d = Open(Folder.Write(L"d.bin", Bytes(8)));
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  EXPECT_EQ(d->TabIndex(), 2);
  EXPECT_EQ(colourOf(2), ColorToRGB(clBlue));
}

TEST_F(MDIChild, AWindowWithoutAnIconHasATabWithoutAnImage) {
  auto docs = OpenThree();
  HIMAGELIST list = Main->TabImages.Handle();
  // Old pictures in every slot.
  for (int i = 0; i < 3; ++i) {
    TBitmap b(16, 16, pf32bit);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect({0, 0, 16, 16});
    ImageList_Replace(list, i, b.Handle(), nullptr);
  }
  // Drawn over white: what the tab shows.
  auto colourOf = [&](int image) {
    TBitmap b(16, 16, pf32bit);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect({0, 0, 16, 16});
    ImageList_Draw(list, image, b.Canvas()->Handle(), 0, 0, ILD_NORMAL);
    return PixelOf(&b, 8, 8);
  };
  // A window of its own kind (as the statistics window) with no icon.
  auto* bare = new TFormMDIChild(Application, Main->Roles());
  bare->SetCaption(L"bare");
  bare->AfterConstruction();
  bare->Show();
  Settle();
  ASSERT_EQ(bare->TabIndex(), 3);
  EXPECT_EQ(colourOf(3), ColorToRGB(clWhite));
  // Put again where another tab's picture lay (tabs moved): still nothing.
  bare->PutTabImage(list, 0);
  EXPECT_EQ(colourOf(0), ColorToRGB(clWhite));
  // A document puts its own icon back.
  docs[0]->PutTabImage(list, 0);
  EXPECT_EQ(colourOf(0), ColorToRGB(clBlue));
  bare->Close();
  Settle();
}

// The strip finds a window's tab by its window: after a tab before it
// closed, a document's new file name goes to its own tab; a window without
// a tab renames, selects and highlights none, and a tab is added once.
TEST_F(MDIChild, ATabFollowsItsDocumentsNameWhenATabBeforeItCloses) {
  auto docs = OpenThree();
  ASSERT_TRUE(CloseAndWait(docs[0]));
  docs[2]->Document->ReloadFromFile(Folder.Write(L"d.bin", Bytes(8)));
  ASSERT_EQ(Main->Tabs->Tabs().Count(), 2);
  EXPECT_EQ(Main->Tabs->Tabs()[0], L"b.bin");
  EXPECT_EQ(Main->Tabs->Tabs()[1], L"d.bin");
  EXPECT_EQ(Main->Tabs->Tabs().Objects(1), docs[2]);
  EXPECT_EQ(Main->Tabs->TabIndex(), 1);

  TDocumentTabStrip& strip = Main->TabStrip();
  auto* bare = new TFormMDIChild(Application, Main->Roles());
  bare->AfterConstruction();
  EXPECT_EQ(strip.IndexOf(bare), -1);
  EXPECT_EQ(strip.Neighbour(bare, 1), nullptr);
  strip.SetCaption(bare, L"none");
  strip.Select(bare);
  strip.Highlight(bare, true);
  strip.Add(docs[1]);
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 2);
  EXPECT_EQ(Main->Tabs->Tabs()[0], L"b.bin");
  EXPECT_EQ(Main->Tabs->Tabs()[1], L"d.bin");
  EXPECT_EQ(Main->Tabs->TabIndex(), 1);
  bare->Free();
  Settle();
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 2);
  EXPECT_TRUE(Main->TabPanel->Visible());
}

// A document's icon is a copy of its image, the caller's to free; an image
// the holder has not gives none (the window keeps the icon it has).
TEST_F(MDIChild, DocumentIconsAreCopiesOfTheirImagesAndNoneForAnImageNotThere) {
  const std::pair<int, TColor> images[] = {{0, clBlue}, {1, clGreen}, {2, clRed}};
  for (auto [image, colour] : images) {
    HICON icon = Main->NewDocumentIcon(image);
    ASSERT_NE(icon, nullptr) << image;
    TBitmap b(16, 16, pf32bit);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect({0, 0, 16, 16});
    DrawIconEx(b.Canvas()->Handle(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(PixelOf(&b, 8, 8), ColorToRGB(colour)) << image;
    EXPECT_TRUE(DestroyIcon(icon));
  }
  EXPECT_EQ(Main->NewDocumentIcon(3), nullptr);
  EXPECT_EQ(Main->NewDocumentIcon(-1), nullptr);
}

TEST_F(MDIChild, TheFlashFollowsItsDocumentWhenATabBeforeItCloses) {
  auto docs = OpenThree();
  int inactive = 0;
  auto old = docs[2]->WindowProc;
  docs[2]->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_NCACTIVATE && !m.WParam) ++inactive;
    old(m);
  };
  Main->Flash->Start(docs[2]);
  EXPECT_TRUE(Main->Flash->PhaseOn());
  EXPECT_EQ(inactive, 1);
  ASSERT_TRUE(CloseAndWait(docs[0]));
  Main->Flash->Tick();
  Main->Flash->Tick();
  EXPECT_EQ(Main->Flash->Document(), docs[2]);
  EXPECT_EQ(inactive, 2);
  // Two on-phases in all, then it stops by itself.
  Main->Flash->Tick();
  EXPECT_FALSE(Main->Flash->Flashing());
  EXPECT_EQ(Main->Flash->Document(), nullptr);
  docs[2]->WindowProc = old;
}

TEST_F(MDIChild, ClosingTheFlashingDocumentStopsTheFlash) {
  auto docs = OpenThree();
  Main->Flash->Start(docs[1]);
  ASSERT_TRUE(Main->Flash->Flashing());
  ASSERT_TRUE(CloseAndWait(docs[1]));
  EXPECT_FALSE(Main->Flash->Flashing());
  EXPECT_EQ(Main->Flash->Document(), nullptr);
  // A tick after the close touches no window.
  Main->Flash->Tick();
  EXPECT_FALSE(Main->Flash->PhaseOn());
}

}  // namespace
