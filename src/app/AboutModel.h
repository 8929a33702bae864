#pragma once
// The about window's arithmetic: its layout, the blend of the logo, the
// credits text and the falling glyph columns of its animation.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "rtl/SysUtils.h"

// A random number from 0 to range - 1.
using TRandomFunc = std::function<int(int range)>;

// Client size and OK button top before scaling. Credits or an extension
// window make the window 441 wide (else 381); credit lines make it 273 high
// with the memo shown (else 185 and no memo).
struct TAboutLayout {
  int ClientWidth = 0, ClientHeight = 0, OKTop = 0;
  bool MemoVisible = false;
  bool operator==(const TAboutLayout&) const = default;
};
TAboutLayout AboutWindowLayout(bool hasCredits, bool hasExtension);

// One blend tick: alpha moves by inc and turns at 255 and at 0.
void NextBlendStep(int& alpha, int& alphaInc);

// The main developer for the language ids 7, 1031 (German) and 9 (English),
// else the translators' names (empty when the program carries none).
String AboutTranslators(uint16_t langId, const String& mainDeveloper, const std::optional<String>& translatorNames);
// The "TranslatorNames" resource text: its last character dropped, line
// breaks as CR LF.
String TranslatorNamesFromResource(std::wstring_view raw);
// The credits memo: the main developer's line, the translator's when that
// is someone else, an empty line, the credits.
String AboutCreditsText(const String& mainDeveloper, const String& translators, const std::vector<String>& credits);

// What one tick of the animation draws, in cells' pixel positions.
struct TMatrixDraw {
  enum TOp : uint8_t { White, Green, Erase } Op;
  int X = 0, Y = 0, Glyph = 0;
  bool operator==(const TMatrixDraw&) const = default;
};

struct TMatrixDrop {
  int X = 0, Y = 0, Kind = 0, Length = 0, Speed = 0, Delay = 0;
  int LastWhite = kNoGlyph;
  static constexpr int kNoGlyph = 255;
};

class TMatrixRain {
 public:
  static constexpr int kDrops = 50, kColumnListSize = 1024, kGlyphs = 16;
  explicit TMatrixRain(TRandomFunc random) : random_(std::move(random)) {}
  // New cell grid: the column list is dealt anew and every drop placed at a
  // random cell.
  void Resize(int clientWidth, int clientHeight, int cellWidth, int cellHeight);
  std::vector<TMatrixDraw> Tick();

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const std::vector<int>& ColumnList() const { return columnList_; }
  std::vector<TMatrixDrop>& Drops() { return drops_; }

 private:
  void Restart(TMatrixDrop& d);
  TRandomFunc random_;
  int width_ = 0, height_ = 0, cellW_ = 1, cellH_ = 1, columns_ = 0, rows_ = 0;
  std::vector<int> columnList_;
  size_t nextColumn_ = 0;
  std::vector<TMatrixDrop> drops_;
};
