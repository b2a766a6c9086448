/*
 * Runs the daily wheel: a free spin, then one for an ad, then spins for coins until the cycle's
 * timer ends and the wheel is free again. The state lives in `currentState` and in three save keys
 * (unlocked, cycle end, ad watched), from which OnEnable rebuilds it. StartSpin picks the winner,
 * charges, grants and saves before anything moves; Animate and ShowPrize then only display the
 * result. GotoState sets the timer and its labels, while UpdateUi sets the buttons, so a change of
 * state is followed by a call to UpdateUi.
 */
#include "menu/timed_rewards/DailySpin.h"

#include "menu/MenuLinks.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "foundation/time/TimeManager.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/NotificationManager.h"
#include "online/PurchaseRewards.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

#include "engine/ui/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using Type = Ulvren::DailySpinType;
using Resource = AnalyticsEventManager::ResourceType;
using Car = Ulvren::SpecialCarType;

constexpr const char* kItem = "DailySpin";
// Full rounds the light runs before it slows onto the winner.
constexpr int kLightRounds = 3;

// Null while there is no scene manager; callers then fall back to a modifier of 1 and a price of
// 0.
GameData* Configuration() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->gameData : nullptr;
}

int CoinModifier() {
  const GameData* data = Configuration();
  return data != nullptr ? data->coinModifier : 1;
}

// At the fallback of 0, SetBundles offers just the slots whose `availableAtLevel` is 0 or less.
int OpenLevel() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->currentOpenLevel : 0;
}

// `source` is true for something won and false for something spent.
void Report(bool source, Resource resource, float amount) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(source, resource, amount, kItem);
}

// Ties a wheel prize to the car it grants and to the resource it is reported as, so Grant and
// ReportPrize read the same table.
struct CarPrize {
  Type type;
  Car car;
  Resource resource;
};
constexpr CarPrize kCarPrizes[] = {
    {Type::Joker, Car::Joker, Resource::joker},
    {Type::Clown, Car::Clown, Resource::clown},
    {Type::Police, Car::Police, Resource::police},
    {Type::TowTruck, Car::TowTruck, Resource::towTruck},
};
// The bundle's cars, in the order they are granted.
constexpr CarPrize kBundleCars[] = {kCarPrizes[0], kCarPrizes[2], kCarPrizes[1]};

// Null means that the prize is not a single car, and the callers go on to the bundle, energy and
// coin cases.
const CarPrize* CarPrizeOf(Type type) {
  for (const CarPrize& prize : kCarPrizes)
    if (prize.type == type) return &prize;
  return nullptr;
}

engine::SaveFile& Save() { return engine::Storage::Save(); }

// False until the first spin has been saved; StartSpin and UpdateUi treat that first spin
// specially.
bool Unlocked() { return Save().GetBool(DailySpin::unlockedKey).valueOr(false); }

// The cycle runs on the server's clock, as the other timed gifts do, so a device clock moved on
// gives no spin; the device's clock stands in only while the server's time is not known.
engine::DateTime Now() {
  engine::DateTime now;
  if (const TimeManager* time = ServiceLocator::TryFind<TimeManager>(); time != nullptr && time->TryGetTime(now)) return now.ToUtc();
  return engine::Clock::Get().UtcNow();
}

}  // namespace

// ---------------------------------------------------------------- life

void DailySpin::Awake() {
  // A second wheel destroys itself before `isInstance_` is set, so its OnEnable and OnDestroy
  // return early and leave the live wheel's hooks alone.
  if (DailySpin* live = Instance(); live != nullptr && live != this) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  isInstance_ = true;
  if (const GameData* data = Configuration()) bundleData = data->dailySpinBundleData;
  engine::Handle<DailySpin> self = engine::MakeHandle(this);
  // The hooks are static and may be called after the wheel is gone, hence the handle in place of
  // `this`.
  AdManager::dailySpinAdWasShown = [self] {
    if (DailySpin* wheel = self.Get()) wheel->AdWasShown();
  };
  MenuLinks::Get().showDailySpin = [self] {
    DailySpin* wheel = self.Get();
    if (wheel == nullptr) return;
    // This can still end in Free: GotoState calls CheckTime, which switches over when the saved
    // key holds `ready`.
    wheel->GotoState(SpinState::WithAd);
    wheel->SetBundles();
    wheel->UpdateUi();
  };
  SetBundles();
}

