// The themed edit item in a real themed toolbar: change notices while typing
// and after the edit, completion by a subclass, the in-place control's
// settings and keys, size, box and painting through the theme.
#include "themes/ThemedEditFixture.h"

using namespace themestest;
using guitest::CountColor;
using guitest::PixelOf;

namespace {

// Records every change notice.
class TReportingEditItem : public TTBTEditItem {
 public:
  // The handler is attached in the constructor, so text set while a test prepares the item is
  // recorded too. Tests that count only the notices of the edit clear the list first.
  explicit TReportingEditItem(TComponent* owner) : TTBTEditItem(owner) {
    OnChange = [this](TObject* sender, const String& text) {
      EXPECT_EQ(sender, this);
      Reports.push_back(text);
    };
  }
  std::vector<String> Reports;
};

// Completes from a short list, the way the combo box does.
class TCompletingEditItem : public TReportingEditItem {
 public:
  using TReportingEditItem::TReportingEditItem;
  // The first entry that starts with the text and is longer wins: "1" becomes "16" although "128"
  // fits too, "12" becomes "128", and a complete "16" is left alone.
  bool DoAutoComplete(String& AText) override {
    for (const wchar_t* s : {L"16", L"128", L"4096"})
      if (String(s).starts_with(AText) && AText.size() < wcslen(s)) {
        AText = s;
        return true;
      }
    return false;
  }
};

using ThemedEditItem = TThemedEditTest<TReportingEditItem>;
using CompletingEditItem = TThemedEditTest<TCompletingEditItem>;

using Reports = std::vector<String>;

}  // namespace

TEST_F(ThemedEditItem, TypingReportsEachChangeACaseOnlyPasteNothingAndTheLastReportIsTheText) {
  Item->SetText(L"old");
  // Setting the starting text was itself reported. Without this, "old" would head the list.
  Item->Reports.clear();
  Reports atEnter;
  // Copies the list while Enter is being handled, before the end of the edit adds its own report.
  // This separates what typing reported from what accepting reported.
  Item->SetOnAcceptText([&](TObject*, String&, bool&) { atEnter = Item->Reports; });
  Edit([&](HWND e) {
    Type(L"ab");
    // Queued as a step of its own, so it runs after both typed characters and before the Enter
    // posted below.
    Later([e] {  // a paste over all of it
      SendMessageW(e, EM_SETSEL, 0, -1);
      SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"AB"));
    });
    Chars(e, L"\r");
  });
  // The paste changed the control but gave no notice, so a listener still holds "ab" at this
  // point. The report after acceptance is what brings it to "AB".
  EXPECT_EQ(atEnter, (Reports{L"a", L"ab"}));  // AB differs from ab only in case
  EXPECT_EQ(Item->Text(), L"AB");
  ASSERT_FALSE(Item->Reports.empty());
  EXPECT_EQ(Item->Reports.back(), L"AB");
  // The change remembered during editing does not outlive the edit.
  EXPECT_TRUE(Item->LastEditChange().empty());
}

TEST_F(ThemedEditItem, EnterAfterTypingReportsNothingMore) {
  Item->SetText(L"old");
  Item->Reports.clear();
  Edit([&](HWND e) {
    Type(L"xy");
    Chars(e, L"\r");
  });
  EXPECT_EQ(Item->Text(), L"xy");
  // The last report while typing already equals the accepted text, so accepting it adds no second
  // "xy".
  EXPECT_EQ(Item->Reports, (Reports{L"x", L"xy"}));
}

TEST_F(ThemedEditItem, EscAfterTypingReportsTheUnchangedTextOnce) {
  Item->SetText(L"old");
  Item->Reports.clear();
  Edit([&](HWND e) {
    Type(L"new");
    Chars(e, L"\x1b");
  });
  EXPECT_EQ(Item->Text(), L"old");
  // A listener has followed the typing up to "new". The closing "old" tells it that the item kept
  // its former text.
  EXPECT_EQ(Item->Reports, (Reports{L"n", L"ne", L"new", L"old"}));
}

TEST_F(ThemedEditItem, AVetoReportsTheKeptText) {
  Item->SetText(L"old");
  // The handler refuses the text after "z" has already been reported, so the kept text has to be
  // reported again to correct the listener.
  Item->SetOnAcceptText([](TObject*, String&, bool& accept) { accept = false; });
  Item->Reports.clear();
  Edit([&](HWND e) {
    Type(L"z");
    Chars(e, L"\r");
  });
  EXPECT_EQ(Item->Text(), L"old");
  EXPECT_EQ(Item->Reports, (Reports{L"z", L"old"}));
}

// The list needs no clearing here, since the fixture makes a new item, with an empty text and no
// reports, for each test.
TEST_F(ThemedEditItem, TextSetByTheProgramIsReported) {
  Item->SetText(L"one");
  Item->SetText(L"one");  // no change, no notice
  Item->SetText(L"two");
  EXPECT_EQ(Item->Reports, (Reports{L"one", L"two"}));
}

