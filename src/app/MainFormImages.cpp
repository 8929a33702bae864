// The images of the commands on the Standard and View toolbars (and beside
// them in the menus): 16 x 16 pictures drawn here from rows of letters, one
// letter per pixel.
#include <iterator>
#include <string_view>

#include "app/MainForm.h"
#include "gui/Graphics.h"

namespace {

// Paints every toolbar picture into one bitmap at start-up, adds that bitmap to the shared action
// image list and points each command's action at its slice. The picture tables hold rows of ink
// letters, and the ink table turns a letter into a colour. AddCommandImages walks its entry table
// twice in the same order: once to paint entry i at x = 16 * i, and once, after the strip is in
// the list, to give that entry's action the image index first + i. The transparent colour ties
// painting and adding together, since both must use the same value.
struct TInk {
  char Letter;
  COLORREF Color;
};

// '.' is transparent.
constexpr TInk kInks[] = {
    {'k', RGB(48, 48, 48)},    {'w', RGB(255, 255, 255)}, {'g', RGB(200, 200, 200)}, {'d', RGB(128, 128, 128)},
    {'b', RGB(36, 84, 180)},   {'B', RGB(130, 170, 230)}, {'y', RGB(225, 175, 50)},  {'Y', RGB(255, 225, 130)},
    {'r', RGB(200, 40, 40)},   {'G', RGB(40, 160, 60)},   {'n', RGB(150, 100, 50)},  {'s', RGB(140, 160, 190)},
};

// Stands for "no pixel" while painting and is the mask colour when the strip is added. An ink of
// exactly this colour would disappear from the pictures, so none of the inks may use it.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

using TPicture = std::string_view[16];

// Each picture needs 16 rows of 16 letters. Leaving out trailing rows still compiles, but they
// become empty views, which PaintPicture draws as transparent. 'w' is opaque white paper, not
// background, so swapping it with '.' would let the toolbar show through.
constexpr TPicture kNew = {
    "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....", "..kwwwwwwkwwk...",
    "..kwwwwwwkkkkk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................"};

// Case matters here: 'y' is the darker yellow of the folder's back and 'Y' the lighter one of its
// front.
constexpr TPicture kOpen = {
    "................", "................", ".kkkk...........", "kyyyyk..........",
    "kyyyyykkkkkkk...", "kyyyyyyyyyyyk...", "kyykkkkkkkkkkkkk", "kyykYYYYYYYYYYYk",
    "kykYYYYYYYYYYYk.", "kykYYYYYYYYYYYk.", "kkYYYYYYYYYYYk..", "kkYYYYYYYYYYYk..",
    "kYYYYYYYYYYYk...", "kkkkkkkkkkkkk...", "................", "................"};

constexpr TPicture kSave = {
    "kkkkkkkkkkkkkkk.", "kbkwwwwwwwwwkbk.", "kbkwwwwwwwwwkbk.", "kbkwwwwwwwwwkbk.",
    "kbkwwwwwwwwwkbk.", "kbkwwwwwwwwwkbk.", "kbbkkkkkkkkkbbk.", "kbbbbbbbbbbbbbk.",
    "kbbbbbbbbbbbbbk.", "kbbbkkkkkkkbbbk.", "kbbbkggkkggkbbk.", "kbbbkggkkggkbbk.",
    "kbbbkggkkggkbbk.", "kbbbkggggggkbbk.", ".kkkkkkkkkkkkkk.", "................"};

constexpr TPicture kSaveAll = {
    "kkkkkkkkkkk.....", "kbkwwwwwkbk.....", "kbkwwwwwkbk.....", "kbkwwwwwkbk.....",
    "kbbkkkkkbbk.....", "kbbbbkkkkkkkkkkk", "kbbkkkbkwwwwwkbk", "kbbkgkbkwwwwwkbk",
    "kbbkgkbkwwwwwkbk", "kbbkgkbbkkkkkbbk", "kkkkkkbbbbbbbbbk", ".....kbbkkkkkbbk",
    ".....kbbkggkgkbk", ".....kbbkggkgkbk", ".....kbbkgggggbk", ".....kkkkkkkkkkk"};

constexpr TPicture kPrint = {
    "....kkkkkkkk....", "....kwwwwwwk....", "....kwkkkkwk....", "....kwwwwwwk....",
    "....kwkkkkwk....", ".kkkkkkkkkkkkkk.", "kggggggggggggggk", "kgggggggggggGGgk",
    "kggggggggggggggk", "kddddddddddddddk", "kdkkkkkkkkkkkkdk", "kddkwwwwwwwwkddk",
    ".kkkwkkkkkkwkkk.", "....kwwwwwwk....", "....kkkkkkkk....", "................"};

// Drawn once for two commands: Redo shows the same rows mirrored, so a change here alters both
// images.
constexpr TPicture kUndo = {
    "................", "................", "....b...........", "...bb...........",
    "..bbbbbbbbb.....", ".bbbbbbbbbbb....", "..bbbbbbbbbbb...", "...bb......bbb..",
    "....b.......bb..", "............bb..", "............bb..", "...........bbb..",
    "........bbbbbb..", "........bbbbb...", "................", "................"};

constexpr TPicture kCut = {
    "...k.......k....", "...k.......k....", "...kk.....kk....", "....k.....k.....",
    "....kk...kk.....", ".....k...k......", ".....kk.kk......", "......kkk.......",
    ".......k........", "......r.r.......", "....rrr.rrr.....", "...r..r.r..r....",
    "...r..r.r..r....", "...r..r.r..r....", "....rr...rr.....", "................"};

constexpr TPicture kCopy = {
    "kkkkkkkk........", "kwwwwwwk........", "kwkkkkwk........", "kwwwwwwk........",
    "kwkkkkkkkkkkk...", "kwwwwkwwwwwwk...", "kwkkkkwkkkkwk...", "kwwwwkwwwwwwk...",
    "kwkkkkwkkkkkwk..", "kwwwwkwwwwwwwk..", "kkkkkkwkkkkkwk..", ".....kwwwwwwwk..",
    ".....kwkkkkkwk..", ".....kwwwwwwwk..", ".....kkkkkkkkk..", "................"};

constexpr TPicture kPaste = {
    ".....kkkk.......", ".nnnkggggknnn...", "nnnkkkkkkkknnn..", "nnnnnnnnnnnnnn..",
    "nnnnnnnnnnnnnn..", "nnnnnnkkkkkkkkk.", "nnnnnnkwwwwwwwk.", "nnnnnnkwkkkkkwk.",
    "nnnnnnkwwwwwwwk.", "nnnnnnkwkkkkkwk.", "nnnnnnkwwwwwwwk.", "nnnnnnkwkkkkkwk.",
    ".nnnnnkwwwwwwwk.", "......kkkkkkkkk.", "................", "................"};

constexpr TPicture kFind = {
    "................", "....kkkk........", "..kkBBBBkk......", ".kBBwwBBBBk.....",
    ".kBwwBBBBBk.....", "kBBwBBBBBBBk....", "kBBBBBBBBBBk....", "kBBBBBBBBBBk....",
    ".kBBBBBBBBk.....", ".kBBBBBBBBk.....", "..kkBBBBkkdd....", "....kkkk..ddd...",
    "...........ddd..", "............ddd.", ".............dd.", "................"};

constexpr TPicture kReplace = {
    "...kkkk.........", ".kkBBBBkk.......", "kBBwBBBBBk......", "kBwBBBBBBk......",
    "kBBBBBBBBk......", "kBBBBBBBBk......", ".kkBBBBkkdd.....", "...kkkk..ddd....",
    "..........ddd...", "...........d....", "..........r.....", "..........rr....",
    "..rrrrrrrrrrr...", "..........rr....", "..........r.....", "................"};

constexpr TPicture kFitRows = {
    "................", "................", "k..............k", "k..............k",
    "k..............k", "k...b......b...k", "k..bb......bb..k", "k.bbbbbbbbbbbb.k",
    "k.bbbbbbbbbbbb.k", "k..bb......bb..k", "k...b......b...k", "k..............k",
    "k..............k", "k..............k", "................", "................"};

// Paints the picture (mirrored left to right when asked) at `left` of the
// bitmap's first 16 rows.
void PaintPicture(TBitmap& bmp, int left, const TPicture& rows, bool mirrored) {
  for (int y = 0; y < 16; ++y) {
    // The cast comes before the addition, so `left` counts whole 32-bit pixels, not bytes. The
    // bitmap has to be 32 bits deep and at least left + 16 pixels wide, as nothing here checks the
    // bounds.
    auto* line = reinterpret_cast<uint32_t*>(bmp.ScanLine(y)) + left;
    for (int x = 0; x < 16; ++x) {
      // Mirroring reads the row backwards: the arrow tip in column 4 of kUndo's third row lands at
      // x = 11, because 15 - 11 = 4. A row of any other length is drawn wholly transparent, which
      // also keeps the index inside the row.
      const char letter = rows[y].size() == 16 ? rows[y][mirrored ? 15 - x : x] : '.';
      // Starting from the transparent colour is what gives '.' its meaning. A letter missing from
      // the ink table stays transparent too, without any error.
      COLORREF c = kTransparent;
      // The search runs through the whole table, so with a repeated letter the last entry would
      // win. Ink 'b', RGB(36, 84, 180), is 0x00B45424 as a COLORREF and is stored below as
      // 0x002454B4.
      for (const TInk& ink : kInks)
        if (ink.Letter == letter) c = ink.Color;
      // The bitmap's pixels are blue, green, red from the low byte up.
      line[x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
}

}  // namespace

void TFormMain::AddCommandImages() {
  TImageList& list = *ImageListActions();
  struct TEntry {
    TCommand Command;
    const TPicture* Picture;
    bool Mirrored;
  };
  // The position in this table fixes both the place in the strip and the image index. Redo, the
  // seventh entry, is painted from x = 96 and gets first + 6. New entries can go anywhere, as the
  // count follows the table.
  static constexpr TEntry kEntries[] = {
      {TCommand::FileNew1, &kNew, false},          {TCommand::FileOpen1, &kOpen, false},
      {TCommand::FileSave1, &kSave, false},        {TCommand::FileSaveAll1, &kSaveAll, false},
      {TCommand::FilePrint1, &kPrint, false},      {TCommand::EditUndo1, &kUndo, false},
      {TCommand::EditRedo1, &kUndo, true},         {TCommand::EditCut1, &kCut, false},
      {TCommand::EditCopy1, &kCopy, false},        {TCommand::EditPasteInsert1, &kPaste, false},
      {TCommand::SearchFind1, &kFind, false},      {TCommand::SearchReplace1, &kReplace, false},
      {TCommand::ViewFitRows1, &kFitRows, false}};
  // One strip, added at once (see DrawnImages.h).
  constexpr int count = static_cast<int>(std::size(kEntries));
  // With 13 entries the strip is 208 pixels wide. The 32-bit format matches the pixel writes in
  // PaintPicture.
  TBitmap strip(16 * count, 16, pf32bit);
  for (int i = 0; i < count; ++i) PaintPicture(strip, 16 * i, *kEntries[i].Picture, kEntries[i].Mirrored);
  // The list may already hold images, so the returned index of the first new one is the base for
  // all the others. One index per 16 pixels holds only while the list's images are 16 wide.
  const int first = list.AddMasked(&strip, static_cast<TColor>(kTransparent));
  for (int i = 0; i < count; ++i) Action(kEntries[i].Command)->SetImageIndex(first + i);
}
