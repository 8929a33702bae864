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
#include "ClipboardTreesFixture.h"
#include "NumberTree.h"
#include "TreeTestSupport.h"
#include "gui/ComObject.h"
#include "gui/Forms.h"
#include "gui/StdActns.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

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

class TreeOle : public TClipboardTrees<NumberTree> {
 protected:
  void Fill() override {
    for (NumberTree* t : {a_, b_}) {
      t->ClipboardFormats().Assign({L"Virtual Tree Data", L"Unicode text", L"HTML Format", L"CSV"});
    }
    a1_ = a_->Add(nullptr, 1);
    a_->Add(a1_, 2);
    a2_ = a_->Add(nullptr, 3);
    a_->Add(nullptr, 4);
    b_->Add(nullptr, 10);
  }
  void SelectA() {
    a_->SetSelected(a1_, true);
    a_->SetSelected(a2_, true);
  }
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

// Cut and pasted in the same tree: the nodes move (last to first after
// the focused node), the cut ends, and nothing is deleted afterwards.
TEST_F(TreeOle, CutAndPasteInOneTreeMovesTheNodesAndKeepsThem) {
  SelectA();
  ASSERT_TRUE(a_->CutToClipboard());
  a_->SetFocusedNode(a_->Tree().RootNode()->LastChild);  // node 4
  a_->DefaultPasteMode = amInsertAfter;
  ASSERT_TRUE(a_->PasteFromClipboard());
  EXPECT_EQ(a_->Shape(), "4,1(2),3");
  EXPECT_FALSE(a_->Core().HasState(tsCutPending));
  OleSetClipboard(nullptr);  // the clipboard lets go: still nothing deleted
  EXPECT_EQ(a_->Shape(), "4,1(2),3");
  EXPECT_EQ(CheckTreeInvariants(a_->Core()), "");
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

// The exports take the header's own font for the header style and the
// column captions, and the table's border from the tree's border width.
TEST_F(TreeOle, ExportsUseTheHeadersFontAndTheTreesBorderWidth) {
  a_->Header().Columns().Add().SetText(L"Number");
  a_->Header().SetOptions(a_->Header().Options() + hoVisible);
  TLTHeaderFont font;
  font.Name = L"Courier New";
  font.Height = -16;
  a_->SetHeaderFont(font);
  a_->SetBorderWidth(2);
  a_->ClipboardFormats().Add(L"Rich Text Format");
  a_->SetSelected(a2_, true);
  ASSERT_TRUE(a_->CopyToClipboard());
  const std::string html = ClipboardBytes(Format(L"HTML Format"));
  EXPECT_NE(html.find(".header{font-family: 'Courier New'; "), std::string::npos) << html;
  EXPECT_NE(html.find(" border=\"3\" frame=box"), std::string::npos) << html;
  // RTF: the caption is set in the header's font, the cells in the tree's.
  const std::string rtf = ClipboardBytes(Format(L"Rich Text Format"));
  const size_t fonts = rtf.find("{\\fonttbl");
  ASSERT_NE(fonts, std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\f0 Courier New;}", fonts), std::string::npos) << rtf.substr(fonts, 80);
}

// A tree without a border exports a table without one.
TEST_F(TreeOle, ATreeWithoutABorderExportsATableWithoutOne) {
  a_->SetBorderWidth(2);
  a_->SetBorderStyle(TBorderStyle::bsNone);
  a_->SetSelected(a2_, true);
  ASSERT_TRUE(a_->CopyToClipboard());
  const std::string html = ClipboardBytes(Format(L"HTML Format"));
  ASSERT_NE(html.find("<table class=\"default\""), std::string::npos) << html;
  EXPECT_EQ(html.find(" border=\""), std::string::npos) << html;
  EXPECT_EQ(html.find("frame=box"), std::string::npos) << html;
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

// Clearing the tree drops its pending copy: the clipboard no longer offers
// the nodes (a paste would render an empty tree), and another tree's copy,
// made later, is not the cleared tree's to take off.
TEST_F(TreeOle, ClearingATreeTakesItsPendingCopyOffTheClipboard) {
  SelectA();
  ASSERT_TRUE(a_->CopyToClipboard());
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  a_->Clear();
  EXPECT_FALSE(a_->Core().TreeStates().Intersects({tsCopyPending, tsCutPending}));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(Format(L"Virtual Tree Data")));
  EXPECT_FALSE(b_->PasteFromClipboard());
  EXPECT_EQ(b_->Shape(), "10");

  b_->SetSelected(b_->Tree().GetFirst(), true);
  ASSERT_TRUE(b_->CopyToClipboard());
  a_->Add(nullptr, 5);
  a_->Clear();
  EXPECT_TRUE(b_->Core().HasState(tsCopyPending));
  EXPECT_EQ(ClipboardBytes(CF_UNICODETEXT).substr(0, 6), std::string("n\0001\0000\0", 6));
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
// The edit actions reach the focused tree: Select All, Copy; Cut, Paste and
// Delete unless the tree is read-only.
TEST_F(TreeOle, TheEditActionsActOnTheFocusedTree) {
  a_->SetFocus();
  Settle();
  ASSERT_EQ(GetFocus(), a_->Handle());
  auto run = [&](TBasicAction* action) {
    const bool ran = action->Execute();
    delete action;
    return ran;
  };
  EXPECT_TRUE(run(new TEditSelectAll(form_)));
  EXPECT_EQ(a_->Core().SelectedCount(), 4);  // all nodes, the hidden child too
  a_->Core().ClearSelection();
  SelectA();
  EXPECT_TRUE(run(new TEditCopy(form_)));
  EXPECT_TRUE(a_->Core().HasState(tsCopyPending));
  EXPECT_TRUE(run(new TEditCut(form_)));
  EXPECT_TRUE(a_->Core().HasState(tsCutPending));
  b_->SetFocus();
  Settle();
  EXPECT_TRUE(run(new TEditPaste(form_)));
  EXPECT_EQ(b_->Shape(), "10,1(2),3");
  EXPECT_EQ(a_->Shape(), "4");
  b_->Core().ClearSelection();
  b_->SetSelected(b_->Tree().RootNode()->FirstChild, true);
  EXPECT_TRUE(run(new TEditDelete(form_)));
  EXPECT_EQ(b_->Shape(), "1(2),3");
  // Read-only: Copy still runs, the others are not the tree's.
  auto misc = b_->Core().MiscOptions();
  b_->Core().TreeOptions().SetMiscOptions(misc + toReadOnly);
  b_->SetSelected(b_->Tree().RootNode()->FirstChild, true);
  EXPECT_TRUE(run(new TEditCopy(form_)));
  EXPECT_FALSE(run(new TEditDelete(form_)));
  EXPECT_FALSE(run(new TEditCut(form_)));
  EXPECT_EQ(b_->Shape(), "1(2),3");
}

// Formats an application registers for a tree class: a standard one by its
// table name, a registered one by the system's name, a new name with its
// medium; a tree offers each once its ClipboardFormats names it.
TEST_F(TreeOle, FormatsRegisteredByNumberOrByNameAreOfferedWhenNamed) {
  RegisterFormatByNumber(CF_DIB, ltcStringTree, 60);
  const UINT custom = RegisterClipboardFormatW(L"Kov test format");
  RegisterFormatByNumber(custom, ltcBaseTree, 61);
  const UINT byName = RegisterFormatByName(L"Kov test stream", ltcBaseTree, 62, TYMED_ISTREAM);
  EXPECT_EQ(byName, RegisterClipboardFormatW(L"Kov test stream"));
  EXPECT_GE(a_->ClipboardFormats().Add(L"DIB image"), 0);
  EXPECT_GE(a_->ClipboardFormats().Add(L"Kov test format"), 0);
  EXPECT_GE(a_->ClipboardFormats().Add(L"Kov test stream"), 0);
  SelectA();
  IDataObject* object = a_->CreateDataObject(false);
  FORMATETC fe{static_cast<CLIPFORMAT>(CF_DIB), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(object->QueryGetData(&fe), S_OK);
  fe.cfFormat = static_cast<CLIPFORMAT>(custom);
  EXPECT_EQ(object->QueryGetData(&fe), S_OK);
  fe.cfFormat = static_cast<CLIPFORMAT>(byName);
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_TYMED);  // offered as a stream only
  fe.tymed = TYMED_ISTREAM;
  EXPECT_EQ(object->QueryGetData(&fe), S_OK);
  object->Release();
}

// A file handed to the data object: kept as a copy of the name when the
// caller keeps it (the file is the caller's), handed out lent so that the
// receiver's release neither deletes it nor frees the object's name.
TEST_F(TreeOle, FileMediaAreKeptAndHandedOutWithoutLosingTheFile) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"kov", 0, path);
  IDataObject* object = a_->CreateDataObject(false);
  const UINT format = RegisterClipboardFormatW(L"Kov test file");
  FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_FILE};
  STGMEDIUM given{};
  given.tymed = TYMED_FILE;
  given.lpszFileName = path;  // the caller's own buffer: the object copies it
  ASSERT_EQ(object->SetData(&fe, &given, FALSE), S_OK);
  STGMEDIUM out{};
  ASSERT_EQ(object->GetData(&fe, &out), S_OK);
  EXPECT_EQ(out.tymed, DWORD(TYMED_FILE));
  EXPECT_STREQ(out.lpszFileName, path);
  EXPECT_NE(out.lpszFileName, path);
  EXPECT_NE(out.pUnkForRelease, nullptr);
  ReleaseStgMedium(&out);
  EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);  // still there
  object->Release();
  EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);  // the caller's to delete
  DeleteFileW(path);
}

