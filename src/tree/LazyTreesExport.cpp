/*
 * Turns the nodes of a string tree into HTML, RTF, separated text, clipboard bytes or a series of
 * callbacks. Each exporter that reads the tree holds a TExportOperation and steps a TSourceWalk
 * until the nodes run out or the operation is canceled, so a canceled export keeps what it
 * gathered so far. Cell texts come from tree.DoGetText; the layout brings columns, fonts and
 * events. HTML and text walk twice, because the deepest level must be known before the first row;
 * RTF walks once and puts its font and color tables together last. ContentToClipboardBytes picks
 * an exporter and adds encoding and terminator.
 */
#include "tree/LazyTreesExport.h"

#include <cmath>
#include <cstdio>

#include "rtl/SysUtils.h"

namespace {

const wchar_t* const CRLF = L"\r\n";

String Num(int64_t v) { return std::to_wstring(v); }

bool IsRightToLeft(TBiDiMode mode) { return mode != TBiDiMode::bdLeftToRight; }

TAlignment Mirrored(TAlignment a) {
  if (a == taLeftJustify) return taRightJustify;
  if (a == taRightJustify) return taLeftJustify;
  return a;
}

// Walks the nodes of a source type.
struct TSourceWalk {
  // Holds no position of its own: the caller keeps the current node, so a second pass just calls
  // First again.
  TLazyStringTreeCore& Tree;
  TVSTTextSourceType Source;
  PLazyNode First() {
    // The cases here and in Next must stay paired. A source handled in only one of them would
    // start in one sequence and go on in another. Sources without a case walk all nodes through
    // GetFirst and GetNext.
    switch (Source) {
      case tstInitialized: return Tree.GetFirstInitialized();
      case tstSelected: return Tree.GetFirstSelected();
      case tstCutCopySet: return Tree.GetFirstCutCopy();
      case tstVisible: return Tree.GetFirstVisible(nullptr, true);
      case tstChecked: return Tree.GetFirstChecked(csCheckedNormal);
      default: return Tree.GetFirst();
    }
  }
  PLazyNode Next(PLazyNode n) {
    switch (Source) {
      case tstInitialized: return Tree.GetNextInitialized(n);
      case tstSelected: return Tree.GetNextSelected(n);
      case tstCutCopySet: return Tree.GetNextCutCopy(n);
      case tstVisible: return Tree.GetNextVisible(n, true);
      case tstChecked: return Tree.GetNextChecked(n, csCheckedNormal);
      default: return Tree.GetNext(n);
    }
  }
};

bool CanExportNode(TLazyStringTreeCore& tree, PLazyNode node) {
  // Narrows the walk further, on top of the source type. Modes without a case let each node
  // through.
  switch (tree.TreeOptions().ExportMode) {
    case emChecked: return node->CheckState == csCheckedNormal;
    case emUnchecked: return node->CheckState == csUncheckedNormal;
    // Looks at the direct parent only, not at the ancestors above it; a node without a parent is
    // refused.
    case emVisibleDueToExpansion: return node->Parent && node->Parent->States.Contains(vsExpanded);
    case emSelected: return tree.Selected(node);
    default: return true;
  }
}

// The export operation bracket, ended on every path.
struct TExportOperation {
  // Declare it before any tree access and never copy it: each copy would call EndOperation once
  // more without a matching start. If StartOperation throws, the destructor does not run, so an
  // end follows only a completed start.
  TLazyTreeCore& Tree;
  explicit TExportOperation(TLazyTreeCore& t) : Tree(t) { Tree.StartOperation(okExport); }
  ~TExportOperation() { Tree.EndOperation(okExport); }
};

bool PassesNodeEvent(const TContentExportLayout& layout, TLTExportType type, PLazyNode node) {
  // Without a handler each node passes. A handler that returns false drops the node, and the
  // callers then skip OnAfterNodeExport for it as well. Callers test CanExportNode first, so the
  // handler does not see nodes which the export mode has already refused.
  return !layout.OnBeforeNodeExport || layout.OnBeforeNodeExport(type, node);
}

// The columns to write: the visible ones, or one pseudo column.
std::vector<TExportColumn> ExportColumns(const TContentExportLayout& layout) {
  // An empty column list yields one column with the index ColumnNone, so the HTML and RTF row
  // loops need no separate path for trees without columns.
  if (!layout.Columns.empty()) return layout.Columns;
  TExportColumn c;
  c.Index = ColumnNone;
  c.Alignment = c.CaptionAlignment = layout.Alignment;
  c.BiDiMode = layout.BiDiMode;
  return {c};
}

bool IsMainColumn(const TContentExportLayout& layout, const TExportColumn& c) {
  // The pseudo column counts as main, otherwise a tree without columns would lose its indentation.
  return layout.Columns.empty() || c.Index == layout.MainColumn;
}

// Code units of UTF-16, whatever the width of wchar_t.
template <class F>
void ForEachUtf16(const String& s, F&& f) {
  for (wchar_t ch : s) {
    uint32_t c = static_cast<uint32_t>(ch);
    // Where wchar_t has 32 bits, a character above 0xFFFF is split into a surrogate pair: 0x1F600
    // less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00. Where it has 16 bits, the pair is
    // already in the string and its halves pass through one by one.
    if (c > 0xFFFF && c <= 0x10FFFF) {
      c -= 0x10000;
      f(static_cast<uint16_t>(0xD800 + (c >> 10)));
      f(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      f(static_cast<uint16_t>(c));
    }
  }
}

String FontProperties(const TExportFont& f) {
  // The result ends with the closing brace, so callers write only the opening one. The name is
  // escaped because the text also lands inside a quoted style attribute, where a bare double quote
  // would end the attribute.
  String s = L"font-family: '" + HTMLEscape(f.Name) + L"'; ";
  // A negative Size selects Height, written in pixels, in place of the point size.
  if (f.Size < 0)
    s += L"font-size: " + Num(f.Height) + L"px; ";
  else
    s += L"font-size: " + Num(f.Size) + L"pt; ";
  s += L"font-style: " + String(f.Italic ? L"italic" : L"normal") + L"; ";
  s += L"font-weight: " + String(f.Bold ? L"bold" : L"normal") + L"; ";
  s += L"text-decoration: " + String(f.Underline ? L"underline" : L"none") + L"; ";
  s += L"color: " + HTMLColor(f.Color) + L";}";
  return s;
}

String HTMLAlignment(TAlignment a, TBiDiMode mode) {
  String s;
  // Right-to-left swaps left and right and adds the dir attribute: taLeftJustify becomes dir="rtl"
  // with align=right, while centered text stays centered.
  if (IsRightToLeft(mode)) {
    a = Mirrored(a);
    s = L" dir=\"rtl\"";
  }
  switch (a) {
    case taRightJustify: return s + L" align=right";
    case taCenter: return s + L" align=center";
    default: return s + L" align=left";
  }
}

std::string DefaultAnsi(const String& s) {
  std::string r;
  r.reserve(s.size());
  // Replaces each unit outside ASCII with one question mark, so the length is kept. The cast to
  // unsigned matters where wchar_t is signed: a negative value would otherwise pass the test
  // against 128.
  for (wchar_t c : s) r += static_cast<uint32_t>(c) < 128 ? static_cast<char>(c) : '?';
  return r;
}

}  // namespace

// Captions and cell texts are escaped: a "<" or "&" in the user's data would
// otherwise break the table or be read as markup.
String HTMLEscape(const String& s) {
  String r;
  r.reserve(s.size());
  for (wchar_t c : s) {
    switch (c) {
      case L'&': r += L"&amp;"; break;
      case L'<': r += L"&lt;"; break;
      case L'>': r += L"&gt;"; break;
      case L'"': r += L"&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

String HTMLColor(uint32_t color) {
  // Room for exactly the hash sign, six digits and the terminator. The lowest byte of the color is
  // red, so 0x0000FF gives #FF0000; the masks keep each part to two digits and drop the top byte.
  wchar_t buf[8];
  std::swprintf(buf, 8, L"#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return buf;
}

// ---------------------------------------------------------------------------
String ContentToHTML(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source,
                     const String& caption) {
  TExportOperation operation(tree);
  const bool useColumns = !layout.Columns.empty();
  const auto paint = tree.TreeOptions().PaintOptions();
  const String cellPadding =
      L"padding-left: " + Num(tree.Margin()) + L"px; padding-right: " + Num(tree.Margin()) + L"px;";
  const String indentWidth = Num(tree.Indent());
  String tableAttributes = L" ";
  if (!caption.empty()) tableAttributes += L"caption=\"" + HTMLEscape(caption) + L"\"";
  // A negative BorderWidth leaves the border out; 0 gives border="1", since one is added.
  if (layout.BorderWidth >= 0) tableAttributes += L" border=\"" + Num(layout.BorderWidth + 1) + L"\" frame=box";

  // The markup declares UTF-8 although the result is a wide string, so whoever stores it as bytes
  // has to encode it as UTF-8, as ContentToClipboardBytes does.
  String b = L"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
  b += L"<style type=\"text/css\">";
  b += CRLF;
  b += L".default{" + FontProperties(layout.Font) + CRLF;
  b += L".header{" + FontProperties(layout.HeaderFont) + CRLF;
  const String lineStyle = layout.SolidLines ? L"solid;" : L"dotted;";
  if (paint.Contains(toShowHorzGridLines))
    b += L".noborder{ border-bottom:1px; border-left: 0px; border-right: 0px; border-top: 1px;border-style:" +
         lineStyle;
  else
    b += L".noborder{border-style: none;";
  b += cellPadding + L"}" + CRLF;
  b += L".normalborder {vertical-align: top; ";
  b += paint.Contains(toShowVertGridLines) ? L"border-right: 1px; border-left: 1px; "
                                           : L"border-right: none; border-left:none; ";
  b += paint.Contains(toShowHorzGridLines) ? L"border-top: 1px; border-bottom: 1px; "
                                           : L"border-top:none; border-bottom: none;";
  b += L"border-width: thin; border-style: " + lineStyle + cellPadding + L"}";
  b += L"</style>";
  b += CRLF;
  b += L"<table class=\"default\" style=\"border-collapse: collapse;\" bgcolor=" + HTMLColor(layout.Color) +
       tableAttributes + L" cellspacing=\"0\">" + CRLF;

  TSourceWalk walk{tree, source};
  // The main column spans maxLevel + 1 table columns, which lets rows of different depth line up.
  // Only nodes that pass the export mode count here; OnBeforeNodeExport is not asked yet, so its
  // handler runs once per node, and a node it drops later can still widen the span.
  uint32_t maxLevel = 0;
  for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n))
    if (CanExportNode(tree, n)) maxLevel = std::max(maxLevel, tree.GetNodeLevel(n));

  const std::vector<TExportColumn> columns = ExportColumns(layout);
  if (useColumns) {
    if (layout.OnBeforeHeaderExport) layout.OnBeforeHeaderExport(etHTML);
    b += L"<tr class=\"header\" style=\"" + cellPadding + L"\">" + CRLF;
    for (const TExportColumn& c : columns) {
      if (layout.OnBeforeColumnExport) layout.OnBeforeColumnExport(etHTML, c.Index);
      b += L"<th height=\"" + Num(layout.HeaderHeight) + L"px\"" + HTMLAlignment(c.CaptionAlignment, c.BiDiMode);
      // Must reserve the same width as the rows below: with maxLevel 2 the main caption spans 3
      // table columns.
      if (maxLevel > 0 && c.Index == layout.MainColumn) b += L" colspan=\"" + Num(maxLevel + 1) + L"\"";
      b += L" bgcolor=" + HTMLColor(layout.BtnFace) + L" width=\"" + Num(c.Width) + L"px\">";
      b += HTMLEscape(c.Caption) + L"</th>";
      if (layout.OnAfterColumnExport) layout.OnAfterColumnExport(etHTML, c.Index);
    }
    b += L"</tr>";
    b += CRLF;
    if (layout.OnAfterHeaderExport) layout.OnAfterHeaderExport(etHTML);
  }

  const bool showStatic = tree.StringOptions().Contains(toShowStaticText);
  for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n)) {
    if (!CanExportNode(tree, n) || !PassesNodeEvent(layout, etHTML, n)) continue;
    const uint32_t level = tree.GetNodeLevel(n);
    const String height = Num(n->NodeHeight);
    b += L" <tr class=\"default\">";
    b += CRLF;
    for (const TExportColumn& c : columns) {
      // A fresh copy for each cell, so what a handler changes does not leak into the next one.
      // Comparing it with the layout font afterwards decides whether the cell needs an inline
      // style or can rely on the class.
      TExportFont font = layout.Font;
      if (layout.OnPaintText) layout.OnPaintText(n, c.Index, ttNormal, font);
      const bool fontChanged = !(font == layout.Font);
      const bool main = IsMainColumn(layout, c);
      if (main) {
        // One spacer cell per level. With maxLevel 2, a node at level 1 gets one spacer and a text
        // cell spanning 2, a node at level 2 gets two spacers and a plain text cell; both fill 3
        // table columns.
        for (uint32_t i = 0; i < level; ++i) {
          if (!useColumns || c.ParentColor) {
            b += i == 0 ? L" <td height=\"" + height + L"px\" class=\"normalborder\">&nbsp;</td>"
                        : String(L" <td>&nbsp;</td>");
          } else {
            b += L"<td class=\"noborder\" width=\"" + indentWidth + L"\" height=\"" + height + L"px\" bgcolor=" +
                 HTMLColor(c.Color) + L">&nbsp;</td>";
          }
        }
      }
      auto e = TVSTGetCellTextEventArgs::Create(n, c.Index, etHTML);
      // Fills CellText and StaticText in e; the export type passed to Create lets the handler tell
      // an export from painting.
      tree.DoGetText(e);
      if (fontChanged)
        b += L" <td class=\"normalborder\"  style=\"{" + FontProperties(font) + L"\" height=\"";
      else
        b += L" <td class=\"normalborder\"  height=\"";
      b += height + L"px\"" + HTMLAlignment(c.Alignment, c.BiDiMode);
      if (main && level < maxLevel) b += L" colspan=\"" + Num(maxLevel - level + 1) + L"\"";
      if (useColumns && !c.ParentColor) b += L" bgcolor=" + HTMLColor(c.Color);
      b += L">" + HTMLEscape(e.CellText);
      if (showStatic && !e.StaticText.empty()) b += L" " + HTMLEscape(e.StaticText);
      b += L"</td>";
    }
    if (layout.OnAfterNodeExport) layout.OnAfterNodeExport(etHTML, n);
    b += L" </tr>";
    b += CRLF;
  }
  // Reached after a cancel too. Cancellation is tested only between rows, so the table closes
  // after a complete row.
  b += L"</table>";
  return b;
}

// ---------------------------------------------------------------------------
namespace {

class TRTFWriter {
 public:
  // Styled adds to the two lists while Body grows. Body refers to fonts and colors by position, so
  // entries must not be removed or reordered before the tables are written.
  std::string Body;
  std::vector<String> Fonts;
  std::vector<uint32_t> Colors;

