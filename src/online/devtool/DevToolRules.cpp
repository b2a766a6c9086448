/*
 * Reads the numbers typed into the developer panels and applies them to the open level, the
 * player's stocks, the golden reserve and the bonus mission. A caller parses its text first and
 * passes the number on only when parsing succeeds. The actions then compare the request with the
 * current saved or live value before sending it through EventBroker or a manager. Nothing is
 * remembered here between calls, so each check uses the amount at that moment.
 */
#include "online/devtool/DevToolRules.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "lucky_bonus/LuckyBonusManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace DevToolRules {
namespace {

constexpr int kZoneLength = 15;

// std::from_chars takes neither leading blanks nor a plus sign, so both are removed here. A plus
// followed by another sign stays, which makes "+-5" fail to parse instead of being read as -5.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<int> ParseWhole(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "12a" yields 12 with end before the
  // "a"; comparing end with the end of the text refuses it. A number too large for int comes back
  // as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan" as numbers, and a NaN would pass both range comparisons
  // because each is false for it, hence the separate finiteness test.
  if (!std::isfinite(value) || value < static_cast<double>(INT_MIN) || value > static_cast<double>(INT_MAX))
    return std::nullopt;
  return value;
}

// The boss index moves in whole zones until it is at or past index n - 1. With a saved boss of 14
// and n = 40 it goes 14, 29, 44 and stops, since 44 is not below 39; with n = 10 it stays at 14.
bool OpenLevel(int n) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int levels = scenes ? static_cast<int>(scenes->levelSettings.size()) : 0;
  if (n < 1 || n > levels) {
    engine::Log::Info("OpenLevel: there is no level {}", n);
    return false;
  }
  engine::SaveFile& save = engine::Storage::Save();
  engine::SaveRead<int> boss = save.GetInt(LevelDataManager::currentBossIndexKey);
  if (!boss.ok()) {
    engine::Log::Error("OpenLevel: no boss index is saved under \"{}\"", LevelDataManager::currentBossIndexKey);
    return false;
  }
  // The level made open is index n − 1 and is not beaten yet: every boss before it is.
  int b = boss.value;
  while (b < n - 1) b += kZoneLength;
  // The save comes before the event and the menu load, so a failed write returns with neither of
  // them done.
  if (!save.SetInt(LevelDataManager::currentBossIndexKey, b)) {
    engine::Log::Error("OpenLevel: the boss index could not be saved");
    return false;
  }
  EventBroker::CallSetOpenLevelAtIndex(n - 1);
  scenes->LoadMenuScene(n - 1);
  return true;
}

// The comparison is strict, so a removal can never empty the balance: with 100 coins, -99 is
// carried out and -100 is refused.
void AddCoins(double amount) {
  const int balance = EventBroker::CallGetCoinRequest();
  if (amount >= 0) EventBroker::CallAddCoinRequest(static_cast<float>(amount));
  else if (std::abs(amount) < balance) EventBroker::CallSubtractCoinRequest(static_cast<float>(std::abs(amount)));
  else engine::Log::Info("Not enough coin, my Lord!");
}

void AddWrenches(int amount) {
  // The amount is widened before std::abs because the absolute value of INT_MIN does not fit in
  // int. No int balance can exceed that value, so INT_MIN is refused and the negation below cannot
  // overflow.
  const int balance = EventBroker::CallGetGarageCurrencyRequest();
  if (amount >= 0) EventBroker::CallAddGarageCurrencyRequest(amount);
  else if (std::abs(static_cast<long long>(amount)) < balance) EventBroker::CallSubtractGarageCurrencyRequest(-amount);
  else engine::Log::Info("Not enough wrench, my Lord!");
}

void AddSpecialCars(int amount) {
  using Ulvren::SpecialCarType;
  const int joker = EventBroker::CallGetSpecialCar(SpecialCarType::Joker);
  // The Joker stock alone decides whether a removal goes ahead; the other three stocks are only
  // limited one by one in the loop.
  if (amount < 0 && std::abs(static_cast<long long>(amount)) >= joker) {
    engine::Log::Info("add powerUp: {} is more than the {} Joker cars there are", amount, joker);
    return;
  }
  for (SpecialCarType type : {SpecialCarType::Police, SpecialCarType::TowTruck, SpecialCarType::Joker, SpecialCarType::Clown}) {
    // With amount -5, 8 Jokers and 2 Police cars, Police is limited to -1 - 2 = -3 and ends at -1,
    // while Joker drops to 3. A stock already at -1 gives 0 and is skipped.
    int add = amount;
    // A stock is never taken below its locked value.
    if (add < 0) add = std::max(add, -1 - EventBroker::CallGetSpecialCar(type));
    if (add != 0) EventBroker::CallAddSpecialCar(add, type);
  }
}

void AddToGoldenReserve(int amount) {
  GoldenReserveManager* reserve = ServiceLocator::FindOrLog<GoldenReserveManager>();
  if (reserve == nullptr) return;
  const int value = reserve->GetGoldenReserveValue();
  // Unlike coins and wrenches, both directions go through one call, which receives the signed
  // amount.
  if (amount >= 0 || std::abs(static_cast<long long>(amount)) < value) reserve->AddCoin(amount);
  else engine::Log::Info("Add to Piggy Bank: {} is more than the {} coins in the reserve", amount, value);
}

void SetMiniGameMission(int mission) {
  LuckyBonusManager* luckyBonus = ServiceLocator::FindOrLog<LuckyBonusManager>();
  if (luckyBonus == nullptr) return;
  // The missions that exist are those the game data gives a reward.
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int missions = scenes ? static_cast<int>(scenes->gameData.LevelRewards.size()) : 0;
  // The empty case must leave before the clamp, whose upper bound would be -1, below its lower
  // bound, and std::clamp is undefined for that. With 12 missions, 20 becomes 11 and -3 becomes 0.
  if (missions == 0) {
    engine::Log::Error("MiniGameMissionNumber: the game data has no Lucky Bonus missions");
    return;
  }
  const int kept = std::clamp(mission, 0, missions - 1);
  if (kept != mission) engine::Log::Info("MiniGameMissionNumber: {} is kept to {}", mission, kept);
  luckyBonus->SetMissionNumber(kept);
}

}  // namespace DevToolRules
