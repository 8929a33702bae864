// The open-disk dialog over a scripted machine: the tree of disks, the
// read-only box forced and given back, sorting by size, the header's
// settings and mouse, OK on a root node, and the rights messages. Run with
// --show to look at it.
#include <gtest/gtest.h>

#include <functional>

#include "app/OpenDisk.h"
#include "foundation/XmDropFiles.h"
#include "foundation/XmSizeGrip.h"
#include "data/FakeDeviceMachine.h"
#include "gui/GuiTestUtil.h"
#include "gui/ScreenCopy.h"
#include "ProgramTreeHeader.h"

using namespace guitest;

namespace {

// Two hard disks (the second refuses writing), an optical drive that
// refuses reading; C: on the first disk, D: on both.
void Script(TFakeMachine& m) {
  m.AddHardDisk(0, int64_t(1) << 40, "Samsung ", "SSD 850");
  m.AddHardDisk(1, int64_t(1) << 41, "WDC ", "WD10EZEX");
  m.AddCdRom(0, int64_t(1) << 32);
  m.AddVolume(L'C', L"c", {{0, int64_t(1) << 30}});
  m.AddVolume(L'D', L"d", {{0, 1048576}, {1, int64_t(1) << 35}});
  m.Root(L'D').Label = L"Data";
  m.Device(L"\\\\.\\PhysicalDrive1").WriteOpenError = devio::ErrorAccessDenied;
  m.Device(L"\\\\.\\CdRom0").ReadOpenError = devio::ErrorAccessDenied;
}

struct OpenDiskDialog : ::testing::Test {
  TFakeMachine M;
  TFormDiskOpen* Form = nullptr;
  std::vector<String> Messages;
  bool Admin = false;

  void SetUp() override {
    Script(M);
    Form = new TFormDiskOpen(Application, &M);
    Form->RunsAsAdministrator = [this] { return Admin; };
    Form->ShowRightsMessage = [this](const String& text) { Messages.push_back(text); };
    Form->Fill(true);
    Form->Show();
    Settle();
  }
  void TearDown() override { delete Form; }

