// The "Structure" panel in the program's real main window: the caret's
// field followed in the tree, the panel following the active document, the
// opened rows kept across a re-parse after an edit, the coloured ranges on
// and off in the hex view's pixels, the recent descriptions across a
// restart, the panel's width, a struct's text form as its value, and a
// failure found inside a row shown before it.
#include <map>
#include <vector>

#include "MainFormFixture.h"
#include "app/StructurePanel.h"
#include "app/StructurePanelWidth.h"
#include "themes/TBTDkPanels.h"
#include "toolbar/TBItem.h"
#include "tree/LazyTreesWindow.h"

namespace {

using namespace mainformtest;

// Records of a tag byte and a 32-bit value after a magic and a count; the
// document's name ends in ".rec".
const char* const kRecDescription =
    "meta:\n"
    "  id: rec\n"
    "  file-extension: rec\n"
    "  endian: le\n"
    "seq:\n"
    "  - id: magic\n"
    "    contents: \"REC1\"\n"
    "  - id: count\n"
    "    type: u2\n"
    "  - id: items\n"
    "    type: item\n"
    "    repeat: expr\n"
    "    repeat-expr: count\n"
    "types:\n"
    "  item:\n"
    "    seq:\n"
    "      - id: tag\n"
    "        type: u1\n"
    "      - id: value\n"
    "        type: u4\n";

// magic 0-3, count 4-5, items from 6 in records of 5 bytes (tag, value).
std::string RecBytes(int count) {
  std::string b = "REC1";
  b += static_cast<char>(count);
  b += '\0';
  for (int i = 0; i < count; ++i) b += std::string{static_cast<char>(0x10 + i), static_cast<char>(i), 0, 0, 0};
  return b;
}

class StructurePanel : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    Formats = Folder + L"formats";
    CreateDirectoryW(Formats.c_str(), nullptr);
    WriteFileBytes(Formats + L"\\rec.ksy", kRecDescription);
  }
  void TearDown() override {
    MainWindow::TearDown();
    DeleteFileW((Formats + L"\\rec.ksy").c_str());
    for (const String& name : added_) DeleteFileW(name.c_str());
    RemoveDirectoryW(Formats.c_str());
  }
  // Another description beside rec.ksy, for this test alone.
  void AddDescription(const wchar_t* fileName, const char* text) {
    added_.push_back(Formats + L"\\" + fileName);
    WriteFileBytes(added_.back(), text);
  }
  TStructureView* View() { return Main->Panels().StructureView; }
  TLazyStringTree* Tree() { return View()->Tree; }
  // Analyse > Datastructure with the test's formats folder alone, in a
  // window wide enough for a whole row of the hex view beside the panel.
  void ShowPanel(int windowWidth = 1400) {
    Main->SetBounds(0, 0, windowWidth, 800);
    View()->FormatFolders = {Formats};
    Main->RunCommand(TCommand::AnalyseDataStructure1);
    Settle();
  }
  // "items/[1]/value": the names from the root row down.
  String PathOf(PLazyNode node) {
    String path;
    for (; node && node != Tree()->Tree().RootNode(); node = node->Parent)
      path = Tree()->Text(node, 0) + (path.empty() ? L"" : L"/" + path);
    return path;
  }
  PLazyNode Find(const String& path) {
    TLazyStringTreeCore& core = Tree()->Tree();
    for (PLazyNode n = core.GetFirstVisible(); n; n = core.GetNextVisible(n))
      if (PathOf(n) == path) return n;
    return nullptr;
  }
  String Column(const String& path, int column) {
    PLazyNode n = Find(path);
    return n ? Tree()->Text(n, column) : L"<none>";
  }
  void Expand(const String& path) {
    PLazyNode n = Find(path);
    ASSERT_NE(n, nullptr) << StringToUtf8(path);
    if (!Tree()->Tree().GetExpanded(n)) Tree()->Tree().ToggleNode(n);
    Settle();
  }
  bool Opened(const String& path) {
    PLazyNode n = Find(path);
    return n && Tree()->Tree().GetExpanded(n);
  }
  String FocusedPath() { return PathOf(Tree()->FocusedNode()); }
  // A document of two records, the panel shown with the second record's
  // value focused.
  void StartOnSecondValue(const wchar_t* name, TXmHexEdit*& edit, PLazyNode& value) {
    edit = StartOn(name, RecBytes(2));
    ASSERT_NE(edit, nullptr);
    ShowPanel();
    ASSERT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
    Expand(L"items");
    Expand(L"items/[1]");
    value = Find(L"items/[1]/value");
    ASSERT_NE(value, nullptr);
    Tree()->SetFocusedNode(value);
  }
  // The window closed as at the program's end (it saves its settings).
  void Quit() {
    for (TFormHexView* view : std::vector<TFormHexView*>(Main->DocumentWindows())) view->Free();
    Settle();
    Main->Free();
    if (Application->MainForm() == Main) Application->SetMainForm(nullptr);
    Main = nullptr;
    Settle();
  }
  // The middle of byte `offset`'s hex digits, from the view's layout.
  static POINT HexPoint(TXmHexEdit* edit, int64_t offset) {
    const auto& l = edit->Layout();
    const int64_t row = offset / edit->BytesPerRow(), column = offset % edit->BytesPerRow();
    return {l.HexColumnX(column, 0) + l.CharWidth, l.RowsTop + static_cast<int>(row - edit->TopRow()) * l.LineHeight +
                                                       l.LineHeight / 2};
  }
  // The colour most of byte `offset`'s two hex digit cells show: the cell's
  // background (the digits' strokes are the fewer pixels).
  static COLORREF Background(TXmHexEdit* edit, TBitmap* shot, int64_t offset) {
    const auto& l = edit->Layout();
    const POINT p = HexPoint(edit, offset);
    std::map<COLORREF, int> counts;
    for (int y = p.y - l.LineHeight / 2; y < p.y - l.LineHeight / 2 + l.LineHeight; ++y)
      for (int x = p.x - l.CharWidth; x < p.x + l.CharWidth; ++x) ++counts[PixelOf(shot, x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
  }

  String Formats;

 private:
  std::vector<String> added_;
};

TEST_F(StructurePanel, MovingTheCaretSelectsTheInnermostFieldUnderIt) {
  TXmHexEdit* edit = StartOn(L"caret.rec", RecBytes(2));
  ASSERT_NE(edit, nullptr);
  ShowPanel();
  ASSERT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
  EXPECT_FALSE(Opened(L"items"));
  // Rows of eight bytes: all of them shown beside both panels.
  edit->SetBytesPerRow(8);
  Settle();
  ASSERT_LE(HexPoint(edit, 15).x + edit->Layout().CharWidth, edit->ClientWidth());
  const struct {
    int64_t Offset;
    const wchar_t* Path;
  } cases[] = {
      {5, L"count"},            {7, L"items/[0]/value"}, {11, L"items/[1]/tag"},
      {15, L"items/[1]/value"}, {0, L"magic"},           {10, L"items/[0]/value"},
  };
  for (const auto& c : cases) {
    const POINT p = HexPoint(edit, c.Offset);
    Click(edit->Handle(), p.x, p.y);
    ASSERT_EQ(edit->CaretOffset(), c.Offset);
    EXPECT_TRUE(WaitFor([&] { return FocusedPath() == c.Path; }))
        << c.Offset << ": " << StringToUtf8(FocusedPath());
    // Only the row is selected: the hex view keeps the caret where it was put.
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_TRUE(Tree()->Selected(Tree()->FocusedNode()));
  }
  // The rows on the way were opened for it.
  EXPECT_TRUE(Opened(L"items"));
  EXPECT_TRUE(Opened(L"items/[0]"));
  EXPECT_TRUE(Opened(L"items/[1]"));
}

// Addresses whose type has a text form (`to-string`); the document's name
// ends in ".net".
const char* const kNetDescription =
    "meta:\n"
    "  id: net\n"
    "  file-extension: net\n"
    "seq:\n"
    "  - {id: first, type: ipv4}\n"
    "  - {id: second, type: ipv4}\n"
    "types:\n"
    "  ipv4:\n"
    "    seq:\n"
    "      - {id: b, type: u1, repeat: expr, repeat-expr: 4}\n"
    "    to-string: b[0].to_s + '.' + b[1].to_s + '.' + b[2].to_s + '.' + b[3].to_s\n";

TEST_F(StructurePanel, AStructsTextFormIsItsRowsValue) {
  AddDescription(L"net.ksy", kNetDescription);
  TXmHexEdit* edit = StartOn(L"hosts.net", std::string("\xC0\xA8\x00\x01\x0A\x00\x00\x02", 8));
  ASSERT_NE(edit, nullptr);
  ShowPanel();
  EXPECT_TRUE(WaitFor([&] { return Column(L"first", 4) == L"192.168.0.1"; })) << StringToUtf8(Column(L"first", 4));
  EXPECT_EQ(Column(L"second", 4), L"10.0.0.2");
  Expand(L"first");
  EXPECT_EQ(Column(L"first/b", 4), L"[4]");
}

// A head byte, and a body of 3 bytes read as u2 items to its end: the
// second item finds one byte.
const char* const kBoxDescription =
    "meta: {id: box, file-extension: box, endian: le}\n"
    "seq:\n"
    "  - {id: head, type: u1}\n"
    "  - {id: body, size: 3, type: body}\n"
    "types:\n"
    "  body:\n"
    "    seq:\n"
    "      - {id: items, type: u2, repeat: eos}\n";

TEST_F(StructurePanel, AFailureFoundInsideARowShownBeforeMarksThatRowFailed) {
  AddDescription(L"box.ksy", kBoxDescription);
  TXmHexEdit* edit = StartOn(L"damaged.box", std::string("\x07\x01\x02\x03", 4));
  ASSERT_NE(edit, nullptr);
  ShowPanel();
  ASSERT_TRUE(WaitFor([&] { return Find(L"body") != nullptr; }));
  EXPECT_EQ(Column(L"body", 4), L"");  // nothing of it read yet
  Expand(L"body");
  Expand(L"body/items");
  EXPECT_NE(Column(L"body/items/[0]", 4).find(L"(513)"), String::npos) << StringToUtf8(Column(L"body/items/[0]", 4));
  EXPECT_NE(Column(L"body", 4).find(L"body.items[1] at offset 3"), String::npos) << StringToUtf8(Column(L"body", 4));
  // What was read well is shown as it was.
  EXPECT_NE(Column(L"head", 4).find(L"(7)"), String::npos) << StringToUtf8(Column(L"head", 4));
}

TEST_F(StructurePanel, ThePanelFollowsTheActiveDocumentAndItsClosing) {
  Start();
  ASSERT_NE(Open(L"two.rec", RecBytes(2)), nullptr);
  ASSERT_NE(Open(L"three.rec", RecBytes(3)), nullptr);
  ASSERT_NE(Open(L"other.bin", "plain bytes"), nullptr);
  ShowPanel();
  // No description fits the active document: said, and no rows.
  EXPECT_TRUE(WaitFor([&] { return View()->ErrorShown() == L"No description fits this document: choose one."; }))
      << StringToUtf8(View()->ErrorShown());
  EXPECT_EQ(Tree()->Tree().RootNode()->ChildCount, 0u);
  EXPECT_EQ(View()->DescriptionBox->ItemIndex(), 0);

  // Each document's own count.
  auto counts = [&](const wchar_t* n) {
    const String v = Column(L"count", 4);
    return v.size() >= 3 && v.compare(v.size() - 3, 3, n) == 0;
  };
  ShowTab(0);
  EXPECT_TRUE(WaitFor([&] { return counts(L"(2)"); })) << StringToUtf8(Column(L"count", 4));
  EXPECT_TRUE(View()->ErrorShown().empty());
  EXPECT_EQ(View()->DescriptionBox->ItemIndex(), 1);
  ShowTab(1);
  EXPECT_TRUE(WaitFor([&] { return counts(L"(3)"); })) << StringToUtf8(Column(L"count", 4));
  Expand(L"items");
  EXPECT_NE(Find(L"items/[2]"), nullptr);

  // The active document closed: the panel shows the one activated next and
  // reads nothing of the closed one, and forgets its choice (a document
  // opened later may be given the same address).
  EXPECT_EQ(View()->DocumentsWithAChoice(), 3u);
  TFormHexView* closing = Main->ActiveDocumentWindow();
  Main->RunCommand(TCommand::FileClose1);
  ASSERT_TRUE(WaitFor([&] { return Main->ActiveDocumentWindow() != closing && Main->ActiveDocumentWindow(); }));
  EXPECT_EQ(View()->DocumentsWithAChoice(), 2u);
  const bool plain = Main->ActiveDocumentWindow()->Document->FileName == Folder + L"other.bin";
  EXPECT_TRUE(WaitFor([&] { return plain ? Find(L"items") == nullptr : counts(L"(2)"); }));
  ShowTab(0);
  EXPECT_TRUE(WaitFor([&] { return counts(L"(2)"); }));
  EXPECT_EQ(Find(L"items/[2]"), nullptr);
}

TEST_F(StructurePanel, OpenedRowsAndTheFocusStayAcrossTheReparseAfterAnEdit) {
  TXmHexEdit* edit = nullptr;
  PLazyNode value = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnSecondValue(L"edit.rec", edit, value));
  Settle();
  ASSERT_EQ(edit->SelStart(), 12);
  const String tagBefore = Column(L"items/[1]/tag", 4);

  // The first record's tag written: its row shows the new value once the
  // tree was parsed again, and the rows stay as they were.
  const uint8_t tag = 0x7F;
  ASSERT_TRUE(edit->WriteBytes(6, 1, &tag, 1));
  // Opened rows need their parents open: items/[0] shows only once opened.
  ASSERT_TRUE(WaitFor([&] { return Column(L"items/[0]", 0) == L"[0]" && !Opened(L"items/[0]") && Find(L"items/[0]/tag") == nullptr; }));
  Expand(L"items/[0]");
  EXPECT_TRUE(WaitFor([&] { return Column(L"items/[0]/tag", 4).find(L"127") != String::npos; }))
      << StringToUtf8(Column(L"items/[0]/tag", 4));
  EXPECT_TRUE(Opened(L"items"));
  EXPECT_TRUE(Opened(L"items/[1]"));
  EXPECT_EQ(FocusedPath(), L"items/[1]/value");
  EXPECT_EQ(Column(L"items/[1]/tag", 4), tagBefore);

  // The count written down to one: the second record's path is gone, the
  // rest stays open and nothing points at the rows that went.
  const uint8_t one = 1;
  ASSERT_TRUE(edit->WriteBytes(4, 1, &one, 1));
  EXPECT_TRUE(WaitFor([&] { return Column(L"items", 2) == L"5"; })) << StringToUtf8(Column(L"items", 2));
  EXPECT_EQ(Find(L"items/[1]"), nullptr);
  EXPECT_TRUE(Opened(L"items"));
  EXPECT_TRUE(Opened(L"items/[0]"));
  EXPECT_NE(FocusedPath(), L"items/[1]/value");
  // And back: the record returns, closed.
  const uint8_t two = 2;
  ASSERT_TRUE(edit->WriteBytes(4, 1, &two, 1));
  EXPECT_TRUE(WaitFor([&] { return Find(L"items/[1]") != nullptr; }));
  EXPECT_FALSE(Opened(L"items/[1]"));
}

