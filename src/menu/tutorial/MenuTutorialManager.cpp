/*
 * Queues the pending steps of a requested level and works through them from the head. The menu
 * comes in through two callbacks in MenuLinks, one asking whether a level has pending steps and
 * one starting them. A step with dialogue waits for DialogButton, while a step without dialogue
 * runs its unlock inside ShowTutorial; both end in CompleteHead, which marks and saves the step,
 * drops it from the queue and shows the next. The queue holds positions in GameSceneManager's
 * list, so that list must keep its order while steps wait.
 */
#include "menu/tutorial/MenuTutorialManager.h"

#include "menu/MenuLinks.h"
#include "menu/unlockables/DailySpinUnlockable.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/PurchaseRewards.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace {

using Ulvren::LockedUiElements;
using Ulvren::MenuTutorialPlayable;
using Ulvren::SpecialCarType;

// What an unlock step of a special car does: the car, the levels it makes current when it acts
// without dialogue (in order), and the unlock panel it raises.
struct CarUnlock {
  MenuTutorialPlayable type;
  SpecialCarType car;
  std::vector<int> targetLevels;
  LockedUiElements panel;
};

const std::array<CarUnlock, 4> kCarUnlocks{{
    {MenuTutorialPlayable::JokerPanel, SpecialCarType::Joker, {10}, LockedUiElements::JokerBtn},
    {MenuTutorialPlayable::ClownPanel, SpecialCarType::Clown, {25}, LockedUiElements::ClownBtn},
    {MenuTutorialPlayable::PolicePanel, SpecialCarType::Police, {42}, LockedUiElements::PoliceBtn},
    {MenuTutorialPlayable::TowTruckPanel, SpecialCarType::TowTruck, {42, 55}, LockedUiElements::TowTruckBtn},
}};
constexpr int kGarageTargetLevel = 19;

// A missing key and a value that can't be read both count as false, so on a new save the daily
// wheel's step is pending.
bool SavedFlag(const char* key) {
  const engine::SaveFile& save = engine::Storage::Save();
  return save.HasKey(key) && save.GetBool(key).valueOr(false);
}

void Analytics(const std::function<void(AnalyticsEventManager&)>& send) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) send(*analytics);
}

}  // namespace

// ---------------------------------------------------------------- life

