/*
 * Collects files and an output name in a dialog and passes them as one job to ConcatenateFiles.
 * The list box itself holds the files: browsing, dropping, deleting and moving edit its items, and
 * Files reads them in list order when OK is clicked. ButtonOKClick sets mrOk only if the job
 * succeeds, and ExecuteConcat turns that into its return value before it frees the form. The arrow
 * buttons paint their own glyph where the symbol font is absent.
 */
#include "tools/Concat.h"

#include <commctrl.h>

#include "foundation/XmMessageBoxes.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmToolFileSystem.h"
#include "tools/XmFileTools.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace tooldialogs;

namespace {

// A button showing an arrow of the system's symbol font: that font's
// character where the system has the font, else the same arrow drawn over
// the button once it has painted itself, on a cell of its font's height (a
// text font standing in would show the character's digit).
class TArrowButton : public TButton {
 public:
  using TButton::TButton;
  // The glyph is stored before the font check because WndProc needs it exactly when the font is
  // absent; the caption then stays as it is.
  void ShowArrow(TTBCaptionGlyph glyph, const wchar_t* character) {
    glyph_ = glyph;
    if (!SystemHasCaptionGlyphFont()) return;
    SetCaption(character);
    Font()->SetName(L"Marlett");
    // Asked for with another character set, Wine gives a text font.
    Font()->SetCharset(SYMBOL_CHARSET);
  }

 protected:
  void WndProc(TMessage& m) override {
    // The button's notifications come back from its parent as CN_NOTIFY. Every such structure
    // begins with an NMHDR, so the code can be read through this cast; the other fields count only
    // once it is NM_CUSTOMDRAW.
    const auto* draw = m.Msg == CN_NOTIFY ? reinterpret_cast<const NMCUSTOMDRAW*>(m.LParam) : nullptr;
    if (draw && draw->hdr.code == NM_CUSTOMDRAW && !SystemHasCaptionGlyphFont()) {
      if (draw->dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the control sends no post-paint notification, and the arrow would
        // not be drawn.
        m.Result = CDRF_NOTIFYPOSTPAINT;
        return;
      }
      if (draw->dwDrawStage == CDDS_POSTPAINT) {
        TEXTMETRICW tm{};
        GetTextMetricsW(draw->hdc, &tm);
        // The cell is a little larger than the font and centred. In a button 24 pixels wide with a
        // text height of 13, the side is 15 and left is (24 - 15) / 2 = 4.
        const int side = tm.tmHeight + 2;
        const RECT& r = draw->rc;
        const int left = (r.left + r.right - side) / 2, top = (r.top + r.bottom - side) / 2;
        DrawCaptionGlyph(draw->hdc, RECT{left, top, left + side, top + side}, glyph_, Enabled());
        m.Result = CDRF_DODEFAULT;
        return;
      }
    }
    TButton::WndProc(m);
  }

 private:
  TTBCaptionGlyph glyph_ = cgArrowUp;
};

}  // namespace