  TLazyStringTreeCore& Tree() { return Form->DiskTreeView->Tree(); }
  // The captions under a root node, in the tree's order.
  std::vector<String> Children(PLazyNode root) {
    std::vector<String> names;
    for (PLazyNode n = Tree().GetFirstChild(root); n; n = Tree().GetNextSibling(n))
      names.push_back(Form->DiskOf(n)->Caption);
    return names;
  }
  PLazyNode NodeOf(const String& caption) {
    for (PLazyNode root : {Form->LogicalRoot(), Form->PhysicalRoot()})
      for (PLazyNode n = Tree().GetFirstChild(root); n; n = Tree().GetNextSibling(n))
        if (Form->DiskOf(n)->Caption == caption) return n;
    return nullptr;
  }
  void Focus(const String& caption) {
    PLazyNode n = caption.empty() ? Form->PhysicalRoot() : NodeOf(caption);
    ASSERT_NE(n, nullptr) << StringToUtf8(caption);
    Form->DiskTreeView->SetFocusedNode(n);
    Settle();
  }
  void HeaderClick(int column) {
    TLTHeaderHitInfo hit;
    hit.Column = column;
    Form->DiskTreeView->OnHeaderClick(&Form->DiskTreeView->Header(), hit);
  }
};

TEST_F(OpenDiskDialog, ListsLogicalAndPhysicalDisksUnderTheirRoots) {
  EXPECT_EQ(Form->Caption(), L"Open disk");
  EXPECT_EQ(Form->DiskTreeView->Text(Form->LogicalRoot(), 0), L"Logical disks");
  EXPECT_EQ(Form->DiskTreeView->Text(Form->PhysicalRoot(), 0), L"Physical disks");
  EXPECT_EQ(Children(Form->LogicalRoot()), (std::vector<String>{L"Untitled (C:)", L"Data (D:)"}));
  EXPECT_EQ(Children(Form->PhysicalRoot()), (std::vector<String>{L"Hard disk 1", L"Hard disk 2", L"Optical disc 1"}));
  PLazyNode d = NodeOf(L"Data (D:)");
  EXPECT_EQ(Form->DiskTreeView->Text(d, 3), L"Hard disk 1, Hard disk 2");
  EXPECT_EQ(Form->DiskTreeView->Text(NodeOf(L"Hard disk 2"), 2), L"2.00 TiB");
  // Fully expanded: the disks are rows one can see.
  EXPECT_TRUE(Tree().GetFullyVisible(d));
  EXPECT_EQ(Tree().VisibleCount(), 7u);
  EXPECT_TRUE(Form->CheckBoxReadOnly->Checked());
  EXPECT_TRUE(Form->CheckBoxReadOnly->Enabled());
}

TEST_F(OpenDiskDialog, DiskRowsTrackTheMouseAndACellHoldingATabIsNotSpanned) {
  TLazyStringTree* view = Form->DiskTreeView;
  EXPECT_TRUE(view->TreeOptions().AutoOptions().Contains(toAutoSpanColumns));
  EXPECT_TRUE(view->TreeOptions().PaintOptions().Contains(toHotTrack));
  EXPECT_TRUE(view->TreeOptions().PaintOptions().Contains(toUseExplorerTheme));
  // A group row's "Size" cell holds a tab, so it is not empty: a press there
  // stays in it.
  int64_t left = 0, right = 0;
  view->Header().Columns().GetColumnBounds(2, left, right);
  const TTreeRect row = Tree().GetDisplayRect(Form->PhysicalRoot(), ColumnNone, false);
  THitInfo hit;
  view->GetHitTestInfoAt((left + right) / 2, (row.Top + row.Bottom) / 2, true, hit);
  EXPECT_EQ(hit.HitNode, Form->PhysicalRoot());
  EXPECT_EQ(hit.HitColumn, 2);
  // A disk row keeps its own cells.
  const TTreeRect disk = Tree().GetDisplayRect(NodeOf(L"Hard disk 1"), ColumnNone, false);
  view->GetHitTestInfoAt((left + right) / 2, (disk.Top + disk.Bottom) / 2, true, hit);
  EXPECT_EQ(hit.HitColumn, 2);
  // Moving over a disk makes it the hot row.
  SendMessageW(view->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((left + right) / 2, (disk.Top + disk.Bottom) / 2));
  EXPECT_EQ(Tree().CurrentHotNode(), NodeOf(L"Hard disk 1"));
}

// The header as the form has it, and what its options do there: a click
// on a column sorts, a press moved along the header drags the column to
// another place, and the button under the mouse is hot.
TEST_F(OpenDiskDialog, TheHeaderSortsOnAClickDragsColumnsAndShowsTheButtonUnderTheMouseHot) {
  TLazyStringTree* view = Form->DiskTreeView;
  TLTHeader& h = view->Header();
  programtree::ExpectFormHeader(*view, 20);
  EXPECT_EQ(h.SortColumn(), dcName);
  int64_t left = 0, right = 0;
  h.Columns().GetColumnBounds(dcSize, left, right);
  const int size = static_cast<int>(left + right) / 2;
  programtree::HeaderMouse(*view, size, {});
  EXPECT_EQ(h.SortColumn(), dcSize);
  EXPECT_EQ(h.SortDirection(), sdDescending);
  EXPECT_EQ(Children(Form->PhysicalRoot()), (std::vector<String>{L"Hard disk 2", L"Hard disk 1", L"Optical disc 1"}));
  // "Name" dropped on the right half of "Type": a drag, not a click.
  h.Columns().GetColumnBounds(dcType, left, right);
  programtree::HeaderMouse(*view, 40, {80, static_cast<int>(right) - 10});
  EXPECT_EQ(h.Columns().PositionToIndex(), (std::vector<TColumnIndex>{dcType, dcName, dcSize, dcHardware}));
  EXPECT_EQ(h.SortColumn(), dcSize);
  SaveScreenshot(Form->Handle(), L"OpenDiskColumnDragged");
  programtree::ExpectHotUnderTheMouse(*view, dcHardware, L"OpenDiskHeaderHot");
}

TEST_F(OpenDiskDialog, ReadOnlyIsForcedByADiskWithoutWriteAccessAndTheChoiceComesBack) {
  Focus(L"Hard disk 1");
  Form->CheckBoxReadOnly->SetChecked(false);
  Focus(L"Untitled (C:)");  // the user's own choice is taken here
  EXPECT_FALSE(Form->CheckBoxReadOnly->Checked());
  Focus(L"Hard disk 2");
  EXPECT_TRUE(Form->CheckBoxReadOnly->Checked());
  EXPECT_FALSE(Form->CheckBoxReadOnly->Enabled());
  Focus(L"Hard disk 1");
  EXPECT_FALSE(Form->CheckBoxReadOnly->Checked());
  EXPECT_TRUE(Form->CheckBoxReadOnly->Enabled());
  // A new showing starts from the default, whatever the last disk was.
  Focus(L"Hard disk 2");
  Form->Fill(false);
  EXPECT_FALSE(Form->CheckBoxReadOnly->Checked());
  EXPECT_TRUE(Form->CheckBoxReadOnly->Enabled());
}

TEST_F(OpenDiskDialog, SizeSortsTheLargestFirstThenReverses) {
  HeaderClick(2);
  EXPECT_EQ(Children(Form->PhysicalRoot()), (std::vector<String>{L"Hard disk 2", L"Hard disk 1", L"Optical disc 1"}));
  EXPECT_EQ(Children(Form->LogicalRoot()), (std::vector<String>{L"Data (D:)", L"Untitled (C:)"}));
  HeaderClick(2);
  EXPECT_EQ(Children(Form->PhysicalRoot()), (std::vector<String>{L"Optical disc 1", L"Hard disk 1", L"Hard disk 2"}));
  // Names by drive letter, descending on the second click.
  HeaderClick(0);
  EXPECT_EQ(Children(Form->LogicalRoot()), (std::vector<String>{L"Untitled (C:)", L"Data (D:)"}));
  HeaderClick(0);
  EXPECT_EQ(Children(Form->LogicalRoot()), (std::vector<String>{L"Data (D:)", L"Untitled (C:)"}));
}

TEST_F(OpenDiskDialog, OkChoosesADiskDoesNothingOnARootAndExplainsARefusedDisk) {
  Focus(L"");
  Form->ButtonOKClick();
  EXPECT_EQ(Form->ModalResult(), mrNone);
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Form->SelectedDiskPath.empty());

