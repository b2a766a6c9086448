/*
 * Works out which streak day and which reward day a claim stands for, shows the earlier ones as
 * taken and pays the day's rewards. SetUp must come first: it derives both counters from the save
 * and the days since the last claim, but writes nothing. The press then saves the counters and the
 * date, pays the streak reward and, on certain days, a bundle, all inside one batch. The box
 * animations run on their own afterwards, and the one for the streak day closes the popup.
 */
#include "menu/timed_rewards/Popup_DailyRewards.h"

#include "menu/main_menu/MainMenuManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "online/NotificationManager.h"
#include "online/PurchaseRewards.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Tweens.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using Reward = Ulvren::BundleRewardType;
using Resource = AnalyticsEventManager::ResourceType;

constexpr const char* kItem = "DailyRewards";
// The first reward day of each bundle after which its box shows as already opened.
constexpr int kBundleDays[] = {8, 15, 22, 30};
// In ticks, boxes and daysText the bundles follow the streak days, so bundle 0 is element 7 and
// bundle 3 is element 10.
constexpr int kFirstBundleElement = 7;

// Both overloads give null for an index out of range as well as for an object that is gone, so
// callers need only one check.
template <class T>
T* At(const std::vector<engine::Handle<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].Get() : nullptr;
}
engine::Object* At(const std::vector<engine::ObjectHandle>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].Get() : nullptr;
}

void Report(Resource resource, float amount) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) analytics->SendResourceEvent(true, resource, amount, kItem);
}

}  // namespace

// ---------------------------------------------------------------- the rules

Popup_DailyRewards::Tracks Popup_DailyRewards::Advance(int savedStreak, int savedDays, int64_t dayGap) {
  Tracks t;
  t.streak = savedStreak;
  t.days = savedDays;
  // Full counters wrap to 0 before the gap is added, so the next claim lands on day 1 and not past
  // the end.
  if (t.streak > streakDays - 1) {
    t.streak = 0;
    t.newWeek = true;
  }
  if (t.days >= cycleDays) {
    t.days = 0;
    t.newCycle = true;
  }
  if (dayGap == 1) {
    t.streak += 1;
    t.days += 1;
  } else if (dayGap >= 2) {
    t.streak = 1;
    t.days += 1;
  }
  return t;
}

// Day 15 gives bundle 1; a day that is not in the table gives -1, which means no bundle is paid.
int Popup_DailyRewards::BundleOfDay(int days) {
  for (int i = 0; i < 4; ++i)
    if (kBundleDays[i] == days) return i;
  return -1;
}

// Turns a streak day into an index: day 1 gives 0 and day 6 gives 5. Anything outside 1 to 6 gives
// 6, the seventh reward.
int Popup_DailyRewards::StreakReward(int streak) { return streak >= 1 && streak <= 6 ? streak - 1 : 6; }

// ---------------------------------------------------------------- set-up

void Popup_DailyRewards::SetUp(engine::DateTime lastClaimTime, engine::DateTime now) {
  if (GameSceneManager* scenes = GameSceneManager::Instance()) {
    dailyRewards = scenes->gameData.dailyRewards;
    bundleDaysRewards = scenes->gameData.daysReward;
  }
  LastClaimTime = lastClaimTime;
  today = now;
  engine::SaveFile& save = engine::Storage::Save();
  const int savedStreak = save.GetInt(dailySteakCounterKey).valueOr(0);
  const int savedDays = save.GetInt(daysCounterKey).valueOr(0);
  const int64_t gap = engine::DateTime::CalendarDaysBetween(lastClaimTime, now);
  // The advanced counters stay in memory until the claim. Closing without claiming leaves the save
  // as it was, and the next SetUp starts again from the same values.
  const Tracks t = Advance(savedStreak, savedDays, gap);
  dailyStreakCounter = t.streak;
  daysCounter = t.days;
  setUp_ = true;
  claimable_ = gap >= 1;
  if (!claimable_) engine::Log::Warning("daily rewards: offered on the day of the last claim; nothing to claim");
  GreenTickActive();
  if (engine::Slider* slider = daysSlider.Get()) slider->SetValue(static_cast<float>(daysCounter));
  if (engine::Button* button = claimButton.Get()) button->SetInteractable(claimable_);
}

void Popup_DailyRewards::Mark(int element) {
  if (engine::Object* tick = At(ticks, element)) tick->SetActive(true);
  if (engine::Object* box = At(boxes, element)) box->SetActive(false);
  if (engine::Text* label = At(daysText, element)) label->gameObject().SetActive(false);
}

