/*
 * Trades coins for moves: the payment is asked for first, and its answer decides whether the level
 * is touched.
 */
#include "level_screen/hooks/AlternativeBTNs.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

bool AlternativeBTNs::Get5Moves() {
  const Ulvren::CurrencyRespone paid = EventBroker::CallSubtractCoinRequest(static_cast<float>(kPrice));
  if (!paid.success) {
    engine::Log::Info("five more moves not bought: {}", paid.report.value_or("the coins were not taken"));
    return false;
  }
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return false;
  // The limit is raised before the state change, so input resumes with moves in hand: 0 left
  // becomes 5.
  level->carLimit += kMoves;
  level->GoToState(&level->waitForInputState, nullptr);
  EventBroker::CallSetNextCarMoveNumber(std::to_string(level->carLimit));
  return true;
}
