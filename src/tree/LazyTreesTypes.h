#pragma once
// Types of the lazy tree: node record, state sets, option sets, column
// indexes and the portable geometry the tree's model works with. Nothing
// here needs Windows.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// A set of the values of one enum class, bit n for value n, stored in Word.
template <class E, class Word>
class TEnumSet {
  static_assert(std::is_enum_v<E> && std::is_unsigned_v<Word>);

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  static constexpr TEnumSet FromBits(Word bits) {
    TEnumSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr Word Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  // Some member of `s` is in this set.
  constexpr bool Intersects(TEnumSet s) const { return (bits_ & s.bits_) != 0; }
  constexpr TEnumSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) {
    bits_ &= static_cast<Word>(~Bit(e));
    return *this;
  }
  constexpr TEnumSet operator+(TEnumSet s) const { return FromBits(bits_ | s.bits_); }
  constexpr TEnumSet operator-(TEnumSet s) const { return FromBits(bits_ & static_cast<Word>(~s.bits_)); }
  constexpr TEnumSet operator*(TEnumSet s) const { return FromBits(bits_ & s.bits_); }
  constexpr TEnumSet operator+(E e) const { return FromBits(bits_ | Bit(e)); }
  constexpr TEnumSet operator-(E e) const { return FromBits(bits_ & static_cast<Word>(~Bit(e))); }
  constexpr TEnumSet& operator+=(TEnumSet s) { return *this = *this + s; }
  constexpr TEnumSet& operator-=(TEnumSet s) { return *this = *this - s; }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr Word Bit(E e) { return static_cast<Word>(Word{1} << static_cast<unsigned>(e)); }
  Word bits_ = 0;
};

// ---------------------------------------------------------------------------
// Node states and initialisation answers.
enum class TLazyNodeState : uint8_t {
  vsInitialized, vsChecking, vsCutOrCopy, vsDisabled, vsDeleting, vsExpanded, vsHasChildren, vsVisible,
  vsSelected, vsOnFreeNodeCallRequired, vsAllChildrenHidden, vsReleaseCallOnUserDataRequired, vsMultiline,
  vsHeightMeasured, vsToggling, vsFiltered, vsInitializing
};
using enum TLazyNodeState;
using TLazyNodeStates = TEnumSet<TLazyNodeState, uint32_t>;

enum class TLazyNodeInitState : uint8_t {
  ivsDisabled, ivsExpanded, ivsHasChildren, ivsMultiline, ivsSelected, ivsFiltered, ivsReInit
};
using enum TLazyNodeInitState;
using TLazyNodeInitStates = TEnumSet<TLazyNodeInitState, uint8_t>;

enum class TCheckState : uint8_t {
  csUncheckedNormal, csUncheckedPressed, csCheckedNormal, csCheckedPressed, csMixedNormal, csMixedPressed
};
using enum TCheckState;
enum class TCheckType : uint8_t { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };
using enum TCheckType;

// The state word of a node. The cache worker reads it while the main thread
// sets selection and initialisation flags of other nodes, so every access is
// atomic (relaxed: the word carries no other memory with it).
class TNodeStateWord {
 public:
  TLazyNodeStates Get() const { return TLazyNodeStates::FromBits(word_.load(std::memory_order_relaxed)); }
  void Set(TLazyNodeStates s) { word_.store(s.Bits(), std::memory_order_relaxed); }
  bool Contains(TLazyNodeState e) const { return Get().Contains(e); }
  bool Intersects(TLazyNodeStates s) const { return Get().Intersects(s); }
  // Only the main thread writes, so load and store need no read-modify-write.
  void Include(TLazyNodeState e) { Set(Get() + e); }
  void Exclude(TLazyNodeState e) { Set(Get() - e); }
  void Include(TLazyNodeStates s) { Set(Get() + s); }
  void Exclude(TLazyNodeStates s) { Set(Get() - s); }

 private:
  std::atomic<uint32_t> word_{0};
};

// One node. Nodes come from their tree's slab, zero-filled; the user data
// (NodeDataSize bytes) follows the record at NodeHeaderSize, the tree
// classes' internal data after that.
struct TLazyNode {
  uint32_t Index;       // position among the siblings
  uint32_t ChildCount;  // linked children
  TNodeStateWord States;
  uint32_t TotalCount;  // nodes of this subtree, this one included
  uint16_t NodeHeight;
  uint8_t Align;  // where lines and buttons sit in the row (50 = centred)
  TCheckState CheckState;
  TCheckType CheckType;
  uint8_t Dummy;
  // Own height (0 while effectively filtered) plus, when expanded, that of
  // every visible child's subtree. 64 bits so that tall trees cannot wrap.
  uint64_t TotalHeight;
  // For the root: Parent is its tree, both sibling links the root itself.
  TLazyNode* Parent;
  TLazyNode* PrevSibling;
  TLazyNode* NextSibling;
  TLazyNode* FirstChild;
  TLazyNode* LastChild;
};
using PLazyNode = TLazyNode*;

