#pragma once
// In-place editing of a cell. The tree knows only an abstract edit link; the
// string tree's own link drives a single- or multi-line edit control that
// grows with its text and hands the new text to the application. The
// control never frees itself inside one of its own handlers: it posts
// itself a release message, so a link dropped mid-message stays valid.
#include <windows.h>

#include <memory>

#include "gui/StdCtrls.h"
#include "tree/LazyTreesWindow.h"

// The editor of one cell, shared by the tree (while it edits) and by the
// editor control (while it handles messages).
class ILTEditLink {
 public:
  virtual ~ILTEditLink() = default;
  // Show the editor and give it the focus; false aborts the edit.
  virtual bool BeginEdit() = 0;
  // Hide the editor without applying; false refuses.
  virtual bool CancelEdit() = 0;
  // Apply the edited value and hide the editor; false refuses.
  virtual bool EndEdit() = 0;
  // Set the editor up for the cell; false aborts the edit.
  virtual bool PrepareEdit(TBaseLazyTree* Tree, PLazyNode Node, TColumnIndex Column) = 0;
  // The editor's bounds in tree client coordinates.
  virtual RECT GetBounds() = 0;
  virtual void ProcessMessage(TMessage& Message) = 0;
  virtual void SetBounds(RECT R) = 0;
};
using PLTEditLink = std::shared_ptr<ILTEditLink>;

class TStringEditLink;

// The string link's edit control. It keeps its link alive while it lives
// (the tree may drop the link from inside one of the control's handlers).
class TLTEdit : public TCustomEdit {
 public:
  explicit TLTEdit(const std::shared_ptr<TStringEditLink>& Link);
  ~TLTEdit() override;
  bool AutoSelect = true;
  // Follows the text while it is typed (single-line nodes only).
  virtual void AutoAdjustSize();
  // Frees the control after the message being handled (posted).
  virtual void Release();
  // Cuts the links back to the link (the edit has ended).
  void CutLinks();
  TStringEditLink* Link() const { return link_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TStringEditLink;
  std::shared_ptr<TStringEditLink> refLink_;
  TStringEditLink* link_ = nullptr;
  // The link whose control this is, until that link goes (also after the
  // edit ended): a control freed with the tree must tell it.
  TStringEditLink* owner_ = nullptr;
};

class TStringEditLink : public ILTEditLink, public std::enable_shared_from_this<TStringEditLink> {
 public:
  TStringEditLink() = default;
  ~TStringEditLink() override;
  static std::shared_ptr<TStringEditLink> Create();

  bool BeginEdit() override;
  bool CancelEdit() override;
  bool EndEdit() override;
  bool PrepareEdit(TBaseLazyTree* Tree, PLazyNode Node, TColumnIndex Column) override;
  RECT GetBounds() override;
  void ProcessMessage(TMessage& Message) override;
  void SetBounds(RECT R) override;

  PLazyNode Node() const { return node_; }
  TColumnIndex Column() const { return column_; }
  TLTEdit* Edit() const { return edit_; }
  // Frees the previous editor control first.
  void SetEdit(TLTEdit* Value);
  TCustomLazyStringTree* Tree() const { return tree_; }
  TAlignment Alignment() const { return alignment_; }
  bool Stopping() const { return stopping_; }
  bool Multiline() const;

 private:
  friend class TLTEdit;
  void CreateEditControl();
  TLTEdit* edit_ = nullptr;
  TCustomLazyStringTree* tree_ = nullptr;
  PLazyNode node_ = nullptr;
  TColumnIndex column_ = ColumnNone;
  TAlignment alignment_ = taLeftJustify;
  RECT textBounds_{};
  bool stopping_ = false;
};
