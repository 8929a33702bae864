#pragma once
// The header of a tree and its columns: display order independent of the
// creation order, left edges, hit tests, neighbour queries, width limits,
// the fixed-area constraints and the proportional resize of a column range.
// Portable: what needs the tree (client width, scroll offset, repainting,
// sorting) is asked of a TLTHeaderOwner.
#include <memory>
#include <vector>

#include "rtl/Classes.h"
#include "tree/LazyTreesTypes.h"

enum class TLTColumnOption : uint8_t {
  coAllowClick, coDraggable, coEnabled, coParentBidiMode, coParentColor, coResizable, coShowDropMark, coVisible,
  coAutoSpring, coFixed, coSmartResize, coAllowFocus, coDisableAnimatedResize, coWrapCaption,
  coUseCaptionAlignment, coEditable
};
using enum TLTColumnOption;
using TLTColumnOptions = TEnumSet<TLTColumnOption, uint16_t>;
constexpr TLTColumnOptions DefaultColumnOptions = TLTColumnOptions::FromBits(0x88FF);

enum class TLTHeaderOption : uint8_t {
  hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoOwnerDraw, hoRestrictDrag, hoShowHint,
  hoShowImages, hoShowSortGlyphs, hoVisible, hoAutoSpring, hoFullRepaintOnResize, hoDisableAnimatedResize,
  hoHeightResize, hoHeightDblClickResize, hoHeaderClickAutoSort, hoAutoColumnPopupMenu
};
using enum TLTHeaderOption;
using TLTHeaderOptions = TEnumSet<TLTHeaderOption, uint32_t>;

enum class THeaderState : uint8_t {
  hsAutoSizing, hsDragging, hsDragPending, hsLoading, hsColumnWidthTracking, hsColumnWidthTrackPending,
  hsHeightTracking, hsHeightTrackPending, hsResizing, hsScaling, hsNeedScaling
};
using enum THeaderState;
using THeaderStates = TEnumSet<THeaderState, uint16_t>;

enum class TLTHeaderStyle : uint8_t { hsThickButtons, hsFlatButtons, hsPlates };
using enum TLTHeaderStyle;
enum class TLazyTreeColumnStyle : uint8_t { vsText, vsOwnerDraw };
using enum TLazyTreeColumnStyle;
enum class TLTHeaderColumnLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TLTHeaderColumnLayout;

// Colours as the class library stores them (system colours: 0xFF000000 | index);
// the header lives without the library's Windows half.
using TLTColor = int32_t;
constexpr TLTColor TreeColorWindow = static_cast<int32_t>(0xFF000005);
constexpr TLTColor TreeColorBtnFace = static_cast<int32_t>(0xFF00000F);

// Header images: the list lives on the Windows side; the header only names it.
class TImageList;

struct TTreePoint {
  int64_t X = 0, Y = 0;
};

