/*
 * Runs the claim from the button press to the closing of the popup. CoinAnimation starts the
 * flight and its end calls Pay, which grants the configured rewards through PayReward inside one
 * save batch and marks the build in that same batch. Screen updates and analytics are queued with
 * AfterCommit, so they follow a landed save. The flags claimed_, paid_ and closed_ each let their
 * step run once, because buttons, tweens and the delayed close can overlap.
 */
#include "menu/popups/Popup_UpdateReward.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/PurchaseRewards.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Tweens.h"

#include <fmt/format.h>

#include <cmath>

namespace {

using Reward = Ulvren::BundleRewardType;
using Resource = AnalyticsEventManager::ResourceType;

const GameData* Configuration() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->gameData : nullptr;
}

void Report(Resource resource, float amount) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, resource, amount, Popup_UpdateReward::itemType);
}

// Without an analytics manager the code is 0, so the gift is then recorded under "LastVersion0".
int VersionCode() {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  return analytics != nullptr ? analytics->bundleVersionCode : 0;
}

}  // namespace

std::string Popup_UpdateReward::KeyOf(int versionCode) { return fmt::format(fmt::runtime(KeyFormat()), versionCode); }

// Coins are added up over the whole list and multiplied into shown units: rewards of 50 and 20
// coins with a modifier of 10 give "x 700". Coin amounts that are not finite or not positive are
// left out. Without a usable coin reward the first entry's amount is shown, cut to a whole number,
// and an empty list gives an empty label.
std::string Popup_UpdateReward::RewardLabel(const std::vector<Ulvren::BundleReward>& rewards, int coinModifier) {
  double coins = 0;
  bool anyCoins = false;
  for (const Ulvren::BundleReward& reward : rewards)
    if (reward.type == Reward::Coin && std::isfinite(reward.amount) && reward.amount > 0) {
      coins += static_cast<double>(reward.amount) * coinModifier;
      anyCoins = true;
    }
  if (anyCoins) return fmt::format("x {}", static_cast<long long>(coins));
  if (rewards.empty()) return "";
  return fmt::format("x {}", static_cast<long long>(rewards.front().amount));
}

bool Popup_UpdateReward::PayReward(const Ulvren::BundleReward& reward) {
  const PurchaseRewards::Row* row = PurchaseRewards::RowOf(reward.type);
  // A type without a row counts as paid, so it does not hold back the rest of the gift.
  if (row == nullptr) return true;
  engine::SaveFile& save = engine::Storage::Save();
  switch (row->payout) {
    case PurchaseRewards::Payout::Nothing: return true;
    case PurchaseRewards::Payout::SpecialCar: {
      const int cars = PurchaseRewards::CarsToGrant(*row->car, reward.amount);
      if (!PurchaseRewards::GrantCars(*row->car, cars)) return false;
      // The values are captured by copy because the callback runs later, after this function has
      // returned.
      save.AfterCommit([resource = *row->resource, cars] { Report(resource, static_cast<float>(cars)); });
      return true;
    }
    case PurchaseRewards::Payout::InfiniteEnergyMinutes: {
      // The upper bound is the largest int, there for the cast.
      const int minutes = static_cast<int>(PurchaseRewards::Clamp(reward.amount, 2147483647.0));
      EventBroker::CallAddInfiniteEnergy(minutes);
      save.AfterCommit([minutes] { Report(Resource::heart, static_cast<float>(minutes)); });
      return true;
    }
    case PurchaseRewards::Payout::Coins: {
      const GameData* data = Configuration();
      // The bound depends on the coin modifier, taken as 1 without a configuration. The amount
      // stays in base coins here; only the label multiplies it.
      const float coins = static_cast<float>(
          PurchaseRewards::Clamp(reward.amount, PurchaseRewards::LargestBaseCoins(data != nullptr ? data->coinModifier : 1)));
      if (coins <= 0) return true;
      if (!EventBroker::CallAddCoinRequest(coins).success) return false;
      // The coin display and the report wait for the commit, so a gift that is undone shows and
      // reports no coins.
      save.AfterCommit([coins] {
        EventBroker::CallDisplayCoin();
        Report(Resource::coin, coins);
      });
      return true;
    }
  }
  return true;
}

void Popup_UpdateReward::Start() {
  if (const GameData* data = Configuration())
    if (engine::Text* label = rewardAmoundText.Get()) label->SetText(RewardLabel(data->updateReward, data->coinModifier));
}

void Popup_UpdateReward::Setup(const engine::ObjectHandle& coinDestination) { targetCoin = coinDestination; }

void Popup_UpdateReward::CoinAnimation() {
  if (claimed_) return;
  claimed_ = true;
  EventBroker::CallPlaySound("CLICK-2");
  engine::Image* image = rewardImage.Get();
  // With no picture to fly there is no tween to wait for, so the gift is paid at once.
  if (image == nullptr) {
    Pay();
    return;
  }
  engine::Object& picture = image->gameObject();
  engine::Handle<engine::Image> imageHandle = rewardImage;
  auto getColor = [imageHandle] { return imageHandle.Get() ? imageHandle->color() : engine::Color::white(); };
  auto setColor = [imageHandle](engine::Color c) {
    if (engine::Image* i = imageHandle.Get()) i->SetColor(c);
  };
  engine::Tweens::Scale(picture, 1.5f, 0.5f);
  engine::Tweens::Fade(getColor, setColor, 0.5f, 0.5f).SetTarget(picture);
  const engine::Object* target = targetCoin.Get();
  if (target != nullptr) engine::Tweens::Move(picture, target->transform().position(), 1.0f).SetEase(coinAnimation);
  engine::Handle<Popup_UpdateReward> self = engine::MakeHandle(this);
  // This tween's end triggers the payment, not the move's, so the gift is paid even without a
  // target. The handle makes the callback do nothing if the popup is gone by then.
  engine::Tweens::Scale(picture, 0.2f, 1.0f).OnComplete([self] {
    if (Popup_UpdateReward* popup = self.Get()) popup->Pay();
  });
}

void Popup_UpdateReward::Pay() {
  // The flight may end more than once (a second tween, a killed one completing): it pays once.
  if (paid_) return;
  paid_ = true;
  if (engine::Image* image = rewardImage.Get()) image->gameObject().SetActive(false);
  const GameData* data = Configuration();
  // The gift and the record that this build's gift was handled land in one write: a crash pays
  // it once or not at all, and a refused reward leaves the whole gift to be paid at the next start.
  engine::SaveFile& save = engine::Storage::Save();
  bool landed = false;
  {
    engine::SaveFile::Batch gift(save);
    bool granted = true;
    // After the first refusal the && skips PayReward for the remaining rewards.
    if (data != nullptr)
      for (const Ulvren::BundleReward& reward : data->updateReward) granted = granted && PayReward(reward);
    // The build is marked only when every reward was granted, and the commit comes last so that it
    // covers both.
    landed = granted && save.SetBool(KeyOf(VersionCode()), true) && gift.Commit();
  }
  if (!landed) engine::Log::Error("update reward: the gift could not be saved; nothing was paid");
  if (engine::Text* label = rewardAmoundText.Get(); label && data) label->SetText(RewardLabel(data->updateReward, data->coinModifier));
  if (engine::Image* image = rewardImage.Get(); image && !rewardSprite.empty()) image->SetSprite(rewardSprite);
  // The popup closes after a failed save too; paid_ stays set, so this popup does not try again.
  Invoke("Close", closeDelay, [this] { Close(); });
}

void Popup_UpdateReward::Close() {
  if (closed_) return;
  closed_ = true;
  Popup::Close();
}
