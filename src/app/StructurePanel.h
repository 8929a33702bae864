#pragma once
// The "Structure" panel: the active document parsed with a .ksy description
// and shown as a tree (Name, Offset, Size, Type, Value) whose rows are made
// when opened. A row's focus selects its bytes in the hex view; the caret
// moving selects the innermost field under it; a value is edited in place
// and written as one undo step; the fields of the opened rows may colour the
// hex view.
//
// The panel attaches to a document, asked for through ActiveDocument at each
// use: the main window calls DocumentChanged when the active document
// changes and while a closing document still lives, so the panel lets go of
// it (and of the coloured ranges of the editor showing it) first; the
// document's free notice also drops it and its chosen description. Bytes
// are read through the document's data as it is at each read; the caret,
// the selection and the colours are those of the control that shows it
// (ViewOf, asked at each use).
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/RecentLists.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"
#include "structure/KsyCatalog.h"
#include "structure/KsyFieldTree.h"
#include "tree/LazyTreesTypes.h"

class TDocument;
class TXmHexEdit;
class TLazyStringTree;
class TOpenDialog;

class TStructureView : public TPanel {
 public:
  // Placed on `parent` first: its controls need the parent's window.
  TStructureView(TComponent* owner, TWinControl* parent);
  ~TStructureView() override;

  // The active document (null without one) and its file name.
  std::function<TDocument*()> ActiveDocument;
  // The hex edit control of the window that shows a document (null when
  // no window does).
  std::function<TXmHexEdit*(TDocument*)> ViewOf;
  std::function<String()> ActiveFileName;
  // Where descriptions are looked for, in order (made into the list on first use).
  std::vector<String> FormatFolders;
  // Whether the panel is shown: hidden, it parses nothing.
  std::function<bool()> IsShown;
  // Description files picked by hand, newest first: offered in the list
  // after the folders' descriptions, a file that is gone taken out with a
  // notice. The main window's settings own it and outlive the panel.
  TTextHistory* RecentDescriptions = nullptr;

  // The active document changed or is closing (its window still lives).
  void DocumentChanged();
  // The document's bytes changed: parsed again shortly.
  void DocumentEdited();
  // The caret moved: the innermost field under it is selected.
  void CaretMoved();
  // Parses the active document again now, keeping the opened rows.
  void Reparse();
  // Chooses entry `index` of the list for the active document.
  void ChooseDescription(int index);
  // Chooses a description file picked by hand (the open dialog's choice)
  // and puts it at the head of the recent list.
  void ChooseDescriptionFile(const String& fileName);
  // Turns the coloured ranges of the opened rows on or off.
  void SetColours(bool on);

  const TKsyCatalog& Catalog();
  String ErrorShown() const;
  // How many open documents have a description chosen.
  size_t DocumentsWithAChoice() const { return chosen_.size(); }

  TPanel* TopBar = nullptr;
  TComboBox* DescriptionBox = nullptr;
  TButton* BrowseButton = nullptr;
  TCheckBox* ColoursCheckBox = nullptr;
  TEdit* ErrorText = nullptr;
  TLazyStringTree* Tree = nullptr;
  TTimer* ReparseTimer = nullptr;

 private:
  struct TNodeRow {
    TKsyRow Row;
    std::vector<std::unique_ptr<TNodeRow>> Children;
    bool ChildrenMade = false;
    bool TextsMade = false;
    bool TextsHexFirst = false;
    TKsyRowTexts Texts;
  };
  class TDocumentSource;

  TDocument* doc_ = nullptr;
  std::unique_ptr<TKsyCatalog> catalog_;
  std::unique_ptr<TKsyLoader> loader_;
  const TKsyDescription* description_ = nullptr;
  std::unique_ptr<TKsyInterpreter> interp_;
  std::unique_ptr<TKsyFieldTree> model_;
  TNodeRow root_;
  // The description chosen for each open document (by hand or by match),
  // and the token of the free notice that takes the entry out.
  struct TChoice {
    int Index = -1;
    int FreeToken = 0;
  };
  std::map<TDocument*, TChoice> chosen_;
  int current_ = -1;
  String loadError_;
  size_t errorsSeen_ = 0;  // the model's ErrorsMet when the rows last took them in
  // Shown above the error until a description is chosen: the recent
  // descriptions taken off the list.
  String notice_;
  // The selection the panel made last: the caret notice it causes is its own.
  int64_t ownSelStart_ = -1, ownSelLength_ = -1;
  bool following_ = false;
  bool selecting_ = false;
  bool colours_ = false;
  bool stale_ = false;
  TOpenDialog* openDialog_ = nullptr;

  void MakeControls();
  // MakeControls' steps: the bar above the tree, the tree and its columns,
  // the tree's events.
  void MakeTopBar();
  void MakeTree();
  void WireTreeEvents();
  void LayoutTopBar();
  void BuildCatalog();
  void AddRecentDescriptions();
  void DropRecentDescription(const String& fileName);
  void FillDescriptionBox();
  void Browse();
  void Load();
  void ShowError();
  // After an error the rows have not seen, every row's texts are made again:
  // the error marks the structs holding it failed, rows shown before it too.
  void RetextAfterNewErrors();
  TNodeRow* RowOf(PLazyNode node);
  void MakeChildren(TNodeRow& row);
  const TKsyRowTexts& Texts(TNodeRow& row);
  bool HexFirst() const;
  void FocusChanged(PLazyNode node);
  void LoadMore(PLazyNode moreNode);
  void WriteValue(PLazyNode node, const String& text);
  void UpdateColours();
  void ClearColours(TXmHexEdit* edit);
  // The editor showing the attached document (null without one).
  TXmHexEdit* Edit() const;
  void Choose(TDocument* doc, int index);
  // The document's free notice: nothing of it is kept.
  void DocumentFreed(TDocument* doc);
  // Keys of the opened rows and of the focused one, and their restoring.
  void SaveExpansion(std::vector<std::string>& opened, std::string& focused);
  void RestoreExpansion(const std::vector<std::string>& opened, const std::string& focused);
  PLazyNode NodeOfKey(const std::string& key);
};
