// The special-car buttons of the level screen: selection and the reward slot, the stock shown on
// each button, free uses, the buy panel and what a purchase charges and gives.

#include "level_screen/ScreenFixture.h"

#include "level_screen/special_cars/SpecialCarButton.h"
#include "level_screen/special_cars/SpecialCarButtonStateManager.h"

#include "foundation/currency/CoinManager.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/SpecialCarManager.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <map>

namespace {

using T = Ulvren::SpecialCarType;
using S = Ulvren::SpecialCarState;

// Drives the special-car buttons with clicks and broker events and checks the reward slot, the
// stock, the button states and the purchases that follow. The fixture adds the player's data
// managers, records buy-panel offers and shop openings, and puts the level in a state that accepts
// presses. A test sets the stock, calls Start to pass the free car and the stock to the buttons,
// then plays the player's part with Press and Place. Selection runs this sequence once for each
// row of a table, while Buying adds prices and coins to the same fixture.
class SpecialCars : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    engine::Object& data = eng.CreateObject("Player data");
    data.AddComponent<DataManager>();
    data.AddComponent<SpecialCarManager>();
    data.AddComponent<CoinManager>();
    // Both subscriptions hold this object's address, so TearDown has to remove them before the
    // fixture is destroyed.
    EventBroker::ShowBuySpecialCarPanel.Subscribe(this, &SpecialCars::Offered);
    EventBroker::OnOpenShopPanel.Subscribe(this, &SpecialCars::Shop);
    eng.Step(kFrame);
    buttons = eng.FindObjectOfType<SpecialCarButton>();
    ASSERT_NE(buttons, nullptr);
    // Presses are ignored while the level is busy, for example in MovementCheckState, so without
    // this line the selection tests would see no change.
    level->currentState = &level->waitForInputState;
    // The red car is the queue's head, which the next-car panel falls back to when the slot is
    // empty.
    level->tempCarList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kBlueCar};
  }
  void TearDown() override {
    EventBroker::ShowBuySpecialCarPanel.Unsubscribe(this, &SpecialCars::Offered);
    EventBroker::OnOpenShopPanel.Unsubscribe(this, &SpecialCars::Shop);
    ScreenFixture::TearDown();
  }
  void Offered(T type) { offers.push_back(type); }
  void Shop() { ++shopOpened; }

  // Sets the stock of a car (from 0) and the button's start state as the level's start would.
  void Stock(T type, int count) {
    // The broker adds to the stock and cannot set it, so the difference is sent: with 2 held and a
    // target of 0 it adds -2. A target of -1 makes the car locked.
    EventBroker::CallAddSpecialCar(count - EventBroker::CallGetSpecialCar(type), type);
  }
  // T{} has the value zero and stands for no free car. The settings go out before the display
  // call, so the stock is drawn on buttons that already know whether they are free.
  void Start(T freeCar = T{}) {
    EventBroker::CallSetSpecialCarSettingsAtStart(freeCar);
    EventBroker::CallDisplaySpecialCars();
  }
  SpecialCarButtonStateManager& Button(T type) {
    // The true argument brings in inactive objects as well; the hidden-button test needs that,
    // since it looks up buttons whose objects are switched off.
    for (SpecialCarButtonStateManager* b : eng.FindObjectsOfType<SpecialCarButtonStateManager>(true))
      if (b->specialCarType == type) return *b;
    // The method returns a reference and has no null to give, so a missing button ends the test
    // with an exception.
    throw std::runtime_error("no button");
  }
  static const char* Name(T type) {
    switch (type) {
      case T::Joker: return "Joker";
      case T::Clown: return "Clown";
      case T::Police: return "Police";
      // TowTruck shares the default branch, so a new car type would be reported under its name
      // until it gets its own case.
      default: return "TowTruck";
    }
  }
  // A tap on the button, as the player gives it.
  void Press(T type) { Button(type).gameObject().GetComponent<engine::Button>()->Click(); }
  // The selected car enters the board: the slot's car is taken and the buttons are reset.
  void Place() {
    // The slot is emptied before the reset, so the buttons are reset with the car already gone, as
    // after a placement and unlike a cancel.
    level->reward.clear();
    EventBroker::CallResetSpecialCarBtn();
  }
  std::string Shown(T type) { return Button(type).number->text(); }

  SpecialCarButton* buttons = nullptr;
  std::vector<T> offers;
  int shopOpened = 0;
};

