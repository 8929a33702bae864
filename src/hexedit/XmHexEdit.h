#pragma once
// TXmHexEdit: the owner-drawn hex view and editor of one edit stream. It
// shows rows of offsets, hex digits and decoded text, keeps a caret and a
// 64-bit selection, types in insert and overwrite mode with undo, and copies
// and pastes through the store shared by all running copies. Geometry comes
// from the portable layout, section and hit-test code beside it.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "data/XmEncodings.h"
#include "data/XmSectorBuffer.h"
#include "data/XmStreams.h"
#include "document/Document.h"
#include "gui/Controls.h"
#include "gui/ExtCtrls.h"
#include "gui/Graphics.h"
#include "gui/StdCtrls.h"
#include "hexedit/XmHexEditCaret.h"
#include "hexedit/XmHexEditHitTest.h"
#include "hexedit/XmHexEditLayout.h"
#include "hexedit/XmHexEditRanges.h"
#include "hexedit/XmHexEditSections.h"
#include "hexedit/XmHexEditText.h"

// Status items reported through OnStatusChange (bit i = 2^i).
using TStatusChanges = uint16_t;
constexpr TStatusChanges scCaretPos = 1, scLeftCol = 2, scTopRow = 4, scCaretRegion = 8, scSelection = 16,
                         scInsertMode = 32, scModified = 64, scReadOnly = 128, scAllowStreamResize = 256,
                         scBytesPerRow = 512, scByteGroupSize = 1024, scVisibleColumns = 2048, scEncoding = 4096,
                         scOffsetBase = 8192, scAll = 0x3FFF;

using TStatusChangeEvent = std::function<void(TObject* sender, TStatusChanges changes)>;
using TStreamResizeEvent = std::function<void(TObject* sender, bool& allow)>;
using TCharFilteredEvent = std::function<void(TObject* sender, const String& message)>;

class TXmHexEdit : public TCustomControl, public TSectionHost, public TSelectableView {
 public:
  explicit TXmHexEdit(TComponent* owner);
  ~TXmHexEdit() override;

  // ===== Model, properties and events (XmHexEdit.cpp) =====
  // The control shows a document (TDocument): its edit layer, its character
  // set, its change notices. ShowData shows one its owner keeps: the control
  // subscribes to the document's notices (a new layer, changes, repaints,
  // another encoding) and to its end, and lets go of it when shown another,
  // or nothing (nullptr: empty data of its own), or when the document goes.
  // A control used on its own (a preview, a tool's test) shows a document of
  // its own: empty data until SetDataStream gives it one over a stream.
  //
  // On failure the control shows empty data of its own and the owner keeps
  // its document.
  void ShowData(TDocument* document);
  // Shows a document of the control's own over `stream` (owned from now on,
  // also when it fails; may be null) with the given access.
  void SetDataStream(TStream* stream, TEditAccess access);
  // The document shown; never null.
  TDocument* Document() const { return document_; }
  TEditStream* DataStream() const { return dataStream_; }
  TUndoStack* UndoStack() const { return undo_; }
  // Saves the document shown, without a backup (TDocument::Save).
  void SaveChanges();

  // Holds back status reports and relayouts, and the shown document's change
  // notices, until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  int BytesPerRow() const { return layout_.BytesPerRow; }
  void SetBytesPerRow(int value);
  int ByteGroupSize() const { return formats_.ByteGroupSize(); }
  void SetByteGroupSize(int value);
  bool FitRows() const { return fitRows_; }
  void SetFitRows(bool value);
  TVisibleColumns VisibleColumns() const { return visibleColumns_; }
  void SetVisibleColumns(TVisibleColumns value);
  TOffsetBase OffsetBase() const { return formats_.OffsetBase; }
  void SetOffsetBase(TOffsetBase value);
  bool LowerCaseHexLetters() const { return formats_.LowerCaseHexLetters; }
  void SetLowerCaseHexLetters(bool value);
  int ExtraLineSpacing() const { return extraLineSpacing_; }
  void SetExtraLineSpacing(int value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool AllowStreamResize() const { return allowStreamResize_; }
  void SetAllowStreamResize(bool value);
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool value);
  bool Modified() const { return modified_; }
  int SectorSize() const { return sectorSize_; }
  void SetSectorSize(int value);
  bool SectorSeparatorsVisible() const { return sectorSeparatorsVisible_; }
  void SetSectorSeparatorsVisible(bool value);
  bool SelectingEnabled() const { return selectingEnabled_; }
  void SetSelectingEnabled(bool value);
  bool WantTabs = true;
  bool IntelliTopRow = true;
  bool CaretVisible = true;
  bool SelectionLocked = false;

  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor OffsetBackColor = clWindow;
  TColor OffsetForeColor = static_cast<TColor>(0xBF0000);
  TColor OddHexColForeColor = static_cast<TColor>(0x606080);
  // Colours of changed and inserted bytes; clNone keeps the usual colour.
  TModifiedAttributes ModifiedAttributes;

