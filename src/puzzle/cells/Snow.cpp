/*
 * Melts a piece of snow when the destroy event names it: score and sound first, then an effect
 * entry that lasts while the "End" clip plays. The clip's event closes the entry through
 * RemoveFromVFX; a missing clip or a destroyed object closes it there as well. Two flags keep this
 * to one run: listening_ for the event subscription and melting_ for the open entry.
 */
#include "puzzle/cells/Snow.h"

#include "puzzle/cells/FlatObjectSlot.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <exception>
#include <stdexcept>

void Snow::Awake() {
  BaseFlatObject::Awake();
  if (!animator.IsValid()) animator = engine::MakeHandle(GetComponent<engine::Animator>());
  engine::AnimationEventReceiver* hooks = GetComponent<engine::AnimationEventReceiver>();
  // A receiver already on the object is reused, and one is added only when there is none.
  if (hooks == nullptr) hooks = &gameObject().AddComponent<engine::AnimationEventReceiver>();
  hooks->RegisterAnimationEvent("RemoveFromVFX",
                                [this](const engine::AnimationEvent& event) { RemoveFromVFX(event.stringParameter); });
  EventBroker::OnDestroSnow.Subscribe(this, &Snow::DestroySnow);
  listening_ = true;
}

void Snow::Start() { EventBroker::CallPlaySound("Snow-Create"); }

void Snow::DestroySnow(int instanceID) {
  if (!listening_ || instanceID != gameObject().GetInstanceID()) return;
  // Cleared before the calls below, so a repeated raise for this snow that arrives while they run
  // is turned away.
  listening_ = false;
  EventBroker::OnDestroSnow.Unsubscribe(this, &Snow::DestroySnow);
  try {
    EventBroker::CallPlaySound("POINTS-SPECIAL");
    EventBroker::CallPlayObjectiveGroup();
    EventBroker::CallShowScoreNumberAtLocation(kMeltScore, transform().position(), engine::Color::white());
    if (LevelStateManager* level = LevelStateManager::Instance()) {
      level->OnEffectStart(kEffect);
      // Set only when an entry was really opened; without a level there is nothing to end later.
      melting_ = true;
    }
    engine::Animator* clip = animator.Get();
    if (clip == nullptr || !clip->Play("End")) throw std::runtime_error("the snow has no \"End\" animation");
  } catch (const std::exception& error) {
    engine::Log::Info("snow");
    engine::Log::Warning("snow at {},{}: {}", positionInArray.x, positionInArray.y, error.what());
    // Without its clip the snow ends its effect and goes at once, so the turn is not held.
    RemoveFromVFX(kEffect);
    engine().Destroy(&gameObject());
  }
}

void Snow::RemoveFromVFX(const std::string& vfxName) {
  if (vfxName == kEffect) {
    // Each snow ends its own entry once. With two snows melting, the first one's clip removes one
    // entry and clears melting_; its OnDestroy then stops here and the second snow's entry stays.
    // Other effect names pass straight through.
    if (!melting_) return;
    melting_ = false;
  }
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(vfxName);
}

void Snow::OnDestroy() {
  BaseFlatObject::OnDestroy();
  if (listening_) EventBroker::OnDestroSnow.Unsubscribe(this, &Snow::DestroySnow);
  listening_ = false;
  RemoveFromVFX(kEffect);
  FlatObjectSlot::Clear(*this);
}
