#pragma once
// A string tree's content as HTML, RTF and separated text, and the bytes of
// each clipboard format. Portable: what only the window knows (fonts,
// resolved colours, the visible columns in display order, the screen's
// pixels per inch, the locale) arrives in a TContentExportLayout.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tree/LazyTreesStringTree.h"

// Which nodes are exported.
enum class TVSTTextSourceType : uint8_t { tstAll, tstInitialized, tstSelected, tstCutCopySet, tstVisible, tstChecked };
using enum TVSTTextSourceType;

// A font as the exporters write it. Colours are 0x00BBGGRR, system colours
// already resolved.
struct TExportFont {
  String Name = L"Tahoma";
  int Size = 8;     // points; negative: Height is in pixels
  int Height = -11;
  bool Bold = false, Italic = false, Underline = false;
  uint32_t Color = 0;
  bool operator==(const TExportFont&) const = default;
};

struct TExportColumn {
  TColumnIndex Index = 0;
  String Caption;
  int Width = 50;
  TAlignment Alignment = taLeftJustify;         // of the cells
  TAlignment CaptionAlignment = taLeftJustify;  // of the header caption
  TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
  bool ParentColor = true;  // coParentColor
  uint32_t Color = 0xFFFFFF;
};

struct TContentExportLayout {
  // Visible columns in display order; empty: the tree has no columns.
  std::vector<TExportColumn> Columns;
  TColumnIndex MainColumn = 0;
  TAlignment Alignment = taLeftJustify;  // of a tree without columns
  TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
  TExportFont Font, HeaderFont;
  uint32_t Color = 0xFFFFFF;    // the tree's background
  uint32_t BtnFace = 0xF0F0F0;  // clBtnFace
  int BorderWidth = -1;         // negative: no border
  bool SolidLines = false;      // LineStyle lsSolid
  int HeaderHeight = 19;
  int PixelsPerInch = 96;
  int ClientWidth = 0;
  bool MetricLocale = true;      // LOCALE_IMEASURE "0"
  String ListSeparator = L",";   // the locale's, for "CSV"
  // Converts to the system ANSI code page (CF_TEXT, "CSV"); without one,
  // characters past 127 become '?'.
  std::function<std::string(const String&)> ToAnsi;

  std::function<void(TLTExportType)> OnBeforeHeaderExport, OnAfterHeaderExport;
  std::function<void(TLTExportType, TColumnIndex)> OnBeforeColumnExport, OnAfterColumnExport;
  // False leaves the node out (HTML and RTF).
  std::function<bool(TLTExportType, PLazyNode)> OnBeforeNodeExport;
  std::function<void(TLTExportType, PLazyNode)> OnAfterNodeExport;
  // The paint-text pass; it may change the font a cell is written in.
  std::function<void(PLazyNode, TColumnIndex, TVSTTextType, TExportFont&)> OnPaintText;
  // Custom export: the owner writes the columns and nodes it is handed.
  std::function<void(TLTExportType)> OnBeforeTreeExport, OnAfterTreeExport;
  std::function<void(TLTExportType, TColumnIndex)> OnColumnExport;
  // False ends the walk (the owner could not write the node).
  std::function<bool(TLTExportType, PLazyNode)> OnNodeExport;
};

String ContentToHTML(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source,
                     const String& caption = String());
std::string ContentToRTF(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source);
String ContentToText(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source,
                     const String& separator);

// The clipboard HTML envelope around a UTF-8 fragment (no terminating NUL).
std::string HTMLClipboardEnvelope(const std::string& utf8Fragment);

// The text formats a string tree renders.
enum class TContentFormat : uint8_t { cfNone, cfText, cfUnicodeText, cfCSV, cfRTF, cfHTML };
// The bytes of one clipboard format, terminating NUL included; empty for
// cfNone.
std::string ContentToClipboardBytes(TLazyStringTreeCore& tree, const TContentExportLayout& layout,
                                    TContentFormat format, TVSTTextSourceType source);

// Custom export: the same walk, filters and header, column and node events
// as the other exporters (etCustom), between OnBeforeTreeExport and
// OnAfterTreeExport, with OnColumnExport and OnNodeExport doing the writing.
void ContentToCustom(TLazyStringTreeCore& tree, const TContentExportLayout& layout, TVSTTextSourceType source);

// Escapes & < > " so that no text can add markup to the document.
String HTMLEscape(const String& s);
// "#RRGGBB" of a 0x00BBGGRR colour.
String HTMLColor(uint32_t color);