  int64_t RowCount() const { return sections_->RowCount(); }
  int64_t DataSize() const { return dataStream_->GetSize(); }
  const TXmHexEditLayout& Layout() const { return layout_; }
  const TVertScrollMapping& VertScroll() const { return vert_; }
  TStreamSections& Sections() { return *sections_; }
  const TXmHexTextFormats& Formats() const { return formats_; }

  // The character set shown is the document's (TDocument::SetEncoding,
  // which a document window uses): these set the plain map of the shown
  // document (copy and display maps and the encoding follow) in its current
  // set, with the name the user knows it by for messages about characters
  // it lacks; the overload without one keeps the current name.
  void SetCharMap(const TCharMap& map);
  void SetCharMap(const TCharMap& map, const String& charSetName);
  // The view's filter of control characters, shown as ".".
  void SetCharFilter(const TControlChars& flags);
  // Copied text shows the filtered characters as the text column does
  // (the user chose a filter); otherwise it holds every character.
  bool CopyFollowsFilter = false;
  // The shown document's character set, for text conversions and display.
  const TXmEncoding& Encoding() const { return document_->Encoding(); }
  // Text formats in the control's offset base, digit count and grouping.
  String FormatOffset(int64_t value, int minDigits) const { return formats_.FormatOffset(value, minDigits); }
  String FormatOffset(int64_t value) const { return formats_.FormatOffset(value, layout_.OffsetDigits); }
  String FormatUnsignedOffset(int64_t value, TOffsetBase base, int minDigits) const {
    return formats_.FormatUnsignedOffset(value, base, minDigits);
  }
  String BytesToGroupedHexText(const uint8_t* data, int64_t offset, int count, uint8_t flags) const {
    return formats_.BytesToGroupedHexText(data, offset, count, flags, dataStream_->UnAccessibleSections());
  }
  String BytesToText(const uint8_t* data, int64_t offset, int count, int map, bool* filtered = nullptr) const {
    return formats_.BytesToText(data, offset, count, map, dataStream_->UnAccessibleSections(), filtered);
  }
  String BytesToChars(const uint8_t* data, int count, int map, bool* filtered = nullptr) const {
    return formats_.BytesToChars(data, count, map, filtered);
  }
  // The coloured ranges over the data (nullptr without a data stream); they
  // follow insertions and deletions, and modified bytes are painted over them.
  TFormats* ColouredRanges() const { return ranges_.get(); }

  int64_t Bookmarks(int index) const;
  void SetBookmarks(int index, int64_t value);
  int64_t HighlightStart() const { return highlightStart_; }
  int HighlightLength() const { return highlightLength_; }
  void SetHighlightStart(int64_t value);
  void SetHighlightLength(int value);

  bool ConfirmStreamResize();
  void BeginConfirmedResize() { ++confirmedResize_; }
  void EndConfirmedResize() { --confirmedResize_; }

  TStatusChangeEvent OnStatusChange;
  TNotifyEvent OnChange;
  TStreamResizeEvent OnConfirmStreamResize;
  TNotifyEvent OnTriedToModify;
  TCharFilteredEvent OnFilteredCopiedTextToClipboard;
  TCharFilteredEvent OnFilteredSelText;
  // Shows an error that reached an input handler; the application's box when unset.
  std::function<void(const Exception&)> OnShowError;

  // TSectionHost.
  int64_t SectionDataSize() const override { return dataStream_ ? dataStream_->GetSize() : 0; }
  int SectionBytesPerRow() const override { return layout_.BytesPerRow; }
  int64_t SectionTopRow() const override { return topRow_; }
  int64_t SectionVisibleRows() const override { return layout_.VisibleRows; }
  int SectionHeaderWidth() const override { return layout_.SectionHeaderWidth(); }
  void SectionsChanged() override;
  // bsSingle draws a sunken edge (Ctl3D) or a flat line; either change makes
  // the window again.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // Colour setters that repaint (assigning the fields does not).
  void SetOffsetForeColor(TColor value);
  void SetOffsetBackColor(TColor value);
  void SetOddHexColForeColor(TColor value);