// What the header asks of its tree. Defaults are those of a tree without a
// window.
class TLTHeaderOwner {
 public:
  virtual ~TLTHeaderOwner() = default;
  virtual int HeaderClientWidth() { return 0; }
  // The tree's client height (which excludes the header).
  virtual int HeaderClientHeight() { return 0; }
  // The control's height (window and header).
  virtual int HeaderControlHeight() { return 0; }
  // How far the tree is scrolled horizontally (0 or positive).
  virtual int64_t HeaderOffsetX() { return 0; }
  virtual int TreeIndent() { return 18; }
  virtual bool TreeLoading() { return false; }
  virtual bool TreeHasWindow() { return false; }
  virtual uint32_t TreeUpdateCount() { return 0; }
  virtual bool TreeAutoSort() { return false; }
  virtual TLTColor TreeColor() { return TreeColorWindow; }
  // The tree's reading order, which columns with coParentBidiMode follow.
  virtual TBiDiMode TreeBiDiMode() { return bdLeftToRight; }
  // Right-to-left alignment: hit tests and bounds shift by the tree's
  // right-to-left scroll offset (the room right of the columns).
  virtual bool TreeUseRightToLeftAlignment() { return false; }
  virtual int64_t TreeRightToLeftScrollOffset(bool excludeScrollBar) { return 0; }
  // The header's rectangle in window coordinates (without a window: the
  // client width by the header's height).
  virtual TTreeRect TreeHeaderRect();
  virtual bool TreeDestroying() { return false; }
  // The height of all rows (a fixed area's edge can be dragged down to it).
  virtual int64_t TreeRangeY() { return 0; }
  virtual void TreeCancelEditNode() {}
  virtual void TreeInvalidate() {}
  // Paints what is invalid now, before the next message is taken.
  virtual void TreeUpdateWindow() {}
  virtual void TreeUpdateHorizontalScrollBar(bool doRepaint) {}
  virtual void TreeDoColumnResize(TColumnIndex column) {}
  virtual void TreeSortTree(TColumnIndex column, TSortDirection direction) {}
  virtual void TreeMainColumnChanged() {}
  virtual void TreeFocusedColumnReset() {}
  virtual TColumnIndex TreeFocusedColumn() { return ColumnNone; }
  // The main column moved: the focused column follows it unless the tree
  // has toExtendedFocus.
  virtual void TreeMainColumnFollow(TColumnIndex column) {}
  // The header's room changed (height, visibility): the frame is recomputed.
  virtual void HeaderFrameChanged() {}
  // Repaints one column's cell (nullptr: the whole header).
  virtual void InvalidateHeader(TColumnIndex column, bool expandToBorder) {}
  // Sizing events: a column splitter under the mouse may be refused.
  virtual bool HeaderSplitterAllowed(TTreePoint p, TColumnIndex column) { return true; }
  // Header images: the header's image list was replaced (`old` before).
  virtual void HeaderImagesChanged(TImageList* old) {}
  // Animated resize: shows a column going from oldWidth to newWidth before
  // the width is set (a tree without a window shows nothing).
  virtual void HeaderAnimateResize(TColumnIndex column, int oldWidth, int newWidth) {}
  // The header's own font: its Font changed (a stream read a new one).
  virtual void HeaderFontChanged() {}
  // The header follows the tree's font (ParentFont on): it takes it.
  virtual void HeaderParentFontChanged() {}
  // Header Assign: the source header's popup menu, which the tree keeps.
  virtual void HeaderPopupMenuAssigned(TLTHeaderOwner& source) {}
  // The resolution the header font's point size is taken at.
  virtual int HeaderFontPixelsPerInch() { return 96; }
};

class TLazyTreeColumns;
class TLTHeader;

class TLazyTreeColumn {
 public:
  explicit TLazyTreeColumn(TLazyTreeColumns* owner);
  TLazyTreeColumns* Owner() const { return owner_; }
  TColumnIndex Index() const { return index_; }