// Typing "1" gives "16" with the "6" selected, so the next typed character would replace the added
// part. The completed text is reported once, with no separate report of the bare "1". Backspace
// then removes the selection, and completing again at that point would make the "6" impossible to
// delete.
TEST_F(CompletingEditItem, TypingCompletesAndSelectsTheAddedPartDeletingDoesNot) {
  String afterOne, afterBack;
  int selStart = -1, selLength = -1;
  Edit([&](HWND e) {
    Type(L"1");
    // The control exists only while the nested loop runs, so its state is copied out in a queued
    // step. The locals captured by reference outlive the step because Edit returns after the loop
    // has ended.
    Later([&] {
      afterOne = EditSeen->GetText();
      selStart = EditSeen->SelStart();
      selLength = EditSeen->SelLength();
    });
    Type(L"\b");  // deletes the selected completion: no new completion
    Later([&] { afterBack = EditSeen->GetText(); });
    Chars(e, L"\x1b");
  });
  EXPECT_EQ(afterOne, L"16");
  EXPECT_EQ(selStart, 1);
  EXPECT_EQ(selLength, 1);
  EXPECT_EQ(afterBack, L"1");
  // Guards the two indexed reads below.
  ASSERT_GE(Item->Reports.size(), 2u);
  EXPECT_EQ(Item->Reports[0], L"16");
  EXPECT_EQ(Item->Reports[1], L"1");
  EXPECT_EQ(Item->Reports.back(), L"");  // Esc: the item's text, empty
}

TEST_F(CompletingEditItem, TextSetWithoutATypingKeyIsNotCompleted) {
  String seen;
  Edit([&](HWND e) {
    Later([&] {
      // "12" is the start of "128" in the list, so completion on every text change, not just on
      // typing, would show here.
      EditSeen->SetText(L"12");
      seen = EditSeen->GetText();
    });
    Chars(e, L"\x1b");
  });
  EXPECT_EQ(seen, L"12");
}

// The settings are all made before editing begins and read back from the control's window while it
// exists. The key handlers must receive the item as sender, not the control that got the keys.
TEST_F(ThemedEditItem, TheControlTakesTheItemsSettingsAndPassesItsKeys) {
  Item->SetAlignment(taRightJustify);
  Item->SetPasswordChar(L'*');
  Item->SetReadOnly(true);
  Item->EditorFontSettings()->SetBold(tsTrue);
  Item->SetText(L"secret");
  std::vector<WORD> downs, ups;
  std::vector<wchar_t> presses;
  Item->OnKeyDown = [&](TObject* s, WORD& k, TShiftState) {
    EXPECT_EQ(s, Item);
    downs.push_back(k);
  };
  Item->OnKeyUp = [&](TObject* s, WORD& k, TShiftState) {
    EXPECT_EQ(s, Item);
    ups.push_back(k);
  };
  Item->OnKeyPress = [&](TObject* s, wchar_t& k) {
    EXPECT_EQ(s, Item);
    presses.push_back(k);
  };
  LONG_PTR style = 0;
  LRESULT password = 0;
  LOGFONTW font{};
  String text;
  int selLength = 0;
  // Steps run in the order they are queued: the control is inspected first, while the whole text
  // is still selected as editing started, then the key is sent, then Esc ends the edit.
  Edit([&](HWND e) {
    Later([&] {
      HWND w = EditSeen->Handle();
      style = GetWindowLongPtrW(w, GWL_STYLE);
      password = SendMessageW(w, EM_GETPASSWORDCHAR, 0, 0);
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), sizeof font, &font);
      text = EditSeen->GetText();
      selLength = EditSeen->SelLength();
    });
    // A read-only control still passes its keys on, so the handlers below see this one although
    // the text does not change.
    Type(L"q");  // read-only: the text stays
    Chars(e, L"\x1b");
  });
  EXPECT_TRUE(style & ES_RIGHT);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_EQ(password, L'*');
  EXPECT_GE(font.lfWeight, FW_BOLD);
  EXPECT_EQ(text, L"secret");
  EXPECT_EQ(selLength, 6);  // all selected
  // Key down and up carry the virtual key, which is the capital letter's code, while the press
  // carries the typed "q". Esc is posted as a bare character message with no key down or up, so it
  // adds nothing to these two lists.
  EXPECT_EQ(downs, std::vector<WORD>{'Q'});
  EXPECT_EQ(ups, std::vector<WORD>{'Q'});
  EXPECT_EQ(presses, std::vector<wchar_t>{L'q'});  // Esc ends editing before the control
  EXPECT_EQ(Item->Text(), L"secret");
}

