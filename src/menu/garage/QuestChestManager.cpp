/*
 * Runs the quest chest: a count of finished quests that fills bars and, once full, pays out
 * rewards. Bus events set the chest, add progress and ask for the chest panel; ChestButton pays
 * and ends the run. The current chest and its progress are the shared state, and each change to
 * them is saved before the screen or the caller moves on. A new chest also rebuilds the reward
 * slots and may open a preview, whose slots fly into the bar when it closes.
 */
#include "menu/garage/QuestChestManager.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/loading/MenuAssetManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/PurchaseRewards.h"

#include "engine/ui/TextFormat.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace {

using Ulvren::DailySpinType;
using Resource = AnalyticsEventManager::ResourceType;

void SetShown(const engine::ObjectHandle& h, bool on) {
  // A handle whose object is gone is passed over, so a part that was not wired does no harm.
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

// Gives null past the end of a list, so the reward lists may differ in length.
template <class T>
T* At(const std::vector<engine::Handle<T>>& list, size_t i) {
  return i < list.size() ? list[i].Get() : nullptr;
}

void Report(Resource resource, int amount) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, resource, static_cast<float>(amount), "GarageChest");
}

void GrantCar(Ulvren::SpecialCarType car, Resource resource, int amount) {
  Report(resource, amount);
  // Analytics gets the reward's own amount, while the number of cars handed out is worked out by
  // CarsToGrant.
  PurchaseRewards::GrantCars(car, PurchaseRewards::CarsToGrant(car, amount));
}

int CoinModifier() {
  // Without a scene manager the factor is 1, which leaves amounts as they are.
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

}  // namespace

void QuestChestManager::Awake() {
  EventBroker::OnSetNewQuestChestData.Subscribe(this, &QuestChestManager::SetNewQuestChestData);
  EventBroker::OnAddQuestChestPrtogress.Subscribe(this, &QuestChestManager::AddQuestChestProgress);
  EventBroker::OnTryShowQuestChestPanel.Subscribe(this, &QuestChestManager::TryShowQuestChestPanel);
}

void QuestChestManager::OnDestroy() {
  EventBroker::OnSetNewQuestChestData.Unsubscribe(this, &QuestChestManager::SetNewQuestChestData);
  EventBroker::OnAddQuestChestPrtogress.Unsubscribe(this, &QuestChestManager::AddQuestChestProgress);
  EventBroker::OnTryShowQuestChestPanel.Unsubscribe(this, &QuestChestManager::TryShowQuestChestPanel);
}

// Tests for equality, which holds because progress is clamped when a chest is set and stops at the
// count when it is added to. A chest asking for 0 quests is full from the start.
bool QuestChestManager::RunFull() const {
  return currentQuestChestData_ != nullptr && currentProgress_ == currentQuestChestData_->numberOfQuests;
}

void QuestChestManager::Save() {
  if (DataManager* data = DataManager::Find("QuestChestManager")) {
    // Stays empty when there is no chest, which is how ChestButton records that the run is over.
    std::optional<QuestChestData> chest;
    if (currentQuestChestData_) chest = *currentQuestChestData_;
    data->SaveCurrentQuestChestProgressData(chest, currentProgress_);
  }
}

void QuestChestManager::SetNewQuestChestData(const std::shared_ptr<const QuestChestData>& chest, int progress) {
  // A null chest is ignored and the present run goes on.
  if (chest == nullptr) return;
  SetShown(chestProgresBarObject, true);
  SetShown(questPanelProgressBar, true);
  currentQuestChestData_ = chest;
  // Saved progress may not fit the chest: 7 of 5 becomes 5, a full run, where 7 would never equal
  // the count.
  currentProgress_ = std::clamp(progress, 0, chest->numberOfQuests);
  Save();
  RefreshBars();
  RebuildRewardSlots();
  if (currentProgress_ == 0) OfferPreview();
}

