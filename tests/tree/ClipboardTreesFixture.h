#pragma once
// Two trees of the test's class side by side on a shown form, OLE ready and
// the clipboard emptied afterwards: the fixture of the tests that copy and
// paste between trees. Fill() gives them their nodes before the form shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"

template <class TTree>
class TClipboardTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 500, 300);
    a_ = new TTree(form_);
    a_->SetParent(form_);
    a_->SetBounds(0, 0, 240, 280);
    b_ = new TTree(form_);
    b_->SetParent(form_);
    b_->SetBounds(250, 0, 240, 280);
    Fill();
    form_->Show();
    guitest::Settle();
  }
  void TearDown() override {
    OleSetClipboard(nullptr);
    delete form_;
    OleUninitialize();
  }
  virtual void Fill() = 0;

  TForm* form_ = nullptr;
  TTree *a_ = nullptr, *b_ = nullptr;
};
