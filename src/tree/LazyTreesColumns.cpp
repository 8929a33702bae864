/*
 * Manages the columns of a tree's header: their order, widths and edges, the header's height and
 * limits, mouse hits on splitters and the placing of caption, glyph and sort mark.
 * positionToIndex_ is the authority on order, and RecalcColumnLefts derives each column's
 * position_ and left_ from it. Column setters report through Changed to TLazyTreeColumns::Update,
 * which syncs that array, recomputes the edges and asks the owner to repaint. Widths pass through
 * SetWidth, apart from a few direct writes in methods that do their own limiting. While the tree
 * loads, values are mostly just stored, and RebuildPositionArray must then turn the loaded
 * positions into the array.
 */
#include "tree/LazyTreesColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rtl/ResStr.h"
#include "rtl/SysUtils.h"
#include "tree/LazyTrees.Utils.h"
#include "tree/TreeStrings.h"

TTreeRect TLTHeaderOwner::TreeHeaderRect() { return {0, 0, HeaderClientWidth(), 0}; }

// ---------------------------------------------------------------------------
// Column

TLazyTreeColumn::TLazyTreeColumn(TLazyTreeColumns* owner) : owner_(owner) {}

TLTHeaderOwner& TLazyTreeColumns::Owner() const { return header_->Owner(); }

void TLazyTreeColumn::Changed() { owner_->Update(this); }

int64_t TLazyTreeColumn::Left() const {
  // The header offset holds the scroll position and, right to left, the
  // room right of columns narrower than the view; a fixed column does not
  // scroll but stands in that block all the same.
  if (Visible() && Fixed()) return left_ + owner_->RightToLeftShift();
  return left_ - owner_->Owner().HeaderOffsetX();
}

void TLazyTreeColumn::SetText(const String& value) {
  if (text_ == value) return;
  text_ = value;
  // The cached caption was laid out for the old text and has to go before Changed leads to a
  // repaint.
  captionText_.clear();
  Changed();
}

void TLazyTreeColumn::SetBiDiMode(TBiDiMode value) {
  // Setting the value already in force returns here and so leaves coParentBidiMode as it is; only
  // a real change cuts the link to the tree.
  if (value == bidiMode_) return;
  bidiMode_ = value;
  options_.Exclude(coParentBidiMode);
  Changed();
  owner_->Owner().TreeInvalidate();
}

