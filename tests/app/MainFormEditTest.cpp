// The real main window's editing paths: a key typed in a toolbar box stays
// in the box, inserting over a selection undone in one step, a fill refused
// by another writer of the file, and Esc in the sector size asked for a disk
// image.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "MainFormFixture.h"
#include "app/FillSelection.h"
#include "app/InsertBytes.h"
#include "app/MainFormMenu.h"
#include "app/SectorSize.h"
#include "gui/FileNameBox.h"
#include "themes/TBExtItems.h"
#include "themes/TBTToolbar.h"

namespace {

using namespace mainformtest;

// The focus into the control, then its text replaced, as if typed.
void TypeText(TWinControl* c, const String& text) {
  c->SetFocus();
  SetWindowTextW(c->Handle(), text.c_str());
}

void ClickButton(TButton* b) { PostMessageW(b->Handle(), BM_CLICK, 0, 0); }

std::string FileBytes(const String& name) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
  std::string b(4096, '\0');
  DWORD n = 0;
  ReadFile(h, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
  CloseHandle(h);
  b.resize(n);
  return b;
}

// ----- A document window's questions reach the main window ----------------

// Yes at the close of a changed document saves it as the File menu's Save
// does: the file holds the edit and the window goes.
TEST_F(MainWindow, YesAtTheCloseOfAChangedDocumentWritesItsFile) {
  TXmHexEdit* edit = StartOn(L"close.bin", "ABCD");
  ASSERT_NE(edit, nullptr);
  const String file = Folder + L"close.bin";
  TFormHexView* view = Main->DocumentWindows().at(0);
  edit->SetSelStart(0);
  SetFocus(edit->Handle());
  for (WORD key : {'4', '2'}) PostKey(edit->Handle(), key);
  ASSERT_TRUE(WaitFor([&] { return edit->Modified(); }, 5000));
  bool destroyed = false;
  view->OnDestroy = [&](TObject*) { destroyed = true; };
  TScript script;
  script.Then([] {
    HWND box = FindThreadDialog();
    if (box) PostMessageW(box, WM_COMMAND, IDYES, 0);
    return box != nullptr;
  });
  view->Close();
  EXPECT_TRUE(WaitFor([&] { return destroyed; }, 5000));
  ASSERT_FALSE(script.TimedOut());
  EXPECT_TRUE(Main->DocumentWindows().empty());
  EXPECT_EQ(FileBytes(file), "BBCD");
}

// The document's context menu is the main window's, with the edit commands:
// "Select all" by its accelerator selects the whole document.
TEST_F(MainWindow, TheDocumentsContextMenuRunsTheEditCommands) {
  TXmHexEdit* edit = StartOn(L"menu.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  edit->SetSelStart(2);
  edit->SetSelLength(0);
  SetFocus(edit->Handle());
  Idle();
  bool shown = false;
  TScript script;
  script.Then([&] {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
          wchar_t cls[64] = {};
          GetClassNameW(w, cls, 64);
          if (IsWindowVisible(w) && String(cls).rfind(L"TTBTPopupWindow", 0) == 0) *reinterpret_cast<bool*>(found) = true;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    if (shown) PostMessageW(Main->Handle(), WM_KEYDOWN, 'A', 1);
    return shown;
  });
  const HWND handle = edit->Handle();
  SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(-1));
  ASSERT_FALSE(script.TimedOut());
  EXPECT_TRUE(shown);
  Idle();
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 8);
}


