// Trees on the real clipboard: copy, cut and paste between two trees, the
// text formats other programs read, the data object's answers, and data
// objects made to hurt (forged references, lying lengths).
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <string>

#include <shlobj.h>

#include "BlockDataObject.h"
#include "TreeTestSupport.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// A string tree whose nodes carry a number that the node data carries.
class NumberTree : public TLazyStringTree {
 public:
  explicit NumberTree(TComponent* owner) : TLazyStringTree(owner) {
    auto& t = Tree();
    t.SetNodeDataSize(4);
    t.OnSaveNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->WriteBuffer(s->GetNodeData(n), 4); };
    t.OnLoadNode = [](TLazyTreeCore* s, PLazyNode n, TStream* st) { st->ReadBuffer(s->GetNodeData(n), 4); };
    t.OnGetText = [](TLazyTreeCore* s, PLazyNode n, TColumnIndex, TVSTTextType type, String& text) {
      if (type == ttNormal) text = L"n" + std::to_wstring(*s->GetNodeData<uint32_t>(n));
    };
    auto options = t.SelectionOptions();
    options.Include(toMultiSelect);
    t.TreeOptions().SetSelectionOptions(options);
  }
  PLazyNode Add(PLazyNode parent, uint32_t v) {
    PLazyNode n = Tree().AddChild(parent);
    Tree().ValidateNode(n, false);
    *Tree().GetNodeData<uint32_t>(n) = v;
    return n;
  }
  std::string Shape(PLazyNode node = nullptr) {
    std::string out;
    for (PLazyNode c = (node ? node : Tree().RootNode())->FirstChild; c; c = c->NextSibling) {
      if (!out.empty()) out += ",";
      out += std::to_string(*Tree().GetNodeData<uint32_t>(c));
      if (c->FirstChild) out += "(" + Shape(c) + ")";
    }
    return out;
  }
};

UINT Format(const wchar_t* name) { return RegisterClipboardFormatW(name); }

std::string ClipboardBytes(UINT format) {
  std::string r;
  IDataObject* object = nullptr;
  if (FAILED(OleGetClipboard(&object))) return r;
  FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  if (object->GetData(&fe, &m) == S_OK) {
    auto* p = static_cast<const char*>(GlobalLock(m.hGlobal));
    if (p) r.assign(p, GlobalSize(m.hGlobal));
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
  }
  object->Release();
  return r;
}

class TreeOle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 500, 300);
    a_ = new NumberTree(form_);
    a_->SetParent(form_);
    a_->SetBounds(0, 0, 240, 280);
    b_ = new NumberTree(form_);
    b_->SetParent(form_);
    b_->SetBounds(250, 0, 240, 280);
    for (NumberTree* t : {a_, b_}) {
      t->ClipboardFormats().Assign({L"Virtual Tree Data", L"Unicode text", L"HTML Format", L"CSV"});
    }
    a1_ = a_->Add(nullptr, 1);
    a_->Add(a1_, 2);
    a2_ = a_->Add(nullptr, 3);
    a_->Add(nullptr, 4);
    b_->Add(nullptr, 10);
    form_->Show();
    Settle();
  }
  void TearDown() override {
    OleSetClipboard(nullptr);
    delete form_;
    OleUninitialize();
  }
  void SelectA() {
    a_->SetSelected(a1_, true);
    a_->SetSelected(a2_, true);
  }
  TForm* form_ = nullptr;
  NumberTree *a_ = nullptr, *b_ = nullptr;
  PLazyNode a1_ = nullptr, a2_ = nullptr;
};

TEST_F(TreeOle, CopyAndPasteBetweenTwoTreesThroughTheClipboard) {
  EXPECT_FALSE(a_->CopyToClipboard());  // nothing selected
  SelectA();
  ASSERT_TRUE(a_->CopyToClipboard());
  EXPECT_TRUE(a_->Core().HasState(tsCopyPending));
  EXPECT_EQ(a_->Core().CutCopyCount(), 2u);
  // Other programs read the text formats.
  std::string unicode = ClipboardBytes(CF_UNICODETEXT);
  EXPECT_EQ(unicode, std::string("n\0001\0\r\0\n\0n\0003\0\r\0\n\0\0\0", 18));
  EXPECT_EQ(ClipboardBytes(Format(L"CSV")).substr(0, 6), "n1\r\nn3");

  ASSERT_TRUE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10,1(2),3");
  EXPECT_EQ(a_->Shape(), "1(2),3,4");  // a copy leaves the source
  // Pasting again pastes again.
  b_->SetFocusedNode(b_->Tree().RootNode()->FirstChild);
  b_->DefaultPasteMode = amInsertAfter;
  ASSERT_TRUE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10,1(2),3,1(2),3");

  // Another object on the clipboard ends the copy: the marks go.
  OleSetClipboard(nullptr);
  EXPECT_FALSE(a_->Core().HasState(tsCopyPending));
  EXPECT_EQ(a_->Core().CutCopyCount(), 0u);
}