TEST_F(StructurePanel, AValueEditedInPlaceIsWrittenWithoutFreeingTheRowsUnderTheEditor) {
  TXmHexEdit* edit = nullptr;
  PLazyNode value = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnSecondValue(L"inplace.rec", edit, value));
  Tree()->EditNode(value, 4);
  HWND editor = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    editor = GetFocus();
    return editor && editor != Tree()->Handle() && GetParent(editor) == Tree()->Handle() && IsWindowVisible(editor);
  }));
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1000"));
  SendMessageW(editor, EM_SETMODIFY, TRUE, 0);
  // The editor still works on its row while the value is written: the rows
  // are parsed again only after it is done (a re-parse inside it freed the
  // row it was ending on).
  int freed = 0;
  Tree()->Tree().OnFreeNode = [&](TLazyTreeCore*, PLazyNode) { ++freed; };
  SendKey(editor, VK_RETURN);
  EXPECT_EQ(freed, 0);
  Tree()->Tree().OnFreeNode = nullptr;
  EXPECT_EQ(Bytes(edit).substr(12, 4), std::string("\xE8\x03\x00\x00", 4));
  EXPECT_TRUE(WaitFor([&] { return Column(L"items/[1]/value", 4).find(L"(1000)") != String::npos; }))
      << StringToUtf8(Column(L"items/[1]/value", 4));
  EXPECT_EQ(FocusedPath(), L"items/[1]/value");
  // One undo step gives the old bytes back.
  ASSERT_TRUE(edit->CanUndo());
  edit->Undo();
  Settle();
  EXPECT_EQ(Bytes(edit), RecBytes(2));
}

