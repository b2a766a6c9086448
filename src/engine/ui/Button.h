#pragma once
// A button: a touch that goes down and comes up on it clicks it, running the click callbacks in
// the order they were added. No click when it is not interactable (its own flag or a canvas
// group), when the touch comes up outside it, or when the touch became a drag of a scroll view.

#include "engine/ui/Selectable.h"
#include "engine/core/Signal.h"

namespace engine {

class Button : public Selectable {
 public:
  Signal<>& onClick() { return onClick_; }
  // Clicks it from code, as a tap would (nothing when not interactable). True when it clicked.
  bool Click();

  void OnPointerClick(const PointerEvent& e) override;

 private:
  Signal<> onClick_;
};

}  // namespace engine