// The data object's other answers, its stored media and its advise holder.
class CountingSink final : public TComObject<IAdviseSink> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return QueryFrom(riid, out, {{&IID_IAdviseSink, static_cast<IAdviseSink*>(this)}});
  }
  void STDMETHODCALLTYPE OnDataChange(FORMATETC* fe, STGMEDIUM*) override {
    ++changes;
    lastFormat = fe ? fe->cfFormat : 0;
  }
  void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override {}
  void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
  void STDMETHODCALLTYPE OnSave() override {}
  void STDMETHODCALLTYPE OnClose() override {}
  int changes = 0;
  CLIPFORMAT lastFormat = 0;
};

ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::string BytesOf(HGLOBAL h) {
  std::string r;
  if (auto* p = static_cast<const char*>(GlobalLock(h))) {
    r.assign(p, GlobalSize(h));
    GlobalUnlock(h);
  }
  return r;
}

TEST_F(TreeOle, TheDataObjectsFixedAnswersAndItsEnumeratorsClone) {
  IDataObject* object = a_->CreateDataObject(false);
  const CLIPFORMAT data = static_cast<CLIPFORMAT>(Format(L"Virtual Tree Data"));
  FORMATETC fe{data, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
  EXPECT_EQ(object->QueryGetData(&fe), DV_E_LINDEX);
  fe.lindex = -1;
  STGMEDIUM m{};
  EXPECT_EQ(object->GetDataHere(&fe, &m), E_NOTIMPL);
  FORMATETC canonical{};
  EXPECT_EQ(object->GetCanonicalFormatEtc(&fe, &canonical), DATA_S_SAMEFORMATETC);
  IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &formats), OLE_S_USEREG);
  EXPECT_EQ(formats, nullptr);
  EXPECT_EQ(object->DUnadvise(1), E_NOTIMPL);  // no advise holder yet
  IEnumSTATDATA* advises = nullptr;
  EXPECT_EQ(object->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);

  // A clone goes on from where its original stands, on its own.
  ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC got[8];
  ASSERT_EQ(formats->Next(1, got, nullptr), S_OK);
  IEnumFORMATETC* clone = nullptr;
  ASSERT_EQ(formats->Clone(&clone), S_OK);
  ULONG fetched = 0;
  EXPECT_EQ(clone->Next(8, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);  // the fixture's four formats, one taken
  EXPECT_EQ(got[0].cfFormat, Format(L"HTML Format"));
  EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);  // the original stayed
  EXPECT_EQ(got[0].cfFormat, Format(L"HTML Format"));
  clone->Release();
  formats->Release();
  object->Release();
}

