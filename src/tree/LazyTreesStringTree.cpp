/*
 * Asks the application's events for cell texts each time one is needed, since the tree keeps none,
 * and SetText only passes a new text on to them. Widths flow from those texts through
 * CalculateTextWidth and DoMeasureText; the main column's is cached in each node's internal data,
 * where 0 means not measured. A change of text, font or main column must therefore reset that
 * cache. Under toRestoreSelection, selecting and deselecting nodes keeps a list of their texts,
 * which AddChild consults to select matching new nodes again. Captions go into the stream as a
 * chunk of their own and return through SetText.
 */
#include "tree/LazyTreesStringTree.h"

#include <climits>
#include <cstring>

#include "tree/LazyTrees.Utils.h"

TLazyStringTreeCore::TLazyStringTreeCore(TLazyTreeHost* host) : TLazyTreeCore(host) {
  // TreeOptions() and StringOptions() cast the options object to the string tree's class without a
  // check, so it has to be of that class. The base constructor cannot see to this, because virtual
  // calls made there do not reach this CreateOptions.
  SetOptionsObject(CreateOptions());
  // The width cache behind each node's user data.
  internalDataOffset_ = ReserveInternalData(sizeof(int32_t));
}

TLazyStringTreeCore::~TLazyStringTreeCore() {
  // Nodes go while this part of the tree still stands (OnFreeNode may ask
  // for texts).
  BeforeDestruction();
}

std::unique_ptr<TCustomLazyTreeOptions> TLazyStringTreeCore::CreateOptions() {
  return std::make_unique<TCustomStringTreeOptions>(this);
}

void TLazyStringTreeCore::SetDefaultText(const String& value) {
  if (value == defaultText_) return;
  defaultText_ = value;
  if (!Host()->Loading()) Host()->Invalidate();
}

// ---------------------------------------------------------------------------
// Texts.

void TLazyStringTreeCore::DoGetText(TVSTGetCellTextEventArgs& e) {
  // The application initialises the node before it is asked for its texts.
  if (!e.Node->States.Contains(vsInitialized)) InitNode(e.Node);
  // OnGetCellText replaces OnGetText entirely and fills both texts in one call; OnGetText is
  // called once for each text type.
  if (OnGetCellText) {
    OnGetCellText(this, e);
    return;
  }
  if (OnGetText) {
    OnGetText(this, e.Node, e.Column, ttNormal, e.CellText);
    OnGetText(this, e.Node, e.Column, ttStatic, e.StaticText);
  }
}

String TLazyStringTreeCore::GetText(PLazyNode node, TColumnIndex column) {
  LT_ASSERT(node, L"Node must not be nil.");
  auto e = TVSTGetCellTextEventArgs::Create(node, column);
  // Set before the events run, so a handler that leaves CellText alone, or no handler, yields the
  // default text.
  e.CellText = defaultText_;
  DoGetText(e);
  return e.CellText;
}

String TLazyStringTreeCore::GetStaticText(PLazyNode node, TColumnIndex column) {
  LT_ASSERT(node, L"Node must not be nil.");
  auto e = TVSTGetCellTextEventArgs::Create(node, column);
  DoGetText(e);
  return e.StaticText;
}

void TLazyStringTreeCore::DoNewText(PLazyNode node, TColumnIndex column, const String& text) {
  if (OnNewText) OnNewText(this, node, column, text);
  if (UpdateCount() == 0) Host()->UpdateHorizontalScrollBar(true);
}

void TLazyStringTreeCore::SetText(PLazyNode node, TColumnIndex column, const String& value) {
  DoNewText(node, column, value);
  // Drops the cached width and the height mark, so the next request measures the new text.
  InvalidateNode(node);
}

void TLazyStringTreeCore::DoPaintText(PLazyNode node, TCanvas* canvas, TColumnIndex column, TVSTTextType textType) {
  if (OnPaintText) OnPaintText(this, canvas, node, column, textType);
}

