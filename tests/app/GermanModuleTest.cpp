// The German language module against the string tables it translates: every
// text has its German one (but the few names that stay as they are), no
// translation names a text that no longer exists, and no menu of the main
// window has two entries with the same accelerator key, in English or German.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "app/MainFormMenu.h"

namespace {

struct TTranslatedString {
  int Id;
  const wchar_t* Name;
  const wchar_t* English;
  const wchar_t* Text;
};
#include "KovGerman.inc"

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Texts that read the same in German: names of formats, encodings, units,
// products and program identifiers, and words German uses as they are.
const std::set<std::wstring> kSameInGerman = {
    L"SAppTitle", L"SRecentItem", L"SCmdPascal", L"SCmdC", L"SCmdCSharp", L"SCmdJava", L"SCmdVBNET", L"SCmdPureBasic",
    L"SCmdHTML", L"SCmdTeX", L"SNumberFormatHex", L"SFillHyphen", L"SSectorSizePreset2048",
    L"SSectorSizePreset2352", L"SCmdCharsetAnsi", L"SCmdCharsetOem", L"SCmdCharsetMacintosh", L"SCmdCharsetEbcdic",
    L"SCmdText", L"SCmdHex", L"SCmdGroup1", L"SCmdGroup2", L"SCmdGroup4", L"SCmdGroup8", L"SCmdGroup16",
    L"SAboutVersion", L"SAboutOK", L"SToolbarStandard", L"SToolbarNavigator", L"SOptionsPageFormat",
    L"SOptionsPageExport", L"SOptionsElement", L"SOptionsEncodingAnsi", L"SOptionsEncodingOem",
    L"SOptionsEncodingMac", L"SOptionsEncodingEbcdic", L"SDiskOpenColumnName", L"SGotoOffsetLabel",
    L"SResultsOffsetColumn", L"SStructureColumnName", L"SStructureColumnOffset", L"SStructureBrowse",
    L"SCharSetAnsi", L"SCharSetOem", L"SCharSetMac", L"SCharSetEbcdic", L"SMsgBoxInformation", L"SKiB",
    L"SMiB", L"SGiB", L"STiB", L"SPiB", L"SEiB", L"SDurationFormat", L"SLangOK", L"SMsgDlgInformation",
    L"SMsgDlgOK", L"SmkcTab", L"SmkcEsc", L"SmkcAlt", L"SStatusOffset", L"SStatusBlock", L"STypeNameTime32",
    L"STypeNameTime64", L"STypeNameGuid", L"SInspectorLittleEndian", L"SInspectorBigEndian",
    L"SStatisticsValue", L"SStatisticsValueHidden", L"SStatisticsMaximum", L"SSplitPresetCD650",
    L"SSplitPresetCD700", L"SUnitKiB", L"SUnitMiB", L"SUnitGiB", L"SEncUTF8", L"SEncUTF16LE", L"SEncUTF16BE",
    L"SEncASCII", L"SEncAnsi", L"SStartOffsetWord", L"SEndOffsetWord", L"SLengthWord", L"STextName"};

std::map<int, std::wstring> GermanById() {
  std::map<int, std::wstring> texts;
  for (const TTranslatedString& s : kTranslatedStrings) texts[s.Id] = s.Text ? s.Text : s.English;
  return texts;
}

// The key a caption's "&" marks, lower case; 0 without one ("&&" is a plain "&").
wchar_t Accelerator(const std::wstring& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    // Lower case of ASCII and Latin-1 letters, as the keyboard gives them,
    // whatever the C library's locale.
    const wchar_t c = caption[i + 1];
    const bool upper = (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? static_cast<wchar_t>(c + 0x20) : c;
  }
  return 0;
}

struct TMenuCaptions {
  std::wstring Menu;
  std::vector<std::wstring> Entries;
};

// Every menu of the layout (the menu bar as the first) with its entries'
// caption texts, looked up through text.
template <class Text>
std::vector<TMenuCaptions> MenusOf(Text text) {
  std::vector<TMenuCaptions> menus{{L"(menu bar)", {}}};
  std::vector<size_t> open{0};  // index into menus per depth
  for (const TMenuEntry& e : MainMenuLayout) {
    open.resize(e.Depth + 1);
    std::wstring caption;
    if (e.Kind == TMenuEntryKind::Command)
      caption = text(CommandInfo(e.Command).Caption);
    else if (e.Kind != TMenuEntryKind::Separator)
      caption = text(e.Caption);
    if (e.Kind == TMenuEntryKind::Separator) continue;
    menus[open[e.Depth]].Entries.push_back(caption);
    if (e.Kind == TMenuEntryKind::Submenu) {
      menus.push_back({caption, {}});
      open.push_back(menus.size() - 1);
    }
  }
  auto commandMenu = [&](const wchar_t* name, std::span<const TCommand> commands) {
    TMenuCaptions menu{name, {}};
    for (TCommand c : commands)
      if (c != TCommand::None) menu.Entries.push_back(text(CommandInfo(c).Caption));
    menus.push_back(menu);
  };
  commandMenu(L"(document context menu)", DocumentMenuCommands);
  commandMenu(L"(checksum context menu)", ChecksumMenuCommands);
  return menus;
}

TEST(GermanModule, EveryTextOfTheTablesIsTranslated) {
  int missing = 0, same = 0;
  for (const TTranslatedString& s : kTranslatedStrings) {
    if (!s.Text) {
      ++missing;
      ADD_FAILURE() << "no German text for " << Narrow(s.Name) << " (" << s.Id << "): \"" << Narrow(s.English)
                    << "\"; add it to res/Langs/German.def";
    } else if (std::wstring(s.Text) == s.English && !kSameInGerman.count(s.Name)) {
      ++same;
      ADD_FAILURE() << Narrow(s.Name) << " (" << s.Id << ") is left in English: \"" << Narrow(s.English) << "\"";
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(same, 0);
  // The tables are not empty, and the kept names are few.
  EXPECT_GT(std::size(kTranslatedStrings), 500u);
  EXPECT_LT(kSameInGerman.size(), std::size(kTranslatedStrings) / 8);
}

TEST(GermanModule, NamesNoTextThatTheTablesLack) {
  for (const wchar_t* const* n = kUnknownTranslatedNames; *n; ++n)
    ADD_FAILURE() << "res/Langs/German.def translates " << Narrow(*n) << ", which no *Strings.def file has";
}

TEST(GermanModule, AcceleratorIsTheMarkedKey) {
  struct {
    const wchar_t* Caption;
    wchar_t Key;
  } cases[] = {{L"&Datei", L'd'}, {L"Speichern &unter...", L'u'}, {L"Ö&ffnen...", L'f'}, {L"&Über Kov", L'\u00FC'},
               {L"Hex && Text", 0},  {L"A && &B", L'b'},            {L"Ende &", 0},          {L"Auswahl", 0}};
  for (const auto& c : cases) EXPECT_EQ(Accelerator(c.Caption), c.Key) << Narrow(c.Caption);
}

TEST(GermanModule, NoMenuHasTwoEntriesWithOneAccelerator) {
  std::map<int, std::wstring> english;
  for (const TTranslatedString& s : kTranslatedStrings) english[s.Id] = s.English;
  const std::map<int, std::wstring> languages[] = {english, GermanById()};
  for (const auto& texts : languages) {
    const auto menus = MenusOf([&](int id) { return texts.at(id); });
    ASSERT_GT(menus.size(), 10u);
    for (const TMenuCaptions& m : menus) {
      std::map<wchar_t, std::wstring> taken;
      for (const std::wstring& caption : m.Entries) {
        const wchar_t key = Accelerator(caption);
        if (!key) continue;
        auto [at, fresh] = taken.emplace(key, caption);
        EXPECT_TRUE(fresh) << "menu \"" << Narrow(m.Menu) << "\": \"" << Narrow(caption) << "\" and \""
                           << Narrow(at->second) << "\" share the accelerator";
      }
    }
  }
}

TEST(GermanModule, TheMenusAreInGerman) {
  std::map<int, std::wstring> english;
  for (const TTranslatedString& s : kTranslatedStrings) english[s.Id] = s.English;
  const auto german = GermanById();
  std::map<int, std::wstring> names;
  for (const TTranslatedString& s : kTranslatedStrings) names[s.Id] = s.Name;
  // The menu bar's menus read as a German user expects them.
  const auto bar = MenusOf([&](int id) { return german.at(id); }).front().Entries;
  ASSERT_GE(bar.size(), 4u);
  EXPECT_EQ(bar[0], L"&Datei");
  EXPECT_EQ(bar[1], L"&Bearbeiten");
  EXPECT_EQ(bar[2], L"&Suchen");
  EXPECT_EQ(bar[3], L"&Ansicht");
  EXPECT_EQ(CaptionToHint(german.at(CommandInfo(TCommand::FileSaveAs1).Caption)), L"Speichern unter");
  // Every menu caption differs from its English one but the names that stay.
  auto check = [&](int id) {
    if (id && german.at(id) == english.at(id)) {
      EXPECT_TRUE(kSameInGerman.count(names.at(id))) << Narrow(names.at(id)) << " reads as in English";
    }
  };
  for (const TMenuEntry& e : MainMenuLayout) check(e.Kind == TMenuEntryKind::Command ? CommandInfo(e.Command).Caption : e.Caption);
}

}  // namespace