TEST_F(StructurePanel, TheOpenedRowsFieldsColourTheHexViewWhileColoursAreOn) {
  TXmHexEdit* edit = StartOn(L"colours.rec", RecBytes(2));
  ASSERT_NE(edit, nullptr);
  ShowPanel();
  ASSERT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
  edit->SetBytesPerRow(8);
  Settle();
  ASSERT_LE(HexPoint(edit, 15).x + edit->Layout().CharWidth, edit->ClientWidth());
  // The caret past the last byte, where it paints over no field.
  edit->SetSelStart(edit->DataSize());
  edit->SetFocus();
  Settle();
  const COLORREF plain = ColorToRGB(edit->Color());
  auto backgrounds = [&] {
    auto shot = Paint(edit);
    std::vector<COLORREF> b;
    for (int64_t i = 0; i < 16; ++i) b.push_back(Background(edit, shot.get(), i));
    return b;
  };
  for (COLORREF c : backgrounds()) EXPECT_EQ(c, plain);

  // On: the root's fields, each its own colour over all its bytes.
  SendMessageW(View()->ColoursCheckBox->Handle(), BM_CLICK, 0, 0);
  Settle();
  ASSERT_TRUE(View()->ColoursCheckBox->Checked());
  std::vector<COLORREF> b = backgrounds();
  auto same = [&](int from, int to) {
    for (int i = from + 1; i <= to; ++i)
      if (b[i] != b[from]) return false;
    return true;
  };
  EXPECT_TRUE(same(0, 3));
  EXPECT_TRUE(same(4, 5));
  EXPECT_NE(b[0], plain);
  EXPECT_NE(b[4], plain);
  EXPECT_NE(b[0], b[4]);
  // items is read when opened: until then its end is not known, and its
  // bytes keep the view's colour.
  for (int i = 6; i < 16; ++i) EXPECT_EQ(b[i], plain) << i;

  // items opened: its records over it, one colour each.
  Expand(L"items");
  b = backgrounds();
  EXPECT_TRUE(same(6, 10));
  EXPECT_TRUE(same(11, 15));
  EXPECT_NE(b[6], b[11]);
  EXPECT_NE(b[6], plain);
  EXPECT_NE(b[11], plain);
  // And closed again: the array, read now, in one colour of its own.
  Tree()->Tree().ToggleNode(Find(L"items"));
  Settle();
  b = backgrounds();
  EXPECT_TRUE(same(6, 15));
  EXPECT_NE(b[6], plain);
  EXPECT_NE(b[6], b[0]);
  EXPECT_NE(b[6], b[4]);

  // Off: the view as it was.
  SendMessageW(View()->ColoursCheckBox->Handle(), BM_CLICK, 0, 0);
  Settle();
  EXPECT_FALSE(View()->ColoursCheckBox->Checked());
  for (COLORREF c : backgrounds()) EXPECT_EQ(c, plain);
}