TEST_F(TreeOle, SetDataKeepsCopiesHandsThemOutLentAndTellsAdviseSinks) {
  IDataObject* object = a_->CreateDataObject(false);
  const CLIPFORMAT kept = static_cast<CLIPFORMAT>(Format(L"Kov test kept"));
  FORMATETC fe{kept, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  auto* sink = new CountingSink;
  DWORD connection = 0;
  ASSERT_EQ(object->DAdvise(&fe, ADVF_NODATA, sink, &connection), S_OK);

  // Kept as a copy: the caller's block stays the caller's.
  STGMEDIUM given{};
  given.tymed = TYMED_HGLOBAL;
  given.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(given.hGlobal), "abc", 3);
  GlobalUnlock(given.hGlobal);
  ASSERT_EQ(object->SetData(&fe, &given, FALSE), S_OK);
  EXPECT_EQ(sink->changes, 1);
  EXPECT_EQ(sink->lastFormat, kept);
  std::memcpy(GlobalLock(given.hGlobal), "xyz", 3);
  GlobalUnlock(given.hGlobal);
  GlobalFree(given.hGlobal);
  EXPECT_EQ(object->QueryGetData(&fe), S_OK);  // offered from now on
  for (int i = 0; i < 2; ++i) {  // a receiver's release leaves the object's block
    STGMEDIUM out{};
    ASSERT_EQ(object->GetData(&fe, &out), S_OK) << i;
    EXPECT_EQ(BytesOf(out.hGlobal).substr(0, 3), "abc") << i;
    IUnknown* self = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self));
    EXPECT_EQ(out.pUnkForRelease, self) << i;
    self->Release();
    ReleaseStgMedium(&out);
  }

  // A GDI medium cannot be copied.
  FORMATETC gdi{static_cast<CLIPFORMAT>(Format(L"Kov test gdi")), nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  STGMEDIUM bitmap{};
  bitmap.tymed = TYMED_GDI;
  bitmap.hBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  EXPECT_EQ(object->SetData(&gdi, &bitmap, FALSE), DV_E_TYMED);
  DeleteObject(bitmap.hBitmap);

  // A medium whose release object is the data object itself: the object
  // lets go of that reference rather than hold itself for ever.
  const ULONG before = RefCount(object);
  STGMEDIUM own{};
  own.tymed = TYMED_HGLOBAL;
  own.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 1);
  own.pUnkForRelease = object;
  object->AddRef();  // handed over with the medium
  ASSERT_EQ(object->SetData(&fe, &own, TRUE), S_OK);
  EXPECT_EQ(RefCount(object), before);
  EXPECT_EQ(sink->changes, 2);  // the refused GDI medium told no one

  EXPECT_EQ(object->DUnadvise(connection), S_OK);
  IEnumSTATDATA* advises = nullptr;
  EXPECT_EQ(object->EnumDAdvise(&advises), S_OK);
  if (advises) advises->Release();
  object->Release();
  sink->Release();
}

