// The tree's extras to look at: a tri-state check tree beside a string tree
// with editable cells. "tree_extras_gallery [--classic] [--edit]
// [--seconds=N]": --edit opens the editor on the second row's text.
#include <windows.h>

#include <uxtheme.h>

#include <array>

#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "tree/LazyTreesEdit.h"

namespace {

// Builds a form with two trees side by side and then drives it by command line switches. The
// form's constructor sets up a check tree on the left and a three-column text tree on the right,
// whose callbacks read and write the form's own table of strings. The form is shown before the
// switches that send mouse and key messages, since those need real windows, and the message loop
// runs last. Switches are found by substring search in the whole command line, so they combine in
// any order.
const wchar_t* const Parts[] = {L"Headers", L"Sections", L"Imports", L"Exports", L"Resources", L"Relocations"};

class TFormTreeExtras : public TForm {
 public:
  explicit TFormTreeExtras(TComponent* owner) : TForm(owner) {
    SetCaption(L"Tree extras");
    SetBounds(40, 40, 760, 420);
    checks_ = new TLazyStringTree(this);
    checks_->SetParent(this);
    checks_->SetBounds(8, 8, 300, 370);
    checks_->TreeOptions().SetMiscOptions(checks_->Core().MiscOptions() + toCheckSupport);
    checks_->TreeOptions().SetAutoOptions(checks_->Core().AutoOptions() + toAutoTristateTracking);
    checks_->TreeOptions().SetPaintOptions(checks_->Core().PaintOptions() + toShowRoot + toShowButtons +
                                           toShowTreeLines);
    // Text is made on demand from the node's place. The modulo keeps a group's index within the
    // six names of Parts.
    checks_->Tree().OnGetText = [](TLazyTreeCore* tree, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = tree->GetNodeLevel(n) > 0 ? String(L"Entry ") + std::to_wstring(n->Index) : String(Parts[n->Index % 6]);
    };
    for (int i = 0; i < 4; ++i) {
      PLazyNode group = checks_->Tree().AddChild(nullptr);
      checks_->Tree().SetCheckType(group, ctTriStateCheckBox);
      for (int j = 0; j < 3; ++j) checks_->Tree().SetCheckType(checks_->Tree().AddChild(group), ctCheckBox);
    }
    checks_->FullExpand();
    PLazyNode first = checks_->Tree().GetFirst();
    // One checked child out of three and then a whole checked group give the tracking a partly and
    // a fully checked group to work on.
    checks_->Tree().SetCheckState(checks_->Tree().GetFirstChild(first), csCheckedNormal);
    PLazyNode second = checks_->Tree().GetNextSibling(first);
    checks_->Tree().SetCheckState(second, csCheckedNormal);
    checks_->Tree().GetFirstChild(checks_->Tree().GetNextSibling(second))->States.Include(vsDisabled);

    cells_ = new TLazyStringTree(this);
    cells_->SetParent(this);
    cells_->SetBounds(316, 8, 420, 370);
    for (const wchar_t* caption : {L"Name", L"Offset", L"Size"}) {
      TLazyTreeColumn& c = cells_->Header().Columns().Add();
      c.SetText(caption);
      c.SetWidth(c.Index() == 0 ? 180 : 110);
    }
    cells_->Header().Columns()[2].SetAlignment(taRightJustify);
    cells_->Header().SetOptions(cells_->Header().Options() + hoVisible);
    cells_->TreeOptions().SetMiscOptions(cells_->Core().MiscOptions() + toEditable + toEditOnClick);
    // Row 0 becomes "Headers", "0x1000", "512" and row 5 ends with 512 << 5 = "16384".
    for (int i = 0; i < 6; ++i) texts_.push_back({Parts[i], L"0x" + std::to_wstring(1000 * (i + 1)), std::to_wstring(512 << i)});
    // A negative column falls back to column 0, since the array takes only 0 to 2.
    cells_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
      s = texts_[n->Index][c < 0 ? 0 : c];
    };
    cells_->Tree().OnNewText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, const String& s) {
      texts_[n->Index][c < 0 ? 0 : c] = s;
    };
    // Must not exceed the rows in texts_, because both callbacks index it without a check.
    cells_->SetRootNodeCount(6);
    // Tooltips show cut-off names whole; the size column has a header check box.
    cells_->ShowHint = true;
    cells_->HintMode = hmTooltip;
    texts_[4][0] = L"Resources of the version block and the manifest";
    cells_->Header().Columns()[2].SetCheckBox(true);
    cells_->Header().SetOptions(cells_->Header().Options() + hoShowImages);
  }
  TLazyStringTree* Cells() const { return cells_; }

 private:
  TLazyStringTree* checks_;
  TLazyStringTree* cells_;
  std::vector<std::array<String, 3>> texts_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const String line = GetCommandLineW();
  // Has to come before the form is made, so that its windows start without visual styles.
  if (line.find(L"--classic") != String::npos) SetThemeAppProperties(0);
  auto* form = new TFormTreeExtras(Application);
  Application->SetMainForm(form);
  form->Show();
  TTimer quit(nullptr);
  if (size_t at = line.find(L"--seconds="); at != String::npos) {
    // The 10 is the length of "--seconds=", so _wtoi starts at the digits: "--seconds=5" gives
    // 5000 ms.
    quit.SetInterval(_wtoi(line.c_str() + at + 10) * 1000);
    quit.OnTimer = [](TObject*) { Application->Terminate(); };
    quit.SetEnabled(true);
  }
  if (line.find(L"--edit") != String::npos) {
    TLazyStringTree* cells = form->Cells();
    cells->SetFocus();
    PLazyNode node = cells->Core().GetNext(cells->Core().GetFirst());
    cells->EditNode(node, 0);
    // The key goes to whichever window has the focus once editing began; without an edit link the
    // null handle makes the call do nothing.
    SendMessageW(cells->EditLink() ? GetFocus() : nullptr, WM_CHAR, L'X', 1);
  }
  if (line.find(L"--header-click") != String::npos) {
    // A click on the size column's header check box.
    TLazyStringTree* cells = form->Cells();
    cells->Update();
    const TTreeRect& box = cells->Header().Columns()[2].ImageRect;
    // The header lies above the client area, so its height is taken off: a box centre at 10 in a
    // header 20 high gives y = -10.
    POINT p{static_cast<int>(box.Left + box.Right) / 2,
            static_cast<int>(box.Top + box.Bottom) / 2 - cells->Header().Height()};
    const POINT client = p;
    ClientToScreen(cells->Handle(), &p);
    // A non-client press carries screen coordinates and the release client ones, so both forms of
    // the point are kept.
    SendMessageW(cells->Handle(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(p.x, p.y));
    SendMessageW(cells->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  }
  if (line.find(L"--tooltip") != String::npos) {
    // The mouse rests on the cut-off name.
    Application->SetShowHint(true);
    TLazyStringTree* cells = form->Cells();
    PLazyNode node = cells->Core().GetFirst();
    // Four steps from row 0 reach row 4, whose name the constructor made long.
    for (int i = 0; i < 4; ++i) node = cells->Core().GetNextSibling(node);
    const TTreeRect r = cells->Core().GetDisplayRect(node, 0, true);
    const POINT p = cells->ClientToScreen({static_cast<int>(r.Left) + 20, static_cast<int>(r.Top + r.Bottom) / 2});
    SetCursorPos(p.x, p.y);
    const POINT c = cells->ScreenToClient(p);
    // Posted, not sent, so that the move is handled inside the message loop.
    PostMessageW(cells->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
  }
  Application->Run();
  return 0;
}
