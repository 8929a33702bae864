#pragma once
// The label item: a caption in a toolbar or menu that cannot be selected,
// shown horizontally or turned, through the active theme.
#include <windows.h>

#include "themes/TBTItems.h"

enum class TTBTLabelOrientation : uint8_t { tbtoAuto, tbtoHorizontal, tbtoVertical };
using enum TTBTLabelOrientation;

class TTBTLabelItem : public TTBCustomItem {
 public:
  explicit TTBTLabelItem(TComponent* AOwner);
  ~TTBTLabelItem() override;

  // The label's own text (not the framework's caption).
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TFontSettings* FontSettings() const { return FFontSettings; }
  void SetFontSettings(const TFontSettings& Value) { FFontSettings->Assign(Value); }
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  TTBTLabelOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTBTLabelOrientation Value);
  // "&" marks an accelerator instead of being shown.
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  TAdjustFontEvent OnAdjustFont;

  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

 protected:
  String FCaption;
  TFontSettings* FFontSettings = nullptr;
  int FMargin = 0;
  bool FShowAccelChar = true;
  TTBTLabelOrientation FOrientation = tbtoAuto;
};

class TTBTLabelItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  // The caption up to its first tab.
  String GetCaptionText() override;
  bool IsToolbarSize() override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
             bool UseDisabledShadow) override;
  bool IsToolbarStyle() override;

  virtual bool IsHorizontal();
  // The label's font settings, then OnAdjustFont.
  virtual void DoAdjustFont(TFont* Font, int StateFlags);

 protected:
  // The metrics a one-character caption is centred by; false when the font
  // cannot give them.
  virtual bool GetGlyphMetrics(HDC DC, wchar_t Ch, TEXTMETRICW& Metrics, GLYPHMETRICS& Glyph);
  TTBTLabelItem* LabelItem() const;
};
