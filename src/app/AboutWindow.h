#pragma once
// "About": TXmInfoDialog builds the window TXmInfoForm for each showing; the
// program's extension window TKovMatrix rains glyph columns around its logo.
#include <functional>
#include <memory>
#include <vector>

#include "app/AboutModel.h"
#include "foundation/XmBlending.h"
#include "foundation/XmForms.h"
#include "foundation/XmHotLink.h"
#include "foundation/XmRichEdit.h"
#include "gui/ExtCtrls.h"
#include "gui/GdiGuards.h"
#include "gui/StdCtrls.h"

class TXmInfoForm;

// Makes the extension window of the about window (owner and parent given).
using TDlgExtClass = std::function<TWinControl*(TXmInfoForm* form)>;

class TXmInfoDialog : public TComponent {
 public:
  // The translators and every address come from the program's version block
  // and build settings; an empty address hides its part.
  explicit TXmInfoDialog(TComponent* owner);
  std::vector<String> Credits;
  String Translators;
  String MainDeveloper;
  String WebURL;
  String SupportURL;
  String DonateURL;
  TDlgExtClass DlgExtClass;
  // Called with the window once it is built, before it is shown modally.
  std::function<void(TXmInfoForm*)> OnFormCreated;
  void Execute();
};

class TXmInfoForm : public TXmForm {
 public:
  explicit TXmInfoForm(TComponent* owner);
  TLabel* LabelTitle;
  TLabel* LabelVersion;
  TXmHotLink* LinkWeb;
  TXmHotLink* LinkSupport;
  TImage* ImageDonate;
  TImage* Image3;  // the logo, blended in and out
  TXmRichEdit* MemoCredits;
  TButton* ButtonOK;
  TTimer* TimerBlend;
  TWinControl* Extension = nullptr;

  int Alpha = 0;
  int AlphaInc = 2;
  String LegalNotice;
  String DonateURL;
  void BlendTick();

 private:
  friend class TXmInfoDialog;
  std::unique_ptr<TXmBlend> blend_;
  TBitmap logo_;
};

// The falling glyph columns: 150 x 150, black, with the program's logo that
// the glyphs never cover.
class TKovMatrix : public TCustomControl {
 public:
  explicit TKovMatrix(TComponent* owner);
  ~TKovMatrix() override;
  // Replaces the random source (tests script it).
  void SetRandom(TRandomFunc random);
  // One 100 ms step of the animation (the timer calls it).
  void Step();
  TBitmap* Buffer() { return &buffer_; }
  RECT LogoRect() const { return logoRect_; }
  bool MaskCovers(int x, int y) const;
  TTimer* Timer;

 protected:
  void Resize() override;
  void Paint() override;

 private:
  TRandomFunc random_;
  std::unique_ptr<TMatrixRain> rain_;
  TBitmap green_, white_, logo_, buffer_;
  RECT logoRect_{};
  TOwnedRegion clip_;
  int cellW_ = 0, cellH_ = 0;
};

// The "&About" command: the program's dialog with its matrix.
void ShowAbout(TXmInfoDialog* dialog);
// The "&Donate..." command: opens the donation address; nothing without one.
void Donate(TXmInfoDialog* dialog);
// The program's about component (the matrix as its extension).
TXmInfoDialog* CreateKovInfoDialog(TComponent* owner);