TFormConcat::TFormConcat(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormConcat");
  SetCaption(LoadStr(SConcatCaption));
  SetResizableDialog(true);
  SavePosition = true;
  Position = poMainFormCenter;
  SetClientSize(420, 300);

  LabelOutputFilename = Add<TLabel>(this, this, L"LabelOutputFilename", 8, 8, 300, 13);
  LabelOutputFilename->SetCaption(LoadStr(SConcatOutputLabel));
  EditOutputFilename = Add<TEdit>(this, this, L"EditOutputFilename", 8, 24, 370, 21);
  EditOutputFilename->SetAnchors(akLeft | akTop | akRight);
  LabelOutputFilename->FocusControl = EditOutputFilename;
  ButtonBrowseOutput = Add<TButton>(this, this, L"ButtonBrowseOutput", 384, 23, 28, 23);
  ButtonBrowseOutput->SetCaption(L"...");
  ButtonBrowseOutput->SetAnchors(akTop | akRight);

  GroupBoxFiles = Add<TXmGroupBox>(this, this, L"GroupBoxFiles", 8, 54, 404, 204);
  GroupBoxFiles->SetCaption(LoadStr(SConcatListGroup));
  GroupBoxFiles->SetAnchors(akLeft | akTop | akRight | akBottom);
  ListBoxFiles = Add<TXmListBox>(this, GroupBoxFiles, L"ListBoxFiles", 10, 20, 320, 144);
  ListBoxFiles->SetDragDropEnabled(true);
  ListBoxFiles->SetAnchors(akLeft | akTop | akRight | akBottom);
  ListBoxFiles->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
    if (key == VK_DELETE) {
      DeleteSelected();
      // A zero key tells the caller that the key has been dealt with.
      key = 0;
    }
  };
  auto moveButton = [this](const wchar_t* name, TTBCaptionGlyph glyph, const wchar_t* character, int hint,
                           int delta) {
    // The position is provisional: both buttons start at the same place, and LayoutMoveButtons
    // moves them at the end of the constructor.
    auto* b = Add<TArrowButton>(this, GroupBoxFiles, name, 335, 20, 24, 24);
    b->ShowArrow(glyph, character);
    b->Hint = LoadStr(hint);
    b->ShowHint = true;
    b->SetAnchors(akTop | akRight);
    b->OnClick = [this, delta](TObject*) { MoveSelected(delta); };
    return b;
  };
  // In Marlett the characters 5 and 6 are the up and down arrows. The last argument is the change
  // in list index that a click makes.
  ButtonMoveUp = moveButton(L"ButtonMoveUp", cgArrowUp, L"5", SConcatMoveUp, -1);
  ButtonMoveDown = moveButton(L"ButtonMoveDown", cgArrowDown, L"6", SConcatMoveDown, 1);

  auto listButton = [this](const wchar_t* name, int caption, int left) {
    auto* b = Add<TButton>(this, GroupBoxFiles, name, left, 172, 75, 25);
    b->SetCaption(LoadStr(caption));
    b->SetAnchors(akLeft | akBottom);
    return b;
  };
  ButtonAdd = listButton(L"ButtonAdd", SConcatAdd, 10);
  ButtonDelete = listButton(L"ButtonDelete", SConcatDelete, 91);
  ButtonClear = listButton(L"ButtonClear", SConcatClear, 172);

  AddOkCancel(this, 256, 267, ButtonOK, ButtonCancel);
  ButtonOK->SetAnchors(akRight | akBottom);
  ButtonCancel->SetAnchors(akRight | akBottom);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };

  OpenDialog = new TOpenDialog(this);
  OpenDialog->Title = LoadStr(SConcatAddDialogTitle);
  OpenDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDialog->Options |= ofFileMustExist | ofAllowMultiSelect;
  SaveDialog = new TSaveDialog(this);
  SaveDialog->Title = LoadStr(SConcatOutputDialogTitle);
  SaveDialog->Filter = LoadStr(SAllFilesFilter);
  // The concatenation asks about an existing output itself.
  SaveDialog->Options &= ~ofOverwritePrompt;

  ButtonBrowseOutput->OnClick = [this](TObject*) {
    SaveDialog->FileName = EditOutputFilename->GetText();
    if (SaveDialog->Execute()) EditOutputFilename->SetText(SaveDialog->FileName);
  };
  ButtonAdd->OnClick = [this](TObject*) {
    if (!OpenDialog->Execute()) return;
    std::vector<String> files;
    // With multiple selection allowed the names come from Files, and all of them are added in that
    // order.
    for (int i = 0; i < OpenDialog->Files.Count(); ++i) files.push_back(OpenDialog->Files.Get(i));
    AddFiles(files);
  };
  ButtonDelete->OnClick = [this](TObject*) { DeleteSelected(); };
  ButtonClear->OnClick = [this](TObject*) { ListBoxFiles->Items().Clear(); };

  auto* drop = new TXmDropFiles(this);
  // The target is the whole form, not just the list box; dropped files take the same path as
  // browsed ones.
  drop->SetTarget(this);
  drop->OnDropFiles = [this](TObject*, const std::vector<String>& files, int, int) { AddFiles(files); };
  LayoutMoveButtons();
}

TFormConcat::~TFormConcat() { Forget(this); }

