/*
 * Keeps this object's id in the level's pause list from enable to disable. Disabling removes a
 * single entry, so other panels' ids stay, and a missing id is tolerated.
 */
#include "level_screen/special_cars/BuySpecialCarPanel.h"

#include "puzzle/states/LevelStateManager.h"

#include "engine/core/Object.h"

#include <algorithm>

void BuySpecialCarPanel::OnEnable() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->pauseList.push_back(gameObject().GetInstanceID());
}

void BuySpecialCarPanel::OnDisable() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  auto& list = level->pauseList;
  if (auto it = std::find(list.begin(), list.end(), gameObject().GetInstanceID()); it != list.end()) list.erase(it);
}
