// The real main window's editing paths: a key typed in a toolbar box stays
// in the box, inserting over a selection undone in one step, a fill refused
// by another writer of the file.
#include <windows.h>

#include <gtest/gtest.h>

#include "MainFormFixture.h"
#include "themes/TBExtItems.h"
#include "themes/TBTToolbar.h"

namespace {

using namespace mainformtest;

// ----- Del in the bytes-per-row box ----------------------------------------

TEST_F(MainWindow, DelInTheBytesPerRowBoxEditsOnlyTheBoxText) {
  Start();
  TFormHexView* doc = Open(L"box.bin", "ABCDEFGH");
  ASSERT_NE(doc, nullptr);
  TXmHexEdit* edit = doc->HexEdit;
  // A Del reaching the document would delete without asking.
  Main->RememberedAnswer(TRememberedAnswer::AllowStreamResize) = mrOk;
  edit->SetBytesPerRow(16);
  edit->SetSelStart(2);
  edit->SetSelLength(3);
  edit->SetFocus();
  Idle();
  ASSERT_EQ(Main->TBTComboBoxBytesPerRow->Text(), L"16");

  TTBTComboBoxItem* box = Main->TBTComboBoxBytesPerRow;
  auto* viewer = dynamic_cast<TTBEditItemViewer*>(Main->ViewToolbar->View()->Find(box));
  ASSERT_NE(viewer, nullptr);
  // Once the box's edit exists: the caret before "16", Del, then Enter to
  // take the text; all through the editing loop's queue.
  String typed;
  bool began = false;
  box->OnBeginEdit = [&](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
    began = true;
    const HWND w = e->Handle();
    SetModifiers(0);
    PostMessageW(w, EM_SETSEL, 0, 0);
    PostMessageW(w, WM_KEYDOWN, VK_DELETE, 1);
    PostMessageW(w, WM_KEYUP, VK_DELETE, 0xC0000001);
    PostMessageW(w, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(w, WM_KEYUP, VK_RETURN, 0xC0000001);
  };
  box->OnChange = [&](TObject*, const String& text) { typed = text; };
  Main->ViewToolbar->View()->SetSelected(viewer);
  viewer->DoExecute();
  box->OnBeginEdit = nullptr;
  box->OnChange = nullptr;
  Idle();

  ASSERT_TRUE(began);
  EXPECT_EQ(typed, L"6");
  EXPECT_EQ(Bytes(edit), "ABCDEFGH");
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_FALSE(edit->Modified());
  // The edited text is the one taken.
  EXPECT_EQ(edit->BytesPerRow(), 6);
}

}  // namespace
