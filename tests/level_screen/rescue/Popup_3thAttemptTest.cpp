// The third-attempt offer: opened at the level's start only on the third attempt, paid with a
// balance of at least its price.

#include "level_screen/rescue/Popup_3thAttempt.h"
#include "level_screen/rescue/RescueFixture.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

namespace {

// Adds to the rescue setup the tagged canvas and the coordinator that popups open through. Tests
// then start the level with a chosen lose count and look at the popup in front.
class Popup_3thAttemptTest : public RescueFixture {
 protected:
  void SetUp() override {
    RescueFixture::SetUp();
    engine::Object& canvas = eng.CreateObject("PanelCanvas");
    canvas.SetTag(ClientCoordinator::panelCanvasTag);
    canvas.AddComponent<engine::Canvas>();
    coordinator = &eng.CreateObject("Coordinator").AddComponent<ClientCoordinator>();
    scenes->currentLevel = 6;
    // One frame lets the new coordinator start before a test raises the level's start.
    eng.Step(kFrame);
  }
  // Gives null both when no popup is open and when the front one is of another type.
  Popup_3thAttempt* Front() {
    std::vector<Popup*> popups = coordinator->popups();
    return popups.empty() ? nullptr : dynamic_cast<Popup_3thAttempt*>(popups.front());
  }
  // The start ribbon offers the moves on its way (its clip's "ShowThirdAttemptPanel" event).
  Popup_3thAttempt* StartLevel(int loses) {
    // Set before the event, because the lose count is asked for while the start is being handled.
    bank.levelLoses = loses;
    EventBroker::CallShowLevelIntroAndOutro("Start");
    eng.StepSeconds(1.5, kFrame);
    return Front();
  }

  ClientCoordinator* coordinator = nullptr;
};

TEST_F(Popup_3thAttemptTest, OpensOnlyAtTheStartOfTheThirdAttempt) {
  // The count is of earlier losses, so the third attempt is 2. The counts that offer nothing run
  // first, so no popup is left open to be mistaken for a new one.
  EXPECT_EQ(StartLevel(1), nullptr);
  EXPECT_EQ(StartLevel(3), nullptr);
  EXPECT_EQ(StartLevel(0), nullptr);
  Popup_3thAttempt* popup = StartLevel(2);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->coinRequestetText->text(), "۵۰۰");
  EXPECT_EQ(popup->addMoreText->text(), "۵");
  // The match is exact, including the leading space and the two trailing ones.
  EXPECT_EQ(popup->describeText->text(), " میتونی در ازای سکه ۵ حرکت اضافه دریافت کنی  ");
  EXPECT_EQ(level->pauseList.size(), 1u) << "the board waits while the offer shows";
}

TEST_F(Popup_3thAttemptTest, ABalanceEqualToThePriceBuysTheMoves) {
  Popup_3thAttempt* popup = StartLevel(2);
  ASSERT_NE(popup, nullptr);
  // The offer opened with a balance of 0; the coins matter only at the press.
  bank.coins = 500;
  popup->onPayPressButton();
  eng.Step(kFrame);
  EXPECT_EQ(bank.Count("subtract 500"), 1);
  EXPECT_EQ(bank.Count("moves 5"), 1);
  EXPECT_EQ(bank.Count("shop"), 0);
  EXPECT_EQ(Front(), nullptr) << "closed";
  EXPECT_EQ(analytics->events, std::vector<std::string>{"extra-move :extra-move-start-level:7"});
  EXPECT_TRUE(level->pauseList.empty());
}

TEST_F(Popup_3thAttemptTest, ARefusedChargeBuysNoMoves) {
  Popup_3thAttempt* popup = StartLevel(2);
  ASSERT_NE(popup, nullptr);
  bank.coins = 500;
  // The balance covers the price, so the refusal alone can stop the purchase.
  bank.refuse = true;
  popup->onPayPressButton();
  eng.Step(kFrame);
  EXPECT_EQ(bank.Count("moves"), 0);
  EXPECT_EQ(bank.coins, 500);
  EXPECT_TRUE(analytics->events.empty()) << "nothing reported as bought";
}

TEST_F(Popup_3thAttemptTest, TooFewCoinsOpenTheShopAndCloseThePopup) {
  Popup_3thAttempt* popup = StartLevel(2);
  ASSERT_NE(popup, nullptr);
  // One coin below the price of 500; with the equal-balance test this pins the boundary.
  bank.coins = 499;
  popup->onPayPressButton();
  eng.Step(kFrame);
  EXPECT_EQ(bank.Count("shop"), 1);
  // Count matches by prefix, so this rules out a charge of any amount.
  EXPECT_EQ(bank.Count("subtract"), 0);
  EXPECT_EQ(bank.Count("moves"), 0);
  EXPECT_EQ(Front(), nullptr);
}

}  // namespace
