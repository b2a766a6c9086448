/*
 * Lets rescue tests drive the offers through the real event broker while the fixture supplies the
 * answers. A test sets balances and counts directly in the bank, raises an event or presses a
 * button, and then reads the bank's lines and the kept analytics events. Setup order matters: the
 * online platform is installed before the level screen is built, and the bank listens before the
 * ad components are added. Teardown runs the other way round, screen first and platform last.
 */
#pragma once
// The level screen on its own (ScreenFixture) with what the rescue offers talk to: a bank that
// answers the coin, special-car and lose-count requests and writes down what it is asked, the
// rewarded-ad stand-in behind the game's ad manager, and analytics that keep the design events.

#include "level_screen/ScreenFixture.h"
#include "level_screen/rescue/NoMoreMovesPanel.h"
#include "level_screen/rescue/PoliceAdPanel.h"

#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/OnlinePlatform.h"

#include "engine/ads/RewardedAds.h"
#include "engine/device/Device.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Tests write its fields directly. The handlers read them at the moment of each request, so a
// change takes effect at the next one.
struct RescueBank {
  int coins = 0;       // the shown balance
  int loseCount = 0;   // out-of-moves losses of the level
  int levelLoses = 0;  // losses of the level, for the third-attempt offer
  // A type with no entry counts as 0, which differs from a stored -1.
  std::map<Ulvren::SpecialCarType, int> cars;
  std::map<Ulvren::SpecialCarType, Ulvren::SpecialCarState> buttons;
  std::map<Ulvren::SpecialCarType, int> shownAmounts;
  // Charges, added cars, moves and shop openings, in call order. Reads, button states and shown
  // amounts leave no line.
  std::vector<std::string> lines;

  int Coins() { return coins; }
  bool refuse = false;  // the coin owner refuses every charge (its save failed)
  // A refusal returns before anything is written or taken, so it leaves no line. Otherwise the
  // amount is taken without comparing it to the balance: 500 from 500 writes "subtract 500" and
  // leaves 0, so checking the price is up to the caller.
  Ulvren::CurrencyRespone Subtract(int amount) {
    if (refuse) return {false, coins, "data save/load error"};
    lines.push_back(fmt::format("subtract {}", amount));
    coins -= amount;
    return {true, coins, ""};
  }
  // Asks contains first, because indexing the map would create an entry for a mere question.
  int Car(Ulvren::SpecialCarType type) { return cars.contains(type) ? cars[type] : 0; }
  void AddCar(int amount, Ulvren::SpecialCarType type) {
    lines.push_back(fmt::format("add car {} {}", static_cast<int>(type), amount));
    cars[type] = Car(type) + amount;
  }
  void ButtonState(Ulvren::SpecialCarType type, Ulvren::SpecialCarState state) { buttons[type] = state; }
  void Amount(Ulvren::SpecialCarType type, int amount) { shownAmounts[type] = amount; }
  // The level number is ignored here and in Loses; one count answers for every level.
  int LoseWithHelp(int) { return loseCount; }
  int Loses(int) { return levelLoses; }
  // Records the amount without adding cars to the level's queue.
  void Moves(int amount) { lines.push_back(fmt::format("moves {}", amount)); }
  void Shop() { lines.push_back("shop"); }
  int OpenLevel() { return 7; }

  // Counts lines that begin with the prefix; rfind from position 0 can match only at the start.
  // "moves" finds "moves 5", but "subtract 5" would also find "subtract 500", so give the full
  // amount when it matters.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // The handlers are bound to this object's address, so the bank must stay in place while these
  // events can be raised.
  void Listen() {
    EventBroker::GetCoinRequest.Subscribe(this, &RescueBank::Coins);
    EventBroker::SubtractCoinRequest.Subscribe(this, &RescueBank::Subtract);
    EventBroker::GetSpecialCar.Subscribe(this, &RescueBank::Car);
    EventBroker::AddSpecialCar.Subscribe(this, &RescueBank::AddCar);
    EventBroker::SetSpecialCarButtonState.Subscribe(this, &RescueBank::ButtonState);
    EventBroker::SetSpecialCarAmount.Subscribe(this, &RescueBank::Amount);
    EventBroker::GetLevelLoseWithHelpCount.Subscribe(this, &RescueBank::LoseWithHelp);
    EventBroker::GetLevelLoseCount.Subscribe(this, &RescueBank::Loses);
    EventBroker::AddCarToCarListWithAnimation.Subscribe(this, &RescueBank::Moves);
    EventBroker::OnOpenShopPanel.Subscribe(this, &RescueBank::Shop);
    EventBroker::ReturnOpenLevel.Subscribe(this, &RescueBank::OpenLevel);
  }
};

