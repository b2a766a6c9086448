#pragma once
// The base of popups opened through the screen coordinator (ClientCoordinator::OpenPopup). Popups
// wait in one queue and show one at a time. A popup's own closing work goes in its Close, which
// ends by calling this one.

#include "engine/core/Component.h"

class Popup : public engine::Component {
 public:
  // Closes the front popup and shows the next one.
  virtual void Close();
};