void QuestChestManager::AddQuestChestProgress() {
  // A full run waits for its chest to be opened: counting on would leave it past its count,
  // where it never opens.
  if (currentQuestChestData_ == nullptr || currentProgress_ >= currentQuestChestData_->numberOfQuests) return;
  ++currentProgress_;
  Save();
  RefreshBars();
}

// Brings the sliders and labels in line with the progress. Two sliders jump to the value, while
// questProgressBar glides there from where it stands.
void QuestChestManager::RefreshBars() {
  if (currentQuestChestData_ == nullptr || currentProgress_ > currentQuestChestData_->numberOfQuests) return;
  const int count = currentQuestChestData_->numberOfQuests;
  const auto value = static_cast<float>(currentProgress_);
  for (const auto& h : {questProgressBarInQuestPanel, chestProgress})
    if (engine::Slider* s = h.Get()) {
      s->SetMaxValue(static_cast<float>(count));
      s->SetValue(value);
    }
  const std::string label = engine::TextFormat::Counter(count, currentProgress_);
  for (const auto& h : {questProgressText, questProgressTextInQuestPanel, chestProgressBarTextInQuestOanel})
    if (engine::Text* t = h.Get()) t->SetText(label);
  engine::Slider* bar = questProgressBar.Get();
  if (bar == nullptr) return;
  bar->SetMaxValue(static_cast<float>(count));
  // Read from the bar itself, so a fill interrupted halfway carries on from the point it had
  // reached.
  const float start = bar->value();
  timerSlider = 0;
  // Only the bar's own fill restarts: the preview's closing runs on beside it.
  if (barFill_) StopRoutine(barFill_);
  barFill_ = StartRoutine([this, start, value]() -> engine::Routine {
    while (true) {
      co_await engine::WaitForEndOfFrame();
      // Looked up anew each frame, since the bar may be destroyed during the fill.
      engine::Slider* s = questProgressBar.Get();
      if (s == nullptr) co_return;
      timerSlider += engine().time().deltaTime;
      const float t = timerSlider / barFillSeconds;
      if (t > 1) {
        // Sets the exact end value, as the last frame rarely lands on t = 1.
        s->SetValue(value);
        co_return;
      }
      // From 2 to 3, a quarter of the way through the time, the bar shows 2.25.
      s->SetValue(start + t * (value - start));
    }
  });
}

// Hides all reward slots and then shows one for each reward in three places: the preview list, the
// chest panel and the next-reward panel. A reward beyond the end of a list is not drawn there, but
// GrantRewards still pays it.
void QuestChestManager::RebuildRewardSlots() {
  for (const auto& h : rewardImagesInPreview) SetShown(h.Get() ? h->gameObject().handle() : engine::ObjectHandle(), false);
  for (const auto& h : rewardImagesInChestPanel) SetShown(h.Get() ? h->gameObject().handle() : engine::ObjectHandle(), false);
  // In the next-reward panel the icon's parent is switched, the same object CloseNextRewardPanel
  // later moves.
  for (const auto& h : nextRewardImages)
    if (engine::Image* image = h.Get())
      if (engine::Transform* parent = image->transform().parent()) parent->gameObject().SetActive(false);
  const auto& rewards = currentQuestChestData_->rewards;
  for (size_t i = 0; i < rewards.size(); ++i) {
    const Ulvren::QuestChestRewardData& reward = rewards[i];
    engine::Image* images[] = {At(rewardImagesInPreview, i), At(rewardImagesInChestPanel, i), At(nextRewardImages, i)};
    engine::Text* counters[] = {At(rewardCountInPreview, i), At(rewardCounterInChestPanel, i), At(nextRewardCounters, i)};
    if (images[0]) images[0]->gameObject().SetActive(true);
    if (images[1]) images[1]->gameObject().SetActive(true);
    if (images[2])
      if (engine::Transform* parent = images[2]->transform().parent()) parent->gameObject().SetActive(true);
    std::string label;
    if (reward.type == DailySpinType::InfiniteEnergy) label = fmt::format("x{0} \n دقیقه", reward.amount);
    else if (reward.type == DailySpinType::Coin) label = fmt::format("x{0}", reward.amount * CoinModifier());
    else label = fmt::format("x{0}", reward.amount);
    for (engine::Text* t : counters)
      if (t != nullptr) {
        // The counter is hidden for a reward without a positive amount.
        t->gameObject().SetActive(reward.amount > 0);
        t->SetText(label);
      }
    // Icons are stored from the reward type's value 1 on, so value 1 uses entry 0. Value 0 gives
    // -1 and, like a type past the list, keeps the picture the slot already had.
    const int icon = static_cast<int>(reward.type) - 1;
    if (icon < 0 || icon >= static_cast<int>(rewardIcons.size())) continue;
    engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(rewardIcons[static_cast<size_t>(icon)]);
    // Blocks until the sprite is loaded, so it is there when the images take it by name below.
    load.WaitForCompletion();
    // The menu's holder keeps the handle, which would otherwise end with this pass of the loop.
    if (MenuAssetManager* holder = MenuAssetManager::instance()) holder->loadedAssetsHandles.push_back(load);
    for (engine::Image* image : images)
      if (image != nullptr) image->SetSprite(rewardIcons[static_cast<size_t>(icon)]);
  }
  SetShown(questChestProgressBar, false);
  if (engine::Text* t = nextRewardPanelTitle.Get()) t->SetText(currentQuestChestData_->questTitle);
}

