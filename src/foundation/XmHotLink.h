#pragma once
// A label that opens a URL in the browser, drawn in the link colour.
#include "foundation/XmGraphics.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"

class TXmHotLink : public TLabel {
 public:
  explicit TXmHotLink(TComponent* owner);
  TWindowState BrowserState = wsNormal;
  String URL;
  TCascadedFont* CascadedFont() { return &FCascadedFont; }
  void SetCascadedFont(const TFont& f) { FCascadedFont.Assign(f); }
  void Click() override;
  // Hands the URL to the shell; tests replace it.
  std::function<void(const String& url, int showCmd)> OpenURL;
  void AdjustBounds() override;

 protected:
  void DoDrawText(RECT& rect, uint32_t flags) override;
  void WndProc(TMessage& m) override;

 private:
  // Runs `fn` with the label's font replaced by the cascaded one.
  template <class F>
  void WithLinkFont(F fn);
  TCascadedFont FCascadedFont;
  int swapDepth_ = 0;
};

// The user's link colour from "Anchor Color" ("r,g,b"); false when the text
// is not three numbers of 0 to 255.
bool ParseAnchorColor(const String& text, TColor& color);
