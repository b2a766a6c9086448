#pragma once
// The coins paid at the end of a won level, in base coins (the bus's coin request multiplies them
// by the coin modifier):
//
//   win streak  at the streak s the win raised: s = 3 entry 0, s = 6 entry 1, any larger multiple
//               of 3 entry 2 of GameData::winStreakCoin; nothing otherwise, and nothing for a
//               replayed level's win, which did not raise the streak
//   score       score / 150 × 0.01, on a first completion only (the level had no stars)
//   stars       for each star newly reached: the first 0.2, the second 0.3, the third 0.5
//
// Everything is computed in double precision: 3075 points at modifier 1000 pay 205 coins.

#include "foundation/data/ConfigRecords.h"

#include <vector>

class EndOfLevelCoins {
 public:
  EndOfLevelCoins() = delete;

  static double Streak(int streak, bool raisedByThisWin, const std::vector<Ulvren::BundleReward>& rewards);
  static double Score(int score, bool firstCompletion);
  static double Stars(int storedStars, int stars);
  // Pays a base amount through the bus (inside the win's change set) and adds the coins it made to
  // `paid`; false when the coin owner refused it. Nothing is paid for an amount of 0.
  static bool Pay(double base, int& paid);
};
