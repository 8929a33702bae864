// The tree stream in files: a file read whole into the tree, and the tree
// written to a file. The stream format itself is the model's.
#include "rtl/WinClasses.h"
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::LoadFromFile(const String& fileName) {
  // Nobody writes the file while it is read; it closes on every way out.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  core_->LoadFromStream(&stream);
}

void TBaseLazyTree::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  core_->SaveToStream(&stream, nullptr);
}