// The clipboard events: the owner's own data object, formats added to the
// offered ones (node data as a stream, a format the owner renders) and
// the owner's rendering, told whether it is for the clipboard.
TEST_F(TreeOle, TheOwnerSuppliesObjectsFormatsAndRenderings) {
  const UINT data = Format(L"Virtual Tree Data"), custom = Format(L"Kov test rendered");
  a_->OnGetUserClipboardFormats = [&](TBaseLazyTree*, std::vector<TTreeFormatEtc>& formats) {
    TTreeFormatEtc stream;
    stream.Format = static_cast<uint16_t>(data);
    stream.Tymed = TYMED_ISTREAM;
    formats.push_back(stream);
    TTreeFormatEtc own;
    own.Format = static_cast<uint16_t>(custom);
    formats.push_back(own);
  };
  a_->SetSelected(a1_, true);
  IDataObject* object = a_->CreateDataObject(false);
  FORMATETC fe{static_cast<CLIPFORMAT>(custom), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  EXPECT_EQ(object->QueryGetData(&fe), S_OK);
  EXPECT_EQ(object->GetData(&fe, &m), E_FAIL);  // offered, but nobody renders it
  int renders = 0;
  bool forClipboard = true;
  a_->OnRenderOLEData = [&](TBaseLazyTree*, const FORMATETC& in, STGMEDIUM& medium, bool clipboard, HRESULT& result) {
    ++renders;
    forClipboard = clipboard;
    if (in.cfFormat != custom) return;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(medium.hGlobal), "own", 4);
    GlobalUnlock(medium.hGlobal);
    result = S_OK;
  };
  ASSERT_EQ(object->GetData(&fe, &m), S_OK);
  EXPECT_EQ(BytesOf(m.hGlobal).substr(0, 4), std::string("own", 4));
  EXPECT_EQ(renders, 1);
  EXPECT_FALSE(forClipboard);
  ReleaseStgMedium(&m);

  // Node data asked as a stream comes as one, and pastes: node 1 with its child.
  fe = {static_cast<CLIPFORMAT>(data), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  ASSERT_EQ(object->GetData(&fe, &m), S_OK);
  EXPECT_EQ(m.tymed, DWORD(TYMED_ISTREAM));
  ReleaseStgMedium(&m);
  ASSERT_TRUE(b_->ProcessOLEData(nullptr, object, nullptr, amAddChildLast, false));
  EXPECT_EQ(b_->Shape(), "10,1(2)");
  EXPECT_EQ(renders, 1);  // the tree renders its own data
  object->Release();

  // The owner's own object replaces the tree's.
  auto* own = new TBlockDataObject;
  a_->OnCreateDataObject = [&](TBaseLazyTree*, IDataObject*& out) {
    own->AddRef();
    out = own;
  };
  object = a_->CreateDataObject(true);
  EXPECT_EQ(object, static_cast<IDataObject*>(own));
  object->Release();
  own->Release();
}

// A drag's data object renders the selection (the clipboard's renders the
// cut/copy set); with nothing selected there is no node data to give.
TEST_F(TreeOle, ADragsDataObjectRendersTheSelection) {
  IDataObject* object = a_->CreateDataObject(false);
  FORMATETC fe{static_cast<CLIPFORMAT>(Format(L"Virtual Tree Data")), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  EXPECT_EQ(object->GetData(&fe, &m), E_FAIL);
  EXPECT_EQ(m.hGlobal, nullptr);
  a_->SetSelected(a2_, true);
  fe.cfFormat = CF_UNICODETEXT;
  ASSERT_EQ(object->GetData(&fe, &m), S_OK);
  EXPECT_EQ(BytesOf(m.hGlobal), std::string("n\0003\0\r\0\n\0\0\0", 10));
  ReleaseStgMedium(&m);
  object->Release();
}

// The window's clipboard messages run cut, copy and paste; a read-only
// tree answers a drop of node data with true yet inserts nothing.
TEST_F(TreeOle, ClipboardMessagesCutCopyAndPaste) {
  SelectA();
  SendMessageW(a_->Handle(), WM_CUT, 0, 0);
  EXPECT_TRUE(a_->Core().HasState(tsCutPending));
  SendMessageW(b_->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(b_->Shape(), "10,1(2),3");
  EXPECT_EQ(a_->Shape(), "4");
  b_->Core().ClearSelection();
  b_->SetSelected(b_->Tree().RootNode()->FirstChild, true);
  SendMessageW(b_->Handle(), WM_COPY, 0, 0);
  EXPECT_TRUE(b_->Core().HasState(tsCopyPending));
  EXPECT_EQ(b_->Core().CutCopyCount(), 1u);

  IDataObject* object = b_->CreateDataObject(false);
  a_->Core().TreeOptions().SetMiscOptions(a_->Core().MiscOptions() + toReadOnly);
  EXPECT_TRUE(a_->ProcessOLEData(nullptr, object, nullptr, amAddChildLast, false));
  EXPECT_EQ(a_->Shape(), "4");
  object->Release();
}

// A name registered twice: the later entry of the registry decides which
// tree class may offer it.
TEST_F(TreeOle, ALaterRegistrationOfANameDecides) {
  TTreeFormatEtc first, later;
  first.Format = static_cast<uint16_t>(Format(L"Kov test twice"));
  later.Format = first.Format;
  TClipboardFormatList::Add(L"Kov test twice", ltcBaseTree, 10, first);
  TClipboardFormatList::Add(L"KOV TEST TWICE", ltcStringTree, 300, later);  // sorts last
  TLazyTreeClass cls = ltcBaseTree;
  uint16_t format = 0;
  ASSERT_TRUE(TClipboardFormatList::FindFormat(L"kov test twice", cls, format));
  EXPECT_EQ(cls, ltcStringTree);
  EXPECT_EQ(format, first.Format);
  TClipboardFormats base(ltcBaseTree), strings(ltcStringTree);
  EXPECT_EQ(base.Add(L"Kov test twice"), -1);
  EXPECT_EQ(strings.Add(L"Kov test twice"), 0);
}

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
  b_->Colors.SelectionTextColor = clBlue;
  b_->Font()->SetColor(clBlack);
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
    // The text: the selection text colour on the drop target colour, else
    // the tree's own.
    const int blue = CountColor(&bmp, label, RGB(0, 0, 255)), black = CountColor(&bmp, label, RGB(0, 0, 0));
    if (c.coloured) {
      EXPECT_GT(lime, (label.right - label.left) * h / 2);
      EXPECT_GT(blue, 0);
      EXPECT_EQ(black, 0);
    } else {
      EXPECT_EQ(lime, 0);
      EXPECT_EQ(blue, 0);
      EXPECT_GT(black, 0);
    }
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

// A failing drop handler: the application's exception handler hears of it,
// the system gets E_UNEXPECTED, and the drop target is cleared all the same.
TEST_F(TreeDrop, AnExceptionInOnDragDropReachesTheApplicationAndClearsTheDropTarget) {
  SelectA();
  b_->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                      bool& accept) { accept = true; };
  b_->OnDragDrop = [](TBaseLazyTree*, TBaseLazyTree*, IDataObject*, const std::vector<CLIPFORMAT>&, TShiftState,
                      POINT, DWORD&, TDropMode) { throw Exception(L"drop failed"); };
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message); };
  IDataObject* data = a_->CreateDataObject(false);
  const POINTL p = ScreenOf(b_, 20, 5);
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(Target()->DragEnter(data, MK_LBUTTON, p, &effect), S_OK);
  ASSERT_NE(b_->Core().DropTargetNode(), nullptr);
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(Target()->Drop(data, MK_LBUTTON, p, &effect), E_UNEXPECTED);
  Application->OnException = nullptr;
  EXPECT_EQ(reported, std::vector<String>{L"drop failed"});
  EXPECT_EQ(b_->Core().DropTargetNode(), nullptr);
  data->Release();
}

