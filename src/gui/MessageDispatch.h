#pragma once
// The object dispatch of library messages: a message record delivered to any
// object, not only to windows. Controls take it through their window
// procedure (so hooks on WindowProc see it too); other objects that want
// messages (themes, notification hubs, components) implement TMessageHandler.
// The record is shared: a receiver may change WParam and Result for the sender.
#include "gui/Controls.h"

class TMessageHandler {
 public:
  virtual ~TMessageHandler() = default;
  virtual void Dispatch(TMessage& message) = 0;
};

// Delivers Message to Target; an object that takes no messages ignores it.
void DispatchTo(TObject* target, TMessage& message);
