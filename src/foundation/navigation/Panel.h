#pragma once
// The base of full-screen panels opened through the screen coordinator
// (ClientCoordinator::OpenPanel). Panels stack; a new one covers the others without hiding them.
// A panel's own closing work goes in its Close, which ends by calling this one.

#include "engine/core/Component.h"

class Panel : public engine::Component {
 public:
  // Takes this panel off the stack and releases it.
  virtual void Close();
};
