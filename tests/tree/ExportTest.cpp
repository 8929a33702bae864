// The exporters' text: HTML (escaped), RTF, separated text, the clipboard
// HTML envelope and the bytes of each clipboard format.
#include "TreeTestSupport.h"
#include "tree/LazyTreesExport.h"

namespace {

// A string tree of "A" with child "B", and "C", texts per node and column.
class Export : public ::testing::Test {
 protected:
  // The text handler looks its answers up in the maps at call time, so a test can change a text
  // after construction and the next export shows it. A node and column without an entry give an
  // empty string. Without columns and in column 0 the texts are "A", "B" and "C"; column 1 appends
  // a "1".
  Export() : tree(&host) {
    tree.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType type, String& text) {
      auto it = texts.find({node, column});
      if (type == ttNormal) text = it != texts.end() ? it->second : String();
      // count is asked first because operator[] would add an empty entry for every node looked up.
      if (type == ttStatic) text = statics.count(node) ? statics[node] : String();
    };
    a = tree.AddChild(nullptr);
    b = tree.AddChild(a);
    c = tree.AddChild(nullptr);
    for (TColumnIndex col : {ColumnNone, 0, 1}) {
      String suffix = col <= 0 ? String() : L"1";
      texts[{a, col}] = L"A" + suffix;
      texts[{b, col}] = L"B" + suffix;
      texts[{c, col}] = L"C" + suffix;
    }
  }
  // Switches the layout from exporting without columns to two of them. Column 0 is the main
  // column, the one that carries the indentation of the levels; column 1 is right-aligned in both
  // header and cells.
  void UseTwoColumns() {
    TExportColumn name;
    name.Index = 0;
    name.Caption = L"Name";
    name.Width = 100;
    TExportColumn size;
    size.Index = 1;
    size.Caption = L"Size";
    size.Width = 50;
    size.Alignment = size.CaptionAlignment = taRightJustify;
    layout.Columns = {name, size};
    layout.MainColumn = 0;
  }
  // Expected markup takes the height from the node itself, so the tests do not depend on a fixed
  // row height.
  String H(PLazyNode n) { return IntToStr(n->NodeHeight); }

  // Declared before the tree, which receives its address, so the host is built first and destroyed
  // last.
  TTestHost host;
  TLazyStringTreeCore tree;
  PLazyNode a, b, c;
  std::map<std::pair<PLazyNode, TColumnIndex>, String> texts;
  std::map<PLazyNode, String> statics;
  TContentExportLayout layout;
};

// The wide overload serves the HTML and text results, the narrow one RTF and clipboard bytes.
bool Has(const String& s, const String& part) { return s.find(part) != String::npos; }
bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST_F(Export, HtmlEscapesEveryTextSoNoCellAddsMarkup) {
  texts[{a, ColumnNone}] = L"a<b & c";
  texts[{c, ColumnNone}] = L"\"><script>alert(1)</script>";
  // The quote in the caption would end the attribute and start a new one if it were written
  // unescaped.
  String html = ContentToHTML(tree, layout, tstAll, L"x\" onload=\"y");
  EXPECT_TRUE(Has(html, L">a&lt;b &amp; c</td>")) << html;
  EXPECT_TRUE(Has(html, L">&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;</td>"));
  EXPECT_TRUE(Has(html, L"caption=\"x&quot; onload=&quot;y\""));
  EXPECT_FALSE(Has(html, L"<script")) << html;
  // Exactly the markup the exporter writes itself remains.
  size_t tags = 0;
  for (wchar_t ch : html) tags += ch == L'<';
  // Five tags come from META, style and table with their closing tags. The rows for A and C have
  // four each, and the row for B has six because of its extra indent cell: 5 + 4 + 6 + 4 = 19.
  EXPECT_EQ(tags, 19u) << html;
}

