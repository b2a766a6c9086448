#pragma once
// The configuration records: shop bundles and their rewards, login rewards, wheel slots, rescue
// offers, special-car purchases, menu-tutorial steps, garage stages and options, and the
// mini game's missions. They are content made by the designers; every field starts at zero,
// false or empty. Sprites and loadable objects are named by their asset reference text.

#include "foundation/data/GarageStoryRecords.h"
#include "foundation/data/JsonDecl.h"
#include "foundation/data/SharedEnums.h"

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

class Stage;        // the dialogue asset of a story stage
class GarageQuest;  // a quest of a garage stage

// One choice of a garage quest.
struct Option {
  std::string icon;         // picture on the option's button
  std::string Sprite;       // the sprite the quest's object gets
  std::string addTag;       // tag added to the stage's tags when applied
  std::string requierdTag;  // "" offers it always; otherwise only when the stage holds the tag

  bool operator==(const Option&) const = default;
};
ULVREN_JSON_RECORD(Option)

namespace Ulvren {

// One reward. `amount` is base coins for Coin, minutes for InfiniteEnergy and a car count for
// the four cars; it is truncated toward zero where a whole number is needed.
struct BundleReward {
  BundleRewardType type = BundleRewardType::None;
  float amount = 0;

  bool operator==(const BundleReward&) const = default;
};
ULVREN_JSON_RECORD(BundleReward)

// A store bundle or offer.
struct BundleData {
  std::string persistentDataKey;  // saved true once a one-time bundle is bought
  std::string productId;          // the store product identifier
  int price = 0;                  // reported to analytics with a verified purchase
  std::string priceString;        // the price text on its button
  std::vector<BundleReward> rewards;
  int offCoinAmount = 0;
  int offPercentage = 0;
  ShopItemType type = ShopItemType::None;  // Coin: a small tile, Package: a large tile
  ShopItemLabel label = ShopItemLabel::None;
  int firstOrder = 0;   // place in the shop's main list; 0 keeps it out
  int secondOrder = 0;  // place in the list of further offers; 0 keeps it out
  int iconId = 0;
  std::string packageName;
  BundleReward additionalReward;  // paid with the rewards unless its type is None
  bool oneTime = false;
  bool sale = false;

  bool operator==(const BundleData&) const = default;
};
ULVREN_JSON_RECORD(BundleData)

// A login-streak bonus.
struct BundleDaysReward {
  int activeDays = 0;
  std::vector<BundleReward> activeDaysReward;

  bool operator==(const BundleDaysReward&) const = default;
};
ULVREN_JSON_RECORD(BundleDaysReward)

// One slot of the daily wheel: offered from `availableAtLevel` on, weighted by `chanceModifier`.
struct DailySpinData {
  int amount = 0;
  DailySpinType type = DailySpinType::None;
  int availableAtLevel = 0;
  float chanceModifier = 0;

  bool operator==(const DailySpinData&) const = default;
};
ULVREN_JSON_RECORD(DailySpinData)

// One out-of-moves rescue offer: moves added, cars granted with their counts (parallel lists),
// the price in base coins (below 1: free, taken by watching an ad) and a discounted price (below
// 1: no discount).
struct alternativeOptions {
  int numberOfMOVES = 0;
  std::vector<SpecialCarType> extraRewards;
  std::vector<int> numberOfRewards;
  int orignalPrice = 0;
  int offPrice = 0;

  bool operator==(const alternativeOptions&) const = default;
};
ULVREN_JSON_RECORD(alternativeOptions)

// One special car's in-level purchase; `price` in base coins.
struct PowerUpDetails {
  std::string name;
  std::string description;
  int price = 0;
  int quantity = 0;

  bool operator==(const PowerUpDetails&) const = default;
};
ULVREN_JSON_RECORD(PowerUpDetails)

// One step of the menu tutorial.
struct TutorialMenuData {
  std::string text;  // "N": no dialogue
  int showThisAt = 0;
  bool darkenHeaderFooter = false;
  bool fullScreenTouchBlock = false;
  int dialogPos = 0;
  bool maskoutLevelButton = false;
  MenuTutorialPlayable playableType = MenuTutorialPlayable::None;
  bool done = false;

  bool operator==(const TutorialMenuData&) const = default;
};
ULVREN_JSON_RECORD(TutorialMenuData)

// A garage quest option with its index in the quest's option list.
struct OptionSourceInfo {
  int sourceIndex = 0;
  ::Option option;

  bool operator==(const OptionSourceInfo&) const = default;
};
ULVREN_JSON_RECORD(OptionSourceInfo)

// One stage of the garage story. It links the stage's dialogue asset and quests, so it is not
// written as JSON.
struct StageData {
  StageState state = StageState::None;
  std::string stageID;  // also the save key of a car stage's choices
  std::string stageName;
  GameCharacters customer = GameCharacters::None;
  std::string stages;  // the loadable car of a car stage
  std::shared_ptr<Stage> stageDialogue;
  std::vector<std::shared_ptr<GarageQuest>> garageQuests;
};

// One changeable object of the garage scene; `iD` keys its saved sprite choice.
struct GarageUpdates {
  bool mustBeRemoved = false;
  engine::Handle<engine::Object> spriteRenderer;  // the object that shows the chosen sprite
  std::string iD;
};

// Story progress in an older shape; kept for the record, not used.
struct NarrativeProgressData {
  int CurrentStage = 0;
  int CurrentQuest = 0;
  std::vector<std::vector<int>> NarrativeProgress;
  engine::Handle<engine::Object> garageGameobject;
};

}  // namespace Ulvren

// One mission of the Lucky Bonus mini game.
struct MissionRewardDetails {
  bool IsChest = false;  // the reward is shown as a chest
  float Cost = 0;        // in base coins at gain 1
  std::vector<Ulvren::BundleReward> bundleRewards;

  bool operator==(const MissionRewardDetails&) const = default;
};
ULVREN_JSON_RECORD(MissionRewardDetails)
