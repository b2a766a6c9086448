/*
 * Does its counting in OnDestroy, so the credit does not depend on which path removed the object,
 * the clip event or another caller. The first objective kind takes precedence: when both are Ice,
 * only the first counter grows.
 */
#include "puzzle/objectives/ObjectiveDestruction.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

using Objective = Ulvren::LevelData::Objective;

void ObjectiveDestruction::Awake() {
  RegisterAnimationEvent("DestroyObjective",
                         [this](const engine::AnimationEvent& event) { DestroyObjective(event.floatParameter); });
}

void ObjectiveDestruction::DestroyObjective(float time) {
  engine::Object* self = &gameObject();
  // A zero or negative delay destroys the object at once instead of scheduling a call.
  if (time <= 0) {
    engine().Destroy(self);
    return;
  }
  Invoke("DestroyObjective", time, [this] { engine().Destroy(&gameObject()); });
}

void ObjectiveDestruction::OnDestroy() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  if (level->currentLevelObjective == Objective::Ice)
    ++level->numberOfCompletedObjectives;
  else if (level->currentLevelSecondObjective == Objective::Ice)
    ++level->numberOfCompletedSecondObjectives;
  EventBroker::CallShowScoreNumberAtLocation(objectiveScore, transform().position(), engine::Color::white());
  EventBroker::CallPlayObjectiveGroup();
  EventBroker::CallPlaySound("POINTS-SPECIAL");
}
