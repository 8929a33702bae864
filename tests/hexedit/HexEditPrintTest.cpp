// Printing a hex edit control through a printer that draws on a memory
// device with set measures and records every text drawn.
#include <map>

#include "data/XmFileStreams.h"
#include "gui/Printers.h"
#include "hexedit/DocumentTestHost.h"
#include "hexedit/XmHexEditPrint.h"

namespace {

using namespace doctest;

// Page counts from 1, since the printer raises the page count before anything is drawn on that
// page. The colours are stored as plain RGB, so expectations must pass theirs through ColorToRGB
// too.
struct TTextRecord {
  int Page;
  int X, Y;
  String Text;
  COLORREF Fore, Back;
};

// One log is shared by the canvas, the printer and the fixture. To clear it between two prints,
// assign a fresh value into the object (`*Log = TPrintLog()`); pointing Log at a new object would
// leave the printer writing to the old one.
struct TPrintLog {
  std::vector<TTextRecord> Texts;
  int Pages = 0;
  bool Started = false, Ended = false, Aborted = false;
  // The texts at one height of one page, left to right.
  std::vector<TTextRecord> Row(int page, int y) const {
    std::vector<TTextRecord> row;
    for (const TTextRecord& t : Texts)
      if (t.Page == page && t.Y == y) row.push_back(t);
    // Sorting by X lets tests index the columns whatever order they were drawn in. Texts with an
    // equal X would come out in no fixed order.
    std::sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.X < b.X; });
    return row;
  }
};

class TRecordingCanvas : public TCanvas {
 public:
  explicit TRecordingCanvas(std::shared_ptr<TPrintLog> log) : log_(std::move(log)) {}
  void TextOut(int x, int y, const String& text) override {
    // The colours are read at the moment of the call, because font and brush may change before the
    // next text.
    log_->Texts.push_back({log_->Pages, x, y, text, ColorToRGB(Font()->Color()), ColorToRGB(Brush()->Color())});
    TCanvas::TextOut(x, y, text);
  }

 private:
  std::shared_ptr<TPrintLog> log_;
};

// A page of 800 x 1000 pixels at 96 dpi on paper of 850 x 1100.
class TTestPrinter : public TPrinter {
 public:
  // The base class is initialised before log_, so the canvas gets its copy of the pointer before
  // the parameter is moved from.
  explicit TTestPrinter(std::shared_ptr<TPrintLog> log)
      : TPrinter(std::make_unique<TRecordingCanvas>(log)), log_(std::move(log)) {}
  std::map<int, int> Caps{{HORZRES, 800},        {VERTRES, 1000},       {PHYSICALWIDTH, 850},
                          {PHYSICALHEIGHT, 1100}, {PHYSICALOFFSETX, 25}, {PHYSICALOFFSETY, 50},
                          {LOGPIXELSX, 96},       {LOGPIXELSY, 96}};
  // An index missing from Caps makes at() throw std::out_of_range, so a newly queried measure
  // shows up as a failure and not as a silent zero.
  int DeviceCaps(int index) override { return Caps.at(index); }

 protected:
  // A fresh memory device context holds only a 1 x 1 bitmap, so the drawing leaves no usable
  // picture and the tests rely on the log alone.
  TOwnedDC CreatePrinterDC() override { return TOwnedDC(CreateCompatibleDC(nullptr)); }
  void StartDocument(HDC) override { log_->Started = true; }
  void StartDevicePage(HDC) override { ++log_->Pages; }
  void EndDevicePage(HDC) override {}
  void EndDocument(HDC) override { log_->Ended = true; }
  void AbortDocument(HDC) override { log_->Aborted = true; }

 private:
  std::shared_ptr<TPrintLog> log_;
};

class HexEditPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = std::make_shared<TPrintLog>();
    Printer_ = new TTestPrinter(Log);
    // The printer in use so far is kept so that TearDown can put it back; the tests replace global
    // state.
    previous_ = SetPrinter(Printer_);
    Form = std::make_unique<TForm>(Application);
    Form->SetBounds(0, 0, 600, 400);
    Edit = new TXmHexEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetAlign(alClient);
    Edit->OffsetForeColor = clBlue;
    Edit->Font()->SetColor(clMaroon);
    Edit->SetColor(clWhite);
    Form->Show();
    SetData(Bytes(1000));
    Print = std::make_unique<TXmHexEditPrint>(nullptr);
  }
  void TearDown() override {
    // The print object refers to the control, so it goes before the form that owns the control.
    // SetPrinter then hands back the test printer, which is deleted here.
    Print.reset();
    Form.reset();
    delete SetPrinter(previous_);
    Settle();
  }
  void SetData(const std::vector<uint8_t>& bytes) {
    auto* m = new TMemoryStream();
    // The data pointer of an empty vector may be null, so nothing is written and the stream stays
    // at size 0.
    if (!bytes.empty()) m->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    Edit->SetDataStream(m, eaRead | eaWrite | eaResize);
  }
  void Select(int64_t start, int64_t length) {
    // The start comes first because setting it collapses the selection; a length set earlier would
    // be lost.
    Edit->SetSelStart(start);
    Edit->SetSelLength(length);
  }
  // Attaches the control now, so its colours and font are taken as they are.
  void Attach() { Print->SetHexEdit(Edit); }
  const TPrintLayout& L() { return Print->Layout(); }

  std::shared_ptr<TPrintLog> Log;
  TTestPrinter* Printer_ = nullptr;
  std::unique_ptr<TForm> Form;
  TXmHexEdit* Edit = nullptr;
  std::unique_ptr<TXmHexEditPrint> Print;

 private:
  TPrinter* previous_ = nullptr;
};

// Offset 100 is 6 * 16 + 4: the row is labelled 96 and the byte stands in column 4, after 4 * 3
// hex characters. The five texts are two in the header and three in the row.
TEST_F(HexEditPrint, OneByteAtOffset100PrintsOneRowOnOnePage) {
  Select(100, 1);
  Attach();
  Print->Print(true);
  EXPECT_TRUE(Log->Ended);
  EXPECT_FALSE(Log->Aborted);
  EXPECT_EQ(Log->Pages, 1);
  EXPECT_EQ(L().BytesPerLine, 16);
  // Margins of 25 mm at 96 dpi, less what the paper's edges take.
  EXPECT_EQ(L().OffsetX, MulDiv(25, 960, 254) - 25);
  // MulDiv rounds 24000 / 254 to 94, which puts the offsets at x = 69 and the header at y = 44.
  EXPECT_EQ(L().HeaderY, MulDiv(25, 960, 254) - 50);
  auto header = Log->Row(1, L().HeaderY);
  ASSERT_EQ(header.size(), 2u);
  EXPECT_EQ(header[0].Text, L"Offset(h)");
  EXPECT_EQ(header[0].Fore, ColorToRGB(clBlue));
  EXPECT_EQ(header[0].Back, ColorToRGB(clWhite));
  EXPECT_EQ(header[1].X, L().HexX);
  EXPECT_EQ(header[1].Text.substr(0, 9), L"00 01 02 ");
  EXPECT_EQ(header[1].Text.size(), 16u * 3);
  auto row = Log->Row(1, L().FirstRowY);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].Text, Edit->FormatOffset(96, L().OffsetDigits));
  EXPECT_EQ(row[0].X, L().OffsetX);
  EXPECT_EQ(row[1].Text, L"64");
  EXPECT_EQ(row[1].X, L().HexX + 4 * 3 * L().CharWidth);
  EXPECT_EQ(row[1].Fore, ColorToRGB(clMaroon));
  EXPECT_EQ(row[2].Text, L"d");
  EXPECT_EQ(row[2].X, L().TextX + 4 * L().CharWidth);
  EXPECT_EQ(Log->Texts.size(), 5u);
}

