/*
 * Exercises the dialogs and small controls through their visible effects: pixels painted, focus,
 * tab index, text returned and events raised. Tests of controls build them on a form of their own,
 * then drive them with direct calls or window messages sent synchronously, so results can be read
 * on the next line. Tests that open a dialog block inside Execute, so a timer started beforehand
 * finds the dialog window, operates it and closes it. Helpers in the unnamed namespaces supply
 * what the tests compare or feed in: a reference picture, a drop block, shell links and a
 * registered file type. Tests that touch the disk or the registry put things back themselves
 * before they end.
 */
#include <gtest/gtest.h>

#include <richedit.h>
#include <shlobj.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "foundation/XmFileDialogs.h"
#include "foundation/XmSmallControls.h"
#include "foundation/XmSystem.h"
#include "gui/FileNameBox.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

TEST(FileDialogs, TheOptionsButtonIsAddedOnlyWhenVisibleAndItsClickIsHandled) {
  // COM must be running before CoCreateInstance, and both interfaces are released inside the loop,
  // so nothing outlives the CoUninitialize at the end.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct Case {
    bool Visible;
    const wchar_t* Label;
  };
  // The first case has an empty label: visibility alone decides whether the control is added, not
  // whether there is a text for it.
  for (Case c : {Case{true, L""}, Case{true, L"Export options..."}, Case{false, L""}}) {
    IFileDialog* fd = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                           reinterpret_cast<void**>(&fd))));
    TXmSaveDialog d(nullptr);
    d.OptionsButtonVisible = c.Visible;
    d.OptionsButtonLabel = c.Label;
    d.CustomizeFileDialog(fd);
    IFileDialogCustomize* fdc = nullptr;
    ASSERT_TRUE(SUCCEEDED(fd->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&fdc))));
    CDCONTROLSTATEF state{};
    // The dialog is never shown. Asking for the state of a control ID that was not added fails, so
    // success by itself proves that the button is there; the state value is not looked at.
    HRESULT hr = fdc->GetControlState(kOptionsButtonId, &state);
    EXPECT_EQ(SUCCEEDED(hr), c.Visible) << c.Label;
    int clicks = 0;
    d.OnOptionsButtonClick = [&](TObject* s) {
      EXPECT_EQ(s, &d);
      ++clicks;
    };
    // The event methods are called directly, in the invisible case too, so the click handler has
    // to run whatever the visibility. An unknown ID and the other events answer E_NOTIMPL and must
    // leave the count at one.
    EXPECT_EQ(d.OnButtonClicked(fdc, kOptionsButtonId), S_OK);
    EXPECT_EQ(d.OnButtonClicked(fdc, 1234), E_NOTIMPL);
    EXPECT_EQ(d.OnItemSelected(fdc, kOptionsButtonId, 0), E_NOTIMPL);
    EXPECT_EQ(d.OnCheckButtonToggled(fdc, kOptionsButtonId, TRUE), E_NOTIMPL);
    EXPECT_EQ(d.OnControlActivating(fdc, kOptionsButtonId), E_NOTIMPL);
    EXPECT_EQ(clicks, 1);
    fdc->Release();
    fd->Release();
  }
  CoUninitialize();
}

TEST(ColorBox, ItemsAreTwoPixelsTallerThanTheFontUnlessAutoSizeIsOff) {
  TTestForm<> f;
  auto* box = new TXmColorBox(f.get());
  box->SetParent(f.get());
  box->Font()->SetSize(9);
  EXPECT_EQ(box->ItemHeight(), FontTextHeight(box->Font()) + 2);
  // From here the height belongs to the caller: the font change to 14 points would move it if the
  // automatic rule still ran, but 30 has to stay.
  box->SetAutoSize(false);
  box->SetItemHeight(30);
  box->Font()->SetSize(14);
  EXPECT_EQ(box->ItemHeight(), 30);
  box->SetSelected(clRed);
  EXPECT_EQ(box->Selected(), clRed);
}

namespace {

// Pixels of two pictures of the same size that differ.
int DifferentPixels(TBitmap* a, TBitmap* b) {
  int n = 0;
  // The loops run over the first picture's size, so the second must be at least as large.
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) ++n;
  return n;
}

// A group box on a parent of its own colour, which it shows through.
struct TGroupScene {
  TTestForm<> Form;
  TPanel* Parent;
  TXmGroupBox* Box;
  static constexpr TColor kParentColor = static_cast<TColor>(RGB(0x30, 0x60, 0x90));
  TGroupScene() {
    Form->SetClientSize(400, 300);
    Parent = new TPanel(Form.get());
    Parent->SetParent(Form.get());
    Parent->SetBounds(0, 0, 400, 300);
    // With this style bit the panel could take its background from the form under a visual style;
    // without it the panel fills itself with its own colour, which the pixel checks rely on.
    Parent->ControlStyle &= ~csParentBackground;
    Parent->SetColor(kParentColor);
    Parent->BevelOuter = bvNone;
    Box = new TXmGroupBox(Form.get());
    Box->SetParent(Parent);
    Box->SetBounds(20, 20, 220, 110);
    Box->Font()->SetName(L"Arial");
    // A negative height gives the character height in pixels rather than the cell height, so the
    // caption does not depend on a point size.
    Box->Font()->SetHeight(-17);
    Form->Show();
  }
};

