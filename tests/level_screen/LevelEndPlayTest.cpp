// Whole shipped levels played through the level screen to their end: the win panel with its
// stars and coins counted, the lose panel after the rescue offers are declined, and the pause
// menu, which holds the board while it is open and closes on the back key.

#include "puzzle/CampaignWins.h"

#include "foundation/currency/EnergyManager.h"

#include "engine/ui/Button.h"
#include "engine/ui/TextFormat.h"

namespace {

using Result = CampaignPlayer::TurnResult;

class LevelEndPlayer : public CampaignPlayer {
 public:
  LevelEndPlayer() {
    eng.CreateObject("Wallet").AddComponent<EnergyManager>();  // the coins are the level's fixture's
    eng.Step(kFrame);
  }
  GameUiManager& ui() { return *levelScreen; }
  LevelStateManager& state() { return level(); }
  void Seconds(double seconds) { eng.StepSeconds(seconds); }
  bool Until(const std::function<bool()>& done, double seconds) { return eng.RunUntil(done, static_cast<int>(seconds * 60)); }
  static bool Shown(const engine::ObjectHandle& object) { return object.Get() != nullptr && object->activeInHierarchy(); }
  // Taps the first button below `panel`.
  static bool Press(const engine::ObjectHandle& panel) {
    engine::Object* o = panel.Get();
    engine::Button* button = o != nullptr ? o->GetComponentInChildren<engine::Button>() : nullptr;
    return button != nullptr && button->Click();
  }
};

const CampaignWin& WinOf(int index) {
  for (const CampaignWin& win : kCampaignWins)
    if (win.index == index) return win;
  return kCampaignWins.front();
}

TEST(LevelEndPlay, TheFirstLevelWonEndsOnTheWinPanelWithItsStarsAndCoinsCounted) {
  LevelEndPlayer player;
  ASSERT_TRUE(player.Begin(0, 0)) << player.failure;
  const int coinsBefore = EventBroker::CallGetModifiedCoinRequest();
  ASSERT_EQ(player.PlayAll(WinOf(0).taps), Result::Won);
  GameUiManager& ui = player.ui();
  ASSERT_TRUE(player.Until([&] { return LevelEndPlayer::Shown(ui.winPanel); }, 60));
  player.Seconds(10);  // the slide, the count-ups, the coin flights and the stars
  const int stars = EventBroker::CallGetScoreStars();
  ASSERT_GE(stars, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.winImageStar[static_cast<size_t>(i)]->sprite(), i < stars ? "StarFull" : "StarEmpty") << i;
  EXPECT_EQ(ui.winScore->text(), engine::TextFormat::Number(player.Score(), true));
  EXPECT_EQ(ui.levelNumberTextInWinPanel->text(), "مرحله ۱");
  // A first completion: the score's coins and every star's coins, at the shipped modifier.
  const GameData& data = GameSceneManager::Instance()->gameData;
  const double base = player.Score() / 150.0 * 0.01 + (stars >= 1 ? 0.2 : 0) + (stars >= 2 ? 0.3 : 0) + (stars >= 3 ? 0.5 : 0);
  const int coinsAfter = EventBroker::CallGetModifiedCoinRequest();
  EXPECT_NEAR(coinsAfter - coinsBefore, base * data.coinModifier, 2.0);
  EXPECT_GT(coinsAfter, coinsBefore);
  EXPECT_EQ(ui.scoreCoinCounterText->text(), engine::TextFormat::Number(coinsAfter, true)) << "the counter ends at the balance";
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 1) << "level 2 is open";
}

TEST(LevelEndPlay, ALostLevelEndsOnTheLosePanelOnceTheRescueIsDeclined) {
  LevelEndPlayer player;
  ASSERT_TRUE(player.Begin(2, 0)) << player.failure;
  player.state().carLimit = 1;  // the first tap is the last move
  ASSERT_EQ(player.Turn(WinOf(2).taps.front()), Result::Lost);
  GameUiManager& ui = player.ui();
  ASSERT_TRUE(player.Until([&] { return LevelEndPlayer::Shown(ui.noMoveMovesPanel); }, 10)) << "the rescue offers come first";
  EXPECT_FALSE(LevelEndPlayer::Shown(ui.losePanel));
  engine::Button* giveUp = nullptr;
  for (engine::Button* button : ui.noMoveMovesPanel.Get()->GetComponentsInChildren<engine::Button>())
    if (button->name() == "GiveUpButton") giveUp = button;
  ASSERT_NE(giveUp, nullptr);
  ASSERT_TRUE(giveUp->Click());  // no, thanks
  EXPECT_FALSE(LevelEndPlayer::Shown(ui.noMoveMovesPanel));
  ASSERT_TRUE(player.Until([&] { return LevelEndPlayer::Shown(ui.losePanel); }, 5)) << "after the lose ribbon";
  EXPECT_EQ(ui.levelNumberTextInLosePanel->text(), "مرحله ۳");
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(3), 1);
}

TEST(LevelEndPlay, TheSecondLevelLostOpensTheLosePanelAtOnce) {
  LevelEndPlayer player;
  ASSERT_TRUE(player.Begin(1, 0)) << player.failure;
  player.state().carLimit = 1;
  ASSERT_EQ(player.Turn(WinOf(1).taps.front()), Result::Lost);
  GameUiManager& ui = player.ui();
  ASSERT_TRUE(player.Until([&] { return LevelEndPlayer::Shown(ui.losePanel); }, 10));
  EXPECT_FALSE(LevelEndPlayer::Shown(ui.noMoveMovesPanel));
}

TEST(LevelEndPlay, ThePauseMenuHoldsTheBoardAndTheBackKeyClosesItThenGoesOn) {
  LevelEndPlayer player;
  ASSERT_TRUE(player.Begin(0, 0)) << player.failure;
  GameUiManager& ui = player.ui();
  ui.PauseButtonClick();
  player.Seconds(0.5);
  ASSERT_TRUE(ui.PauseMenuOpen());
  EXPECT_EQ(player.Turn(WinOf(0).taps.front()), Result::NotTaken) << "a tap on the open menu never reaches the board";
  player.Seconds(0.5);
  EXPECT_FALSE(ui.PauseMenuOpen()) << "a tap beside the switches closes the menu";
  ui.PauseButtonClick();
  player.Seconds(0.5);
  ASSERT_TRUE(ui.PauseMenuOpen());
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  player.Seconds(0.5);
  EXPECT_FALSE(ui.PauseMenuOpen());
  // Nothing else of the level is on the stack: the second press falls through to the scene's
  // quit panel, and the pause menu stays closed.
  EXPECT_FALSE(EventBroker::CallOnBackButtonPressed());
  EXPECT_FALSE(ui.PauseMenuOpen());
  EXPECT_EQ(player.Turn(WinOf(0).taps.front()), Result::Won) << "the board takes taps again";
}

}  // namespace