// The selection covers offsets 54 to 73, ten bytes on each of two rows. A group of four takes 4 *
// 2 + 1 = 9 characters, so column 6, the third byte of group 1, starts at 9 + 4 = 13.
TEST_F(HexEditPrint, AGroupedSelectionFromTheSixthByteOfARowStartsAtItsGroupPosition) {
  Edit->SetByteGroupSize(4);
  Select(16 * 3 + 6, 20);
  Attach();
  Print->Print(true);
  auto row = Log->Row(1, L().FirstRowY);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1].X, L().HexX + (1 * 9 + 2 * 2) * L().CharWidth);
  std::vector<uint8_t> bytes = Bytes(10, 54);
  EXPECT_EQ(row[1].Text, Edit->BytesToGroupedHexText(bytes.data(), 54, 10, 0));
  // The header labels a group by its first byte only: two digits, then seven spaces.
  EXPECT_EQ(Log->Row(1, L().HeaderY)[1].Text.substr(0, 9), L"00       ");
  auto next = Log->Row(1, L().FirstRowY + L().LineHeight);
  ASSERT_EQ(next.size(), 3u);
  EXPECT_EQ(next[0].Text, Edit->FormatOffset(64, L().OffsetDigits));
  EXPECT_EQ(next[1].X, L().HexX);
}

TEST_F(HexEditPrint, FittedRowsPrintAShortRangeOnOneLine) {
  Edit->SetFitRows(true);
  Select(0, 10);
  Attach();
  Print->Print(true);
  EXPECT_EQ(L().BytesPerLine, 10);
  auto row = Log->Row(1, L().FirstRowY);
  ASSERT_EQ(row.size(), 3u);
  // Unlike the header, the row text has no space after its last byte.
  EXPECT_EQ(row[1].Text, L"00 01 02 03 04 05 06 07 08 09");
  EXPECT_EQ(row[2].X, L().TextX);
}

TEST_F(HexEditPrint, RowsWiderThanThePage) {
  Edit->SetBytesPerRow(256);
  Attach();
  // Without a handler the lines take what fits.
  Print->Print(false);
  EXPECT_LT(L().BytesFit, 256);
  EXPECT_EQ(L().BytesPerLine, L().BytesFit);
  EXPECT_TRUE(Log->Ended);

  // The handler may accept the narrower lines.
  *Log = TPrintLog();
  int asked = 0, requested = 0, visible = 0;
  // The requested width is passed by reference; the value left in it is the handler's answer.
  Print->OnPageTooSmall = [&](TObject*, int& req, int vis) {
    ++asked;
    requested = req;
    visible = vis;
    req = vis;
  };
  Print->Print(false);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(requested, 256);
  EXPECT_EQ(visible, L().BytesFit);
  EXPECT_EQ(L().BytesPerLine, L().BytesFit);
  EXPECT_TRUE(Log->Ended);

  // Or cancel: the job is dropped and nothing is printed.
  *Log = TPrintLog();
  Print->OnPageTooSmall = [](TObject*, int&, int) { Abort(); };
  // Abort raises the silent exception, which Print keeps to itself after dropping the job. An
  // ordinary exception is passed on to the caller, as the next test checks.
  EXPECT_NO_THROW(Print->Print(false));
  EXPECT_TRUE(Log->Aborted);
  EXPECT_FALSE(Log->Ended);
  EXPECT_TRUE(Log->Texts.empty());
  EXPECT_FALSE(Printer_->Printing());
}

TEST_F(HexEditPrint, AnErrorWhilePrintingAbortsTheJobAndGoesOn) {
  Edit->SetBytesPerRow(256);
  Attach();
  Print->OnPageTooSmall = [](TObject*, int&, int) { throw Exception(L"paper jam"); };
  EXPECT_THROW(Print->Print(false), Exception);
  EXPECT_TRUE(Log->Aborted);
  EXPECT_FALSE(Log->Ended);
  // The printer must be out of its printing state even though the exception left Print, or it
  // could not take another job.
  EXPECT_FALSE(Printer_->Printing());
}