// The themed group box as the system draws it: the parent's background,
// the theme's group frame from half the caption's height down, broken by
// the caption and a gap of 2 pixels on both sides of it.
std::unique_ptr<TBitmap> ThemedGroupBox(TXmGroupBox* box, TColor background) {
  auto bmp = std::make_unique<TBitmap>(box->ClientWidth(), box->ClientHeight(), pf32bit);
  HDC dc = bmp->Canvas()->Handle();
  bmp->Canvas()->Brush()->SetColor(background);
  bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  HTHEME theme = OpenThemeData(box->Handle(), L"BUTTON");
  const int state = box->Enabled() ? GBS_NORMAL : GBS_DISABLED;
  const bool rtl = box->BiDiMode() == bdRightToLeft;
  const UINT flags = DT_SINGLELINE | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
  // The theme functions measure and draw with the font selected in the DC unless the theme names
  // one, so the box's font has to be in place before the extent is taken.
  HGDIOBJ oldFont = SelectObject(dc, box->Font()->Handle());
  const String caption = box->Caption();
  // An empty caption is measured as "0", because the frame still starts half a text line down even
  // when there is no text to draw.
  RECT extent{};
  GetThemeTextExtent(theme, dc, BP_GROUPBOX, state, caption.empty() ? L"0" : caption.c_str(), -1,
                     flags | DT_CALCRECT, nullptr, &extent);
  const int w = extent.right - extent.left, width = box->ClientWidth();
  // Left to right: the caption at 7 pixels, 1 pixel up; right to left at
  // the mirrored place.
  RECT text = rtl ? RECT{width - 7 - w - 2, extent.top - 1, width - 7 - 2, extent.bottom - 1}
                  : RECT{7 + 2, extent.top - 1, 7 + 2 + w, extent.bottom - 1};
  // For a caption 50 pixels wide in a box 220 wide, the text runs from 9 to 59 and the gap from 7
  // to 61. Right to left the text runs from 161 to 211 and the gap from 159 to 213, the exact
  // mirror image.
  RECT gap = rtl ? RECT{text.left - 2, text.top, text.right + 2, text.bottom}
                 : RECT{text.left - 2, text.top, text.right + 2, text.bottom};
  RECT frame{0, (extent.bottom - extent.top) / 2, width, box->ClientHeight()};
  const int saved = SaveDC(dc);
  // Cutting the gap out of the clip region leaves the background showing there while the frame is
  // drawn. The text lies inside that same gap, so the clip must be restored before the caption is
  // drawn or nothing of it would appear.
  if (!caption.empty()) ExcludeClipRect(dc, gap.left, gap.top, gap.right, gap.bottom);
  DrawThemeBackground(theme, dc, BP_GROUPBOX, state, &frame, nullptr);
  RestoreDC(dc, saved);
  SetBkMode(dc, TRANSPARENT);
  if (!caption.empty()) DrawThemeText(theme, dc, BP_GROUPBOX, state, caption.c_str(), -1, flags, 0, &text);
  // The box's font is taken out of the DC again before the bitmap is handed to the caller, which
  // owns it.
  SelectObject(dc, oldFont);
  CloseThemeData(theme);
  return bmp;
}

}  // namespace

TEST(XmGroupBox, ThemedItShowsItsParentAndTheSystemsGroupFrame) {
  // Without an active style there is no theme to draw the reference picture with, so the
  // comparison would mean nothing.
  if (!IsAppThemed() || !IsThemeActive()) GTEST_SKIP() << "no visual style is active";
  TGroupScene scene;
  TXmGroupBox* box = scene.Box;
  struct Case {
    const wchar_t* Caption;
    bool Enabled;
    TBiDiMode Mode;
  };
  const Case cases[] = {{L"Passes", true, bdLeftToRight},
                        {L"Passes", false, bdLeftToRight},
                        {L"", true, bdLeftToRight},
                        {L"Passes", true, bdRightToLeft}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << StringToUtf8(c.Caption) << " " << c.Enabled << " " << static_cast<int>(c.Mode));
    box->SetCaption(c.Caption);
    box->SetEnabled(c.Enabled);
    box->SetBiDiMode(c.Mode);
    // The expected picture is computed after the caption, enabled state and reading order are set,
    // since it reads all three back from the box.
    auto shot = Paint(box);
    auto expected = ThemedGroupBox(box, TGroupScene::kParentColor);
    EXPECT_EQ(DifferentPixels(shot.get(), expected.get()), 0);
    // Inside the frame it is the parent's colour, not its own.
    EXPECT_EQ(PixelOf(shot.get(), box->ClientWidth() / 2, box->ClientHeight() / 2),
              ColorToRGB(TGroupScene::kParentColor));
  }
}