// A counted reference held in the first 8 bytes of a node's user data; a
// node with vsReleaseCallOnUserDataRequired releases it when it is freed.
class ILazyNodeReference {
 public:
  virtual void Release() = 0;

 protected:
  ~ILazyNodeReference() = default;
};
using TNodeArray = std::vector<PLazyNode>;

// R: the record rounded up to 8 bytes; user data starts here.
constexpr uint32_t NodeHeaderSize = (sizeof(TLazyNode) + 7) / 8 * 8;
static_assert(NodeHeaderSize == 72);

// ---------------------------------------------------------------------------
// Tree states (bit = ordinal).
enum class TLazyTreeState : uint8_t {
  tsCancelHintAnimation, tsChangePending, tsCheckPropagation, tsCollapsing, tsToggleFocusedSelection,
  tsClearPending, tsClipboardFlushing, tsCopyPending, tsCutPending, tsDrawSelPending, tsDrawSelecting, tsEditing,
  tsEditPending, tsExpanding, tsNodeHeightTracking, tsNodeHeightTrackPending, tsHint, tsInAnimation,
  tsIncrementalSearching, tsIncrementalSearchPending, tsIterating, tsKeyCheckPending, tsLeftButtonDown,
  tsLeftDblClick, tsMouseCheckPending, tsMiddleButtonDown, tsMiddleDblClick, tsNeedRootCountUpdate, tsOLEDragging,
  tsOLEDragPending, tsPainting, tsRightButtonDown, tsRightDblClick, tsPopupMenuShown, tsScrolling, tsScrollPending,
  tsSizing, tsStopValidation, tsStructureChangePending, tsSynchMode, tsThumbTracking, tsToggling,
  tsUpdateHiddenChildrenNeeded, tsUpdating, tsUseCache, tsUserDragObject, tsUseThemes, tsValidating,
  tsPreviouslySelectedLocked, tsValidationNeeded, tsVCLDragging, tsVCLDragPending, tsVCLDragFinished,
  tsWheelPanning, tsWheelScrolling, tsWindowCreating, tsUseExplorerTheme
};
using enum TLazyTreeState;
using TLazyTreeStates = TEnumSet<TLazyTreeState, uint64_t>;
static_assert(static_cast<int>(tsUseExplorerTheme) == 56);

