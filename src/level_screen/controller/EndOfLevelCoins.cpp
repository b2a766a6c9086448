/*
 * Works out base coin amounts for streak, score and stars, and pays one amount through the event
 * bus. Pay reads the balance before and after its request, so the caller's total grows by the
 * coins really added, not by the base amount.
 */
#include "level_screen/controller/EndOfLevelCoins.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"

#include <algorithm>

double EndOfLevelCoins::Streak(int streak, bool raisedByThisWin, const std::vector<Ulvren::BundleReward>& rewards) {
  if (!raisedByThisWin || streak <= 0 || streak % 3 != 0) return 0;
  const size_t entry = streak == 3 ? 0 : (streak == 6 ? 1 : 2);
  if (entry >= rewards.size()) {
    engine::Log::Error("the win-streak rewards hold {} entries; at least three are needed", rewards.size());
    return 0;
  }
  return rewards[entry].amount;
}

double EndOfLevelCoins::Score(int score, bool firstCompletion) {
  if (!firstCompletion || score <= 0) return 0;
  // For example, 3000 points give 20 × 0.01 = 0.2 base coins.
  return static_cast<double>(score) / 150.0 * 0.01;
}

double EndOfLevelCoins::Stars(int storedStars, int stars) {
  static constexpr double kPerStar[] = {0.2, 0.3, 0.5};
  double sum = 0;
  // With 1 star stored and 3 reached, i takes 1 and 2 and the sum is 0.3 + 0.5 = 0.8; a result no
  // better than the stored one gives 0.
  for (int i = std::max(storedStars, 0); i + 1 <= stars && i < 3; ++i) sum += kPerStar[i];
  return sum;
}

bool EndOfLevelCoins::Pay(double base, int& paid) {
  if (base <= 0) return true;
  // Less than one coin at the modifier is nothing to pay, not a refusal.
  if (const GameSceneManager* scenes = GameSceneManager::Instance(); scenes != nullptr && base * scenes->gameData.coinModifier + 1e-6 < 1.0)
    return true;
  const int before = EventBroker::CallGetModifiedCoinRequest();
  if (!EventBroker::CallAddCoinRequest(base).success) return false;
  paid += EventBroker::CallGetModifiedCoinRequest() - before;
  return true;
}