TEST(XmGroupBox, ClassicItDrawsTheFrameInTheSystemColoursAndBreaksItForTheCaption) {
  TGroupScene scene;
  TXmGroupBox* box = scene.Box;
  // No visual style for this window; a new reading order makes the window
  // again, which takes its own theme away, so it is set after each.
  auto classic = [box] { SetWindowTheme(box->Handle(), L" ", L" "); };
  classic();
  box->SetColor(static_cast<TColor>(RGB(0xE0, 0xD0, 0xC0)));
  const COLORREF own = RGB(0xE0, 0xD0, 0xC0), shadow = ColorToRGB(clBtnShadow),
                 highlight = ColorToRGB(clBtnHighlight), frameColour = ColorToRGB(clWindowFrame);
  // The frame's top line lies at half the text height, so the probes below use top for the
  // horizontal edge and top + 20 for a place well down the left side.
  const int h = FontTextHeight(box->Font()), top = h / 2, w = box->ClientWidth();
  box->SetCaption(L"Passes");
  const SIZE text = TextExtentIn(box->Font(), L"Passes");
  auto shot = Paint(box);
  // A sunken double frame: shadow outside, highlight inside.
  EXPECT_EQ(PixelOf(shot.get(), 0, top + 20), shadow);
  EXPECT_EQ(PixelOf(shot.get(), 1, top + 20), highlight);
  // This probe sits 30 pixels in from the right, far from the left-aligned caption, so it meets
  // the unbroken frame.
  EXPECT_EQ(PixelOf(shot.get(), w - 30, top), shadow);
  EXPECT_EQ(PixelOf(shot.get(), w - 30, top + 1), highlight);
  EXPECT_EQ(PixelOf(shot.get(), w / 2, box->ClientHeight() / 2), own);  // its own colour inside
  // The frame breaks from 7 pixels for the caption with its gaps, then goes on.
  for (int x : {7, 8, 7 + 2 + static_cast<int>(text.cx) + 1}) EXPECT_EQ(PixelOf(shot.get(), x, top), own) << x;
  EXPECT_EQ(PixelOf(shot.get(), 6, top), shadow);
  // With a caption 50 pixels wide the gap covers 7 to 60. The last probe of the loop above is at
  // 60, still in the gap, and this one is at 62, where the frame has resumed.
  EXPECT_EQ(PixelOf(shot.get(), 7 + 2 + text.cx + 2 + 1, top), shadow);
  const COLORREF ink = ColorToRGB(box->Font()->Color());
  // Text edges may be smoothed, so this asks just for some pixels in the exact font colour where
  // the caption belongs, and for none in the right half.
  EXPECT_GT(CountColor(shot.get(), {9, 0, 9 + text.cx, h}, ink), 0);
  EXPECT_EQ(CountColor(shot.get(), {w / 2, 0, w, h}, ink), 0);
  // Right to left the caption is at the mirrored place.
  box->SetBiDiMode(bdRightToLeft);
  classic();
  shot = Paint(box);
  EXPECT_GT(CountColor(shot.get(), {w - 9 - text.cx, 0, w - 9, h}, ink), 0);
  EXPECT_EQ(CountColor(shot.get(), {0, 0, w / 2 - 5, h}, ink), 0);
  // Pixel w - 8 mirrors pixel 7, the first of the gap. Pixel 20, which lay under the caption
  // before, now has to show the frame again.
  EXPECT_EQ(PixelOf(shot.get(), w - 8, top), own);
  EXPECT_EQ(PixelOf(shot.get(), 20, top), shadow);
  // Without 3-D look: one frame in the window-frame colour.
  box->SetBiDiMode(bdLeftToRight);
  classic();
  box->Ctl3D = false;
  box->SetCaption(L"");
  shot = Paint(box);
  EXPECT_EQ(PixelOf(shot.get(), 0, top + 20), frameColour);
  // In the 3-D look this second column held the highlight; here it must already be the inside
  // colour, which proves that the frame is a single line.
  EXPECT_EQ(PixelOf(shot.get(), 1, top + 20), own);
  EXPECT_EQ(PixelOf(shot.get(), 20, top), frameColour);  // unbroken without a caption
  EXPECT_EQ(PixelOf(shot.get(), 20, top - 1), own);
}

TEST(XmLabel, AmpersandsDisappearWhileKeyboardCuesAreHidden) {
  TTestForm<> f;
  auto* l = new TXmLabel(f.get());
  l->SetParent(f.get());
  l->SetCaption(L"&Offset");
  f->Show();
  // The form reports the keyboard-cue state the system would keep.
  bool hidden = true;
  // The old handler is kept so that messages other than the cue query still reach the form.
  auto previous = f->WindowProc;
  f->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_QUERYUISTATE) {
      m.Result = hidden ? UISF_HIDEACCEL : 0;
      return;
    }
    previous(m);
  };
  struct Probe : TXmLabel {
    using TXmLabel::GetLabelText;
  };
  EXPECT_EQ(static_cast<Probe*>(l)->GetLabelText(), L"Offset");
  hidden = false;
  EXPECT_EQ(static_cast<Probe*>(l)->GetLabelText(), L"&Offset");
  // With accelerator handling off an ampersand is ordinary text, so it stays in the caption even
  // though the cues are reported as hidden.
  l->SetShowAccelChar(false);
  hidden = true;
  EXPECT_EQ(static_cast<Probe*>(l)->GetLabelText(), L"&Offset");
  // A change of the cue state reaches the label, which repaints.
  UpdateWindow(f->Handle());
  // The UpdateWindow call before this emptied the pending update region, so whatever is invalid
  // afterwards comes from this message.
  SendMessageW(f->Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  RECT r{};
  EXPECT_TRUE(GetUpdateRect(f->Handle(), &r, FALSE));
  // The replacement refers to locals that are destroyed before the form, because the form is
  // declared first. Messages the form receives while it closes would otherwise run into dead
  // variables.
  f->WindowProc = previous;
}