TEST_F(StructurePanel, DescriptionsPickedByHandAreOfferedAfterARestartAndAGoneOneIsDropped) {
  // Two descriptions outside the formats folder, picked by hand.
  const String mine = Folder + L"mine";
  CreateDirectoryW(mine.c_str(), nullptr);
  const String first = mine + L"\\first.ksy", second = mine + L"\\second.ksy";
  WriteFileBytes(first, kRecDescription);
  WriteFileBytes(second, kRecDescription);
  auto offered = [&](const wchar_t* name) {
    TItemStrings& items = View()->DescriptionBox->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items[i].find(name) != String::npos) return true;
    return false;
  };

  ASSERT_NE(StartOn(L"picked.bin", RecBytes(1)), nullptr);
  ShowPanel();
  View()->ChooseDescriptionFile(first);
  View()->ChooseDescriptionFile(second);
  Settle();
  EXPECT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
  EXPECT_EQ(Main->Settings.RecentStructureDescriptions.Items(), (std::vector<String>{second, first}));

  // A restart: both offered, without being picked again.
  Quit();
  ASSERT_NE(StartOn(L"picked.bin", RecBytes(1)), nullptr);
  ShowPanel();
  EXPECT_TRUE(offered(L"first"));
  EXPECT_TRUE(offered(L"second"));
  EXPECT_TRUE(View()->ErrorShown().empty()) << StringToUtf8(View()->ErrorShown());

  // Another restart after one of them went: it is dropped with a notice
  // that names it, the other still offered and usable.
  Quit();
  DeleteFileW(first.c_str());
  ASSERT_NE(StartOn(L"picked.bin", RecBytes(1)), nullptr);
  ShowPanel();
  EXPECT_FALSE(offered(L"first"));
  EXPECT_TRUE(offered(L"second"));
  EXPECT_TRUE(View()->ErrorShown().find(first) != String::npos) << StringToUtf8(View()->ErrorShown());
  EXPECT_EQ(Main->Settings.RecentStructureDescriptions.Items(), std::vector<String>{second});
  for (int i = 0; i < View()->DescriptionBox->Items().Count(); ++i)
    if (View()->DescriptionBox->Items()[i].find(L"second") != String::npos) View()->ChooseDescription(i - 1);
  Settle();
  EXPECT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
  // Chosen: the notice was seen.
  EXPECT_TRUE(View()->ErrorShown().empty()) << StringToUtf8(View()->ErrorShown());

  // Gone while listed: choosing it says why and drops it, nothing crashes.
  DeleteFileW(second.c_str());
  for (int i = 0; i < View()->DescriptionBox->Items().Count(); ++i)
    if (View()->DescriptionBox->Items()[i].find(L"second") != String::npos) View()->ChooseDescription(i - 1);
  Settle();
  EXPECT_TRUE(View()->ErrorShown().find(second) != String::npos) << StringToUtf8(View()->ErrorShown());
  EXPECT_EQ(Main->Settings.RecentStructureDescriptions.Count(), 0);
  EXPECT_EQ(Find(L"items"), nullptr);
  RemoveDirectoryW(mine.c_str());
}

