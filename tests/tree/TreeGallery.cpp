// The tree view to look at: a list of 1,000,000 rows in four columns
// (index, hex, text, right-aligned size) with full-row selection and hot
// tracking, sorted by header clicks as the open-disk dialog sorts, beside a
// two-level tree with buttons, lines and images.
// "tree_gallery [--classic] [--appstyle] [--actions=end,sort,resize,drag,ownerdraw,header,fit,buttons,
// triangles,masks,wrap,fixed,narrow,wide,grid,rtl,explorer] [--seconds=N]"
// runs the actions one after the other and quits after N seconds; --appstyle
// shows the windows under a dark application style.
#include <windows.h>

#include <uxtheme.h>

#include <cstdio>
#include <string>

#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/TestStyle.h"
#include "tree/LazyTreesWindow.h"

namespace {

// The size column's value of a row: spread widely, the same on every run.
uint64_t SizeOf(uint32_t index) {
  uint64_t x = index * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  return x % 100000000000ull;
}

String Hex(uint64_t v) {
  wchar_t b[24];
  swprintf(b, 24, L"%08llX", static_cast<unsigned long long>(v));
  return b;
}

// The test style with a dark client, light text and drawn expand glyphs.
class TGalleryStyle : public guitest::TTestStyle {
 public:
  static constexpr COLORREF Client = RGB(40, 44, 52), Text = RGB(225, 228, 232);
  TGalleryStyle() {
    SetColor(ttItemNormal, ecTextColor, static_cast<TColor>(Text));
    SetColor(ttBranch, ecBorderColor, static_cast<TColor>(RGB(110, 116, 128)));
    SetColor(ttItemSelected, ecFillColor, static_cast<TColor>(RGB(120, 170, 240)));
    SetColor(thHeaderItemNormal, ecTextColor, static_cast<TColor>(Text));
  }
  TColor GetStyleColor(TStyleColor) const override { return static_cast<TColor>(Client); }
  bool DrawElement(HDC dc, const TThemedElementDetails& d, const RECT& r) override {
    const bool closed = d == GetElementDetails(ttGlyphClosed);
    if (!closed && d != GetElementDetails(ttGlyphOpened)) return TTestStyle::DrawElement(dc, d, r);
    // A light arrow: right when closed, down when open.
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const POINT right[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
    const POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HBRUSH brush = CreateSolidBrush(Text);
    HPEN pen = CreatePen(PS_SOLID, 1, Text);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, closed ? right : down, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    return true;
  }
};

std::unique_ptr<TImageList> MakeImages() {
  auto images = std::make_unique<TImageList>(16, 16);
  TBitmap strip(48, 16, pf24bit);
  TCanvas* c = strip.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect({0, 0, 48, 16});
  // A folder, a disk and a document.
  c->Brush()->SetColor(static_cast<TColor>(0x40C0F0));
  c->Pen()->SetColor(static_cast<TColor>(0x2080A0));
  c->Rectangle(1, 4, 15, 14);
  c->Rectangle(1, 2, 7, 5);
  c->Brush()->SetColor(clGray);
  c->Pen()->SetColor(clBlack);
  c->Rectangle(17, 3, 31, 13);
  c->Brush()->SetColor(clLime);
  c->Rectangle(27, 9, 30, 11);
  c->Brush()->SetColor(clWhite);
  c->Rectangle(36, 1, 46, 15);
  c->MoveTo(38, 5);
  c->LineTo(44, 5);
  c->MoveTo(38, 8);
  c->LineTo(44, 8);
  images->AddMasked(&strip, clFuchsia);
  return images;
}

class TFormTreeGallery : public TForm {
 public:
  explicit TFormTreeGallery(TComponent* owner) : TForm(owner) {
    SetCaption(L"Tree view");
    SetBounds(20, 20, 1000, 600);
    images_ = MakeImages();

    list_ = new TLazyStringTree(this);
    list_->SetName(L"List");
    list_->SetParent(this);
    list_->SetAlign(alClient);
    TLTHeader& h = list_->Header();
    const struct {
      const wchar_t* text;
      int width;
    } columns[] = {{L"Index", 90}, {L"Hex", 110}, {L"Text", 260}, {L"Size", 120}};
    for (auto& c : columns) {
      TLazyTreeColumn& column = h.Columns().Add();
      column.SetText(c.text);
      column.SetWidth(c.width);
    }
    h.Columns()[3].SetAlignment(taRightJustify);
    h.Columns()[3].DefaultSortDirection = sdDescending;
    h.SetHeight(20);
    h.SetOptions({hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoShowSortGlyphs, hoVisible});
    auto& options = list_->TreeOptions();
    options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect + toMultiSelect);
    options.SetPaintOptions(options.PaintOptions() + toHotTrack - toShowRoot - toShowTreeLines);
    list_->Tree().SetNodeDataSize(sizeof(uint32_t));
    list_->Tree().OnInitNode = [](TLazyTreeCore* t, PLazyNode, PLazyNode n, TLazyNodeInitStates&) {
      *t->GetNodeData<uint32_t>(n) = n->Index;
    };
    list_->Tree().OnGetText = [](TLazyTreeCore* t, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
      const uint32_t i = *t->GetNodeData<uint32_t>(n);
      switch (c) {
        case 0: s = std::to_wstring(i); break;
        case 1: s = Hex(i); break;
        case 2: s = L"Row number " + std::to_wstring(i) + L" of the list"; break;
        default: s = std::to_wstring(SizeOf(i)); break;
      }
    };
    list_->Tree().OnCompareNodes = [](TLazyTreeCore* t, PLazyNode a, PLazyNode b, TColumnIndex c, int32_t& r) {
      const uint32_t x = *t->GetNodeData<uint32_t>(a), y = *t->GetNodeData<uint32_t>(b);
      if (c == 3) r = SizeOf(x) < SizeOf(y) ? -1 : SizeOf(x) > SizeOf(y);
      else r = x < y ? -1 : x > y;
    };
    // As the open-disk dialog sorts: a new column in its own direction, the
    // same column flips.
    list_->OnHeaderClick = [this](TLTHeader* header, const TLTHeaderHitInfo& hit) {
      if (hit.Column == header->SortColumn()) {
        header->SetSortDirection(header->SortDirection() == sdAscending ? sdDescending : sdAscending);
      } else {
        header->SetSortColumn(hit.Column);
        header->SetSortDirection(header->Columns()[hit.Column].DefaultSortDirection);
      }
      list_->SortTree(header->SortColumn(), header->SortDirection());
    };
    list_->SetRootNodeCount(1000000);

