/*
 * Keeps a compile-time table of save keys and key families, and tells whether a given key belongs
 * to one of them. The lookup goes through the rows in order and stops at the first match, with the
 * row's match kind choosing between comparing the whole key and comparing only its start. The
 * owner text plays no part in the answer. Both functions read the same constant table, so a row
 * added to it is seen by both, and no set-up call is needed before either.
 */
#include "foundation/data/GameSaveKeys.h"

#include "engine/storage/SaveFile.h"

#include <array>

namespace Ulvren {

namespace {

using M = SaveKeyMatch;

// A key without a row here is not recognised by IsGameSaveKey, so a new key needs its row in the
// same change that starts saving it. The array takes its size from the list, and the order of the
// rows does not affect the answer. A Prefix row claims everything that starts with its text:
// "currency" covers "currencyCoin" and "currencyEnergy", and "Normal" covers any longer key that
// begins that way, so keep such texts as specific as the family allows. An empty text in a Prefix
// row would match every key.
constexpr std::array kKeys{
    // balances, progress and stock
    GameSaveKey{"currency", M::Prefix, "coin, heart and wrench owners"},
    GameSaveKey{"LastCoinModifier", M::Exact, "coin owner"},
    GameSaveKey{"ENERGY-RESET-TIME", M::Exact, "heart owner"},
    GameSaveKey{"ENERGY-INFINITE-TIME", M::Exact, "heart owner"},
    GameSaveKey{"GAME-PROGRESS", M::Exact, "level progress"},
    GameSaveKey{"LevelData", M::Exact, "level progress"},
    GameSaveKey{"CURRENT-BOSS-INDEX", M::Exact, "level progress"},
    GameSaveKey{"JokerCar", M::Exact, "special-car stock"},
    GameSaveKey{"ClownCar", M::Exact, "special-car stock"},
    GameSaveKey{"PoliceCar", M::Exact, "special-car stock"},
    GameSaveKey{"TowtruckCar", M::Exact, "special-car stock"},
    GameSaveKey{"GOLDEN-RESERVE-VALUE", M::Exact, "golden reserve"},
    // start-up and scene flow
    GameSaveKey{"PLAYER-STARTED-THE-GAME", M::Exact, "start-up"},
    GameSaveKey{"ASKED-FOR-NOTIFICATION", M::Exact, "start-up"},
    GameSaveKey{"PLAYER-IS-UP-FOR-NEW-ONBOARDING", M::Exact, "start-up"},
    GameSaveKey{"Quality", M::Exact, "scene flow"},
    GameSaveKey{"RateUsTimeKey", M::Exact, "scene flow"},
    GameSaveKey{"PLAYER-RATED-FOR-THE-GAME", M::Exact, "rating popup"},
    GameSaveKey{"LastVersion", M::Prefix, "update reward"},
    // menu, map, tutorial, wheel
    GameSaveKey{"MenuTutorial", M::Exact, "menu tutorial"},
    GameSaveKey{"GarageUnlocked", M::Exact, "menu tutorial"},
    GameSaveKey{"isWinStreakOpened", M::Exact, "main menu"},
    GameSaveKey{"MiniGameGetOpen", M::Exact, "main menu"},
    GameSaveKey{"LastDayilyRewardTime", M::Exact, "main menu"},
    GameSaveKey{"CameraTargetPosition", M::Exact, "campaign map"},
    GameSaveKey{"CURRENT-KEY-ANIMATED", M::Exact, "campaign map"},
    GameSaveKey{"ZONE-CHEST-PENDING", M::Exact, "campaign map"},
    GameSaveKey{"DialySpinUnlocked", M::Exact, "daily wheel"},
    GameSaveKey{"DialySpinTime", M::Exact, "daily wheel"},
    GameSaveKey{"WATCHED-AD", M::Exact, "daily wheel"},
    GameSaveKey{"Timer_Counterr_FreeCoinIn8Hours", M::Exact, "free coins"},
    GameSaveKey{"Timer_Counterr_CoinAdIn2Hours", M::Exact, "coin ad"},
    GameSaveKey{"GoldReserveUnlocked", M::Exact, "golden reserve screens"},
    GameSaveKey{"Daily_Counter_DailyRewards", M::Exact, "daily rewards"},
    GameSaveKey{"Days_Counter_DailyRewards", M::Exact, "daily rewards"},
    // garage story
    GameSaveKey{"NARRATIVE-PROGRESS", M::Exact, "garage story"},
    GameSaveKey{"OnboardingStageFix", M::Exact, "garage story"},
    GameSaveKey{"Normal", M::Prefix, "garage onboarding steps"},
    GameSaveKey{"GARAGE-TUTORIAL-IS-SHOWN", M::Exact, "garage onboarding steps"},
    GameSaveKey{"QUEST-DONE", M::Exact, "garage story"},
    GameSaveKey{"QUEST-PANEL-STATE", M::Exact, "garage story"},
    GameSaveKey{"QUEST-CHEST-PROGRESS", M::Exact, "quest chest"},
    GameSaveKey{"PREVIEW-WAS-SHOWN", M::Exact, "quest chest"},
    GameSaveKey{"GARAGE-STAGE-", M::Prefix, "garage story: a car stage's choices"},
    GameSaveKey{"GARAGE-ITEM-", M::Prefix, "garage story: a garage object's choice"},
    // win streak
    GameSaveKey{"STAT-", M::Prefix, "stats"},
    GameSaveKey{"STREAK-", M::Prefix, "stats"},
    GameSaveKey{"WIN-STREAK-FINISH-DATE-KEY", M::Exact, "win streak"},
    GameSaveKey{"WIN-STREAK-START-NUMBER", M::Exact, "win streak"},
    GameSaveKey{"WIN-STREAK-NOTIF", M::Exact, "win streak"},
    // online services
    GameSaveKey{"signed", M::Exact, "back-end client"},
    GameSaveKey{"Shop", M::Exact, "back-end client"},
    GameSaveKey{"ShopLastReset", M::Exact, "back-end client"},
    GameSaveKey{"PLAYER-HAS-FLAGGED-PURCHASE", M::Exact, "purchases"},
    // the save layer
    GameSaveKey{engine::SaveFile::kGrantKeysKey, M::Exact, "save file: the grants applied (idempotency keys)"},
    GameSaveKey{"LAST-NOTIFICATION-TIME", M::Exact, "version check"},
    GameSaveKey{"ENERGY_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"DAY_1_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"DAY_3_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"DAY_7_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"DAILYSPIN_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"DAILYREWARD_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"FREECOIN_NOTIFICATION", M::Exact, "notifications"},
    GameSaveKey{"AdCounterHeart", M::Exact, "ad counters"},
    GameSaveKey{"HeartAdTime", M::Exact, "ad counters"},
    GameSaveKey{"AdCounterPolice", M::Exact, "ad counters"},
    GameSaveKey{"PoliceAdTime", M::Exact, "ad counters"},
    GameSaveKey{"AdCounterLoseLevel", M::Exact, "ad counters"},
    GameSaveKey{"LoselevelAdTime", M::Exact, "ad counters"},
    GameSaveKey{"AdCounterLoadLevel", M::Exact, "ad counters"},
    GameSaveKey{"LoadLevelAdTime", M::Exact, "ad counters"},
    // mini game
    GameSaveKey{"LUCKY_BONUS_MISSION", M::Exact, "mini game"},
    GameSaveKey{"MINI-GAME-FINISH-DATE-KEY", M::Exact, "mini game"},
};

}  // namespace

// The span refers to the table itself, which has static storage, so callers may keep it for the
// life of the program.
std::span<const GameSaveKey> GameSaveKeys() { return kKeys; }

// Matching is case-sensitive and works on the key exactly as given, without trimming. An Exact row
// does not cover longer keys, which is why "ShopLastReset" has a row of its own beside "Shop".
bool IsGameSaveKey(std::string_view key) {
  for (const GameSaveKey& row : kKeys) {
    // The conditional chooses which comparison decides the row. The Prefix row "STAT-" accepts
    // "STAT-" and "STAT-Wins" but not "STAT", which is shorter than the prefix.
    if (row.match == M::Exact ? key == row.key : key.starts_with(row.key)) return true;
  }
  return false;
}

}  // namespace Ulvren
