// A window that shows every control of the library and of the program's own
// control set. Run with --show [SECONDS] [--hexedit] [--docks] to look at it
// (--hexedit and --docks also open the hex edit form and the docks form, as
// their buttons do); without, its tests check
// that each control is there and paints something.
#include <gtest/gtest.h>

#include "foundation/XmFileDialogs.h"
#include "foundation/XmForms.h"
#include "foundation/XmListView.h"
#include "foundation/XmNumEdit.h"
#include "foundation/XmSmallControls.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/XmHexEdit.h"
#include "rtl/WinClasses.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBGalleryForm.h"

using namespace guitest;

namespace {

// Builds one form holding a sample of each control, then either tests it or runs it as a program.
// TFormGallery creates the controls in three columns and owns them under fixed names, by which the
// tests find them again. Three of its buttons open further forms, each made on first use and kept,
// with a null pointer until then. The tests share a single gallery and drive it through window
// messages, judging the result by painted pixels and by the forms' state. main chooses between the
// test run and the application's own message loop.
String ProgramFile() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return String(path, n);
}

// The hex edit control over a real file, read-only: the gallery's own program.
class TFormHexEdit : public TXmForm {
 public:
  // Opens the file and puts the control into its display state. As with the other forms here,
  // whoever creates one calls AfterConstruction next, and only then Show.
  TFormHexEdit(TComponent* owner, const String& file) : TXmForm(owner) {
    SetName(L"FormHexEdit");
    SetCaption(L"Kov hex edit control: " + file);
    SetBounds(60, 60, 900, 560);
    Edit = new TXmHexEdit(this);
    Edit->SetName(L"HexEdit");
    Edit->SetParent(this);
    Edit->SetAlign(alClient);
    // Windows refuses to open a running program's file for writing but allows reading, so both the
    // stream and the control are set to read. Sharing denies nothing, which leaves the file open
    // to other readers.
    Edit->SetDataStream(new TFileStream(file, fmOpenRead | fmShareDenyNone), eaRead);
    // A little of everything the control draws besides bytes.
    Edit->SetSectorSize(512);
    Edit->SetSectorSeparatorsVisible(true);
    // The bookmark at 0x3C (60) lies just ahead of the selection, which starts at 0x40 (64) and
    // covers 0x20 bytes, so up to 0x5F (95). Neither hides the other, and both fall in the first
    // 512-byte sector.
    Edit->SetBookmarks(1, 0x3C);
    Edit->SetSelStart(0x40);
    Edit->SetSelLength(0x20);
  }
  // Set by the constructor and used from outside: the gallery gives it the focus and the test
  // reads its data through it.
  TXmHexEdit* Edit;
};

