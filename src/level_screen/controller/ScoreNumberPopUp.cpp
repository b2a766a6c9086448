/*
 * Shows a number sent over the bus, listening from Awake until OnDestroy.
 */
#include "level_screen/controller/ScoreNumberPopUp.h"

#include "foundation/events/EventBroker.h"

#include <string>

void ScoreNumberPopUp::Awake() { EventBroker::SetScorePopUpValues.Subscribe(this, &ScoreNumberPopUp::Setup); }

void ScoreNumberPopUp::OnDestroy() { EventBroker::SetScorePopUpValues.Unsubscribe(this, &ScoreNumberPopUp::Setup); }

void ScoreNumberPopUp::Setup(int instanceID, int number, engine::Color color) {
  // The bus calls each subscribed popup, so without this check they would all show the same
  // number.
  if (instanceID != gameObject().GetInstanceID()) return;
  engine::Text* label = text.Get();
  if (label == nullptr) return;
  label->SetColor(color);
  label->SetText(std::to_string(number));
}