TEST_F(TreeOle, CutAndPasteMovesTheNodesIntoTheOtherTree) {
  SelectA();
  ASSERT_TRUE(a_->CutToClipboard());
  EXPECT_TRUE(a_->Core().HasState(tsCutPending));
  ASSERT_TRUE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10,1(2),3");
  EXPECT_EQ(a_->Shape(), "4");
  EXPECT_FALSE(a_->Core().HasState(tsCutPending));
  EXPECT_EQ(CheckTreeInvariants(a_->Core()), "");
  EXPECT_EQ(CheckTreeInvariants(b_->Core()), "");
}

TEST_F(TreeOle, ReadOnlyTreesNeitherCutNorPaste) {
  SelectA();
  auto misc = b_->Core().MiscOptions();
  misc.Include(toReadOnly);
  b_->Core().TreeOptions().SetMiscOptions(misc);
  a_->Core().TreeOptions().SetMiscOptions(misc);
  EXPECT_FALSE(a_->CutToClipboard());
  ASSERT_TRUE(a_->CopyToClipboard());
  EXPECT_FALSE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10");
}

TEST_F(TreeOle, TheDataObjectAnswersOnlyForOfferedFormats) {
  SelectA();
  NumberTree plain(nullptr);  // offers nothing
  plain.Add(nullptr, 5);
  plain.SetSelected(plain.Tree().RootNode()->FirstChild, true);
  IDataObject* object = plain.CreateDataObject(false);
  FORMATETC fe{static_cast<CLIPFORMAT>(Format(L"Virtual Tree Data")), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_FORMATETC);
  fe.cfFormat = CF_UNICODETEXT;
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_FORMATETC);
  EXPECT_EQ(TBaseLazyTree::TreeOfDataObject(object), &plain);  // the reference always works
  object->Release();

  object = a_->CreateDataObject(false);
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC got[8];
  ULONG fetched = 0;
  EXPECT_EQ(formats->Next(8, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 4u);  // priority order
  EXPECT_EQ(got[0].cfFormat, Format(L"Virtual Tree Data"));
  EXPECT_EQ(got[1].cfFormat, Format(L"HTML Format"));
  EXPECT_EQ(got[2].cfFormat, Format(L"CSV"));
  EXPECT_EQ(got[3].cfFormat, CF_UNICODETEXT);
  formats->Release();
  fe = {static_cast<CLIPFORMAT>(Format(L"Virtual Tree Data")), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_TYMED);
  fe.tymed = TYMED_HGLOBAL;
  fe.dwAspect = DVASPECT_ICON;
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_DVASPECT);
  object->Release();
}

TEST_F(TreeOle, HtmlOnTheClipboardEscapesCellTexts) {
  a_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType type, String& text) {
    if (type == ttNormal) text = L"<img src=x onerror=alert(1)> & \"q\"";
  };
  a_->SetSelected(a2_, true);
  ASSERT_TRUE(a_->CopyToClipboard());
  std::string html = ClipboardBytes(Format(L"HTML Format"));
  ASSERT_EQ(html.rfind("Version:1.0\r\nStartHTML:00000097\r\n", 0), 0u) << html;
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot;"), std::string::npos) << html;
  EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST_F(TreeOle, ForgedReferencesAndLengthsAreRefusedCleanly) {
  const UINT data = Format(L"Virtual Tree Data"), reference = Format(L"Virtual Tree Reference");
  SelectA();
  ASSERT_TRUE(a_->CutToClipboard());  // a live tree with a cut pending
  auto* dead = new NumberTree(nullptr);
  const void* deadAddress = dead;
  delete dead;
  struct Case {
    std::string reference;
    const char* what;
  } cases[] = {
      {Reference(GetCurrentProcessId(), reinterpret_cast<void*>(0x12345678)), "made-up address"},
      {Reference(GetCurrentProcessId(), deadAddress), "a destroyed tree"},
      {Reference(GetCurrentProcessId(), a_, 15), "a short block"},
      {Reference(GetCurrentProcessId() + 1, a_), "another process"},
  };
  // Node data whose length claims far more than the block holds.
  std::string lying(4 + 8, '\xAB');
  const uint32_t claimed = 1000000;
  std::memcpy(lying.data(), &claimed, 4);
  for (const Case& c : cases) {
    auto* forged = new TBlockDataObject;
    forged->Set(reference, c.reference);
    forged->Set(data, lying);
    EXPECT_EQ(TBaseLazyTree::TreeOfDataObject(forged), nullptr) << c.what;
    ASSERT_TRUE(SUCCEEDED(OleSetClipboard(forged))) << c.what;
    forged->Release();
    bool pasted = true;
    EXPECT_NO_THROW(pasted = b_->PasteFromClipboard()) << c.what;
    EXPECT_FALSE(pasted) << c.what;
    EXPECT_EQ(b_->Shape(), "10") << c.what;
    EXPECT_EQ(CheckTreeInvariants(b_->Core()), "") << c.what;
  }
  // The real tree is untouched by the forgeries.
  EXPECT_EQ(a_->Shape(), "1(2),3,4");
}

