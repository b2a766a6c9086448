/*
 * Shows one mission's reward and its state on a strip card. SetInfo stores the reward, picks the
 * coin or chest icon and goes back to gain 1; ChangeWinningGain then rewrites the amounts, for a
 * chest through ChestRewardIcoinAndText. SetState sets tick, lock and size, and ShowTik adds the
 * tick with its pulse once a reward is claimed. The card changes the display and grants nothing.
 */
#include "lucky_bonus/MissionRewardCard.h"

#include <fmt/format.h>

#include "lucky_bonus/ChangeScale.h"

#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"

#include <fmt/format.h>

#include <cmath>

#include <fmt/format.h>

namespace {

std::string Times(long long amount) { return fmt::format("X{}", amount); }

void Show(const engine::ObjectHandle& object, bool on) {
  if (engine::Object* o = object.Get()) o->SetActive(on);
}

}  // namespace

int MissionRewardCard::CoinModifier() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

// The chest slot for a kind of reward, or -1 for a kind without a slot, which the caller skips.
int MissionRewardCard::SlotOf(Ulvren::BundleRewardType type) {
  using T = Ulvren::BundleRewardType;
  switch (type) {
    case T::Joker: return JokerSlot;
    case T::Clown: return ClownSlot;
    case T::Police: return PoliceSlot;
    case T::TowTruck: return TowTruckSlot;
    case T::InfiniteEnergy: return HeartSlot;
    case T::Coin: return CoinSlot;
    default: return -1;
  }
}

engine::Vec3 MissionRewardCard::rewardIconPos() const {
  const engine::Object* icon = _rewardIconTr.Get();
  const engine::Vec3 p = icon != nullptr ? icon->transform().position() : transform().position();
  return {p.x, p.y, 0};
}

void MissionRewardCard::SetInfo(const MissionRewardDetails& details) {
  _rewardDetails = details;
  Show(_coinIcon, !details.IsChest);
  Show(_chestIcon, details.IsChest);
  ChangeWinningGain(1);
}

void MissionRewardCard::ChangeWinningGain(int gain) {
  _currentGain = gain;
  engine::Text* text = _rewardText.Get();
  if (_rewardDetails.IsChest) {
    if (text != nullptr) text->SetText(Times(gain));
    ChestRewardIcoinAndText();
    return;
  }
  // A coin card shows its first reward. An amount of 50 at gain 3 with a coin modifier of 10 shows
  // X1500.
  const float first = _rewardDetails.bundleRewards.empty() ? 0.0f : _rewardDetails.bundleRewards.front().amount;
  if (text != nullptr) text->SetText(Times(static_cast<long long>(first * static_cast<float>(gain * CoinModifier()))));
}

void MissionRewardCard::ChestRewardIcoinAndText() {
  // Hides the slots first, so that a slot shows only when the present reward list names it.
  for (const ChestDetails& slot : chestDetails) Show(slot._ChestRewardObjects, false);
  for (const Ulvren::BundleReward& reward : _rewardDetails.bundleRewards) {
    const int slot = SlotOf(reward.type);
    if (slot < 0 || static_cast<size_t>(slot) >= chestDetails.size()) continue;
    // Coins are scaled by the coin modifier as well; cars and hearts by the gain alone.
    const float perGain = reward.type == Ulvren::BundleRewardType::Coin ? static_cast<float>(CoinModifier()) : 1.0f;
    Show(chestDetails[static_cast<size_t>(slot)]._ChestRewardObjects, true);
    if (engine::Text* text = chestDetails[static_cast<size_t>(slot)]._ChestRewardTexts.Get())
      text->SetText(Times(static_cast<long long>(reward.amount * static_cast<float>(_currentGain) * perGain)));
  }
}

void MissionRewardCard::SetState(bool isLocked, bool isDone) {
  Show(_tikIcon, isDone);
  Show(_lockIcon, isLocked);
  float target = _bigScale;
  if (isLocked || isDone) {
    const engine::Vec3 s = transform().localScale();
    // The length of the scale vector, not one axis, is compared with 1.25. At 0.75 an axis it is
    // about 1.30, within 0.1, so a small card stays as it is, while a card at 1.25 (length 2.17)
    // or at 1 (length 1.73) shrinks.
    const float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    if (std::fabs(length - _bigScale) <= 0.1f) return;  // keeps its size
    target = _smallScale;
  }
  // Two resize routines would both write the scale, so the earlier one ends first.
  if (resize_) StopRoutine(resize_);
  if (gameObject().activeInHierarchy()) resize_ = StartRoutine([this, target] { return ChangeLocalScale(target); });
  else transform().SetLocalScale({target, target, target});
}

engine::Routine MissionRewardCard::ChangeLocalScale(float targetScale) {
  const engine::Vec3 start = transform().localScale();
  const engine::Vec3 end{targetScale, targetScale, targetScale};
  // t grows by the frame time, so the change lasts one second; the exact end size is set after the
  // loop.
  float t = 0;
  while (t < 1) {
    transform().SetLocalScale(start + (end - start) * t);
    t += engine().time().deltaTime;
    co_await engine::NextFrame();
  }
  co_await engine::NextFrame();
  transform().SetLocalScale(end);
}

void MissionRewardCard::ShowTik() {
  Show(_tikIcon, true);
  if (ChangeScale* pulse = _changeScale.Get()) pulse->ChangeScaleFunc();
}

void MissionRewardCard::ShowChestDetails() {
  if (engine::Object* view = _chestDetails.Get()) view->SetActive(!view->activeSelf());
}

std::string MissionRewardCard::Describe() const {
  const engine::Text* text = _rewardText.Get();
  return std::string(_rewardDetails.IsChest ? "chest " : "coins ") + (text != nullptr ? text->text() : "");
}
