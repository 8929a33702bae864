/*
 * Adds an event to the rich edit, raised with the link's text when the left button goes down on
 * it; an unset event is skipped.
 */
#pragma once
// A rich edit that reports clicks on links.
#include "gui/ComCtrls.h"

using TURLClickEvent = std::function<void(TObject*, const String& url)>;

class TXmRichEdit : public TRichEdit {
 public:
  explicit TXmRichEdit(TComponent* owner) : TRichEdit(owner) {}
  bool AutoDetectURLs() const { return FAutoDetectURLs; }
  void SetAutoDetectURLs(bool v);
  TURLClickEvent OnURLClick;

 protected:
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;

 private:
  bool FAutoDetectURLs = false;
};
