/*
 * Supplies the about window's sizes, blend steps and texts as plain values, so no window is needed
 * to work them out. The glyph animation keeps its state between calls: Resize builds the cell
 * grid, the shuffled column list and the drops, Tick advances the drops and returns what to draw,
 * and Restart sends a drop that has left the bottom back above the top. Before the first Resize
 * there are no drops, so Tick returns an empty list.
 */
#include "app/AboutModel.h"

#include <cmath>
#include <numeric>

#include "app/ExplorerAboutStrings.h"
#include "rtl/ResStr.h"

TAboutLayout AboutWindowLayout(bool hasCredits, bool hasExtension) {
  TAboutLayout l;
  l.ClientWidth = hasCredits || hasExtension ? 441 : 381;
  l.ClientHeight = hasCredits ? 273 : 185;
  l.OKTop = hasCredits ? 235 : 147;
  l.MemoVisible = hasCredits;
  return l;
}

void NextBlendStep(int& alpha, int& alphaInc) {
  alpha += alphaInc;
  if (alpha > 255) {
    alpha = 255;
    // The sign is set rather than flipped, so the direction is right whatever it was before. With
    // a step of 2, alpha runs 0, 2 ... 254, 255, 253 ... 1, 0.
    alphaInc = -std::abs(alphaInc);
  } else if (alpha < 0) {
    alpha = 0;
    alphaInc = std::abs(alphaInc);
  }
}

String AboutTranslators(uint16_t langId, const String& mainDeveloper, const std::optional<String>& translatorNames) {
  // Exactly these ids: German (7 and 1031) and English (9); any other id,
  // 1033 included, names the translators.
  if (langId == 7 || langId == 1031 || langId == 9) return mainDeveloper;
  return translatorNames.value_or(String());
}

String TranslatorNamesFromResource(std::wstring_view raw) {
  if (!raw.empty()) raw.remove_suffix(1);
  String text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == L'\r' || raw[i] == L'\n') {
      // Skips the LF of a CR LF pair so that it counts as one break; a lone CR or LF counts as one
      // too.
      if (raw[i] == L'\r' && i + 1 < raw.size() && raw[i + 1] == L'\n') ++i;
      text += L"\r\n";
    } else {
      text += raw[i];
    }
  }
  return text;
}

String AboutCreditsText(const String& mainDeveloper, const String& translators, const std::vector<String>& credits) {
  bool translates = translators == mainDeveloper;
  String text = LoadStr(translates ? SAboutMainDeveloperTranslator : SAboutMainDeveloper) + L": " + mainDeveloper;
  if (!translates && !translators.empty()) text += L"\r\n\r\n" + LoadStr(SAboutTranslator) + L":\r\n" + translators;
  // Together with the break before each credit this leaves one empty line above the first.
  text += L"\r\n";
  for (const String& line : credits) text += L"\r\n" + line;
  return text;
}

void TMatrixRain::Resize(int clientWidth, int clientHeight, int cellWidth, int cellHeight) {
  width_ = clientWidth;
  height_ = clientHeight;
  cellW_ = std::max(cellWidth, 1);
  cellH_ = std::max(cellHeight, 1);
  columns_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(width_) / cellW_)));
  rows_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(height_) / cellH_)));
  // Runs of `columns_` entries each deal every column once, so drops that
  // restart one after another spread over the whole width.
  columnList_.resize(kColumnListSize);
  // With 15 columns, 68 full runs fill 1020 entries and a last run is cut to 4.
  for (int run = 0; run < kColumnListSize; run += columns_) {
    std::vector<int> deal(columns_);
    std::iota(deal.begin(), deal.end(), 0);
    for (int i = columns_ - 1; i > 0; --i) std::swap(deal[i], deal[random_(i + 1)]);
    for (int i = 0; i < columns_ && run + i < kColumnListSize; ++i) columnList_[run + i] = deal[i];
  }
  nextColumn_ = 0;
  drops_.assign(kDrops, TMatrixDrop{});
  for (TMatrixDrop& d : drops_) {
    d.Kind = random_(4);
    d.Length = random_(3);
    d.X = random_(columns_) * cellW_;
    d.Y = random_(rows_) * cellH_;
  }
}

void TMatrixRain::Restart(TMatrixDrop& d) {
  d.Kind = random_(4);
  d.Length = random_(3);
  d.Speed = 0;
  d.LastWhite = TMatrixDrop::kNoGlyph;
  d.X = columnList_[nextColumn_] * cellW_;
  nextColumn_ = (nextColumn_ + 1) % columnList_.size();
  d.Y = -(1 + random_(4)) * cellH_;
  // Just the value 5 of 0 to 5 gives a delay, of 1 or 2 moves, which the drop spends above the top
  // edge.
  d.Delay = random_(6) > 4 ? 1 + random_(2) : 0;
}

std::vector<TMatrixDraw> TMatrixRain::Tick() {
  std::vector<TMatrixDraw> draws;
  for (TMatrixDrop& d : drops_) {
    // Length is the number of ticks skipped between moves: 0 acts on every tick, 2 on every third.
    if (d.Speed < d.Length) {
      ++d.Speed;
      continue;
    }
    d.Speed = 0;
    if (d.Kind <= 1) {
      int glyph = random_(kGlyphs);
      draws.push_back({TMatrixDraw::White, d.X, d.Y, glyph});
      if (d.LastWhite != TMatrixDrop::kNoGlyph) draws.push_back({TMatrixDraw::Green, d.X, d.Y - cellH_, d.LastWhite});
      d.LastWhite = glyph;
    } else {
      draws.push_back({TMatrixDraw::Erase, d.X, d.Y, 0});
    }
    if (d.Delay > 0)
      --d.Delay;
    else
      d.Y += cellH_;
    // The extra row lets the last visible white glyph be repainted green before the drop leaves.
    if (d.Y > height_ + cellH_) Restart(d);
  }
  return draws;
}