void Popup_DailyRewards::GreenTickActive() {
  const int s = dailyStreakCounter;
  // Only the days before today are marked: on streak day 4, elements 0 to 2. Today's box stays
  // closed for the claim to open.
  if (s >= 2)
    for (int i = 0; i < std::min(s - 1, streakDays - 1); ++i) {
      Mark(i);
      if (engine::Object* image = At(rewardsImage, i)) image->transform().SetLocalScale({1, 1, 1});
    }
  const int d = daysCounter;
  int opened = 0;
  if (d >= 9 && d <= 14) opened = 1;
  else if (d >= 15 && d <= 21) opened = 2;
  else if (d >= 22 && d <= 29) opened = 3;
  for (int i = 0; i < opened; ++i) Mark(kFirstBundleElement + i);
}

// ---------------------------------------------------------------- the claim

void Popup_DailyRewards::PreesClaimRewardButton() {
  if (claimed_ || !setUp_ || !claimable_) return;
  // Must be set before DaysReward is called below, which pays nothing while it is false.
  claimed_ = true;
  // Taken at the press: a second tap during the boxes' animation does nothing.
  if (engine::Button* button = claimButton.Get()) button->SetInteractable(false);
  engine::SaveFile& save = engine::Storage::Save();
  // The day's being claimed and everything it pays land in one write; a refused one pays nothing
  // and the claim stays to be pressed again.
  bool landed = false;
  {
    engine::SaveFile::Batch claim(save);
    refused_ = false;
    save.SetInt(dailySteakCounterKey, dailyStreakCounter);
    save.SetInt(daysCounterKey, daysCounter);
    save.SetString(MainMenuManager::lastDailyRewardKey, today.ToIso8601());
    // The clamp keeps the box index in range whatever counter was saved; streak day 4 opens box 3.
    const int k = std::clamp(dailyStreakCounter - 1, 0, streakDays - 1);
    ClaimDailyReward();
    AnimationForDailyRewad(k);
    DaysReward();
    // A refused coin payment skips Commit, so the counters and the date are not committed either.
    landed = !refused_ && claim.Commit();
  }
  if (!landed) {
    engine::Log::Error("daily rewards: the claim could not be saved; nothing was paid");
    claimed_ = false;
    // Reset together with claimed_; otherwise the next press would pay the streak reward but skip
    // the bundle.
    daysPaid_ = false;
    if (engine::Button* button = claimButton.Get()) button->SetInteractable(true);
    return;
  }
  engine::Log::Info("daily rewards: streak day {}, reward day {}", dailyStreakCounter, daysCounter);
  if (NotificationManager* notifications = ServiceLocator::TryFind<NotificationManager>()) notifications->DailyRewardAvailable();
}

// Outside a press this does nothing: before it claimed_ is false, and once it is over daysPaid_ is
// already true.
void Popup_DailyRewards::ClaimDayReward() { DaysReward(); }

void Popup_DailyRewards::ClaimDailyReward() {
  const int j = StreakReward(dailyStreakCounter);
  if (engine::Object* tick = At(ticks, j)) tick->SetActive(true);
  // An index past the end of the configured list pays nothing, and the claim still goes on.
  if (j < static_cast<int>(dailyRewards.size())) RewardList(dailyRewards[static_cast<size_t>(j)]);
  engine::Log::Info("daily rewards: streak reward {} paid", j);
  EventBroker::CallPlaySound("CLICK-2");
}

void Popup_DailyRewards::DaysReward() {
  if (!claimed_ || daysPaid_) return;
  // Set even on days without a bundle, so the question is settled once per claim.
  daysPaid_ = true;
  const int bundle = BundleOfDay(daysCounter);
  if (bundle < 0) return;
  if (bundle < static_cast<int>(bundleDaysRewards.size())) ActiveRewardsList(bundleDaysRewards[static_cast<size_t>(bundle)].activeDaysReward);
  AnimationForDayRewad(kFirstBundleElement + bundle);
}

void Popup_DailyRewards::ActiveRewardsList(const std::vector<Ulvren::BundleReward>& rewards) {
  for (const Ulvren::BundleReward& reward : rewards) RewardList(reward);
}