TEST(XmTabControl, CtrlTabCyclesThroughTheTabs) {
  TTestForm<> f;
  auto* t = new TXmTabControl(f.get());
  t->SetParent(f.get());
  t->Tabs().SetCommaText(L"a,b,c");
  f->Show();
  t->SetFocus();
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  struct Case {
    int From;
    TShiftState Shift;
    int To;
  };
  // The cases cover wrapping forward from the last tab, wrapping backward from the first, and a
  // plain step from 1 to 2.
  for (Case c : {Case{2, ssCtrl, 0}, Case{0, ssCtrl | ssShift, 2}, Case{1, ssCtrl, 2}}) {
    t->SetTabIndex(c.From);
    PostKey(t->Handle(), VK_TAB, c.Shift);
    EXPECT_EQ(t->TabIndex(), c.To) << c.From;
  }
  // Three keys give three events, so the SetTabIndex calls that prepare each case must not raise
  // any.
  EXPECT_EQ(changes, 3);
  t->Tabs().SetCommaText(L"only");
  t->SetTabIndex(0);
  // With a single tab there is no next one to go to, even when wrapping, and the answer is -1.
  EXPECT_EQ(t->FindNextTab(0, true, true), -1);
  int painted = 0;
  t->OnPaint = [&](TObject* s) {
    ++painted;
    static_cast<TXmTabControl*>(s)->Canvas()->TextOut(5, 30, L"x");
  };
  Paint(t);
  EXPECT_GE(painted, 1);
}

// Changing tabs while a control inside has the keyboard hands it to the
// first control of the tab order; a focused tab control keeps it.
TEST(XmTabControl, ChangingTabsFocusesTheFirstControlInside) {
  TTestForm<> f;
  auto* t = new TXmTabControl(f.get());
  t->SetParent(f.get());
  t->SetBounds(8, 8, 300, 200);
  t->Tabs().SetCommaText(L"a,b");
  auto* first = new TEdit(f.get());
  first->SetParent(t);
  first->SetBounds(10, 40, 100, 21);
  auto* second = new TEdit(f.get());
  second->SetParent(t);
  second->SetBounds(10, 70, 100, 21);
  f->Show();
  // Focus starts on the second edit, so finding it on the first one afterwards shows that it was
  // moved and not merely kept.
  second->SetFocus();
  ASSERT_TRUE(second->Focused());
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  t->SelectNextTab(true, true);
  EXPECT_EQ(t->TabIndex(), 1);
  EXPECT_TRUE(first->Focused());
  t->SetFocus();
  // With two tabs this step wraps from 1 back to 0. The focus is on the tab control itself this
  // time and has to stay there.
  t->SelectNextTab(true, true);
  EXPECT_EQ(t->TabIndex(), 0);
  EXPECT_TRUE(t->Focused());
  EXPECT_EQ(changes, 2);
}

TEST(XmPanel, ItsPaintEventDrawsInsteadOfThePanel) {
  TTestForm<> f;
  auto* p = new TXmPanel(f.get());
  p->SetParent(f.get());
  p->SetBounds(8, 8, 120, 60);
  p->SetColor(clWhite);
  EXPECT_TRUE(p->ControlStyle & csNeedsBorderPaint);
  f->Show();
  auto plain = Paint(p);
  EXPECT_EQ(PixelOf(plain.get(), 60, 30), ColorToRGB(clWhite));
  TObject* sender = nullptr;
  p->OnPaint = [&](TObject* s) {
    sender = s;
    p->Canvas()->Brush()->SetStyle(bsClear);  // left so: the panel makes it solid again
    // A separate GDI brush does the fill, because the canvas brush was just made clear and could
    // not paint the red.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 120, 60};
    FillRect(p->Canvas()->Handle(), &r, red);
    DeleteObject(red);
  };
  auto drawn = Paint(p);
  EXPECT_EQ(sender, p);
  EXPECT_EQ(PixelOf(drawn.get(), 60, 30), RGB(255, 0, 0));
  EXPECT_EQ(p->Canvas()->Brush()->Style(), bsSolid);
}