class TFormGallery : public TXmForm {
 public:
  // Lays out the columns by hand: x1, x2 and x3 are their left edges, 312 apart, and y runs down
  // the current column and goes back to 8 for the next. Each step of y is the height of the row
  // just placed plus a gap, so a taller control needs a larger step after it. The names given here
  // are the ones the tests look up; renaming a control means changing the lists there too.
  explicit TFormGallery(TComponent* owner) : TXmForm(owner) {
    SetName(L"FormGallery");
    SetCaption(L"Kov controls");
    SetBounds(20, 20, 940, 700);
    int x1 = 8, x2 = 320, x3 = 632, y = 8;

    // Column 1: text and buttons.
    auto* label = Add<TLabel>(L"Label", x1, y, 150, 17);
    label->SetCaption(L"&Plain label");
    auto* xmLabel = Add<TXmLabel>(L"XmLabel", x1 + 160, y, 140, 17);
    xmLabel->SetCaption(L"&Offset (cue label)");
    y += 24;
    auto* button = Add<TButton>(L"Button", x1, y, 90, 25);
    button->SetCaption(L"&Button");
    button->SetDefault(true);
    auto* check = Add<TCheckBox>(L"CheckBox", x1 + 100, y + 4, 100, 17);
    check->SetCaption(L"Check box");
    check->SetChecked(true);
    auto* radio = Add<TRadioButton>(L"RadioButton", x1 + 205, y + 4, 100, 17);
    radio->SetCaption(L"Radio");
    radio->SetChecked(true);
    y += 34;
    auto* rg = Add<TXmRadioGroup>(L"RadioGroup", x1, y, 145, 90);
    rg->SetCaption(L"Byte order");
    rg->Items().SetCommaText(L"Little,Big,Native");
    // The items were filled in place through Items(), so the group is told of the change before
    // one of them is picked.
    rg->ItemsChanged();
    rg->SetItemIndex(0);
    auto* gb = Add<TXmGroupBox>(L"GroupBox", x1 + 155, y, 150, 90);
    gb->SetCaption(L"Group box");
    // Made without Add, which would make the form its parent. The form is still the owner, but the
    // group box is the parent, so the bounds count from the box's corner.
    auto* inner = new TCheckBox(this);
    inner->SetName(L"InnerCheck");
    inner->SetParent(gb);
    inner->SetBounds(10, 24, 120, 17);
    inner->SetCaption(L"Inside");
    y += 100;
    auto* edit = Add<TEdit>(L"Edit", x1, y, 145, 23);
    edit->SetText(L"Edit text");
    auto* num = Add<TXmNumEdit>(L"NumEdit", x1 + 155, y, 150, 23);
    num->SetValueType(vtHex);
    num->SetIntValue(0x7FFF);
    y += 32;
    auto* memo = Add<TMemo>(L"Memo", x1, y, 300, 70);
    memo->ScrollBars = ssVertical;
    memo->SetText(L"Memo line one\r\nMemo line two\r\nMemo line three");
    y += 80;
    auto* combo = Add<TComboBox>(L"ComboBox", x1, y, 145, 23);
    combo->Items().SetCommaText(L"ANSI,OEM,Macintosh,EBCDIC");
    // This text is none of the four items: a combo box with an edit field may show free text. The
    // list-only one beside it can show nothing but an item, so there an index is set instead.
    combo->SetText(L"Drop-down");
    auto* comboList = Add<TComboBox>(L"ComboBoxList", x1 + 155, y, 150, 23);
    comboList->SetStyle(csDropDownList);
    // The quotes keep the two words together as one item, which gives two items in all.
    comboList->Items().SetCommaText(L"\"List only\",Second");
    comboList->SetItemIndex(0);
    y += 32;
    auto* colors = Add<TXmColorBox>(L"ColorBox", x1, y, 145, 23);
    colors->SetSelected(clTeal);
    auto* link = Add<TXmHotLink>(L"HotLink", x1 + 155, y + 4, 150, 17);
    link->SetCaption(L"A hot link");
    link->URL = L"https://example.org/";
    y += 32;
    auto* list = Add<TXmListBox>(L"ListBox", x1, y, 145, 110);
    list->Items().SetCommaText(L"First,Second,Third,Fourth");
    list->SetItemIndex(1);
    list->SetDragDropEnabled(true);
    auto* checks = Add<TXmCheckListBox>(L"CheckListBox", x1 + 155, y, 150, 110);
    checks->Items().SetCommaText(L"Hex,Text,Offsets");
    checks->SetChecked(0, true);
    checks->SetChecked(2, true);

    // Column 2: lists and pages.
    y = 8;
    auto* lv = Add<TXmListView>(L"ListView", x2, y, 300, 150);
    lv->AddColumn(L"Offset", 90);
    lv->AddColumn(L"Value", 90);
    lv->AddColumn(L"Text", 90);
    for (int i = 0; i < 8; ++i) {
      TListItem* it = lv->Items().Add();
      // Eight digits with leading zeros, 00000000 to 00000070, so that sorting this column as text
      // gives the same order as sorting by value.
      it->SetCaption(IntToHex(i * 16, 8));
      // Gives 0, 4, 8, 1, 5, 9, 2, 6 for the eight rows, so this column is visibly out of order
      // while the first one is sorted.
      it->SubItems().Add(IntToStr(i * 37 % 11));
      it->SubItems().Add(String(1, static_cast<wchar_t>(L'a' + i)));
    }
    lv->SetSortColumn(lv->Column(0));
    lv->SetSortDirection(TXmSortDirection::sdAscending);
    y += 160;
    auto* pages = Add<TPageControl>(L"PageControl", x2, y, 300, 130);
    const wchar_t* names[] = {L"General", L"Colours", L"Printing"};
    for (const wchar_t* n : names) {
      // The sheets and their labels get no name, so no test can look them up; only the page
      // control itself is checked.
      auto* sheet = new TTabSheet(this);
      sheet->SetCaption(n);
      sheet->SetPageControl(pages);
      auto* l = new TLabel(this);
      l->SetParent(sheet);
      l->SetBounds(10, 10, 200, 17);
      l->SetCaption(String(L"Page: ") + n);
    }
    y += 140;
    auto* tabs = Add<TXmTabControl>(L"TabControl", x2, y, 300, 80);
    tabs->Tabs().SetCommaText(L"Doc1.bin,Doc2.bin,\"Disk 0\"");
    tabs->SetTabIndex(0);
    y += 90;
    auto* panel = Add<TXmPanel>(L"Panel", x2, y, 300, 40);
    panel->SetCaption(L"Panel");
    y += 50;
    auto* progress = Add<TProgressBar>(L"ProgressBar", x2, y, 300, 18);
    progress->SetMax(100);
    progress->SetPosition(60);
    y += 28;
    auto* rich = Add<TXmRichEdit>(L"RichEdit", x2, y, 300, 80);
    rich->SetText(L"Rich edit with a link: https://example.org/");

    // Column 3: image, splitter, status bar.
    y = 8;
    auto* imagePanel = Add<TPanel>(L"ImagePanel", x3, y, 280, 140);
    imagePanel->BevelOuter = bvLowered;
    auto* image = new TImage(this);
    image->SetName(L"Image");
    image->SetParent(imagePanel);
    image->SetBounds(10, 10, 64, 64);
    // Drawn straight into the bitmap's rows, so the size has to be set first.
    TBitmap* pic = image->Picture();
    pic->SetSize(64, 64);
    for (int yy = 0; yy < 64; ++yy)
      for (int xx = 0; xx < 64; ++xx) {
        // Four bytes to a pixel, in the order blue, green, red; the fourth is left as it is. Blue
        // grows with x and green with y, at most 63 * 4 = 252, which still fits a byte. The pixel
        // at (10, 20) thus becomes RGB(160, 80, 40), the value a test below expects: changing
        // these formulas means changing it there.
        uint8_t* p = pic->ScanLine(yy) + xx * 4;
        p[0] = static_cast<uint8_t>(xx * 4);
        p[1] = static_cast<uint8_t>(yy * 4);
        p[2] = 160;
      }
    // Despite its name this panel sits at the right. The splitter has the same alignment and comes
    // to lie along the panel's left edge, so dragging it left widens the panel.
    auto* left = new TPanel(this);
    left->SetName(L"SplitLeft");
    left->SetParent(imagePanel);
    left->SetAlign(alRight);
    left->SetWidth(100);
    left->SetCaption(L"Sized");
    auto* splitter = new TSplitter(this);
    splitter->SetName(L"Splitter");
    splitter->SetParent(imagePanel);
    splitter->SetAlign(alRight);
    splitter->SetColor(clGray);
    splitter->SetWidth(4);
    y += 150;
    auto* group = Add<TGroupBox>(L"PlainGroupBox", x3, y, 280, 60);
    group->SetCaption(L"Library group box");
    y += 70;
    auto* bar = new TXmStatusBar(this);
    bar->SetName(L"StatusBar");
    bar->SetParent(this);
    bar->AddPanel(200, L"Offset: 0x00000000");
    bar->AddPanel(120, L"Overwrite");
    bar->AddPanel(100, L"ANSI");
    auto* grip = new TXmSizeGrip(this);
    grip->SetName(L"SizeGrip");
    grip->SetParent(this);
    grip->SetVisible(false);  // the status bar has its own grip
    auto* hexButton = Add<TButton>(L"HexEditButton", x3, y, 160, 25);
    hexButton->SetCaption(L"&Hex edit form...");
    // The handler captures only the form, which owns the button, so the captured pointer is good
    // for as long as the button can be clicked.
    hexButton->OnClick = [this](TObject*) { ShowHexEditForm(); };
    auto* menusButton = Add<TButton>(L"MenusButton", x3, y + 32, 160, 25);
    menusButton->SetCaption(L"&Menus and toolbars...");
    menusButton->OnClick = [this](TObject*) { ShowMenusForm(); };
    auto* docksButton = Add<TButton>(L"DocksButton", x3, y + 64, 160, 25);
    docksButton->SetCaption(L"&Docks and toolbars...");
    docksButton->OnClick = [this](TObject*) { ShowDocksForm(); };
    // Group boxes reading right to left and disabled.
    auto* rtl = Add<TXmGroupBox>(L"GroupBoxRightToLeft", x3, y + 100, 135, 50);
    rtl->SetCaption(L"Right to left");
    rtl->SetBiDiMode(bdRightToLeft);
    auto* disabled = Add<TXmGroupBox>(L"GroupBoxDisabled", x3 + 145, y + 100, 135, 50);
    disabled->SetCaption(L"Disabled");
    disabled->SetEnabled(false);
  }

