#pragma once
// The model of the string tree: cell texts asked for through events, the
// cached width of each node's main-column text, text measuring and
// shortening, multi-line heights, the texts of the selection kept to
// restore it, and the node caption in the tree stream. The cell painting
// is LazyTreesStringPaint (Windows).
#include <memory>

#include "rtl/Classes.h"
#include "tree/LazyTrees.h"

enum class TLTTooltipLineBreakStyle : uint8_t { hlbDefault, hlbForceSingleLine, hlbForceMultiLine };
using enum TLTTooltipLineBreakStyle;

// What OnGetCellText fills in.
struct TVSTGetCellTextEventArgs {
  PLazyNode Node = nullptr;
  TColumnIndex Column = ColumnNone;
  String CellText;
  String StaticText;
  TLTExportType ExportType = etNone;
  static TVSTGetCellTextEventArgs Create(PLazyNode node, TColumnIndex column, TLTExportType exportType = etNone) {
    TVSTGetCellTextEventArgs e;
    e.Node = node;
    e.Column = column;
    e.ExportType = exportType;
    return e;
  }
};

class TLazyStringTreeCore;

using TVSTGetTextEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TColumnIndex Column,
                                            TVSTTextType TextType, String& CellText)>;
using TVSTGetCellTextEvent = std::function<void(TLazyStringTreeCore* Sender, TVSTGetCellTextEventArgs& E)>;
using TLTPaintText = std::function<void(TLazyTreeCore* Sender, TCanvas* TargetCanvas, PLazyNode Node,
                                        TColumnIndex Column, TVSTTextType TextType)>;
using TVSTGetHintEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TColumnIndex Column,
                                            TLTTooltipLineBreakStyle& LineBreakStyle, String& HintText)>;
using TVSTNewTextEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TColumnIndex Column, const String& NewText)>;
using TVSTShortenStringEvent =
    std::function<void(TLazyTreeCore* Sender, TCanvas* TargetCanvas, PLazyNode Node, TColumnIndex Column,
                       const String& S, int TextSpace, String& Result, bool& Done)>;
using TLTMeasureTextEvent = std::function<void(TLazyTreeCore* Sender, TCanvas* TargetCanvas, PLazyNode Node,
                                               TColumnIndex Column, const String& Text, int& Extent)>;
// CellRect is in the canvas's coordinates.
using TLTDrawTextEvent =
    std::function<void(TLazyTreeCore* Sender, TCanvas* TargetCanvas, PLazyNode Node, TColumnIndex Column,
                       const String& Text, const TTreeRect& CellRect, bool& DefaultDraw)>;

class TLazyStringTreeCore : public TLazyTreeCore {
 public:
  explicit TLazyStringTreeCore(TLazyTreeHost* host = nullptr);
  ~TLazyStringTreeCore() override;

  // The cell's normal text as the events give it, or DefaultText.
  String GetText(PLazyNode node, TColumnIndex column);
  // The cell's static text (empty without an event).
  String GetStaticText(PLazyNode node, TColumnIndex column);
  // Hands a new text to the application (the tree stores none) and repaints.
  void SetText(PLazyNode node, TColumnIndex column, const String& value);
  // The height `s` (the cell's own text when empty) needs in the cell.
  int ComputeNodeHeight(TCanvas* canvas, PLazyNode node, TColumnIndex column, String s);

  const String& DefaultText() const { return defaultText_; }
  void SetDefaultText(const String& value);
  TCustomStringTreeOptions& TreeOptions() { return static_cast<TCustomStringTreeOptions&>(TLazyTreeCore::TreeOptions()); }
  TLTStringOptions StringOptions() const {
    return static_cast<const TCustomStringTreeOptions&>(TLazyTreeCore::TreeOptions()).StringOptions();
  }