void TFormConcat::WndProc(TMessage& m) {
  if (m.Msg == WM_GETMINMAXINFO) {
    TXmForm::WndProc(m);
    // Taken from the first message that finds non-empty design bounds. Until then both values are
    // 0 and the maximum below keeps the base class's limits.
    if (designWidth_ == 0 && DesignBounds().right > DesignBounds().left) {
      designWidth_ = DesignBounds().right - DesignBounds().left;
      designHeight_ = DesignBounds().bottom - DesignBounds().top;
    }
    auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, designWidth_);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, designHeight_);
    return;
  }
  TXmForm::WndProc(m);
}

void TFormConcat::Resize() {
  TXmForm::Resize();
  // The list box is anchored to all four sides, so its right edge and its middle move with the
  // form and the arrows have to follow.
  LayoutMoveButtons();
}

void TFormConcat::LayoutMoveButtons() {
  // A resize that arrives before the constructor has created the controls finds null pointers here
  // and does nothing.
  if (!ButtonMoveUp || !ListBoxFiles) return;
  // 5 pixels right of the list; up ends at the list's middle, down starts there.
  const int left = ListBoxFiles->Left() + ListBoxFiles->Width() + 5;
  // With the initial list (left 10, top 20, 320 by 144) left is 335 and the middle is 92, so the
  // up button covers 68 to 92 and the down button 92 to 116.
  const int middle = ListBoxFiles->Top() + ListBoxFiles->Height() / 2;
  ButtonMoveUp->SetBounds(left, middle - ButtonMoveUp->Height(), ButtonMoveUp->Width(), ButtonMoveUp->Height());
  ButtonMoveDown->SetBounds(left, middle, ButtonMoveDown->Width(), ButtonMoveDown->Height());
}

std::vector<String> TFormConcat::Files() {
  std::vector<String> files;
  for (int i = 0; i < ListBoxFiles->Items().Count(); ++i) files.push_back(ListBoxFiles->Items()[i]);
  return files;
}

// Appends at the end without looking for duplicates, so the same file can stand in the list more
// than once.
void TFormConcat::AddFiles(const std::vector<String>& files) {
  for (const String& f : files) ListBoxFiles->Items().Add(f);
}

void TFormConcat::DeleteSelected() {
  const int i = ListBoxFiles->ItemIndex();
  if (i < 0) return;
  ListBoxFiles->Items().Delete(i);
  const int count = ListBoxFiles->Items().Count();
  // With three files and the last one (index 2) deleted, two remain and min(2, 1) selects index 1.
  // An empty list gets -1, no selection.
  ListBoxFiles->SetItemIndex(count == 0 ? -1 : std::min(i, count - 1));
}

void TFormConcat::MoveSelected(int delta) {
  const int i = ListBoxFiles->ItemIndex();
  const int j = i + delta;
  // The test of i is needed besides those of j: with nothing selected i is -1, and moving down
  // gives j = 0, which looks valid.
  if (i < 0 || j < 0 || j >= ListBoxFiles->Items().Count()) return;
  ListBoxFiles->Items().Exchange(i, j);
  ListBoxFiles->SetItemIndex(j);
}

void TFormConcat::ButtonOKClick() {
  // The dialog closes only on success.
  SetModalResult(mrNone);
  TConcatJob job;
  job.OutputFileName = Trim(EditOutputFilename->GetText());
  job.Files = Files();
  // The job also carries the files of the documents open in the host, which ConcatenateFiles
  // cannot find out from the file system.
  job.OpenDocumentFiles = OpenDocumentFiles(Host());
  TWinToolFileSystem fs;
  // Called back with the output's name; only Yes counts as consent, and any other way of closing
  // the box refuses.
  auto confirm = [](const String& output) {
    return ShowMessageBox(Format(LoadStr(SConcatOverwrite), {output}), L"", MB_ICONWARNING | MB_YESNO) == IDYES;
  };
  if (ConcatenateFiles(fs, job, confirm)) SetModalResult(mrOk);
}

TFormConcat* FormConcatInstance() { return Instance<TFormConcat>(); }

bool ExecuteConcat(TToolsHost& host) {
  TFormConcat* f = Get<TFormConcat>(host);
  // The result is read before the form is freed. Freeing it is what makes the next call start with
  // a new form and an empty list.
  const bool ok = f->ShowModal() == mrOk;
  f->Free();
  return ok;
}
