// The data inspector panel beside a hex edit control: rows in both byte
// orders and in hexadecimal, edits written into the document, refused and
// malformed values, "go to:" links, array steps, the outline of the active
// row and a plug-in row from the real test DLLs.
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "gui/GuiTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "InspectorPanelFeed.h"
#include "inspector/DataInspectorPluginLoader.h"

using namespace guitest;

namespace {

// Row indices in the list made by CreateDefaultConverters. They must be adapted when a converter
// is added before or between them; the plug-in row shifts with any new row ahead of it.
enum Row { rowInt8 = 1, rowUInt8 = 2, rowInt32 = 7, rowUtf8 = 13, rowPlug32 = 27 };

class DataInspectorPanel : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the libraries are loaded a single time and the tests share
  // one manager.
  static void SetUpTestSuite() {
    // The test libraries; the two bad ones are reported and skipped.
    TWindowsPluginLoader loader(ProgramFolder() + L"TestPlugins");
    plugins_ = new TPluginManager(loader, [](const Exception&) {});
  }
  static void TearDownTestSuite() { delete plugins_; }

  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 20, 900, 500);
    frame_ = AddPanel(form_);
    edit_ = AddHexEdit(form_);
    auto* m = new TMemoryStream();
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    // Breaks the 0, 1, 2... pattern at one place to get a negative Int8 (-2), which the "go to:"
    // link needs for a backward jump.
    bytes[20] = 0xFE;
    m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    edit_->SetDataStream(m, eaRead | eaWrite | eaResize);
    // Overwrite mode, so that an entered value replaces bytes and the document grows only past its
    // end.
    edit_->SetInsertMode(false);
    document_ = std::make_unique<THexEditInspectedDocument>(edit_);
    FeedPanelFromHexEdit(edit_, frame_);
    frame_->SetDocument(document_.get());
    frame_->SetConverters(CreateDefaultConverters(plugins_, nullptr));
    form_->Show();
    Settle();
  }
  void TearDown() override {
    // The form goes before the document, because the panel on it was given a bare pointer to the
    // document.
    delete form_;
    document_.reset();
  }
  TXmPropertyGrid* Grid() { return frame_->DataInspectorGrid; }
  // Lets pending work finish first: the panel refreshes some time after a caret move, and reading
  // the row at once could give the former value.
  std::string Value(int row) {
    Settle();
    TXmPropertyGridRow data;
    Grid()->GetRowData(row, data);
    return Narrow(data.DataValue);
  }
  void Caret(int64_t offset) {
    edit_->SetSelStart(offset);
    Settle();
  }
  // Types a value into a row and presses Enter.
  void Enter(int row, const wchar_t* text) {
    Grid()->SetFocus();
    Grid()->SetActiveRow(row);
    // The text goes into the grid's in-place editor, so the row must have been made active before;
    // the Enter key then commits it.
    SetWindowTextW(Grid()->InplaceEdit()->Handle(), text);
    SendKey(Grid()->InplaceEdit()->Handle(), VK_RETURN);
    Settle();
  }
  // Reads the whole stream from the start and leaves the stream position at its end.
  std::vector<uint8_t> Bytes() {
    TEditStream* s = edit_->DataStream();
    std::vector<uint8_t> v(static_cast<size_t>(s->GetSize()));
    s->SetPosition(0);
    s->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
    return v;
  }
  void ClickButton(TWinControl* c) { SendMessageW(c->Handle(), BM_CLICK, 0, 0); }

  static TPluginManager* plugins_;
  TForm* form_ = nullptr;
  TDataInspectorFrame* frame_ = nullptr;
  TXmHexEdit* edit_ = nullptr;
  std::unique_ptr<THexEditInspectedDocument> document_;
};
TPluginManager* DataInspectorPanel::plugins_ = nullptr;

TEST_F(DataInspectorPanel, Int32InBothByteOrdersAndInHexadecimal) {
  Caret(4);
  EXPECT_EQ(Value(rowInt32), "117835012");  // 04 05 06 07
  ClickButton(frame_->ByteOrderRadioGroup->Buttons(1));
  EXPECT_EQ(frame_->Inspector()->GetByteOrder(), boBigEndian);
  // The same bytes 04 05 06 07, now read as 0x04050607; before it was 0x07060504.
  EXPECT_EQ(Value(rowInt32), "67438087");
  ClickButton(frame_->IntsAsHexCheckBox);
  TInt32Converter c;
  String hex;
  int32_t n = 0;
  // The converter is called directly and knows no byte order, so the bytes are passed already
  // turned around: 07 06 05 04 stands for 0x04050607.
  c.BytesToStr(hex, {0x07, 0x06, 0x05, 0x04}, idHexUpperCase, n);
  EXPECT_EQ(Value(rowInt32), Narrow(hex));
  frame_->LowerCaseHexLetters = true;
  // Off and on again, which ends in hexadecimal display with the new letter case taken over.
  ClickButton(frame_->IntsAsHexCheckBox);
  ClickButton(frame_->IntsAsHexCheckBox);
  EXPECT_EQ(frame_->Inspector()->GetIntegerDisplay(), idHexLowerCase);
}

