#pragma once
// The end of a level, with its result set by whoever enters it just before the switch.
//
// A loss waits one second (a countdown the state's update ticks), then reports the loss, has the
// level screen offer its rescue (ShowNoMoreMovesPanel), counts the loss of the player's newest
// level and plays the out-of-moves banner. A win has the level screen play its outro, whose
// conversion of the moves left into score ends with OnCarToScoreAnimationEnd; the win is then
// handled once: analytics, the win streak, the win panel, the stars and the level progress (only
// when the stars improve: a win at 0 stars records nothing and opens no level), the rewards of
// winning the newest level (wrenches and the golden reserve) and both loss counters back to 0.
//
// Everything a win pays is decided and saved with the win in one write of the save file (a grant
// keyed by the level and the stars it goes from and to): the first win of the open level pays the
// wrenches, the golden-reserve coins, the score coins and the streak, and records that it did
// ("WIN-REWARDED-LEVEL"), so a replay at 0 stars pays none of it again; better stars pay their
// star coins and open the next level. A write that does not land pays nothing and records nothing
// (logged); the player keeps the level to win again. The win panel only shows `payout()`.
//
// The manager reads the result when the app quits (a level left in any way but won costs a
// heart). Nothing in the turn loop leaves this state; the level screen's rescue does.

#include "puzzle/states/BaseState.h"

#include "foundation/time/SecondsTimer.h"
#include "online/AnalyticsEventManager.h"

#include <memory>
#include <string>
#include <vector>

// What one win paid, decided with the win; coins are the balance's own (modified) coins.
struct WinPayout {
  int openLevelBefore = 0;   // the open level before the win
  int storedStars = 0;       // the level's stars before the win
  int stars = 0;
  bool firstWin = false;     // the first win of the open level
  bool scoreCoinsDue = false;  // a first completion: the score coins are paid (and fly)
  bool saved = false;        // the win's write landed (false: nothing below was paid)
  int coinsBefore = 0;       // the coin balance before the win
  int wrenches = 0;
  int reserveCoins = 0;      // base coins added to the golden reserve
  int streakCoins = 0;
  int scoreCoins = 0;
  int starCoins = 0;
};

class FinishState : public BaseState {
 public:
  // The open level whose first-win rewards were paid last (an int of the save file).
  static constexpr const char* rewardedLevelKey = "WIN-REWARDED-LEVEL";

  enum class FinishStates : int { Win = 0, Lose = 1 };

  // Seconds a loss waits before it is shown.
  static constexpr float kLoseDelay = 1.0f;

  FinishState() = default;
  ~FinishState() override;
  FinishState(const FinishState&) = delete;
  FinishState& operator=(const FinishState&) = delete;

  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  void Win();
  void Lose();

  // The level number's text in analytics keys: at least two digits ("05", "12", "125").
  static std::string LevelKeyText(int levelNumber);

  // What the last win paid (a default payout before the first).
  const WinPayout& payout() const { return payout_; }

  FinishStates finishState = FinishStates::Win;
  // The countdown of the current loss; a new one per loss.
  std::unique_ptr<SecondsTimer> timer;

 private:
  // Decides the win of level `index` at `stars` and stages it in the open change set.
  WinPayout GrantWin(int index, int stars);
  // Tells analytics what the saved win paid.
  void ReportWin();

  struct Report {
    AnalyticsEventManager::ResourceType resource;
    float amount;
    const char* item;
  };
  WinPayout payout_;
  std::vector<Report> reported_;
};