void DailySpin::OnDestroy() {
  if (!isInstance_) return;
  if (instance_.Get() == this) instance_.Reset();
  AdManager::dailySpinAdWasShown = nullptr;
  MenuLinks::Get().showDailySpin = nullptr;
}

void DailySpin::OnEnable() {
  if (!isInstance_) return;
  // Connected once per wheel; connecting at each enabling would run OnTimerEnd several times for
  // one finished timer.
  if (!timerConnected_) {
    timerConnected_ = true;
    engine::Handle<DailySpin> self = engine::MakeHandle(this);
    timer.TimerFinished.Connect([self] {
      if (DailySpin* wheel = self.Get()) wheel->OnTimerEnd();
    });
  }
  // A missing key reads as `ready`, so a wheel with no stored cycle starts out free.
  const bool running = Unlocked() && Save().GetString(timeKey).valueOr(ready) != ready;
  // The watched-ad flag tells which half of the cycle was left: ad already used means coins,
  // otherwise the ad spin is still open.
  if (running) GotoState(Save().GetBool(watchedAdKey).valueOr(false) ? SpinState::WithCoin : SpinState::WithAd);
  else GotoState(SpinState::Free);
  UpdateUi();
}

void DailySpin::Update() {
  if (currentState != SpinState::WithAd && currentState != SpinState::WithCoin) return;
  // The timer can finish inside this call and move the wheel to Free, so its activity is checked
  // again before the labels are written.
  timer.UpdateTimer();
  if (!timer.IsActive()) return;
  const int minutes = std::max(0, timer.GetMinutesValue());
  const int seconds = std::max(0, timer.GetSecondsValue());
  // The timer gives whole minutes across hours: 125 minutes read as `02:` and `05:`.
  if (engine::Text* t = hourText.Get()) t->SetText(fmt::format("{:02}:", minutes / 60));
  if (engine::Text* t = minuteText.Get()) t->SetText(fmt::format("{:02}:", minutes % 60));
  if (engine::Text* t = secondText.Get()) t->SetText(fmt::format("{:02}", seconds));
}

void DailySpin::SetActive(const engine::ObjectHandle& object, bool on) {
  if (engine::Object* o = object.Get()) o->SetActive(on);
}

// ---------------------------------------------------------------- states and time

void DailySpin::GotoState(SpinState state) {
  // Stored first because CheckTime below may call GotoState(Free); stored afterwards, it would
  // overwrite that newer state.
  currentState = state;
  switch (state) {
    case SpinState::WithAd:
    case SpinState::WithCoin:
      SetActive(readyText, false);
      for (const auto* label : {&hourText, &minuteText, &secondText})
        if (engine::Text* t = label->Get()) t->gameObject().SetActive(true);
      CheckTime();
      return;
    case SpinState::Free:
      // Ends the cycle's ad use, so the next cycle begins with an ad spin again.
      Save().SetBool(watchedAdKey, false);
      timer.StopTimer();
      SetActive(readyText, true);
      for (const auto* label : {&hourText, &minuteText, &secondText})
        if (engine::Text* t = label->Get()) t->gameObject().SetActive(false);
      return;
    case SpinState::None: return;
  }
}