  const String& Text() const { return text_; }
  void SetText(const String& value);
  String Hint;
  int Width() const { return width_; }
  void SetWidth(int value);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int value);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value);
  TColumnPosition Position() const { return position_; }
  void SetPosition(TColumnPosition value);
  TLTColumnOptions Options() const { return options_; }
  void SetOptions(TLTColumnOptions value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TAlignment CaptionAlignment() const {
    return options_.Contains(coUseCaptionAlignment) ? captionAlignment_ : alignment_;
  }
  void SetCaptionAlignment(TAlignment value);
  TBiDiMode BiDiMode() const { return bidiMode_; }
  // Drops coParentBidiMode.
  void SetBiDiMode(TBiDiMode value);
  bool UseRightToLeftReading() const { return bidiMode_ != bdLeftToRight; }
  // The caption as last laid out for painting (its wrapped lines under
  // coWrapCaption); empty again whenever Text changes.
  const String& CaptionText() const { return captionText_; }
  // What the painter laid out (the header's paint keeps it here).
  void CacheCaptionText(const String& text) { captionText_ = text; }
  TLTColor Color() const { return color_; }
  void SetColor(TLTColor value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  TLazyTreeColumnStyle Style() const { return style_; }
  void SetStyle(TLazyTreeColumnStyle value);
  TLTHeaderColumnLayout Layout() const { return layout_; }
  void SetLayout(TLTHeaderColumnLayout value);
  TSortDirection DefaultSortDirection = sdAscending;
  intptr_t Tag = 0;
  // The button shows a check box of its own in place of the image glyph.
  bool CheckBox() const { return checkBox_; }
  void SetCheckBox(bool value);
  TCheckType CheckType() const { return checkType_; }
  void SetCheckType(TCheckType value);
  TCheckState CheckState() const { return checkState_; }
  void SetCheckState(TCheckState value);
  // Header check boxes: whether the last paint drew the column's glyph, and
  // where (header coordinates).
  bool HasImage = false;
  TTreeRect ImageRect;

  bool Visible() const { return options_.Contains(coVisible); }
  bool Fixed() const { return options_.Contains(coFixed); }
  // Left edge as painted (scroll offset applied unless fixed).
  int64_t Left() const;
  // Left edge in header content coordinates (no scrolling).
  int64_t ContentLeft() const { return left_; }
  int LastWidth() const { return lastWidth_; }
  bool BonusPixel() const { return bonusPixel_; }
  // The fraction of a pixel a spring column is owed.
  float SpringRest() const { return springRest_; }

  // Header and column streams.
  void SaveToStream(TStream* stream) const;
  // Animated resize: back to the width before the last change.
  void RestoreLastWidth();

  // The header rectangle (window coordinates) narrowed to the column.
  TTreeRect GetRect() const;
  // Left and right edge in header content coordinates.
  void GetAbsoluteBounds(int64_t& left, int64_t& right) const;
  // The caption when it is all Latin-1, else "Column %d" with the index.
  String GetDisplayName() const;
  // The tree's reading order or colour, for a column that follows it.
  void ParentBiDiModeChanged();
  void ParentColorChanged();
  // Copies the other column's settings (not its check box or default sort
  // direction) through the setters.
  void Assign(const TLazyTreeColumn& source);
  bool Equals(const TLazyTreeColumn& other) const;

 private:
  friend class TLazyTreeColumns;
  friend class TLTHeader;
  friend struct TLTHeaderStreamer;
  void Changed();
  TLazyTreeColumns* owner_;
  TColumnIndex index_ = 0;
  String text_, captionText_;
  TLazyTreeColumnStyle style_ = vsText;
  TLTHeaderColumnLayout layout_ = blGlyphLeft;
  bool checkBox_ = false;
  TCheckType checkType_ = ctCheckBox;
  TCheckState checkState_ = csUncheckedNormal;
  int64_t left_ = 0;
  int width_ = 50, minWidth_ = 10, maxWidth_ = 10000;
  TColumnPosition position_ = 0;
  TLTColumnOptions options_ = DefaultColumnOptions;
  TAlignment alignment_ = taLeftJustify, captionAlignment_ = taLeftJustify;
  TBiDiMode bidiMode_ = bdLeftToRight;
  TLTColor color_ = TreeColorWindow;
  int margin_ = 4, spacing_ = 3, imageIndex_ = -1;
  int lastWidth_ = 50;
  bool bonusPixel_ = false;
  float springRest_ = 0;
};

class TLazyTreeColumns {
 public:
  explicit TLazyTreeColumns(TLTHeader* header);
  TLTHeader* Header() const { return header_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TLazyTreeColumn& operator[](TColumnIndex i) const { return *items_.at(static_cast<size_t>(i)); }
  TLazyTreeColumn& Items(TColumnIndex i) const { return (*this)[i]; }
  TLazyTreeColumn& Add();
  void Delete(TColumnIndex index);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int DefaultWidth = 50;

  bool IsValidColumn(TColumnIndex c) const { return c >= 0 && c < Count(); }
  // Column at a header-relative point (y from 0 at the header top).
  TColumnIndex ColumnFromPosition(TTreePoint p, bool relative = true) const;
  // The column at a display position, -1 beyond the array.
  TColumnIndex ColumnFromPosition(TColumnPosition position) const;
  TColumnIndex ColumnAndBoundsAt(TTreePoint p, int64_t& left, int64_t& right, bool relative = true) const;
  // Right to left: how far columns narrower than the view stand right of
  // the client's left edge (0 left to right).
  int64_t RightToLeftShift() const;
  void GetColumnBounds(TColumnIndex column, int64_t& left, int64_t& right) const;
  TColumnIndex GetFirstVisibleColumn(bool considerAllowFocus = false) const;
  TColumnIndex GetLastVisibleColumn(bool considerAllowFocus = false) const;
  TColumnIndex GetNextColumn(TColumnIndex column) const;
  TColumnIndex GetPreviousColumn(TColumnIndex column) const;
  TColumnIndex GetNextVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
  TColumnIndex GetPreviousVisibleColumn(TColumnIndex column, bool considerAllowFocus = false) const;
  std::vector<TColumnIndex> GetVisibleColumns() const;
  int GetVisibleFixedWidth() const;
  int GetScrollWidth() const;
  int64_t TotalWidth() const;
  const std::vector<TColumnIndex>& PositionToIndex() const { return positionToIndex_; }

  void RecalcColumnLefts(bool force = false);
  void FitAutoSizeColumn(TColumnIndex currentIndex, bool force);
  // Positions from the columns' own Position values (after loading).
  void RebuildPositionArray();
  // Positions in index order, or reversed for right to left.
  void ResetColumnOrder(bool rightToLeft);
  // Copies the columns and their display order.
  void Assign(const TLazyTreeColumns& source);
  bool Equals(const TLazyTreeColumns& other) const;

  // Mouse bookkeeping of the header.
  TColumnIndex HoverIndex = ColumnNone, DownIndex = ColumnNone, TrackIndex = ColumnNone,
               ClickIndex = ColumnNone;
  TColumnIndex DragIndex = ColumnNone, DropTarget = ColumnNone;
  bool DropBefore = false;
  bool CheckBoxHit = false;

  // Header and column streams: every column, the display order and the
  // default width. A stream that is short, foreign or holds values no
  // collection can have raises and leaves the columns as they were.
  void SaveToStream(TStream* stream) const;
  void LoadFromStream(TStream* stream, int version);

  // Animated resize: the width goes to newWidth (within the column's
  // limits), shown sliding unless hoDisableAnimatedResize or
  // coDisableAnimatedResize turns that off.
  void AnimatedResize(TColumnIndex column, int newWidth);

 private:
  friend class TLazyTreeColumn;
  friend class TLTHeader;
  friend struct TLTHeaderStreamer;
  void Update(TLazyTreeColumn* item);
  void SyncPositionArray();
  void MovePositionEntry(TLazyTreeColumn& column, TColumnPosition newPos);
  void RemoveFromPositionArray(TColumnIndex index);
  TLTHeaderOwner& Owner() const;
  TLTHeader* header_;
  std::vector<std::unique_ptr<TLazyTreeColumn>> items_;
  std::vector<TColumnIndex> positionToIndex_;
  int updateCount_ = 0;
  bool clearing_ = false;
  // Positions wait for RebuildPositionArray (set while the tree loads).
  bool needPositionsFix_ = false;
};

// Where a column button's parts go, relative to its content rectangle.
struct TLTHeaderCellLayout {
  TTreePoint Glyph, SortGlyph;
  TTreeRect Caption;
};
// Lays out caption (text size), header glyph and sort glyph (sizes 0: not
// shown) in a button content of width x height, by the caption's alignment
// (mirrored, and the sort glyph on the other side, when the column reads
// right to left).
TLTHeaderCellLayout LayoutHeaderCell(const TLazyTreeColumn& column, int width, int height, TTreeSize text,
                                     TTreeSize glyph, TTreeSize sort, bool mainColumn = false);

// The header's limits, in percent (0..100, 0: none), for the total width of
// the visible fixed columns (of the tree's client width) and for the
// header's height (of the client height plus the header's). Setting a
// minimum above the maximum raises the maximum, a maximum below the minimum
// lowers the minimum; every change fires OnChange, an unchanged value none.
class TLTFixedAreaConstraints : public TObject {
 public:
  TLTFixedAreaConstraints() = default;
  // Plain values (clamped, not cross-adjusted), for building one to assign.
  TLTFixedAreaConstraints(int maxHeightPercent, int maxWidthPercent, int minHeightPercent, int minWidthPercent);
  // A copy takes the values, not the change handler.
  TLTFixedAreaConstraints(const TLTFixedAreaConstraints& other);
  TLTFixedAreaConstraints& operator=(const TLTFixedAreaConstraints&) = delete;

  int MaxHeightPercent() const { return maxHeightPercent_; }
  int MaxWidthPercent() const { return maxWidthPercent_; }
  int MinHeightPercent() const { return minHeightPercent_; }
  int MinWidthPercent() const { return minWidthPercent_; }
  void SetMaxHeightPercent(int value);
  void SetMaxWidthPercent(int value);
  void SetMinHeightPercent(int value);
  void SetMinWidthPercent(int value);
  // Copies the four values as they are and fires OnChange once.
  void Assign(const TLTFixedAreaConstraints& source);
  void NotifyChange();
  TNotifyEvent OnChange;

 private:
  int maxHeightPercent_ = 0, maxWidthPercent_ = 0, minHeightPercent_ = 0, minWidthPercent_ = 0;
};

// Header and column streams: the header's own font, as the stream carries
// it (colour as stored by the class library, height as TFont's, pitch and
// style as the library's ordinals and bits).
struct TLTHeaderFont {
  TLTColor Color = static_cast<int32_t>(0xFF000008);  // clWindowText
  int Height = -11;
  String Name = L"Tahoma";
  uint8_t Pitch = 0;
  uint32_t Style = 0;
  bool operator==(const TLTHeaderFont&) const = default;
};

class TLTHeader {
 public:
  explicit TLTHeader(TLTHeaderOwner* owner);
  TLTHeaderOwner& Owner() const { return *owner_; }
  TLazyTreeColumns& Columns() { return columns_; }
  const TLazyTreeColumns& Columns() const { return columns_; }
  bool UseColumns() const { return columns_.Count() > 0; }

  int Height() const { return height_; }
  void SetHeight(int value);
  int DefaultHeight() const { return defaultHeight_; }
  void SetDefaultHeight(int value);
  int MinHeight() const { return minHeight_; }
  void SetMinHeight(int value);
  int MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(int value);
  TLTHeaderOptions Options() const { return options_; }
  void SetOptions(TLTHeaderOptions value);
  // The buttons' look and the colour right of them; a change repaints the
  // header (a new style not while the tree loads).
  TLTHeaderStyle Style() const { return style_; }
  void SetStyle(TLTHeaderStyle value);
  TLTColor Background() const { return background_; }
  void SetBackground(TLTColor value);
  int SplitterHitTolerance = 8;
  TColumnIndex AutoSizeIndex() const { return autoSizeIndex_; }
  void SetAutoSizeIndex(TColumnIndex value);
  TColumnIndex MainColumn() const { return columns_.Count() > 0 ? mainColumn_ : ColumnNone; }
  void SetMainColumn(TColumnIndex value);
  // After loading (which stores the main column as read): into 0..Count-1,
  // without events.
  void ClampMainColumn();
  TColumnIndex SortColumn() const { return sortColumn_; }
  void SetSortColumn(TColumnIndex value);
  TSortDirection SortDirection() const { return sortDirection_; }
  void SetSortDirection(TSortDirection value);
  // The constraints object: its setters apply the limits (OnChange is the
  // header's ConstraintsChanged).
  TLTFixedAreaConstraints& FixedAreaConstraints() { return constraints_; }
  const TLTFixedAreaConstraints& FixedAreaConstraints() const { return constraints_; }
  void SetFixedAreaConstraints(const TLTFixedAreaConstraints& value) { constraints_.Assign(value); }
  // The constraints changed: applied at once with a window, else once the
  // window exists (hsNeedScaling).
  void ConstraintsChanged();
  THeaderStates States;
  // Repaints a column's cell (nullptr: the whole header); expandToBorder
  // also repaints what lies beyond it up to the header's end, or the whole
  // width under hoFullRepaintOnResize.
  void Invalidate(const TLazyTreeColumn* column, bool expandToBorder = false) {
    owner_->InvalidateHeader(column ? column->Index() : ColumnNone, expandToBorder);
  }
  bool AllowFocus(TColumnIndex c) const { return columns_.IsValidColumn(c) && columns_[c].Options().Contains(coAllowFocus); }

  // Client coordinates, the header lying at negative y above the client area.
  bool InHeader(TTreePoint p) const;
  bool InHeaderSplitterArea(TTreePoint p) const;
  // The column whose splitter lies within the hit tolerance of a point
  // (only its x counts); the press tracks it: Columns().TrackIndex names it
  // and TrackPoint's x is its other, fixed edge (client x), TrackPoint's y
  // the point's.
  bool FindSplitterColumn(TTreePoint p, TColumnIndex& column);
  // A client point (the header at negative y) on a splitter that may be
  // dragged: in the header, or below it on the edge between the fixed
  // columns and the scrolling ones, down to the end of the rows.
  bool ColumnSplitterHit(TTreePoint p);
  TTreePoint TrackPoint, TrackStart;
  // Where a press that may start a column drag was made (screen).
  TTreePoint DragStart;

  // Widens or narrows the columns of an index range with all of `options`
  // proportionally; returns the width actually changed.
  int ResizeColumns(int changeBy, TColumnIndex rangeStart, TColumnIndex rangeEnd,
                    TLTColumnOptions options = {coVisible});
  // Applies the fixed-area constraints to the fixed columns and the height.
  void ApplyFixedAreaConstraints();
  // After a size change of the tree: under hoAutoSpring the visible
  // coAutoSpring columns share the change of the header's width since the
  // last call (the first call only records the width).
  void DistributeSpringWidth();
  // Animated resize: from the last position to the first, every visible,
  // resizable column goes back to its last width.
  void RestoreColumns();

  // Header and column streams. Version 6 is written; versions up to 6 and
  // streams without the version marker are read. Reading checks the whole
  // stream before it changes anything: a short or foreign stream raises,
  // leaves the header and its columns as they were and the stream where it
  // started.
  TLTHeaderFont Font;
  bool ParentFont = false;
  void SaveToStream(TStream* stream) const;
  void LoadFromStream(TStream* stream);
  // Scales by m/d (the platform's MulDiv): the own font's point size (not
  // a parent font), the height, and each column's width through its setter.
  void ApplyScale(int m, int d);
  // Copies another header's settings through their setters: columns,
  // font, images, popup menu, sizes, options, sort and main column, style
  // and colour (its height limits, default height and splitter tolerance
  // stay), then applies the fixed-area constraints.
  void Assign(const TLTHeader& source);

  // Header images: the columns' ImageIndex glyphs under hoShowImages.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* value) {
    if (images_ == value) return;
    TImageList* old = images_;
    images_ = value;
    owner_->HeaderImagesChanged(old);
  }

 private:
  friend class TLazyTreeColumns;
  friend class TLazyTreeColumn;
  friend struct TLTHeaderStreamer;
  void ApplySortColumn(TColumnIndex value);
  // Header images.
  TImageList* images_ = nullptr;
  TLTHeaderOwner* owner_;
  TLazyTreeColumns columns_;
  int height_ = 19, defaultHeight_ = 19, minHeight_ = 10, maxHeight_ = 10000;
  TLTHeaderOptions options_ = {hoColumnResize, hoDrag, hoShowSortGlyphs};
  TLTHeaderStyle style_ = hsThickButtons;
  TLTColor background_ = TreeColorBtnFace;
  TColumnIndex autoSizeIndex_ = ColumnNone, mainColumn_ = ColumnNone, sortColumn_ = ColumnNone;
  TSortDirection sortDirection_ = sdAscending;
  TLTFixedAreaConstraints constraints_;
  int lastHeaderWidth_ = 0;
};