    splitter_ = new TSplitter(this);
    splitter_->SetParent(this);
    splitter_->SetAlign(alRight);

    disks_ = new TLazyStringTree(this);
    disks_->SetName(L"Disks");
    disks_->SetParent(this);
    disks_->SetAlign(alRight);
    disks_->SetWidth(260);
    disks_->SetImages(images_.get());
    auto& diskOptions = disks_->TreeOptions();
    diskOptions.SetPaintOptions(diskOptions.PaintOptions() + toShowButtons + toShowTreeLines + toShowRoot);
    disks_->Tree().OnInitNode = [](TLazyTreeCore* t, PLazyNode parent, PLazyNode, TLazyNodeInitStates& states) {
      if (!parent || parent == t->RootNode()) states.Include(ivsHasChildren).Include(ivsExpanded);
    };
    disks_->Tree().OnInitChildren = [](TLazyTreeCore*, PLazyNode n, uint32_t& count) { count = 2 + n->Index; };
    disks_->Tree().OnGetText = [](TLazyTreeCore* t, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = n->Parent == t->RootNode() ? L"Disk " + std::to_wstring(n->Index)
                                     : L"Volume " + std::wstring(1, static_cast<wchar_t>(L'C' + n->Index));
    };
    disks_->OnGetImageIndex = [](TBaseLazyTree* t, PLazyNode n, TLTImageKind kind, TColumnIndex, bool&, int& index) {
      if (kind == ikNormal || kind == ikSelected) index = n->Parent == t->Core().RootNode() ? 1 : 0;
    };
    disks_->SetRootNodeCount(3);
  }
  TLazyStringTree* List() { return list_; }
  // Buttons, lines and background actions.
  TLazyStringTree* Disks() { return disks_; }