String TLazyStringTreeCore::DoShortenString(TCanvas* canvas, PLazyNode node, TColumnIndex column, const String& s,
                                            int width, int ellipsisWidth) {
  String result;
  bool done = false;
  if (OnShortenString) OnShortenString(this, canvas, node, column, s, width, result, done);
  // A handler's result counts only when it also sets Done; otherwise it is overwritten here.
  if (!done)
    result = ShortenTextToWidth([&](std::wstring_view t) { return Host()->TextExtent(canvas, t).cx; }, s, width,
                                ellipsisWidth);
  return result;
}

TTreeSize TLazyStringTreeCore::DoMeasureText(TCanvas* canvas, PLazyNode node, TColumnIndex column,
                                             const String& text) {
  TTreeSize size = Host()->TextExtent(canvas, text);
  if (node->States.Contains(vsMultiline)) {
    // The unwrapped width bounds the rectangle and the height is left open. Only the width is
    // taken back; the height stays that of TextExtent until the event below changes it.
    TTreeRect r{0, 0, size.cx, INT_MAX};
    uint32_t format = tdt::CalcRect | tdt::WordBreak | tdt::NoPrefix | tdt::EditControl | tdt::EndEllipsis;
    if (Alignment() == taRightJustify) format |= tdt::Right;
    if (Alignment() == taCenter) format |= tdt::Center;
    if (Host()->BiDiMode() != bdLeftToRight) format |= tdt::RtlReading;
    Host()->CalcTextRect(canvas, text, r, format);
    size.cx = static_cast<int32_t>(r.Right - r.Left);
  }
  int extent = size.cx;
  if (OnMeasureTextWidth) OnMeasureTextWidth(this, canvas, node, column, text, extent);
  size.cx = extent;
  extent = size.cy;
  if (OnMeasureTextHeight) OnMeasureTextHeight(this, canvas, node, column, text, extent);
  size.cy = extent;
  return size;
}

int TLazyStringTreeCore::CalculateTextWidth(TCanvas* canvas, PLazyNode node, TColumnIndex column,
                                            const String& text) {
  // An empty text calls neither OnPaintText nor the measuring. With a margin of 4 it gives 8, and
  // a text 50 wide gives 58.
  if (text.empty()) return 2 * TextMargin();
  // The tree's font goes in first, then OnPaintText may change it, so the text is measured in the
  // font the handler chose.
  Host()->SelectTreeFont(canvas);
  DoPaintText(node, canvas, column, ttNormal);
  return 2 * TextMargin() + DoMeasureText(canvas, node, column, text).cx;
}

int TLazyStringTreeCore::CalculateStaticTextWidth(TCanvas* canvas, PLazyNode node, TColumnIndex column,
                                                  const String& text) {
  // Centred and multi-line cells give static text no width. Elsewhere it adds one margin, not two,
  // as the normal text's width already includes both of its own.
  if (text.empty() || Alignment() == taCenter || node->States.Contains(vsMultiline)) return 0;
  DoPaintText(node, canvas, column, ttStatic);
  return DoMeasureText(canvas, node, column, text).cx + TextMargin();
}

// ---------------------------------------------------------------------------
// Widths and the width cache.

int32_t TLazyStringTreeCore::CachedTextWidth(PLazyNode node) const {
  int32_t width = 0;
  // Copied bytewise because the internal data is raw memory, so nothing is assumed about its
  // alignment or type.
  std::memcpy(&width, InternalData(node, internalDataOffset_), sizeof(width));
  return width;
}

void TLazyStringTreeCore::SetCachedTextWidth(PLazyNode node, int32_t width) {
  std::memcpy(InternalData(node, internalDataOffset_), &width, sizeof(width));
}

