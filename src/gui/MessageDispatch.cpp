/*
 * Hands a message to a control's WindowProc, or its WndProc if that is unset, or to a
 * TMessageHandler.
 */
#include "gui/MessageDispatch.h"

void DispatchTo(TObject* target, TMessage& message) {
  if (auto* control = dynamic_cast<TControl*>(target)) {
    if (control->WindowProc)
      control->WindowProc(message);
    else
      control->WndProc(message);
  } else if (auto* handler = dynamic_cast<TMessageHandler*>(target)) {
    handler->Dispatch(message);
  }
}