void TLazyTreeColumn::SetStyle(TLazyTreeColumnStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TLazyTreeColumn::SetLayout(TLTHeaderColumnLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Changed();
}

// Turning the check box on in the form designer would also add hoShowImages;
// forms are built in code here, so there is no design mode to test for.
void TLazyTreeColumn::SetCheckBox(bool value) {
  if (value == checkBox_) return;
  checkBox_ = value;
  Changed();
}

void TLazyTreeColumn::SetCheckType(TCheckType value) {
  if (value == checkType_) return;
  checkType_ = value;
  Changed();
}

void TLazyTreeColumn::SetCheckState(TCheckState value) {
  if (value == checkState_) return;
  checkState_ = value;
  Changed();
}

// Uses left_ rather than Left(), so the rectangle does not follow the scroll position.
TTreeRect TLazyTreeColumn::GetRect() const {
  TTreeRect r = owner_->Owner().TreeHeaderRect();
  const int64_t headerLeft = r.Left;
  r.Left = headerLeft + left_;
  r.Right = r.Left + width_;
  return r;
}

void TLazyTreeColumn::GetAbsoluteBounds(int64_t& left, int64_t& right) const {
  left = left_;
  right = left_ + width_;
}

// An empty caption passes the character test and is returned as it is, not replaced by the index
// form.
String TLazyTreeColumn::GetDisplayName() const {
  // A caption the designer's list cannot show names the column by its index.
  if (std::all_of(text_.begin(), text_.end(), [](wchar_t c) { return c <= 0xFF; })) return text_;
  return Format(LoadStr(SColumnDisplayName), {index_});
}

void TLazyTreeColumn::ParentBiDiModeChanged() {
  if (!options_.Contains(coParentBidiMode) || !owner_) return;
  const TBiDiMode mode = owner_->Owner().TreeBiDiMode();
  if (mode == bidiMode_) return;
  // Written straight to the field: SetBiDiMode would exclude coParentBidiMode and end the link
  // that brought the value here.
  bidiMode_ = mode;
  Changed();
}

void TLazyTreeColumn::ParentColorChanged() {
  if (!options_.Contains(coParentColor) || !owner_) return;
  const TLTColor color = owner_->Owner().TreeColor();
  if (color == color_) return;
  // As with the reading direction, SetColor would drop coParentColor, so the field is set
  // directly.
  color_ = color;
  Changed();
}

void TLazyTreeColumn::Assign(const TLazyTreeColumn& source) {
  // No parent link may act while the values come over.
  const TLTColumnOptions old = options_;
  // With the options empty, coFixed is off as well, so SetWidth below uses the column's own limits
  // and not those of the fixed area.
  options_ = {};
  SetBiDiMode(source.bidiMode_);
  SetImageIndex(source.imageIndex_);
  SetLayout(source.layout_);
  SetMargin(source.margin_);
  SetMaxWidth(source.maxWidth_);
  SetMinWidth(source.minWidth_);
  SetPosition(source.position_);
  SetSpacing(source.spacing_);
  SetStyle(source.style_);
  SetText(source.text_);
  Hint = source.Hint;
  SetWidth(source.width_);
  SetAlignment(source.alignment_);
  SetCaptionAlignment(source.CaptionAlignment());
  SetColor(source.color_);
  Tag = source.Tag;
  // Restoring the old set discards what the setters did to the options on the way, such as the
  // coUseCaptionAlignment that SetCaptionAlignment includes. SetOptions can then compare old with
  // new and run the side effects of the true difference; a parent link newly set there takes its
  // value from this column's own tree.
  options_ = old;
  SetOptions(source.options_);
  Changed();
}

bool TLazyTreeColumn::Equals(const TLazyTreeColumn& other) const {
  return bidiMode_ == other.bidiMode_ && imageIndex_ == other.imageIndex_ && layout_ == other.layout_ &&
         margin_ == other.margin_ && maxWidth_ == other.maxWidth_ && minWidth_ == other.minWidth_ &&
         position_ == other.position_ && spacing_ == other.spacing_ && style_ == other.style_ &&
         text_ == other.text_ && Hint == other.Hint && width_ == other.width_ && alignment_ == other.alignment_ &&
         CaptionAlignment() == other.CaptionAlignment() && color_ == other.color_ && Tag == other.Tag &&
         options_ == other.options_;
}

void TLazyTreeColumn::SetWidth(int value) {
  TLTHeader& header = *owner_->Header();
  // ResizeColumns may shrink columns below their minimum while hsScaling is set. Clamping here
  // would undo that, so the value is then taken as given.
  if (!header.States.Contains(hsScaling)) {
    if (Visible() && Fixed()) {
      const int cw = owner_->Owner().HeaderClientWidth();
      const TLTFixedAreaConstraints& f = header.FixedAreaConstraints();
      int sumMin = 0, sumMax = 0;
      for (int i = 0; i < owner_->Count(); ++i) {
        const TLazyTreeColumn& c = (*owner_)[i];
        if (c.Visible() && c.Fixed()) {
          sumMin += c.minWidth_;
          sumMax += c.maxWidth_;
        }
      }
      // `fixed` includes this column, so fixed - width_ is what the other fixed columns take up.
      // Subtracting it from a limit for the whole area gives the limit for this column alone.
      const int fixed = owner_->GetVisibleFixedWidth();
      // The percentage can loosen the sum of the single limits: a maximum share smaller than all
      // the minimum widths together lowers the total minimum to that share, and a minimum share
      // raises the total maximum likewise.
      const int totalMin = f.MaxWidthPercent() > 0 ? std::min(cw * f.MaxWidthPercent() / 100, sumMin) : sumMin;
      const int totalMax = f.MinWidthPercent() > 0 ? std::max(cw * f.MinWidthPercent() / 100, sumMax) : sumMax;
      const int upper = std::min(totalMax - (fixed - width_), maxWidth_);
      const int lower = std::max(totalMin - (fixed - width_), minWidth_);
      value = std::min(std::max(value, lower), upper);
      // The shares have the last word over the column's own limits. With a client width of 1000, a
      // maximum of 40 percent, this column at 100 and another fixed one at 200, the result is at
      // most 400 - 300 + 100 = 200, which fills the area to 400.
      if (f.MinWidthPercent() > 0) value = std::max(cw * f.MinWidthPercent() / 100 - fixed + width_, value);
      if (f.MaxWidthPercent() > 0) value = std::min(cw * f.MaxWidthPercent() / 100 - fixed + width_, value);
    } else {
      value = std::min(std::max(value, minWidth_), maxWidth_);
    }
  }
  if (value == width_) return;
  lastWidth_ = width_;
  // The bonus flag takes turns between columns across calls of ResizeColumns, which sets
  // hsResizing. A width changed in another way starts the turns afresh for this column.
  if (!header.States.Contains(hsResizing)) bonusPixel_ = false;
  width_ = value;
  const bool autoSized = header.Options().Contains(hoAutoResize) && header.AutoSizeIndex() == index_;
  if (!autoSized) owner_->RecalcColumnLefts();
  TLTHeaderOwner& tree = owner_->Owner();
  // Inside an update bracket the new width stands, but fitting the auto-size column and reporting
  // the resize are left out.
  if (tree.TreeLoading() || owner_->updateCount_ > 0) return;
  if (header.Options().Contains(hoAutoResize)) owner_->FitAutoSizeColumn(index_, false);
  tree.TreeDoColumnResize(index_);
}

void TLazyTreeColumn::SetMinWidth(int value) {
  // The minimum cannot pass the current maximum. Setting the unchanged width again then applies
  // the new limit: a width of 50 becomes 80 under a minimum of 80.
  value = std::min(std::max(value, 0), maxWidth_);
  minWidth_ = value;
  SetWidth(width_);
}

void TLazyTreeColumn::SetMaxWidth(int value) {
  maxWidth_ = std::max(value, minWidth_);
  SetWidth(width_);
}

void TLazyTreeColumn::SetPosition(TColumnPosition value) {
  TLTHeaderOwner& tree = owner_->Owner();
  if (tree.TreeLoading()) {
    // The columns that would make this position valid may not exist yet, so it is stored unchecked
    // for RebuildPositionArray to use.
    position_ = value;
    return;
  }
  if (value >= static_cast<TColumnPosition>(owner_->Count())) value = static_cast<TColumnPosition>(owner_->Count() - 1);
  if (value == position_) return;
  // The array needs an entry for each column before one is moved, since MovePositionEntry ignores
  // positions beyond its end.
  owner_->SyncPositionArray();
  tree.TreeCancelEditNode();
  // Moves the array entry and leaves position_ alone; the RecalcColumnLefts reached through
  // Changed writes position_ from the array.
  owner_->MovePositionEntry(*this, value);
  Changed();
  if (owner_->updateCount_ == 0 && tree.TreeHasWindow()) {
    tree.InvalidateHeader(index_, false);
    tree.TreeInvalidate();
  }
  // Fixed columns stay one block at the start.
  const TColumnPosition neighbour = (Fixed() && position_ > 0) ? position_ - 1 : position_ + 1;
  const TColumnIndex other = owner_->ColumnFromPosition(neighbour);
  if (other >= 0) {
    const bool fixed = (*owner_)[other].Fixed();
    if (fixed != Fixed()) SetOptions(fixed ? options_ + coFixed : options_ - coFixed);
  }
}

void TLazyTreeColumn::SetOptions(TLTColumnOptions value) {
  if (value == options_) return;
  // The two differences tell newly set options from cleared ones. Setting a parent option fetches
  // the tree's value at once, while clearing it leaves the column with the value it has.
  const TLTColumnOptions toBeSet = value - options_, toBeCleared = options_ - value;
  options_ = value;
  TLTHeaderOwner& tree = owner_->Owner();
  if (toBeSet.Contains(coParentBidiMode)) bidiMode_ = tree.TreeBiDiMode();
  if (toBeSet.Contains(coParentColor)) color_ = tree.TreeColor();
  if (toBeSet.Contains(coAutoSpring)) springRest_ = 0;
  // Wrapped lines and a single line are laid out differently.
  if ((toBeSet + toBeCleared).Contains(coWrapCaption)) captionText_.clear();
  // A column joining or leaving the fixed block changes that block's total width, so the shares
  // have to be checked again. A hidden column adds nothing to the total.
  if ((toBeSet + toBeCleared).Contains(coFixed) && Visible()) owner_->Header()->ApplyFixedAreaConstraints();
  Changed();
  if (tree.TreeLoading()) return;
  if (((toBeSet + toBeCleared).Contains(coVisible) || toBeSet.Contains(coParentColor)) &&
      tree.TreeUpdateCount() == 0 && tree.TreeHasWindow()) {
    tree.TreeInvalidate();
    if ((toBeSet + toBeCleared).Contains(coVisible)) tree.TreeUpdateHorizontalScrollBar(false);
  }
}

void TLazyTreeColumn::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Changed();
  owner_->Owner().TreeInvalidate();
}

void TLazyTreeColumn::SetCaptionAlignment(TAlignment value) {
  // There is no early return for an equal value, because the call also has to switch
  // coUseCaptionAlignment on.
  captionAlignment_ = value;
  options_.Include(coUseCaptionAlignment);
  owner_->Owner().InvalidateHeader(index_, false);
}

void TLazyTreeColumn::SetColor(TLTColor value) {
  if (value == color_) return;
  color_ = value;
  options_.Exclude(coParentColor);
  Changed();
  owner_->Owner().TreeInvalidate();
}

void TLazyTreeColumn::SetMargin(int value) {
  // A negative margin stands for the default of 4.
  if (value < 0) value = 4;
  if (value == margin_) return;
  margin_ = value;
  Changed();
}

void TLazyTreeColumn::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Changed();
}

void TLazyTreeColumn::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}

// ---------------------------------------------------------------------------
// Collection

TLazyTreeColumns::TLazyTreeColumns(TLTHeader* header) : header_(header) {}

TLazyTreeColumn& TLazyTreeColumns::Add() {
  auto column = std::make_unique<TLazyTreeColumn>(this);
  TLazyTreeColumn& c = *column;
  // Count() is read before the push and so gives the new index; the position below is read after
  // it and therefore subtracts one. Both name the last place.
  c.index_ = Count();
  items_.push_back(std::move(column));
  // Set directly, so a column still being built is not clamped and reports no resize.
  c.width_ = c.lastWidth_ = DefaultWidth;
  c.position_ = static_cast<TColumnPosition>(Count() - 1);
  Update(nullptr);
  c.ParentBiDiModeChanged();
  c.ParentColorChanged();
  return c;
}