  // ===== Layout and scrolling (XmHexEditScroll.cpp) =====
  // Answers whether the view has to be repainted.
  bool UpdateMetrics(bool keepCaret);
  int64_t TopRow() const { return topRow_; }
  void SetTopRow(int64_t value);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int value);
  void ScrollToCaret();
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  // Ends a modal thumb drag of the vertical scroll bar (a failing paint would repeat).
  void EndScrollBarDrag();
  void ScrollToCaretCentered() override;
  bool AlwaysShowScrollBars() const { return alwaysShowScrollBars_; }
  void SetAlwaysShowScrollBars(bool value);
  // Layout changes (lcBytesPerRow, lcCharWidth, lcLineHeight) for whoever
  // lays things out along the rows; removing takes the latest registration.
  using TLayoutChangeEvent = std::function<void(TXmHexEdit* sender, uint8_t changes)>;
  int AddLayoutChangeListener(TLayoutChangeEvent listener);
  void RemoveLayoutChangeListener(int token);
  void NotifyLayoutChange(uint8_t changes);
  // Screen points of the last mouse move over the vertical scroll bar and of
  // the running thumb drag.
  POINT LastScrollBarPoint() const { return lastScrollBarPoint_; }
  POINT ThumbDragPoint() const { return thumbDragPoint_; }
  // The hint shown while the thumb is dragged over sectors (null before first use).
  static HWND SectorHintWindow();

  // ===== Caret and selection (XmHexEditSelection.cpp) =====
  int64_t SelStart() const { return selStart_; }
  int64_t SelLength() const { return selLength_; }
  int64_t SelAnchor() const { return selAnchor_; }
  void SetSelStart(int64_t value);
  void SetSelLength(int64_t value);
  // TSelectableView: SelStart and SelLength; SetSelStart, then SetSelLength.
  TByteRange Selection() const override { return {selStart_, selLength_}; }
  void Select(TByteRange range) override;
  void CollapseSelectionToEnd();
  TCaretCell CaretPos() const { return caret_; }
  void SetCaretPosition(TCaretCell cell);
  bool LowNibble() const { return lowNibble_; }
  TCaretRegion CaretRegion() const { return caretRegion_; }
  void SetCaretRegion(TCaretRegion value);
  // Offset the caret stands on: the moving end of the selection.
  int64_t CaretOffset() const;
  // Nesting hide/show of the system caret.
  void ShowCaret();
  void HideCaret();
  void SetCaretVisible(bool value);
  // Where the outline of the caret's counterpart in the other column is drawn.
  POINT InactiveMarkerPos() const { return markerPos_; }
  bool InactiveMarkerDrawn() const { return markerDrawn_; }
  int CaretShowCount() const { return caretShowCount_; }

  // ===== Painting (XmHexEditPaint.cpp) =====
  // Repaints what differs between the current selection and another one.
  void InvalidateSelectionChange(int64_t otherStart, int64_t otherLength, bool full);
  // SelColor and SelTextColor may also be assigned directly: a paint notices
  // the change and derives the inactive-column colours again.
  void SetSelColor(TColor value);
  void SetSelTextColor(TColor value);
  // Colours of the selection in the column without the caret (RGB).
  TColor GetDerivedSelColor();
  TColor GetDerivedSelTextColor();
  // The area of Start..Start+Length-1 within FirstOffset..LastOffset: in the
  // caret's column filled or outlined, in the other column (when shown)
  // filled or outlined. The caller deletes the region.
  HRGN SelectionRegion(int64_t start, int64_t length, int64_t firstRow, int64_t lastRow, int64_t firstOffset,
                       int64_t lastOffset, bool filled, bool otherFilled);
  // While frozen, paints show a snapshot taken when freezing.
  void FreezeDisplay();
  void UnfreezeDisplay();
  bool DisplayFrozen() const { return frozen_; }
  // Draws the fold glyphs (plus for folded, minus for expanded sections).
  void CreateSectionGlyphs();

  // ===== Keyboard and mouse (XmHexEditInput.cpp) =====
  // Selects the run of printable characters around an offset.
  void SelectStringAt(int64_t offset);

  // ===== Editing commands (XmHexEditEditing.cpp) =====
  void GoToBookmark(int index);
  void DeleteSelection();
  bool CanUndo() const { return undo_->Count() > 0; }
  void Undo();
  // Something an undo took back can be applied again (until the next change).
  bool CanRedo() const { return undo_->RedoCount() > 0; }
  // Applies the step the last undo took back; the caret goes after the
  // bytes its last change left.
  void Redo();
  bool CanPaste();
  bool CanPasteInsert();
  void CopyToClipboard();
  void CutToClipboard();
  // Overwrite false inserts at the caret (replacing a selection).
  void PasteFromClipboard(bool overwrite);
  void SelectAll();
  // Pushes a record for a change the caller makes itself; over a forward
  // selection an overwrite or deletion record gets flag bit 1.
  void AddUndoRecord(const TUndoRecord& record);
  void BeginUndoGroup(int64_t position, int64_t count, uint8_t flags);
  void EndUndoGroup();
  // Deletes a range with undo; undoFlags bit 1 puts the caret after the
  // restored bytes when the deletion is undone.
  void DeleteBytes(int64_t position, int64_t count, uint8_t undoFlags);
  // A replace bracket: one write lock, one size question, one undo step for
  // every WriteBytes until EndReplace. False when it could not be opened.
  bool BeginReplace(int64_t searchLength, int32_t replaceLength);
  bool EndReplace();
  bool Replacing() const { return replacing_; }
  // Replaces oldCount bytes at position by count bytes. Outside a replace
  // bracket position must be SelStart and oldCount SelLength (when there is
  // a selection). False when nothing was written.
  bool WriteBytes(int64_t position, int64_t oldCount, const void* buffer, int32_t count);
  // Replaces the selection, or writes at the caret; the data must not be empty.
  void SetSelBytes(const std::vector<uint8_t>& data);
  void SetSelText(const String& text);
  // One byte per UTF-16 unit through the encoding; a character the
  // character set lacks raises EEncodingError naming it and the set.
  std::vector<uint8_t> TextToBytes(const String& text) const;

 protected:
  // Model (XmHexEdit.cpp)
  void CreateParams(TCreateParams& params) override;
  // A new window (also a re-created one) takes the scroll state.
  void CreateHandleDone() override;
  // Layout and scrolling (XmHexEditScroll.cpp)
  void Resize() override;
  void FontChanged() override;
  // Painting (XmHexEditPaint.cpp)
  void Paint() override;
  // Keyboard and mouse (XmHexEditInput.cpp)
  void WndProc(TMessage& m) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(wchar_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  // Vertical wheel: the wheel events first, then rows (pages with Ctrl).
  bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;

 private:
  // Undo (redo false) or redo of one step, with the caret placed after it.
  void ReplayStep(bool redo);
  // ----- Model (XmHexEdit.cpp) -----
  void DoStatusChange(TStatusChanges changes);
  void EditStreamChanged(TObject* sender);
  void DocumentNotice(TDocumentNotice notice);
  // Listens to the document (held while an update runs), or stops.
  void Subscribe(TDocument* document);
  void Unsubscribe();
  // Shows `document` (the control's own when `own` holds it) in place of
  // the one shown, which the control lets go of first.
  void SwitchDocument(TDocument* document, std::unique_ptr<TDocument> own);
  // Takes the access of the layer in dataStream_ and undo_.
  void AttachStream();
  void DetachStream();
  // Shows the shown document's layer in place of the old one (detached
  // already) and keeps the selection where the data allows.
  void ReplaceShownData();
  void LoadBookmarkGlyphs();
  // Empty data of a document of the control's own.
  void AttachEmptyStream();
  void AttachSections();
  void InvalidateDataArea();

  // ----- Layout and scrolling (XmHexEditScroll.cpp) -----
  // Scroll-bar messages; true when handled.
  bool HandleScrollMessage(TMessage& m);
  void UpdateScrollBars();
  void HandleScroll(bool vertical, int code, int thumb);
  void ShowSectorHint(int64_t topRow);
  void HideSectorHint();
  void SetBaseBufferMode(TSectorBufferMode mode);
  void SetVertScrollPos();

  // ----- Caret and selection (XmHexEditSelection.cpp) -----
  void CreateSystemCaret();
  void DestroySystemCaret();
  void PlaceSystemCaret();
  void MoveTo(TCaretCell cell) { SetCaretPosition(cell); }
  void ExtendTo(int64_t offset);
  void MoveInactiveMarker(int x, int y);
  void DrawInactiveMarker();
  void EraseInactiveMarker();
  void XorInactiveMarker();

  // ----- Painting (XmHexEditPaint.cpp) -----
  // Paint messages; true when handled.
  bool HandlePaintMessage(TMessage& m);
  // Colours and font of the text being drawn.
  struct TRunStyle {
    HFONT Font = nullptr;
    COLORREF Fore = 0, Back = 0;
  };
  using TFormatRuns = std::vector<std::unique_ptr<TFormat>>;
  void DrawHeader(HDC dc);
  void DrawRows(int64_t firstRow, int64_t lastRow, int64_t firstOffset, int64_t lastOffset);
  void DrawRange(int64_t first, int64_t last, bool selected);
  void DrawRun(int64_t firstRow, int64_t lastRow, int64_t first, int64_t last, const TFormat& run, bool selected,
               bool endsRow);
  // Rect: the block's rectangle in that column (left, top, right, bottom).
  void DrawColumnText(int64_t firstColumn, int64_t firstRow, const String& text, bool textColumn, const RECT& rect,
                      bool oddGroups, const TRunStyle& style);
  void DrawTextRun(int x, int y, const RECT& rect, const String& text, int phase, int period, const TRunStyle& style);
  void DrawSectionHeader(int64_t row, int64_t firstOffset, int64_t lastOffset);
  void DrawOffsetColumn(const TSectionDetails& details);
  void DrawBookmarks(int64_t firstOffset, int64_t lastOffset);
  void DrawSectorSeparators(int64_t firstRow, int64_t lastRow);
  void DrawHighlight(int64_t firstRow, int64_t lastRow, int64_t firstOffset, int64_t lastOffset);
  void FillArea(int left, int top, int right, int bottom, TColor colour);
  TRunStyle RunStyle(const TFormat& run, bool selected, bool textColumn);
  HFONT StyledFont(TFontStyles style);
  // Reads Count bytes from Position; the stream position is kept.
  std::vector<uint8_t> ReadRange(int64_t position, int64_t count);
  std::vector<uint8_t> ReadRange(int64_t position, int64_t count, std::vector<TSection>& unreadable);
  std::unique_ptr<TFormats> GetModifiedRanges(int64_t first, int64_t last);
  TFormatRuns GetFormatRuns(int64_t first, int64_t last);
  void UpdateDerivedSelColors();
  // Gives the row bitmap its own font back after a paint.
  void ReleaseRowFont();
  void EnsurePaintResources();

  // ----- Keyboard and mouse (XmHexEditInput.cpp) -----
  void HandleKey(WORD key, TShiftState shift);
  // The steps of HandleKey.
  void TellTriedToModify();
  void DeleteBackKey();
  void DeleteKey(TShiftState mods);
  void MoveCaretKey(WORD key, TShiftState mods);
  void LeftKey(TShiftState mods);
  void RightKey(TShiftState mods);
  void SectionKey(WORD key);
  void ShortcutKey(WORD key, TShiftState mods);
  void AfterKey(WORD key, bool shiftHeld, bool movement);
  void TypeChar(wchar_t ch);
  // The byte of a character typed into the text column; false while the
  // first half of a surrogate pair waits for the second.
  bool TypedByte(wchar_t ch, uint8_t& byte);
  void WriteByte(uint8_t value, bool insert, uint8_t undoFlags);
  void ShowError(const Exception& e);
  void AutoScrollTimer(TObject*);
  THitTestState HitState() const;
  // Puts back a selection saved before a key or a paste failed, with the caret at its end.
  void RestoreSelection(int64_t anchor, int64_t start, int64_t length);
  // The mouse-move part of a drag (also runs for Shift+click).
  void DragTo(int x, int y);
  // Autoscroll step from the mouse's distance outside the rows; starts or stops the timer.
  void UpdateAutoScroll(int x, int y);
  int64_t AutoScrollTarget() const;
  // Drag over: timer stopped, MouseSelecting and Extending cleared.
  void EndMouseSelecting();
  // The I-beam over the data areas; false leaves the cursor to the default handling.
  bool SetIBeamCursor();
  void HorizontalWheel(TMessage& m);
  // Rows per wheel notch.
  int64_t WheelLines(TShiftState shift) const;

  // ----- Editing commands (XmHexEditEditing.cpp) -----
  // The copy; false when it did not complete (cancelled), so a cut keeps the bytes.
  bool CopySelection();
  // Writes count bytes from the open clipboard store (through its transfer
  // buffer) over the reserved bytes at position; false when cancelled.
  bool PasteFromStore(void* buffer, int64_t position, int64_t count);
  // Takes back the paste that pushed records above undoCountBefore.
  void RollBackPaste(int undoCountBefore);
  // Pushes the undo record of a change, then makes it; a change that fails
  // before it resized the data takes its record back, so undo never replays
  // an insertion or deletion that did not happen.
  void RecordedChange(const TUndoRecord& record, const std::function<void()>& change);

  // ===== State: model =====
  TXmHexTextFormats formats_;
  TXmHexEditLayout layout_;
  TVertScrollMapping vert_;
  // The document shown: another's (ShowData, which the control hears the
  // end of), or ownDocument_.
  TDocument* document_ = nullptr;
  std::unique_ptr<TDocument> ownDocument_;
  int noticeToken_ = 0, freeToken_ = 0;
  // Its layer.
  TEditStream* dataStream_ = nullptr;
  TUndoStack* undo_ = nullptr;
  std::unique_ptr<TStreamSections> sections_;
  std::unique_ptr<TFormats> ranges_;
  TEditStream::TListenerToken listener_ = 0;
  std::unique_ptr<TImageList> bookmarkGlyphs_;
  bool modified_ = false, allowStreamResize_ = true, readOnly_ = false, insertMode_ = false;
  bool fitRows_ = false, selectingEnabled_ = true, sectorSeparatorsVisible_ = false;
  bool rowWidthSet_ = false;
  int sectorSize_ = 0;
  int extraLineSpacing_ = 0;
  int bytesPerRowSet_ = 16;
  TVisibleColumns visibleColumns_ = vcHexAndText;
  int updateCount_ = 0;
  int confirmedResize_ = 0;
  std::array<int64_t, 10> bookmarks_;
  int64_t highlightStart_ = 0;
  int highlightLength_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool ctl3D_ = true;
  bool quietStatus_ = false;

  // ===== State: layout and scrolling =====
  int leftCol_ = 0;
  int64_t topRow_ = 0;
  int64_t topOffset_ = 0;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  bool alwaysShowScrollBars_ = false;
  // SetTopRow keeps topOffset_ current (off while a relayout moves the top row).
  bool trackTopOffset_ = true;
  POINT lastScrollBarPoint_{};
  POINT thumbDragPoint_{};
  bool thumbDragging_ = false;
  struct TLayoutListener {
    int Token;
    TLayoutChangeEvent Event;
  };
  std::vector<TLayoutListener> layoutListeners_;
  int nextLayoutToken_ = 1;

  // ===== State: caret and selection =====
  TCaretCell caret_;
  TCaretRegion caretRegion_ = crHex;
  int64_t selStart_ = 0, selLength_ = 0, selAnchor_ = 0;
  bool lowNibble_ = false, extending_ = false, mouseSelecting_ = false, swallowChar_ = false, undoing_ = false;
  // The first half of a typed surrogate pair, until the second arrives.
  wchar_t pendingHighSurrogate_ = 0;
  bool hasCaret_ = false;
  int caretShowCount_ = 0;
  bool caretCounted_ = false;
  POINT markerPos_{-16, -16};
  bool markerDrawn_ = false;
  RECT markerRect_{};

  // ===== State: painting =====
  RECT updateRect_{};                    // what the current paint must draw
  std::unique_ptr<TBitmap> rowBitmap_;   // text runs are drawn here, then copied
  std::unique_ptr<TBitmap> foldGlyphs_[2];  // folded, expanded
  COLORREF glyphColours_[2]{};           // Color and font colour the glyphs were drawn with
  std::unique_ptr<TBitmap> frozenBitmap_;
  bool frozen_ = false;
  bool selColorsStale_ = true;
  COLORREF derivedFrom_[3]{};            // SelColor, SelTextColor, Color behind the derived colours
  TColor inactiveSelColor_ = clWhite, inactiveSelTextColor_ = clBlack;
  TFont runFont_, runFontBase_;          // the control font with a run's style
  TFontStyles runFontStyle_ = 0;
  bool runFontValid_ = false;
  HFONT rowFont_ = nullptr;              // font selected into the row bitmap during a paint
  HGDIOBJ rowFontSaved_ = nullptr;       // the bitmap's own font, put back when the paint ends

  // ===== State: keyboard and mouse =====
  TTimer* autoScroll_ = nullptr;
  int autoScrollStep_ = 0;
  int mouseDownX_ = 0, mouseDownY_ = 0;

  // ===== State: editing commands =====
  bool replacing_ = false;
  // The begin record of the replace bracket's group and the record count
  // right after it: an untouched bracket leaves exactly that on top.
  TUndoRecord* replaceGroup_ = nullptr;
  int replaceUndoCount_ = 0;
  int replaceGroupDepth_ = 0;
};
