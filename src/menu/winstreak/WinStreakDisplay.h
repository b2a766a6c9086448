#pragma once
// What every win-streak screen shows alike: the countdown to the window's end, the three-step
// display of the current group of three wins with its reward, and the rule of a streak at stake
// when the player leaves or restarts a level.
//
// Countdown text: the remaining days, hours, minutes and seconds, each with at least two digits,
// joined by ":" in reading order (2 days, 3 h, 4 min, 5 s read 02:03:04:05).
//
// Countdown routine: once a second of real time it writes the text. When its end has passed it
// reads the saved end again first: a window another screen already renewed is taken over as it
// is; only a window that really ended is renewed (WinStreakManager::SetUpNewStreakEvent). Either
// way `refill` runs so the screen shows the streak of the new window.

#include "engine/core/Handle.h"
#include "engine/time/DateTime.h"
#include "engine/time/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include "foundation/data/ConfigRecords.h"

#include <functional>
#include <string>
#include <vector>

class WinStreakManager;

// One numbered step of the three-step display.
struct WinStreakProgressData {
  engine::Handle<engine::Text> number;  // the step's streak number
  engine::ObjectHandle Rhombus;         // lit when the streak has reached the step
};

class WinStreakDisplay {
 public:
  WinStreakDisplay() = delete;

  // The group of three wins a streak belongs to: (s - 1) / 3, truncated toward zero.
  static int Group(int streak) { return (streak - 1) / 3; }
  // The coins of reward entry `index` (clamped to the list) times the modifier, without trailing
  // zeros ("20", "2.5"); "0" for an empty list.
  static std::string RewardText(const std::vector<Ulvren::BundleReward>& rewards, int index, int coinModifier);
  static std::string CountdownText(double secondsLeft);

  // Fills the three-step display for `streak`.
  static void FillThreeStep(int streak, const engine::Handle<engine::Text>& reward, const engine::Handle<engine::Slider>& slider,
                            std::vector<WinStreakProgressData>& sections);

  // The countdown routine described above, writing into `timer`.
  static engine::Routine Countdown(WinStreakManager& manager, engine::Handle<engine::Text> timer, engine::DateTime end,
                                   std::function<void()> refill);

  // A streak is at stake in a level when the streak event is open (open level at least the
  // unlock level), the level is the open level or the one before it, and a streak runs.
  static bool StreakAtStake(int levelIndex);
  // Ends the running streak when it is at stake in the level (the player restarts or gives up).
  static void EndStreakIfAtStake(int levelIndex);
};