  void Raw(const char* s) { Body += s; }
  void Raw(const std::string& s) { Body += s; }

  void Styled(const String& text, const TExportFont& font) {
    // Leaving early keeps fonts and colors used only by empty texts out of the tables.
    if (text.empty()) return;
    if (font.Underline) Body += "\\ul";
    if (font.Italic) Body += "\\i";
    if (font.Bold) Body += "\\b";
    // Font, color and size are written only when they differ from the previous run. This works
    // across cells because \pard resets paragraph settings, not character settings. The members
    // start at -1, so the first run writes its font and color.
    int fontIndex = IndexOf(Fonts, font.Name);
    if (fontIndex != currentFont_) {
      currentFont_ = fontIndex;
      Body += "\\f" + std::to_string(fontIndex);
    }
    int colorIndex = IndexOf(Colors, font.Color);
    if (colorIndex != currentColor_) {
      currentColor_ = colorIndex;
      // Color numbers are one higher than the list position, because the table opens with an empty
      // entry that stands for the default color.
      Body += "\\cf" + std::to_string(colorIndex + 1);
    }
    if (font.Size != currentSize_) {
      currentSize_ = font.Size;
      // RTF counts font sizes in half points: 10 points become \fs20.
      Body += "\\fs" + std::to_string(2 * font.Size);
    }
    Body += ' ';
    Escaped(Body, text);
    // Underline, italic and bold are not remembered between runs, so each run switches off what it
    // switched on.
    if (font.Underline) Body += "\\ul0";
    if (font.Italic) Body += "\\i0";
    if (font.Bold) Body += "\\b0";
  }