// Turns the saved cycle end into a running timer. It handles four cases in order: the cycle is
// over, no end is stored, the text does not parse, or an end is known.
void DailySpin::CheckTime() {
  const std::string saved = Save().GetString(timeKey).valueOr("");
  if (saved == ready) {
    GotoState(SpinState::Free);
    return;
  }
  const engine::DateTime now = Now();
  // The end is fixed and saved once, so later calls in the same cycle resume the countdown instead
  // of restarting it. The notification is registered here for the same reason, once per cycle.
  if (saved.empty()) {
    const engine::DateTime end = now.AddMinutes(cycleMinutes);
    Save().SetString(timeKey, end.ToIso8601());
    if (NotificationManager* notifications = ServiceLocator::TryFind<NotificationManager>())
      notifications->RegisterDailySpinNotification();
    timer.StartTimer(static_cast<float>(cycleMinutes));
    return;
  }
  const std::optional<engine::DateTime> end = engine::DateTime::Parse(saved);
  if (!end) {
    // No countdown runs until the key is written again.
    engine::Log::Warning("daily wheel: the cycle's end \"{}\" does not read", saved);
    timer.StopTimer();
    return;
  }
  // A clock set back never makes the wait longer than a cycle.
  const double minutes = std::min(end->SecondsSince(now) / 60.0, cycleMinutes);
  // An end 90 seconds ahead gives 1.5 minutes. An end already past gives a negative value, and
  // Update clamps what it shows to 0.
  timer.StartTimer(static_cast<float>(minutes));
}

// The saved `ready` keeps the wheel free across a restart; the Free state alone lives only in
// memory.
void DailySpin::OnTimerEnd() {
  GotoState(SpinState::Free);
  Save().SetString(timeKey, ready);
  UpdateUi();
}

// ---------------------------------------------------------------- slots

void DailySpin::SetBundles() {
  // Fills the wheel with up to `slotCount` random slots that the open level allows, then writes
  // their labels and pictures.
  currntBundles.clear();
  std::vector<Ulvren::DailySpinData> pool = bundleData;
  std::vector<Ulvren::DailySpinData> shuffled;
  engine::Random& random = engine::Random::Global();
  // Drawing and erasing from a copy gives a random order without repeating an entry, and leaves
  // `bundleData` whole for the next call. The upper bound of Range must be exclusive, since the
  // result is used as an index.
  while (!pool.empty()) {
    const int at = random.Range(0, static_cast<int>(pool.size()));
    shuffled.push_back(pool[static_cast<size_t>(at)]);
    pool.erase(pool.begin() + at);
  }
  const int openLevel = OpenLevel();
  // The level is checked after the shuffle, so a slot that is not yet available is passed over and
  // does not use up a place.
  for (const Ulvren::DailySpinData& slot : shuffled) {
    if (static_cast<int>(currntBundles.size()) == slotCount) break;
    if (slot.availableAtLevel <= openLevel) currntBundles.push_back(slot);
  }
  if (static_cast<int>(currntBundles.size()) < slotCount)
    engine::Log::Warning("daily wheel: only {} slots are offered at level {}", currntBundles.size(), openLevel);
  const int modifier = CoinModifier();
  // Runs to the longer of the two lists, so leftover labels are cleared and leftover icons hidden
  // when fewer slots are offered.
  for (size_t i = 0; i < icons.size() || i < texts.size(); ++i) {
    engine::Text* label = i < texts.size() ? texts[i].Get() : nullptr;
    engine::Image* icon = i < icons.size() ? icons[i].Get() : nullptr;
    if (label != nullptr) label->SetText("");
    const bool filled = i < currntBundles.size();
    if (icon != nullptr) icon->gameObject().SetActive(filled);
    if (!filled) continue;
    const Ulvren::DailySpinData& slot = currntBundles[i];
    if (label != nullptr) label->SetText(LabelOf(slot, modifier));
    if (icon != nullptr)
      if (std::optional<std::string> sprite = SpriteOf(slot.type)) icon->SetSprite(*sprite);
  }
}

// The type's value 1 uses picture 0, value 2 picture 1 and so on, so `iconSprites` must follow the
// order of the enum. Without a picture the callers leave the icon as it was.
std::optional<std::string> DailySpin::SpriteOf(Type type) const {
  const int at = static_cast<int>(type) - 1;
  if (type == Type::None || at < 0 || at >= static_cast<int>(iconSprites.size())) return std::nullopt;
  return iconSprites[static_cast<size_t>(at)];
}