TEST_F(Export, HtmlRowsWithoutColumnsIndentAndSpanToTheDeepestLevel) {
  String html = ContentToHTML(tree, layout, tstAll);
  EXPECT_EQ(html.rfind(L"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style type=\"text/css\">\r\n", 0), 0u);
  // The deepest node, B, is at level 1, so the table has two grid columns, and A at level 0 spans
  // both.
  EXPECT_TRUE(Has(html, L" <tr class=\"default\">\r\n <td class=\"normalborder\"  height=\"" + H(a) +
                            L"px\" align=left colspan=\"2\">A</td> </tr>\r\n"))
      << html;
  // B gets one blank cell for its level and then its own cell, which needs no span.
  EXPECT_TRUE(Has(html, L" <tr class=\"default\">\r\n <td height=\"" + H(b) +
                            L"px\" class=\"normalborder\">&nbsp;</td> <td class=\"normalborder\"  height=\"" + H(b) +
                            L"px\" align=left>B</td> </tr>\r\n"))
      << html;
  EXPECT_FALSE(Has(html, L"<th"));
  EXPECT_TRUE(html.ends_with(L"</table>"));
  EXPECT_TRUE(Has(html, L".noborder{border-style: none;padding-left: 4px; padding-right: 4px;}\r\n"));
}

TEST_F(Export, HtmlHeaderCellsCarryAlignmentSpanAndWidth) {
  UseTwoColumns();
  layout.Columns[1].BiDiMode = TBiDiMode::bdRightToLeft;
  layout.Columns[1].ParentColor = false;
  // The red byte is the lowest one, so 0x0000FF is written to HTML as #FF0000.
  layout.Columns[1].Color = 0x0000FF;  // red
  String html = ContentToHTML(tree, layout, tstAll);
  // The main column's header spans 2 because its cells share that width with the indentation for
  // level 1.
  EXPECT_TRUE(Has(html, L"<th height=\"19px\" align=left colspan=\"2\" bgcolor=#F0F0F0 width=\"100px\">Name</th>"))
      << html;
  // The column is right-justified, but right-to-left reading swaps the sides, so the cell says
  // align=left. The header keeps its own background; the column's colour shows up only in the
  // cells.
  EXPECT_TRUE(Has(html, L"<th height=\"19px\" dir=\"rtl\" align=left bgcolor=#F0F0F0 width=\"50px\">Size</th>"));
  EXPECT_TRUE(Has(html, L"px\" dir=\"rtl\" align=left bgcolor=#FF0000>A1</td>")) << html;
}

TEST_F(Export, HtmlAndRtfExportOnlyNodesTheModeAndTheEventsLetThrough) {
  tree.SetSelected(b, true);
  tree.TreeOptions().ExportMode = emSelected;
  String html = ContentToHTML(tree, layout, tstAll);
  EXPECT_TRUE(Has(html, L">B</td>"));
  EXPECT_FALSE(Has(html, L">A</td>"));
  EXPECT_FALSE(Has(html, L">C</td>"));
  std::string rtf = ContentToRTF(tree, layout, tstAll);
  EXPECT_TRUE(Has(rtf, "\\u66\\'3f"));   // B
  EXPECT_FALSE(Has(rtf, "\\u65\\'3f"));  // A
  // Text takes every node of the walk.
  EXPECT_EQ(ContentToText(tree, layout, tstAll, L"\t"), L"A\r\n\tB\r\nC\r\n");

  tree.TreeOptions().ExportMode = emAll;
  std::vector<PLazyNode> after;
  layout.OnBeforeNodeExport = [&](TLTExportType, PLazyNode n) { return n != c; };
  layout.OnAfterNodeExport = [&](TLTExportType, PLazyNode n) { after.push_back(n); };
  html = ContentToHTML(tree, layout, tstAll);
  EXPECT_FALSE(Has(html, L">C</td>"));
  // A node refused by OnBeforeNodeExport is skipped completely and gets no closing event either,
  // so c is missing here.
  EXPECT_EQ(after, (std::vector<PLazyNode>{a, b}));
}