TEST_F(HexEditPrint, WholeDataSpreadsOverPagesWithTheirOffsets) {
  SetData(Bytes(2000));
  Attach();
  Print->Print(false);
  // 2000 / 16 is exactly 125, so no partial row is lost by the division.
  const int64_t lines = 2000 / 16;
  // Rounds up: at 50 lines a page, 125 rows would give (125 + 49) / 50 = 3 pages.
  const int pages = static_cast<int>((lines + L().LinesPerPage - 1) / L().LinesPerPage);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(Log->Pages, pages);
  EXPECT_EQ(PrintPageCount(L(), 0, 1999), pages);
  for (int page = 1; page <= pages; ++page) {
    auto first = Log->Row(page, L().FirstRowY);
    ASSERT_EQ(first.size(), 3u) << page;
    EXPECT_EQ(first[0].Text, Edit->FormatOffset(int64_t(page - 1) * L().LinesPerPage * 16, L().OffsetDigits));
    EXPECT_EQ(Log->Row(page, L().HeaderY).size(), 2u);
  }
  // Every byte once: the last page holds the remaining rows.
  int rows = 0;
  // Each row draws one text at the offset column, so counting those from the first row down counts
  // rows and leaves out the headers.
  for (const TTextRecord& t : Log->Texts)
    if (t.X == L().OffsetX && t.Y >= L().FirstRowY) ++rows;
  EXPECT_EQ(rows, lines);
}

TEST_F(HexEditPrint, TheHeaderNamesTheOffsetBaseAndTextOnlyViewsHaveNoHexHeader) {
  Edit->SetOffsetBase(obDec);
  Edit->SetVisibleColumns(vcText);
  Select(0, 4);
  Attach();
  Print->Print(true);
  auto header = Log->Row(1, L().HeaderY);
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0].Text, L"Offset(d)");
  auto row = Log->Row(1, L().FirstRowY);
  // Just the offset and the text column are drawn, so the text is the second entry and not the
  // third.
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[1].X, L().TextX);
}

// Started is set only by StartDocument, so these checks fail if a job is opened and then dropped,
// not just if something is drawn.
TEST_F(HexEditPrint, NothingToPrintStartsNoJob) {
  SetData({});
  Attach();
  Print->Print(false);
  EXPECT_FALSE(Log->Started);
  Print->PrintRange(5, 4);
  Print->PrintRange(-1, 3);
  EXPECT_FALSE(Log->Started);
  TXmHexEditPrint unattached(nullptr);
  unattached.Print(false);
  EXPECT_FALSE(Log->Started);
}

TEST_F(HexEditPrint, ARefusedReadLockDrawsNothing) {
  TTempFolder folder;
  String f = folder.Write(L"locked.bin", Bytes(64));
  auto* source = new TLockableFileStream(f);
  // Locked while attached, so the layer knows the size.
  source->LockAll(false, 0);
  Edit->SetDataStream(source, eaRead);
  source->Unlock();
  Attach();
  // Share mode 0 shuts out every other open of the file. The call itself succeeds only if the
  // source holds no handle after Unlock.
  HANDLE other = CreateFileW(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  Print->Print(false);
  CloseHandle(other);
  // The refusal comes once the document has begun, so the job has to be aborted and not merely
  // skipped.
  EXPECT_TRUE(Log->Started);
  EXPECT_TRUE(Log->Aborted);
  EXPECT_TRUE(Log->Texts.empty());
  // Readable again, it prints.
  *Log = TPrintLog();
  // The same print object is used without attaching again, so a refused lock must leave it usable.
  Print->Print(false);
  EXPECT_TRUE(Log->Ended);
  EXPECT_FALSE(Log->Texts.empty());
}

}  // namespace
