/*
 * Lays the current streak onto six cells, the two rewards below them and the record line. The
 * manager reads the streak once in SetUp and gives each cell its number and fill type; the cell
 * then sets its mask or starts a routine that uncovers the fill. At a multiple of three a delayed
 * event starts the coin animation.
 */
#include "menu/winstreak/WinStreakProgressBarManager.h"

#include "menu/WinStreakManager.h"
#include "menu/winstreak/WinStreakDisplay.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void WinStreakProgress::SetUp(FillType fillType, int number, bool isBest) {
  if (engine::RectMask* mask = rectMask.Get()) {
    // The mask's right inset decides how much of the fill is covered. The animated case sets no
    // inset here and runs down from the one the mask already has, kHiddenInset as built.
    if (fillType == FillType::Empty) mask->SetPadding({0, 0, kHiddenInset, 0});
    else if (fillType == FillType::InstaFill) mask->SetPadding({0, 0, 0, 0});
    else StartRoutine([this] { return Fill(); });
  }
  if (engine::Object* best = bestIcon.Get()) best->SetActive(isBest);
  if (engine::Text* label = numberText.Get()) label->SetText(std::to_string(number));
}

engine::Routine WinStreakProgress::Fill() {
  co_await engine::WaitForSeconds(1.0);
  while (engine::RectMask* mask = rectMask.Get()) {
    engine::RectInsets insets = mask->padding();
    if (!(insets.right > 0)) break;
    // At 200 units a second a full inset is gone after about one second at any frame rate. The
    // last step may pass 0, which also ends the loop.
    insets.right -= kHiddenInset * engine().time().deltaTime;
    mask->SetPadding(insets);
    co_await engine::NextFrame();
  }
}

void WinStreakProgressBarManager::SetUp() {
  winStreakManager = ServiceLocator::FindOrLog<WinStreakManager>();
  if (winStreakManager == nullptr) return;
  const int s = winStreakManager->GetCurrentStreak();
  const int m = winStreakManager->GetMaxStreak();
  // Streak 8 gives h = 1 and the cells 7 to 12: 7 is filled at once, 8 animates and 9 to 12 stay
  // empty. Streak 0 truncates to h = 0 and leaves cells 1 to 6 empty.
  const int h = (s - 1) / 6;
  engine::Log::Info("win streak bar: streak {}", s);
  engine::Log::Info("win streak bar: group of six {}", h);
  if (engine::Text* label = maxScoreText.Get())
    label->SetText("بیشترین رکورد : " + std::to_string(m));
  const GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes != nullptr) {
    const auto& rewards = scenes->gameData.winStreakCoin;
    const int modifier = scenes->gameData.coinModifier;
    // A group of six spans two groups of three, so h = 1 reads entries 2 and 3, the same ones
    // WinStreakDisplay::Group picks for streaks 7 to 9 and 10 to 12.
    if (engine::Text* first = rewardCounter1.Get()) first->SetText(WinStreakDisplay::RewardText(rewards, 2 * h, modifier));
    if (engine::Text* second = rewardCounter2.Get()) second->SetText(WinStreakDisplay::RewardText(rewards, 2 * h + 1, modifier));
  }
  for (int i = 0; i < static_cast<int>(progressBars.size()) && i < 6; ++i) {
    WinStreakProgress* cell = progressBars[static_cast<size_t>(i)].Get();
    if (cell == nullptr) continue;
    const int n = 6 * h + 1 + i;
    const auto fill = n == s ? WinStreakProgress::FillType::FillWithAnimation
                             : (n < s ? WinStreakProgress::FillType::InstaFill : WinStreakProgress::FillType::Empty);
    cell->SetUp(fill, n, n == m);
  }
  // Zero needs its own test because 0 % 3 is 0 as well.
  if (s <= 0 || s % 3 != 0) return;
  // Streak 9 starts from the first reward, streak 12 from the second.
  engine::Text* from = s % 6 == 0 ? rewardCounter2.Get() : rewardCounter1.Get();
  parentForCoinAnimation = from != nullptr ? from->gameObject().handle() : engine::ObjectHandle{};
  // The local copy lets the delayed call work without reading this component.
  engine::ObjectHandle parent = parentForCoinAnimation;
  Invoke("winStreakCoins", delayPlay, [parent] { EventBroker::CallOnCoinAnimationForWinStreak(parent); });
}