TEST_F(MainWindow, DelInTheBytesPerRowBoxEditsOnlyTheBoxText) {
  TXmHexEdit* edit = StartOn(L"box.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  // A Del reaching the document would delete without asking.
  Main->Settings.DocumentWindows.Answers.AllowStreamResize = mrOk;
  edit->SetBytesPerRow(16);
  edit->SetSelStart(2);
  edit->SetSelLength(3);
  edit->SetFocus();
  Idle();
  ASSERT_EQ(Main->Toolbars().TBTComboBoxBytesPerRow->Text(), L"16");

  TTBTComboBoxItem* box = Main->Toolbars().TBTComboBoxBytesPerRow;
  auto* viewer = dynamic_cast<TTBEditItemViewer*>(Main->Toolbars().ViewToolbar->View()->Find(box));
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
  Main->Toolbars().ViewToolbar->View()->SetSelected(viewer);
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

// ----- Insert bytes over a selection, undone in one step ------------------

TEST_F(MainWindow, InsertingTwoBytesOverAFourByteSelectionIsUndoneInOneStep) {
  TXmHexEdit* edit = StartOn(L"insert.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  Main->Settings.DocumentWindows.Answers.AllowStreamResize = mrOk;
  edit->SetSelStart(2);
  edit->SetSelLength(4);
  ASSERT_TRUE(IdleUntil([&] { return Main->Action(TCommand::EditInsertBytes1)->Enabled(); }, edit));

  TFormInsertBytes* f = GetFormInsertBytes();
  TScript script;
  script.Then([&] { return f->Showing(); }).Do([&] {
    f->RadioButtonHexValues->SetChecked(true);
    TypeText(f->EditHexValues, L"AB");
    TypeText(f->NumEditByteCount, L"2");
    ClickButton(f->ButtonOK);
  });
  Main->RunCommand(TCommand::EditInsertBytes1);
  ASSERT_FALSE(script.TimedOut());
  Idle();
  EXPECT_EQ(Bytes(edit), "AB\xAB\xABGH");
  EXPECT_EQ(edit->DataSize(), 6);

  // The closed dialog gives the focus back late.
  ASSERT_TRUE(IdleUntil([&] { return Main->Action(TCommand::EditUndo1)->Enabled(); }, edit));
  Main->RunCommand(TCommand::EditUndo1);
  Idle();
  EXPECT_EQ(Bytes(edit), "ABCDEFGH");
  EXPECT_EQ(edit->DataSize(), 8);
  EXPECT_FALSE(edit->CanUndo());
  EXPECT_FALSE(edit->Modified());
}

// ----- Redo through the main window's commands ---------------------------

// Each edit the way the program makes it (typed keys, the Edit commands, the
// fill dialog, a replace-all bracket), with undo, redo and a save between
// them: the bytes, Modified, and which of Undo and Redo are enabled.
TEST_F(MainWindow, RedoTakesTheDocumentForwardAgainUntilTheNextChange) {
  TXmHexEdit* edit = StartOn(L"redo.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  const String file = Folder + L"redo.bin";
  Main->Settings.DocumentWindows.Answers.AllowStreamResize = mrOk;
  auto select = [&](int64_t start, int64_t length) {
    edit->SetSelStart(start);
    edit->SetSelLength(length);
  };
  auto type = [&](int64_t at, const char* digits) {
    select(at, 0);
    SetFocus(edit->Handle());
    for (const char* d = digits; *d; ++d) PostKey(edit->Handle(), static_cast<WORD>(*d));
  };
  // Every command of the steps is enabled where it runs; one that is not
  // would do nothing.
  auto command = [&](TCommand c) {
    EXPECT_TRUE(IdleUntil([&] { return Main->Action(c)->Enabled(); }, edit)) << static_cast<int>(c);
    Main->RunCommand(c);
  };
  auto fill = [&](int64_t start, int64_t length) {
    select(start, length);
    TFormFillSelection* f = GetFormFillSelection();
    TScript script;
    script.Then([&] { return f->Showing(); }).Do([&] {
      f->RadioButtonHexValues->SetChecked(true);
      TypeText(f->EditHexValues, L"AA");
      ClickButton(f->ButtonOK);
    });
    command(TCommand::EditFillSelection1);
    EXPECT_FALSE(script.TimedOut());
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string bytes;
    bool modified, undo, redo;  // Modified; Undo and Redo enabled
  };
  const Step steps[] = {
      {"type 7A at 0", [&] { type(0, "7A"); }, "zBCDEFGH", true, true, false},
      {"insert 79 at the end",
       [&] {
         edit->SetInsertMode(true);
         type(8, "79");
         edit->SetInsertMode(false);
       },
       "zBCDEFGHy", true, true, false},
      {"delete two bytes",
       [&] {
         select(1, 2);
         command(TCommand::EditDelete1);
       },
       "zDEFGHy", true, true, false},
      {"paste a copied byte",
       [&] {
         select(0, 1);
         command(TCommand::EditCopy1);
         select(3, 0);
         command(TCommand::EditPasteInsert1);
       },
       "zDEzFGHy", true, true, false},
      {"fill two bytes", [&] { fill(4, 2); }, "zDEz\xAA\xAAHy", true, true, false},
      {"replace all z by Q",
       [&] {
         ASSERT_TRUE(edit->BeginReplace(1, 1));
         edit->WriteBytes(0, 1, "Q", 1);
         edit->WriteBytes(3, 1, "Q", 1);
         edit->EndReplace();
       },
       "QDEQ\xAA\xAAHy", true, true, false},
      {"undo the replace-all", [&] { command(TCommand::EditUndo1); }, "zDEz\xAA\xAAHy", true, true, true},
      {"undo the fill", [&] { command(TCommand::EditUndo1); }, "zDEzFGHy", true, true, true},
      {"redo the fill", [&] { command(TCommand::EditRedo1); }, "zDEz\xAA\xAAHy", true, true, true},
      {"redo the replace-all", [&] { command(TCommand::EditRedo1); }, "QDEQ\xAA\xAAHy", true, true, false},
      {"undo twice",
       [&] {
         command(TCommand::EditUndo1);
         command(TCommand::EditUndo1);
       },
       "zDEzFGHy", true, true, true},
      {"save", [&] { command(TCommand::FileSave1); }, "zDEzFGHy", false, false, false},
      // One digit, one step: the high nibble of "z" (7A) becomes 4.
      {"type 4 at 0", [&] { type(0, "4"); }, "JDEzFGHy", true, true, false},
      {"undo to the saved state", [&] { command(TCommand::EditUndo1); }, "zDEzFGHy", false, false, true},
      {"redo past it", [&] { command(TCommand::EditRedo1); }, "JDEzFGHy", true, true, false},
      {"undo, then delete a byte",
       [&] {
         command(TCommand::EditUndo1);
         select(0, 1);
         command(TCommand::EditDelete1);
       },
       "DEzFGHy", true, true, false},
      {"undo the deletion", [&] { command(TCommand::EditUndo1); }, "zDEzFGHy", false, false, true},
  };
  for (const Step& s : steps) {
    s.act();
    // Both depend on the focus, which a closed dialog gives back late.
    IdleUntil(
        [&] {
          return Main->Action(TCommand::EditUndo1)->Enabled() == s.undo &&
                 Main->Action(TCommand::EditRedo1)->Enabled() == s.redo;
        },
        edit);
    EXPECT_EQ(Bytes(edit), s.bytes) << s.what;
    EXPECT_EQ(edit->Modified(), s.modified) << s.what;
    EXPECT_EQ(Main->Action(TCommand::EditUndo1)->Enabled(), s.undo) << s.what;
    EXPECT_EQ(Main->Action(TCommand::EditRedo1)->Enabled(), s.redo) << s.what;
  }
  EXPECT_EQ(FileBytes(file), "zDEzFGHy");
  // The context menu of the document offers Redo right after Undo.
  ASSERT_GE(DocumentMenuCommands.size(), 2u);
  EXPECT_EQ(DocumentMenuCommands[0], TCommand::EditUndo1);
  EXPECT_EQ(DocumentMenuCommands[1], TCommand::EditRedo1);
}

// ----- A fill refused by another writer of the file -----------------------

TEST_F(MainWindow, AFillRefusedByAnotherWriterTellsOnceAndTheFileStaysUsable) {
  TXmHexEdit* edit = StartOn(L"fill.bin", std::string(16, '\0'));
  ASSERT_NE(edit, nullptr);
  const String file = Folder + L"fill.bin";
  edit->SetSelStart(8);
  edit->SetSelLength(8);
  edit->SetFocus();
  Idle();

  HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  TFormFillSelection* f = GetFormFillSelection();
  f->ButtonZeroBytesClick();
  std::vector<String> boxes;
  bool stayed = false;
  int quietTicks = 0;
  TScript script;
  auto answerBox = [&] {
    HWND box = FindThreadDialog();
    if (!box) return false;
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    boxes.push_back(text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  };
  script.Then([&] { return f->Showing(); })
      .Do([&] {
        f->RadioButtonHexValues->SetChecked(true);
        TypeText(f->EditHexValues, L"AA");
        ClickButton(f->ButtonOK);
      })
      .Then(answerBox)
      // A while for a second box to show, which it must not.
      .Then([&] {
        answerBox();
        return ++quietTicks > 30;
      })
      .Do([&] { stayed = f->Showing(); })
      .Do([&] { ClickButton(f->ButtonCancel); });
  Main->RunCommand(TCommand::EditFillSelection1);
  ASSERT_FALSE(script.TimedOut());
  Idle();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Bytes(edit), std::string(16, '\0'));
  EXPECT_FALSE(edit->Modified());
  EXPECT_EQ(edit->DataStream()->LockCount(), 0);

  // Once the other writer is gone, an edit and a save work.
  CloseHandle(writer);
  edit->SetSelStart(0);
  edit->SetSelLength(0);
  SetFocus(edit->Handle());
  PostKey(edit->Handle(), '7');
  Idle();
  ASSERT_TRUE(edit->Modified());
  Main->RunCommand(TCommand::FileSave1);
  Idle();
  EXPECT_FALSE(edit->Modified());
  const std::string disk = FileBytes(file);
  ASSERT_FALSE(disk.empty());
  EXPECT_EQ(static_cast<uint8_t>(disk[0]), 0x70);
  EXPECT_EQ(disk.substr(1), std::string(disk.size() - 1, '\0'));
}

// ----- The sector size asked when a disk image is opened ------------------

// Chooses the file in the open dialog of this thread once it shows.
std::function<bool()> ChooseInFileDialog(const String& file) {
  return [file] {
    HWND dlg = FindThreadDialog();
    if (!dlg) return false;
    HWND edit = guitest::FileNameBox(dlg);
    if (!edit) return false;
    SetWindowTextW(edit, file.c_str());
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    return true;
  };
}

TEST_F(MainWindow, EscapeInTheSectorSizeDialogOpensNoDiskImage) {
  Start();
  const String image = Folder + L"disk.img";
  WriteFileBytes(image, std::string(4096, 'd'));
  struct TCase {
    bool escape;     // Esc, or OK
    bool posted;     // the image's opening is queued to the window
    size_t documents;
  };
  for (const TCase& c : {TCase{true, false, 0}, TCase{false, true, 1}}) {
    SCOPED_TRACE(c.escape ? "Esc" : "OK");
    TFormSectorSize* f = nullptr;
    TScript script;
    script.Then(ChooseInFileDialog(image))
        .Then([&] {
          f = GetFormSectorSize();
          return f->Showing();
        })
        .Do([&] {
          if (c.escape) {
            PostMessageW(f->ComboBoxSectorSize->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(f->ComboBoxSectorSize->Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
          } else {
            ClickButton(f->ButtonOK);
          }
        });
    Main->RunCommand(TCommand::ExtrasOpenDiskImage1);
    ASSERT_FALSE(script.TimedOut());
    // Nothing has pumped the queue since the dialogs closed.
    MSG msg;
    EXPECT_EQ(PeekMessageW(&msg, Main->Handle(), WM_KOV_OPENDISKIMAGE, WM_KOV_OPENDISKIMAGE, PM_NOREMOVE) != 0,
              c.posted);
    Idle();
    EXPECT_EQ(Main->DocumentWindows().size(), c.documents);
  }
}

}  // namespace

// Save is enabled while the document is modified, whatever way it got
// there: a write, its undo back to the state as opened, its redo.
TEST_F(MainWindow, SaveFollowsTheDocumentsModifiedStateThroughUndoAndRedo) {
  TXmHexEdit* edit = StartOn(L"save.bin", "ABCDEFGH");
  ASSERT_NE(edit, nullptr);
  TDocument* document = Main->FrontDocumentWindow()->Document;
  edit->SetSelStart(2);
  edit->SetSelLength(2);
  edit->SetFocus();
  Idle();
  EXPECT_FALSE(Main->Action(TCommand::FileSave1)->Enabled());
  edit->SetSelText(L"xy");
  ASSERT_TRUE(document->Modified());
  EXPECT_TRUE(IdleUntil([&] { return Main->Action(TCommand::FileSave1)->Enabled(); }, edit));
  Main->RunCommand(TCommand::EditUndo1);
  ASSERT_FALSE(document->Modified());
  EXPECT_TRUE(IdleUntil([&] { return !Main->Action(TCommand::FileSave1)->Enabled(); }, edit));
  Main->RunCommand(TCommand::EditRedo1);
  ASSERT_TRUE(document->Modified());
  EXPECT_TRUE(IdleUntil([&] { return Main->Action(TCommand::FileSave1)->Enabled(); }, edit));
}