// On a horizontal bar the item gets the viewer with the edit box, and on a vertical one a plain
// item viewer, unless the option asks for the box there too.
TEST_F(ThemedEditItem, ViewerClassByOrientation) {
  EXPECT_NE(dynamic_cast<TTBTEditItemViewer*>(ViewerOf()), nullptr);
  Bar->View->SetOrientation(tbvoVertical);
  Bar->Arrange();
  // Looked up again after each arrangement: a different viewer class means a different object, so
  // an earlier pointer must not be kept.
  TTBItemViewer* v = ViewerOf();
  EXPECT_EQ(dynamic_cast<TTBTEditItemViewer*>(v), nullptr);
  EXPECT_NE(dynamic_cast<TTBTItemViewer*>(v), nullptr);
  Item->SetEditOptions(tboUseEditWhenVertical);
  Bar->Arrange();
  EXPECT_NE(dynamic_cast<TTBTEditItemViewer*>(ViewerOf()), nullptr);
}

TEST_F(ThemedEditItem, HeightsAreOddUnderATheme) {
  for (uint16_t size : {60, 100, 130, 170, 250}) {
    // Names the font size in a failure message, since the check is the same for all five.
    SCOPED_TRACE(size);
    Item->EditorFontSettings()->SetSize(size);
    Bar->Arrange();
    const TRect r = ViewerOf()->BoundsRect();
    EXPECT_EQ((r.bottom - r.top) % 2, 1);
  }
  // A larger typed font makes a taller item.
  Item->EditorFontSettings()->SetSize(100);
  Bar->Arrange();
  const int small = ViewerOf()->BoundsRect().bottom - ViewerOf()->BoundsRect().top;
  Item->EditorFontSettings()->SetSize(250);
  Bar->Arrange();
  // The margin of 5 pixels keeps a small adjustment to an odd height from passing as growth with
  // the font.
  EXPECT_GT(ViewerOf()->BoundsRect().bottom - ViewerOf()->BoundsRect().top, small + 5);
}

TEST_F(ThemedEditItem, AnImageTakesRoomAtTheLeftOfTheBox) {
  TSquareImages images;
  Item->SetImages(images.List());
  Item->SetImageIndex(2);
  auto* v = dynamic_cast<TTBTEditItemViewer*>(ViewerOf());
  ASSERT_NE(v, nullptr);
  TRect plain;
  v->GetEditControlBounds(plain);
  // An image index alone takes no room. The indent appears only once showing the image is switched
  // on.
  EXPECT_EQ(v->GetIndentBefore(), 0);
  Item->SetShowImage(true);
  // The viewer is fetched anew after the change instead of relying on the earlier pointer.
  v = dynamic_cast<TTBTEditItemViewer*>(ViewerOf());
  TRect boxed;
  v->GetEditControlBounds(boxed);
  // The images are 16 pixels wide, and the indent adds 2 more. The box's left edge moves by the
  // same 18 while its right edge stays, so the box gets narrower and the item does not grow.
  EXPECT_EQ(v->GetIndentBefore(), 18);
  EXPECT_EQ(boxed.left, plain.left + 18);
  EXPECT_EQ(boxed.right, plain.right);
  Bar->Arrange();
  auto shot = guitest::Paint(Bar);
  // The coloured square is 12 by 12, 144 pixels, so 50 shows that it was painted without demanding
  // that every pixel is visible.
  EXPECT_GT(CountColor(shot.get(), v->BoundsRect(), TSquareImages::Color(2)), 50);
}

TEST_F(ThemedEditItem, AnEmptyBoxShowsItsCaptionInGreyAndAPasswordHidesIt) {
  Item->SetEditCaption(L"Find");
  Item->SetText(L"");
  Item->SetEditWidth(120);
  Bar->Arrange();
  const TRect r = ViewerOf()->BoundsRect();
  // The extent of the grey text's pixels.
  auto greyWidth = [&]() {
    auto shot = guitest::Paint(Bar);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int left = INT_MAX, right = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (PixelOf(shot.get(), x, y) == grey) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // Nothing may be drawn in the normal text colour, so a caption painted like real text fails
    // even if grey is present as well.
    EXPECT_EQ(CountColor(shot.get(), r, GetSysColor(COLOR_WINDOWTEXT)), 0);
    return right < 0 ? 0 : right - left + 1;
  };
  // Measures with the view's own font, the one the caption is expected in. The old font is
  // selected back before the device context is released.
  auto textWidth = [&](const wchar_t* s) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Bar->View->GetFont()->Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, s, static_cast<int>(wcslen(s)), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
  };
  const int find = greyWidth();
  // A text extent includes the blank margins of the outer letters, which the scan of coloured
  // pixels cannot see, hence the tolerance of 3.
  EXPECT_NEAR(find, textWidth(L"Find"), 3);
  Item->SetPasswordChar(L'*');
  const int stars = greyWidth();
  // One star for each of the four letters of "Find".
  EXPECT_NEAR(stars, textWidth(L"****"), 3);
  // Shows that setting the password character changed the picture. Each width alone could pass its
  // tolerance if the two texts were nearly equally wide.
  EXPECT_NE(find, stars);
}