  Focus(L"Optical disc 1");
  Form->ButtonOKClick();
  Admin = true;
  Form->ButtonOKClick();
  EXPECT_EQ(Form->ModalResult(), mrNone);
  EXPECT_EQ(Messages, (std::vector<String>{
                          L"Insufficient rights for opening this disk. Run Kov as administrator and try again.",
                          L"Insufficient rights for opening this disk, even as administrator."}));
  EXPECT_TRUE(Form->SelectedDiskPath.empty());

  Focus(L"Hard disk 2");
  Form->ButtonOKClick();
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Form->SelectedDiskPath, L"\\\\.\\PhysicalDrive1");
  EXPECT_EQ(Form->SelectedDisk()->Caption, L"Hard disk 2");
}

TEST_F(OpenDiskDialog, ColumnZeroShowsTheDiskTypesPictureAndEmptyCellsHoldATab) {
  ASSERT_EQ(Form->DiskTreeView->Images(), Form->DiskTypeImages);
  EXPECT_EQ(Form->DiskTypeImages->Count(), dtRemovable + 1);
  auto image = [&](PLazyNode n, TColumnIndex column, TLTImageKind kind = ikNormal) {
    int index = -1;
    bool ghosted = false;
    Form->DiskTreeView->OnGetImageIndex(Form->DiskTreeView, n, kind, column, ghosted, index);
    return index;
  };
  auto text = [&](PLazyNode n, TColumnIndex column) {
    String s;
    Tree().OnGetText(&Tree(), n, column, TVSTTextType::ttNormal, s);
    return s;
  };
  const std::pair<const wchar_t*, TDiskType> disks[] = {
      {L"Hard disk 1", dtHardDisk}, {L"Hard disk 2", dtHardDisk}, {L"Optical disc 1", dtOptical}};
  for (auto [caption, type] : disks) {
    PLazyNode n = NodeOf(caption);
    ASSERT_NE(n, nullptr) << StringToUtf8(caption);
    EXPECT_EQ(image(n, 0), type) << StringToUtf8(caption);
    EXPECT_EQ(image(n, 0, ikSelected), type) << StringToUtf8(caption);
    EXPECT_EQ(image(n, 1), -1);
    EXPECT_EQ(image(n, 0, ikState), -1);
  }
  for (PLazyNode root : {Form->LogicalRoot(), Form->PhysicalRoot()}) {
    EXPECT_EQ(image(root, 0), -1);
    for (TColumnIndex c = 1; c < 4; ++c) EXPECT_EQ(text(root, c), L"\t") << c;
  }
  EXPECT_EQ(text(NodeOf(L"Hard disk 1"), 1), DiskTypeToText(dtHardDisk));
  // The tab is drawn as nothing; other texts as usual.
  for (auto [cell, drawn] : {std::pair<const wchar_t*, bool>{L"\t", false}, {L"Hard disk", true}}) {
    bool defaultDraw = true;
    Tree().OnDrawText(&Tree(), nullptr, Form->PhysicalRoot(), 1, cell, TTreeRect{}, defaultDraw);
    EXPECT_EQ(defaultDraw, drawn) << StringToUtf8(cell);
  }
}

