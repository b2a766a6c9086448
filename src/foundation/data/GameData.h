#pragma once
// The game's configuration: the build's store, coin units, prices, rewards, offers, ad limits and
// the mini game's missions. It is content, read from "GameData.json" in the content folder.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/FloatCurve.h"
#include "foundation/data/JsonDecl.h"
#include "foundation/data/SharedEnums.h"

#include <filesystem>
#include <string>
#include <vector>

struct GameData {
  // Saved once the special deal is bought.
  static constexpr const char* kSpecialDealKey = "SpecialDeal";

  Ulvren::Market market = Ulvren::Market::Bazaar;
  Ulvren::BundleData OnLoseBundle;
  Ulvren::BundleData goldReserve;  // its rewards are replaced by the reserve's value before each purchase
  // One-time bundles whose key is kSpecialDealKey; a list that breaks this is refused at load.
  std::vector<Ulvren::BundleData> specialDeals;
  std::vector<Ulvren::BundleReward> updateReward;
  std::vector<Ulvren::BundleReward> dailyRewards;  // one per day of a login streak
  std::vector<Ulvren::BundleDaysReward> daysReward;
  int coinModifier = 0;  // display coins per base coin
  float maxScoreCoefficient = 0;
  Ulvren::FloatCurve scoreProgressCurve;  // score fraction to score bar and stars
  std::vector<Ulvren::alternativeOptions> loseAlternativeOptions;
  int dailySpinPrice = 0;  // base coins
  std::vector<Ulvren::DailySpinData> dailySpinBundleData;
  Ulvren::PowerUpDetails jokerDetails;
  Ulvren::PowerUpDetails policeDetails;
  Ulvren::PowerUpDetails clownDetails;
  Ulvren::PowerUpDetails towTruckDetails;
  int zoneUnlockCoinReward = 0;  // base coins
  int energyPrice = 0;           // base coins for five hearts
  int loadLevelAdAmount = 0;     // rewarded ads allowed per cooldown; 0 turns the placement off
  int policeAdAmount = 0;
  int loseLevelAdAmount = 0;
  int energyAdAmount = 0;
  std::vector<Ulvren::BundleReward> winStreakCoin;
  std::vector<MissionRewardDetails> LevelRewards;

  struct LoadResult {
    bool success = false;
    std::string error;  // names the file and the field
  };

  // Reads `relativePath` below the content folder into `out`. On failure logs the error, leaves
  // `out` untouched and answers success false.
  static LoadResult Load(GameData& out, const std::string& relativePath = "GameData.json");
  // The same from JSON already read; `source` names it in errors.
  static LoadResult FromJson(GameData& out, const nlohmann::json& json, const std::string& source);
};
ULVREN_JSON_RECORD(GameData)