// Without toShowDropmark every hit on a node is a drop on it; with it a hit
// beside the label and images is above or below by the row's half.
TEST_F(TreeDrop, WithoutTheDropMarkEveryHitOnANodeDropsOnIt) {
  b_->SetColor(clWhite);
  PLazyNode target = b_->Tree().GetFirst();
  const TTreeRect row = b_->Tree().GetDisplayRect(target, ColumnNone, false);
  const TTreeRect label = b_->Tree().GetDisplayRect(target, ColumnNone, true);
  struct Case {
    bool dropMark;
    int x, y;
    TDropMode expected;
  };
  const int labelX = static_cast<int>((label.Left + label.Right) / 2), besideX = static_cast<int>(label.Right) + 20;
  const int top = static_cast<int>(row.Top) + 2, bottom = static_cast<int>(row.Bottom) - 2;
  const Case cases[] = {{true, labelX, top, dmOnNode},    {true, besideX, top, dmAbove},
                        {true, besideX, bottom, dmBelow}, {false, labelX, top, dmOnNode},
                        {false, besideX, top, dmOnNode},  {false, besideX, bottom, dmOnNode}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dropMark << " " << k.x << "," << k.y);
    auto paint = b_->TreeOptions().PaintOptions();
    b_->TreeOptions().SetPaintOptions(k.dropMark ? paint + toShowDropmark : paint - toShowDropmark);
    THitInfo hit;
    b_->GetHitTestInfoAt(k.x, k.y, true, hit);
    ASSERT_EQ(hit.HitNode, target);
    EXPECT_EQ(b_->DropModeAt({k.x, k.y}, hit, row), k.expected);
  }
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