void TLazyStringTreeCore::ResetTextWidthCache(PLazyNode node, bool recursive) {
  // The root is passed over here; nil or the root together with recursive resets the whole tree.
  if (node && node != RootNode()) SetCachedTextWidth(node, 0);
  if (!recursive) return;
  // Every node below, without initialising any.
  PLazyNode top = node ? node : RootNode();
  // Walks depth first without recursion: down to the first child, else up until a node has a next
  // sibling. For A with child A1, then B, the order is A, A1, B. Climbing stops at top, so
  // siblings of top are not touched.
  for (PLazyNode n = top->FirstChild; n;) {
    SetCachedTextWidth(n, 0);
    if (n->FirstChild) {
      n = n->FirstChild;
      continue;
    }
    while (n != top && !n->NextSibling) n = n->Parent;
    n = n == top ? nullptr : n->NextSibling;
  }
}

void TLazyStringTreeCore::FontMetricsChanged(int textHeight, int ellipsisWidth) {
  textHeight_ = textHeight;
  ellipsisWidth_ = ellipsisWidth;
  ResetTextWidthCache(nullptr, true);
}

int32_t TLazyStringTreeCore::DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) {
  // Wrapped text fills its column, so the column's width is the answer and no text is fetched.
  if (column >= 0 && node->States.Contains(vsMultiline)) return Host()->ColumnWidth(column);
  if (!canvas) canvas = Host()->Canvas();
  // There is room for one width per node, so only the main column is cached; other columns are
  // measured on each call.
  if (column == Host()->MainColumn()) {
    int32_t width = CachedTextWidth(node);
    if (width == 0) {
      width = CalculateTextWidth(canvas, node, column, GetText(node, column));
      SetCachedTextWidth(node, width);
    }
    return width;
  }
  return CalculateTextWidth(canvas, node, column, GetText(node, column));
}

int32_t TLazyStringTreeCore::DoGetNodeExtraWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) {
  if (!StringOptions().Contains(toShowStaticText)) return 0;
  return CalculateStaticTextWidth(canvas ? canvas : Host()->Canvas(), node, column, GetStaticText(node, column));
}

void TLazyStringTreeCore::InvalidateNode(PLazyNode node) {
  TLazyTreeCore::InvalidateNode(node);
  if (node && node != RootNode()) {
    // The root is left out. Clearing vsHeightMeasured along with the width marks the node's height
    // as not measured either.
    SetCachedTextWidth(node, 0);
    node->States.Exclude(vsHeightMeasured);
  }
}

void TLazyStringTreeCore::ReinitNode(PLazyNode node, bool recursive) {
  TLazyTreeCore::ReinitNode(node, recursive);
  if (node && node != RootNode()) SetCachedTextWidth(node, 0);
}

void TLazyStringTreeCore::SetChildCount(PLazyNode node, uint32_t newChildCount) {
  TLazyTreeCore::SetChildCount(node, newChildCount);
  if (node && node != RootNode()) SetCachedTextWidth(node, 0);
}

void TLazyStringTreeCore::MainColumnChanged() {
  TLazyTreeCore::MainColumnChanged();
  // The cached widths belong to the column that was the main one before.
  ResetTextWidthCache(nullptr, true);
}

// ---------------------------------------------------------------------------
// Heights and cells.

TColumnIndex TLazyStringTreeCore::SpanEmptyColumns(PLazyNode node, TColumnIndex column, TBiDiMode bidiMode,
                                                   int64_t& right) {
  TLazyTreeHost* host = Host();
  TColumnIndex next = host->NextVisibleColumn(column);
  // Without spanning, the plain next column is returned and right stays as it was.
  if (!AutoOptions().Contains(toAutoSpanColumns) || !host->UseColumns() || bidiMode != bdLeftToRight) return next;
  // Stops at the first cell that has content or is not left to right. With right at 100, an empty
  // column 50 wide and then a filled one, right becomes 150 and the filled column is returned.
  while (next != ColumnInvalid && IsCellEmpty(node, next) && host->ColumnBiDiMode(next) == bdLeftToRight) {
    right += host->ColumnWidth(next);
    next = host->NextVisibleColumn(next);
  }
  return next;
}

