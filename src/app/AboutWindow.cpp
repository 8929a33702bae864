/*
 * Builds and runs the about window and draws the glyph animation beside its texts. Execute creates
 * a fresh form, whose constructor lays out the controls at design size, then fills in texts and
 * addresses, resizes the window and shows it modally. The upper right corner holds either the
 * extension window, if a factory is set, or the logo blended by a timer. The matrix draws into an
 * off-screen buffer: Resize prepares the buffer, the clip region and the rain, Step applies one
 * tick to it, and Paint copies it to the window.
 */
#include "app/AboutWindow.h"

#include <random>

#include "KovBuildSettings.h"
#include "app/EditDialogControls.h"
#include "app/ExplorerAboutStrings.h"
#include "app/ShellOpen.h"
#include "foundation/XmApplication.h"

namespace {

// The client size the form's constructor asks for; Execute divides the actual size by it to get
// the scale.
constexpr int kDesignWidth = 441, kDesignHeight = 273;
constexpr int kCellW = 10, kCellH = 14, kLogoSize = 96;

// Blank lines inside the text are kept, but a final line feed adds no empty line: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines, which Execute takes as having no credits.
std::vector<String> SplitLines(std::wstring_view text) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The "TranslatorNames" resource (raw UTF-16) of the program, if it has one.
std::optional<String> TranslatorNamesResource() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, L"TranslatorNames", RT_RCDATA);
  if (!res) return std::nullopt;
  HGLOBAL data = LoadResource(module, res);
  const auto* text = data ? static_cast<const wchar_t*>(LockResource(data)) : nullptr;
  if (!text) return std::nullopt;
  // The resource size is in bytes, so it is divided to get a character count; no terminating zero
  // is relied on.
  return TranslatorNamesFromResource({text, SizeofResource(module, res) / sizeof(wchar_t)});
}