// ---------------------------------------------------------------- selection and the reward slot

struct SelectionCase {
  const char* name;
  std::map<T, int> stock;           // cars not named have none
  T freeCar{};                      // free in the level
  // Free uses the level grants: with 2 the button is still Free after one placement, with 1 it
  // turns Normal.
  int freeMoves = 0;
  std::string pending;              // the garage's reward car waiting in the slot
  std::vector<std::string> steps;   // "Joker"… a press; "place" the selected car enters the board
  // lastReward keeps a waiting reward car while a selected car occupies the slot, and a cancel
  // moves it back.
  std::string reward, lastReward;   // the slot afterwards
  T selected{};
  // Only the buttons named here are checked. The same goes for stockAfter and shown, so an empty
  // map there means no check and not a count of zero.
  std::map<T, S> states;            // button states afterwards
  std::map<T, int> stockAfter;
  std::map<T, std::string> shown;   // stock labels afterwards
  std::vector<T> offered;           // buy panels opened
  // Read only when the row has a free car.
  int freeUses = 0;                 // of the free car
};

const std::string kRainbow = PuzzleTemplates::kRainbowCar;
const std::string kClown = PuzzleTemplates::kClownCar;
const std::string kPolice = PuzzleTemplates::kPoliceCar;

// The values follow the order of the struct's fields. Take the row SelectOverAPendingRewardCar: a
// police car waits and Joker is pressed, so the slot holds the rainbow car and lastReward the
// police car. The next row presses Joker again, which puts the police car back and empties
// lastReward. Selecting costs nothing: the stock of 2 drops to 1 only in the rows with "place".
// The last free use gives three cars when the stock is 0 but leaves a stock of 2 as it is.
const SelectionCase kSelectionCases[] = {
    {"Select", {{T::Joker, 2}}, {}, 0, "", {"Joker"}, kRainbow, "", T::Joker, {{T::Joker, S::Selected}}, {{T::Joker, 2}}, {}, {}, 0},
    {"SelectThenCancel", {{T::Joker, 2}}, {}, 0, "", {"Joker", "Joker"}, "", "", T{}, {{T::Joker, S::Normal}},
     {{T::Joker, 2}}, {{T::Joker, "۲"}}, {}, 0},
    {"SelectOverAPendingRewardCar", {{T::Joker, 2}}, {}, 0, kPolice, {"Joker"}, kRainbow, kPolice, T::Joker,
     {{T::Joker, S::Selected}}, {}, {}, {}, 0},
    {"CancelGivesThePendingRewardCarBack", {{T::Joker, 2}}, {}, 0, kPolice, {"Joker", "Joker"}, kPolice, "", T{},
     {{T::Joker, S::Normal}}, {}, {}, {}, 0},
    {"AnotherButtonMovesTheSelectionAndKeepsTheRewardAside", {{T::Joker, 2}, {T::Clown, 1}}, {}, 0, kPolice,
     {"Joker", "Clown"}, kClown, kPolice, T::Clown, {{T::Joker, S::Normal}, {T::Clown, S::Selected}}, {},
     {{T::Joker, "۲"}}, {}, 0},
    {"PlacedTakesOneFromTheStock", {{T::Joker, 2}}, {}, 0, "", {"Joker", "place"}, "", "", T{}, {{T::Joker, S::Normal}},
     {{T::Joker, 1}}, {{T::Joker, "۱"}}, {}, 0},
    {"TheLastCarPlacedShowsPlus", {{T::Clown, 1}}, {}, 0, "", {"Clown", "place"}, "", "", T{}, {{T::Clown, S::Normal}},
     {{T::Clown, 0}}, {{T::Clown, "+"}}, {}, 0},
    {"AFreeCarPlacedCountsOneUseAndStaysFree", {}, T::Joker, 2, "", {"Joker", "place"}, "", "", T{},
     {{T::Joker, S::Free}}, {{T::Joker, 0}}, {}, {}, 1},
    {"AFreeCarCancelledCountsNoUse", {}, T::Joker, 2, "", {"Joker", "Joker"}, "", "", T{}, {{T::Joker, S::Free}},
     {{T::Joker, 0}}, {}, {}, 0},
    {"TheLastFreeUseOfANeverRatedLevelUnlocksThreeCars", {}, T::Joker, 1, "", {"Joker", "place"}, "", "", T{},
     {{T::Joker, S::Normal}}, {{T::Joker, 3}}, {{T::Joker, "۳"}}, {}, 1},
    {"TheLastFreeUseWithCarsInStockTurnsNormal", {{T::Joker, 2}}, T::Joker, 1, "", {"Joker", "place"}, "", "", T{},
     {{T::Joker, S::Normal}}, {{T::Joker, 2}}, {{T::Joker, "۲"}}, {}, 1},
    {"NoCarsOpensTheBuyPanelAndSelectsNothing", {}, {}, 0, kPolice, {"Joker"}, kPolice, "", T{}, {{T::Joker, S::Normal}},
     {{T::Joker, 0}}, {{T::Joker, "+"}}, {T::Joker}, 0},
    {"APendingRewardCarSurvivesAnOfferThenASelection", {{T::Clown, 1}}, {}, 0, kPolice, {"Joker", "Clown"}, kClown,
     kPolice, T::Clown, {{T::Clown, S::Selected}}, {}, {}, {T::Joker}, 0},
    {"AnOfferKeepsTheSelectionMadeBeforeIt", {{T::Clown, 1}}, {}, 0, "", {"Clown", "Joker", "place"}, "", "", T{},
     {{T::Clown, S::Normal}}, {{T::Clown, 0}}, {}, {T::Joker}, 0},
    {"AGarageRewardOfTheSameKindIsKeptAsideNotTakenForACancel", {{T::Joker, 2}}, {}, 0, kRainbow, {"Joker"}, kRainbow,
     kRainbow, T::Joker, {{T::Joker, S::Selected}}, {{T::Joker, 2}}, {}, {}, 0},
    {"ALockedCarIsOfferedAndStaysLocked", {{T::Police, -1}}, {}, 0, "", {"Police"}, "", "", T{},
     {{T::Police, S::Locked}}, {{T::Police, -1}}, {{T::Police, "+"}}, {T::Police}, 0},
};

