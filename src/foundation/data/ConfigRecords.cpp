/*
 * Defines the JSON conversions that the header declares for the configuration records, one field
 * list per record.
 */
#include "foundation/data/ConfigRecords.h"

#include "foundation/data/JsonFields.h"

// These two records are declared outside Ulvren, so their definitions stay outside it too. Each
// list spells the members exactly as the struct does, "requierdTag" included; renaming a member
// means changing its list as well.
ULVREN_JSON_RECORD_DEFINE(Option, icon, Sprite, addTag, requierdTag)
ULVREN_JSON_RECORD_DEFINE(MissionRewardDetails, IsChest, Cost, bundleRewards)

namespace Ulvren {

// BundleReward is nested in several other records, so a change to its fields reaches bundles,
// login rewards and missions alike.
ULVREN_JSON_RECORD_DEFINE(BundleReward, type, amount)
ULVREN_JSON_RECORD_DEFINE(BundleData, persistentDataKey, productId, price, priceString, rewards, offCoinAmount, offPercentage,
                          type, label, firstOrder, secondOrder, iconId, packageName, additionalReward, oneTime, sale)
ULVREN_JSON_RECORD_DEFINE(BundleDaysReward, activeDays, activeDaysReward)
ULVREN_JSON_RECORD_DEFINE(DailySpinData, amount, type, availableAtLevel, chanceModifier)
ULVREN_JSON_RECORD_DEFINE(alternativeOptions, numberOfMOVES, extraRewards, numberOfRewards, orignalPrice, offPrice)
ULVREN_JSON_RECORD_DEFINE(PowerUpDetails, name, description, price, quantity)
ULVREN_JSON_RECORD_DEFINE(TutorialMenuData, text, showThisAt, darkenHeaderFooter, fullScreenTouchBlock, dialogPos,
                          maskoutLevelButton, playableType, done)
ULVREN_JSON_RECORD_DEFINE(OptionSourceInfo, sourceIndex, option)

}  // namespace Ulvren