TEST(XmStatusBar, HeightFollowsTheFontWhileAutoSize) {
  TTestForm<> f;
  auto* s = new TXmStatusBar(f.get());
  s->SetParent(f.get());
  s->AddPanel(60, L"a");
  s->AddPanel(60, L"b");
  int borders[3] = {};
  SendMessageW(s->Handle(), SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  s->Font()->SetHeight(-24);
  // The second value of SB_GETBORDERS is the width of the vertical border. For a text height of 27
  // and a border of 2 the bar must be 33 pixels high.
  EXPECT_EQ(s->Height(), FontTextHeight(s->Font()) + borders[1] + 4);
  s->SetAutoSize(false);
  s->SetHeight(17);
  s->Font()->SetHeight(-30);
  EXPECT_EQ(s->Height(), 17);
  f->Show();
  // The panels are 60 pixels wide each, so x = 70 falls into the second one, index 1. A point far
  // below the bar belongs to no panel, hence -1.
  EXPECT_EQ(s->PanelAtPos({70, 5}), 1);
  EXPECT_EQ(s->PanelAtPos({10, 5}), 0);
  EXPECT_EQ(s->PanelAtPos({10, 500}), -1);
}

TEST(XmSizeGrip, SitsInTheBottomRightCorner) {
  TTestForm<> f;
  auto* g = new TXmSizeGrip(f.get());
  g->SetParent(f.get());
  g->SetBounds(0, 0, 100, 100);
  int size = GetSystemMetrics(SM_CXHSCROLL);
  // The 100 by 100 asked for above does not stick: the grip keeps the scroll bar's width and its
  // place in the corner, also after the form is resized.
  EXPECT_EQ(g->Width(), size);
  EXPECT_EQ(g->Left(), f->ClientWidth() - size);
  f->SetClientSize(500, 400);
  EXPECT_EQ(g->Left(), 500 - size);
  EXPECT_EQ(g->Top(), 400 - size);
}

namespace {

// A shell drop of these names at (x, y).
HDROP MakeDrop(const std::vector<String>& names, int x, int y) {
  // The list needs one terminator after each name and one more at the end. The names "ab" and "c"
  // take 1 + 3 + 2 = 6 characters.
  size_t chars = 1;
  for (auto& n : names) chars += n.size() + 1;
  // GHND zeroes the block, so the closing terminator is already there and the copy loop never
  // writes it.
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->pt = {x, y};
  df->fWide = TRUE;
  auto* p = reinterpret_cast<wchar_t*>(df + 1);
  for (auto& n : names) {
    memcpy(p, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
    p += n.size() + 1;
  }
  GlobalUnlock(mem);
  // The block is not freed here: by the rules of WM_DROPFILES the receiver ends the drop with
  // DragFinish. A block made here therefore serves one message.
  return static_cast<HDROP>(mem);
}

String TempDir() {
  wchar_t buf[MAX_PATH];
  GetTempPathW(MAX_PATH, buf);
  // GetTempPathW ends its result with a backslash, so the name is simply appended. The process ID
  // keeps parallel runs apart, but calls within one process share the folder, so each test has to
  // empty and remove it.
  String d = String(buf) + L"kovdrop" + IntToStr(GetCurrentProcessId());
  CreateDirectoryW(d.c_str(), nullptr);
  return d;
}

void Touch(const String& path) {
  // CREATE_ALWAYS leaves an empty file, cutting off the content if the file was there before.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
}

void MakeLink(const String& link, const String& target) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* sl = nullptr;
  CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&sl));
  // The target need not exist, which lets the tests build dead links as well.
  sl->SetPath(target.c_str());
  IPersistFile* pf = nullptr;
  sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf));
  pf->Save(link.c_str(), TRUE);
  pf->Release();
  sl->Release();
  CoUninitialize();
}

