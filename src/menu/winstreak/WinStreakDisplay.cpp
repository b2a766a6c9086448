/*
 * Turns a streak number into the texts, slider range and lit steps that the win-streak screens
 * show, and keeps their countdown running across windows. The functions hold no state: the streak
 * comes from the caller or the manager, rewards from the scene's game data. StreakAtStake is the
 * one test behind EndStreakIfAtStake.
 */
#include "menu/winstreak/WinStreakDisplay.h"

#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/ui/TextFormat.h"
#include "engine/core/Log.h"
#include "engine/time/Clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

std::string WinStreakDisplay::RewardText(const std::vector<Ulvren::BundleReward>& rewards, int index, int coinModifier) {
  if (rewards.empty()) return "0";
  // An index past the end takes the last entry, so streaks beyond the list keep showing its last
  // reward.
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(rewards.size()) - 1));
  const double coins = static_cast<double>(rewards[at].amount) * coinModifier;
  return fmt::format("{}", std::round(coins * 1000.0) / 1000.0);
}

std::string WinStreakDisplay::CountdownText(double secondsLeft) {
  return engine::TextFormat::Countdown(static_cast<std::int64_t>(secondsLeft), engine::CountdownParts::DaysHoursMinutesSeconds);
}

void WinStreakDisplay::FillThreeStep(int streak, const engine::Handle<engine::Text>& reward, const engine::Handle<engine::Slider>& slider,
                                     std::vector<WinStreakProgressData>& sections) {
  // Streaks 4 to 6 give g = 1 and the steps 4, 5 and 6. Streak 0 gives -1 / 3, which truncates to
  // 0, so it shows the first group.
  const int g = Group(streak);
  const GameSceneManager* scenes = GameSceneManager::Instance();
  if (engine::Text* label = reward.Get())
    label->SetText(scenes != nullptr ? RewardText(scenes->gameData.winStreakCoin, g, scenes->gameData.coinModifier) : "0");
  if (engine::Slider* bar = slider.Get()) {
    // Four units for three steps put the steps on the quarters: for g = 1 the range is 3 to 7, and
    // streak 5 stands at one half.
    bar->SetRange(static_cast<float>(3 * g), static_cast<float>(3 * g + 4));
    bar->SetValue(static_cast<float>(streak));
  }
  for (int i = 0; i < 3 && i < static_cast<int>(sections.size()); ++i) {
    const int step = 3 * g + i + 1;
    WinStreakProgressData& section = sections[static_cast<size_t>(i)];
    if (engine::Text* number = section.number.Get()) number->SetText(std::to_string(step));
    if (streak >= step)
      if (engine::Object* mark = section.Rhombus.Get()) mark->SetActive(true);
  }
}

// The manager is held by reference across the waits, so it must outlive the routine; the timer is
// a handle and is checked before each write.
engine::Routine WinStreakDisplay::Countdown(WinStreakManager& manager, engine::Handle<engine::Text> timer, engine::DateTime end,
                                            std::function<void()> refill) {
  while (true) {
    const engine::DateTime now = engine::Clock::Get().LocalNow();
    if (end >= now) {
      if (engine::Text* label = timer.Get()) label->SetText(CountdownText(end.SecondsSince(now)));
      co_await engine::WaitForSecondsRealtime(1.0);
      continue;
    }
    const engine::DateTime saved = manager.GetFinishDate();
    if (saved >= now) {
      end = saved;  // renewed meanwhile by another screen
    } else {
      manager.SetUpNewStreakEvent(now);
      end = manager.GetFinishDate();
    }
    // No wait follows on this path, so the next pass tests the new end at once.
    if (refill) refill();
  }
}

bool WinStreakDisplay::StreakAtStake(int levelIndex) {
  WinStreakManager* streak = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  if (streak == nullptr) return false;
  const int open = EventBroker::CallReturnOpenLevel();
  // With the event unlocked and open = 60, levels 59 and 60 count, level 58 does not.
  const bool relevant = open >= streak->unlockAtLevel() && levelIndex >= open - 1;
  return relevant && streak->GetCurrentStreak() > 0;
}

void WinStreakDisplay::EndStreakIfAtStake(int levelIndex) {
  if (!StreakAtStake(levelIndex)) return;
  StatManager* stats = ServiceLocator::TryFind<StatManager>();
  if (stats == nullptr) return;
  engine::Log::Info("win streak: ended by leaving level {}", levelIndex);
  stats->StartStreak(WinStreakStats::WinsForWinStreak);
}