TEST_F(DataInspectorPanel, AnOverwrittenInt32TwoBytesBeforeTheEndGrowsTheDocumentByTwo) {
  Caret(98);
  // Two bytes are too few to show an Int32, yet the row can still be edited.
  EXPECT_EQ(Value(rowInt32), "Invalid");
  Enter(rowInt32, L"-2");
  const auto bytes = Bytes();
  ASSERT_EQ(bytes.size(), 102u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 96, bytes.end()),
            (std::vector<uint8_t>{96, 97, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Value(rowInt32), "-2");
  EXPECT_TRUE(edit_->Modified());
}

TEST_F(DataInspectorPanel, AMalformedValueIsShownAndNothingIsWritten) {
  // Has to exist before the edit, to collect the message raised when 300 turns out not to fit into
  // a UInt8.
  TExceptionCatcher catcher;
  Caret(10);
  Enter(rowUInt8, L"300");
  ASSERT_EQ(catcher.Messages.size(), 1u);
  EXPECT_EQ(Narrow(catcher.Messages[0]), "\"300\" is not a valid \"UInt8\"-value");
  EXPECT_EQ(Bytes()[10], 10);
  EXPECT_EQ(Narrow(Grid()->InplaceEdit()->GetText()), "10");
  EXPECT_FALSE(edit_->Modified());
}

TEST_F(DataInspectorPanel, ARefusedWriteRestoresTheRow) {
  edit_->SetReadOnly(true);
  Caret(10);
  Enter(rowUInt8, L"77");
  EXPECT_EQ(Bytes()[10], 10);
  // Both places must fall back to the document's value: the open in-place editor here and the
  // row's data on the next line.
  EXPECT_EQ(Narrow(Grid()->InplaceEdit()->GetText()), "10");
  EXPECT_EQ(Value(rowUInt8), "10");
}

TEST_F(DataInspectorPanel, GoToLinksAndArraySteps) {
  Caret(20);  // FE: Int8 -2
  Paint(Grid());
  ASSERT_TRUE(Grid()->HasAnnotation(rowInt8));
  // Vertical middle of the row, counted from the first visible row since the grid may be scrolled.
  const int y = (rowInt8 - Grid()->TopRow()) * Grid()->RowHeight() + Grid()->RowHeight() / 2;
  Click(Grid()->Handle(), Grid()->AnnotationLeft(rowInt8) + 2, y);
  Settle();
  EXPECT_EQ(edit_->SelStart(), 18);
  // Array steps of the active row's type.
  Grid()->SetActiveRow(rowInt32);
  EXPECT_TRUE(frame_->CanStepArray(inNext));
  frame_->StepArray(inNext);
  EXPECT_EQ(edit_->SelStart(), 22);
  frame_->StepArray(inLast);
  // From caret 22 there are (100 - 22) / 4 = 19 whole items, so the last one starts at 22 + 18 * 4
  // = 94.
  EXPECT_EQ(edit_->SelStart(), 94);
  Grid()->SetActiveRow(rowUtf8);
  EXPECT_FALSE(frame_->CanStepArray(inFirst));
  EXPECT_TRUE(frame_->CanStepArray(inNext));
}

TEST_F(DataInspectorPanel, TheActiveRowIsOutlinedInTheViewWhileTheViewHasNoFocus) {
  Caret(30);
  Grid()->SetFocus();
  Grid()->SetActiveRow(rowInt32);
  EXPECT_EQ(edit_->HighlightStart(), 30);
  EXPECT_EQ(edit_->HighlightLength(), 4);
  edit_->SetFocus();
  Grid()->SetActiveRow(rowInt8);
  // An Int8 outline would have length 1. The 4 of the former row stays because the outline is not
  // renewed while the view itself has the focus.
  EXPECT_EQ(edit_->HighlightLength(), 4);
}

TEST_F(DataInspectorPanel, APluginRowShowsAndEdits) {
  // Stops the test early if the row index no longer meets the plug-in, instead of editing some
  // other type.
  ASSERT_EQ(Narrow(frame_->Inspector()->GetTypeNames(rowPlug32)), "Plug32");
  Caret(4);
  EXPECT_EQ(Value(rowPlug32), "117835012");
  Enter(rowPlug32, L"258");
  const auto bytes = Bytes();
  // 258 is 0x0102, stored with the low byte first and padded to four bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{2, 1, 0, 0}));
  EXPECT_EQ(Value(rowPlug32), "258");
}

TEST_F(DataInspectorPanel, ManyCaretMovesGiveOneGridRefresh) {
  int fetches = 0;
  // The former handler is kept and called by the counting one, so the grid goes on showing real
  // data.
  auto get = Grid()->OnGetData;
  Grid()->OnGetData = [&](TObject* s, int32_t row, String& a, String& b, String& c, bool& d, uint32_t& e,
                          int32_t& f) {
    if (row == Grid()->ActiveRow()) ++fetches;
    return get(s, row, a, b, c, d, e, f);
  };
  Grid()->SetActiveRow(rowInt32);
  Settle();
  // Reset after settling, so the fetches caused by activating the row are not counted.
  fetches = 0;
  for (int i = 0; i < 50; ++i) edit_->SetSelStart(i);
  // The loop handles no window messages, so a fetch at this point would mean that a caret move
  // refreshes the grid directly.
  EXPECT_EQ(fetches, 0);
  // The refresh waits for a paint and then a timer: wait for it, then for
  // the grid's own repaint. One editor reload, plus the active row's repaint.
  EXPECT_TRUE(guitest::WaitFor([&] { return fetches >= 1; }, 30000));
  // GetUpdateRect returns zero once the grid has no area left to paint; checking the upper limit
  // earlier could miss a late repaint.
  EXPECT_TRUE(guitest::WaitFor([&] { return !GetUpdateRect(Grid()->Handle(), nullptr, FALSE); }, 30000));
  Settle();
  EXPECT_LE(fetches, 2);
  EXPECT_EQ(Value(rowInt32), "875770417");  // 31 32 33 34 at the last caret, 49
}

}  // namespace