void TLazyTreeColumns::Delete(TColumnIndex index) {
  if (!IsValidColumn(index)) return;
  TLTHeaderOwner& tree = Owner();
  tree.TreeCancelEditNode();
  // Only a focus on the column that goes is lost.
  if (!tree.TreeLoading() && tree.TreeFocusedColumn() == index) tree.TreeFocusedColumnReset();
  // The position array must lose its entry while items_ still holds the column. Were the item
  // erased first, SyncPositionArray would see one entry too many and cut off the last one,
  // whichever column it names.
  SyncPositionArray();
  RemoveFromPositionArray(index);
  // Every stored index naming a column of this collection follows the removal.
  auto adjust = [index](TColumnIndex& i) {
    // When column 2 goes, a stored 2 becomes ColumnNone, 3 becomes 2 and 1 stays.
    if (i == index) i = ColumnNone;
    else if (i > index) --i;
  };
  adjust(HoverIndex);
  adjust(DownIndex);
  adjust(TrackIndex);
  adjust(ClickIndex);
  adjust(header_->autoSizeIndex_);
  adjust(header_->sortColumn_);
  const bool wasMain = header_->mainColumn_ == index;
  adjust(header_->mainColumn_);
  items_.erase(items_.begin() + index);
  for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)]->index_ = i;
  // A removed main column is replaced by the first one, so the tree is left without a main column
  // only when no columns remain.
  if (wasMain) header_->mainColumn_ = Count() > 0 ? 0 : ColumnNone;
  Update(nullptr);
}

void TLazyTreeColumns::Clear() {
  clearing_ = true;
  Owner().TreeCancelEditNode();
  HoverIndex = DownIndex = TrackIndex = ClickIndex = ColumnNone;
  CheckBoxHit = false;
  // While the header is loading, these three may already hold loaded values for columns yet to
  // come, so they are kept.
  if (!header_->States.Contains(hsLoading)) header_->autoSizeIndex_ = header_->mainColumn_ = header_->sortColumn_ = ColumnNone;
  if (!Owner().TreeLoading()) Owner().TreeFocusedColumnReset();
  items_.clear();
  positionToIndex_.clear();
  clearing_ = false;
  Update(nullptr);
}

void TLazyTreeColumns::EndUpdate() {
  // Only the call that closes the outermost bracket updates; a surplus call finds the count at 0
  // and does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) Update(nullptr);
}

void TLazyTreeColumns::Update(TLazyTreeColumn* item) {
  // Has to run first: RecalcColumnLefts walks the position array and would miss columns added
  // since.
  SyncPositionArray();
  // A loading tree's positions are fixed once all columns are there.
  if (Owner().TreeLoading()) needPositionsFix_ = true;
  else RecalcColumnLefts();
  if (Count() > 0 && header_->mainColumn_ < 0) header_->mainColumn_ = 0;
  TLTHeaderOwner& tree = Owner();
  if (tree.TreeLoading() || header_->States.Contains(hsLoading)) return;
  if (header_->Options().Contains(hoAutoResize)) FitAutoSizeColumn(ColumnInvalid, false);
  // A given item means that one column changed, so its header cell is enough. Null means that the
  // set of columns changed, which also affects the scroll range and the rows.
  if (item) {
    tree.InvalidateHeader(item->index_, false);
  } else if (tree.TreeHasWindow()) {
    tree.TreeUpdateHorizontalScrollBar(false);
    tree.InvalidateHeader(ColumnNone, false);
    tree.TreeInvalidate();
  }
}

void TLazyTreeColumns::SyncPositionArray() {
  const size_t count = items_.size();
  const size_t old = positionToIndex_.size();
  if (old == count) return;
  positionToIndex_.resize(count);
  // New columns go to the end in index order: {1, 0} grown to three becomes {1, 0, 2}, and the
  // existing order is kept.
  for (size_t i = old; i < count; ++i) positionToIndex_[i] = static_cast<TColumnIndex>(i);
  if (old > count) {
    // Entries naming removed columns move down until every entry is valid.
    for (bool again = true; again;) {
      again = false;
      for (auto& e : positionToIndex_)
        if (e >= static_cast<TColumnIndex>(count)) {
          --e;
          again = true;
        }
    }
  }
}

void TLazyTreeColumns::MovePositionEntry(TLazyTreeColumn& column, TColumnPosition newPos) {
  const TColumnPosition p = column.position_;
  if (newPos == p || p >= positionToIndex_.size() || newPos >= positionToIndex_.size()) return;
  auto& a = positionToIndex_;
  // The entries between the old and new place close the gap by one step, then the column takes the
  // free slot. Moving position 1 to 3 in {0, 1, 2, 3} gives {0, 2, 3, 1}.
  if (p < newPos) {
    for (TColumnPosition i = p; i < newPos; ++i) a[i] = a[i + 1];
  } else {
    for (TColumnPosition i = p; i > newPos; --i) a[i] = a[i - 1];
  }
  a[newPos] = column.index_;
}

void TLazyTreeColumns::RemoveFromPositionArray(TColumnIndex index) {
  auto& a = positionToIndex_;
  // Removing the entry and closing the numbering belong together: taking column 0 out of {2, 0, 1}
  // leaves {2, 1}, which becomes {1, 0}.
  a.erase(std::remove(a.begin(), a.end(), index), a.end());
  for (auto& e : a)
    if (e > index) --e;
}

// Works against the usual direction: here the position_ stored in each column while loading fills
// the array. The loaded positions have to be distinct for every column to get a slot.
void TLazyTreeColumns::RebuildPositionArray() {
  SyncPositionArray();
  for (const auto& c : items_)
    if (c->position_ < positionToIndex_.size()) positionToIndex_[c->position_] = c->index_;
  // Must be cleared before the next call, which returns at once while the flag is set.
  needPositionsFix_ = false;
  RecalcColumnLefts(true);
}

void TLazyTreeColumns::ResetColumnOrder(bool rightToLeft) {
  SyncPositionArray();
  const int n = Count();
  // Right to left, three columns get the order {2, 1, 0}.
  for (int p = 0; p < n; ++p) positionToIndex_[static_cast<size_t>(p)] = rightToLeft ? n - 1 - p : p;
  RecalcColumnLefts(true);
}

void TLazyTreeColumns::Assign(const TLazyTreeColumns& source) {
  if (&source == this) return;
  BeginUpdate();
  try {
    while (Count() > source.Count()) Delete(Count() - 1);
    while (Count() < source.Count()) Add();
    for (int i = 0; i < Count(); ++i) (*this)[i].Assign(source[i]);
  } catch (...) {
    // Keeps the bracket balanced, since updateCount_ left above zero would suppress later updates.
    EndUpdate();
    throw;
  }
  // Copied after the columns, because their SetPosition calls shuffle the array on the way. The
  // source's order replaces whatever resulted.
  positionToIndex_ = source.positionToIndex_;
  needPositionsFix_ = false;
  EndUpdate();
  RecalcColumnLefts(true);
}

bool TLazyTreeColumns::Equals(const TLazyTreeColumns& other) const {
  if (Count() != other.Count() || positionToIndex_ != other.positionToIndex_) return false;
  for (int i = 0; i < Count(); ++i)
    if (!(*this)[i].Equals(other[i])) return false;
  return true;
}

// Derives position_ and left_ of each column from the array in a single pass. A hidden column gets
// a left edge but does not advance it: widths of 100, hidden 50 and 80 give the edges 0, 100 and
// 100. `force` overrides an open update bracket, but not a pending position fix or a tree being
// destroyed.
void TLazyTreeColumns::RecalcColumnLefts(bool force) {
  if (Owner().TreeDestroying() || needPositionsFix_ || (!force && updateCount_ > 0)) return;
  int64_t left = 0;
  for (size_t p = 0; p < positionToIndex_.size(); ++p) {
    TLazyTreeColumn& c = *items_[static_cast<size_t>(positionToIndex_[p])];
    c.position_ = static_cast<TColumnPosition>(p);
    c.left_ = left;
    if (c.Visible()) left += c.width_;
  }
  Owner().TreeUpdateHorizontalScrollBar(false);
}