  // Opens (once) and shows a form laid out like the main window: docks,
  // menu bar, toolbars, a tool window and a floating toolbar.
  tbtest::TFormDocks* ShowDocksForm() {
    // The pointer is set once and not cleared again, so this relies on a closed form staying
    // alive, merely hidden, for the next Show.
    if (!docksForm_) {
      docksForm_ = new tbtest::TFormDocks(this);
      docksForm_->AfterConstruction();
    }
    docksForm_->Show();
    return docksForm_;
  }
  // Null until ShowDocksForm has run once; a test uses this to see that the click had its effect.
  tbtest::TFormDocks* DocksForm() const { return docksForm_; }

  // Opens (once) and shows the menus and toolbars of the toolbar framework.
  tbtest::TFormMenusToolbars* ShowMenusForm() {
    if (!menusForm_) {
      menusForm_ = new tbtest::TFormMenusToolbars(this);
      menusForm_->AfterConstruction();
    }
    menusForm_->Show();
    return menusForm_;
  }
  tbtest::TFormMenusToolbars* MenusForm() const { return menusForm_; }

  // Opens (once) and shows the form with the hex edit control.
  void ShowHexEditForm() {
    if (!hexEditForm_) {
      auto* form = new TFormHexEdit(this, ProgramFile());
      form->AfterConstruction();
      hexEditForm_ = form;
    }
    hexEditForm_->Show();
    // Show comes first, so that the form is visible by the time its control takes the focus.
    hexEditForm_->Edit->SetFocus();
  }
  TFormHexEdit* HexEditForm() const { return hexEditForm_; }