// gtest builds a new fixture for each row, so slot, stock and recorded offers do not carry over
// from one row to the next.
class Selection : public SpecialCars, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, KeepsTheSlotTheStockAndTheButtonsRight) {
  const SelectionCase& c = GetParam();
  // Cars the row does not name are set to 0 explicitly, so the result does not depend on the stock
  // the managers begin with.
  for (T type : {T::Joker, T::Clown, T::Police, T::TowTruck}) Stock(type, c.stock.count(type) ? c.stock.at(type) : 0);
  // The level has its free car, its number of uses and the pending reward before Start announces
  // the free car to the buttons.
  level->FreeSpecialCar = c.freeCar;
  level->numberOfFreeMoves = c.freeMoves;
  level->reward = c.pending;
  Start(c.freeCar);
  for (const std::string& step : c.steps) {
    if (step == "place") {
      Place();
      continue;
    }
    // A step that matches no name presses nothing and raises no error, so a new row must spell its
    // steps exactly as Name does.
    for (T type : {T::Joker, T::Clown, T::Police, T::TowTruck})
      if (step == Name(type)) Press(type);
  }
  EXPECT_EQ(level->reward, c.reward);
  EXPECT_EQ(level->lastReward, c.lastReward);
  EXPECT_EQ(buttons->selectedBTN, c.selected);
  // The cancel icon belongs to Selected and the free sign to Free. Checking both against the state
  // also catches an icon left over from an earlier state.
  for (const auto& [type, state] : c.states) {
    EXPECT_EQ(Button(type).specialCarState, state) << Name(type);
    EXPECT_EQ(Button(type).cancelIcon->activeSelf(), state == S::Selected) << Name(type);
    EXPECT_EQ(Button(type).freeSign->activeSelf(), state == S::Free) << Name(type);
  }
  for (const auto& [type, count] : c.stockAfter) EXPECT_EQ(EventBroker::CallGetSpecialCar(type), count) << Name(type);
  for (const auto& [type, text] : c.shown) {
    EXPECT_EQ(Shown(type), text) << Name(type);
    // The plus sign has to agree with the label: shown with "+", hidden with a number.
    EXPECT_EQ(Button(type).plusSign->activeSelf(), text == "+") << Name(type);
  }
  // Compared in every row, so an empty list asserts that no buy panel was asked for.
  EXPECT_EQ(offers, c.offered);
  if (static_cast<int>(c.freeCar) != 0) {
    EXPECT_EQ(Button(c.freeCar).freeUses, c.freeUses);
  }
}