TEST_F(TreeOle, ADestroyedTreeLeavesItsDataOnTheClipboard) {
  SelectA();
  ASSERT_TRUE(a_->CopyToClipboard());
  delete a_;
  a_ = nullptr;
  // Rendered when the tree went: the text and the nodes stay, the reference
  // to the gone tree does not.
  EXPECT_EQ(ClipboardBytes(CF_UNICODETEXT).substr(0, 4), std::string("n\0001\0", 4));
  EXPECT_TRUE(ClipboardBytes(Format(L"Virtual Tree Reference")).empty());
  ASSERT_TRUE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10,1(2),3");
}

}  // namespace

namespace {

// The drop target and drop source called directly: a system drag loop
// cannot be driven under a virtual display.
class TreeDrop : public TreeOle {
 protected:
  POINTL ScreenOf(TBaseLazyTree* t, int x, int y) {
    POINT p{x, y};
    ClientToScreen(t->Handle(), &p);
    return {p.x, p.y};
  }
  IDropTarget* Target() { return b_->DropTarget(); }
};

TEST_F(TreeDrop, WithoutOnDragOverNothingIsAccepted) {
  SelectA();
  IDataObject* data = a_->CreateDataObject(false);
  const POINTL p = ScreenOf(b_, 20, 5);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(Target()->DragEnter(data, MK_LBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(Target()->DragOver(MK_LBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(Target()->Drop(data, 0, p, &effect), E_FAIL);
  EXPECT_EQ(b_->Shape(), "10");
  data->Release();
}

TEST_F(TreeDrop, ProposedEffectsFollowSourceAndKeys) {
  std::vector<TDragState> states;
  for (NumberTree* t : {a_, b_})
    t->OnDragOver = [&](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState state, POINT, TDropMode, DWORD&,
                        bool& accept) {
      states.push_back(state);
      accept = true;
    };
  SelectA();
  IDataObject* fromA = a_->CreateDataObject(false);
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct Case {
    NumberTree* over;
    DWORD keys, allowed, expected;
  } cases[] = {
      {a_, MK_LBUTTON, all, DROPEFFECT_MOVE},  // within one tree
      {b_, MK_LBUTTON, all, DROPEFFECT_COPY},  // from elsewhere
      {a_, MK_LBUTTON | MK_CONTROL, all, DROPEFFECT_COPY},
      {b_, MK_LBUTTON | MK_SHIFT, all, DROPEFFECT_MOVE},
      {b_, MK_LBUTTON | MK_SHIFT | MK_CONTROL, all, DROPEFFECT_LINK},
      {b_, MK_LBUTTON | 0x20 /* Alt */, all, DROPEFFECT_LINK},
      {b_, MK_LBUTTON | 0x20, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},  // link not allowed
  };
  for (const Case& c : cases) {
    const POINTL p = ScreenOf(c.over, 20, 5);
    DWORD effect = c.allowed;
    ASSERT_EQ(c.over->DropTarget()->DragEnter(fromA, c.keys, p, &effect), S_OK);
    EXPECT_EQ(effect, c.expected) << c.keys;
    effect = c.allowed;
    ASSERT_EQ(c.over->DropTarget()->DragOver(c.keys, p, &effect), S_OK);
    EXPECT_EQ(effect, c.expected) << c.keys;
    EXPECT_NE(c.over->Core().DropTargetNode(), nullptr);
    ASSERT_EQ(c.over->DropTarget()->DragLeave(), S_OK);
    EXPECT_EQ(c.over->Core().DropTargetNode(), nullptr);
  }
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], dsDragEnter);
  EXPECT_EQ(states[1], dsDragMove);
  EXPECT_EQ(states[2], dsDragLeave);
  fromA->Release();
}

// The node a drag is over shows in the drop target colour when the drop
// would land on it, or when it is selected; above or below an unselected
// one, it shows none. Its text takes the selection text colour in the same
// cases, so without the colour it would vanish on the tree's own.
TEST_F(TreeDrop, TheDropTargetRowShowsInTheDropTargetColours) {
  b_->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                      bool& accept) { accept = true; };
  b_->SetColor(clWhite);
  b_->Colors.DropTargetColor = clLime;
  b_->Colors.DropTargetBorderColor = clLime;
  b_->Colors.DropMarkColor = clRed;
  PLazyNode target = b_->Tree().GetFirst();
  const TTreeRect r = b_->Tree().GetDisplayRect(target, ColumnNone, true);
  const RECT label{static_cast<LONG>(r.Left), static_cast<LONG>(r.Top), static_cast<LONG>(r.Right),
                   static_cast<LONG>(r.Bottom)};
  const int h = static_cast<int>(b_->Tree().DefaultNodeHeight());
  SelectA();
  IDataObject* fromA = a_->CreateDataObject(false);
  struct Case {
    POINT at;
    bool selected;
    TDropMode mode;
    bool coloured;
  } cases[] = {
      {{(label.left + label.right) / 2, h / 2}, false, dmOnNode, true},
      {{200, 2}, false, dmAbove, false},
      {{200, h - 2}, false, dmBelow, false},
      {{200, 2}, true, dmAbove, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << (c.selected ? " selected" : ""));
    b_->SetSelected(target, c.selected);
    const POINTL p = ScreenOf(b_, c.at.x, c.at.y);
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(Target()->DragEnter(fromA, MK_LBUTTON, p, &effect), S_OK);
    ASSERT_EQ(Target()->DragOver(MK_LBUTTON, p, &effect), S_OK);
    ASSERT_EQ(b_->Core().DropTargetNode(), target);
    EXPECT_EQ(b_->LastDropMode(), c.mode);
    RECT client;
    GetClientRect(b_->Handle(), &client);
    TBitmap bmp(client.right, client.bottom, pf32bit);
    b_->PaintTree(bmp.Canvas(), client, {0, 0}, {poBackground, poColumnColor, poDrawSelection, poDrawDropMark});
    const int lime = CountColor(&bmp, {0, 0, client.right, h}, RGB(0, 255, 0));
    if (c.coloured)
      EXPECT_GT(lime, (label.right - label.left) * h / 2);
    else
      EXPECT_EQ(lime, 0);
    EXPECT_EQ(CountColor(&bmp, {0, h, client.right, client.bottom}, RGB(0, 255, 0)), 0);
    ASSERT_EQ(Target()->DragLeave(), S_OK);
  }
  fromA->Release();
}

TEST_F(TreeDrop, ADropHandsTheFormatsToOnDragDrop) {
  SelectA();
  b_->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                      bool& accept) { accept = true; };
  std::vector<CLIPFORMAT> formats;
  TShiftState shift = 0;
  TBaseLazyTree* dropSource = nullptr;
  b_->OnDragDrop = [&](TBaseLazyTree* sender, TBaseLazyTree* source, IDataObject* data,
                       const std::vector<CLIPFORMAT>& f, TShiftState s, POINT, DWORD& effect, TDropMode) {
    formats = f;
    shift = s;
    dropSource = source;
    sender->ProcessOLEData(nullptr, data, nullptr, amAddChildLast, false);
    effect = DROPEFFECT_COPY;
  };
  IDataObject* data = a_->CreateDataObject(false);
  const POINTL p = ScreenOf(b_, 20, 5);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(Target()->DragEnter(data, MK_LBUTTON, p, &effect), S_OK);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(Target()->Drop(data, MK_RBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  EXPECT_EQ(dropSource, a_);
  ASSERT_EQ(formats.size(), 4u);
  EXPECT_EQ(formats[0], Format(L"Virtual Tree Data"));
  EXPECT_EQ(shift, TShiftState(ssRight));
  EXPECT_EQ(b_->Shape(), "10,1(2),3");  // a drag renders the selection
  EXPECT_EQ(b_->Core().DropTargetNode(), nullptr);
  data->Release();
}

TEST_F(TreeDrop, TheDropSourceCancelsWithBothButtonsAndTheWindowIsRegistered) {
  IDropSource* source = a_->DropSource();
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  // toAcceptOLEDrop (on by default) registered the window; off revokes it.
  EXPECT_EQ(RegisterDragDrop(a_->Handle(), a_->DropTarget()), DRAGDROP_E_ALREADYREGISTERED);
  auto misc = a_->Core().MiscOptions();
  misc.Exclude(toAcceptOLEDrop);
  a_->Core().TreeOptions().SetMiscOptions(misc);
  EXPECT_EQ(RegisterDragDrop(a_->Handle(), a_->DropTarget()), S_OK);
  RevokeDragDrop(a_->Handle());
}

}  // namespace
