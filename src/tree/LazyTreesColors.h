#pragma once
// The tree's colours and scroll-bar settings. A colour reads as the active
// application style's substitute while a custom style is active; a change
// repaints what the colour is drawn in (the frame alone for the border,
// the button bitmaps too for the tree lines). Scroll-bar settings that the
// window's style carries re-create the window.
#include <windows.h>

#include <array>

#include "gui/Graphics.h"
#include "gui/StyleServices.h"

class TBaseLazyTree;

class TLTColors {
 public:
  static constexpr int Count = 17;
  enum Index : uint8_t {
    DisabledIndex, DropMarkIndex, DropTargetIndex, FocusedSelectionIndex, GridLineIndex, TreeLineIndex,
    UnfocusedSelectionIndex, BorderIndex, HotIndex, FocusedSelectionBorderIndex, UnfocusedSelectionBorderIndex,
    DropTargetBorderIndex, SelectionRectangleBlendIndex, SelectionRectangleBorderIndex, HeaderHotIndex,
    SelectionTextIndex, UnfocusedIndex
  };

  // One colour: reading gives the colour the tree draws with, writing runs
  // the setter.
  class TColorProperty {
   public:
    TColorProperty(TLTColors* owner, Index index) : owner_(owner), index_(index) {}
    TColorProperty(const TColorProperty&) = delete;
    TColorProperty& operator=(const TColorProperty& other) { return *this = static_cast<TColor>(other); }
    TColorProperty& operator=(TColor value) {
      owner_->SetColor(index_, value);
      return *this;
    }
    operator TColor() const { return owner_->GetColor(index_); }

   private:
    TLTColors* owner_;
    Index index_;
  };

  explicit TLTColors(TBaseLazyTree* owner);
  TLTColors(const TLTColors&) = delete;
  TLTColors& operator=(const TLTColors&) = delete;
  // Copies all seventeen and repaints outside an update bracket.
  void Assign(const TLTColors& source);

  // The colour drawn with: the style's substitute under a custom style.
  TColor GetColor(Index index) const;
  TColor StoredColor(Index index) const { return colors_[index]; }
  void SetColor(Index index, TColor value);
  // Derived: the style's when it paints the client (or fonts), else the tree's.
  TColor BackGroundColor() const;
  TColor HeaderFontColor() const;
  TColor NodeFontColor() const;

  TColorProperty DisabledColor{this, DisabledIndex}, DropMarkColor{this, DropMarkIndex},
      DropTargetColor{this, DropTargetIndex}, FocusedSelectionColor{this, FocusedSelectionIndex},
      GridLineColor{this, GridLineIndex}, TreeLineColor{this, TreeLineIndex},
      UnfocusedSelectionColor{this, UnfocusedSelectionIndex}, BorderColor{this, BorderIndex},
      HotColor{this, HotIndex}, FocusedSelectionBorderColor{this, FocusedSelectionBorderIndex},
      UnfocusedSelectionBorderColor{this, UnfocusedSelectionBorderIndex},
      DropTargetBorderColor{this, DropTargetBorderIndex},
      SelectionRectangleBlendColor{this, SelectionRectangleBlendIndex},
      SelectionRectangleBorderColor{this, SelectionRectangleBorderIndex}, HeaderHotColor{this, HeaderHotIndex},
      SelectionTextColor{this, SelectionTextIndex}, UnfocusedColor{this, UnfocusedIndex};

 private:
  TBaseLazyTree* owner_;
  std::array<TColor, Count> colors_;
};

enum class TLTScrollBars : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TScrollBarStyle : uint8_t { sbmRegular, sbm3D };
using enum TScrollBarStyle;

class TScrollBarOptions {
 public:
  explicit TScrollBarOptions(TBaseLazyTree* owner) : owner_(owner) {}
  TScrollBarOptions(const TScrollBarOptions&) = delete;
  TScrollBarOptions& operator=(const TScrollBarOptions&) = delete;
  void Assign(const TScrollBarOptions& source);

  // Shown (disabled) even when everything fits.
  bool AlwaysVisible() const { return alwaysVisible_; }
  void SetAlwaysVisible(bool value);
  TLTScrollBars ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TLTScrollBars value);
  TScrollBarStyle ScrollBarStyle() const { return scrollBarStyle_; }
  void SetScrollBarStyle(TScrollBarStyle value) { scrollBarStyle_ = value; }
  bool AllowsVertical() const { return scrollBars_ == TLTScrollBars::ssVertical || scrollBars_ == TLTScrollBars::ssBoth; }
  bool AllowsHorizontal() const {
    return scrollBars_ == TLTScrollBars::ssHorizontal || scrollBars_ == TLTScrollBars::ssBoth;
  }
  // Pixels a line step scrolls (1..10000).
  int HorizontalIncrement = 20, VerticalIncrement = 20;

 private:
  // The window's style carries the bars: a made window is made again.
  void RecreateOwner();
  TBaseLazyTree* owner_;
  bool alwaysVisible_ = false;
  TLTScrollBars scrollBars_ = TLTScrollBars::ssBoth;
  TScrollBarStyle scrollBarStyle_ = sbmRegular;
};
