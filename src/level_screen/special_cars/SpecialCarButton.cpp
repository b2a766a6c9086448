/*
 * Handles the special-car buttons of a level: selecting, switching, cancelling, using up and
 * buying. A press runs UseSpecialCar, ButtonType and ShowCancelIcon in that order; the first puts
 * the car into the level's reward slot, the second records the selection, the third updates the
 * buttons or opens the buy panel. All three share selectedBTN, and lastCancelIcon with
 * lastSelectedBTN remembers the selection that stands. ResetBtns later charges the selected car
 * and clears the selection, while buySpecialCarBtn sells the car whose offer was opened last.
 */
#include "level_screen/special_cars/SpecialCarButton.h"

#include "level_screen/special_cars/SpecialCarButtonStateManager.h"
#include "puzzle/car/CarTemplateRecord.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/data/GameData.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

using Ulvren::SpecialCarState;
using Ulvren::SpecialCarType;

namespace {

// The button of each car: its name, car template, look, sounds, shop details and analytics kind.
struct CarButtonRow {
  const char* name;
  SpecialCarType type;
  // Pointers to members let one constant table serve the component: the car key and the state are
  // read from the instance at the moment of use.
  std::string SpecialCarButton::*car;
  engine::Handle<SpecialCarButtonStateManager> SpecialCarButton::*state;
  const char* startSound;
  const char* cancelSound;
  Ulvren::PowerUpDetails GameData::*details;
  AnalyticsEventManager::ResourceType resource;
};

// A press finds its row by the exact name, so the names here must match those the buttons pass,
// case included.
const CarButtonRow kRows[] = {
    {"Joker", SpecialCarType::Joker, &SpecialCarButton::rainbowCar, &SpecialCarButton::rainbowCarState,
     "LGBTQA+-START-SPECIAL", "joker_cancel", &GameData::jokerDetails, AnalyticsEventManager::ResourceType::joker},
    {"Clown", SpecialCarType::Clown, &SpecialCarButton::clownCar, &SpecialCarButton::clownCarState,
     "MULLAH-START-SPECIAL", "clown_cancel", &GameData::clownDetails, AnalyticsEventManager::ResourceType::clown},
    {"Police", SpecialCarType::Police, &SpecialCarButton::policeCar, &SpecialCarButton::policeCarState,
     "POLICE-START-SPECIAL", "police_cancel", &GameData::policeDetails, AnalyticsEventManager::ResourceType::police},
    {"TowTruck", SpecialCarType::TowTruck, &SpecialCarButton::towTruck, &SpecialCarButton::towTruckState,
     "TOW-TRUCK-START-SPECIAL", "towtruck_cancel", &GameData::towTruckDetails,
     AnalyticsEventManager::ResourceType::towTruck},
};

const CarButtonRow* RowOf(const std::string& name) {
  for (const CarButtonRow& row : kRows)
    if (name == row.name) return &row;
  return nullptr;
}

const CarButtonRow* RowOf(SpecialCarType type) {
  for (const CarButtonRow& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

bool IsFree(const LevelStateManager& level, SpecialCarType type) {
  // The zero check is needed because the mask test alone would call type 0 free: anything & 0
  // equals 0.
  return static_cast<int>(type) != 0 && (level.FreeSpecialCar & type) == type;
}

bool IsCar(const std::string& key) { return !key.empty() && engine::Engine::Get().assets().HasTemplate(key); }

}  // namespace

void SpecialCarButton::Start() {
  EventBroker::ResetSpecialCarBtn.Subscribe(this, &SpecialCarButton::ResetBtns);
  listening_ = true;
}

void SpecialCarButton::OnDestroy() {
  // Start may never have run, and then there is no subscription to take back.
  if (listening_) EventBroker::ResetSpecialCarBtn.Unsubscribe(this, &SpecialCarButton::ResetBtns);
}

// Both the ordinary and the tutorial wait count. True also guarantees a level instance, which is
// why the callers dereference Instance() without a check.
bool SpecialCarButton::InWaitState() const {
  LevelStateManager* level = LevelStateManager::Instance();
  return level != nullptr &&
         (level->currentState == &level->waitForInputState || level->currentState == &level->tutorialWaitForInputState);
}

engine::Handle<SpecialCarButtonStateManager> SpecialCarButton::StateOf(SpecialCarType type) const {
  const CarButtonRow* row = RowOf(type);
  return row != nullptr ? this->*row->state : engine::Handle<SpecialCarButtonStateManager>{};
}

void SpecialCarButton::Press(const std::string& name, const engine::ObjectHandle& cancelIcon) {
  // Must come before ButtonType: it compares the pressed car with the selection from before the
  // press, to tell a first press, a switch and a cancel apart.
  UseSpecialCar(name);
  ButtonType(name);
  ShowCancelIcon(cancelIcon);
}

void SpecialCarButton::UseSpecialCar(const std::string& SpecialCarPath) {
  const CarButtonRow* row = RowOf(SpecialCarPath);
  if (row == nullptr || !InWaitState()) return;
  LevelStateManager& level = *LevelStateManager::Instance();
  // With no stock and no free use the reward slot stays untouched; ShowCancelIcon then opens the
  // offer.
  if (EventBroker::CallGetSpecialCar(row->type) <= 0 && !IsFree(level, row->type)) return;
  // Pressing the selected button again is a cancel, so no start sound plays.
  if (selectedBTN != row->type) EventBroker::CallPlaySound(row->startSound);

  // The reward slot: the first selection keeps the level's own pending reward car aside; pressing
  // the selected button again gives it back, another button takes the slot over.
  const std::string& car = this->*row->car;
  // Example with reward R waiting: pressing Joker sets lastReward to R and reward to the rainbow
  // car; switching to Clown changes only reward; pressing Clown again brings R back and empties
  // lastReward.
  if (!IsCar(level.lastReward) && selectedBTN == kNone) level.lastReward = level.reward;
  if (selectedBTN == row->type) {
    level.reward = level.lastReward;
    level.lastReward.clear();
  } else {
    level.reward = car;
  }

  // The next-car panel shows the slot's car, else the queue's head.
  const std::string shown = IsCar(level.reward) ? level.reward : (level.tempCarList.empty() ? "" : level.tempCarList.front());
  CarTemplateRecord record;
  if (!shown.empty() && CarTemplateRecord::Read(shown, record)) EventBroker::CallSetNextCarMove(record.color.carType);

  // In the tutorial the settings are reset and applied again, since the entering car may have
  // changed.
  if (level.currentState == &level.tutorialWaitForInputState) {
    EventBroker::CallResetTutorialSettings();
    EventBroker::CallApplyTutorialSettings();
  }
}

void SpecialCarButton::ButtonType(const std::string& name) {
  const CarButtonRow* row = RowOf(name);
  if (row == nullptr || !InWaitState()) return;
  selectedBTN = row->type;
}

void SpecialCarButton::ShowCancelIcon(const engine::ObjectHandle& cancelIcon) {
  if (!InWaitState() || RowOf(selectedBTN) == nullptr) return;
  LevelStateManager& level = *LevelStateManager::Instance();
  // ButtonType has already switched the selection, so it is put back here. With Joker selected and
  // Police out of stock, buyPanelCar becomes Police and selectedBTN returns to Joker, whose car
  // still fills the reward slot.
  if (EventBroker::CallGetSpecialCar(selectedBTN) <= 0 && !IsFree(level, selectedBTN)) {
    // The press only opens the shop's offer: the selection stays what it was before it, so the
    // next press still keeps a pending reward car aside.
    buyPanelCar = selectedBTN;
    selectedBTN = lastCancelIcon.IsValid() ? lastSelectedBTN : kNone;
    EventBroker::CallShowBuySpecialCarPanel(buyPanelCar);
    return;
  }
  engine::Object* icon = cancelIcon.Get();
  // A visible cancel icon means this button was already selected, so the press takes the selection
  // back.
  if (icon != nullptr && icon->activeSelf()) {
    EventBroker::CallSetSpecialCarAmount(lastSelectedBTN, EventBroker::CallGetSpecialCar(selectedBTN));
    lastCancelIcon = {};
    EventBroker::CallPlaySound(RowOf(selectedBTN)->cancelSound);
    selectedBTN = kNone;
    return;
  }
  // Another button was selected until now: its count is sent to it again before the new one is
  // marked.
  if (lastCancelIcon.IsValid()) {
    EventBroker::CallSetSpecialCarAmount(lastSelectedBTN, EventBroker::CallGetSpecialCar(lastSelectedBTN));
    lastCancelIcon = {};
  }
  EventBroker::CallSetSpecialCarButtonState(selectedBTN, SpecialCarState::Selected);
  // Icon and type are stored together: a valid lastCancelIcon says that lastSelectedBTN is the
  // standing selection.
  lastCancelIcon = cancelIcon;
  lastSelectedBTN = selectedBTN;
}

void SpecialCarButton::ResetBtns() {
  // Nothing is selected, so there is nothing to charge.
  if (!lastCancelIcon.IsValid()) return;
  LevelStateManager* level = LevelStateManager::Instance();
  const SpecialCarType free = level != nullptr ? level->FreeSpecialCar : kNone;
  // Clears the free bits from the selection; what remains must come out of the stock. If Joker is
  // free, a selected Joker leaves nothing and only its free use is counted, while a selected
  // Police is taken from the stock. Without a level nothing counts as free.
  if ((selectedBTN & ~free) != kNone) {
    EventBroker::CallUseSpecialCar(selectedBTN);
  } else if (engine::Handle<SpecialCarButtonStateManager> state = StateOf(selectedBTN); state.IsValid()) {
    state->CountFreeUse();
  }
  EventBroker::CallDisplaySpecialCars();
  selectedBTN = kNone;
  if (engine::Object* icon = lastCancelIcon.Get()) icon->SetActive(false);
  lastCancelIcon = {};
}

// The panel's offer is the configured one: the price and the quantity it shows are what is paid
// and given. Too few coins open the shop; nothing is paid or given. A locked car is lifted to the
// quantity bought and becomes usable.
void SpecialCarButton::buySpecialCarBtn() {
  // buyPanelCar was set by the press that opened the offer; the current selection plays no part in
  // the purchase.
  const CarButtonRow* row = RowOf(buyPanelCar);
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (row == nullptr || scenes == nullptr) {
    engine::Log::Warning("the buy panel offers no special car");
    return;
  }
  const Ulvren::PowerUpDetails& details = scenes->gameData.*row->details;
  // Computed in 64 bits, so a large price times the modifier does not overflow.
  const std::int64_t cost = static_cast<std::int64_t>(details.price) * scenes->gameData.coinModifier;
  const int balance = EventBroker::CallGetCoinRequest();
  if (details.price <= 0 || details.quantity <= 0) {
    engine::Log::Warning("the offer of the {} has no price or no cars: nothing is sold", row->name);
    return;
  }
  if (balance < cost) {
    engine::Log::Info("coins {} are too few for the {} at {}: the shop opens", balance, row->name, cost);
    EventBroker::CallOnOpenShopPanel();
    return;
  }
  // The request carries the price before the modifier; cost serves the balance check and the log.
  const Ulvren::CurrencyRespone paid = EventBroker::CallSubtractCoinRequest(static_cast<float>(details.price));
  if (!paid.success) {
    engine::Log::Warning("the {} was not bought: {}", row->name, paid.report.value_or(""));
    return;
  }
  engine::Log::Info("bought {} {} for {} coins; coins left {}", details.quantity, row->name, cost, paid.balance);
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::coin, static_cast<float>(details.price),
                                 "BuyPowerupInGame");
    analytics->SendResourceEvent(true, row->resource, static_cast<float>(details.quantity), "BuyPowerupInGame");
  }
  const int stock = EventBroker::CallGetSpecialCar(row->type);
  // A negative stock marks a locked car, and the deficit is added on top: stock -1 and quantity 3
  // add 4, which ends at 3.
  EventBroker::CallAddSpecialCar(stock < 0 ? details.quantity - stock : details.quantity, row->type);
  // The stock is read back after the addition, so the button shows the new total.
  EventBroker::CallSetSpecialCarAmount(row->type, EventBroker::CallGetSpecialCar(row->type));
  if (stock < 0) EventBroker::CallSetSpecialCarButtonState(row->type, SpecialCarState::Normal);
}

std::string SpecialCarButton::Describe() const {
  auto name = [](SpecialCarType type) {
    const CarButtonRow* row = RowOf(type);
    return row != nullptr ? row->name : "none";
  };
  return fmt::format("selected {}, cancel icon of {}", name(selectedBTN), lastCancelIcon.IsValid() ? name(lastSelectedBTN) : "none");
}
