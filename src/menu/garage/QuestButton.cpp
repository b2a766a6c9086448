/*
 * Passes a tap on to the garage manager and gives the button's own canvas the garage camera when
 * it starts.
 */
#include "menu/garage/QuestButton.h"

#include "menu/garage/GarageManager.h"

void QuestButton::Start() {
  GarageManager* garage = GarageManager::Instance();
  if (engine::Canvas* c = canvas.Get(); c != nullptr && garage != nullptr) c->SetWorldCamera(garage->garageCamera);
}

void QuestButton::OpenQuestPanel() {
  if (GarageManager* garage = GarageManager::Instance()) garage->OpenQuestPanel();
}