// Which nodes each source walks (text takes every node of the walk), and
// which of them each export mode lets into HTML. A collapsed, B selected
// and marked for a cut, C checked and selected.
TEST_F(Export, SourcesWalkTheirNodesAndExportModesFilterThem) {
  // Collapsing A hides B without removing it, which is what separates the visible walk from the
  // full one.
  tree.FullCollapse(nullptr);
  tree.TreeOptions().SetSelectionOptions(tree.SelectionOptions() + toMultiSelect);
  tree.SetSelected(b, true);
  tree.SetSelected(c, true);
  b->States.Include(vsCutOrCopy);
  // The cut-or-copy walk needs the tree to be in a pending copy state as well as the flag on the
  // node.
  tree.DoStateChange({tsCopyPending});
  c->CheckState = csCheckedNormal;
  b->CheckState = csCheckedPressed;  // neither checked nor unchecked
  struct Source {
    TVSTTextSourceType source;
    const wchar_t* text;
  } sources[] = {
      {tstAll, L"A\r\n\tB\r\nC\r\n"},   {tstSelected, L"\tB\r\nC\r\n"}, {tstCutCopySet, L"\tB\r\n"},
      {tstVisible, L"A\r\nC\r\n"},         {tstChecked, L"C\r\n"},
  };
  // The export mode is still the default here and would not matter: text writes whatever nodes the
  // source walks.
  for (const Source& s : sources)
    EXPECT_EQ(ContentToText(tree, layout, s.source, L"\t"), s.text) << static_cast<int>(s.source);
  // The three flags say whether A, B and C should appear in the HTML. B is missing from both check
  // modes because its pressed state counts as neither, so emUnchecked leaves only A.
  struct Mode {
    TLTExportMode mode;
    bool a, b, c;
  } modes[] = {
      {emAll, true, true, true},           {emChecked, false, false, true},
      {emUnchecked, true, false, false},   {emVisibleDueToExpansion, true, false, true},
      {emSelected, false, true, true},
  };
  for (const Mode& m : modes) {
    tree.TreeOptions().ExportMode = m.mode;
    const String html = ContentToHTML(tree, layout, tstAll);
    EXPECT_EQ(Has(html, L">A</td>"), m.a) << static_cast<int>(m.mode);
    EXPECT_EQ(Has(html, L">B</td>"), m.b) << static_cast<int>(m.mode);
    EXPECT_EQ(Has(html, L">C</td>"), m.c) << static_cast<int>(m.mode);
  }
}

// Grid lines and the line style shape the two border classes.
TEST_F(Export, HtmlBorderClassesFollowGridLinesAndLineStyle) {
  auto paint = tree.TreeOptions().PaintOptions();
  tree.TreeOptions().SetPaintOptions(paint + toShowHorzGridLines + toShowVertGridLines);
  // Grid lines give the borders their widths, while this switch turns the style from solid to
  // dotted.
  layout.SolidLines = false;
  const String html = ContentToHTML(tree, layout, tstAll);
  EXPECT_TRUE(Has(html, L".noborder{ border-bottom:1px; border-left: 0px; border-right: 0px; border-top: 1px;"
                        L"border-style:dotted;padding-left: 4px; padding-right: 4px;}\r\n"))
      << html;
  EXPECT_TRUE(Has(html, L".normalborder {vertical-align: top; border-right: 1px; border-left: 1px; border-top: 1px; "
                        L"border-bottom: 1px; border-width: thin; border-style: dotted;padding-left: 4px; "
                        L"padding-right: 4px;}</style>"))
      << html;
}