// Pays one configured reward according to its row in PurchaseRewards; a type without a row pays
// nothing. It returns no result, so a refused coin payment reaches the press through refused_.
void Popup_DailyRewards::RewardList(const Ulvren::BundleReward& reward) {
  const PurchaseRewards::Row* row = PurchaseRewards::RowOf(reward.type);
  if (row == nullptr) return;
  switch (row->payout) {
    case PurchaseRewards::Payout::Nothing: return;
    case PurchaseRewards::Payout::SpecialCar: {
      // The report below carries the number of cars worked out here, not the configured amount.
      const int cars = PurchaseRewards::CarsToGrant(*row->car, reward.amount);
      PurchaseRewards::GrantCars(*row->car, cars);
      resourceType = *row->resource;
      Report(resourceType, static_cast<float>(cars));
      return;
    }
    case PurchaseRewards::Payout::InfiniteEnergyMinutes: {
      // 2147483647 is the largest 32-bit int; converting a larger amount to int would be
      // undefined.
      const int minutes = static_cast<int>(PurchaseRewards::Clamp(reward.amount, 2147483647.0));
      EventBroker::CallAddInfiniteEnergy(minutes);
      resourceType = Resource::heart;
      Report(resourceType, static_cast<float>(minutes));
      return;
    }
    case PurchaseRewards::Payout::Coins: {
      GameSceneManager* scenes = GameSceneManager::Instance();
      const int modifier = scenes != nullptr ? scenes->gameData.coinModifier : 1;
      // The limit depends on the coin modifier, so the amount is clamped in base coins before it
      // is requested. Without a scene manager the modifier counts as 1.
      const float coins = static_cast<float>(PurchaseRewards::Clamp(reward.amount, PurchaseRewards::LargestBaseCoins(modifier)));
      if (!EventBroker::CallAddCoinRequest(coins).success) {
        refused_ = true;
        return;
      }
      resourceType = Resource::coin;
      Report(resourceType, coins);
      return;
    }
  }
}

// ---------------------------------------------------------------- the boxes

void Popup_DailyRewards::OpenBox(int element, std::function<void()> then) {
  engine::Object* box = At(boxes, element);
  // Without a box the follow-up runs at once, so the steps that lead to closing the popup are
  // still taken.
  if (box == nullptr) {
    if (then) then();
    return;
  }
  // The steps play one after another: 0.55 s of shaking, 0.2 s of squashing and 0.3 s of growing,
  // so `then` runs after about 1.05 s.
  engine::Tweens::Sequence()
      .Append(engine::Tweens::Rotate(*box, -45.0f, 0.15f))
      .Append(engine::Tweens::Rotate(*box, 45.0f, 0.15f))
      .Append(engine::Tweens::Rotate(*box, -20.0f, 0.1f))
      .Append(engine::Tweens::Rotate(*box, 20.0f, 0.1f))
      .Append(engine::Tweens::Rotate(*box, 0.0f, 0.05f))
      .Append(engine::Tweens::ScaleY(*box, 0.5f, 0.2f))
      .Append(engine::Tweens::Scale(*box, 1.3f, 0.3f))
      .AppendCallback(std::move(then))
      .SetTarget(*box);
}

void Popup_DailyRewards::AnimationForDailyRewad(int k) {
  engine::Log::Info("daily rewards: opening the box of streak day {}", k + 1);
  // The callbacks run later and hold a handle instead of `this`, because the popup may be
  // destroyed in the meantime.
  engine::Handle<Popup_DailyRewards> self = engine::MakeHandle(this);
  OpenBox(k, [self, k] {
    Popup_DailyRewards* popup = self.Get();
    if (popup == nullptr) return;
    if (engine::Object* box = At(popup->boxes, k)) box->SetActive(false);
    engine::Object* image = At(popup->rewardsImage, k);
    const auto closeLater = [self] {
      if (Popup_DailyRewards* p = self.Get())
        p->Invoke("Close", closeDelay, [self] {
          if (Popup_DailyRewards* q = self.Get()) q->Close();
        });
    };
    if (image == nullptr) {
      closeLater();
      return;
    }
    // The close is scheduled only when the picture has grown, about 2.25 s after the box began to
    // move, and closeDelay comes on top.
    engine::Tweens::Scale(*image, 1.0f, 1.2f).OnComplete(closeLater);
  });
}

// Runs beside the streak day's animation and leaves the closing to it. The bundle is marked as
// taken only once its box has finished opening, since Mark hides the box.
void Popup_DailyRewards::AnimationForDayRewad(int k) {
  engine::Log::Info("daily rewards: opening the box of bundle {}", k - kFirstBundleElement + 1);
  engine::Handle<Popup_DailyRewards> self = engine::MakeHandle(this);
  OpenBox(k, [self, k] {
    if (Popup_DailyRewards* popup = self.Get()) popup->Mark(k);
  });
}

void Popup_DailyRewards::Close() {
  // The delayed close may come after another one; only the first reaches Popup::Close.
  if (closed_) return;
  closed_ = true;
  Popup::Close();
}

std::string Popup_DailyRewards::Describe() const {
  return fmt::format("streak={} days={} {}", dailyStreakCounter, daysCounter, claimed_ ? "claimed" : "waiting");
}