  // Makes a control that is owned by the form and lies directly on it. The owner is what lets
  // FindComponent find it by name; the parent is what the bounds are measured from. T needs a
  // constructor that takes just the owner.
  template <class T>
  T* Add(const wchar_t* name, int x, int y, int w, int h) {
    auto* c = new T(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetBounds(x, y, w, h);
    return c;
  }

 private:
  TFormHexEdit* hexEditForm_ = nullptr;
  tbtest::TFormMenusToolbars* menusForm_ = nullptr;
  tbtest::TFormDocks* docksForm_ = nullptr;
};

// One gallery serves all the tests of the suite, since building it is the larger part of the work.
// What a test changes therefore stays for those after it: the dragged splitter keeps its place and
// opened forms stay open. Tests should compare with a value read beforehand, not with the layout's
// original numbers.
struct GalleryFixture : ::testing::Test {
  static TFormGallery* Gallery;
  static void SetUpTestSuite() {
    Gallery = new TFormGallery(Application);
    Gallery->AfterConstruction();
    Gallery->Show();
    Settle();
  }
  static void TearDownTestSuite() {
    delete Gallery;
    Gallery = nullptr;
  }
};
TFormGallery* GalleryFixture::Gallery = nullptr;

}  // namespace

TEST_F(GalleryFixture, EveryControlIsShownAndPaintsSomething) {
  // Controls with a window of their own, which can be painted one at a time. The size grip is
  // missing because it is hidden on purpose.
  const wchar_t* windowed[] = {L"Button", L"CheckBox", L"RadioButton", L"RadioGroup", L"GroupBox", L"Edit",
                               L"NumEdit", L"Memo", L"ComboBox", L"ComboBoxList", L"ColorBox", L"ListBox",
                               L"CheckListBox", L"ListView", L"PageControl", L"TabControl", L"Panel",
                               L"ProgressBar", L"RichEdit", L"ImagePanel", L"PlainGroupBox", L"StatusBar",
                               L"HexEditButton", L"GroupBoxRightToLeft", L"GroupBoxDisabled"};
  for (const wchar_t* name : windowed) {
    auto* c = dynamic_cast<TWinControl*>(Gallery->FindComponent(name));
    ASSERT_NE(c, nullptr) << StringToUtf8(name);
    EXPECT_TRUE(IsWindowVisible(c->Handle())) << StringToUtf8(name);
    auto bmp = Paint(c);
    // Something other than one flat colour: text, frames, items.
    COLORREF first = PixelOf(bmp.get(), 0, 0);
    // The corner pixel stands for the background, and the pixels that differ from it are counted.
    // A control that painted nothing, or one flat colour, gives 0 and fails.
    int differing = bmp->Width() * bmp->Height() - CountColor(bmp.get(), {0, 0, bmp->Width(), bmp->Height()}, first);
    EXPECT_GT(differing, 10) << StringToUtf8(name);
  }
  // These have no window of their own, so they are looked for inside the painting of the whole
  // gallery.
  const wchar_t* graphic[] = {L"Label", L"XmLabel", L"HotLink", L"Image", L"Splitter"};
  auto whole = Paint(Gallery);
  for (const wchar_t* name : graphic) {
    auto* c = dynamic_cast<TControl*>(Gallery->FindComponent(name));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Visible());
    // The image and the splitter lie on ImagePanel, so their bounds are not in the form's
    // coordinates and would pick out the wrong part of the painting. The next test looks at both.
    if (c->Parent() != Gallery) continue;
    RECT r = c->BoundsRect();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    int area = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_GT(area - CountColor(whole.get(), r, face), 5) << StringToUtf8(name);
  }
}