TEST_F(Export, HtmlWritesTheCellFontOnlyWhenThePaintPassChangedIt) {
  layout.OnPaintText = [&](PLazyNode n, TColumnIndex, TVSTTextType, TExportFont& f) {
    if (n == c) f.Bold = true;
  };
  String html = ContentToHTML(tree, layout, tstAll);
  EXPECT_TRUE(Has(html, L" <td class=\"normalborder\"  style=\"{font-family: 'Tahoma'; font-size: 8pt; font-style: "
                        L"normal; font-weight: bold; text-decoration: none; color: #000000;}\" height=\""))
      << html;
  size_t styles = 0;
  // Searching on from p + 1 steps past the current match, so each style attribute is counted once.
  // Only C's font was changed, hence the single hit.
  for (size_t p = html.find(L"style=\"{"); p != String::npos; p = html.find(L"style=\"{", p + 1)) ++styles;
  EXPECT_EQ(styles, 1u);
}

TEST(ExportEnvelope, OffsetsPointAtTheFragment) {
  // The lengths include an empty fragment, where the start and end offsets are both 269.
  for (size_t length : {size_t(0), size_t(5), size_t(1000)}) {
    std::string fragment(length, 'x');
    std::string block = HTMLClipboardEnvelope(fragment);
    char head[128];
    // Offsets are padded to eight digits, which keeps the header at 97 bytes whatever the
    // fragment's length. The fragment starts at 269, and the closing part after it is 32 bytes
    // long. For length 5 that gives EndFragment 274 and EndHTML 306.
    std::snprintf(head, sizeof head,
                  "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:%08zu\r\nStartFragment:00000269\r\nEndFragment:%08zu\r\n",
                  length + 301, length + 269);
    EXPECT_EQ(block.substr(0, 97), head);
    ASSERT_EQ(block.size(), length + 301);
    EXPECT_EQ(block.substr(97, 15), "<!DOCTYPE HTML ");
    EXPECT_EQ(block.substr(269 - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(block.substr(269, length), fragment);
    EXPECT_EQ(block.substr(length + 269), "<!--EndFragment--></body></html>");
  }
}

TEST_F(Export, RtfWritesEveryCodeUnitAsASignedEscape) {
  texts[{a, ColumnNone}] = L"Az";
  // RTF escapes take signed 16-bit numbers, so 0x8000 becomes -32768 and 0xFFFF becomes -1. The
  // line break that follows is written as one {\par}, not as two escaped characters.
  texts[{b, ColumnNone}] = String(1, wchar_t(0x8000)) + wchar_t(0xFFFF) + L"\r\n";
  texts[{c, ColumnNone}] = String();
  layout.Font.Bold = true;
  // The lowest byte is red: 0x56, 0x34 and 0x12 become red 86, green 52 and blue 18 in the colour
  // table.
  layout.Font.Color = 0x123456;
  // Without columns the single cell takes the client width: 192 pixels × 15 twips = 2880.
  layout.ClientWidth = 192;
  std::string rtf = ContentToRTF(tree, layout, tstAll);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;"
                      "\\red86\\green52\\blue18;}\\paperw16840\\paperh11907\\margl720\\margr720\\margt720\\margb720"
                      "\\uc1\\trowd\\trgaph70\\cellx2880",
                      0),
            0u)
      << rtf;
  // Font, colour and size codes appear in the first cell only; B's cell below repeats just the
  // bold switch. The size is in half points, so 8pt is written as fs16.
  EXPECT_TRUE(Has(rtf, "\\pard\\intbl\\b\\f0\\cf1\\fs16 \\u65\\'3f\\u122\\'3f\\b0\\cell\\row\r\n")) << rtf;
  EXPECT_TRUE(Has(rtf, "\\pard\\intbl\\tab \\b \\u-32768\\'3f\\u-1\\'3f{\\par}\\b0\\cell\\row\r\n")) << rtf;
  // An empty text writes no styling at all.
  EXPECT_TRUE(Has(rtf, "\\pard\\intbl\\cell\\row\r\n\\pard\\par}")) << rtf;

  layout.MetricLocale = false;
  // Paper sizes are in twips, 1440 to the inch: 11 by 8.5 inches gives 15840 by 12240.
  EXPECT_TRUE(Has(ContentToRTF(tree, layout, tstAll), "\\paperw15840\\paperh12240"));
}