TColumnIndex TLazyTreeColumns::ColumnFromPosition(TTreePoint p, bool relative) const {
  // The test on Y allows for the header's height alone, so points among the rows count as outside.
  if (p.X < 0 || p.Y < 0 || p.Y > Owner().HeaderControlHeight()) return ColumnInvalid;
  int64_t left = 0, right = 0;
  return ColumnAndBoundsAt(p, left, right, relative);
}

int64_t TLazyTreeColumns::RightToLeftShift() const {
  TLTHeaderOwner& owner = Owner();
  return owner.TreeUseRightToLeftAlignment() ? owner.TreeRightToLeftScrollOffset(true) : 0;
}

// Adds up visible widths in display order until the sum passes p.X. With an offset of 50, a fixed
// column of 100 and two free ones of 80, x = 120 starts at -50, passes 50 and stops at 130: the
// second column, with bounds 50 and 130. Its left part lies under the fixed column, whose own hits
// are summed from the unscrolled start instead.
TColumnIndex TLazyTreeColumns::ColumnAndBoundsAt(TTreePoint p, int64_t& left, int64_t& right, bool relative) const {
  // Content coordinates (not relative) know no shift; client ones start
  // where the columns are drawn.
  int64_t edge = !relative                           ? 0
                 : p.X >= GetVisibleFixedWidth() ? -Owner().HeaderOffsetX()
                                                 : RightToLeftShift();
  left = right = edge;
  // Right to left, the room left of the columns is no column's.
  if (p.X < edge) return ColumnInvalid;
  for (TColumnIndex index : positionToIndex_) {
    const TLazyTreeColumn& c = *items_[static_cast<size_t>(index)];
    if (!c.Visible()) continue;
    left = edge;
    edge += c.width_;
    right = edge;
    if (p.X < edge) return index;
  }
  return ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::ColumnFromPosition(TColumnPosition position) const {
  return position < positionToIndex_.size() ? positionToIndex_[position] : ColumnNone;
}

void TLazyTreeColumns::GetColumnBounds(TColumnIndex column, int64_t& left, int64_t& right) const {
  // For no column, or an unknown one, the bounds span the whole client width.
  if (column < 0 || !IsValidColumn(column)) {
    left = 0;
    right = Owner().HeaderClientWidth();
    return;
  }
  left = (*this)[column].Left();
  // Right to left the painted left edge (the header's offset) holds the
  // room right of the columns already.
  right = left + (*this)[column].width_;
}

TColumnIndex TLazyTreeColumns::GetFirstVisibleColumn(bool considerAllowFocus) const {
  // Walks the array rather than items_, so "first" means first on screen and not lowest index.
  for (TColumnIndex index : positionToIndex_) {
    const TLazyTreeColumn& c = (*this)[index];
    if (c.Visible() && (!considerAllowFocus || c.options_.Contains(coAllowFocus))) return index;
  }
  return ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::GetLastVisibleColumn(bool considerAllowFocus) const {
  for (auto it = positionToIndex_.rbegin(); it != positionToIndex_.rend(); ++it) {
    const TLazyTreeColumn& c = (*this)[*it];
    if (c.Visible() && (!considerAllowFocus || c.options_.Contains(coAllowFocus))) return *it;
  }
  return ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::GetNextColumn(TColumnIndex column) const {
  if (!IsValidColumn(column)) return ColumnInvalid;
  const TColumnPosition p = (*this)[column].position_;
  // The step goes by position and includes hidden columns. ColumnInvalid marks the end, on which
  // the loops of GetNextVisibleColumn rely.
  return p + 1 < positionToIndex_.size() ? positionToIndex_[p + 1] : ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::GetPreviousColumn(TColumnIndex column) const {
  if (!IsValidColumn(column)) return ColumnInvalid;
  const TColumnPosition p = (*this)[column].position_;
  return p > 0 && p <= positionToIndex_.size() ? positionToIndex_[p - 1] : ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::GetNextVisibleColumn(TColumnIndex column, bool considerAllowFocus) const {
  for (TColumnIndex c = GetNextColumn(column); c != ColumnInvalid; c = GetNextColumn(c))
    if ((*this)[c].Visible() && (!considerAllowFocus || (*this)[c].options_.Contains(coAllowFocus))) return c;
  return ColumnInvalid;
}

TColumnIndex TLazyTreeColumns::GetPreviousVisibleColumn(TColumnIndex column, bool considerAllowFocus) const {
  for (TColumnIndex c = GetPreviousColumn(column); c != ColumnInvalid; c = GetPreviousColumn(c))
    if ((*this)[c].Visible() && (!considerAllowFocus || (*this)[c].options_.Contains(coAllowFocus))) return c;
  return ColumnInvalid;
}

std::vector<TColumnIndex> TLazyTreeColumns::GetVisibleColumns() const {
  std::vector<TColumnIndex> result;
  for (TColumnIndex index : positionToIndex_)
    if ((*this)[index].Visible()) result.push_back(index);
  return result;
}

int TLazyTreeColumns::GetVisibleFixedWidth() const {
  int sum = 0;
  for (const auto& c : items_)
    if (c->Visible() && c->Fixed()) sum += c->width_;
  return sum;
}

// Averages the visible columns that scroll, so widths of 100 and 105 give 102. Without such a
// column the tree's indent serves, which also avoids a division by zero.
int TLazyTreeColumns::GetScrollWidth() const {
  int64_t sum = 0;
  int count = 0;
  for (const auto& c : items_)
    if (c->Visible() && !c->Fixed()) {
      sum += c->width_;
      ++count;
    }
  if (count == 0) return Owner().TreeIndent();
  // Halves go to the even neighbour.
  return static_cast<int>(std::lrint(static_cast<double>(sum) / count));
}

int64_t TLazyTreeColumns::TotalWidth() const {
  if (items_.empty() || positionToIndex_.empty()) return 0;
  for (auto it = positionToIndex_.rbegin(); it != positionToIndex_.rend(); ++it) {
    const TLazyTreeColumn& c = (*this)[*it];
    // The last visible column's right edge is the total, as the edges run on without gaps. This
    // holds only while left_ is up to date.
    if (c.Visible()) return c.left_ + c.width_;
  }
  return 0;
}

void TLazyTreeColumns::FitAutoSizeColumn(TColumnIndex, bool force) {
  if (items_.empty()) return;
  TColumnIndex index = header_->AutoSizeIndex();
  // Without a valid auto-size column, the one with the highest index takes the rest, wherever it
  // is shown.
  if (!IsValidColumn(index)) index = Count() - 1;
  int64_t others = 0;
  for (const auto& c : items_)
    if (c->index_ != index && c->Visible()) others += c->width_;
  TLazyTreeColumn& c = (*this)[index];
  // The column gets what the others leave: 500 pixels with 320 in use leave 180, or 150 if that is
  // its maximum.
  int64_t w = Owner().HeaderClientWidth() - others;
  w = std::max<int64_t>(std::min<int64_t>(w, c.maxWidth_), c.minWidth_);
  if (!force && w == c.width_) return;
  // Bypasses SetWidth, which would call this method again under hoAutoResize.
  c.width_ = static_cast<int>(w);
  RecalcColumnLefts();
  Owner().TreeDoColumnResize(index);
}

// ---------------------------------------------------------------------------
// Header

TLTHeader::TLTHeader(TLTHeaderOwner* owner) : owner_(owner), columns_(this) {
  constraints_.OnChange = [this](TObject*) { ConstraintsChanged(); };
}

void TLTHeader::ConstraintsChanged() {
  if (owner_->TreeHasWindow()) ApplyFixedAreaConstraints();
  else States.Include(hsNeedScaling);
}

void TLTHeader::SetHeight(int value) {
  if (!owner_->TreeHasWindow()) {
    // Stored unclamped for now. ApplyFixedAreaConstraints passes the height through this setter
    // again once there is a window.
    height_ = value;
    States.Include(hsNeedScaling);
    return;
  }
  // The client height leaves the header out, so both are added before a share is taken. A client
  // of 270 and a header of 30 make 300; a maximum of 20 percent then holds the header at 60.
  const int64_t total = static_cast<int64_t>(owner_->HeaderClientHeight()) + height_;
  const TLTFixedAreaConstraints& f = constraints_;
  const int maxH = static_cast<int>(total * f.MaxHeightPercent() / 100);
  const int minH = static_cast<int>(total * f.MinHeightPercent() / 100);
  // A share may override the absolute limits: a small maximum share lets the height fall below
  // minHeight_, and a large minimum share lets it rise above maxHeight_.
  const int lower = f.MaxHeightPercent() > 0 ? std::min(maxH, minHeight_) : minHeight_;
  const int upper = f.MinHeightPercent() > 0 ? std::max(minH, maxHeight_) : maxHeight_;
  int h = std::min(std::max(value, lower), upper);
  if (f.MinHeightPercent() > 0) h = std::max(minH, h);
  if (f.MaxHeightPercent() > 0) h = std::min(maxH, h);
  if (h == height_) return;
  height_ = h;
  // During scaling ApplyFixedAreaConstraints reports the frame change itself, so a second report
  // is avoided.
  if (!owner_->TreeLoading() && !States.Contains(hsScaling)) owner_->HeaderFrameChanged();
  // The rows move with the header's edge: shown at their new place at once.
  owner_->TreeInvalidate();
  owner_->TreeUpdateWindow();
}

void TLTHeader::ApplyScale(int m, int d) {
  // A font that follows the tree's is left alone. An own font of height -12 at 96 pixels per inch
  // is 9 points; scaled by 4/3 it becomes 12 points, which is height -16.
  if (!ParentFont) {
    // Through the point size, as the font's Size property rounds it.
    const int ppi = owner_->HeaderFontPixelsPerInch();
    const int size = -TreeMulDiv(Font.Height, 72, ppi);
    Font.Height = -TreeMulDiv(TreeMulDiv(size, m, d), ppi, 72);
    owner_->HeaderFontChanged();
  }
  SetHeight(TreeMulDiv(height_, m, d));
  for (TColumnIndex c = 0; c < columns_.Count(); ++c) columns_[c].SetWidth(TreeMulDiv(columns_[c].Width(), m, d));
}

void TLTHeader::Assign(const TLTHeader& source) {
  if (&source == this) return;
  SetAutoSizeIndex(source.autoSizeIndex_);
  SetBackground(source.background_);
  // The columns come before the main and sort column, because those setters clamp to the number of
  // columns present.
  columns_.Assign(source.columns_);
  // The font's setter: the own font takes it and no longer follows the tree's.
  Font = source.Font;
  ParentFont = false;
  owner_->HeaderFontChanged();
  constraints_.Assign(source.constraints_);
  SetHeight(source.height_);
  SetImages(source.images_);
  SetMainColumn(source.MainColumn());
  SetOptions(source.options_);
  // Follows the copying of the font, which turned ParentFont off, so that a source following its
  // tree's font leaves this header following its own tree's.
  if (source.ParentFont) {
    ParentFont = true;
    owner_->HeaderParentFontChanged();
  }
  owner_->HeaderPopupMenuAssigned(source.Owner());
  SetSortColumn(source.sortColumn_);
  SetSortDirection(source.sortDirection_);
  SetStyle(source.style_);
  ApplyFixedAreaConstraints();
}

void TLTHeader::SetDefaultHeight(int value) {
  value = std::min(std::max(value, minHeight_), maxHeight_);
  // The height follows a new default only if it still stood at the old one, so this comparison has
  // to precede the assignment.
  if (height_ == defaultHeight_) SetHeight(value);
  defaultHeight_ = value;
}

void TLTHeader::SetMinHeight(int value) {
  minHeight_ = std::min(std::max(value, 0), maxHeight_);
  SetHeight(height_);
}

void TLTHeader::SetMaxHeight(int value) {
  maxHeight_ = std::max(value, minHeight_);
  SetHeight(height_);
}

void TLTHeader::SetOptions(TLTHeaderOptions value) {
  // The two one-sided differences together hold each option that was switched on or off.
  const TLTHeaderOptions changed = (value - options_) + (options_ - value);
  const bool autoResizeAdded = value.Contains(hoAutoResize) && !options_.Contains(hoAutoResize);
  options_ = value;
  if (changed.Contains(hoAutoResize) && columns_.Count() > 0) {
    columns_.FitAutoSizeColumn(ColumnInvalid, false);
    if (owner_->TreeHasWindow()) {
      owner_->TreeUpdateHorizontalScrollBar(false);
      if (autoResizeAdded) owner_->TreeInvalidate();
    }
  }
  if (owner_->TreeLoading() || !owner_->TreeHasWindow()) return;
  // The header lies above the client area, at negative y, so showing or hiding it changes the
  // window's frame and not just its contents.
  if (changed.Contains(hoVisible)) owner_->HeaderFrameChanged();
  owner_->InvalidateHeader(ColumnNone, false);
  owner_->TreeInvalidate();
}

void TLTHeader::SetStyle(TLTHeaderStyle value) {
  if (value == style_) return;
  style_ = value;
  if (!owner_->TreeLoading()) owner_->InvalidateHeader(ColumnNone, false);
}

void TLTHeader::SetBackground(TLTColor value) {
  if (value == background_) return;
  background_ = value;
  owner_->InvalidateHeader(ColumnNone, false);
}

void TLTHeader::SetAutoSizeIndex(TColumnIndex value) {
  if (value == autoSizeIndex_) return;
  autoSizeIndex_ = value;
  if (options_.Contains(hoAutoResize)) columns_.FitAutoSizeColumn(ColumnInvalid, false);
}

void TLTHeader::SetMainColumn(TColumnIndex value) {
  if (owner_->TreeLoading()) {
    // Kept unchecked, as the columns may not be there yet; ClampMainColumn can bring it into range
    // later.
    mainColumn_ = value;
    return;
  }
  value = columns_.Count() == 0 ? ColumnNone : std::min(std::max(value, 0), columns_.Count() - 1);
  if (value == mainColumn_) return;
  mainColumn_ = value;
  owner_->TreeMainColumnChanged();
  owner_->TreeMainColumnFollow(value);
  owner_->TreeInvalidate();
}

void TLTHeader::ClampMainColumn() {
  // The order counts for an empty header: the first test turns -1 into 0 and the second takes it
  // back to -1. Reversed, it would end at 0 without such a column.
  if (mainColumn_ < 0) mainColumn_ = 0;
  if (mainColumn_ > columns_.Count() - 1) mainColumn_ = columns_.Count() - 1;
}

void TLTHeader::SetSortColumn(TColumnIndex value) {
  if (owner_->TreeLoading()) {
    sortColumn_ = value;
    return;
  }
  ApplySortColumn(value);
}

void TLTHeader::ApplySortColumn(TColumnIndex value) {
  value = std::min(std::max(value, ColumnNone), columns_.Count() - 1);
  if (value == sortColumn_) return;
  // Both the old and the new column are repainted, since the sort mark moves from one to the
  // other.
  if (sortColumn_ > ColumnNone) owner_->InvalidateHeader(sortColumn_, false);
  sortColumn_ = value;
  if (sortColumn_ > ColumnNone) owner_->InvalidateHeader(sortColumn_, false);
  // Either the tree's auto sort or hoHeaderClickAutoSort is enough to sort, but inside an update
  // bracket the tree is left unsorted here.
  if ((owner_->TreeAutoSort() || options_.Contains(hoHeaderClickAutoSort)) && owner_->TreeUpdateCount() == 0)
    owner_->TreeSortTree(sortColumn_, sortDirection_);
}

void TLTHeader::SetSortDirection(TSortDirection value) {
  if (value == sortDirection_) return;
  sortDirection_ = value;
  owner_->InvalidateHeader(ColumnNone, false);
  if ((owner_->TreeAutoSort() || options_.Contains(hoHeaderClickAutoSort)) && owner_->TreeUpdateCount() == 0)
    owner_->TreeSortTree(sortColumn_, sortDirection_);
}


bool TLTHeader::InHeader(TTreePoint p) const {
  if (!options_.Contains(hoVisible)) return false;
  // With a height of 20 the header covers y from -20 to -1; y = 0 already belongs to the rows.
  return p.Y >= -height_ && p.Y < 0 && p.X >= 0 && p.X < owner_->HeaderClientWidth();
}

bool TLTHeader::InHeaderSplitterArea(TTreePoint p) const {
  if (p.Y < -2 || p.Y > 2 || !options_.Contains(hoVisible)) return false;
  // The header's rectangle extended two pixels down: y -2 .. 1.
  return p.Y >= -height_ && p.Y < 2 && p.X >= 0 && p.X < owner_->HeaderClientWidth();
}

// Walks the visible columns from the right end, or from the left end in right-to-left mode, and
// carries the current edge along. If the last column has width 0 it shares its edge with its
// neighbour; being tried first, it is the one grabbed and can be pulled open. A hit also sets
// TrackIndex and TrackPoint.
bool TLTHeader::FindSplitterColumn(TTreePoint p, TColumnIndex& column) {
  column = ColumnNone;
  if (columns_.Count() == 0) return false;
  columns_.TrackIndex = ColumnNone;
  const int64_t offsetX = owner_->HeaderOffsetX();
  const int fixed = columns_.GetVisibleFixedWidth();
  const int splitPoint = static_cast<int>(std::lrint(SplitterHitTolerance * 0.6));
  const int tolerance = SplitterHitTolerance;
  const int64_t rangeX = columns_.TotalWidth();
  const auto& order = columns_.PositionToIndex();
  const bool rightToLeft = owner_->TreeUseRightToLeftAlignment();
  // Left to right each column's right edge is its splitter, right to left
  // its left edge; the zone reaches `b` pixels before the edge and `a`
  // pixels after it.
  const int b = rightToLeft ? splitPoint : tolerance - splitPoint;
  const int a = rightToLeft ? tolerance - splitPoint : splitPoint;
  int64_t edge = rightToLeft ? -offsetX + std::max<int64_t>(0, owner_->HeaderClientWidth() - rangeX) : rangeX - offsetX;
  const size_t n = order.size();
  for (size_t k = 0; k < n; ++k) {
    const TColumnIndex index = order[rightToLeft ? k : n - 1 - k];
    const TLazyTreeColumn& c = columns_[index];
    if (!c.Visible()) continue;
    // A fixed column does not scroll: its edge stands where it is drawn.
    const int64_t e = edge + (c.Fixed() ? offsetX : 0);
    // A free column may be scrolled under the fixed ones, where its edge is not visible, so it can
    // be hit only to the right of the fixed area.
    const bool match = (c.Fixed() || p.X > fixed) && e - b < p.X && p.X < e + a;
    if (match && c.Options().Contains(coResizable) && owner_->HeaderSplitterAllowed(p, index)) {
      column = index;
      columns_.TrackIndex = index;
      // Stores the opposite edge of the column, the one that stays put while this edge is dragged.
      TrackPoint = {rightToLeft ? e + c.Width() : e - c.Width(), p.Y};
      return true;
    }
    edge += rightToLeft ? c.Width() : -c.Width();
  }
  return false;
}

bool TLTHeader::ColumnSplitterHit(TTreePoint p) {
  TColumnIndex column;
  if (!options_.Contains(hoColumnResize) || !FindSplitterColumn(p, column)) return false;
  if (InHeader(p)) return true;
  // Below the header only the edge of the fixed area, along the rows.
  if (p.Y < 0 || !columns_[column].Fixed()) return false;
  const TColumnIndex next = columns_.GetNextVisibleColumn(column);
  return columns_.IsValidColumn(next) && !columns_[next].Fixed() && p.Y <= owner_->TreeRangeY();
}

// Spreads a change of width over the columns in the range that carry all of `options`. It plans in
// copies of the widths, round by round, and sets the real ones at the end. The return value is the
// change achieved, which can be smaller than asked when the columns reach their limits.
int TLTHeader::ResizeColumns(int changeBy, TColumnIndex rangeStart, TColumnIndex rangeEnd,
                             TLTColumnOptions options) {
  if (changeBy == 0) return 0;
  rangeStart = std::max(rangeStart, 0);
  rangeEnd = std::min(rangeEnd, columns_.Count() - 1);
  if (rangeStart > rangeEnd) return 0;
  const bool grow = changeBy > 0;
  const int step = grow ? 1 : -1;
  // Growing hands out the odd pixels from the left end, shrinking from the right.
  const TColumnIndex start = grow ? rangeStart : rangeEnd;
  const size_t n = static_cast<size_t>(rangeEnd - rangeStart + 1);
  std::vector<int> widths(n), limits(n);
  std::vector<char> matching(n);
  for (size_t i = 0; i < n; ++i) {
    const TLazyTreeColumn& c = columns_[rangeStart + static_cast<int>(i)];
    widths[i] = c.width_;
    limits[i] = grow ? c.maxWidth_ : c.minWidth_;
    matching[i] = (c.options_ * options) == options;
  }
  // A column takes part while it matches and has room left in the wanted direction, so the set
  // shrinks as columns reach their limits.
  auto movable = [&](size_t i) { return matching[i] && (grow ? widths[i] < limits[i] : widths[i] > limits[i]); };
  int toGo = std::abs(changeBy);
  while (toGo > 0) {
    int64_t room = 0;
    int count = 0;
    for (size_t i = 0; i < n; ++i)
      if (movable(i)) {
        room += std::abs(limits[i] - widths[i]);
        ++count;
      }
    // Only the scaling of the fixed area may go below the minimum widths, as there the share of
    // the window counts for more. A limit above 10 loses at least one pixel per round, so this
    // ends when there is room enough or no limit above 10 is left.
    if (!grow && States.Contains(hsScaling) && room < std::abs(changeBy)) {
      // Lower the widest column's limit by a tenth and look again.
      size_t widest = n;
      for (size_t i = 0; i < n; ++i)
        if (matching[i] && limits[i] > 10 && (widest == n || widths[i] > widths[widest])) widest = i;
      if (widest != n) {
        limits[widest] -= limits[widest] / 10;
        continue;
      }
    }
    if (count == 0) break;
    // What exceeds the room of all movable columns is given up here.
    toGo = static_cast<int>(std::min<int64_t>(toGo, room));
    // Shrinking by 10 over three columns gives a share of 3 and a rest of 1.
    const int share = toGo / count;
    const int rest = toGo % count;
    if (share > 0) {
      for (size_t i = 0; i < n; ++i) {
        if (!movable(i)) continue;
        // A column near its limit takes less than its share; what it leaves stays in toGo for the
        // next round, among the columns that can still move.
        const int move = std::min(share, std::abs(limits[i] - widths[i]));
        widths[i] += step * move;
        toGo -= move;
      }
    }
    // The rest goes out a pixel at a time, in turns marked by the bonus flags.
    int remainder = rest;
    size_t guard = 0;
    for (TColumnIndex c = start; remainder > 0 && toGo > 0 && guard < 4 * n + 4;) {
      const size_t i = static_cast<size_t>(c - rangeStart);
      TLazyTreeColumn& column = columns_[c];
      // While growing, a column with a cleared flag takes a pixel and sets it; while shrinking,
      // the reverse. The flags outlast the call, so growing three columns by one pixel three times
      // widens the first, the second and then the third.
      if (movable(i) && column.bonusPixel_ != grow) {
        widths[i] += step;
        column.bonusPixel_ = grow;
        --remainder;
        --toGo;
      }
      c += step;
      if (c < rangeStart || c > rangeEnd) {
        // At the end of a pass the flags of all matching columns flip, which opens a new turn. The
        // guard bounds the number of passes.
        for (size_t j = 0; j < n; ++j)
          if (matching[j]) columns_[rangeStart + static_cast<int>(j)].bonusPixel_ ^= true;
        c = start;
        ++guard;
      }
    }
    if (share == 0 && rest == 0) break;
  }
  // Tells SetWidth to leave the bonus flags alone, without which the turns would be lost between
  // calls.
  States.Include(hsResizing);
  int changed = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!matching[i]) continue;
    TLazyTreeColumn& c = columns_[rangeStart + static_cast<int>(i)];
    const int old = c.width_;
    c.SetWidth(widths[i]);
    // Measured after SetWidth, since its own limits may alter the planned width.
    changed += c.width_ - old;
  }
  States.Exclude(hsResizing);
  return changed;
}

void TLTHeader::DistributeSpringWidth() {
  const int width = owner_->HeaderClientWidth();
  // The first call has no earlier width to compare with and merely records the current one.
  if (options_.Contains(hoAutoSpring) && lastHeaderWidth_ != 0) {
    const float difference = static_cast<float>(width - lastHeaderWidth_);
    const int sign = difference < 0 ? -1 : 1;
    int springs = 0;
    for (int i = 0; i < columns_.Count(); ++i)
      if (columns_[i].Options().Contains(coAutoSpring) && columns_[i].Visible()) ++springs;
    if (difference != 0 && springs > 0) {
      // Each column collects its share; whole pixels go to its width, the
      // fraction waits for the next change.
      const float add = std::fabs(difference) / static_cast<float>(springs);
      float remaining = std::fabs(difference);
      for (int i = 0; i < columns_.Count(); ++i) {
        TLazyTreeColumn& c = columns_[i];
        if (!c.Options().Contains(coAutoSpring) || !c.Visible()) continue;
        // Ten more pixels over four springs are 2.5 each: every column grows by 2 and keeps 0.5.
        // Another ten bring it to 3.0 and so 3 pixels, which makes 20 in all.
        c.springRest_ += add;
        if (c.springRest_ >= 1) {
          const float whole = std::trunc(c.springRest_);
          c.SetWidth(c.Width() + sign * static_cast<int>(whole));
          c.springRest_ -= whole;
        }
        remaining -= add;
        if (remaining < 0) break;
      }
    }
  }
  // Recorded even without hoAutoSpring, so switching it on later does not distribute changes that
  // happened before.
  lastHeaderWidth_ = width;
}

void TLTHeader::ApplyFixedAreaConstraints() {
  // A tree going away keeps its widths: its window may still be sized while
  // it is torn down.
  if (owner_->TreeLoading() || owner_->TreeDestroying() || States.Contains(hsLoading) || !owner_->TreeHasWindow())
    return;
  // Stays set through the whole method: it stops SetHeight from reporting the frame and SetWidth
  // from clamping.
  States.Include(hsScaling);
  // The height limits first; the frame only when they moved the height (a
  // frame change on every size change would recompute the window's frame).
  const int height = height_;
  SetHeight(height_);
  if (height_ != height) owner_->HeaderFrameChanged();
  const TLTFixedAreaConstraints& f = constraints_;
  if (f.MaxWidthPercent() > 0 || f.MinWidthPercent() > 0) {
    for (int i = 0; i < columns_.Count(); ++i) {
      TLazyTreeColumn& c = columns_[i];
      // Raised to their minimum before the sum is taken, so that the shares are compared with a
      // total that respects the single limits.
      if (c.Visible() && c.Fixed() && c.width_ < c.minWidth_) c.width_ = c.minWidth_;
    }
    const int fixed = columns_.GetVisibleFixedWidth();
    const int cw = owner_->HeaderClientWidth();
    const int minW = cw * f.MinWidthPercent() / 100, maxW = cw * f.MaxWidthPercent() / 100;
    // With a client width of 800 and a maximum of 50 percent, fixed columns of 460 pixels have to
    // give up 60. The maximum is tested first and so wins over the minimum.
    if (f.MaxWidthPercent() > 0 && maxW < fixed)
      ResizeColumns(maxW - fixed, 0, columns_.Count() - 1, {coVisible, coFixed});
    else if (f.MinWidthPercent() > 0 && fixed < minW)
      ResizeColumns(minW - fixed, 0, columns_.Count() - 1, {coVisible, coFixed});
    // Widths may have been written straight to the fields above, so the edges are recomputed here.
    columns_.RecalcColumnLefts();
  }
  States -= THeaderStates{hsScaling, hsNeedScaling};
}

// ---------------------------------------------------------------------------
// Fixed-area constraints

namespace {
int Percent(int value) { return std::clamp(value, 0, 100); }
}  // namespace

TLTFixedAreaConstraints::TLTFixedAreaConstraints(int maxHeightPercent, int maxWidthPercent, int minHeightPercent,
                                                 int minWidthPercent)
    : maxHeightPercent_(Percent(maxHeightPercent)),
      maxWidthPercent_(Percent(maxWidthPercent)),
      minHeightPercent_(Percent(minHeightPercent)),
      minWidthPercent_(Percent(minWidthPercent)) {}

// OnChange is not copied, so changes to the copy are not reported to the header of the original.
TLTFixedAreaConstraints::TLTFixedAreaConstraints(const TLTFixedAreaConstraints& other)
    : TObject(),
      maxHeightPercent_(other.maxHeightPercent_),
      maxWidthPercent_(other.maxWidthPercent_),
      minHeightPercent_(other.minHeightPercent_),
      minWidthPercent_(other.minWidthPercent_) {}

void TLTFixedAreaConstraints::NotifyChange() {
  if (OnChange) OnChange(this);
}

void TLTFixedAreaConstraints::SetMaxHeightPercent(int value) {
  value = Percent(value);
  if (value == maxHeightPercent_) return;
  maxHeightPercent_ = value;
  // A maximum pulls a larger minimum down with it: with a minimum of 30, setting 20 makes both 20.
  // Zero means no limit and leaves the minimum alone.
  if (value > 0 && value < minHeightPercent_) minHeightPercent_ = value;
  NotifyChange();
}

void TLTFixedAreaConstraints::SetMaxWidthPercent(int value) {
  value = Percent(value);
  if (value == maxWidthPercent_) return;
  maxWidthPercent_ = value;
  if (value > 0 && value < minWidthPercent_) minWidthPercent_ = value;
  NotifyChange();
}

void TLTFixedAreaConstraints::SetMinHeightPercent(int value) {
  value = Percent(value);
  if (value == minHeightPercent_) return;
  minHeightPercent_ = value;
  // The counterpart: a minimum of 60 above a maximum of 40 raises the maximum to 60, unless that
  // is 0 and so not in force.
  if (maxHeightPercent_ > 0 && maxHeightPercent_ < value) maxHeightPercent_ = value;
  NotifyChange();
}

void TLTFixedAreaConstraints::SetMinWidthPercent(int value) {
  value = Percent(value);
  if (value == minWidthPercent_) return;
  minWidthPercent_ = value;
  if (maxWidthPercent_ > 0 && maxWidthPercent_ < value) maxWidthPercent_ = value;
  NotifyChange();
}

void TLTFixedAreaConstraints::Assign(const TLTFixedAreaConstraints& source) {
  // Copied past the setters, so the pair rules do not act on half-copied values and one
  // notification covers all four.
  maxHeightPercent_ = source.maxHeightPercent_;
  maxWidthPercent_ = source.maxWidthPercent_;
  minHeightPercent_ = source.minHeightPercent_;
  minWidthPercent_ = source.minWidthPercent_;
  NotifyChange();
}

// ---------------------------------------------------------------------------
// Button layout

TLTHeaderCellLayout LayoutHeaderCell(const TLazyTreeColumn& column, int width, int height, TTreeSize text,
                                     TTreeSize glyph, TTreeSize sort, bool mainColumn) {
  // Works in two stages: the alignment first gives each part its wished place as if there were
  // room enough, then the parts are pushed into the bounds. An empty cell returns the default
  // layout.
  TLTHeaderCellLayout l;
  const bool withGlyph = glyph.cx > 0 || glyph.cy > 0, withSort = sort.cx > 0 || sort.cy > 0;
  const bool withText = text.cx > 0 || text.cy > 0;
  if (column.Text().empty() && !withGlyph && !withSort) return l;
  // Every reading direction other than bdLeftToRight is laid out from the right.
  const bool rtl = column.BiDiMode() != bdLeftToRight;
  TAlignment align = column.CaptionAlignment();
  // Right to left, left and right change places.
  if (rtl && align != taCenter) align = align == taLeftJustify ? taRightJustify : taLeftJustify;
  // Without a text the gap beside it vanishes too, so that a lone glyph is not shifted.
  const int textSpacing = withText ? column.Spacing() : 0;
  const int spacing = column.Spacing(), margin = column.Margin();
  const TLTHeaderColumnLayout layout = column.Layout();
  const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
  int64_t sortX = 0, glyphX = 0, textX = 0;
  const int64_t sortY = (height - sort.cy) / 2;
  if (!withText && !withGlyph) {
    l.SortGlyph = {(width - sort.cx) / 2, (height - sort.cy) / 2};
    return l;
  }
  // Vertical.
  int64_t glyphY = (height - glyph.cy) / 2;
  // A text taller than the cell rises at most five pixels above its top, and the remaining excess
  // goes to the bottom.
  int64_t textY = std::max(-5, (height - text.cy) / 2);
  if (withGlyph && layout == blGlyphTop) {
    // Glyph, gap and text are centred as one block: in a height of 40, a glyph of 16, a gap of 3
    // and a text of 13 start at 4, with the text at 23.
    glyphY = (height - glyph.cy - text.cy - textSpacing) / 2;
    textY = glyphY + glyph.cy + textSpacing;
  } else if (withGlyph && layout == blGlyphBottom) {
    textY = (height - glyph.cy - text.cy - textSpacing) / 2;
    glyphY = textY + text.cy + textSpacing;
  }
  // Horizontal, by the (mirrored) alignment.
  switch (align) {
    case taLeftJustify: {
      // minLeft moves right past each part placed. With margin 4, spacing 3, a left glyph of 16
      // and a text of 50, the glyph stands at 4, the text at 23 and the sort mark at 76.
      int64_t minLeft = margin;
      if (withSort && rtl) {
        sortX = minLeft;
        minLeft += sort.cx + spacing;
      }
      if (vertical) {
        textX = minLeft;
        if (withGlyph) {
          glyphX = std::max<int64_t>((width - glyph.cx) / 2, minLeft);
          minLeft = std::max(textX + text.cx + textSpacing, glyphX + glyph.cx + spacing);
        } else {
          minLeft += text.cx + textSpacing;
        }
      } else {
        if (withGlyph && layout == blGlyphLeft) {
          glyphX = minLeft;
          minLeft += glyph.cx + spacing;
        }
        textX = minLeft;
        minLeft += textSpacing + text.cx;
        if (withGlyph && layout == blGlyphRight) {
          glyphX = minLeft;
          minLeft += glyph.cx + spacing;
        }
      }
      if (!rtl) sortX = minLeft;
      break;
    }
    case taCenter: {
      if (vertical) {
        glyphX = (width - glyph.cx) / 2;
        textX = (width - text.cx) / 2;
        if (withSort) {
          // Half the sort mark's width is taken off, so that text and mark together look centred.
          glyphX -= sort.cx / 2;
          textX -= sort.cx / 2;
        }
      } else {
        // Here the sort mark does not count for the centring. In a width of 200 with a glyph of
        // 16, spacing 3 and a text of 50, the glyph starts at 65, the text at 84 and the mark at
        // 137.
        int64_t x0 = (width - glyph.cx - textSpacing - text.cx) / 2;
        if (withGlyph && layout == blGlyphLeft) {
          glyphX = x0;
          x0 += textSpacing + glyph.cx;
        }
        textX = x0;
        if (withGlyph && layout == blGlyphRight) glyphX = x0 + textSpacing + text.cx;
      }
      const int64_t start = withGlyph ? std::min(glyphX, textX) : textX;
      const int64_t end = withGlyph ? std::max(glyphX + glyph.cx, textX + text.cx) : textX + text.cx;
      sortX = rtl ? start - spacing - sort.cx : end + spacing;
      break;
    }
    default: {
      // Mirrors the left case, with maxRight moving left. In a width of 200 with margin 4, spacing
      // 3, a mark of 8 and a text of 50, the mark stands at 188 and the text at 135.
      int64_t maxRight = width - margin;
      if (withSort && !rtl) {
        sortX = maxRight - sort.cx;
        maxRight -= sort.cx + spacing;
      }
      int64_t edge;
      if (vertical) {
        textX = maxRight - text.cx;
        if (withGlyph) {
          glyphX = (width - glyph.cx) / 2;
          // A glyph above or below the text is centred in the whole cell, unless it would then run
          // into the sort mark or the margin.
          if (glyphX + glyph.cx > maxRight - spacing) glyphX = maxRight - glyph.cx - spacing;
          edge = std::min(textX - textSpacing, glyphX - spacing);
        } else {
          edge = maxRight - text.cx - textSpacing;
        }
      } else {
        if (withGlyph && layout == blGlyphRight) {
          glyphX = maxRight - glyph.cx;
          maxRight -= glyph.cx + spacing;
        }
        textX = maxRight - text.cx;
        edge = textX - textSpacing;
        if (withGlyph && layout == blGlyphLeft) {
          glyphX = edge - glyph.cx;
          edge -= glyph.cx + spacing;
        }
      }
      if (rtl) sortX = edge - sort.cx;
    }
  }
  // Fitting into the bounds.
  int64_t maxRight = width - margin, minLeft = margin;
  if (withSort) {
    if (!rtl) {
      sortX = std::min(sortX, maxRight - sort.cx);
      maxRight = sortX - spacing;
    }
    // Applied after the right-hand limit, so in a cell too narrow for both the left margin is
    // kept.
    sortX = std::max(sortX, minLeft);
    if (rtl) minLeft = sortX + sort.cx + spacing;
    l.SortGlyph = {sortX, sortY};
  }
  if (withGlyph) {
    glyphX = std::min(glyphX, maxRight - glyph.cx);
    if (layout == blGlyphRight) maxRight = glyphX - spacing;
    glyphX = std::max(glyphX, minLeft);
    if (layout == blGlyphLeft) minLeft = glyphX + glyph.cx + spacing;
    // Shifted after minLeft was taken from the glyph, so the caption does not move along.
    if (!(mainColumn && !column.CheckBox())) glyphX -= 2;
    l.Glyph = {glyphX, glyphY};
  }
  textX = std::max(textX, minLeft);
  // The caption keeps its left edge and is cut on the right, where maxRight already excludes the
  // sort mark or a glyph standing there.
  l.Caption = {textX, textY, std::min(textX + text.cx, maxRight), textY + text.cy};
  return l;
}