TEST_F(StructurePanel, TheDefaultWidthIsAShareOfTheWindowAndTheUsersWidthIsKept) {
  Start();
  ASSERT_NE(Open(L"width.rec", RecBytes(1)), nullptr);
  ShowPanel(900);
  const int share = StructurePanelDefaultWidth(Main->ClientWidth());
  EXPECT_LT(share, kStructureMaxWidth);
  EXPECT_EQ(Main->Panels().StructurePanel->DockedWidth(), share);
  // All five columns show in the tree at that width.
  TLazyTreeColumns& columns = Tree()->Header().Columns();
  int right = 0;
  for (int i = 0; i < columns.Count(); ++i) {
    EXPECT_GE(columns[i].Width(), 30) << i;
    right += columns[i].Width();
  }
  EXPECT_LE(right, Tree()->ClientWidth());
  EXPECT_GE(right, Tree()->ClientWidth() * 9 / 10);

  // The user sizes it: kept across hiding, showing and a restart.
  int size = 300;
  bool allow = true;
  Main->Panels().StructurePanel->OnDockedResizing(Main->Panels().StructurePanel, false, size, rsEndResizing, allow);
  Main->Panels().StructurePanel->SetDockedWidth(300);
  Main->Panels().StructurePanel->SetVisible(false);
  Main->RunCommand(TCommand::AnalyseDataStructure1);
  Settle();
  EXPECT_EQ(Main->Panels().StructurePanel->DockedWidth(), 300);
  Quit();
  Start();
  ASSERT_NE(Open(L"width.rec", RecBytes(1)), nullptr);
  ShowPanel(1600);
  EXPECT_EQ(Main->Panels().StructurePanel->DockedWidth(), 300);
  EXPECT_EQ(Main->Settings.StructurePanelWidth, 300);
}

}  // namespace