// Overrides both send methods without calling the base, so events end up in these vectors as text
// that tests can compare.
class DesignEventsKept : public AnalyticsEventManager {
 public:
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    events.push_back(DesignEventId(c1, c2, c3, c4, c5));
  }
  void SendResourceEvent(bool source, ResourceType type, float amount, const std::string& item) override {
    resources.push_back(fmt::format("{} {} {} {}", source ? "source" : "sink", static_cast<int>(type), amount, item));
  }
  std::vector<std::string> events;
  std::vector<std::string> resources;
};

// Base for the rescue tests; a derived SetUp calls this one first and then adds its own state.
class RescueFixture : public ScreenFixture {
 protected:
  using Option = Ulvren::alternativeOptions;
  using Car = Ulvren::SpecialCarType;

  void SetUp() override {
    platform = std::make_shared<OnlinePlatform>();
    platform->settings = std::make_shared<engine::Settings>();
    platform->secureStore = std::make_shared<engine::SecureStore>();
    // The device takes references to the settings and the secure store, so both must exist before
    // it.
    platform->device = std::make_shared<engine::Device>(*platform->settings, *platform->secureStore);
    platform->rewardedAds = std::make_shared<engine::RewardedAds>();
    OnlinePlatform::Install(platform);
    ScreenFixture::SetUp();
    bank.Listen();
    engine::Object& online = eng.CreateObject("Online");
    online.AddComponent<AdManager>();
    online.AddComponent<PoliceAdManager>();
    online.AddComponent<LoseLevelAd>();
    analytics = &online.AddComponent<DesignEventsKept>();
    scenes->gameData.coinModifier = 10;
    scenes->currentLevel = 6;  // the rescue offers come from the third level on
    scenes->gameData.policeAdAmount = 3;
    scenes->gameData.loseLevelAdAmount = 3;
    // Runs a frame so the components added above have started before the test body.
    eng.Step(kFrame);
  }
  void TearDown() override {
    // The screen goes first, while the platform is still installed for whatever its teardown
    // touches.
    ScreenFixture::TearDown();
    OnlinePlatform::Install(nullptr);
  }

  // The argument order differs from Option's, so that short offers stay short: Offer(5, 500)
  // becomes Option{5, {}, {}, 500, 0}.
  static Option Offer(int moves, int price, int off = 0, std::vector<Car> cars = {}, std::vector<int> counts = {}) {
    return Option{moves, std::move(cars), std::move(counts), price, off};
  }
  engine::RewardedAds& ads() { return *platform->rewardedAds; }
  // Dereferences without a check, so the level screen must already have its panel object.
  NoMoreMovesPanel& panel() { return *ui->noMoveMovesPanel.Get()->GetComponent<NoMoreMovesPanel>(); }
  // An empty handle counts as not shown, and so does an active object under an inactive parent.
  bool Shown(const engine::ObjectHandle& object) { return object.Get() != nullptr && object.Get()->activeInHierarchy(); }
  // The "?" keeps a missing label apart from one with empty text.
  std::string TextOf(const engine::Handle<engine::Text>& label) { return label.Get() != nullptr ? label->text() : "?"; }
  // The level has run out of moves: the finish state holds it and the level screen shows the panel.
  void OutOfMoves() {
    level->currentState = &level->finishState;
    EventBroker::CallShowNoMoreMovesPanel();
    eng.Step(kFrame);
  }

  std::shared_ptr<OnlinePlatform> platform;
  RescueBank bank;
  DesignEventsKept* analytics = nullptr;
};
