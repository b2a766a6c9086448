#pragma once
// The Lucky Bonus mini game's run-long service: the mission number (missions done in the current
// cycle of 18) and the end of the current 24-hour window on the device's local clock.
//
// Save keys, read and written on every use:
//   "LUCKY_BONUS_MISSION"        int, missing: 0
//   "MINI-GAME-FINISH-DATE-KEY"  local date and time, missing: the minimum date (a window that
//                                ended long ago)
//   "LUCKY-BONUS-BOARD"          the board in play with a paid stake, or won and not yet claimed
//                                (Board below); missing: none
// Making the service changes nothing saved: the menu button's and the panel's countdowns renew
// an ended window when they first run.
//
// A board's stake is charged in one write with the board's record, and a won board is marked in
// its record the moment it is won, so neither the stake nor the reward goes with the panel (a
// scene change, a kill). The claim pays the record once (a grant keyed by the board's window and
// mission) and moves the mission on only within the window the board was won in. A window that
// ends under a board still in play refunds its stake, in the same write that opens the new window.

#include "foundation/services/IService.h"

#include "engine/time/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

class LuckyBonusManager : public IService {
 public:
  static constexpr const char* boardKey = "LUCKY-BONUS-BOARD";
  // A board with its record: the window it was started in (the window's end, as saved), its
  // mission and gain, the stake paid for it (base coins) and whether it was won.
  struct Board {
    std::string window;
    int mission = 0;
    int gain = 1;
    int stake = 0;
    bool won = false;
  };

  static constexpr std::string_view ServiceName = "LuckyBonusManager";
  static constexpr const char* s_luckyBonusMission = "LUCKY_BONUS_MISSION";
  static constexpr int DefaultTimerValueMinutes = 1440;

  LuckyBonusManager();

  int miniGameEventDays() const { return 24; }  // hours, despite the name
  int unlockAtLevel() const { return 22; }
  const char* miniGameFinishDateKey() const { return "MINI-GAME-FINISH-DATE-KEY"; }

  virtual int MissionNumber() const;
  virtual void SetMissionNumber(int value);
  // The stored mission number has reached the last mission.
  virtual bool IsReachedLastLevel() const;
  virtual void ResetMission();
  // The end of the current window; the minimum date when none was ever opened.
  virtual engine::DateTime GetFinishDate() const;
  // Begins a window at `now` that ends 24 hours later.
  virtual void SetUpNewStreakEvent(engine::DateTime now);

  // What a countdown does when it finds the window ended at `now` (its end before now): a new
  // window from now, and the cycle back to mission 0, with the stake of a board still in play
  // refunded, in one write. False when the window still runs (or the write did not land).
  bool RenewIfEnded(engine::DateTime now);
  // The same at once, whatever the window's end.
  bool Renew(engine::DateTime now);

  // The current window as a board records it.
  std::string WindowText() const;
  std::optional<Board> GetBoard() const;
  // Saved on its own or in the open change set; false when refused.
  bool SetBoard(const Board& board);
  bool ClearBoard();

  static engine::DateTime MinimumDate() { return engine::DateTime::Utc(1, 1, 1); }

 private:
  int _maxLevel = 0;
};
