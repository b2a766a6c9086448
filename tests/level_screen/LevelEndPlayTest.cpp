// Whole shipped levels played through the level screen to their end: the win panel with its
// stars and coins counted, the lose panel after the rescue offers are declined, and the pause
// menu, which holds the board while it is open and closes on the back key.

#include "puzzle/CampaignWins.h"

#include "foundation/currency/EnergyManager.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextFormat.h"

#include <numeric>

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
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.ShownWinMark(static_cast<size_t>(i)), i < stars ? "StarFull" : "StarEmpty") << i;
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

// The first boss won: its panels take the boss look, its marks are skulls that rock while empty,
// the clip fills them one after another, and each newly reached one pays its coins.
TEST(LevelEndPlay, ABossWonEndsOnTheBossWinPanelWithItsSkullsFilledByTheClip) {
  LevelEndPlayer player;
  const CampaignWin& boss = WinOf(14);
  ASSERT_TRUE(player.Begin(14, boss.seed)) << player.failure;
  GameUiManager& ui = player.ui();
  EXPECT_EQ(ui.winBackgroundImage->sprite(), "BossPanel");
  EXPECT_EQ(ui.loseBackgroundImage->sprite(), "BossPanel");
  EXPECT_EQ(ui.winImageLevel->sprite(), "LevelBadgeBoss");
  EXPECT_EQ(ui.loseImageInternalPanel1->sprite(), "BossPanelInner1");
  EXPECT_EQ(ui.loseImageInternalPanel2->sprite(), "BossPanelInner2");
  ASSERT_EQ(player.PlayAll(boss.taps), Result::Won);
  ASSERT_TRUE(player.Until([&] { return LevelEndPlayer::Shown(ui.winPanel); }, 60));
  engine::Animator& clips = *ui.winStarAnimator.Get();
  player.Seconds(0.1);
  EXPECT_EQ(clips.currentStateName(), "BossEmpty");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ui.ShownWinMark(i), "SkullEmpty") << i;
  const int stars = EventBroker::CallGetScoreStars();
  ASSERT_GE(stars, 1);
  // The marks fill in order while the clip of `stars` plays.
  std::vector<int> filledAt;
  ASSERT_TRUE(player.Until(
      [&] {
        int filled = 0;
        for (size_t i = 0; i < 3; ++i) filled += ui.ShownWinMark(i) == "SkullFull" ? 1 : 0;
        if (filled > static_cast<int>(filledAt.size())) filledAt.push_back(filled);
        return clips.currentStateName() != "BossEmpty" && clips.normalizedTime() >= 1.0f;
      },
      10));
  EXPECT_EQ(clips.currentStateName(), "Stars" + std::to_string(stars));
  std::vector<int> inOrder(static_cast<size_t>(stars));
  std::iota(inOrder.begin(), inOrder.end(), 1);
  EXPECT_EQ(filledAt, inOrder) << "one mark at a time";
  player.Seconds(6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.ShownWinMark(static_cast<size_t>(i)), i < stars ? "SkullFull" : "SkullEmpty") << i;
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ui.winImageStar[static_cast<size_t>(i)]->transform().localEulerAngles().z, 0.0f) << "upright once filled";
  // A first completion's wrenches count on the panel after the stars' coins.
  if (player.state().garageCurrencyGain > 0) {
    EXPECT_EQ(clips.currentStateName(), "Counted");
    EXPECT_EQ(ui.currentGarageCurrencyCounterText->text(), engine::TextFormat::Number(EventBroker::CallGetGarageCurrencyRequest(), true));
  }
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
  EXPECT_EQ(player.PlayAll(WinOf(0).taps), Result::Won) << "the board takes taps again";
}

}  // namespace