// A single car gets no number. Coins are shown after the modifier, so an amount of 50 with a
// modifier of 10 reads 500, multiplied as `long long` to avoid overflow.
std::string DailySpin::LabelOf(const Ulvren::DailySpinData& slot, int coinModifier) {
  switch (slot.type) {
    case Type::Joker:
    case Type::Clown:
    case Type::Police:
    case Type::TowTruck:
    case Type::Bundle_Joker_Police_Clown: return slot.amount == 1 ? "" : fmt::format("{} تا", slot.amount);
    case Type::InfiniteEnergy: return fmt::format(fmt::runtime(engine::Localization::Shared().Get("reward-minutes")), slot.amount);
    case Type::Coin: return fmt::format("{} تا", static_cast<long long>(slot.amount) * coinModifier);
    default: return "";
  }
}

// The highest product of chance and draw wins: chance 0.5 with draw 80 gives 40 and beats chance 1
// with draw 30. On a tie the earlier slot stays, and when no weight is above 0 the result is slot
// 0, so `slots` must not be empty.
int DailySpin::PickWinner(const std::vector<Ulvren::DailySpinData>& slots, const std::vector<int>& draws, bool first) {
  int winner = 0;
  float best = 0;
  for (size_t i = 0; i < slots.size() && i < draws.size(); ++i) {
    float weight = slots[i].chanceModifier * static_cast<float>(draws[i]);
    // Favours the single joker on the first spin. It is a factor, not a guarantee: a draw of 0
    // stays 0.
    if (first && slots[i].type == Type::Joker && slots[i].amount == 1) {
      weight *= firstSpinJokerBoost;
      engine::Log::Info("Force Joker in Spin");
    }
    if (weight > best) {
      best = weight;
      winner = static_cast<int>(i);
    }
  }
  return winner;
}

// ---------------------------------------------------------------- spinning

void DailySpin::StartSpin(bool) {
  // PickWinner returns 0 even for an empty list, and the index below would then be out of range.
  if (currntBundles.empty()) {
    engine::Log::Warning("daily wheel: no slot to spin for");
    return;
  }
  // Hidden before anything else so that no second spin or closing can be pressed while this one
  // runs; UpdateUi brings the right ones back on each way out.
  for (const engine::ObjectHandle* button : {&spinWithAdButton, &spinWithCoinButton, &closeButton, &spinFreeButton})
    SetActive(*button, false);
  const GameData* data = Configuration();
  // Read before the batch, which sets the unlocked key itself.
  const bool first = !Unlocked();
  std::vector<int> draws;
  engine::Random& random = engine::Random::Global();
  // One draw per slot from 0 to 100, as the upper bound is exclusive.
  for (size_t i = 0; i < currntBundles.size(); ++i) draws.push_back(random.Range(0, 101));
  const int winner = PickWinner(currntBundles, draws, first);
  // A copy, because SetBundles may refill the list before the delayed ShowPrize uses the prize.
  const Ulvren::DailySpinData prize = currntBundles[static_cast<size_t>(winner)];

  // The charge, the prize and the wheel's state land in one write before the wheel turns: the
  // turning only shows what was won, and a spin is never paid twice nor charged without its prize.
  const int price = currentState == SpinState::WithCoin && data != nullptr ? data->dailySpinPrice : 0;
  bool charged = true;
  bool landed = false;
  {
    // Commit is reached only when the charge and the grant both succeed; on other paths `landed`
    // stays false and the state does not advance.
    engine::SaveFile::Batch spin(Save());
    if (currentState == SpinState::WithCoin) {
      // The balance is compared with the price after the modifier, while the subtract request
      // takes the plain price: with price 100 and modifier 10, 1000 coins are needed and 100 is
      // passed.
      const bool affordable = static_cast<long long>(EventBroker::CallGetCoinRequest()) >= static_cast<long long>(price) * CoinModifier();
      charged = affordable && EventBroker::CallSubtractCoinRequest(static_cast<float>(price)).success;
    }
    // A refused charge stops here, before Grant can give anything.
    if (charged && Grant(prize)) {
      if (first) {
        Save().SetBool(unlockedKey, true);
        Save().SetString(timeKey, "");
      }
      if (currentState == SpinState::Free) Save().SetString(timeKey, "");
      if (currentState == SpinState::WithAd) Save().SetBool(watchedAdKey, true);
      landed = spin.Commit();
    }
  }
  // Only a coin spin can get here, so the player is taken from the wheel to the shop.
  if (!charged) {
    SetActive(spinPanel, false);
    UpdateUi();
    EventBroker::CallOnOpenTab(Ulvren::Tabs::Shop, {}, true);
    return;
  }
  // The state is unchanged, so UpdateUi offers the same kind of spin again.
  if (!landed) {
    engine::Log::Error("daily wheel: the spin could not be saved; nothing was charged nor won");
    UpdateUi();
    return;
  }
  // Reported after the commit, so a spin that was not saved leaves no trace in the analytics.
  if (currentState == SpinState::WithCoin) Report(false, Resource::coin, static_cast<float>(price));
  ReportPrize(prize);
  // A free spin leads to the ad spin and that to coin spins, which repeat until the timer ends.
  // Entering WithAd or WithCoin runs CheckTime, which starts the new cycle when none is stored.
  switch (currentState) {
    case SpinState::Free: GotoState(SpinState::WithAd); break;
    case SpinState::WithAd: GotoState(SpinState::WithCoin); break;
    default: break;
  }

  slotNumber = winner;
  Animate(winner);
  EventBroker::CallPlaySound("DAILY-SPIN-SPIN");
  engine::Handle<DailySpin> self = engine::MakeHandle(this);
  // Only the display waits. The prize is already saved, so losing the wheel during the turn loses
  // no reward.
  StartRoutine([self, prize]() -> engine::Routine {
    co_await engine::WaitForSeconds(spinSeconds);
    if (DailySpin* wheel = self.Get()) wheel->ShowPrize(prize);
  });
}