namespace {

// The panels are the window's and their contents the panels part's: a panel
// freed before the window takes its contents and its menu items with it, and
// the part, told of it, neither reads nor frees them again (the guarded heap
// catches either), down to the window's end.
TEST_F(StructurePanel, APanelFreedBeforeTheWindowTakesItsContentsAndThePartLetsGo) {
  Start();
  ASSERT_NE(Open(L"two.rec", RecBytes(2)), nullptr);
  ShowPanel();
  ASSERT_TRUE(WaitFor([&] { return Find(L"items") != nullptr; }));
  // The toolbar menu's items for the panels exist.
  ASSERT_NE(Main->Toolbars().ToolbarsMenu, nullptr);
  Main->Toolbars().ToolbarsMenu->OnPopup(Main->Toolbars().ToolbarsMenu, false);
  const int itemsWithPanels = Main->Toolbars().ToolbarsMenu->Count();

  TMainPanels& panels = Main->Panels();
  delete panels.StructurePanel;
  EXPECT_EQ(panels.StructurePanel, nullptr);
  EXPECT_EQ(panels.StructureView, nullptr);
  delete panels.SpecialEditorsPanel;
  EXPECT_EQ(panels.SpecialEditorsPanel, nullptr);
  EXPECT_EQ(panels.DataInspectorFrame, nullptr);
  EXPECT_EQ(panels.SpecialEditorsPageControl, nullptr);
  // One item each went; the menu opens again over the panel left.
  EXPECT_EQ(Main->Toolbars().ToolbarsMenu->Count(), itemsWithPanels - 3);
  Main->Toolbars().ToolbarsMenu->OnPopup(Main->Toolbars().ToolbarsMenu, false);

  // What reached them now does nothing: a document activated and edited,
  // Analyse > Datastructure, the inspector's size.
  TFormHexView* view = Open(L"three.rec", RecBytes(3));
  ASSERT_NE(view, nullptr);
  view->HexEdit->SetSelStart(1);
  Main->RunCommand(TCommand::AnalyseDataStructure1);
  EXPECT_EQ(Main->DataInspectorMaxTypeSize(), 16);
  Settle();
  Quit();
}

}  // namespace
