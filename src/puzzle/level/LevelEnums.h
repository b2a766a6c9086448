/*
 * Declares the queue cars and the reward cars, and gives the level enumerations the tables through
 * which level files are read. Each EnumNames specialization pairs a type word with a list of
 * values and their names. The record loader turns a name or a number from a file into an
 * enumerator through these lists, and puts the type word into its error messages. For a set of
 * flags, the permitted bits come from the positive values listed. An enumerator therefore has to
 * be in its list before a level file can use it.
 */
#pragma once
// The enumerations a level record holds, and the names they go by in the level files.
//
// The colour lists do not line up: the car queue (NormalCarType) and the playable cars list green
// before yellow, the placed-object kinds and CarColor list yellow before green, and the numbers
// differ. Convert between them by name, never by number.

#include "foundation/data/EnumText.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

// One car of a level's queue (LevelSettings::NormalCars).
enum class NormalCarType : int { RedCar = 0, BlueCar = 1, GreenCar = 2, YellowCar = 3, GreyCar = 4, OrangeCar = 5 };

// One special car the full garage meter hands out (LevelSettings::PowerUps).
enum class PowerUpType : int { RainbowCar = 0, ClownCar = 1, PoliceCar = 2, TowTruck = 3 };


namespace Ulvren {

// A file may give a number instead of a name, and it is read by this enumeration: 4 in carsList is
// GreyCar, while 4 as a placed kind is GreenCar. The type word appears in errors, as in: unknown
// NormalCars "Pink".
template <>
struct EnumNames<NormalCarType> {
  static constexpr std::string_view type = "NormalCars";
  static constexpr std::array values{ULVREN_NAME(NormalCarType, RedCar),    ULVREN_NAME(NormalCarType, BlueCar),
                                     ULVREN_NAME(NormalCarType, GreenCar),  ULVREN_NAME(NormalCarType, YellowCar),
                                     ULVREN_NAME(NormalCarType, GreyCar),   ULVREN_NAME(NormalCarType, OrangeCar)};
};

// Read for the entries of reward, so a police car there is 2 or PoliceCar, while the placed piece
// of the same name is kind 18.
template <>
struct EnumNames<PowerUpType> {
  static constexpr std::string_view type = "PowerUps";
  static constexpr std::array values{ULVREN_NAME(PowerUpType, RainbowCar), ULVREN_NAME(PowerUpType, ClownCar),
                                     ULVREN_NAME(PowerUpType, PoliceCar), ULVREN_NAME(PowerUpType, TowTruck)};
};

// None and ClearTheBoard can be read as objectives of a level, but the loader refuses a placed
// objective piece when the level names either of them.
template <>
struct EnumNames<LevelData::Objective> {
  using O = LevelData::Objective;
  static constexpr std::string_view type = "Objective";
  static constexpr std::array values{
      ULVREN_NAME(O, Ambulance),    ULVREN_NAME(O, Ice),          ULVREN_NAME(O, Grass),
      ULVREN_NAME(O, wreckedCar),   ULVREN_NAME(O, FlockOfSheep), ULVREN_NAME(O, Helicopter),
      ULVREN_NAME(O, ConstructionWorker), ULVREN_NAME(O, Accident), ULVREN_NAME(O, Garbage),
      ULVREN_NAME(O, ClearTheBoard), ULVREN_NAME(O, None),        ULVREN_NAME(O, Tire),
      ULVREN_NAME(O, Balloon),      ULVREN_NAME(O, Mertro),       ULVREN_NAME(O, FireTruck),
      ULVREN_NAME(O, Hydrant),      ULVREN_NAME(O, Tree)};
};

// The loader tells a bend from a straight direction by its number, 4 and above, and not by its
// position in this list.
template <>
struct EnumNames<BoardDirection> {
  using D = BoardDirection;
  static constexpr std::string_view type = "Direction";
  static constexpr std::array values{
      ULVREN_NAME(D, Down),          ULVREN_NAME(D, Left),          ULVREN_NAME(D, Top),
      ULVREN_NAME(D, Right),         ULVREN_NAME(D, topToRight),    ULVREN_NAME(D, topToLeft),
      ULVREN_NAME(D, bottomToRight), ULVREN_NAME(D, bottomToLeft),  ULVREN_NAME(D, rightToTop),
      ULVREN_NAME(D, rightToBottom), ULVREN_NAME(D, leftToTop),     ULVREN_NAME(D, leftToBottom)};
};

// States combine: a list such as ["Locked", "Sleeping"] sets both flags, and an empty list sets no
// flag.
template <>
struct EnumNames<CarStateFlags> {
  static constexpr std::string_view type = "CarState";
  static constexpr std::array values{ULVREN_NAME(CarStateFlags, None), ULVREN_NAME(CarStateFlags, Locked),
                                     ULVREN_NAME(CarStateFlags, Sleeping), ULVREN_NAME(CarStateFlags, UnderTarp)};
};

template <>
struct EnumNames<LevelUIElement> {
  using U = LevelUIElement;
  static constexpr std::string_view type = "UIElement";
  static constexpr std::array values{
      ULVREN_NAME(U, None),             ULVREN_NAME(U, ObjectivePanel), ULVREN_NAME(U, GaragePanel),
      ULVREN_NAME(U, NextMovePanel),    ULVREN_NAME(U, ScoreBar),       ULVREN_NAME(U, RainbowCarButton),
      ULVREN_NAME(U, ClownCarButton),   ULVREN_NAME(U, PoliceCarButton), ULVREN_NAME(U, TowtruckButton),
      ULVREN_NAME(U, PauseButton),      ULVREN_NAME(U, All)};
};

// The empty value is written none here. Where a field is read as flags, the spelling None is
// turned into 0 before this list is searched.
template <>
struct EnumNames<PlayableCarType> {
  using P = PlayableCarType;
  static constexpr std::string_view type = "PlayableCars";
  static constexpr std::array values{
      ULVREN_NAME(P, none),      ULVREN_NAME(P, RedCar),     ULVREN_NAME(P, BlueCar),  ULVREN_NAME(P, GreenCar),
      ULVREN_NAME(P, YellowCar), ULVREN_NAME(P, GreyCar),    ULVREN_NAME(P, OrangeCar), ULVREN_NAME(P, RainbowCar),
      ULVREN_NAME(P, ClownCar),  ULVREN_NAME(P, PoliceCar),  ULVREN_NAME(P, TowTruck)};
};

// All is a listed value of its own, so a file can ask for it with one word, and its number passes
// because it is listed.
template <>
struct EnumNames<LevelDoneAction> {
  static constexpr std::string_view type = "LevelDoneAction";
  static constexpr std::array values{ULVREN_NAME(LevelDoneAction, None), ULVREN_NAME(LevelDoneAction, LoadGarage),
                                     ULVREN_NAME(LevelDoneAction, LoadCampaignMap), ULVREN_NAME(LevelDoneAction, All)};
};

template <>
struct EnumNames<LockedUiElements> {
  using L = LockedUiElements;
  static constexpr std::string_view type = "LockedUiElements";
  static constexpr std::array values{ULVREN_NAME(L, None),     ULVREN_NAME(L, JokerBtn),    ULVREN_NAME(L, ClownBtn),
                                     ULVREN_NAME(L, PoliceBtn), ULVREN_NAME(L, TowTruckBtn), ULVREN_NAME(L, Garage)};
};

template <>
struct EnumNames<DialogueBoxImage> {
  using I = DialogueBoxImage;
  static constexpr std::string_view type = "DialogueBoxImage";
  static constexpr std::array values{
      ULVREN_NAME(I, none),      ULVREN_NAME(I, ObjectiveImage), ULVREN_NAME(I, Father),   ULVREN_NAME(I, Garden),
      ULVREN_NAME(I, Cone),      ULVREN_NAME(I, Smog),           ULVREN_NAME(I, Rotate),   ULVREN_NAME(I, Sleep),
      ULVREN_NAME(I, Tarp),      ULVREN_NAME(I, LockSign),       ULVREN_NAME(I, Multiplelock), ULVREN_NAME(I, Snow),
      ULVREN_NAME(I, carLock),   ULVREN_NAME(I, Gate),           ULVREN_NAME(I, Grass),    ULVREN_NAME(I, WreckCar),
      ULVREN_NAME(I, SleepCar),  ULVREN_NAME(I, RollerCar)};
};

}  // namespace Ulvren