  // Every code unit as \u with '?' for readers without Unicode; a line
  // feed is a paragraph, a carriage return is dropped.
  static void Escaped(std::string& out, const String& text) {
    ForEachUtf16(text, [&](uint16_t u) {
      if (u == L'\n') {
        out += "{\\par}";
      } else if (u != L'\r') {
        out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "\\'3f";
      }
    });
  }

 private:
  template <class T>
  static int IndexOf(std::vector<T>& list, const T& v) {
    // Finds the value or appends it, so the index returned is valid either way and the lists hold
    // no duplicates.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == v) return static_cast<int>(i);
    list.push_back(v);
    return static_cast<int>(list.size() - 1);
  }
  int currentFont_ = -1, currentColor_ = -1, currentSize_ = -1;
};

const char* RTFAlignment(TAlignment a, TBiDiMode mode, bool writeLeft) {
  if (IsRightToLeft(mode)) a = Mirrored(a);
  switch (a) {
    case taRightJustify: return "\\qr";
    case taCenter: return "\\qc";
    // Data cells each start with \pard, which already resets to left. The header row has a single
    // \pard for all captions, so there a left caption after a centered one needs an explicit \ql.
    default: return writeLeft ? "\\ql" : "";
  }
}

}  // namespace

std::string ContentToRTF(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source) {
  TExportOperation operation(tree);
  const bool useColumns = !layout.Columns.empty();
  // Guards the division in twips against a resolution of zero or less.
  const int ppi = layout.PixelsPerInch > 0 ? layout.PixelsPerInch : 96;
  TRTFWriter w;
  w.Raw("\\uc1\\trowd\\trgaph70");
  // An inch has 1440 twips: 100 pixels at 96 per inch become 1500.
  auto twips = [&](int64_t px) { return std::to_string(std::lrint(static_cast<double>(px) * 1440.0 / ppi)); };
  if (useColumns) {
    int64_t sum = 0;
    for (const TExportColumn& c : layout.Columns) {
      // \cellx takes the right edge of a cell, not its width. Widths of 100 and 50 pixels at 96
      // per inch give 1500 and 2250. Rounding the running sum keeps rounding errors from adding
      // up.
      sum += c.Width;
      w.Raw("\\cellx" + twips(sum));
    }
  } else {
    // This row definition serves all rows that follow, so each row must write as many \cell marks
    // as there are \cellx entries: one per column, or a single one here.
    w.Raw("\\cellx" + twips(layout.ClientWidth));
  }

  const std::vector<TExportColumn> columns = ExportColumns(layout);
  if (useColumns) {
    if (layout.OnBeforeHeaderExport) layout.OnBeforeHeaderExport(etRTF);
    w.Raw("\\pard\\intbl");
    for (const TExportColumn& c : columns) {
      if (layout.OnBeforeColumnExport) layout.OnBeforeColumnExport(etRTF, c.Index);
      w.Raw(RTFAlignment(c.CaptionAlignment, c.BiDiMode, true));
      w.Styled(c.Caption, layout.HeaderFont);
      w.Raw("\\cell");
      if (layout.OnAfterColumnExport) layout.OnAfterColumnExport(etRTF, c.Index);
    }
    w.Raw("\\row");
    if (layout.OnAfterHeaderExport) layout.OnAfterHeaderExport(etRTF);
  }

  const bool showStatic = tree.StringOptions().Contains(toShowStaticText);
  TSourceWalk walk{tree, source};
  // The -1 matches no level, so the first main cell always sets the indent. With 64 bits, the
  // comparison with the unsigned level keeps the sign.
  int64_t lastLevel = -1;
  std::string indent;
  for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n)) {
    if (!CanExportNode(tree, n) || !PassesNodeEvent(layout, etRTF, n)) continue;
    const uint32_t level = tree.GetNodeLevel(n);
    for (const TExportColumn& c : columns) {
      auto e = TVSTGetCellTextEventArgs::Create(n, c.Index, etRTF);
      tree.DoGetText(e);
      w.Raw("\\pard\\intbl");
      w.Raw(RTFAlignment(c.Alignment, c.BiDiMode, false));
      TExportFont font = layout.Font;
      if (layout.OnPaintText) layout.OnPaintText(n, c.Index, ttNormal, font);
      if (IsMainColumn(layout, c)) {
        if (level != lastLevel) {
          lastLevel = level;
          indent.clear();
          for (uint32_t i = 0; i < level; ++i) indent += "\\tab";
        }
        // The space ends the last \tab control word.
        if (level >= 1) w.Raw(indent + " ");
      }
      w.Styled(e.CellText, font);
      if (showStatic && !e.StaticText.empty()) {
        // Works on the font as the first call left it, so changes made for the normal text carry
        // over to the static text unless the handler sets them back.
        if (layout.OnPaintText) layout.OnPaintText(n, c.Index, ttStatic, font);
        w.Styled(L" " + e.StaticText, font);
      }
      w.Raw("\\cell");
    }
    w.Raw("\\row\r\n");
    if (layout.OnAfterNodeExport) layout.OnAfterNodeExport(etRTF, n);
  }
  // A paragraph without \intbl ends the table.
  w.Raw("\\pard\\par");

  // The font and color tables must stand before the text that uses them, but their content is
  // known only after the walk, so the document is joined here.
  std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl";
  for (size_t i = 0; i < w.Fonts.size(); ++i) {
    std::string name;
    ForEachUtf16(w.Fonts[i], [&](uint16_t u) {
      // A name breaking out of its group would spoil the font table.
      if (u >= 32 && u < 128 && u != '{' && u != '}' && u != '\\' && u != ';')
        name += static_cast<char>(u);
      else if (u >= 128)
        name += "\\u" + std::to_string(static_cast<int16_t>(u)) + "\\'3f";
    });
    doc += "{\\f" + std::to_string(i) + " " + name + ";}";
  }
  // The semicolon right after the keyword is the empty entry 0; the collected colors follow from
  // 1, matching the \cf numbers in the body.
  doc += "}{\\colortbl;";
  for (uint32_t c : w.Colors)
    doc += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  doc += "}";
  // Sizes are in twips and wider than high: 15840 by 12240 is 11 by 8.5 inches. The margins of 720
  // are half an inch.
  doc += layout.MetricLocale ? "\\paperw16840\\paperh11907" : "\\paperw15840\\paperh12240";
  doc += "\\margl720\\margr720\\margt720\\margb720";
  doc += w.Body;
  doc += "}";
  return doc;
}

