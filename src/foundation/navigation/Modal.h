#pragma once
// The base of modals opened through the screen coordinator (ClientCoordinator::OpenModal). Modals
// wait in a queue of their own and show one at a time. A modal's own closing work goes in its
// Close, which ends by calling this one.

#include "engine/core/Component.h"

class Modal : public engine::Component {
 public:
  // Closes the front modal and shows the next one.
  virtual void Close();
};
