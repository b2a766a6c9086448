#pragma once
// The fields of one level: board size and holes, the car queue and the garage rewards, the move
// allowance and objectives, the tutorial steps and the switches of the level screen. A level is a
// LevelSettings (one set of placed objects) or a BossLevelSettings (several variants, one picked
// per play); a plain LevelsType is never a level.

#include "puzzle/level/GridGameObjects.h"
#include "puzzle/level/LevelEnums.h"
#include "puzzle/level/TutorialSettings.h"

#include "engine/core/Math.h"

#include <string>
#include <vector>

class LevelsType {
 public:
  using NormalCars = NormalCarType;
  using PowerUps = PowerUpType;
  using UIElement = LevelUIElement;

  // One hole: a cell of the board rectangle without a tile.
  struct RemoveData {
    engine::Vec2Int RemoveGridAt;
    bool operator==(const RemoveData&) const = default;
  };

  // The widest and highest board, in cells: the turn loop marks columns and rows in 32-bit masks
  // whose scans cover lines 0 to 29 only.
  static constexpr int maxBoardSize = 30;

  virtual ~LevelsType() = default;

  int garageCurrencyGain = 1;  // wrenches for winning it while it is the newest open level
  std::vector<std::string> levelBackGrounds;  // sprite reference keys, shown in turn as objectives complete
  std::vector<NormalCars> carsList;           // the car queue, in dealing order
  bool shuffleCarList = false;                // refill the queue in random order, else reversed
  bool shuffleAtStart = false;                // shuffle the first queue once when the level is built
  std::vector<PowerUps> reward;               // the cars the full garage meter hands out, in order
  bool shuffleRewardList = false;
  int carLimit = 0;  // the move allowance
  int numberOfObjectives = 0;
  int numberOfSecondObjectives = 0;  // 0: no second objective
  int requiredMovesToGetReward = 0;  // size of the garage meter
  int frustrationLimit = 0;          // period of the stopped-car frustration reaction
  Ulvren::LevelData::Objective levelObjective = Ulvren::LevelData::Objective::Ambulance;
  Ulvren::LevelData::Objective secondObjective = Ulvren::LevelData::Objective::Ambulance;
  int numberOfSheeps = 0;  // wagons of a sheep-flock or metro objective
  int numberOfRows = 0;
  int numberOfColumns = 0;
  std::vector<RemoveData> removeGrids;
  bool useDefaultAnimation = false;  // intro order from animationOrderArray, not from each object
  Ulvren::LevelDoneAction doneAction = Ulvren::LevelDoneAction::LoadGarage | Ulvren::LevelDoneAction::LoadCampaignMap;
  std::string levelStartEvent;  // analytics key sent when the level is built; empty: none
  std::string levelDoneEvent;   // analytics key sent when the level is won; empty: none
  bool isTutorial = false;
  std::vector<TutorialSettings> tutorialSettings;
  UIElement hideUIElement = UIElement::None;
  bool hideOnFirstRun = false;  // hide them only while the level has never been completed
  Ulvren::SpecialCarType FreeSpecialCar = Ulvren::SpecialCarType{};  // none
  int numberOfFreeMoves = 0;
  Ulvren::LockedUiElements UnlockAtTheEndOfTheLevel = Ulvren::LockedUiElements::None;
  // Per-cell intro order, [column][row]; empty when the level has none.
  std::vector<std::vector<int>> animationOrderArray;

  // The level's colour set: the distinct cars of carsList, in order of first appearance.
  std::vector<NormalCars> ColorSet() const;
  // The intro order of a placed object: from animationOrderArray at its cell when
  // useDefaultAnimation is set and the array covers the cell, else the object's own.
  int IntroOrderOf(const GridGameObjects& placed) const;

 protected:
  LevelsType() = default;
  LevelsType(const LevelsType&) = default;
  LevelsType& operator=(const LevelsType&) = default;
};