// The program's logo: "Kov" over a row of hex digits, green and white on
// black. The matrix keeps it clear of glyphs by its non-black pixels.
void DrawLogo(TBitmap& bmp, int width, int height) {
  // MaskCovers reads this bitmap at three bytes a pixel, so the format must stay 24 bit.
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(width, height);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clBlack);
  c->FillRect({0, 0, width, height});
  c->Pen()->SetColor(RGB(0, 200, 0));
  c->Brush()->SetColor(RGB(0, 60, 0));
  c->Rectangle(2, 2, width - 2, height - 2);
  SetBkMode(c->Handle(), TRANSPARENT);
  c->Font()->SetName(L"Courier New");
  c->Font()->SetStyle(fsBold);
  c->Font()->SetSize(height / 4);
  c->Font()->SetColor(clWhite);
  RECT r{0, 0, width, height * 2 / 3};
  c->TextRect(r, L"Kov", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The lower bound matters for the matrix's logo: a height of 60 would give 5, while the form's
  // 96 gives 8.
  c->Font()->SetSize(std::max(6, height / 12));
  c->Font()->SetColor(RGB(0, 255, 0));
  RECT r2{0, height / 2, width, height - 4};
  c->TextRect(r2, L"4B 6F 76", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Sixteen glyphs in a strip: the hex digits in the colour.
void DrawGlyphs(TBitmap& strip, TColor color) {
  strip.SetPixelFormat(pf24bit);
  // Glyph i occupies the pixels from i * 10 up to (i + 1) * 10, the offset Step uses to copy it
  // out.
  strip.SetSize(kCellW * TMatrixRain::kGlyphs, kCellH);
  TCanvas* c = strip.Canvas();
  c->Brush()->SetColor(clBlack);
  c->FillRect({0, 0, strip.Width(), kCellH});
  SetBkMode(c->Handle(), TRANSPARENT);
  c->Font()->SetName(L"Courier New");
  c->Font()->SetStyle(fsBold);
  c->Font()->SetHeight(-kCellH + 1);
  c->Font()->SetColor(color);
  for (int i = 0; i < TMatrixRain::kGlyphs; ++i) {
    RECT r{i * kCellW, 0, (i + 1) * kCellW, kCellH};
    c->TextRect(r, String(1, L"0123456789ABCDEF"[i]), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

}  // namespace

// ----- The component -----------------------------------------------------------

TXmInfoDialog::TXmInfoDialog(TComponent* owner)
    : TComponent(owner),
      Credits(SplitLines(KOV_CREDITS)),
      MainDeveloper(KOV_DEVELOPER_NAME),
      WebURL(KOV_WEB_URL),
      SupportURL(KOV_SUPPORT_URL),
      DonateURL(KOV_DONATE_URL) {
  // Without an initialized application the id is 0x0409 (1033), for which AboutTranslators returns
  // the resource's names, not the main developer.
  Translators = AboutTranslators(TXmApplication::Initialized() ? TXmApplication::GetLanguageID() : 0x0409,
                                 MainDeveloper, TranslatorNamesResource());
}

void TXmInfoDialog::Execute() {
  std::unique_ptr<TXmInfoForm> form(new TXmInfoForm(nullptr));
  // Must be read before the SetClientSize below, while the form still has the size its constructor
  // gave it. At a scale of 1.5, X(16) is 24.
  const double sx = form->ClientWidth() / static_cast<double>(kDesignWidth);
  const double sy = form->ClientHeight() / static_cast<double>(kDesignHeight);
  auto X = [sx](int v) { return static_cast<int>(std::lround(v * sx)); };
  auto Y = [sy](int v) { return static_cast<int>(std::lround(v * sy)); };

  form->LabelTitle->SetCaption(TXmApplication::GetProductName());
  form->LegalNotice = TXmApplication::GetLegalCopyright();
  const String version = TXmApplication::GetFileVersion();
  form->LabelVersion->SetCaption(LoadStr(SAboutVersion) + L" " + TXmApplication::GetVersionText() + L" (x86-64)");
  // The file version decides visibility alone; the text shown comes from GetVersionText.
  form->LabelVersion->SetVisible(!version.empty());

  const bool credits = !Credits.empty();
  if (credits) {
    form->MemoCredits->SetText(AboutCreditsText(MainDeveloper, Translators, Credits));
    form->MemoCredits->OnURLClick = [](TObject*, const String& url) { ShellOpenAddress(url); };
  }
  const TAboutLayout layout = AboutWindowLayout(credits, static_cast<bool>(DlgExtClass));
  // Without credits but with an extension this is 441 by 185 with the button at 147, all before
  // scaling.
  form->SetClientSize(X(layout.ClientWidth), Y(layout.ClientHeight));
  form->ButtonOK->SetTop(Y(layout.OKTop));
  form->ImageDonate->SetTop(Y(layout.OKTop));
  form->MemoCredits->SetVisible(layout.MemoVisible);
  if (layout.MemoVisible) form->MemoCredits->SetSelStart(0);

  auto link = [](TXmHotLink* l, const String& url) {
    l->URL = url;
    l->SetVisible(!url.empty());
    l->OpenURL = [](const String& u, int) { ShellOpenAddress(u); };
  };
  link(form->LinkWeb, WebURL);
  link(form->LinkSupport, SupportURL);
  form->DonateURL = DonateURL;
  form->ImageDonate->SetVisible(!DonateURL.empty());

  if (DlgExtClass) {
    form->Extension = DlgExtClass(form.get());
    form->Extension->SetParent(form.get());
    // The margins are scaled but the 150 pixel size is not. Unscaled, the left edge is 441 - 16 -
    // 150 = 275.
    form->Extension->SetBounds(form->ClientWidth() - X(16) - 150, Y(16), 150, 150);
    form->Extension->SetVisible(true);
    form->Image3->SetVisible(false);
    // The logo is hidden here, so there is nothing to blend.
    form->TimerBlend->SetEnabled(false);
  } else {
    // The constructor placed the logo for the full width; without credits the window is 381 wide,
    // so unscaled it moves from 329 to 269.
    form->Image3->SetLeft(form->ClientWidth() - X(16) - kLogoSize);
    form->Image3->SetVisible(true);
    form->TimerBlend->SetEnabled(true);
  }
  form->SetActiveControl(form->ButtonOK);
  // Runs after all the settings above, so the handler sees the finished window and its changes are
  // not overwritten here.
  if (OnFormCreated) OnFormCreated(form.get());
  // Returns when the window closes; the unique_ptr then destroys the form, so no pointer to it may
  // be kept beyond this call.
  form->ShowModal();
}

// ----- The window --------------------------------------------------------------

TXmInfoForm::TXmInfoForm(TComponent* owner) : TXmForm(owner) {
  SetName(L"XmInfoForm");
  SetCaption(LoadStr(SAboutCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(kDesignWidth, kDesignHeight);

  LabelTitle = AddControl<TLabel>(this, this, L"LabelTitle", 16, 12, 250, 30);
  LabelTitle->Font()->SetSize(16);
  LabelTitle->Font()->SetStyle(fsBold);
  // The title drags the window as its caption bar would.
  LabelTitle->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
    if (button != mbLeft) return;
    // The mouse press may have captured the mouse; it is released so that the system's move loop
    // can take it over.
    ReleaseCapture();
    SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  };
  LabelVersion = AddControl<TLabel>(this, this, L"LabelVersion", 16, 46, 250, 16);

  LinkWeb = AddControl<TXmHotLink>(this, this, L"LinkWeb", 16, 92, 200, 16);
  LinkWeb->SetCaption(LoadStr(SAboutWeb));
  LinkSupport = AddControl<TXmHotLink>(this, this, L"LinkSupport", 16, 112, 200, 16);
  LinkSupport->SetCaption(LoadStr(SAboutSupport));

  ImageDonate = AddControl<TImage>(this, this, L"ImageDonate", 100, 147, 80, 25);
  {
    TBitmap* b = ImageDonate->Picture();
    b->SetSize(80, 25);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(RGB(255, 196, 57));
    c->Pen()->SetColor(RGB(170, 120, 20));
    c->Rectangle(0, 0, 80, 25);
    SetBkMode(c->Handle(), TRANSPARENT);
    c->Font()->SetStyle(fsBold);
    c->Font()->SetColor(RGB(0, 40, 110));
    RECT r{0, 0, 80, 25};
    c->TextRect(r, LoadStr(SAboutDonate), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ImageDonate->SetCursor(crHandPoint);
  ImageDonate->OnClick = [this](TObject*) {
    if (!DonateURL.empty()) ShellOpenAddress(DonateURL);
  };

  Image3 = AddControl<TImage>(this, this, L"Image3", kDesignWidth - 16 - kLogoSize, 16, kLogoSize, kLogoSize);
  DrawLogo(logo_, kLogoSize, kLogoSize);
  Image3->Picture()->Assign(&logo_);
  // The blender takes logo_ as its source and the shown picture's canvas as its target, so
  // BlendTick has to report the picture as changed afterwards.
  blend_ = std::make_unique<TXmBlend>(&logo_, ColorToRGB(Color()), Image3->Picture()->Canvas());
  TimerBlend = new TTimer(this);
  // Stays off until Execute knows whether the logo is shown at all.
  TimerBlend->SetEnabled(false);
  // At a step of 2 a rise from 0 to 255 takes 128 ticks, about 11.5 seconds.
  TimerBlend->SetInterval(90);
  TimerBlend->OnTimer = [this](TObject*) { BlendTick(); };

  MemoCredits = AddControl<TXmRichEdit>(this, this, L"MemoCredits", 16, 174, 409, 52);
  MemoCredits->SetReadOnly(true);
  MemoCredits->SetAutoDetectURLs(true);

  ButtonOK = AddControl<TButton>(this, this, L"ButtonOK", 16, 147, 75, 25);
  ButtonOK->SetCaption(LoadStr(SAboutOK));
  ButtonOK->SetDefault(true);
  ButtonOK->Cancel = true;
  ButtonOK->ModalResult = mrOk;

  // The notice is painted on the form itself and read at paint time, so Execute can set it after
  // construction.
  OnPaint = [this](TObject*) {
    TCanvas* c = Canvas();
    SetBkMode(c->Handle(), TRANSPARENT);
    c->Font()->Assign(*Font());
    c->TextOut(16, 66, LegalNotice);
  };
}

// Draws with the current Alpha first and advances it afterwards, so the first tick shows 0.
void TXmInfoForm::BlendTick() {
  blend_->Blend(Alpha);
  Image3->PictureChanged();
  NextBlendStep(Alpha, AlphaInc);
}

// ----- The matrix --------------------------------------------------------------

TKovMatrix::TKovMatrix(TComponent* owner) : TCustomControl(owner) {
  SetName(L"KovMatrix");
  DrawGlyphs(green_, RGB(0, 200, 0));
  DrawGlyphs(white_, clWhite);
  DrawLogo(logo_, kLogoSize, 60);
  cellW_ = kCellW;
  cellH_ = kCellH;
  // The engine lives inside the function object, and Resize hands the rain a copy. Each Resize
  // therefore starts again from the same seeded state. A range below 1 is treated as 1, which
  // avoids a modulo by zero.
  random_ = [engine = std::minstd_rand(GetTickCount())](int range) mutable {
    return static_cast<int>(engine() % static_cast<unsigned>(std::max(range, 1)));
  };
  Timer = new TTimer(this);
  Timer->SetInterval(100);
  Timer->OnTimer = [this](TObject*) { Step(); };
  // Comes last because Resize needs the logo, the cell size and the random source set above.
  SetBounds(0, 0, 150, 150);
}

TKovMatrix::~TKovMatrix() = default;

void TKovMatrix::SetRandom(TRandomFunc random) {
  random_ = std::move(random);
  // The rain holds its own copy of the source, so it has to be rebuilt for the new one to take
  // effect.
  Resize();
}

// Takes coordinates of the control, not of the logo; points outside the logo's rectangle are not
// covered.
bool TKovMatrix::MaskCovers(int x, int y) const {
  int lx = x - logoRect_.left, ly = y - logoRect_.top;
  if (lx < 0 || ly < 0 || lx >= logo_.Width() || ly >= logo_.Height()) return false;
  auto* self = const_cast<TKovMatrix*>(this);
  const uint8_t* p = self->logo_.ScanLine(ly) + lx * 3;
  return p[0] || p[1] || p[2];
}

void TKovMatrix::Resize() {
  TCustomControl::Resize();
  const int w = std::max(Width(), 1), h = std::max(Height(), 1);
  buffer_.SetPixelFormat(pf24bit);
  buffer_.SetSize(w, h);
  buffer_.Canvas()->Brush()->SetColor(clBlack);
  buffer_.Canvas()->FillRect({0, 0, w, h});
  // For a 150 by 150 control and the 96 by 60 logo this gives left 27, top 45, right 123 and
  // bottom 105. MaskCovers depends on it, so it is set before the scan below.
  logoRect_ = {(w - logo_.Width()) / 2, (h - logo_.Height()) / 2, 0, 0};
  logoRect_.right = logoRect_.left + logo_.Width();
  logoRect_.bottom = logoRect_.top + logo_.Height();
  // Drawn once per resize; the clip region keeps later ticks from painting over it.
  buffer_.Canvas()->Draw(logoRect_.left, logoRect_.top, &logo_);
  // The client area less the logo's non-black pixels, run by run.
  clip_ = RectRegion(0, 0, w, h);
  const TOwnedRegion logo = EmptyRegion();
  for (int y = 0; y < logo_.Height(); ++y)
    for (int x = 0; x < logo_.Width();) {
      if (!MaskCovers(logoRect_.left + x, logoRect_.top + y)) {
        ++x;
        continue;
      }
      int start = x;
      while (x < logo_.Width() && MaskCovers(logoRect_.left + x, logoRect_.top + y)) ++x;
      // Adds the run from start up to but not including x, one pixel high. One rectangle per run
      // keeps the number of region operations far below one per pixel.
      CombineRgn(logo, logo,
                 RectRegion(logoRect_.left + start, logoRect_.top + y, logoRect_.left + x, logoRect_.top + y + 1),
                 RGN_OR);
    }
  CombineRgn(clip_, clip_, logo, RGN_DIFF);
  rain_ = std::make_unique<TMatrixRain>(random_);
  rain_->Resize(w, h, cellW_, cellH_);
  Invalidate();
}

void TKovMatrix::Paint() {
  BitBlt(Canvas()->Handle(), 0, 0, buffer_.Width(), buffer_.Height(), buffer_.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TKovMatrix::Step() {
  // Covers a tick that arrives before any resize has built the rain.
  if (!rain_) Resize();
  HDC dc = buffer_.Canvas()->Handle();
  {
    // The inner block limits the clip to the glyph drawing and ends it before the buffer is copied
    // to the window.
    const TClipRegion clip(dc, clip_);
    HDC green = green_.Canvas()->Handle(), white = white_.Canvas()->Handle();
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const TMatrixDraw& d : rain_->Tick()) {
      switch (d.Op) {
        // The glyph number picks the cell in the strip: glyph 11 starts at x = 110.
        case TMatrixDraw::White: BitBlt(dc, d.X, d.Y, cellW_, cellH_, white, d.Glyph * cellW_, 0, SRCCOPY); break;
        case TMatrixDraw::Green: BitBlt(dc, d.X, d.Y, cellW_, cellH_, green, d.Glyph * cellW_, 0, SRCCOPY); break;
        case TMatrixDraw::Erase: {
          RECT r{d.X, d.Y, d.X + cellW_, d.Y + cellH_};
          FillRect(dc, &r, black);
          break;
        }
      }
    }
  }
  // Copies straight to the window instead of waiting for a paint; without a window handle just the
  // buffer advances.
  if (HandleAllocated()) BitBlt(TWindowDC(Handle()), 0, 0, buffer_.Width(), buffer_.Height(), dc, 0, 0, SRCCOPY);
}

// ----- Commands ----------------------------------------------------------------

void ShowAbout(TXmInfoDialog* dialog) { dialog->Execute(); }

void Donate(TXmInfoDialog* dialog) {
  if (!dialog->DonateURL.empty()) ShellOpenAddress(dialog->DonateURL);
}

TXmInfoDialog* CreateKovInfoDialog(TComponent* owner) {
  auto* dialog = new TXmInfoDialog(owner);
  // The form becomes the matrix's owner, while Execute sets its parent and bounds. Having this
  // factory set also selects the 441 wide layout and keeps the logo blend off.
  dialog->DlgExtClass = [](TXmInfoForm* form) -> TWinControl* { return new TKovMatrix(form); };
  return dialog;
}