TEST_F(Export, RtfColumnsGetTwipBordersAndAHeaderRow) {
  UseTwoColumns();
  // At 120 pixels per inch a pixel is 1440 / 120 = 12 twips. Cell borders are cumulative right
  // edges, so widths 100 and 50 give 1200 and then 1800.
  layout.PixelsPerInch = 120;
  std::string rtf = ContentToRTF(tree, layout, tstAll);
  EXPECT_TRUE(Has(rtf, "\\trgaph70\\cellx1200\\cellx1800\\pard\\intbl\\ql\\f0\\cf1\\fs16 \\u78\\'3f")) << rtf;
  EXPECT_TRUE(Has(rtf, "\\cell\\qr \\u83\\'3f"));  // "Size" right-aligned
  EXPECT_TRUE(Has(rtf, "\\pard\\intbl\\qr \\u65\\'3f\\u49\\'3f\\cell\\row\r\n")) << rtf;  // A1
}

TEST_F(Export, TextQuotesCellsHoldingTheSeparatorAndPadsLevels) {
  UseTwoColumns();
  // Holds both the separator and quotes, so the cell must be quoted and its inner quotes doubled.
  texts[{b, 1}] = L"x,\"y\"";
  statics[c] = L"(static)";
  String text = ContentToText(tree, layout, tstAll, L",");
  // The tree has two levels, so the main column takes two fields. A is followed by an empty field
  // and B is preceded by one, which keeps Size in the third field on each line.
  EXPECT_EQ(text, L"Name,,Size\r\nA,,A1\r\n,B,\"x,\"\"y\"\"\"\r\nC,,C1\r\n");
  auto options = tree.TreeOptions().StringOptions();
  // The static text for C was there during the first export but was left out; this option is what
  // appends it, after a space.
  options.Include(toShowStaticText);
  tree.TreeOptions().SetStringOptions(options);
  EXPECT_TRUE(Has(ContentToText(tree, layout, tstAll, L";"), L"\r\nC (static);;C1 (static)\r\n"));
}

TEST_F(Export, ClipboardBytesPerFormat) {
  UseTwoColumns();
  layout.ListSeparator = L";";
  texts[{a, 0}] = L"\u00e9";
  std::string unicode = ContentToClipboardBytes(tree, layout, TContentFormat::cfUnicodeText, tstAll);
  ASSERT_GE(unicode.size(), 6u);
  // UTF-16 with the low byte first, so each ASCII letter is followed by a zero byte.
  EXPECT_EQ(unicode.substr(0, 4), std::string("N\0a\0", 4));
  // The last four bytes are the line feed and a two-byte terminator.
  EXPECT_EQ(unicode.substr(unicode.size() - 4), std::string("\n\0\0\0", 4));
  std::string csv = ContentToClipboardBytes(tree, layout, TContentFormat::cfCSV, tstAll);
  // This format is narrow text, in which é comes out as a question mark. The length is given
  // explicitly so that the terminating zero is compared too: 12 + 7 + 7 + 7 bytes of text and 1
  // for the zero make 34.
  EXPECT_EQ(csv, std::string("Name;;Size\r\n?;;A1\r\n;B;B1\r\nC;;C1\r\n\0", 34));
  std::string text = ContentToClipboardBytes(tree, layout, TContentFormat::cfText, tstAll);
  // Plain text is separated by tabs; the layout's ListSeparator applies to the CSV format.
  EXPECT_EQ(text.substr(0, 11), "Name\t\tSize\r");
  std::string html = ContentToClipboardBytes(tree, layout, TContentFormat::cfHTML, tstAll);
  EXPECT_EQ(html.rfind("Version:1.0\r\n", 0), 0u);
  EXPECT_EQ(html.back(), '\0');
  EXPECT_TRUE(Has(html, ">\xc3\xa9</td>"));  // UTF-8
  // With no format the result has no bytes at all, not even a terminator.
  EXPECT_TRUE(ContentToClipboardBytes(tree, layout, TContentFormat::cfNone, tstAll).empty());
}

}  // namespace