// The row's name becomes part of the test's name, so gtest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Selection, ::testing::ValuesIn(kSelectionCases),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(SpecialCars, TheNextCarPanelShowsTheSelectedCarThenThePendingOneOrTheQueueHead) {
  Stock(T::Joker, 2);
  Start();
  Press(T::Joker);
  EXPECT_EQ(ui->nextCarIcon->sprite(), ui->rainbowCarIcon);
  Press(T::Joker);
  EXPECT_EQ(ui->nextCarIcon->sprite(), ui->redCarIcon);  // the queue's head
  // With a reward car pending, selecting and cancelling puts it back in the slot, where it takes
  // precedence over the red car at the queue's head.
  level->reward = kPolice;
  Press(T::Joker);
  Press(T::Joker);
  EXPECT_EQ(ui->nextCarIcon->sprite(), ui->policeCarIcon);
}

TEST_F(SpecialCars, PressesOutsideTheWaitStatesDoNothing) {
  Stock(T::Joker, 2);
  Start();
  // Two cars are in stock, so the level's state is the one thing that can stop this press.
  level->currentState = &level->MovementCheckState;
  Press(T::Joker);
  EXPECT_EQ(buttons->selectedBTN, T{});
  EXPECT_TRUE(level->reward.empty());
  EXPECT_EQ(Button(T::Joker).specialCarState, S::Normal);
}

TEST_F(SpecialCars, AStockRefreshKeepsAFreeButtonDrawnAsFree) {
  level->FreeSpecialCar = T::Clown;
  level->numberOfFreeMoves = 2;
  Start(T::Clown);
  // Repeated refreshes must neither turn the button Normal nor count as uses, and the stock number
  // must stay hidden while the car is free.
  for (int i = 0; i < 3; ++i) EventBroker::CallDisplaySpecialCars();
  EXPECT_EQ(Button(T::Clown).specialCarState, S::Free);
  EXPECT_TRUE(Button(T::Clown).freeSign->activeSelf());
  EXPECT_FALSE(Button(T::Clown).number->gameObject().activeSelf());
  EXPECT_EQ(Button(T::Clown).freeUses, 0);
}

TEST_F(SpecialCars, HiddenButtonsAreHiddenAndLockedOnesShowTheirLock) {
  Stock(T::TowTruck, -1);
  Start();
  EventBroker::CallHideUIElement(LevelUIElement::All, false, 0);
  for (T type : {T::Joker, T::Clown, T::Police, T::TowTruck}) {
    EXPECT_EQ(Button(type).specialCarState, S::Hidden) << Name(type);
    EXPECT_FALSE(Button(type).gameObject().activeSelf()) << Name(type);
  }
  // activeSelf reads the object's own switch, so a hidden parent is not enough to pass: hiding a
  // locked button must also turn off the lock itself.
  EXPECT_FALSE(Button(T::TowTruck).specialCarLock->activeSelf());
}

// As drawn: a stock is drawn on its badge, and with none left the plus sign is drawn over the
// badge's "+" so that one plus shows, not two on each other.
TEST_F(SpecialCars, TheStockIsDrawnOnItsBadgeAndThePlusSignOverIt) {
  Stock(T::Joker, 2);
  Stock(T::Clown, 0);
  Start();
  const auto drawn = [&](T type) {
    std::vector<std::string> order;  // the button's stock and plus, in the order they are drawn
    // The list comes in drawing order, and graphics that belong to other objects are passed over.
    for (const engine::UiDrawItem& item : engine::Canvas::BuildDrawList(eng)) {
      const engine::Graphic* g = item.graphic.Get();
      if (g == nullptr) continue;
      // The badge and the stock text are two graphics found on the same object, so the cast to
      // Text is what tells them apart.
      if (&g->gameObject() == &Button(type).number->gameObject())
        order.push_back(dynamic_cast<const engine::Text*>(g) != nullptr ? "text " + Shown(type) : "badge");
      else if (&g->gameObject() == Button(type).plusSign.Get())
        order.push_back("plus sign");
    }
    return order;
  };
  EXPECT_EQ(drawn(T::Joker), (std::vector<std::string>{"badge", "text ۲"}));
  EXPECT_EQ(drawn(T::Clown), (std::vector<std::string>{"badge", "text +", "plus sign"}));
}

