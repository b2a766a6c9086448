#include "level_screen/controller/EndOfLevelCoins.h"

#include "foundation/events/EventBroker.h"
#include "online/AnalyticsEventManager.h"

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
  return static_cast<double>(score) / 150.0 * 0.01;
}

double EndOfLevelCoins::Stars(int storedStars, int stars) {
  static constexpr double kPerStar[] = {0.2, 0.3, 0.5};
  double sum = 0;
  for (int i = std::max(storedStars, 0); i + 1 <= stars && i < 3; ++i) sum += kPerStar[i];
  return sum;
}

void EndOfLevelCoins::Pay(double base, const char* item, bool reportNothing) {
  if (base > 0) EventBroker::CallAddCoinRequest(base);
  if (base <= 0 && !reportNothing) return;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, AnalyticsEventManager::ResourceType::coin, static_cast<float>(base), item);
}
