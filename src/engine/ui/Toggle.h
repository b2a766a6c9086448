#pragma once
// A switch: a click flips isOn (unless it is in a group that must keep one on) and tells the
// value-changed listeners. Its graphic (the check mark) is shown while it is on.

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/core/Signal.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable {
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Signal<bool>& onValueChanged() { return onValueChanged_; }

  void SetGraphic(Handle<Graphic> checkMark);
  Handle<Graphic> graphic() const { return graphic_; }

  // Joins a group (nullptr leaves it); a group keeps at most one member on.
  void SetGroup(ToggleGroup* group);
  ToggleGroup* group() const;

  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void OnDestroy() override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  Signal<bool> onValueChanged_;
  Handle<Graphic> graphic_;
  Handle<ToggleGroup> group_;
};

}  // namespace engine