 private:
  std::unique_ptr<TImageList> images_;
  TLazyStringTree* list_;
  TLazyStringTree* disks_;
  TSplitter* splitter_;
};

// Owner-drawn look: banded rows erased by the owner; in the header the
// owner paints the first button's background, the last one's caption and
// the strip right of the columns, and the tree the rest.
void OwnerDrawnLook(TLazyStringTree* list) {
  list->OnBeforeItemErase = [](TBaseLazyTree*, TCanvas*, PLazyNode node, const RECT&, TColor& color,
                               TItemEraseAction& action) {
    if (node->Index % 2 == 0) return;
    color = static_cast<TColor>(RGB(236, 242, 250));
    action = eaColor;
  };
  list->OnHeaderDrawQueryElements = [](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements& elements) {
    if (!info.Column || info.Column->Index() == 0) elements = {hpeBackground};
    else if (info.Column->Index() == 3) elements = {hpeText};
  };
  list->OnAdvancedHeaderDraw = [](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements elements) {
    TCanvas* canvas = info.TargetCanvas;
    const RECT r = info.PaintRectangle;
    if (elements.Contains(hpeBackground) && !info.Column) {
      canvas->Brush()->SetColor(static_cast<TColor>(RGB(255, 244, 214)));
      canvas->FillRect(r);
    } else if (elements.Contains(hpeBackground)) {
      // A vertical gradient, darker while pressed.
      const int steps = std::max<int>(r.bottom - r.top, 1);
      for (int i = 0; i < steps; ++i) {
        const int shade = (info.IsDownIndex ? 120 : info.IsHoverIndex ? 200 : 170) + 60 * i / steps;
        canvas->Brush()->SetColor(static_cast<TColor>(RGB(shade / 2, shade * 3 / 4, std::min(shade, 255))));
        canvas->FillRect({r.left, r.top + i, r.right, r.top + i + 1});
      }
    }
    if (elements.Contains(hpeText)) {
      SetBkMode(canvas->Handle(), TRANSPARENT);
      canvas->Font()->SetColor(static_cast<TColor>(RGB(160, 40, 40)));
      canvas->Font()->SetStyle(fsItalic);
      // Right-aligned: the longer caption grows to the left.
      RECT text = info.TextRectangle;
      text.left = r.left + 2;
      canvas->TextRect(text, info.Column->Text() + L" (bytes)", tfRight | tfVerticalCenter | tfSingleLine);
    }
  };
  list->Header().SetOptions(list->Header().Options() + hoOwnerDraw);
  list->Invalidate();
}

// The header's own look: images beside the captions (one on a disabled
// column), a bold header font, and a height dragged taller at the bottom
// edge as a user would.
void HeaderLook(TLazyStringTree* list) {
  static std::unique_ptr<TImageList> images = MakeImages();
  TLTHeader& h = list->Header();
  h.SetImages(images.get());
  h.SetOptions(h.Options() + hoShowImages + hoHeightResize + hoHeightDblClickResize);
  for (TColumnIndex c = 0; c < 3; ++c) h.Columns()[c].SetImageIndex(c);
  h.Columns()[1].SetOptions(h.Columns()[1].Options() - coEnabled);
  list->SetHeaderFont({static_cast<TLTColor>(RGB(0, 0, 128)), -13, L"Tahoma", 0, fsBold});
  HWND w = list->Handle();
  POINT edge{150, -1};
  ClientToScreen(w, &edge);
  SendMessageW(w, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(edge.x, edge.y));
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 0));
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 12));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(150, 12));
}

