#pragma once
// A string tree filling a shown 500 x 400 form, for the window tests that
// send it real messages or paint it into memory bitmaps; and a filer over
// names, as a form reader would hand the tree its form data.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "rtl/WinClasses.h"
#include "tree/LazyTreesWindow.h"

class TreeOnForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType t, String& s) {
      if (t == ttNormal || !normalTextOnly_) s = text_ ? text_(n, c) : RowText(n, c);
    };
    BeforeShow();
    form_->Show();
    guitest::Settle();
  }
  void TearDown() override {
    guitest::SetModifiers(0);
    delete form_;
  }
  // What a row shows when the test sets no text of its own.
  virtual String RowText(PLazyNode n, TColumnIndex c) {
    return L"Row " + std::to_wstring(n->Index) + L"/" + std::to_wstring(c);
  }
  virtual void BeforeShow() {}

  HWND W() { return tree_->Handle(); }
  TLazyTreeCore& Core() { return tree_->Tree(); }
  int Row() { return static_cast<int>(Core().DefaultNodeHeight()); }
  int RowY(int row) { return row * Row() + Row() / 2; }
  void AddColumns(std::initializer_list<int> widths) {
    for (int w : widths) tree_->Header().Columns().Add().SetWidth(w);
  }
  bool Invalidated() {
    RECT r;
    return GetUpdateRect(W(), &r, FALSE) != 0;
  }

  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
  std::function<String(PLazyNode, TColumnIndex)> text_;
  bool normalTextOnly_ = false;
};

// Set properties are read from name lists; strings and binary data go to
// and come from the maps.
class TNameFiler : public TLTFiler {
 public:
  std::map<String, std::vector<String>> Sets;
  std::map<String, String> Strings;
  std::map<String, bool> Stored;
  std::map<String, TMemoryStream*> Binary;
  bool Writing = false;
  void DefineSetProperty(const String& name, const std::function<void(const std::vector<String>&)>& read) override {
    Stored[name] = false;
    if (!Writing && Sets.count(name)) read(Sets[name]);
  }
  void DefineStringProperty(const String& name, const std::function<void(const String&)>& read,
                            const std::function<String()>& write, bool stored) override {
    Stored[name] = stored;
    if (Writing && stored) Strings[name] = write();
    else if (!Writing && Strings.count(name)) read(Strings[name]);
  }
  void DefineBinaryProperty(const String& name, const std::function<void(TStream*)>& read,
                            const std::function<void(TStream*)>& write, bool stored) override {
    Stored[name] = stored;
    auto it = Binary.find(name);
    if (it == Binary.end()) return;
    it->second->SetPosition(0);
    if (Writing) write(it->second);
    else read(it->second);
  }
};
