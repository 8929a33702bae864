// The main window's MDI client hook over document windows.
#include "app/KovMDIClientWindow.h"

#include "hexedit/DocumentTestHost.h"

namespace {

using namespace doctest;

// Installs the hook on the main window's frame before three documents are opened, so their
// activation already passes through it. The last one opened, Docs[2], is the active one when a
// test starts.
class KovMDIClient : public DocumentWindows {
 protected:
  void SetUp() override {
    DocumentWindows::SetUp();
    Hook = new TKovMDIClientWindow(Main->Frame, *Main);
    for (const wchar_t* name : {L"a.bin", L"b.bin", L"c.bin"}) Docs.push_back(Open(Folder.Write(name, Bytes(32))));
  }
  TCustomForm* Active() { return Main->Frame->ActiveMDIChild(); }
  void Next(bool previous = false) {
    // A zero wParam means the active child, and a nonzero lParam asks for the previous window
    // instead of the next.
    EXPECT_EQ(SendMessageW(Main->Frame->ClientHandle(), WM_MDINEXT, 0, previous), 0);
    Settle();
  }
  TKovMDIClientWindow* Hook = nullptr;
  std::vector<TFormHexView*> Docs;
};

TEST_F(KovMDIClient, NextAndPreviousFollowTheTabsAndWrapAround) {
  ASSERT_EQ(Active(), Docs[2]);
  Next();
  EXPECT_EQ(Active(), Docs[0]);
  EXPECT_EQ(Main->Tabs->TabIndex(), 0);
  Next();
  EXPECT_EQ(Active(), Docs[1]);
  // Two steps back from the second tab pass the first and wrap around to the last.
  Next(true);
  Next(true);
  EXPECT_EQ(Active(), Docs[2]);
  EXPECT_TRUE(IsZoomed(Docs[2]->Handle()));
  // The tab order counts, not the order of opening.
  Main->Tabs->Tabs().Move(0, 2);
  Next();
  EXPECT_EQ(Active(), Docs[0]);
}

TEST_F(KovMDIClient, WithOneDocumentNextDoesNothing) {
  ASSERT_TRUE(CloseAndWait(Docs[0]));
  ASSERT_TRUE(CloseAndWait(Docs[1]));
  Next();
  EXPECT_EQ(Active(), Docs[2]);
}

TEST_F(KovMDIClient, TilingRestoresTheClientFrameAndAMaximisedDocumentKeepsTheBackgroundUnpainted) {
  ASSERT_EQ(Main->ClientBackground, clNone);
  HWND client = Main->Frame->ClientHandle();
  TBitmap canvas(20, 20, pf32bit);
  // The bitmap is filled with a colour the hook has no reason to use, so an untouched pixel shows
  // that nothing was painted.
  canvas.Canvas()->Brush()->SetColor(clFuchsia);
  canvas.Canvas()->FillRect({0, 0, 20, 20});
  // The result 1 tells Windows the background is erased, although the pixel stays as it was.
  EXPECT_EQ(SendMessageW(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Canvas()->Handle()), 0), 1);
  EXPECT_EQ(PixelOf(&canvas, 5, 5), ColorToRGB(clFuchsia));
  // Tiling ends the maximised state, which brings back the client edge and a real background
  // colour.
  Main->Frame->Tile();
  Settle();
  EXPECT_FALSE(IsZoomed(Docs[2]->Handle()));
  EXPECT_EQ(Main->ClientBackground, clAppWorkSpace);
  EXPECT_TRUE(GetWindowLongPtrW(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  SendMessageW(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Canvas()->Handle()), 0);
  EXPECT_NE(PixelOf(&canvas, 5, 5), ColorToRGB(clFuchsia));
}

}  // namespace