// Opens the preview once per chest: the flag is saved, so a restart at progress 0 does not open it
// again, and ChestButton clears it for the next chest.
void QuestChestManager::OfferPreview() {
  engine::SaveFile& save = engine::Storage::Save();
  if (save.GetBool(chestPreviesKey).valueOr(false)) return;
  // A chest without a title returns before the flag is set and so does not use up the preview.
  if (currentQuestChestData_->questTitle.empty()) return;
  save.SetBool(chestPreviesKey, true);
  SetShown(nextRewardPanel, true);
}

void QuestChestManager::CloseNextRewardPanel() {
  // A second tap during the flight would record the slots' places while they are away from home.
  if (nextRewardPanelIsClosing) return;
  nextRewardPanelIsClosing = true;
  StartRoutine([this]() -> engine::Routine {
    struct Slot {
      engine::ObjectHandle object;
      engine::Vec2 at;  // its place in the container, to come back to
    };
    std::vector<Slot> slots;
    engine::ObjectHandle container;
    for (const auto& h : nextRewardImages)
      if (engine::Image* image = h.Get())
        if (engine::Transform* parent = image->transform().parent(); parent != nullptr && parent->gameObject().activeSelf()) {
          slots.push_back({parent->gameObject().handle(), engine::RectTransform::Of(parent->gameObject()).anchoredPosition()});
          if (engine::Transform* c = parent->parent()) container = c->gameObject().handle();
        }
    // The slots fly into the chest of the bar.
    engine::Object* chestBar = chestProgresBarObject.Get();
    // Without a chest bar the slots fly to this object instead.
    engine::Transform* target = chestBar != nullptr ? &chestBar->transform() : &transform();
    for (const Slot& s : slots)
      if (engine::Object* o = s.object.Get()) {
        o->transform().SetParent(target, true);
        engine::Tweens::Scale(*o, engine::Vec3{1.3f, 1.3f, 1}, 0.2f);
      }
    // Lets the 0.2 s growth finish, since the next scale is worked out from the size reached.
    co_await engine::WaitForSeconds(0.2);
    for (const Slot& s : slots) {
      if (engine::Object* o = s.object.Get()) {
        engine::Object* bar = chestProgresBarObject.Get();
        engine::Tweens::Move(*o, bar != nullptr ? bar->transform().position() : transform().position(), 0.5f);
        // After the first growth to 1.3 this makes 1.95.
        const engine::Vec3 grown = o->transform().localScale() * 1.5f;
        engine::ObjectHandle h = s.object;
        // Growing and shrinking take 0.25 s each, together the 0.5 s of the move, so a slot
        // vanishes as it arrives.
        engine::Tweens::Scale(*o, grown, 0.25f).OnComplete([h] {
          if (engine::Object* x = h.Get()) engine::Tweens::Scale(*x, engine::Vec3{0, 0, 0}, 0.25f);
        });
      }
      // Staggers the slots, each setting off 0.2 s after the one before.
      co_await engine::WaitForSeconds(0.2);
    }
    co_await engine::WaitForSeconds(0.2 * static_cast<double>(slots.size()));
    for (const Slot& s : slots)
      if (engine::Object* o = s.object.Get()) {
        // Back under the container first, because the anchored position was measured there.
        // Without this step the next chest would find its slots in the bar at scale 0.
        if (engine::Object* c = container.Get()) o->transform().SetParent(&c->transform(), false);
        engine::RectTransform::Of(*o).SetAnchoredPosition(s.at);
        o->transform().SetLocalScale({1, 1, 1});
      }
    nextRewardPanelIsClosing = false;
    SetShown(nextRewardPanel, false);
  });
}