// Buttons, lines and background: shaded buttons, solid lines, a tiled
// picture scrolling with the rows and a blended full-row selection; or
// triangles with dashed lines.
void ButtonsLinesLook(TLazyStringTree* disks, bool triangles) {
  auto& options = disks->TreeOptions();
  // The tree's own buttons, not the theme's glyphs.
  options.SetPaintOptions(options.PaintOptions() - toThemeAware);
  if (triangles) {
    disks->ButtonStyle = bsTriangle;
    disks->LineStyle = lsCustomStyle;
    disks->OnGetLineStyle = [](TBaseLazyTree*, TLTLineStyleBits& bits) {
      bits = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF};  // long and short dashes
    };
    disks->Colors.TreeLineColor = static_cast<TColor>(RGB(40, 90, 160));
  } else {
    disks->ButtonFillMode = fmShaded;
    disks->LineStyle = lsSolid;
    disks->Background.SetSize(48, 48);
    TCanvas* c = disks->Background.Canvas();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const int d = ((x / 12 + y / 12) % 2) * 10 + (x + y) / 8;
        c->SetPixel(x, y, static_cast<TColor>(RGB(250 - d, 248 - d / 2, 236)));
      }
    options.SetPaintOptions(options.PaintOptions() + toShowBackground + toUseBlendedSelection + toPopupMode);
    options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
    PLazyNode volume = disks->Tree().GetFirstChild(disks->Tree().GetFirst());
    disks->SetSelected(volume, true);
  }
  disks->Invalidate();
}

// Grid extensions and spanning: grid lines, selections that fill their
// cells, and every third row's hex cell left empty so that its index runs
// on over it.
void GridLook(TLazyStringTree* list) {
  auto& options = list->TreeOptions();
  options.SetPaintOptions(options.PaintOptions() + toShowHorzGridLines + toShowVertGridLines);
  options.SetMiscOptions(options.MiscOptions() + toGridExtensions);
  options.SetSelectionOptions(options.SelectionOptions() - toFullRowSelect + toExtendedFocus);
  options.SetAutoOptions(options.AutoOptions() + toAutoSpanColumns);
  list->Tree().OnGetText = [](TLazyTreeCore* t, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
    const uint32_t i = *t->GetNodeData<uint32_t>(n);
    switch (c) {
      case 0: s = i % 3 == 0 ? L"Row " + std::to_wstring(i) + L" spans the empty hex cell" : std::to_wstring(i); break;
      case 1: s = i % 3 == 0 ? String() : Hex(i); break;
      case 2: s = L"Row number " + std::to_wstring(i) + L" of the list"; break;
      default: s = std::to_wstring(SizeOf(i)); break;
    }
  };
  PLazyNode n = list->Tree().GetFirst();
  for (int i = 0; i < 4 && n; ++i) n = list->Tree().GetNextSibling(n);
  list->SetSelected(n, true);
  list->Core().SetFocusedColumn(2);
  list->SetFocusedNode(n);
  list->Invalidate();
}

// Both trees read from right to left.
void RightToLeftLook(TFormTreeGallery* form) {
  form->List()->SetBiDiMode(bdRightToLeft);
  form->Disks()->SetBiDiMode(bdRightToLeft);
}