  // The metrics of a new font (WM_SETFONT): text height and the width of
  // "..."; every cached width is measured again.
  void FontMetricsChanged(int textHeight, int ellipsisWidth);
  int TextHeight() const { return textHeight_; }
  int EllipsisWidth() const { return ellipsisWidth_; }
  // The cached main-column width of a node (0: not measured).
  int32_t CachedTextWidth(PLazyNode node) const;
  void ResetTextWidthCache(PLazyNode node, bool recursive);
  // The texts of the selection, for toRestoreSelection (nil until needed).
  const TStringList* PreviouslySelected() const { return previouslySelected_.get(); }

  // Operations of the base tree the string tree extends.
  using TLazyTreeCore::AddChild;
  PLazyNode AddChild(PLazyNode parent, void* userData = nullptr) override;
  void SetChildCount(PLazyNode node, uint32_t newChildCount) override;
  void ReinitNode(PLazyNode node, bool recursive) override;
  void InvalidateNode(PLazyNode node) override;
  void MainColumnChanged() override;
  void AddToSelection(PLazyNode node) override;
  void RemoveFromSelection(PLazyNode node) override;
  int32_t DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas = nullptr) override;
  int32_t DoGetNodeExtraWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas = nullptr) override;
  bool IsCellEmpty(PLazyNode node, TColumnIndex column) override;
  int32_t DoIncrementalSearch(PLazyNode node, const String& text) override;
  String DoGetNodeHint(PLazyNode node, TColumnIndex column) override;
  String DoGetNodeTooltip(PLazyNode node, TColumnIndex column) override;
  void WriteNodeContent(TStream* stream, PLazyNode node) override;
  bool ReadSubChunk(TStream* stream, int version, PLazyNode node, int32_t chunkType, int32_t chunkSize) override;

  // The text pipeline (the Windows painting calls these too).
  virtual int CalculateStaticTextWidth(TCanvas* canvas, PLazyNode node, TColumnIndex column, const String& text);
  virtual int CalculateTextWidth(TCanvas* canvas, PLazyNode node, TColumnIndex column, const String& text);
  virtual void DoGetText(TVSTGetCellTextEventArgs& e);
  virtual void DoNewText(PLazyNode node, TColumnIndex column, const String& text);
  virtual void DoPaintText(PLazyNode node, TCanvas* canvas, TColumnIndex column, TVSTTextType textType);
  virtual String DoShortenString(TCanvas* canvas, PLazyNode node, TColumnIndex column, const String& s, int width,
                                 int ellipsisWidth);
  virtual TTreeSize DoMeasureText(TCanvas* canvas, PLazyNode node, TColumnIndex column, const String& text);
  // Under toAutoSpanColumns a left-to-right text cell's right edge takes in
  // the empty cells after it; returns the column painted next (ColumnInvalid: none).
  TColumnIndex SpanEmptyColumns(PLazyNode node, TColumnIndex column, TBiDiMode bidiMode, int64_t& right);

  TVSTGetTextEvent OnGetText;
  TVSTGetCellTextEvent OnGetCellText;
  TLTPaintText OnPaintText;
  TVSTGetHintEvent OnGetHint;
  TVSTNewTextEvent OnNewText;
  TVSTShortenStringEvent OnShortenString;
  TLTMeasureTextEvent OnMeasureTextWidth, OnMeasureTextHeight;
  TLTDrawTextEvent OnDrawText;

 protected:
  std::unique_ptr<TCustomLazyTreeOptions> CreateOptions() override;
  String DefaultClassName() const override { return L"TLazyStringTree"; }

 private:
  // Column-0 normal text as OnGetText gives it (for the remembered selection).
  String RestoreText(PLazyNode node);
  void SetCachedTextWidth(PLazyNode node, int32_t width);

  uint32_t internalDataOffset_ = 0;
  String defaultText_ = L"Node";
  int textHeight_ = 0;
  int ellipsisWidth_ = 0;
  std::unique_ptr<TStringList> previouslySelected_;
};
