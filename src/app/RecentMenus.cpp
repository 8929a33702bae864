// The recent files' and disk images' submenus of the main window's menu bar.
#include "app/AppStrings.h"
#include "app/RecentLists.h"
#include "foundation/XmSystem.h"
#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "themes/TBTItems.h"

std::vector<String> TRecentDocuments::MenuCaptions(bool files) const {
  const std::vector<String> names = Names(files);
  // Long paths are shortened in the middle to 60 average characters of the
  // menu font.
  TScreenDC dc;
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  TOwnedFont font(CreateFontIndirectW(&ncm.lfMenuFont));
  // The font must be selected before measuring, since both the average width and the path
  // shortening use the font in this context. An average width of 6 pixels gives a limit of 360.
  TSelectedObject menuFont(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int width = 60 * tm.tmAveCharWidth;
  std::vector<String> captions;
  for (size_t i = 0; i < names.size(); ++i)
    captions.push_back(Format(LoadStr(SRecentItem), {static_cast<int>(i), ShortenPathToWidth(dc, names[i], width)}));
  return captions;
}

void TRecentDocuments::FillMenu(TTBCustomItem& menu, bool files) {
  menu.Clear();
  const std::vector<String> captions = MenuCaptions(files);
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* item = new TTBTItem(menu.Owner());
    item->SetCaption(captions[i]);
    // The index is a position in the list as it is now. Once an entry moves to the head the items
    // no longer match, so the menu must be filled again before its next use.
    const int index = static_cast<int>(i);
    item->OnClick = [this, files, index](TObject*) {
      try {
        if (files)
          OpenFile(index);
        else
          OpenDiskImage(index);
      } catch (const Exception& e) {
        Application->HandleException(&e);
      }
    };
    menu.Add(item);
  }
}