// ---------------------------------------------------------------------------
String ContentToText(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source,
                     const String& separator) {
  TExportOperation operation(tree);
  TSourceWalk walk{tree, source};
  uint32_t maxLevel = 0;
  // The greatest depth fixes how many fields the main column takes up, as the span does in HTML.
  for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n))
    maxLevel = std::max(maxLevel, tree.GetNodeLevel(n));
  String indent;
  for (uint32_t i = 0; i < maxLevel; ++i) indent += separator;

  auto repeat = [&](String& out, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) out += separator;
  };
  String b;
  const bool showStatic = tree.StringOptions().Contains(toShowStaticText);
  const auto& columns = layout.Columns;
  if (!columns.empty()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      b += columns[i].Caption;
      if (i + 1 < columns.size()) {
        // The main caption is followed by maxLevel extra separators, so the next caption stands
        // over its own cells. With maxLevel 2 it is field 3, counted from 0. The last caption gets
        // no padding.
        if (columns[i].Index == layout.MainColumn) b += indent;
        b += separator;
      }
    }
    b += CRLF;
    for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n)) {
      const uint32_t level = tree.GetNodeLevel(n);
      for (size_t i = 0; i < columns.size(); ++i) {
        const bool main = columns[i].Index == layout.MainColumn;
        auto e = TVSTGetCellTextEventArgs::Create(n, columns[i].Index, etText);
        tree.DoGetText(e);
        String text = e.CellText;
        if (showStatic && !e.StaticText.empty()) text += L" " + e.StaticText;
        // Separators before the text show the depth, those after it fill up to maxLevel. At level
        // 1 of 2 there is one before and one after, so the next column is again field 3. The level
        // must not change between the two walks: one above maxLevel would wrap the unsigned
        // difference.
        if (main) repeat(b, level);
        // An empty separator would be found in each text, hence the first test. With a semicolon
        // as separator, a;b"c becomes "a;b""c".
        if (!separator.empty() && text.find(separator) != String::npos) {
          String quoted = L"\"";
          for (wchar_t c : text) {
            if (c == L'"') quoted += L'"';
            quoted += c;
          }
          b += quoted + L"\"";
        } else {
          b += text;
        }
        if (main) repeat(b, maxLevel - level);
        if (i + 1 < columns.size()) b += separator;
      }
      b += CRLF;
    }
  } else {
    for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n)) {
      // Without columns a line is one separator per level and then the cell text; no padding
      // follows, since there is no next field to align.
      repeat(b, tree.GetNodeLevel(n));
      auto e = TVSTGetCellTextEventArgs::Create(n, ColumnNone, etText);
      tree.DoGetText(e);
      b += e.CellText + CRLF;
    }
  }
  return b;
}

