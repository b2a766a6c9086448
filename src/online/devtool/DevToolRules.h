#pragma once
// What the two developer panels do, in one place: reading the numbers typed into their fields,
// opening a level, and changing the player's coins and wrenches through the same requests the
// game itself makes, so displays and saves react as they do in play. Every refusal is a log line;
// the player sees nothing and nothing changes.

#include <optional>
#include <string_view>

namespace DevToolRules {

// A whole decimal number in the range of int ("12", "-5", "+3"; blanks around it allowed).
std::optional<int> ParseWhole(std::string_view text);
// A decimal number whose value lies in the range of int ("2.5", "-5", "1e3"): a text whose value
// does not ("1e39", "inf", "nan") is refused before anything truncates it.
std::optional<double> ParseDecimal(std::string_view text);

// Makes level n (1-based) the open level and shows the menu scrolled to it. The saved boss index
// moves on by zones of 15 only past bosses the player is now beyond (the boss stays while it is
// the new open level or later). False, with a log line, when n is not a level or the boss index
// was never saved.
bool OpenLevel(int n);

// a ≥ 0 adds a base coins (scaled by the coin modifier); a < 0 takes |a| when the balance is
// above it; otherwise "Not enough coin, my Lord!".
void AddCoins(double amount);
// The same for wrenches ("Not enough wrench, my Lord!").
void AddWrenches(int amount);
// Adds a to the Police, TowTruck, Joker and Clown stocks, in this order, when a ≥ 0 or |a| is
// below the Joker stock; a negative amount lowers each stock at most to its locked value (−1).
void AddSpecialCars(int amount);
// Fills the golden reserve by a (a negative amount empties it) when a ≥ 0 or |a| is below the
// reserve's value.
void AddToGoldenReserve(int amount);
// Sets the Lucky Bonus mission number, kept to the missions that have rewards.
void SetMiniGameMission(int mission);

}  // namespace DevToolRules
