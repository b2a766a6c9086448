/*
 * Plays the pickup's way to the wheel button as a chain of tweens: a small swell, then a flight
 * and a grow-and-shrink side by side. The end of the flight calls Arrived, which opens the wheel
 * and destroys the pickup.
 */
#include "menu/unlockables/DailySpinUnlockable.h"

#include "menu/MenuLinks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

void DailySpinUnlockable::Awake() {
  if (DailySpinUnlockable* live = instance(); live != nullptr && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void DailySpinUnlockable::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void DailySpinUnlockable::GetCollected() {
  // A second request during the flight would start a second set of tweens and a second arrival.
  if (collected_) return;
  collected_ = true;
  engine::Object& pickup = gameObject();
  if (engine::Object* parent = pickup.parent(); parent != nullptr && parent->parent() != nullptr)
    pickup.transform().SetParent(&parent->parent()->transform());
  engine::Handle<DailySpinUnlockable> self = engine::MakeHandle(this);
  engine::Tweens::Scale(pickup, 1.1f, animationTime / 7).OnComplete([self] {
    DailySpinUnlockable* me = self.Get();
    if (me == nullptr) return;
    engine::Object& o = me->gameObject();
    // With an animationTime of 1.4 the swell takes 0.2, then growing and shrinking take 0.7 each,
    // together as long as the flight.
    const float half = me->animationTime * 0.5f;
    engine::Tweens::Scale(o, 2.0f, half).OnComplete([self, half] {
      if (DailySpinUnlockable* m = self.Get()) engine::Tweens::Scale(m->gameObject(), 0.8f, half);
    });
    const engine::Object* goal = me->target.Get();
    // Without a target the pickup stays put, but the move still runs so that Arrived is called.
    const engine::Vec3 end = goal != nullptr ? goal->transform().position() : o.transform().position();
    engine::Tweens::Move(o, end, me->animationTime).OnComplete([self] {
      if (DailySpinUnlockable* m = self.Get()) m->Arrived();
    });
  });
}

void DailySpinUnlockable::Arrived() {
  if (engine::Object* button = buttonDialySpin.Get()) button->SetActive(true);
  if (engine::Object* panel = DialySpinPanel.Get()) panel->SetActive(true);
  if (MenuLinks::Get().showDailySpin) MenuLinks::Get().showDailySpin();
  else engine::Log::Info("daily wheel pickup: the wheel is not there");
  // The shrinking may still be running when the flight ends.
  engine::Tweens::KillTweensOf(gameObject());
  engine().Destroy(&gameObject());
}