// ---------------------------------------------------------------- the buy panel

class Buying : public SpecialCars {
 protected:
  void SetUp() override {
    SpecialCars::SetUp();
    // Prices are configured unscaled and multiplied by this for the player: the Joker's 12 shows
    // and costs 24 coins, the police car's 30 costs 60. The last field of an offer is the number
    // of cars given.
    scenes->gameData.coinModifier = 2;
    // Offers unlike any fixed price list: what is charged and given can only come from here.
    scenes->gameData.jokerDetails = {"ماشین رنگین‌کمان", "با هر رنگی جفت می‌شود", 12, 4};
    scenes->gameData.policeDetails = {"ماشین پلیس", "یک ردیف را خالی می‌کند", 30, 2};
  }
  int Coins() { return EventBroker::CallGetCoinRequest(); }
  // The request takes unscaled coins, so 24 shown coins are sent as 12. The divisor must match the
  // coinModifier set above, and the float division keeps the half of an odd amount.
  void GiveCoins(int shown) { EventBroker::CallAddCoinRequest(static_cast<float>(shown) / 2); }
};

TEST_F(Buying, ThePanelShowsTheConfiguredOfferAndTheBuyChargesAndGivesExactlyThat) {
  GiveCoins(24);
  Start();
  Press(T::Joker);
  ASSERT_TRUE(ui->buySpecialCarPanel->activeSelf());
  EXPECT_EQ(ui->buySpecialCarPanelQuantity->text(), "+۴");
  EXPECT_EQ(ui->buySpecialCarPanelBtnTxt->text(), "خرید با ۲۴ سکه");
  // The player holds exactly the price, 24, so this also checks that an exact amount is accepted
  // and leaves 0.
  buttons->buySpecialCarBtn();
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(T::Joker), 4);
  EXPECT_EQ(Shown(T::Joker), "۴");
  EXPECT_FALSE(Button(T::Joker).plusSign->activeSelf());
  EXPECT_EQ(shopOpened, 0);
}

TEST_F(Buying, ALockedCarBoughtGetsTheQuantityShownAndCanBeSelected) {
  Stock(T::Police, -1);
  GiveCoins(100);
  Start();
  Press(T::Police);
  ASSERT_EQ(offers, std::vector<T>{T::Police});
  buttons->buySpecialCarBtn();
  // 100 - 30 × 2 = 40.
  EXPECT_EQ(Coins(), 40);
  // The stock was -1 and ends at 2, so the grant makes up for the locked value and the player gets
  // the whole quantity shown.
  EXPECT_EQ(EventBroker::CallGetSpecialCar(T::Police), 2);
  EXPECT_EQ(Button(T::Police).specialCarState, S::Normal);
  EXPECT_FALSE(Button(T::Police).specialCarLock->activeSelf());
  EXPECT_EQ(Shown(T::Police), "۲");
  Press(T::Police);
  EXPECT_EQ(buttons->selectedBTN, T::Police);
  EXPECT_EQ(level->reward, kPolice);
}

TEST_F(Buying, TooFewCoinsOpenTheShopAndChargeAndGiveNothing) {
  // 22 shown coins are 11 unscaled, one short of the price of 12.
  GiveCoins(22);
  Start();
  Press(T::Joker);
  buttons->buySpecialCarBtn();
  EXPECT_EQ(shopOpened, 1);
  EXPECT_EQ(Coins(), 22);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(T::Joker), 0);
  EXPECT_EQ(Shown(T::Joker), "+");
}

TEST_F(Buying, TheBuyPanelHoldsTheBoardsTouchesWhileItIsShown) {
  Start();
  Press(T::Joker);
  // The open panel keeps one entry in the level's pauseList. Switching it off must remove that
  // entry, or the board would stay held with no panel in sight.
  EXPECT_EQ(level->pauseList.size(), 1u);
  ui->buySpecialCarPanel->SetActive(false);
  EXPECT_TRUE(level->pauseList.empty());
}

}  // namespace