// Writes the link's target also in the form with environment variables
// ("%TEMP%\\..."), as the shell does for a target typed that way: the block
// that holds it and the flag that announces it.
void AddTargetWithVariables(const String& link, const String& target) {
  HANDLE h = CreateFileW(link.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<uint8_t> bytes(GetFileSize(h, nullptr));
  DWORD n = 0;
  ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
  // The code patches four bytes at offset 0x14 and inserts in front of the last four, so a file
  // shorter than this must not go on. The assertion leaves just this helper; the calling test
  // continues.
  ASSERT_GE(bytes.size(), 0x4Cu + 4);
  uint32_t flags;
  memcpy(&flags, &bytes[0x14], 4);
  flags |= 0x200;  // has an expandable target
  memcpy(&bytes[0x14], &flags, 4);
  // The block is 0x314 = 788 bytes: 8 for size and signature, 260 for the narrow text and 520 for
  // 260 wide characters. The zero fill terminates both texts, so the target must be shorter than
  // 260 characters.
  std::vector<uint8_t> block(0x314, 0);
  const uint32_t size = 0x314, signature = 0xA0000001;
  memcpy(&block[0], &size, 4);
  memcpy(&block[4], &signature, 4);
  // Characters are converted one by one without a code page, so the target must be plain ASCII.
  std::string ansi(target.begin(), target.end());
  memcpy(&block[8], ansi.data(), ansi.size());
  memcpy(&block[8 + 260], target.data(), target.size() * sizeof(wchar_t));
  // In front of the terminal block that ends the file.
  bytes.insert(bytes.end() - 4, block.begin(), block.end());
  h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

// A file type the registry marks as a shortcut ("IsShortcut"), for a scope.
struct TShortcutType {
  const wchar_t* Extension = L".kovlink";
  const wchar_t* Type = L"KovTestLinkFile";
  // Two keys are needed: the extension's default value names the type, and the type's key carries
  // the IsShortcut value.
  TShortcutType() {
    HKEY k;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, Extension, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(Type), (wcslen(Type) + 1) * sizeof(wchar_t));
    RegCloseKey(k);
    RegCreateKeyExW(HKEY_CLASSES_ROOT, Type, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    RegSetValueExW(k, L"IsShortcut", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(k);
  }
  ~TShortcutType() {
    // RegDeleteKeyW refuses a key with subkeys. The constructor makes none, so both keys can go
    // this way.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, Extension);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, Type);
  }
};

}  // namespace

TEST(XmDropFiles, ResolvesLinksWrittenWithVariablesAndOfEveryShortcutType) {
  TTestForm<> f;
  auto* target = new TPanel(f.get());
  target->SetParent(f.get());
  TXmDropFiles drop(nullptr);
  drop.SetTarget(target);
  std::vector<String> got;
  drop.OnDropFiles = [&](TObject*, const std::vector<String>& files, int, int) { got = files; };
  const String dir = TempDir(), folderName = ExtractNamePart(dir, false);
  const String a = dir + L"\\a.bin", b = dir + L"\\b.bin";
  Touch(a);
  Touch(b);
  // The target as "%TEMP%\\<folder>\\a.bin".
  const String withVariable = L"%TEMP%\\" + folderName + L"\\a.bin";
  wchar_t expanded[MAX_PATH] = {};
  ExpandEnvironmentStringsW(withVariable.c_str(), expanded, MAX_PATH);
  // The link only tests anything if the variable leads back to the same file. This stops the test
  // early when TEMP and the folder from GetTempPathW differ.
  ASSERT_TRUE(SameText(expanded, a)) << StringToUtf8(expanded);
  const String variableLink = dir + L"\\variable.lnk";
  MakeLink(variableLink, a);
  // The link must already be saved, since the extra block is patched into the finished file.
  AddTargetWithVariables(variableLink, withVariable);
  TShortcutType type;
  const String otherLink = dir + L"\\other" + type.Extension;
  MakeLink(otherLink, b);
  // SendMessageW returns after the handler has run, so the list is complete on the next line.
  SendMessageW(target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({variableLink, otherLink}, 0, 0)), 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(SameText(got[0], a)) << StringToUtf8(got[0]);
  EXPECT_TRUE(SameText(got[1], b)) << StringToUtf8(got[1]);
  for (const String& p : {a, b, variableLink, otherLink}) DeleteFileW(p.c_str());
  RemoveDirectoryW(dir.c_str());
}

TEST(XmDropFiles, ReportsFilesInOrderSkipsFoldersAndResolvesLinks) {
  TTestForm<> f;
  auto* target = new TPanel(f.get());
  target->SetParent(f.get());
  TXmDropFiles drop(nullptr);
  drop.SetTarget(target);
  std::vector<String> got;
  POINT at{};
  int calls = 0;
  drop.OnDropFiles = [&](TObject*, const std::vector<String>& files, int x, int y) {
    got = files;
    at = {x, y};
    ++calls;
  };
  String dir = TempDir();
  String a = dir + L"\\a.bin", b = dir + L"\\b.bin", sub = dir + L"\\sub";
  Touch(a);
  Touch(b);
  CreateDirectoryW(sub.c_str(), nullptr);
  String goodLink = dir + L"\\good.lnk", deadLink = dir + L"\\dead.lnk";
  MakeLink(goodLink, a);
  MakeLink(deadLink, dir + L"\\gone.bin");

  SendMessageW(target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({b, sub, a}, 7, 9)), 0);
  // The folder between the two files is dropped without disturbing their order: b, sub, a becomes
  // b, a.
  EXPECT_EQ(got, (std::vector<String>{b, a}));
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 9);
  SendMessageW(target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({sub}, 0, 0)), 0);
  EXPECT_EQ(calls, 1);  // only folders: nothing reported
  SendMessageW(target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({goodLink, deadLink}, 0, 0)), 0);
  // A link whose target is gone is not lost: the link file itself is reported in its place.
  EXPECT_EQ(got, (std::vector<String>{a, deadLink}));
  drop.AcceptFolders = true;
  SendMessageW(target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({sub}, 0, 0)), 0);
  EXPECT_EQ(got, (std::vector<String>{sub}));
  // The target still accepts drops after its window is made anew.
  target->RecreateWnd();
  // The accept flag is part of a window's extended style and disappears with the old window, so it
  // has to be set again on the new one.
  EXPECT_TRUE(GetWindowLongW(target->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  for (const String& p : {a, b, goodLink, deadLink}) DeleteFileW(p.c_str());
  // RemoveDirectoryW takes empty folders only, so the files go first, then the subfolder, then its
  // parent.
  RemoveDirectoryW(sub.c_str());
  RemoveDirectoryW(dir.c_str());
}

TEST(CascadedFont, FollowsItsBaseExceptForOverriddenProperties) {
  TCascadedFont c;
  c.SetOverriddenProperties(ofpColor | ofpStyle);
  c.SetColor(clBlue);
  c.SetStyle(fsUnderline);
  TFont base;
  base.SetName(L"Arial");
  base.SetHeight(-20);
  base.SetColor(clRed);
  base.SetStyle(fsBold);
  c.BaseFontChanged(base);
  EXPECT_EQ(c.Name(), L"Arial");
  EXPECT_EQ(c.Height(), -20);
  EXPECT_EQ(c.Color(), clBlue);
  EXPECT_EQ(c.Style(), static_cast<TFontStyles>(fsUnderline));
  // The new set replaces the old one. Colour and style are no longer overridden and return to the
  // base's red and bold without another BaseFontChanged call, so the base values must have been
  // remembered.
  c.SetOverriddenProperties(ofpName);
  EXPECT_EQ(c.Color(), clRed);
  EXPECT_EQ(c.Style(), static_cast<TFontStyles>(fsBold));
}

TEST(XmHotLink, AnchorColorMustBeThreeNumbersUpTo255) {
  struct Case {
    const wchar_t* Text;
    bool Ok;
    TColor Color;
  };
  const Case cases[] = {{L"128,0,128", true, static_cast<TColor>(RGB(128, 0, 128))},
                        {L"0, 0 ,255", true, static_cast<TColor>(RGB(0, 0, 255))},
                        {L"10,20,300", false, 0},
                        {L"10,20", false, 0},
                        {L"a,b,c", false, 0},
                        {L"1,2,3,4", false, 0}};
  for (const Case& c : cases) {
    TColor color = 0;
    EXPECT_EQ(ParseAnchorColor(c.Text, color), c.Ok) << c.Text;
    // The colour is compared for accepted texts only; what a rejected text leaves in the output is
    // not fixed here.
    if (c.Ok) {
      EXPECT_EQ(color, c.Color) << c.Text;
    }
  }
}

TEST(XmHotLink, UsesTheRegistryLinkColourAndOpensItsUrlOnClick) {
  TExceptionCatcher catcher;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Settings", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  wchar_t old[64] = {};
  DWORD oldSize = sizeof old;
  bool hadOld = RegQueryValueExW(key, L"Anchor Color", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &oldSize) ==
                ERROR_SUCCESS;
  const wchar_t purple[] = L"128,0,128";
  RegSetValueExW(key, L"Anchor Color", 0, REG_SZ, reinterpret_cast<const BYTE*>(purple), sizeof purple);
  TTestForm<> f;
  auto* link = new TXmHotLink(f.get());
  // The user's setting is put back as soon as the link exists. The colour check further down still
  // expects purple, so the value has to be read during construction.
  if (hadOld)
    RegSetValueExW(key, L"Anchor Color", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), oldSize);
  else
    RegDeleteValueW(key, L"Anchor Color");
  RegCloseKey(key);
  link->SetParent(f.get());
  EXPECT_EQ(link->CascadedFont()->Color(), static_cast<TColor>(RGB(128, 0, 128)));
  EXPECT_TRUE(link->CascadedFont()->Style() & fsUnderline);
  EXPECT_EQ(link->Cursor(), crHandPoint);
  link->Font()->SetName(L"Arial");
  EXPECT_EQ(link->CascadedFont()->Name(), L"Arial");
  String opened;
  int shown = -1;
  // Replacing this hook records the call instead of starting a browser.
  link->OpenURL = [&](const String& url, int cmd) {
    opened = url;
    shown = cmd;
  };
  link->Click();
  EXPECT_EQ(opened, L"");  // no URL: nothing opened
  link->URL = L"https://example.org/";
  link->BrowserState = wsMaximized;
  link->Click();
  EXPECT_EQ(opened, L"https://example.org/");
  EXPECT_EQ(shown, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(catcher.Messages.empty());
  // Prints the text of each caught exception, so a failure of the check above shows its cause.
  for (auto& m : catcher.Messages) ADD_FAILURE() << StringToUtf8(m);
}

TEST(XmBlend, BlendsThePictureOverTheBackground) {
  TBitmap pic(2, 1, pf24bit);
  pic.Canvas()->SetPixel(0, 0, static_cast<TColor>(RGB(201, 100, 7)));
  pic.Canvas()->SetPixel(1, 0, static_cast<TColor>(RGB(255, 255, 255)));
  TBitmap target(2, 1, pf24bit);
  TXmBlend blend(&pic, clBlack, target.Canvas());
  struct Case {
    int Alpha;
    COLORREF First;
  };
  // Alpha runs from 0 for pure background to 256 for the pure picture, and fractions are cut off:
  // at 128 over black, 201 gives 100 and 7 gives 3. All cases share one target, so no result may
  // depend on what the previous blend left there.
  for (Case c : {Case{128, RGB(100, 50, 3)}, Case{0, RGB(0, 0, 0)}, Case{256, RGB(201, 100, 7)}}) {
    blend.Blend(c.Alpha);
    EXPECT_EQ(static_cast<COLORREF>(target.Canvas()->Pixel(0, 0)), c.First) << c.Alpha;
  }
}

TEST(XmRichEdit, ALinkClickReportsTheWholeLinkTextHoweverLong) {
  TTestForm<> f;
  auto* r = new TXmRichEdit(f.get());
  r->SetParent(f.get());
  r->SetBounds(0, 0, 300, 100);
  String url = L"http://example.org/" + String(2000, L'x');
  r->SetText(L"see " + url + L" here");
  String got;
  r->OnURLClick = [&](TObject*, const String& u) { got = u; };
  ENLINK link{};
  link.nmhdr = {r->Handle(), 0, EN_LINK};
  link.msg = WM_LBUTTONDOWN;
  // The range starts after the four characters of "see " and its end is exclusive. The URL has
  // 2019 characters, so it runs from 4 to 2023.
  link.chrg = {4, static_cast<LONG>(4 + url.size())};
  // A control's notifications go to its parent, so the message is sent to the form, which has to
  // pass it on to the rich edit.
  SendMessageW(f->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
  EXPECT_EQ(got, url);
  // Without this mask bit a rich edit does not send EN_LINK at all.
  EXPECT_TRUE(SendMessageW(r->Handle(), EM_GETEVENTMASK, 0, 0) & ENM_LINK);
  r->OnURLClick = [](TObject*, const String&) { throw Exception(L"handler failed"); };
  SendMessageW(f->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));  // swallowed
  // The same notification for a mere mouse movement must not count as a click.
  link.msg = WM_MOUSEMOVE;
  got.clear();
  r->OnURLClick = [&](TObject*, const String& u) { got = u; };
  SendMessageW(f->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
  EXPECT_EQ(got, L"");
}

namespace {

HWND FindButtonIn(HWND parent, const String& text) {
  struct Ctx {
    String Text;
    HWND Found = nullptr;
  } ctx{text};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(l);
        wchar_t buf[128] = {};
        GetWindowTextW(w, buf, 128);
        // Any descendant window matches, not just buttons, and the whole text must be equal:
        // "Export" does not find "Export options...". The buffer holds 127 characters, so a longer
        // text is never found.
        if (c->Text == buf) {
          c->Found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.Found;
}

}  // namespace

TEST(FileDialogs, TheOptionsButtonWorksWhileTheDialogIsOpenAndCancelGivesFalse) {
  TXmSaveDialog d(nullptr);
  d.OptionsButtonVisible = true;
  d.OptionsButtonLabel = L"Export options...";
  d.OkButtonLabel = L"Export";
  d.Filter = L"Intel HEX|*.hex|All files|*.*";
  int clicks = 0;
  bool openDuringClick = false;
  d.OnOptionsButtonClick = [&](TObject*) {
    ++clicks;
    openDuringClick = d.Dialog() != nullptr;
  };
  bool sawOk = false;
  int ticks = 0;
  TTimer t(nullptr);
  t.SetInterval(50);
  t.OnTimer = [&](TObject*) {
    HWND dlg = FindThreadDialog();
    // Bounds the polling at 200 ticks of 50 ms, about 10 seconds.
    if (++ticks > 200) t.SetEnabled(false);
    if (!dlg) return;
    if (HWND options = FindButtonIn(dlg, L"Export options...")) {
      // Clicks once and leaves the rest to a later tick. If the options button is missing, control
      // falls through and cancels the dialog, so the click count fails below instead of the test
      // waiting.
      if (clicks == 0) {
        SendMessageW(options, BM_CLICK, 0, 0);
        return;
      }
    }
    sawOk = FindButtonIn(dlg, L"Export") != nullptr;
    t.SetEnabled(false);
    // Posted rather than sent, so this handler returns before the dialog starts to close. The
    // timer is already off and cannot act on a closing dialog.
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(openDuringClick);
  EXPECT_TRUE(sawOk);
}

TEST(FileDialogs, AnOpenDialogReturnsTheChosenFile) {
  String dir = TempDir();
  String file = dir + L"\\chosen.bin";
  Touch(file);
  TOpenDialog d(nullptr);
  d.InitialDir = dir;
  d.Options |= ofFileMustExist;
  int ticks = 0;
  TTimer t(nullptr);
  t.SetInterval(50);
  t.OnTimer = [&](TObject*) {
    if (++ticks > 200) t.SetEnabled(false);
    HWND dlg = FindThreadDialog();
    if (!dlg) return;
    HWND edit = guitest::FileNameBox(dlg);
    // The dialog's window can be found before its name box exists; the timer stays on and the next
    // tick tries again.
    if (!edit) return;
    t.SetEnabled(false);
    // A bare name is enough because the dialog opened in InitialDir. The file has to exist
    // already, since ofFileMustExist would otherwise keep the dialog open.
    SetWindowTextW(edit, L"chosen.bin");
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  };
  ASSERT_TRUE(d.Execute());
  EXPECT_TRUE(SameText(d.FileName, file)) << StringToUtf8(d.FileName);
  EXPECT_EQ(d.Files.Count(), 1);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(dir.c_str());
}

TEST(FontDialog, OkTakesTheChosenFontAndCancelLeavesIt) {
  // Nothing is changed in the dialog, so both ways out must give back the same name and size.
  // After OK this proves that the font survives the trip into the dialog and back; the return
  // value tells the two apart.
  for (bool ok : {false, true}) {
    TFontDialog d(nullptr);
    d.Font()->SetName(L"Liberation Mono");
    d.Font()->SetSize(12);
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(50);
    t.OnTimer = [&](TObject*) {
      if (++ticks > 200) t.SetEnabled(false);
      if (HWND dlg = FindThreadDialog()) {
        t.SetEnabled(false);
        PostMessageW(dlg, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
      }
    };
    EXPECT_EQ(d.Execute(), ok);
    EXPECT_EQ(d.Font()->Name(), L"Liberation Mono");
    EXPECT_EQ(d.Font()->Size(), 12);
  }
}
