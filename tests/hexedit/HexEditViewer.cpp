// A small viewer of a file in the hex edit control, to look at it by eye.
// "HexEditViewer FILE" shows it; "HexEditViewer FILE --shot=OUT.bmp" paints
// the window into a 24-bit BMP file and exits.
#include <windows.h>


#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/ScreenCopy.h"
#include "hexedit/XmHexEdit.h"
#include "rtl/WinClasses.h"

// Splits the raw command line into a file and a picture path, then builds a form whose hex edit
// shows the file read-only with sectors, bookmarks and a selection. Without a picture path it runs
// the message loop. With one it paints the control into a memory bitmap, saves that and returns 0,
// or 1 on failure.
int main() {
  String line = GetCommandLineW();
  String shot;
  // Cut off first, as the file is taken from the end of what remains; the 8 skipped characters
  // include the leading blank.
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
      // The condition never holds, so messages are pumped until the time runs out.
      guitest::PumpMessagesUntil([] { return false; }, 200);
      RECT r;
      GetClientRect(edit->Handle(), &r);
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      BITMAPINFO bi{};
      // The negative height puts the top row first in memory.
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ old = SelectObject(mem, bmp);
      RECT wr;
      GetWindowRect(edit->Handle(), &wr);
      POINT o{0, 0};
      ClientToScreen(edit->Handle(), &o);
      // Shifts out the border: window left 100 and client left 102 give -2, so client pixels start
      // at 0.
      edit->PaintTo(mem, wr.left - o.x, wr.top - o.y);
      SelectObject(mem, old);
      // GDI may batch drawing, which must finish before the bits are read directly.
      GdiFlush();
      const bool ok = bmp && guitest::SaveBmp(shot, static_cast<const uint32_t*>(bits), r.right, r.bottom);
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