void QuestChestManager::TryShowQuestChestPanel(const bus::Callback& onChestClosed) {
  // When there is nothing to open the caller's action runs at once, so its sequence does not
  // stall.
  if (!RunFull()) {
    if (onChestClosed) onChestClosed();
    return;
  }
  // Kept until ChestButton has paid.
  OnChestClosed = onChestClosed;
  // The bars stay hidden until SetNewQuestChestData brings a new chest.
  SetShown(chestProgresBarObject, false);
  SetShown(questPanelProgressBar, false);
  SetShown(chestRewardPanel, true);
}

void QuestChestManager::ChestButton() {
  // Only a full run pays, and paying ends the run: a second tap finds nothing to open.
  if (!RunFull()) {
    engine::Log::Warning("quest chest: the chest is not full; nothing is granted");
    return;
  }
  engine::Storage::Save().SetBool(chestPreviesKey, false);
  // Must come before the chest is cleared, as it reads the rewards from it.
  GrantRewards();
  currentQuestChestData_ = nullptr;
  currentProgress_ = 0;
  // The ended run is saved before the caller's action, so a restart from there on does not find
  // the full chest again.
  Save();
  SetShown(chestRewardPanel, false);
  // Taken out of the member before the call, since the action may set a new chest or register
  // another closing action.
  bus::Callback next = std::move(OnChestClosed);
  OnChestClosed = nullptr;
  if (next) next();
}

// Pays the rewards of the current chest, which must not be null. Types without a case here give
// nothing.
void QuestChestManager::GrantRewards() {
  using Car = Ulvren::SpecialCarType;
  for (const Ulvren::QuestChestRewardData& reward : currentQuestChestData_->rewards) {
    const int amount = reward.amount;
    switch (reward.type) {
      case DailySpinType::Joker: GrantCar(Car::Joker, Resource::joker, amount); break;
      case DailySpinType::Clown: GrantCar(Car::Clown, Resource::clown, amount); break;
      case DailySpinType::Police: GrantCar(Car::Police, Resource::police, amount); break;
      case DailySpinType::TowTruck: GrantCar(Car::TowTruck, Resource::towTruck, amount); break;
      // The bundle gives its amount of each car: an amount of 2 stands for 2 jokers, 2 police cars
      // and 2 clowns, reported as three separate gains.
      case DailySpinType::Bundle_Joker_Police_Clown:
        GrantCar(Car::Joker, Resource::joker, amount);
        GrantCar(Car::Police, Resource::police, amount);
        GrantCar(Car::Clown, Resource::clown, amount);
        break;
      case DailySpinType::InfiniteEnergy: EventBroker::CallAddInfiniteEnergy(amount); break;
      case DailySpinType::Coin:
        Report(Resource::coin, amount);
        EventBroker::CallAddCoinRequest(amount);
        engine::Log::Error("coin");
        break;
      default: break;
    }
  }
}

// Gives, for example, "chest=3/5" for three of five quests done.
std::string QuestChestManager::Describe() const {
  if (!currentQuestChestData_) return "chest=none";
  return fmt::format("chest={}/{}", currentProgress_, currentQuestChestData_->numberOfQuests);
}