// Incremental search: the nodes a search walks, its direction and the node
// it starts from.
enum class TLTIncrementalSearch : uint8_t { isAll, isNone, isInitializedOnly, isVisibleOnly };
using enum TLTIncrementalSearch;
enum class TLTSearchDirection : uint8_t { sdForward, sdBackward };
using enum TLTSearchDirection;
enum class TLTSearchStart : uint8_t { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
using enum TLTSearchStart;

enum class TChangeReason : uint8_t {
  crIgnore, crAccumulated, crChildAdded, crChildDeleted, crNodeAdded, crNodeCopied, crNodeMoved
};
using enum TChangeReason;
enum class TLTUpdateState : uint8_t { usBegin, usBeginSynch, usSynch, usUpdate, usEnd, usEndSynch };
using enum TLTUpdateState;
enum class TLTOperationKind : uint8_t {
  okAutoFitColumns, okGetMaxColumnWidth, okSortNode, okSortTree, okExport, okExpand
};
using enum TLTOperationKind;

enum class TLTNodeAttachMode : uint8_t { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
using enum TLTNodeAttachMode;
enum class TSortDirection : uint8_t { sdAscending, sdDescending };
using enum TSortDirection;
enum class TLTNodeAlignment : uint8_t { naFromBottom, naFromTop, naProportional };
using enum TLTNodeAlignment;
// Which of a node's images an event asks about.
enum class TLTImageKind : uint8_t { ikNormal, ikSelected, ikState, ikOverlay };
using enum TLTImageKind;

// ---------------------------------------------------------------------------
// Options (bit = ordinal).
enum class TLTPaintOption : uint8_t {
  toHideFocusRect, toHideSelection, toHotTrack, toPopupMode, toShowBackground, toShowButtons, toShowDropmark,
  toShowHorzGridLines, toShowRoot, toShowTreeLines, toShowVertGridLines, toThemeAware, toUseBlendedImages,
  toGhostedIfUnfocused, toFullVertGridLines, toAlwaysHideSelection, toUseBlendedSelection, toStaticBackground,
  toChildrenAbove, toFixedIndent, toUseExplorerTheme, toHideTreeLinesIfThemed, toShowFilteredNodes
};
using enum TLTPaintOption;
using TLTPaintOptions = TEnumSet<TLTPaintOption, uint32_t>;

enum class TLTAnimationOption : uint8_t { toAnimatedToggle, toAdvancedAnimatedToggle };
using enum TLTAnimationOption;
using TLTAnimationOptions = TEnumSet<TLTAnimationOption, uint8_t>;

enum class TLTAutoOption : uint8_t {
  toAutoDropExpand, toAutoExpand, toAutoScroll, toAutoScrollOnExpand, toAutoSort, toAutoSpanColumns,
  toAutoTristateTracking, toAutoHideButtons, toAutoDeleteMovedNodes, toDisableAutoscrollOnFocus, toAutoChangeScale,
  toAutoFreeOnCollapse, toDisableAutoscrollOnEdit, toAutoBidiColumnOrdering
};
using enum TLTAutoOption;
using TLTAutoOptions = TEnumSet<TLTAutoOption, uint16_t>;

enum class TLTSelectionOption : uint8_t {
  toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint, toMiddleClickSelect,
  toMultiSelect, toRightClickSelect, toSiblingSelectConstraint, toCenterScrollIntoView, toSimpleDrawSelection,
  toAlwaysSelectNode, toRestoreSelection
};
using enum TLTSelectionOption;
using TLTSelectionOptions = TEnumSet<TLTSelectionOption, uint16_t>;

enum class TLTMiscOption : uint8_t {
  toAcceptOLEDrop, toCheckSupport, toEditable, toFullRepaintOnResize, toGridExtensions, toInitOnSave,
  toReportMode, toToggleOnDblClick, toWheelPanning, toReadOnly, toVariableNodeHeight, toFullRowDrag,
  toNodeHeightResize, toNodeHeightDblClickResize, toEditOnClick, toEditOnDblClick, toReverseFullExpandHotKey
};
using enum TLTMiscOption;
using TLTMiscOptions = TEnumSet<TLTMiscOption, uint32_t>;

enum class TLTStringOption : uint8_t { toSaveCaptions, toShowStaticText, toAutoAcceptEditChange };
using enum TLTStringOption;
using TLTStringOptions = TEnumSet<TLTStringOption, uint8_t>;

enum class TLTExportMode : uint8_t { emAll, emChecked, emUnchecked, emVisibleDueToExpansion, emSelected };
using enum TLTExportMode;

// ---------------------------------------------------------------------------
// Columns, text and geometry.
using TColumnIndex = int32_t;
using TColumnPosition = uint32_t;
constexpr TColumnIndex ColumnNone = -1;     // no column (a tree without columns)
constexpr TColumnIndex ColumnInvalid = -2;  // no column at this place

enum class TVSTTextType : uint8_t { ttNormal, ttStatic };
using enum TVSTTextType;
enum class TLTExportType : uint8_t { etNone, etRTF, etHTML, etText, etExcel, etWord, etCustom };
using enum TLTExportType;

// A rectangle in tree or client coordinates; 64 bits vertically, as rows of
// a tall tree lie far beyond 32 bits of pixels.
struct TTreeRect {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TTreeRect&) const = default;
};
struct TTreeSize {
  int32_t cx = 0, cy = 0;
  bool operator==(const TTreeSize&) const = default;
};

// DrawText format flags the tree's text rules combine; the values are the
// system's, so the Windows side passes them on unchanged.
namespace tdt {
constexpr uint32_t Left = 0x0, Center = 0x1, Right = 0x2, VCenter = 0x4, WordBreak = 0x10, SingleLine = 0x20,
                   CalcRect = 0x400, NoPrefix = 0x800, EditControl = 0x2000, EndEllipsis = 0x8000,
                   RtlReading = 0x20000;
}  // namespace tdt

// The canvas of the class library; the model only passes it through to the
// measuring and painting seams and to events.
class TCanvas;

// ---------------------------------------------------------------------------
// Errors of the tree (the help context is the error code).
class ELazyTreeError : public Exception {
 public:
  ELazyTreeError(String message, int helpContext) : Exception(std::move(message)), HelpContext(helpContext) {}
  int HelpContext;
};
[[noreturn]] void RaiseTreeError(const String& msg, int helpContext);

// Programming errors in the tree: assertion failures with fixed texts.
[[noreturn]] void TreeAssertionFailed(const String& message, const char* file, int line);
#define LT_ASSERT(cond, message) \
  do { if (!(cond)) ::TreeAssertionFailed((message), __FILE__, __LINE__); } while (0)
