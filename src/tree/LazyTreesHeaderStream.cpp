// The header and its columns in a stream: 32-bit little-endian integers,
// enumerations and sets as their ordinals, texts as counted UTF-16 (column
// captions and hints) or UTF-8 (the font name).
//
// Reading is done in two steps: the whole stream is parsed and checked into
// plain records first, and only a stream that passed is applied. A stream
// that ends early, comes from something else or holds a value no header can
// have (an order that is not a permutation, an ordinal beyond its type)
// raises before the header is touched, and the stream is put back where it
// was.
#include <algorithm>
#include <optional>
#include <vector>

#include "rtl/SysUtils.h"
#include "tree/LazyTreesColumns.h"
#include "tree/TreeStrings.h"

namespace {

constexpr int32_t HeaderStreamVersion = 6;
// The smallest column record: twelve integers (both texts empty).
constexpr int64_t MinColumnRecordSize = 12 * 4;

[[noreturn]] void HeaderCorrupt() { RaiseTreeError(LoadStr(SHeaderStreamCorrupt), hcWrongStreamFormat); }

void WriteInt(TStream* s, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  s->WriteBuffer(b, 4);
}

// UTF-16 code units of a text, whatever the width of wchar_t.
std::vector<uint16_t> ToUtf16(const String& text) {
  std::vector<uint16_t> units;
  units.reserve(text.size());
  for (wchar_t ch : text) {
    const uint32_t c = static_cast<uint32_t>(ch);
    if (c > 0xFFFF) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  return units;
}

String FromUtf16(const std::vector<uint16_t>& units) {
  String text;
  text.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    if constexpr (sizeof(wchar_t) == 4) {
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
        ++i;
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(u));
  }
  return text;
}

void WriteUtf16(TStream* s, const String& text) {
  const std::vector<uint16_t> units = ToUtf16(text);
  WriteInt(s, static_cast<int32_t>(units.size()));
  std::vector<uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (uint16_t u : units) {
    bytes.push_back(uint8_t(u));
    bytes.push_back(uint8_t(u >> 8));
  }
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Reads integers and texts, believing a length only as far as the stream
// has bytes for it.
class TReader {
 public:
  explicit TReader(TStream* s) : s_(s), size_(s->GetSize()) {}
  int64_t Remaining() { return std::max<int64_t>(0, size_ - s_->GetPosition()); }
  int32_t Int() {
    uint8_t b[4];
    s_->ReadBuffer(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  // An ordinal of a type with `count` values.
  int Ordinal(int count) {
    const int32_t v = Int();
    if (v < 0 || v >= count) HeaderCorrupt();
    return v;
  }
  bool Bool() { return Ordinal(2) != 0; }
  String Utf16() {
    const int32_t length = Int();
    if (length < 0 || length > Remaining() / 2) HeaderCorrupt();
    std::vector<uint8_t> bytes(static_cast<size_t>(length) * 2);
    if (!bytes.empty()) s_->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::vector<uint16_t> units(static_cast<size_t>(length));
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return FromUtf16(units);
  }
  String Utf8() {
    const int32_t length = Int();
    if (length < 0 || length > Remaining()) HeaderCorrupt();
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!bytes.empty()) s_->ReadBuffer(bytes.data(), length);
    // A name that is not UTF-8 is not one this header wrote.
    const String name = Utf8ToString(bytes);
    if (StringToUtf8(name) != bytes) HeaderCorrupt();
    return name;
  }

 private:
  TStream* s_;
  int64_t size_;
};

struct TColumnRecord {
  String Text, Hint;
  int Width = 50, MinWidth = 10, MaxWidth = 10000;
  TLazyTreeColumnStyle Style = vsText;
  int ImageIndex = -1;
  TLTHeaderColumnLayout Layout = blGlyphLeft;
  int Margin = 4, Spacing = 3;
  TBiDiMode BiDiMode = bdLeftToRight;
  TLTColumnOptions Options = DefaultColumnOptions;
  std::optional<intptr_t> Tag;
  std::optional<TAlignment> Alignment;
  std::optional<TLTColor> Color;
  std::optional<TAlignment> CaptionAlignment;
};

struct TColumnsRecord {
  std::vector<TColumnRecord> Columns;
  std::vector<TColumnIndex> Positions;
  std::optional<int> DefaultWidth;
};

struct THeaderRecord {
  int Version = HeaderStreamVersion;
  TColumnsRecord Columns;
  TColumnIndex AutoSizeIndex = ColumnNone;
  TLTColor Background = TreeColorBtnFace;
  int Height = 19;
  TLTHeaderOptions Options;
  TLTHeaderStyle Style = hsThickButtons;
  TLTHeaderFont Font;
  std::optional<TColumnIndex> MainColumn, SortColumn;
  std::optional<TSortDirection> SortDirection;
  std::optional<bool> ParentFont;
  struct TLimits {
    int MaxHeight, MinHeight, DefaultHeight;
    int MaxHeightPercent = 0, MaxWidthPercent = 0, MinHeightPercent = 0, MinWidthPercent = 0;
  };
  std::optional<TLimits> Limits;
};

// Column options of the older record versions in today's bit layout.
TLTColumnOptions ConvertOptions(int32_t bits, int version) {
  const uint32_t b = static_cast<uint32_t>(bits);
  if (version >= 3) return TLTColumnOptions::FromBits(static_cast<uint16_t>(b & 0xFFFF));
  if (version == 2) return TLTColumnOptions::FromBits(static_cast<uint16_t>(b & 0xFF));
  // Before the parent-colour option existed, bits 4-6 were today's 5-7.
  return TLTColumnOptions::FromBits(static_cast<uint16_t>((b & 0x0F) | ((b & 0x70) << 1)));
}

TColumnRecord ParseColumn(TReader& r, int version) {
  TColumnRecord c;
  c.Text = r.Utf16();
  c.Hint = r.Utf16();
  c.Width = r.Int();
  c.MinWidth = r.Int();
  c.MaxWidth = r.Int();
  c.Style = static_cast<TLazyTreeColumnStyle>(r.Ordinal(2));
  c.ImageIndex = r.Int();
  c.Layout = static_cast<TLTHeaderColumnLayout>(r.Ordinal(4));
  c.Margin = r.Int();
  c.Spacing = r.Int();
  c.BiDiMode = static_cast<TBiDiMode>(r.Ordinal(4));
  c.Options = ConvertOptions(r.Int(), version);
  if (version > 0) {
    c.Tag = static_cast<intptr_t>(r.Int());
    c.Alignment = static_cast<TAlignment>(r.Ordinal(3));
  }
  if (version > 1) c.Color = r.Int();
  if (version > 5 && c.Options.Contains(coUseCaptionAlignment))
    c.CaptionAlignment = static_cast<TAlignment>(r.Ordinal(3));
  return c;
}

TColumnsRecord ParseColumns(TReader& r, int version) {
  TColumnsRecord cs;
  const int32_t count = r.Int();
  if (count < 0 || count > r.Remaining() / MinColumnRecordSize) HeaderCorrupt();
  if (count > 0) {
    cs.Columns.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) cs.Columns.push_back(ParseColumn(r, version));
    // The display order must name every column exactly once.
    std::vector<bool> seen(static_cast<size_t>(count));
    for (int32_t p = 0; p < count; ++p) {
      const int32_t index = r.Int();
      if (index < 0 || index >= count || seen[static_cast<size_t>(index)]) HeaderCorrupt();
      seen[static_cast<size_t>(index)] = true;
      cs.Positions.push_back(index);
    }
  }
  if (version > 4) {
    const int32_t width = r.Int();
    if (width < 0) HeaderCorrupt();
    cs.DefaultWidth = width;
  }
  return cs;
}

int Percent(TReader& r) {
  const int32_t v = r.Int();
  if (v < 0 || v > 100) HeaderCorrupt();
  return v;
}

THeaderRecord ParseHeader(TReader& r, TStream* stream) {
  THeaderRecord h;
  const int32_t first = r.Int();
  if (first < 0) {
    h.Version = r.Int();
    if (h.Version < -1 || h.Version > HeaderStreamVersion)
      RaiseTreeError(LoadStr(SHeaderStreamVersion), hcWrongStreamVersion);
  } else {
    // A stream of the days before the marker.
    stream->Seek(-4, soCurrent);
    h.Version = -1;
  }
  h.Columns = ParseColumns(r, h.Version);
  h.AutoSizeIndex = r.Int();
  h.Background = r.Int();
  h.Height = r.Int();
  const uint32_t options = static_cast<uint32_t>(r.Int());
  if (options >> (static_cast<int>(hoAutoColumnPopupMenu) + 1)) HeaderCorrupt();
  h.Options = TLTHeaderOptions::FromBits(options);
  h.Style = static_cast<TLTHeaderStyle>(r.Ordinal(3));
  h.Font.Color = r.Int();
  h.Font.Height = r.Int();
  h.Font.Name = r.Utf8();
  h.Font.Pitch = static_cast<uint8_t>(r.Ordinal(3));
  const int32_t style = r.Int();
  if (style & ~0xF) HeaderCorrupt();
  h.Font.Style = static_cast<uint32_t>(style);
  if (h.Version > 0) {
    h.MainColumn = r.Int();
    h.SortColumn = r.Int();
    h.SortDirection = static_cast<TSortDirection>(r.Ordinal(2));
  }
  if (h.Version > 4) {
    h.ParentFont = r.Bool();
    THeaderRecord::TLimits l;
    l.MaxHeight = r.Int();
    l.MinHeight = r.Int();
    l.DefaultHeight = r.Int();
    if (l.MinHeight < 0 || l.MaxHeight < l.MinHeight || l.DefaultHeight < l.MinHeight ||
        l.DefaultHeight > l.MaxHeight)
      HeaderCorrupt();
    l.MaxHeightPercent = Percent(r);
    l.MaxWidthPercent = Percent(r);
    l.MinHeightPercent = Percent(r);
    l.MinWidthPercent = Percent(r);
    h.Limits = l;
  }
  return h;
}

// Runs `parse`; on any failure the stream goes back to where it was.
template <typename F>
auto ParseAt(TStream* stream, F parse) {
  const int64_t start = stream->GetPosition();
  try {
    TReader r(stream);
    return parse(r);
  } catch (...) {
    stream->SetPosition(start);
    throw;
  }
}

}  // namespace

// Applies checked records. Limits go in before the values they limit, so a
// width or height that was valid when written comes back unchanged.
struct TLTHeaderStreamer {
  static void ApplyColumn(TLazyTreeColumn& c, const TColumnRecord& r) {
    c.SetText(r.Text);
    c.Hint = r.Hint;
    c.minWidth_ = std::max(r.MinWidth, 0);
    c.maxWidth_ = std::max(r.MaxWidth, c.minWidth_);
    c.SetWidth(r.Width);
    c.SetStyle(r.Style);
    c.SetImageIndex(r.ImageIndex);
    c.SetLayout(r.Layout);
    c.SetMargin(r.Margin);
    c.SetSpacing(r.Spacing);
    c.bidiMode_ = r.BiDiMode;
    c.SetOptions(r.Options);
    if (r.Tag) c.Tag = *r.Tag;
    if (r.Alignment) c.SetAlignment(*r.Alignment);
    // A column following the tree's colour keeps following it.
    if (r.Color && !c.options_.Contains(coParentColor)) c.SetColor(*r.Color);
    if (r.CaptionAlignment) c.captionAlignment_ = *r.CaptionAlignment;
  }

