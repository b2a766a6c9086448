/*
 * Keeps an on/off state whose setters and clicks all pass through Set, which updates the check
 * mark, the group and then the listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // An unchanged value tells nobody, so listeners hear only real changes.
  if (isOn_ == on) return;
  isOn_ = on;
  ShowGraphic();
  // isOn_ is already true here, so listeners of the members being turned off find this one on.
  if (on)
    if (ToggleGroup* g = group_.Get()) g->NotifyOn(*this);
  if (notify) onValueChanged_(on);
}

void Toggle::SetGraphic(Handle<Graphic> checkMark) {
  graphic_ = std::move(checkMark);
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
  group_ = MakeHandle(group);
  if (group) {
    group->Register(*this);
    // A toggle that joins while on takes over: other members that are on turn off.
    if (isOn_) group->NotifyOn(*this);
  }
}

ToggleGroup* Toggle::group() const { return group_.Get(); }

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(*this);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  ToggleGroup* g = group_.Get();
  if (isOn_ && g && !g->allowSwitchOff()) return;
  SetIsOn(!isOn_);
}

}  // namespace engine
