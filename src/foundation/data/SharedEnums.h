/*
 * Gives the shared enumerations fixed numbers and, for twelve of them, a table of text names. The
 * flag kinds use separate bits and get operators from ULVREN_FLAG_OPERATORS, while the others
 * count upwards and hold one value at a time. ULVREN_NAME builds the EnumNames tables, which stand
 * before the ULVREN_JSON_ENUM lines at the end; the matching definitions are in SharedEnums.cpp.
 * One car can have a different number in each enumeration, so ToSpecialCarType translates rewards
 * by name instead of casting.
 */
#pragma once
// The game's shared enumerations: special cars, car colours, stores, menu tabs, rewards and the
// small kinds that travel between the level, the level screen and the menu.

#include "foundation/data/EnumText.h"
#include "foundation/data/JsonDecl.h"

#include <cstdint>
#include <optional>

// The text is the enumerator's own spelling, so renaming an enumerator also renames its entry:
// ULVREN_NAME(Tabs, Shop) pairs Tabs::Shop with "Shop".
#define ULVREN_NAME(E, v) std::pair { E::v, std::string_view(#v) }

namespace Ulvren {

// The four special cars as bits; a stock or a level's free cars may hold several.
enum class SpecialCarType : int { Joker = 1, Clown = 2, Police = 4, TowTruck = 8 };
// Joker with Police is 1 + 4 = 5, a value that equals no single enumerator, so a set has to be
// tested bit by bit.
ULVREN_FLAG_OPERATORS(SpecialCarType)

// State of a special-car button.
enum class SpecialCarState : int { Normal = 0, Locked = 1, Free = 2, Hidden = 4, Selected = 8 };
// Normal is 0 and has no bit of its own: it can be recognised only by comparing, not by masking.
ULVREN_FLAG_OPERATORS(SpecialCarState)

enum class CarColor : int { None = 0, Red, Blue, Orange, Yellow, Green, Pink, Gray, Purple, White };

// NotSet is a third value, not a false one: cast to bool, its 2 would count as true.
enum class TriState : std::uint8_t { False = 0, True = 1, NotSet = 2 };

// The store this build sells through.
enum class Market : int { Bazaar = 0, Myket = 1, HillaPay = 2, ZarinPal = 3 };

// All is -1, which has every bit set, so masking it with any tab gives that tab back: -1 & 4 is 4,
// Garage.
enum class Tabs : int { None = 0, Shop = 1, CampaignMap = 2, Garage = 4, All = -1 };
ULVREN_FLAG_OPERATORS(Tabs)

enum class LockedUiElements : int { None = 0, JokerBtn = 1, ClownBtn = 2, PoliceBtn = 4, TowTruckBtn = 8, Garage = 16 };
// The four car buttons have the same bits as their cars in SpecialCarType, 1, 2, 4 and 8; Garage
// takes the next free bit, 16.
ULVREN_FLAG_OPERATORS(LockedUiElements)

enum class EventRewards : int {
  // The cars sit two bits higher than in SpecialCarType because Coin and InfinitHealth come first.
  // Joker is 4 here, the number of Police there, so a cast between the two gives the wrong car.
  None = 0, Coin = 1, InfinitHealth = 2, Joker = 4, Clown = 8, Police = 16, TowTruck = 32, All = -1
};
// A combined reward is a sum of bits: Coin with Clown is 1 + 8 = 9.
ULVREN_FLAG_OPERATORS(EventRewards)

// Which number or picture of the level screen a changer addresses.
enum class numbersID : int { numberOFMoves = 0, numberOfCompletedObjective = 1, numberOfObjectives = 2 };
enum class ImagesID : int { ObjectiveImage = 0, NextCarImage = 1, NextCarBackgroundImage = 2, Background = 3 };

// Reaction bubbles above cars.
enum class EmojiType : int { Sad = 0, Angry = 1, Happy = 2, Satisfied = 3, Crying = 4 };
enum class EmojiBackgroundType : int {
  none = 0, RectangularSpeechBubble = 1, CircularSpeechBubble = 2, StarSpeechBubble = 3, CloudSpeechBubble = 4
};

// Picture of the level tutorial's dialogue box.
enum class DialogueBoxImage : int {
  // Values after none follow from position: ObjectiveImage is 1, Father 2 and Snow 11. A name
  // inserted in the middle shifts all those behind it.
  none = 0, ObjectiveImage, Father, Garden, Cone, Smog, Rotate, Sleep, Tarp, LockSign, Multiplelock, Snow,
  // This row continues the count, from carLock at 12 to RollerCar at 17; appending at the end
  // leaves the existing numbers alone.
  carLock, Gate, Grass, WreckCar, SleepCar, RollerCar
};

// Follow-up buttons of the win panel.
enum class LevelDoneAction : int { None = 0, LoadGarage = 1, LoadCampaignMap = 2, All = -1 };
// All is -1 and so includes both buttons, as well as any bit added later.
ULVREN_FLAG_OPERATORS(LevelDoneAction)

// Praise banners after runs of matching turns.
enum class AnnouncingTextType : int { DametGarm = 0, DastKhosh = 1, Afarin = 2, KhoobBood = 3, Mashalla = 4 };

// Open sides of a board tile, for its edge shadows.
enum class ShadowDirection : std::uint8_t { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, BottomLeft = 16, BottomRight = 32 };
// BottomLeft and BottomRight are bits of their own, not unions: Bottom with Left is 8 + 1 = 9,
// while BottomLeft is 16. The highest bit, 32, fits the one-byte storage.
ULVREN_FLAG_OPERATORS(ShadowDirection)

// Which part of a stage's story a dialogue line belongs to.
enum class DialogueType : int { None = 0, Intro = 1, Quest = 2, Outro = 3 };

// Rewards of bundles, daily rewards and missions. The cars are numbered 1 to 4 here, unlike
// SpecialCarType: convert with ToSpecialCarType, by name.
enum class BundleRewardType : int { None = 0, Joker = 1, Clown = 2, Police = 3, TowTruck = 4, InfiniteEnergy = 5, Coin = 6 };

// Slots of the daily wheel and rewards of quest chests.
enum class DailySpinType : int {
  None = 0, Joker = 1, Clown = 2, Police = 3, TowTruck = 4, Bundle_Joker_Police_Clown = 5, InfiniteEnergy = 6, Coin = 7
};

enum class ShopItemType : int { None = 0, Coin = 1, Package = 2 };
enum class ShopItemLabel : int { None = 0, BestOffer = 1, Popular = 2, Sale = 3 };
enum class StageState : int { None = 0, Garage = 1, Car = 2 };
// The car panels are numbered 1 to 4 in the order of BundleRewardType, not with the bits of
// SpecialCarType: PolicePanel is 3.
enum class MenuTutorialPlayable : int {
  None = 0, JokerPanel = 1, ClownPanel = 2, PolicePanel = 3, TowTruckPanel = 4, DailySpin = 5, GaragePanel = 6, GarageTutorial = 7
};

// The special car a reward names, matched by name; nothing for rewards that are not a car.
constexpr std::optional<SpecialCarType> ToSpecialCarType(BundleRewardType type) {
  // A cast would go wrong from the third car on: reward Police is 3, which as SpecialCarType bits
  // means Joker and Clown together, and reward TowTruck is 4, which is Police there.
  switch (type) {
    case BundleRewardType::Joker: return SpecialCarType::Joker;
    case BundleRewardType::Clown: return SpecialCarType::Clown;
    case BundleRewardType::Police: return SpecialCarType::Police;
    case BundleRewardType::TowTruck: return SpecialCarType::TowTruck;
    // None, InfiniteEnergy and Coin end here, and so does a number outside the enumeration.
    default: return std::nullopt;
  }
}
constexpr std::optional<SpecialCarType> ToSpecialCarType(DailySpinType type) {
  switch (type) {
    case DailySpinType::Joker: return SpecialCarType::Joker;
    case DailySpinType::Clown: return SpecialCarType::Clown;
    case DailySpinType::Police: return SpecialCarType::Police;
    case DailySpinType::TowTruck: return SpecialCarType::TowTruck;
    // Bundle_Joker_Police_Clown also gives nothing, since one return value cannot hold its three
    // cars; a caller has to handle that slot itself before or after asking here.
    default: return std::nullopt;
  }
}

template <>
struct EnumNames<SpecialCarType> {
  static constexpr std::string_view type = "SpecialCarType";
  // Only single cars have a name. A combination such as Joker with Clown, 3, and the empty stock,
  // 0, match no entry.
  static constexpr std::array values{ULVREN_NAME(SpecialCarType, Joker), ULVREN_NAME(SpecialCarType, Clown),
                                     ULVREN_NAME(SpecialCarType, Police), ULVREN_NAME(SpecialCarType, TowTruck)};
};
template <>
struct EnumNames<SpecialCarState> {
  static constexpr std::string_view type = "SpecialCarState";
  // Normal is listed although it is 0, so a button with no bit set still has a name.
  static constexpr std::array values{ULVREN_NAME(SpecialCarState, Normal), ULVREN_NAME(SpecialCarState, Locked),
                                     ULVREN_NAME(SpecialCarState, Free), ULVREN_NAME(SpecialCarState, Hidden),
                                     ULVREN_NAME(SpecialCarState, Selected)};
};
template <>
struct EnumNames<CarColor> {
  static constexpr std::string_view type = "CarColor";
  static constexpr std::array values{ULVREN_NAME(CarColor, None),   ULVREN_NAME(CarColor, Red),   ULVREN_NAME(CarColor, Blue),
                                     ULVREN_NAME(CarColor, Orange), ULVREN_NAME(CarColor, Yellow), ULVREN_NAME(CarColor, Green),
                                     ULVREN_NAME(CarColor, Pink),   ULVREN_NAME(CarColor, Gray),  ULVREN_NAME(CarColor, Purple),
                                     ULVREN_NAME(CarColor, White)};
};
template <>
struct EnumNames<TriState> {
  static constexpr std::string_view type = "TriState";
  // All three states are named, so NotSet can be told from False in text as well.
  static constexpr std::array values{ULVREN_NAME(TriState, False), ULVREN_NAME(TriState, True), ULVREN_NAME(TriState, NotSet)};
};
template <>
struct EnumNames<Market> {
  static constexpr std::string_view type = "Market";
  static constexpr std::array values{ULVREN_NAME(Market, Bazaar), ULVREN_NAME(Market, Myket), ULVREN_NAME(Market, HillaPay),
                                     ULVREN_NAME(Market, ZarinPal)};
};
template <>
struct EnumNames<Tabs> {
  static constexpr std::string_view type = "Tabs";
  // None and All are entries in their own right, but a mix such as Shop with Garage, 5, is not in
  // the table.
  static constexpr std::array values{ULVREN_NAME(Tabs, None), ULVREN_NAME(Tabs, Shop), ULVREN_NAME(Tabs, CampaignMap),
                                     ULVREN_NAME(Tabs, Garage), ULVREN_NAME(Tabs, All)};
};
template <>
struct EnumNames<BundleRewardType> {
  static constexpr std::string_view type = "BundleRewardType";
  // Names agree with SpecialCarType where numbers do not: "Police" is 3 in this table and 4 in
  // that one.
  static constexpr std::array values{ULVREN_NAME(BundleRewardType, None),     ULVREN_NAME(BundleRewardType, Joker),
                                     ULVREN_NAME(BundleRewardType, Clown),    ULVREN_NAME(BundleRewardType, Police),
                                     ULVREN_NAME(BundleRewardType, TowTruck), ULVREN_NAME(BundleRewardType, InfiniteEnergy),
                                     ULVREN_NAME(BundleRewardType, Coin)};
};
template <>
struct EnumNames<DailySpinType> {
  static constexpr std::string_view type = "DailySpinType";
  // The bundle slot's text keeps its underscores, because the name is taken from the enumerator as
  // written.
  static constexpr std::array values{ULVREN_NAME(DailySpinType, None),     ULVREN_NAME(DailySpinType, Joker),
                                     ULVREN_NAME(DailySpinType, Clown),    ULVREN_NAME(DailySpinType, Police),
                                     ULVREN_NAME(DailySpinType, TowTruck), ULVREN_NAME(DailySpinType, Bundle_Joker_Police_Clown),
                                     ULVREN_NAME(DailySpinType, InfiniteEnergy), ULVREN_NAME(DailySpinType, Coin)};
};
template <>
struct EnumNames<ShopItemType> {
  static constexpr std::string_view type = "ShopItemType";
  static constexpr std::array values{ULVREN_NAME(ShopItemType, None), ULVREN_NAME(ShopItemType, Coin), ULVREN_NAME(ShopItemType, Package)};
};
template <>
struct EnumNames<ShopItemLabel> {
  static constexpr std::string_view type = "ShopItemLabel";
  static constexpr std::array values{ULVREN_NAME(ShopItemLabel, None), ULVREN_NAME(ShopItemLabel, BestOffer),
                                     ULVREN_NAME(ShopItemLabel, Popular), ULVREN_NAME(ShopItemLabel, Sale)};
};
template <>
struct EnumNames<StageState> {
  static constexpr std::string_view type = "StageState";
  static constexpr std::array values{ULVREN_NAME(StageState, None), ULVREN_NAME(StageState, Garage), ULVREN_NAME(StageState, Car)};
};
template <>
struct EnumNames<MenuTutorialPlayable> {
  static constexpr std::string_view type = "MenuTutorialPlayable";
  static constexpr std::array values{ULVREN_NAME(MenuTutorialPlayable, None),          ULVREN_NAME(MenuTutorialPlayable, JokerPanel),
                                     ULVREN_NAME(MenuTutorialPlayable, ClownPanel),    ULVREN_NAME(MenuTutorialPlayable, PolicePanel),
                                     ULVREN_NAME(MenuTutorialPlayable, TowTruckPanel), ULVREN_NAME(MenuTutorialPlayable, DailySpin),
                                     ULVREN_NAME(MenuTutorialPlayable, GaragePanel),   ULVREN_NAME(MenuTutorialPlayable, GarageTutorial)};
};

// These lines come after the tables because a specialization of EnumNames must be declared before
// anything uses it.
ULVREN_JSON_ENUM(SpecialCarType)
ULVREN_JSON_ENUM(SpecialCarState)
ULVREN_JSON_ENUM(CarColor)
ULVREN_JSON_ENUM(TriState)
ULVREN_JSON_ENUM(Market)
ULVREN_JSON_ENUM(Tabs)
ULVREN_JSON_ENUM(BundleRewardType)
ULVREN_JSON_ENUM(DailySpinType)
ULVREN_JSON_ENUM(ShopItemType)
ULVREN_JSON_ENUM(ShopItemLabel)
ULVREN_JSON_ENUM(StageState)
ULVREN_JSON_ENUM(MenuTutorialPlayable)

}  // namespace Ulvren
