/*
 * Collapses its panels when enabled and grows them back one after another; CloseButton shrinks one
 * element and then hides another. Both run as routines that pace the tweens with waits.
 */
#include "level_screen/animation/PanelAnimation.h"

#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

void PanelAnimation::OnEnable() {
  for (const engine::ObjectHandle& panel : Panels)
    if (engine::Object* p = panel.Get()) p->transform().SetLocalScale({0, 0, 0});
  StartRoutine([this] { return Open(); });
}

engine::Routine PanelAnimation::Open() {
  // Copies, so that changing the lists during a wait does not disturb the loops.
  const auto panels = Panels;
  const auto durations = times;
  for (const engine::ObjectHandle& panel : panels)
    for (float d : durations) {
      if (engine::Object* p = panel.Get())
        engine::Tweens::Scale(*p, engine::Vec3::one(), d).SetEase(engine::Ease::OutQuart);
      // Three panels with one duration start at 0, 0.1 and 0.2 seconds, whatever that duration is.
      co_await engine::WaitForSeconds(0.1);
    }
}

void PanelAnimation::CloseButton() { StartRoutine([this] { return Close(); }); }

engine::Routine PanelAnimation::Close() {
  // Element 1 shrinks and element 0 is hidden. Without the first there is an error in the log, but
  // the wait and the hiding still happen.
  engine::Object* shrinking = PanelsForClose.size() > 1 ? PanelsForClose[1].Get() : nullptr;
  if (shrinking != nullptr)
    engine::Tweens::Scale(*shrinking, engine::Vec3{0, 0, 0}, CloseAnimationTime).SetEase(engine::Ease::OutQuint);
  else
    engine::Log::Error("{}: no element to shrink while closing", name());
  const engine::ObjectHandle hidden = PanelsForClose.empty() ? engine::ObjectHandle{} : PanelsForClose[0];
  co_await engine::WaitForSeconds(CloseAnimationTime);
  // The handle is resolved only now, since the object may have been destroyed during the wait.
  if (engine::Object* o = hidden.Get()) o->SetActive(false);
}