TEST_F(GalleryFixture, TheImageShowsItsPictureAndTheSplitterSizesItsNeighbour) {
  auto* panel = dynamic_cast<TWinControl*>(Gallery->FindComponent(L"ImagePanel"));
  auto bmp = Paint(panel);
  auto* image = dynamic_cast<TControl*>(Gallery->FindComponent(L"Image"));
  // The picture's pixel (10, 20): blue 10 * 4 = 40, green 20 * 4 = 80, red fixed at 160. The panel
  // was painted, so the image's own position is added.
  EXPECT_EQ(PixelOf(bmp.get(), image->Left() + 10, image->Top() + 20), RGB(160, 80, 40));
  auto* sized = dynamic_cast<TControl*>(Gallery->FindComponent(L"SplitLeft"));
  auto* splitter = dynamic_cast<TControl*>(Gallery->FindComponent(L"Splitter"));
  EXPECT_EQ(splitter->Left() + splitter->Width(), sized->Left());
  int before = sized->Width();
  POINT at{splitter->Left() + 1, splitter->Top() + 10};
  // The splitter has no window, so the mouse messages go to the panel, in the panel's coordinates.
  HWND h = panel->Handle();
  POINT screen = at;
  ClientToScreen(h, &screen);
  // The real pointer is moved along with the messages, so the drag looks the same to code that
  // asks for the cursor and to code that reads the message.
  SetCursorPos(screen.x, screen.y);
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SetCursorPos(screen.x - 20, screen.y);
  SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x - 20, at.y));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(at.x - 20, at.y));
  // The drag went 20 to the left, and the panel is right-aligned, so its left edge follows and it
  // grows by 20.
  EXPECT_EQ(sized->Width(), before + 20);
}

