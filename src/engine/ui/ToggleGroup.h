#pragma once
// Toggles that act as one choice: turning one on turns the others off. Unless allowSwitchOff is
// set, clicking the one that is on leaves it on.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

  // The members that are on (at most one unless set from code around the group).
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
  void SetAllTogglesOff();

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  void NotifyOn(Toggle& t);

  std::vector<Handle<Toggle>> toggles_;
  bool allowSwitchOff_ = false;
};

}  // namespace engine