int TLazyStringTreeCore::ComputeNodeHeight(TCanvas* canvas, PLazyNode node, TColumnIndex column, String s) {
  TLazyTreeHost* host = Host();
  if (s.empty()) s = GetText(node, column);
  TBiDiMode bidi = column >= 0 ? host->ColumnBiDiMode(column) : host->BiDiMode();
  uint32_t format = node->States.Contains(vsMultiline) ? tdt::WordBreak | tdt::NoPrefix | tdt::EditControl
                                                       : tdt::SingleLine | tdt::VCenter | tdt::NoPrefix;
  format |= tdt::CalcRect;
  if (bidi != bdLeftToRight) format |= tdt::Right | tdt::RtlReading;
  TTreeRect r;
  // Without a column the text may use the whole client width, with no margins or indent taken off.
  if (column < 0 || !host->UseColumns()) {
    r.Right = host->ClientWidth();
  } else {
    r.Right = host->ColumnWidth(column) - TextMargin();
    // Wrapping depends on the width left for text, so the left edge moves in by the margins and,
    // in the main column, by the indent: 18 per level at 3 levels adds 54, or just 18 under
    // toFixedIndent.
    r.Left = TextMargin() + Margin();
    if (column == host->MainColumn())
      r.Left += static_cast<int64_t>(Indent()) *
                (PaintOptions().Contains(toFixedIndent) ? 1 : host->IndentLevels(node));
  }
  // Only the widened right edge matters here; the returned column is not needed.
  SpanEmptyColumns(node, column, bidi, r.Right);
  host->CalcTextRect(canvas, s, r, format);
  return static_cast<int>(r.Bottom - r.Top);
}

bool TLazyStringTreeCore::IsCellEmpty(PLazyNode node, TColumnIndex column) {
  // A cell with text is never empty; for one without, the base tree decides.
  if (!GetText(node, column).empty()) return false;
  return TLazyTreeCore::IsCellEmpty(node, column);
}

int32_t TLazyStringTreeCore::DoIncrementalSearch(PLazyNode node, const String& text) {
  if (OnIncrementalSearch) return TLazyTreeCore::DoIncrementalSearch(node, text);
  // 0 means a match and 1 none, so an empty search text matches nothing. The comparison is a
  // case-sensitive prefix test: "No" finds "Node", "no" does not.
  if (text.empty()) return 1;
  String cell = GetText(node, FocusedColumn());
  return cell.compare(0, text.size(), text) == 0 && cell.size() >= text.size() ? 0 : 1;
}

String TLazyStringTreeCore::DoGetNodeHint(PLazyNode node, TColumnIndex column) {
  String hint = TLazyTreeCore::DoGetNodeHint(node, column);
  TLTTooltipLineBreakStyle style = hlbDefault;
  if (OnGetHint) OnGetHint(this, node, column, style, hint);
  return hint;
}

String TLazyStringTreeCore::DoGetNodeTooltip(PLazyNode node, TColumnIndex column) {
  // With an OnGetHint handler the tooltip is the hint; the cell's own text serves only without
  // one.
  if (OnGetHint) return DoGetNodeHint(node, column);
  return GetText(node, column);
}

// ---------------------------------------------------------------------------
// The remembered selection.

String TLazyStringTreeCore::RestoreText(PLazyNode node) {
  String text;
  // Callers must check OnGetText first, as calling an empty std::function throws. DefaultText and
  // OnGetCellText play no part here.
  OnGetText(this, node, 0, ttNormal, text);
  return text;
}

void TLazyStringTreeCore::AddToSelection(PLazyNode node) {
  TLazyTreeCore::AddToSelection(node);
  // Tested after the base call, which may have left the node unselected. The locked state keeps
  // the list unchanged while AddChild restores a node.
  if (!SelectionOptions().Contains(toRestoreSelection) || !OnGetText || !Selected(node) ||
      HasState(tsPreviouslySelectedLocked))
    return;
  if (!previouslySelected_) {
    previouslySelected_ = std::make_unique<TStringList>();
    // Find needs a sorted list. Texts that differ only in case share one entry, and duplicates are
    // dropped.
    previouslySelected_->Duplicates = dupIgnore;
    previouslySelected_->SetCaseSensitive(false);
    previouslySelected_->SetSorted(true);
  }
  // A single selected node means a new selection has begun, so the texts of the previous one go.
  if (SelectedCount() == 1) previouslySelected_->Clear();
  previouslySelected_->Add(RestoreText(node));
}