TEST_F(GalleryFixture, TheHexEditButtonOpensTheControlOverTheProgramFile) {
  auto* button = dynamic_cast<TButton*>(Gallery->FindComponent(L"HexEditButton"));
  ASSERT_NE(button, nullptr);
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  Settle();
  TFormHexEdit* form = Gallery->HexEditForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  TXmHexEdit* edit = form->Edit;
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(GetFileAttributesExW(ProgramFile().c_str(), GetFileExInfoStandard, &info));
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // A high half of 1 with a low half of 0 gives 4294967296.
  EXPECT_EQ(edit->DataSize(), (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  EXPECT_TRUE(edit->ReadOnly());
  uint8_t head[2] = {};
  // The control reads through the stream as well, so its position is set and not assumed. A
  // Windows program file starts with the letters checked below.
  edit->DataStream()->SetPosition(0);
  edit->DataStream()->ReadBuffer(head, 2);
  EXPECT_EQ(head[0], 'M');
  EXPECT_EQ(head[1], 'Z');
  // Rows of digits fill the view: far more than a frame of other colours.
  auto bmp = Paint(edit);
  // Leaves out whatever is drawn above the first row, so that only the rows count.
  const RECT rows{0, edit->Layout().RowsTop, bmp->Width(), bmp->Height()};
  const int area = (rows.right - rows.left) * (rows.bottom - rows.top);
  // The bottom right pixel stands for the background, and more than a twentieth of the area has to
  // differ: with 400000 pixels, more than 20000.
  EXPECT_GT(area - CountColor(bmp.get(), rows, PixelOf(bmp.get(), bmp->Width() - 1, bmp->Height() - 1)), area / 20);
  // Clicking again shows the same form instead of opening the file twice.
  const int owned = Gallery->ComponentCount();
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  Settle();
  EXPECT_EQ(Gallery->HexEditForm(), form);
  EXPECT_EQ(Gallery->ComponentCount(), owned);
}

TEST_F(GalleryFixture, TheMenusButtonOpensMenusAndToolbars) {
  auto* button = dynamic_cast<TButton*>(Gallery->FindComponent(L"MenusButton"));
  ASSERT_NE(button, nullptr);
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  Settle();
  tbtest::TFormMenusToolbars* form = Gallery->MenusForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  // Every bar shows its items, the menu bar across the form.
  for (tbtest::TTestToolbar* bar : {form->MenuBar, form->Toolbar, form->Vertical}) {
    int shown = 0;
    // Show() counts as 0 or 1, so the sum is the number of visible items; at least four are wanted
    // on each bar.
    for (int i = 0; i < bar->View->ViewerCount(); ++i) shown += bar->View->Viewers(i)->Show();
    EXPECT_GT(shown, 3) << StringToUtf8(bar->Name());
    auto bmp = Paint(bar);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    int area = bmp->Width() * bmp->Height();
    EXPECT_GT(area - CountColor(bmp.get(), {0, 0, bmp->Width(), bmp->Height()}, face), 20) << StringToUtf8(bar->Name());
  }
  EXPECT_EQ(form->MenuBar->Width(), form->ClientWidth());
  EXPECT_EQ(form->Panel->PopupMenu(), form->ContextMenu);
  // The menu chain opens three levels deep and closes again.
  form->ShowMenuChain();
  int levels = 0;
  // Steps from each view to the one opened from it until there is none. The menu bar's own view is
  // not counted, so 3 means three open menus, one from the other.
  for (TTBView* v = form->MenuBar->View; v->OpenViewerView(); v = v->OpenViewerView()) ++levels;
  EXPECT_EQ(levels, 3);
  form->CloseMenus();
  EXPECT_EQ(form->MenuBar->View->OpenViewerView(), nullptr);
}

TEST_F(GalleryFixture, TheDocksButtonOpensDocksAndToolbars) {
  auto* button = dynamic_cast<TButton*>(Gallery->FindComponent(L"DocksButton"));
  ASSERT_NE(button, nullptr);
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  Settle();
  tbtest::TFormDocks* form = Gallery->DocksForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(form->MenuBar->Width(), form->TopDock->ClientWidth());
  EXPECT_GT(form->TopDock->Height(), 0);
  EXPECT_EQ(form->RightDock->Width(), form->Tools->Width());
  // Stops the test here if the toolbar is docked, since the next line goes through the window it
  // floats in.
  ASSERT_TRUE(form->Palette->Floating());
  EXPECT_TRUE(IsWindowVisible(form->Palette->FloatingWindowParent()->Handle()));
}

// With --show this returns from inside the loop and no test runs. Only words after --show are
// taken as the gallery's options.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--show") {
      auto* g = new TFormGallery(Application);
      Application->SetMainForm(g);
      g->AfterConstruction();
      int seconds = 0;
      bool hexEdit = false, docks = false;
      std::string menus;  // --menus, --menus-chain, --menus-long, --menus-context
      // Any word that is not one of the options is taken as the number of seconds, and the last
      // one counts. Text that is no number gives 0, which means no time limit. The --menus options
      // are told by their beginning, and the exact word is compared later.
      for (int j = i + 1; j < argc; ++j) {
        if (std::string(argv[j]) == "--hexedit")
          hexEdit = true;
        else if (std::string(argv[j]) == "--docks")
          docks = true;
        else if (std::string(argv[j]).rfind("--menus", 0) == 0)
          menus = argv[j];
        else
          seconds = std::atoi(argv[j]);
      }
      TTimer openMenus(nullptr);
      openMenus.SetEnabled(!menus.empty());
      openMenus.SetInterval(100);
      openMenus.OnTimer = [&openMenus, &menus, g](TObject*) {
        // A timer fires again and again, so it is switched off before anything is opened: a menu
        // or form that handles messages while it opens would otherwise let the next tick in. The
        // captured locals stay valid because Run, below, returns before they go out of scope.
        openMenus.SetEnabled(false);
        tbtest::TFormMenusToolbars* f = g->ShowMenusForm();
        if (menus == "--menus-chain") f->ShowMenuChain();
        if (menus == "--menus-long") f->ShowLongMenu();
        if (menus == "--menus-context") f->ShowContextMenu();
      };
      // Opened from the running loop, as the button does, so that it comes
      // up over the gallery.
      TTimer open(nullptr);
      open.SetEnabled(hexEdit);
      open.SetInterval(100);
      open.OnTimer = [&open, g](TObject*) {
        open.SetEnabled(false);
        g->ShowHexEditForm();
      };
      TTimer openDocks(nullptr);
      openDocks.SetEnabled(docks);
      openDocks.SetInterval(100);
      openDocks.OnTimer = [&openDocks, g](TObject*) {
        openDocks.SetEnabled(false);
        g->ShowDocksForm();
      };
      TTimer quit(nullptr);
      // For --show 5 the program ends after 5000 milliseconds. Without a number the timer gets no
      // handler, and the gallery runs until it is closed.
      if (seconds > 0) {
        quit.SetInterval(seconds * 1000);
        quit.OnTimer = [](TObject*) { Application->Terminate(); };
      }
      return Application->Run();
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  // Reached only without --show; the test library has by then taken its own options out of the
  // arguments.
  return RUN_ALL_TESTS();
}
