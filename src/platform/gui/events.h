#pragma once
// Raising the events of a window's template. Inside the runtime only; UI thread.

#include "platform/callbacks/exception_barrier.h"
#include "platform/gui/runtime.h"

namespace platform::gui_internal {

// Runs the handler of an event, when there is one. It runs from a copy, since a handler
// may destroy the record that holds it. A handler that throws ends there: the exception
// is reported and the runtime carries on, as after any other event.
inline void raise_event(const EventHandler& handler) {
  ran_without_exception([&handler] {
    if (!handler) return;
    const EventHandler copy = handler;
    copy();
  });
}

}  // namespace platform::gui_internal