void TLazyStringTreeCore::RemoveFromSelection(PLazyNode node) {
  TLazyTreeCore::RemoveFromSelection(node);
  if (!SelectionOptions().Contains(toRestoreSelection) || !previouslySelected_ || Selected(node)) return;
  if (SelectedCount() == 0) {
    previouslySelected_->Clear();
  } else if (OnGetText) {
    int index;
    if (previouslySelected_->Find(RestoreText(node), index)) previouslySelected_->Delete(index);
  }
}

PLazyNode TLazyStringTreeCore::AddChild(PLazyNode parent, void* userData) {
  PLazyNode node = TLazyTreeCore::AddChild(parent, userData);
  if (!node || !SelectionOptions().Contains(toRestoreSelection) || !previouslySelected_ || !OnGetText) return node;
  int index;
  if (previouslySelected_->Find(RestoreText(node), index)) {
    // Without the lock, AddToSelection would see the first restored node as a new selection and
    // clear the texts still waiting for nodes yet to be added.
    DoStateChange({tsPreviouslySelectedLocked});
    try {
      SetSelected(node, true);
    } catch (...) {
      // The lock must also go when selecting throws, or later selections would no longer be
      // remembered.
      DoStateChange({}, {tsPreviouslySelectedLocked});
      throw;
    }
    DoStateChange({}, {tsPreviouslySelectedLocked});
    PLazyNode first = GetFirstSelected();
    if (first && UpdateCount() == 0) Host()->ScrollIntoView(first, true, false);
  }
  return node;
}

// ---------------------------------------------------------------------------
// The caption chunk of the tree stream.

namespace {
constexpr int32_t CaptionChunk = 3;
}

void TLazyStringTreeCore::WriteNodeContent(TStream* stream, PLazyNode node) {
  TLazyTreeCore::WriteNodeContent(stream, node);
  // Uninitialised nodes are skipped, so saving does not make GetText initialise them.
  if (!StringOptions().Contains(toSaveCaptions) || !node || node == RootNode() ||
      !node->States.Contains(vsInitialized))
    return;
  String text = GetText(node, Host()->MainColumn());
  if (text.empty()) return;
  // The size counts the text's bytes without the header: "Node" gives {3, 8} and 16 bytes in all.
  int32_t header[2] = {CaptionChunk, static_cast<int32_t>(2 * text.size())};
  std::vector<uint8_t> bytes(sizeof(header) + 2 * text.size());
  std::memcpy(bytes.data(), header, sizeof(header));
  // Each unit is written low byte first, the order ReadSubChunk puts together again.
  for (size_t i = 0; i < text.size(); ++i) {
    auto unit = static_cast<uint16_t>(text[i]);
    bytes[sizeof(header) + 2 * i] = static_cast<uint8_t>(unit & 0xFF);
    bytes[sizeof(header) + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
  }
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool TLazyStringTreeCore::ReadSubChunk(TStream* stream, int version, PLazyNode node, int32_t chunkType,
                                       int32_t chunkSize) {
  if (chunkType != CaptionChunk) return TLazyTreeCore::ReadSubChunk(stream, version, node, chunkType, chunkSize);
  String text;
  if (chunkSize > 0) {
    // A size beyond the stream fails before anything is allocated for it.
    if (chunkSize > stream->GetSize() - stream->GetPosition()) throw EReadError(LoadStr(1007));
    std::vector<uint8_t> bytes(static_cast<size_t>(chunkSize));
    stream->ReadBuffer(bytes.data(), chunkSize);
    // An odd size is read in full, but its last byte is dropped: 5 bytes give 2 characters. A size
    // of 0 or less leaves the text empty.
    text.resize(static_cast<size_t>(chunkSize / 2));
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  // The tree stores no text, so the caption goes to the application through OnNewText.
  SetText(node, Host()->MainColumn(), text);
  return true;
}