void DailySpin::Animate(int slot) {
  engine::Object* light = highlight.Get();
  if (light == nullptr) return;
  std::vector<engine::Vec3> stops;
  for (const engine::ObjectHandle& box : slotBoxes)
    if (engine::Object* b = box.Get()) stops.push_back(b->transform().position());
  if (stops.empty()) return;
  // The light visits no more stops than there are slots, so it cannot rest on an empty box.
  const int count = static_cast<int>(std::min(stops.size(), currntBundles.size()));
  if (count == 0) return;
  // Whole rounds plus the slot end on the winner: with 8 slots and slot 5 this is 29, and 29 % 8
  // is 5.
  const float steps = static_cast<float>(kLightRounds * count + slot);
  engine::ObjectHandle lightHandle = highlight;
  engine::Tweens::KillTweensOf(*light);
  // Ends 0.3 seconds before ShowPrize, so the light rests on the winner for a moment.
  engine::Tweens::Value(0.0f, steps, spinSeconds - 0.3f, [lightHandle, stops, count](float v) {
    engine::Object* l = lightHandle.Get();
    if (l == nullptr) return;
    // Rounds to the nearest stop before wrapping: 28.4 gives 28 and stop 4 of 8, 28.5 gives 29 and
    // stop 5.
    const int at = static_cast<int>(std::floor(v + 0.5f)) % count;
    l->transform().SetPosition(stops[static_cast<size_t>(at)]);
  }).SetEase(engine::Ease::OutCubic).SetTarget(*light);
}

// Runs inside StartSpin's batch; returning false keeps that batch from being committed.
bool DailySpin::Grant(const Ulvren::DailySpinData& slot) {
  if (const CarPrize* car = CarPrizeOf(slot.type)) {
    // A locked car is unlocked with its prize (the rule every reward of a car follows).
    return PurchaseRewards::GrantCars(car->car, PurchaseRewards::CarsToGrant(car->car, slot.amount));
  }
  switch (slot.type) {
    case Type::Bundle_Joker_Police_Clown: {
      bool granted = true;
      // The call stands before `&& granted`, so the remaining cars are still tried after one
      // fails, and a single failure makes the whole result false.
      for (const CarPrize& car : kBundleCars)
        granted = PurchaseRewards::GrantCars(car.car, PurchaseRewards::CarsToGrant(car.car, slot.amount)) && granted;
      return granted;
    }
    case Type::InfiniteEnergy: EventBroker::CallAddInfiniteEnergy(slot.amount); return true;
    case Type::Coin:
      if (!EventBroker::CallAddCoinRequest(static_cast<float>(slot.amount)).success) {
        engine::Log::Error("daily wheel: the prize of {} coins was refused", slot.amount);
        return false;
      }
      return true;
    // A type without a case counts as granted, so the spin is still saved.
    default: return true;
  }
}

