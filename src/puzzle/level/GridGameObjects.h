#pragma once
// One object a level places on its board: what it is, where it stands, which way it faces, its
// place in the level intro and, for cars, its starting state.

#include "puzzle/level/LevelEnums.h"

#include "engine/core/Math.h"

class GridGameObjects {
 public:
  // What is placed. 6 to 10 are not used; `none` places nothing.
  enum class KindOfGameObject : int {
    Objective = 0, RedCar = 1, BlueCar = 2, YellowCar = 3, GreenCar = 4, greyCar = 5,
    Garden = 11, Arrow = 12, StartPoint = 13, Cone1 = 14, Cone2 = 15, Cone3 = 16, SheepRoad = 17, PoliceCar = 18,
    CrashedRedCar = 19, CrashedBlueCar = 20, CrashedYellowCar = 21, CrashedGreenCar = 22, CrashedPurpleCar = 23,
    none = 24, OrangeCar = 25, CrashedWhiteCar = 26, Gate = 27, LockGrid = 28, Smog = 29, SleeperGrid = 30,
    RollerCar = 31, Missile = 32, SecondObjective = 33, Railway = 34, TrafficLight = 35, GarbageTruck = 36
  };
  // Starting state flags of a car or the garbage truck; only a car in state None moves.
  using CarState = CarStateFlags;

  KindOfGameObject kindOfGameObject = KindOfGameObject::Objective;
  // Not a colour but a small index: the tarp picture of a car or garbage truck under a tarp, or
  // the cone template within the list of its size. Other kinds ignore it.
  Ulvren::CarColor color = Ulvren::CarColor::None;
  engine::Vec2Int ObjectLocation;  // (column, row), row 0 at the top
  // The way a car faces and drives, cars leave a start point, an arrow turns, a gate lies; the
  // bends (topToRight to leftToBottom) are for sheep-road and railway pieces only.
  BoardDirection direction = BoardDirection::Down;
  int animationOrder = 0;  // smaller drops or pops first in the level intro
  CarState carState = CarState::None;
  int size = 0;           // a gate's length in cells
  int numberOfLocks = 1;  // locks on a car whose state includes Locked

  bool operator==(const GridGameObjects&) const = default;
};

namespace Ulvren {

template <>
struct EnumNames<GridGameObjects::KindOfGameObject> {
  using K = GridGameObjects::KindOfGameObject;
  static constexpr std::string_view type = "KindOfGameObject";
  static constexpr std::array values{
      ULVREN_NAME(K, Objective),       ULVREN_NAME(K, RedCar),          ULVREN_NAME(K, BlueCar),
      ULVREN_NAME(K, YellowCar),       ULVREN_NAME(K, GreenCar),        ULVREN_NAME(K, greyCar),
      ULVREN_NAME(K, Garden),          ULVREN_NAME(K, Arrow),           ULVREN_NAME(K, StartPoint),
      ULVREN_NAME(K, Cone1),           ULVREN_NAME(K, Cone2),           ULVREN_NAME(K, Cone3),
      ULVREN_NAME(K, SheepRoad),       ULVREN_NAME(K, PoliceCar),       ULVREN_NAME(K, CrashedRedCar),
      ULVREN_NAME(K, CrashedBlueCar),  ULVREN_NAME(K, CrashedYellowCar), ULVREN_NAME(K, CrashedGreenCar),
      ULVREN_NAME(K, CrashedPurpleCar), ULVREN_NAME(K, none),           ULVREN_NAME(K, OrangeCar),
      ULVREN_NAME(K, CrashedWhiteCar), ULVREN_NAME(K, Gate),            ULVREN_NAME(K, LockGrid),
      ULVREN_NAME(K, Smog),            ULVREN_NAME(K, SleeperGrid),     ULVREN_NAME(K, RollerCar),
      ULVREN_NAME(K, Missile),         ULVREN_NAME(K, SecondObjective), ULVREN_NAME(K, Railway),
      ULVREN_NAME(K, TrafficLight),    ULVREN_NAME(K, GarbageTruck)};
};

}  // namespace Ulvren
