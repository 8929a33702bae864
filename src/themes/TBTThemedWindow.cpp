/*
 * Helper functions that themed windows call from their message procedures and their frame
 * painting. They keep no state of their own; the one global they read is ActiveTheme, which may be
 * null. A window offers a message to AnswerThemeQuery first and goes on to its own handling when
 * that returns false.
 */
#include "themes/TBTThemedWindow.h"

#include "gui/GdiGuards.h"
#include "themes/TBTThemes.h"
#include "toolbar/TBCommonWin.h"

bool AnswerThemeQuery(TMessage& Message, int ViewType, TColor EffectiveColor) {
  switch (Message.Msg) {
    case MSG_QUERYVIEWTYPE:
      Message.Result = ViewType;
      return true;
    case MSG_QUERYCOLOR:
      Message.WParam = static_cast<WPARAM>(EffectiveColor);
      Message.Result = 1;
      return true;
  }
  return false;
}

bool ThemedFloatingBorder(int ViewType, TPoint& Border) {
  if (!ActiveTheme) return false;
  POINT p{0, 0};
  ActiveTheme->GetViewBorder(ViewType | vtFloating, p);
  Border = MakePoint(p.x, p.y);
  return true;
}

void SendParentColor(TControl* Control, TColor Color) {
  if (!Control) return;
  TMessage m{CM_PARENTCOLORCHANGED, 1, static_cast<LPARAM>(Color), 0};
  Control->WindowProc(m);
}

void SendParentColorToChildren(TWinControl* Window, TColor Color) {
  for (int i = 0; i < Window->ControlCount(); ++i) SendParentColor(Window->Controls(i), Color);
}

bool PaintThemedDockedFrame(TWinControl* Window, bool DrawToDC, HDC ADC, HRGN Clip,
                      const std::function<RECT(const RECT& Whole)>& ClientArea,
                      const std::function<void(HDC DC, const RECT& Whole)>& Paint) {
  HWND w = Window->Handle();
  const TFrameDC dc(w, DrawToDC ? ADC : nullptr);
  if (!dc) return false;
  // Paint may change clipping and other DC state, so the state is saved here and put back on
  // return, which matters when the DC is the caller's.
  const TSavedDC saved(dc);
  RECT wr;
  GetWindowRect(w, &wr);
  const RECT whole{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (!DrawToDC) {
    SelectNCUpdateRgn(w, dc, Clip);
    const RECT client = ClientArea(whole);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  }
  Paint(dc, whole);
  return true;
}