// Called once the spin is saved. A bundle is reported as three separate cars with the same amount;
// infinite energy is not reported.
void DailySpin::ReportPrize(const Ulvren::DailySpinData& slot) {
  if (const CarPrize* car = CarPrizeOf(slot.type)) {
    Report(true, car->resource, static_cast<float>(slot.amount));
    return;
  }
  if (slot.type == Type::Bundle_Joker_Police_Clown)
    for (const CarPrize& car : kBundleCars) Report(true, car.resource, static_cast<float>(slot.amount));
  if (slot.type == Type::Coin) {
    EventBroker::CallDisplayCoin();
    Report(true, Resource::coin, static_cast<float>(slot.amount));
  }
}

// Grants nothing, it only swaps the panels. UpdateUi already shows the buttons of the state that
// StartSpin moved to.
void DailySpin::ShowPrize(const Ulvren::DailySpinData& slot) {
  if (engine::Text* label = rewardAmountText.Get()) label->SetText(LabelOf(slot, CoinModifier()));
  if (engine::Image* icon = rewardIcon.Get())
    if (std::optional<std::string> sprite = SpriteOf(slot.type)) icon->SetSprite(*sprite);
  UpdateUi();
  SetActive(spinPanel, false);
  SetActive(spinResultPanel, true);
  EventBroker::CallPlaySound("DAILY-SPIN-RESULT");
  engine::Log::Info("Daily Spin Reward Added, type: " + Ulvren::EnumToText(slot.type) +
                    " --- amount: " + std::to_string(slot.amount));
}

// ---------------------------------------------------------------- controls

void DailySpin::UpdateUi() {
  // Before the first saved spin the free button is the only choice, whatever the state, and the
  // panel cannot be closed.
  if (!Unlocked()) {
    SetActive(spinWithAdButton, false);
    SetActive(spinWithCoinButton, false);
    SetActive(closeButton, false);
    SetActive(spinFreeButton, true);
    return;
  }
  SetActive(closeButton, true);
  switch (currentState) {
    case SpinState::Free:
      SetActive(spinWithAdButton, false);
      SetActive(spinWithCoinButton, false);
      SetActive(spinFreeButton, true);
      return;
    case SpinState::WithAd:
      SetActive(spinWithAdButton, true);
      SetActive(spinWithCoinButton, false);
      SetActive(spinFreeButton, false);
      return;
    case SpinState::WithCoin: {
      SetActive(spinWithCoinButton, true);
      const GameData* data = Configuration();
      // The same product that StartSpin checks the balance against: price 100 and modifier 10 read
      // 1000. Without game data the old text stays.
      if (engine::Text* price = spinWithCoinPriceText.Get(); price && data)
        price->SetText(std::to_string(static_cast<long long>(data->dailySpinPrice) * data->coinModifier));
      SetActive(spinWithAdButton, false);
      SetActive(spinFreeButton, false);
      return;
    }
    case SpinState::None: return;
  }
}

// Asks for the ad only; the spin starts in AdWasShown, which Awake hooks to AdManager.
void DailySpin::ShowAd() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowAd("daily-spin");
  else engine::Log::Warning("daily wheel: no ad service");
}

void DailySpin::AdWasShown() {
  if (DailySpin* wheel = Instance()) wheel->StartSpin(false);
}

void DailySpin::OpenPanel() { EventBroker::CallPlaySound("DAILY-SPIN-OPEN"); }

// Asks for level 0 when there is no scene manager.
void DailySpin::RequestOpenLevel() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  EventBroker::CallRequestLevelData(scenes != nullptr ? scenes->currentOpenLevel : 0);
}

// The state is printed as its number, and `slot` is the winner of the latest saved spin.
std::string DailySpin::Describe() const {
  return fmt::format("state={} slots={} slot={}", static_cast<int>(currentState), currntBundles.size(), slotNumber);
}
