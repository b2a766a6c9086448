/*
 * Keeps one choice among its toggles by turning the others off when one reports itself on.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::Register(Toggle& t) {
  // Removing it first keeps a toggle listed once; the same sweep drops dead handles.
  Unregister(t);
  toggles_.push_back(MakeHandle(&t));
}

void ToggleGroup::Unregister(Toggle& t) {
  std::erase_if(toggles_, [&](const Handle<Toggle>& h) { return !h.IsValid() || h.Get() == &t; });
}

void ToggleGroup::NotifyOn(Toggle& on) {
  // Works on a copy, since a listener of SetIsOn may join or leave the group and change toggles_
  // mid-loop.
  auto members = toggles_;
  for (auto& h : members)
    if (Toggle* t = h.Get(); t && t != &on && t->isOn()) t->SetIsOn(false);
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& h : toggles_)
    if (Toggle* t = h.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  auto members = toggles_;
  for (auto& h : members)
    if (Toggle* t = h.Get()) t->SetIsOn(false);
}

}  // namespace engine
