#pragma once
// The "Checksum" page of the main window's "Results" panel: the document
// the checksums run over, the results of the checksum dialog's generators
// with an image telling whether each matches the expected value, and the
// page's commands (refresh, copy, copy with details, delete). The main
// window places it on its tab sheet and binds its actions to the commands.
#include <vector>

#include "gui/ComCtrls.h"
#include "gui/ExtCtrls.h"
#include "tools/XmChecksumResults.h"

class TChecksumPanel : public TPanel {
 public:
  // Placed on its parent before its controls are made (the combo box needs
  // a window to live in).
  TChecksumPanel(TComponent* owner, TWinControl* parent);

  TComboBox* ComboBoxHexViewList = nullptr;
  TButton* ButtonRefreshChecksums = nullptr;
  TListView* ListViewChecksums = nullptr;
  TLabel* LabelExpectedChecksumResult = nullptr;
  TEdit* EditExpectedChecksumResult = nullptr;
  // Image 0: the result matches; image 1: it differs.
  TImageList* ChecksumsImageList = nullptr;

  // "Checksums...": the checksum dialog; on OK the document list is filled,
  // the active document chosen and the checksums run. True on OK (the main
  // window then shows the panel with this page).
  bool AnalyseChecksum();
  // Runs the dialog's chosen generators over the chosen document and lists
  // them; a cancelled run lists nothing.
  void Refresh();
  // The results of the selected rows on the clipboard.
  void CopySelected();
  void CopySelectedWithDetails();
  // Removes the selected rows and deselects their algorithms in the dialog.
  void DeleteSelected();
  bool HasSelectedRows();
  // The document the main window closes: its choice and the list go.
  void DocumentClosed(TDocument* doc);
  // The page's layout after a resize (distances scaled to the screen).
  void LayoutPage();

  const std::vector<TChecksumRow>& Rows() const { return rows_; }

 protected:
  void Resize() override;

 private:
  std::vector<TChecksumRow> SelectedRows();
  void ShowRows();
  int Scaled(int pixels);
  std::vector<TChecksumRow> rows_;
  bool compareShown_ = false;
};

// The two images of the list: a green tick and a red cross (16 × 16).
void AddChecksumMatchImages(TImageList* images);