// ---------------------------------------------------------------------------
std::string HTMLClipboardEnvelope(const std::string& fragment) {
  // The length is in bytes, so the fragment must already be UTF-8 when it arrives.
  const size_t l = fragment.size();
  char description[128];
  // The offsets count bytes from the start of the description. The description takes 97, the
  // markup up to and including the StartFragment comment another 172, which makes 269, and the
  // tail 32, hence l + 301. Any change to the literals below or to the description must be matched
  // here. The fixed eight digits keep the description at 97 bytes as long as the numbers fit in
  // them.
  std::snprintf(description, sizeof description,
                "Version:1.0\r\nStartHTML:%.8d\r\nEndHTML:%.8zu\r\nStartFragment:%.8d\r\nEndFragment:%.8zu\r\n", 97,
                l + 301, 269, l + 269);
  std::string r = description;
  r += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
  r += "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body>"
       "<!--StartFragment-->";
  r += fragment;
  r += "<!--EndFragment--></body></html>";
  return r;
}

std::string ContentToClipboardBytes(TLazyStringTreeCore& tree, const TContentExportLayout& layout,
                                    TContentFormat format, TVSTTextSourceType source) {
  // The layout's own conversion wins; DefaultAnsi is the fallback when none is set.
  auto ansi = [&](const String& s) { return layout.ToAnsi ? layout.ToAnsi(s) : DefaultAnsi(s); };
  std::string r;
  switch (format) {
    case TContentFormat::cfText:
      r = ansi(ContentToText(tree, layout, source, L"\t"));
      r += '\0';
      break;
    case TContentFormat::cfUnicodeText: {
      String text = ContentToText(tree, layout, source, L"\t");
      ForEachUtf16(text, [&](uint16_t u) {
        // Low byte first, so the result is little-endian on any platform: 0x0041 becomes 41 00.
        // The terminator is two bytes to match.
        r += static_cast<char>(u & 0xFF);
        r += static_cast<char>(u >> 8);
      });
      r.append(2, '\0');
      break;
    }
    case TContentFormat::cfCSV:
      r = ansi(ContentToText(tree, layout, source, layout.ListSeparator));
      r += '\0';
      break;
    case TContentFormat::cfRTF:
      r = ContentToRTF(tree, layout, source);
      r += '\0';
      break;
    case TContentFormat::cfHTML:
      // Conversion comes before the envelope, whose offsets count UTF-8 bytes, and the terminator
      // comes after it, so it is not part of EndHTML.
      r = HTMLClipboardEnvelope(StringToUtf8(ContentToHTML(tree, layout, source)));
      r += '\0';
      break;
    // Other formats give an empty result, without even a terminator, which lets the caller tell
    // them from an empty export.
    default: break;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Custom export.

void ContentToCustom(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source) {
  // Produces no output itself and fetches no cell texts; the handlers do the writing, and each of
  // them may be unset.
  TExportOperation operation(tree);
  if (layout.OnBeforeTreeExport) layout.OnBeforeTreeExport(etCustom);
  if (!layout.Columns.empty()) {
    if (layout.OnBeforeHeaderExport) layout.OnBeforeHeaderExport(etCustom);
    for (const TExportColumn& c : layout.Columns) {
      if (layout.OnBeforeColumnExport) layout.OnBeforeColumnExport(etCustom, c.Index);
      if (layout.OnColumnExport) layout.OnColumnExport(etCustom, c.Index);
      if (layout.OnAfterColumnExport) layout.OnAfterColumnExport(etCustom, c.Index);
    }
    if (layout.OnAfterHeaderExport) layout.OnAfterHeaderExport(etCustom);
  }
  TSourceWalk walk{tree, source};
  for (PLazyNode n = walk.First(); n && !tree.OperationCanceled(); n = walk.Next(n)) {
    if (!CanExportNode(tree, n) || !PassesNodeEvent(layout, etCustom, n)) continue;
    // A handler that returns false ends the export, but OnAfterNodeExport still runs for that node
    // first. A missing handler counts as written, so the walk goes on.
    const bool written = !layout.OnNodeExport || layout.OnNodeExport(etCustom, n);
    if (layout.OnAfterNodeExport) layout.OnAfterNodeExport(etCustom, n);
    if (!written) break;
  }
  // Also called after a cancel or an early stop, so it pairs with OnBeforeTreeExport unless a
  // handler throws.
  if (layout.OnAfterTreeExport) layout.OnAfterTreeExport(etCustom);
}