void MenuTutorialManager::Awake() {
  if (MenuTutorialManager* live = instance(); live != nullptr && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
  MenuLinks& links = MenuLinks::Get();
  // Both callbacks capture nothing and look up instance() on each call, so a call after the
  // manager has gone finds null instead of a dangling pointer.
  links.tutorialPendingFor = [](int index) {
    MenuTutorialManager* tutorial = instance();
    return tutorial != nullptr && tutorial->CheckForTutorial(index);
  };
  links.setupTutorial = [](int index) {
    if (MenuTutorialManager* tutorial = instance()) tutorial->SetupTutorial(index);
  };
}

void MenuTutorialManager::OnDestroy() {
  // A duplicate on its way out must not clear the links that belong to the live manager.
  if (instance_.Get() != this) return;
  instance_.Reset();
  MenuLinks::Get().tutorialPendingFor = nullptr;
  MenuLinks::Get().setupTutorial = nullptr;
}

// Points into GameSceneManager's own list, not a copy, so CompleteHead's change to `done` lands
// there; null without a scene manager.
std::vector<Ulvren::TutorialMenuData>* MenuTutorialManager::Steps() const {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->menuTutorialData : nullptr;
}

// The wheel's step ignores `done` and asks the saved flag, which this class only reads.
bool MenuTutorialManager::Pending(const Ulvren::TutorialMenuData& step) {
  if (step.playableType == MenuTutorialPlayable::DailySpin) return !SavedFlag(dailySpinUnlockedKey);
  return !step.done;
}

// ---------------------------------------------------------------- requests

bool MenuTutorialManager::CheckForTutorial(int levelNumber) const {
  const std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  if (steps == nullptr) return false;
  // levelNumber counts from zero and showThisAt from one: index 4 finds the steps with showThisAt
  // 5.
  return std::any_of(steps->begin(), steps->end(),
                     [&](const Ulvren::TutorialMenuData& s) { return s.showThisAt == levelNumber + 1 && Pending(s); });
}

void MenuTutorialManager::SetupTutorial(int levelNumber) {
  const std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  if (steps == nullptr) return;
  // Read before the loop, because the pushes below would make an idle queue look busy.
  const bool wasIdle = tmpIndexes.empty();
  for (size_t i = 0; i < steps->size(); ++i) {
    const Ulvren::TutorialMenuData& step = (*steps)[i];
    if (step.showThisAt != levelNumber + 1 || !Pending(step)) continue;
    // A step already waiting in the queue is not queued again.
    if (std::find(tmpIndexes.begin(), tmpIndexes.end(), static_cast<int>(i)) != tmpIndexes.end()) continue;
    tmpIndexes.push_back(static_cast<int>(i));
  }
  if (tmpIndexes.empty()) return;
  // A head that waits for its dialogue button stays as it is; an idle queue shows its new head.
  if (wasIdle) ShowTutorial((*steps)[static_cast<size_t>(tmpIndexes.front())]);
}

// ---------------------------------------------------------------- showing

void MenuTutorialManager::SetActive(const engine::ObjectHandle& object, bool active) {
  if (engine::Object* o = object.Get()) o->SetActive(active);
}

void MenuTutorialManager::DarkenHeaderAndFooter(bool on) {
  SetActive(headerDarkMask, on);
  SetActive(footerDarkMask, on);
}

void MenuTutorialManager::MaskOutButtonLevel5(bool on) {
  SetActive(button5MaskOutDarken, on);
  SetActive(fakeButton, on);
  const engine::Object* level5 = button5.Get();
  if (level5 == nullptr) return;
  // Layout must be settled before the button's position is read, or the hole could land where the
  // button was earlier. Only x and y are taken over; each part keeps its own z.
  engine::Canvas::ForceUpdateCanvases(engine());
  const engine::Vec3 at = level5->transform().position();
  for (const engine::ObjectHandle& part : {button5MaskOutDarken, fakeButton})
    if (engine::Object* o = part.Get()) o->transform().SetPosition({at.x, at.y, o->transform().position().z});
}

void MenuTutorialManager::FullScreenDarken(bool on) { SetActive(fullScreenBlackMask, on); }

void MenuTutorialManager::FullScreenTouchBlock(bool on) { SetActive(fullScreenTransparentMask, on); }

void MenuTutorialManager::ShowDialog(int indexPos) {
  engine::Object* box = dialogBox.Get();
  if (box == nullptr) return;
  box->SetActive(true);
  // An index outside the table leaves the box visible where it last stood, so its button can still
  // be pressed and the queue moves on.
  if (indexPos >= 0 && static_cast<size_t>(indexPos) < dialogPositions.size())
    engine::RectTransform::Of(*box).SetAnchoredPosition(dialogPositions[static_cast<size_t>(indexPos)]);
  else engine::Log::Warning("menu tutorial: no dialogue position {}", indexPos);
}

// The three masks follow this step's flags, on or off, so those of the step before don't linger.
void MenuTutorialManager::ShowTutorial(const Ulvren::TutorialMenuData& data) {
  DarkenHeaderAndFooter(data.darkenHeaderFooter);
  MaskOutButtonLevel5(data.maskoutLevelButton);
  FullScreenTouchBlock(data.fullScreenTouchBlock);
  if (data.text != noDialogue) {
    if (data.showThisAt == mapTutorialLevel) {
      Analytics([](AnalyticsEventManager& a) {
        a.SendDesignEvent("onboarding", "puzzle", "58-CampaignMap-Toturial-Button-Done");
        a.TrackEvent("58-CampaignMap-Toturial-Button-Done");
      });
    }
    ShowDialog(data.dialogPos);
    if (engine::Text* label = tutorialmenuDialog.Get()) label->SetText(data.text);
    return;
  }
  std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  if (steps == nullptr || tmpIndexes.empty()) return;
  const Ulvren::TutorialMenuData step = (*steps)[static_cast<size_t>(tmpIndexes.front())];
  RunUnlock(step, false);
  if (step.showThisAt == mapTutorialLevel && step.maskoutLevelButton) {
    Analytics([](AnalyticsEventManager& a) {
      a.TrackEvent("tutorial_finish");
      a.TrackRegionalEvent("tutorial_finish");
    });
  }
  // May call ShowTutorial again for the next step, so several steps without dialogue in a row
  // finish within one call; the recursion ends at a dialogue or an empty queue.
  CompleteHead();
}

// Works on the head of the queue, and does nothing when it is empty. Callers hide the box and
// masks first, since CompleteHead may already put up the next step's, and hiding them afterwards
// would wipe those out.
void MenuTutorialManager::DialogButton() {
  std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  if (steps == nullptr || tmpIndexes.empty()) return;
  const Ulvren::TutorialMenuData step = (*steps)[static_cast<size_t>(tmpIndexes.front())];
  RunUnlock(step, true);
  if (step.showThisAt == mapTutorialLevel && step.fullScreenTouchBlock && step.darkenHeaderFooter) {
    Analytics([](AnalyticsEventManager& a) {
      a.SendDesignEvent("onboarding", "59-Tap-On-Level-5");
      a.TrackEvent("59-Tap-On-Level-5");
    });
  }
  if (step.showThisAt == mapTutorialLevel && step.maskoutLevelButton) {
    Analytics([](AnalyticsEventManager& a) {
      a.TrackEvent("tutorial_finish");
      a.TrackRegionalEvent("tutorial_finish");
    });
  }
  CompleteHead();
}

void MenuTutorialManager::CompleteHead() {
  std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  if (steps == nullptr || tmpIndexes.empty()) return;
  Ulvren::TutorialMenuData& step = (*steps)[static_cast<size_t>(tmpIndexes.front())];
  // A wheel that hasn't been spun leaves `done` false, so the step comes back at a later request,
  // yet it still leaves the queue below and the steps behind it aren't held up.
  step.done = step.playableType != MenuTutorialPlayable::DailySpin || SavedFlag(dailySpinUnlockedKey);
  // Saved before the next step shows, so closing the app during that step's dialogue doesn't lose
  // this one's state.
  if (DataManager* data = DataManager::Find("MenuTutorialManager")) data->SaveMenuTutorialDataWithID(*steps, saveKey);
  tmpIndexes.erase(tmpIndexes.begin());
  if (!tmpIndexes.empty()) ShowTutorial((*steps)[static_cast<size_t>(tmpIndexes.front())]);
}

void MenuTutorialManager::RunUnlock(const Ulvren::TutorialMenuData& step, bool withDialogue) {
  for (const CarUnlock& unlock : kCarUnlocks) {
    if (unlock.type != step.playableType) continue;
    EventBroker::CallPlaySound("BANNER-GAME-WON");
    if (withDialogue) {
      // The dialogue gives the player one car, by the rule of every reward.
      PurchaseRewards::GrantCars(unlock.car, PurchaseRewards::CarsToGrant(unlock.car, 1));
    } else {
      // From locked (-1) to an empty stock; a car already unlocked keeps its stock.
      const int stock = EventBroker::CallGetSpecialCar(unlock.car);
      // With a stock of -1 this adds 1 and reaches 0; with a stock of 3 it adds 0.
      EventBroker::CallAddSpecialCar(stock < 0 ? -stock : 0, unlock.car);
      for (int level : unlock.targetLevels) EventBroker::CallOnSetTargetLevel(level);
    }
    EventBroker::CallShowUnlockPanel(unlock.panel);
    return;
  }
  switch (step.playableType) {
    case MenuTutorialPlayable::DailySpin:
      // This only starts the pickup's flight, which finishes after the step has left the queue.
      if (DailySpinUnlockable* pickup = DailySpinUnlockable::instance()) pickup->GetCollected();
      else engine::Log::Info("menu tutorial: the daily wheel's pickup is not there");
      return;
    case MenuTutorialPlayable::GaragePanel:
      EventBroker::CallPlaySound("BANNER-GAME-WON");
      // The flag is written with or without dialogue; only the target level depends on it.
      engine::Storage::Save().SetBool(garageUnlockedKey, true);
      if (!withDialogue) EventBroker::CallOnSetTargetLevel(kGarageTargetLevel);
      EventBroker::CallShowUnlockPanel(LockedUiElements::Garage);
      return;
    default:
      return;
  }
}

std::string MenuTutorialManager::Describe() const {
  const std::vector<Ulvren::TutorialMenuData>* steps = Steps();
  // Counts pending steps of every level, while `queued` covers those waiting or showing now.
  const long pending = steps != nullptr ? std::count_if(steps->begin(), steps->end(), Pending) : 0;
  return fmt::format("steps={} pending={} queued={}", steps != nullptr ? steps->size() : 0, pending, tmpIndexes.size());
}