  static void ApplyColumns(TLazyTreeColumns& cs, const TColumnsRecord& r) {
    cs.Clear();
    if (!r.Columns.empty()) {
      cs.BeginUpdate();
      for (const TColumnRecord& c : r.Columns) ApplyColumn(cs.Add(), c);
      cs.positionToIndex_ = r.Positions;
      cs.EndUpdate();
      cs.RecalcColumnLefts(true);
    }
    if (r.DefaultWidth) cs.DefaultWidth = *r.DefaultWidth;
  }

  static void ApplyHeader(TLTHeader& h, const THeaderRecord& r) {
    h.States.Include(hsLoading);
    const TLTHeaderOptions saved = h.options_;
    h.options_ = {};
    try {
      ApplyColumns(h.columns_, r.Columns);
      h.SetAutoSizeIndex(r.AutoSizeIndex);
      h.SetBackground(r.Background);
      if (r.Limits) {
        h.minHeight_ = r.Limits->MinHeight;
        h.maxHeight_ = r.Limits->MaxHeight;
        h.defaultHeight_ = r.Limits->DefaultHeight;
        h.constraints_.Assign(TLTFixedAreaConstraints(r.Limits->MaxHeightPercent, r.Limits->MaxWidthPercent,
                                                      r.Limits->MinHeightPercent, r.Limits->MinWidthPercent));
      }
      h.SetHeight(std::clamp(r.Height, h.minHeight_, h.maxHeight_));
      h.options_ = saved;
      h.SetOptions(r.Options);
      h.SetStyle(r.Style);
      // The header's own font: a new one may grow the header and repaints it.
      const bool newFont = !(h.Font == r.Font);
      h.Font = r.Font;
      if (newFont) h.owner_->HeaderFontChanged();
      // Older streams carry no main and sort column: the ones kept are
      // brought into the new column range.
      h.SetMainColumn(r.MainColumn.value_or(h.mainColumn_));
      h.SetSortColumn(r.SortColumn.value_or(h.sortColumn_));
      if (r.SortDirection) h.SetSortDirection(*r.SortDirection);
      if (r.ParentFont) h.ParentFont = *r.ParentFont;
    } catch (...) {
      h.States.Exclude(hsLoading);
      h.owner_->TreeDoColumnResize(ColumnNone);
      throw;
    }
    h.States.Exclude(hsLoading);
    h.owner_->TreeDoColumnResize(ColumnNone);
  }
};

void TLazyTreeColumn::SaveToStream(TStream* stream) const {
  WriteUtf16(stream, text_);
  WriteUtf16(stream, Hint);
  WriteInt(stream, width_);
  WriteInt(stream, minWidth_);
  WriteInt(stream, maxWidth_);
  WriteInt(stream, static_cast<int32_t>(style_));
  WriteInt(stream, imageIndex_);
  WriteInt(stream, static_cast<int32_t>(layout_));
  WriteInt(stream, margin_);
  WriteInt(stream, spacing_);
  WriteInt(stream, static_cast<int32_t>(bidiMode_));
  WriteInt(stream, options_.Bits());
  WriteInt(stream, static_cast<int32_t>(Tag));
  WriteInt(stream, static_cast<int32_t>(alignment_));
  WriteInt(stream, color_);
  if (options_.Contains(coUseCaptionAlignment)) WriteInt(stream, static_cast<int32_t>(captionAlignment_));
}

void TLazyTreeColumns::SaveToStream(TStream* stream) const {
  WriteInt(stream, Count());
  if (Count() > 0) {
    for (const auto& c : items_) c->SaveToStream(stream);
    for (TColumnIndex index : positionToIndex_) WriteInt(stream, index);
  }
  WriteInt(stream, DefaultWidth);
}

void TLazyTreeColumns::LoadFromStream(TStream* stream, int version) {
  const TColumnsRecord r = ParseAt(stream, [version](TReader& reader) { return ParseColumns(reader, version); });
  TLTHeaderStreamer::ApplyColumns(*this, r);
}

void TLTHeader::SaveToStream(TStream* stream) const {
  WriteInt(stream, -1);
  WriteInt(stream, HeaderStreamVersion);
  columns_.SaveToStream(stream);
  WriteInt(stream, autoSizeIndex_);
  WriteInt(stream, background_);
  WriteInt(stream, height_);
  WriteInt(stream, static_cast<int32_t>(options_.Bits()));
  WriteInt(stream, static_cast<int32_t>(style_));
  WriteInt(stream, Font.Color);
  WriteInt(stream, Font.Height);
  const std::string name = StringToUtf8(Font.Name);
  WriteInt(stream, static_cast<int32_t>(name.size()));
  if (!name.empty()) stream->WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
  WriteInt(stream, Font.Pitch);
  WriteInt(stream, static_cast<int32_t>(Font.Style));
  WriteInt(stream, mainColumn_);
  WriteInt(stream, sortColumn_);
  WriteInt(stream, static_cast<int32_t>(sortDirection_));
  WriteInt(stream, ParentFont ? 1 : 0);
  WriteInt(stream, maxHeight_);
  WriteInt(stream, minHeight_);
  WriteInt(stream, defaultHeight_);
  WriteInt(stream, constraints_.MaxHeightPercent());
  WriteInt(stream, constraints_.MaxWidthPercent());
  WriteInt(stream, constraints_.MinHeightPercent());
  WriteInt(stream, constraints_.MinWidthPercent());
}

void TLTHeader::LoadFromStream(TStream* stream) {
  const THeaderRecord r = ParseAt(stream, [stream](TReader& reader) { return ParseHeader(reader, stream); });
  TLTHeaderStreamer::ApplyHeader(*this, r);
}
