#pragma once
// The size rule of the edit item, portable: the box's width plus, in menus,
// a caption label; at least seven pixels more than the text height.
struct TEditItemSizeInput {
  int TextHeight = 0;
  int EditWidth = 64;
  bool ToolbarStyle = false;
  // The caption's width without "&" markers; only counted when HasCaption.
  bool HasCaption = false;
  int CaptionWidth = 0;
};

void EditItemSize(const TEditItemSizeInput& in, int& width, int& height);
