// A small viewer of a file in the hex edit control, to look at it by eye.
// "HexEditViewer FILE" shows it; "HexEditViewer FILE --shot=OUT.bmp" paints
// the window into a 24-bit BMP file and exits.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/XmHexEdit.h"
#include "rtl/WinClasses.h"

namespace {

bool SaveBmp(HDC dc, HBITMAP bmp, int w, int h, const std::wstring& path) {
  BITMAPINFOHEADER bi{sizeof(bi), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * h);
  if (!GetDIBits(dc, bmp, 0, h, bits.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS)) return false;
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(sizeof(fh) + sizeof(bi) + bits.size()), 0, 0,
                      sizeof(fh) + sizeof(bi)};
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  fwrite(&fh, sizeof(fh), 1, f);
  fwrite(&bi, sizeof(bi), 1, f);
  fwrite(bits.data(), 1, bits.size(), f);
  fclose(f);
  return true;
}

}  // namespace

int main() {
  String line = GetCommandLineW();
  String shot;
  if (size_t at = line.find(L" --shot="); at != String::npos) {
    shot = line.substr(at + 8);
    line.resize(at);
  }
  // The file is the last blank-separated argument.
  size_t blank = line.find_last_of(L' ');
  String file = blank == String::npos ? String() : line.substr(blank + 1);
  try {
    TForm* form = new TForm(nullptr);
    form->SetCaption(L"Kov hex edit control: " + file);
    form->SetBounds(0, 0, 900, 520);
    auto* edit = new TXmHexEdit(form);
    edit->SetParent(form);
    edit->SetAlign(alClient);
    if (!file.empty()) edit->SetDataStream(new TFileStream(file, fmOpenRead), eaRead);
    edit->SetSectorSize(512);
    edit->SetSectorSeparatorsVisible(true);
    edit->SetBookmarks(1, 0x23);
    edit->SetBookmarks(7, 0x95);
    edit->SetSelStart(0x44);
    edit->SetSelLength(0x1C);
    form->Show();
    edit->SetFocus();
    if (!shot.empty()) {
      guitest::PumpMessagesUntil([] { return false; }, 200);
      RECT r;
      GetClientRect(edit->Handle(), &r);
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
      HGDIOBJ old = SelectObject(mem, bmp);
      RECT wr;
      GetWindowRect(edit->Handle(), &wr);
      POINT o{0, 0};
      ClientToScreen(edit->Handle(), &o);
      edit->PaintTo(mem, wr.left - o.x, wr.top - o.y);
      SelectObject(mem, old);
      bool ok = SaveBmp(mem, bmp, r.right, r.bottom, shot);
      DeleteObject(bmp);
      DeleteDC(mem);
      ReleaseDC(nullptr, screen);
      delete form;
      return ok ? 0 : 1;
    }
    Application->Run();
    delete form;
  } catch (const Exception& e) {
    MessageBoxW(nullptr, e.Message.c_str(), L"HexEditViewer", MB_ICONERROR);
    return 1;
  }
  return 0;
}