TEST_F(OpenDiskDialog, ItHasASizeGripAndCannotBeMadeSmallerThanItWasMade) {
  ASSERT_NE(Form->SizeGrip, nullptr);
  EXPECT_EQ(Form->SizeGrip->Parent(), Form);
  EXPECT_TRUE(IsWindowVisible(Form->SizeGrip->Handle()));
  const RECT made = Form->DesignBounds();
  SetWindowPos(Form->Handle(), nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  RECT now{};
  GetWindowRect(Form->Handle(), &now);
  EXPECT_EQ(now.right - now.left, made.right - made.left);
  EXPECT_EQ(now.bottom - now.top, made.bottom - made.top);
  // Larger is allowed.
  SetWindowPos(Form->Handle(), nullptr, 0, 0, made.right - made.left + 50, made.bottom - made.top + 40,
               SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  GetWindowRect(Form->Handle(), &now);
  EXPECT_EQ(now.right - now.left, made.right - made.left + 50);
}

TEST(CloneDiskDialog, HasItsFileDialogDropTargetsAndSizeGripsButNoBehaviour) {
  auto* form = new TFormCloneOrRestoreDisk(Application);
  EXPECT_NE(form->OpenDialog1, nullptr);
  EXPECT_EQ(form->DropFilesSource->Target(), form->ComboBoxSource);
  EXPECT_EQ(form->DropFilesTarget->Target(), form->ComboBoxTarget);
  EXPECT_FALSE(form->DropFilesSource->OnDropFiles);
  EXPECT_FALSE(form->DropFilesTarget->OnDropFiles);
  EXPECT_EQ(form->SizeGrip1->Parent(), form);
  EXPECT_EQ(form->SizeGrip2->Parent(), form);
  EXPECT_FALSE(form->ButtonBrowseSource->OnClick);
  EXPECT_FALSE(form->ButtonBrowseTarget->OnClick);
  delete form;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--show") {
      // Leaves the dialog on the screen for a look.
      TFakeMachine m;
      Script(m);
      auto* form = new TFormDiskOpen(Application, &m);
      form->Fill(true);
      form->Show();
      form->DiskTreeView->SetFocusedNode(form->DiskTreeView->Tree().GetFirstChild(form->PhysicalRoot()));
      form->DiskTreeView->SetSelected(form->DiskTreeView->FocusedNode(), true);
      PumpMessagesUntil([form] { return !IsWindowVisible(form->Handle()); }, 600000);
      return 0;
    }
  return RUN_ALL_TESTS();
}
