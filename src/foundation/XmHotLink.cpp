/*
 * Draws a label in a link font and opens its URL on a click. FCascadedFont follows the label's own
 * font except for colour and style, and WithLinkFont swaps it into font_ while TLabel measures or
 * draws. swapDepth_ marks that swap, so WndProc can tell it from a real font change, which it
 * passes on to FCascadedFont.
 */
#include "foundation/XmHotLink.h"

#include <shellapi.h>

#include "foundation/XmMessageBoxes.h"

bool ParseAnchorColor(const String& text, TColor& color) {
  TStringList parts;
  parts.Delimiter = L',';
  parts.StrictDelimiter = true;
  parts.SetDelimitedText(text);
  if (parts.Count() != 3) return false;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    // Text that is no number becomes -1 and fails the range check, so "0,x,204" returns false and
    // leaves color untouched.
    v[i] = StrToIntDef(Trim(parts.Get(i)), -1);
    if (v[i] < 0 || v[i] > 255) return false;
  }
  color = static_cast<TColor>(RGB(v[0], v[1], v[2]));
  return true;
}

TXmHotLink::TXmHotLink(TComponent* owner) : TLabel(owner) {
  FCascadedFont.SetOverriddenProperties(ofpColor | ofpStyle);
  FCascadedFont.SetColor(clBlue);
  FCascadedFont.SetStyle(FCascadedFont.Style() | fsUnderline);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Settings", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    wchar_t buf[64] = {};
    // Keeps the last wchar_t of the zeroed buffer out of reach, as a registry string may be stored
    // without its terminator.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, L"Anchor Color", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      TColor c;
      if (ParseAnchorColor(buf, c)) {
        FCascadedFont.SetColor(c);
        FCascadedFont.SetStyle(FCascadedFont.Style() | fsUnderline);
      }
    }
    RegCloseKey(key);
  }
  FCascadedFont.OnChange = [this](TObject*) { Invalidate(); };
  FCascadedFont.BaseFontChanged(*Font());
  cursor_ = crHandPoint;
  OpenURL = [](const String& url, int showCmd) {
    ShellExecuteW(GetPopupOwnerWindow(), nullptr, url.c_str(), nullptr, nullptr, showCmd);
  };
}

template <class F>
void TXmHotLink::WithLinkFont(F fn) {
  if (swapDepth_ > 0) {  // already drawing with the link font
    fn();
    return;
  }
  TFont saved;
  saved.Assign(font_);
  bool savedParentFont = parentFont_;
  ++swapDepth_;
  settingParentFont_ = true;  // a temporary swap, not the user's choice
  // The font goes back before swapDepth_ drops, so WndProc still ignores a CM_FONTCHANGED that
  // this Assign causes.
  auto restore = [&] {
    font_.Assign(saved);
    parentFont_ = savedParentFont;
    settingParentFont_ = false;
    --swapDepth_;
  };
  font_.Assign(FCascadedFont);
  try {
    fn();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TXmHotLink::DoDrawText(RECT& rect, uint32_t flags) {
  WithLinkFont([&] { TLabel::DoDrawText(rect, flags); });
}

void TXmHotLink::AdjustBounds() {
  WithLinkFont([&] { TLabel::AdjustBounds(); });
}

void TXmHotLink::WndProc(TMessage& m) {
  if (m.Msg == CM_FONTCHANGED && swapDepth_ > 0) return;  // the swap is not a change
  TLabel::WndProc(m);
  if (m.Msg == CM_FONTCHANGED || m.Msg == CM_PARENTFONTCHANGED) FCascadedFont.BaseFontChanged(font_);
}

void TXmHotLink::Click() {
  // Runs first, so a URL set during it is the one opened.
  TLabel::Click();
  if (URL.empty() || !OpenURL) return;
  int cmd = BrowserState == wsMinimized ? SW_SHOWMINIMIZED : BrowserState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  OpenURL(URL, cmd);
}
