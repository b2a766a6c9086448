#include "foundation/data/GameData.h"

#include "engine/scene/Content.h"
#include "foundation/data/JsonFields.h"

#include "engine/core/Log.h"

namespace {

// Every field of the configuration must be written out in the file.
#define GAME_DATA_FIELDS                                                                                                \
  market, OnLoseBundle, goldReserve, specialDeals, updateReward, dailyRewards, daysReward, coinModifier,                 \
      maxScoreCoefficient, scoreProgressCurve, loseAlternativeOptions, dailySpinPrice, dailySpinBundleData, jokerDetails, \
      policeDetails, clownDetails, towTruckDetails, zoneUnlockCoinReward, energyPrice, loadLevelAdAmount, policeAdAmount, \
      loseLevelAdAmount, energyAdAmount, winStreakCoin, LevelRewards

GameData::LoadResult Fail(const std::string& error) {
  engine::Log::Error("game data: " + error);
  return {false, error};
}

// The special deal is sold once: the purchase service marks it bought under its key, and the
// menu's offer button stays away once that key exists. A deal that is not one-time, or carries
// another key, could be bought again and again, so the list is refused (the offer is not shown).
void CheckSpecialDeals(GameData& data, const std::string& source) {
  for (size_t i = 0; i < data.specialDeals.size(); ++i) {
    const Ulvren::BundleData& deal = data.specialDeals[i];
    std::string field;
    if (!deal.oneTime) field = "oneTime";
    else if (deal.persistentDataKey != GameData::kSpecialDealKey) field = "persistentDataKey";
    if (field.empty()) continue;
    engine::Log::Error("game data: content file '{}': specialDeals[{}].{}: a special deal must be one-time with the key \"{}\"; "
                       "the special deals are refused",
                       source, i, field, GameData::kSpecialDealKey);
    data.specialDeals.clear();
    return;
  }
}

}  // namespace

ULVREN_JSON_RECORD_DEFINE(GameData, GAME_DATA_FIELDS)

GameData::LoadResult GameData::FromJson(GameData& out, const nlohmann::json& json, const std::string& source) {
  GameData data;
  try {
    ::Ulvren::CheckRequiredKeys(json, {ULVREN_JSON_FOR_EACH(ULVREN_JSON_FIELD_NAME, GAME_DATA_FIELDS)});
    from_json(json, data);
  } catch (const Ulvren::JsonFieldError& e) {
    return Fail("content file '" + source + "': " + e.what());
  } catch (const std::exception& e) {
    return Fail("content file '" + source + "': " + e.what());
  }
  CheckSpecialDeals(data, source);
  out = std::move(data);
  return {true, ""};
}

GameData::LoadResult GameData::Load(GameData& out, const std::string& relativePath) {
  engine::ContentReader reader = engine::ContentReader::Open(relativePath);
  if (!reader.ok()) return Fail(reader.ErrorText());
  return FromJson(out, *reader.root().json(), engine::Content::DisplayName(relativePath));
}
