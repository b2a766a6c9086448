// Shipped levels that run out of moves through the game's own level screen: one buys the rescue
// with coins and is won, one declines it and ends on the lose panel.

#include "puzzle/CampaignPlayer.h"

#include "level_screen/rescue/NoMoreMovesPanel.h"


#include <gtest/gtest.h>

namespace {

// Level 6 (index 5) is won with three taps at (1, 5); here it has two moves.
constexpr int kLevel = 5;
constexpr engine::Vec2Int kTap{1, 5};

class RescuePlayer : public CampaignPlayer {
 public:
  using LevelFixture::eng;
  using LevelFixture::ExpectRecordedWin;
  using LevelFixture::level;
  using LevelFixture::levelScreen;
  using LevelFixture::screen;

  RescuePlayer() = default;  // the coins are the level's fixture's

  // Plays the level with two moves up to its rescue panel; nullptr when it never shows.
  // `coins` (base coins) are given once the game's configuration is read.
  NoMoreMovesPanel* RunOutOfMoves(int coins = 0) {
    if (!Begin(kLevel, 0)) return nullptr;
    if (coins > 0) EventBroker::CallAddCoinRequest(static_cast<float>(coins));
    level().carLimit = 2;
    if (Turn(kTap) != TurnResult::Waiting) return nullptr;
    if (Turn(kTap) != TurnResult::Lost) return nullptr;
    engine::Object* panel = levelScreen->noMoveMovesPanel.Get();
    if (panel == nullptr || !eng.RunUntil([&] { return panel->activeInHierarchy(); }, 5 * 60)) return nullptr;
    return panel->GetComponent<NoMoreMovesPanel>();
  }
};

TEST(RescueLevel, ALevelOutOfMovesBuysTheRescueWithCoinsAndIsWon) {
  RescuePlayer player;
  NoMoreMovesPanel* panel = player.RunOutOfMoves(100);
  ASSERT_NE(panel, nullptr) << player.failure;
  const int before = EventBroker::CallGetCoinRequest();
  EXPECT_EQ(before, 1000);
  EXPECT_TRUE(player.screen->CallsStartingWith("WinOrLosePanels").empty());

  // The shipped pair: an ad option on the right, five moves and a rainbow car for 90 on the left.
  panel->leftBtnFunction();
  panel->playBtnFunction();
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), before - 90 * 10);
  EXPECT_FALSE(panel->gameObject().activeSelf());

  LevelStateManager& level = player.level();
  ASSERT_TRUE(player.eng.RunUntil([&] { return level.currentState == &level.waitForInputState && level.activeVFX.empty(); },
                                  20 * 60))
      << "the level never resumed";
  EXPECT_EQ(level.carLimit, 5) << "the rescue's moves are credited";
  EXPECT_EQ(player.Turn(kTap), CampaignPlayer::TurnResult::Won);
  player.ExpectRecordedWin(kLevel);
}

TEST(RescueLevel, ALevelWhoseRescueIsDeclinedEndsOnTheLosePanel) {
  RescuePlayer player;
  NoMoreMovesPanel* panel = player.RunOutOfMoves();
  ASSERT_NE(panel, nullptr) << player.failure;
  panel->GiveUp();
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_TRUE(player.eng.RunUntil([&] { return player.levelScreen->losePanel.Get()->activeSelf(); }, 600)) << "after the lose ribbon";
  EXPECT_EQ(player.screen->CallsStartingWith("WinOrLosePanels false").size(), 1u);
  EXPECT_TRUE(player.Lost());
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), kLevel) << "nothing won";
}

}  // namespace