// The explorer look: its selection over whole rows and the hot row.
void ExplorerLook(TLazyStringTree* list) {
  auto& options = list->TreeOptions();
  options.SetPaintOptions(options.PaintOptions() + toThemeAware + toUseExplorerTheme + toHotTrack);
  PLazyNode n = list->Tree().GetFirst();
  for (int i = 0; i < 6 && n; ++i, n = list->Tree().GetNextSibling(n))
    if (i % 2 == 0) list->SetSelected(n, true);
  HWND w = list->Handle();
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(200, 7 * static_cast<int>(list->Core().DefaultNodeHeight()) + 5));
  list->Invalidate();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  String line = GetCommandLineW();
  auto option = [&](const wchar_t* name) -> String {
    size_t at = line.find(name);
    if (at == String::npos) return String();
    size_t start = at + wcslen(name), end = line.find(L' ', start);
    return line.substr(start, end == String::npos ? String::npos : end - start);
  };
  const bool classic = line.find(L"--classic") != String::npos;
  if (classic) SetThemeAppProperties(0);
  TGalleryStyle style;
  if (line.find(L"--appstyle") != String::npos) SetStyleServices(&style);
  auto* form = new TFormTreeGallery(Application);
  Application->SetMainForm(form);
  form->Show();
  TLazyStringTree* list = form->List();
  list->SetFocus();
  list->SetFocusedNode(list->Tree().GetFirst());
  list->SetSelected(list->Tree().GetFirst(), true);
  // --styled: flat scroll bars drawn over the native ones.
  if (line.find(L"--styled") != String::npos) list->SetStyledScrollBars(true);

  String actions = option(L"--actions=");
  TTimer step(nullptr);
  step.SetInterval(400);
  step.SetEnabled(!actions.empty());
  step.OnTimer = [&](TObject*) {
    size_t comma = actions.find(L',');
    String a = actions.substr(0, comma);
    actions = comma == String::npos ? String() : actions.substr(comma + 1);
    if (actions.empty()) step.SetEnabled(false);
    HWND w = list->Handle();
    auto headerClick = [&](int x) {
      POINT p{x, -list->Header().Height() / 2};
      ClientToScreen(w, &p);
      SendMessageW(w, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(p.x, p.y));
      SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, -list->Header().Height() / 2));
    };
    if (a == L"end") {
      SendMessageW(w, WM_KEYDOWN, VK_END, 1);
    } else if (a == L"sort") {
      headerClick(90 + 110 + 260 + 60);
    } else if (a == L"resize") {
      list->Header().Columns()[2].SetWidth(360);
    } else if (a == L"drag") {
      list->Header().Columns()[1].SetPosition(3);
    } else if (a == L"ownerdraw") {
      OwnerDrawnLook(list);
    } else if (a == L"header") {
      HeaderLook(list);
    } else if (a == L"fit") {
      list->AutoFitColumns(true, smaAllColumns, 0, 2);  // animated, to the rows in view
    } else if (a == L"buttons" || a == L"triangles") {
      ButtonsLinesLook(form->Disks(), a == L"triangles");
    } else if (a == L"masks") {
      form->Disks()->Images()->SetImageType(itMask);
    } else if (a == L"wrap") {
      // A caption wrapped over the lines a taller header has.
      TLazyTreeColumn& text = list->Header().Columns()[2];
      text.SetText(L"Text of the row, a caption long enough to wrap");
      text.SetOptions(text.Options() + coWrapCaption);
      text.SetWidth(170);
      list->Header().Columns()[1].SetText(L"Hex, a caption cut short");
      list->Header().SetHeight(36);
    } else if (a == L"fixed") {
      // Two fixed columns that take at least 40 % of the width, at most 50 %.
      TLTHeader& h = list->Header();
      for (int i = 0; i < 2; ++i) h.Columns()[i].SetOptions(h.Columns()[i].Options() + coFixed);
      h.FixedAreaConstraints().SetMinWidthPercent(40);
      h.FixedAreaConstraints().SetMaxWidthPercent(50);
    } else if (a == L"narrow" || a == L"wide") {
      form->SetWidth(a == L"narrow" ? 640 : 1000);
    } else if (a == L"grid") {
      GridLook(list);
    } else if (a == L"rtl") {
      RightToLeftLook(form);
    } else if (a == L"explorer") {
      ExplorerLook(list);
    }
  };
  TTimer quit(nullptr);
  if (int seconds = _wtoi(option(L"--seconds=").c_str()); seconds > 0) {
    quit.SetInterval(seconds * 1000);
    quit.OnTimer = [](TObject*) { Application->Terminate(); };
  }
  Application->Run();
  SetStyleServices(nullptr);
  return 0;
}
