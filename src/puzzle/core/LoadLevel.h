#pragma once
// The level builder: turns the current level record into a playing board in the frame in which
// it starts, then plays the level intro.
//
// When it starts it takes the record of GameSceneManager::currentLevelData's index (a boss record
// picks one variant with the random source), preloads the backgrounds and the templates that may
// be made many times (objective models, the level's car colours, the special cars), lays the
// tiles, cuts the holes and gives the tiles along holes and board edges their shadows, centres the
// camera, creates every placed object, starts the intro, copies the level's settings into the
// level state and switches it to its load state. Every asset operation is waited for on the spot.
//
// Board objects take their place through the one-shot level-load members of the bus: the builder
// creates exactly one object, waits until it exists and raises that object's load-default member
// (tile, generic, car, gate) before it creates the next; the object takes the raise and writes
// itself into its cell.
//
// The intro holds the turn loop with the effect "StartAnimations": the board slides in, the cars,
// cones and other drop-in pieces fall into place in intro order, the start ribbon shows, the
// objective pieces pop up, and OnAllAnimationsEnd releases the turn loop. It lasts
// 3.1 + 0.05 · (drop-ins + pop-ups) + 2 · FalldownAnimationLength seconds.
//
// The level state manager must exist and have started before the builder starts.

#include "puzzle/level/GridGameObjects.h"
#include "puzzle/level/LevelsType.h"

#include "foundation/data/LevelData.h"

#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/time/Routine.h"
#include "engine/rendering/Sprite.h"

#include <memory>
#include <string>
#include <vector>

class LevelStateManager;

class LoadLevel : public engine::Component {
 public:
  using Objective = Ulvren::LevelData::Objective;

  // An object of the intro and its place in the intro's order.
  struct GameObjectAnimation {
    engine::ObjectHandle objective;
    int animationOrder = 0;
  };

  // ---- set with the level scene
  engine::Handle<engine::Camera> mainCamera;
  // The reference cell; its full size is one cell. Unset: the picture PuzzleTemplates::kGridFace.
  engine::SpriteRef gridFace;
  // Length of every drop-in and pop-up of the intro, in seconds.
  float FalldownAnimationLength = 0.8f;

  // Template keys of the asset service.
  std::string lightGrid, darkGrid, startPoint;
  std::string redCarTemplate, blueCarTemplate, greenCarTemplate, yellowCarTemplate, greyCarTemplate, orangeCarTemplate;
  std::string redCarIcon, blueCarIcon, greenCarIcon, yellowCarIcon, greyCarIcon, orangeCarIcon;
  std::string rainbowCarTemplate, clownCarTemplate, policeCarTemplate, towTruckTemplate;
  std::string rainbowCCarIcon, clownCarIcon, policeCarIcon, towTruckIcon;
  std::string rollerCarTemplate, garbageTruckTemplate, gardenTemplate, gateTemplate, arrowTemplate, lockGridTemplate,
      sleeperGridTemplate;
  std::string smogTemplate, smogControllerTemplate, missileTemplate, missileControllerTemplate, trafficLightrefab,
      trafficLightControllerTemplate;
  // One list per cone size, indexed by the placed object's colour value.
  std::vector<std::string> cone1Template, cone2Template, cone3Template;
  std::string redCrashedCarTemplate, blueCrashedCarTemplate, greenCrashedCarTemplate, yellowCrashedCarTemplate,
      whiteCrashedCarTemplate, greyCrashedCarTemplate;
  std::string ambulanceTemplate, snowTemplate, grassTemplate, wreckedCarTemplate, DogTemplate, sheepTemplate,
      sheepRoadTemplate, helipadTemplate, constructioinWorkerTemplate, accidentTemplate, objectivePoliceCar,
      garbageTemplate, fireTruckTemplate, tireTemplate, balloonTemplate, locomotirTemplate, metroRailwayTemplate,
      hydrantTemplate, treeTemplate;

  // ---- the build
  std::shared_ptr<const LevelsType> CurrentLevelSetting;
  int randomDifficultyNum = 0;                  // the variant of a boss record
  std::vector<engine::AsyncLoad> loadedAssets;  // the preloads, handed to the level state
  std::vector<GameObjectAnimation> falldownAnimations;
  std::vector<GameObjectAnimation> objectiveAnimations;
  float maxScore = 0;      // points of the placed objects
  int objectiveScore = 0;  // score of the objective model placed last
  engine::Vec2 CurrentPos;
  engine::Vec2 objectiveLocationOffset;
  engine::Vec2 GridSize;

  // Every key set to the shared templates of PuzzleTemplates.
  LoadLevel();

  // The random source of the boss variant: the program-wide one unless set.
  void SetRandom(engine::Random* random) { random_ = random; }
  // True once a board was built.
  bool built() const { return built_; }

  // Creates an object from a template at (x, y, 0), unrotated and without parent, and waits for
  // it; nullptr when it cannot be made.
  engine::Object* InstantiateOnGrid(const std::string& templateKey, float x, float y);
  // The tile's object of a cell; false for a hole or a cell off the board.
  bool TryGetTile(engine::Vec2Int cell, engine::ObjectHandle& tile) const;

  // The start sound of an objective kind in the intro.
  static const char* ObjectiveStartSound(Objective objective);
  // The board camera's orthographic size (half the visible height, world units): the larger of
  // columns + 1 and rows, where that shows the board's whole width; a wider board is fitted to
  // the screen's width instead, with half a cell to spare at each side, so its edge start points
  // are in view and can be tapped.
  static float CameraSize(int columns, int rows, engine::Vec2 cellSize, float aspect);

 protected:
  void Start() override;

 private:
  struct ObjectiveModel {
    const std::string* templateKey = nullptr;
    engine::Vec2 offsetCells;  // in cells: x to the right, y down
    int score = 0;
    bool popUp = false;
    bool fallDown = false;
  };

  bool ReadRecord();
  void LoadAssets(LevelStateManager& level);
  void LoadObjectives(Objective kind);
  void LoadCars();
  void StartLoad(const std::string& key, bool sprite);
  void PlaceGrids(LevelStateManager& level);
  void RemoveTheGrids(LevelStateManager& level);
  void PlaceShadows(LevelStateManager& level);
  void PlaceGridAtCenter(LevelStateManager& level);
  void PlaceObjects(LevelStateManager& level);
  void PlaceObject(LevelStateManager& level, const GridGameObjects& placed);
  void PlaceObjective(LevelStateManager& level, const GridGameObjects& placed, Objective kind, int drawOrder,
                      int introOrder);
  void LoadLevelSettings(LevelStateManager& level);
  void AddCarsToTheList(LevelStateManager& level);
  void AddRewardsToTheList(LevelStateManager& level);
  engine::Routine PlayAnimations();
  engine::Routine PlayBoardAnimation();
  engine::Routine PlayFallDownAnimation();
  engine::Routine PlayObjectiveAnimations();

  const std::vector<GridGameObjects>& PlacedObjects() const;
  const std::string& CarTemplateOf(LevelsType::NormalCars car) const;
  ObjectiveModel ModelOf(Objective kind) const;
  void ShadowTo(LevelStateManager& level, engine::Vec2Int cell, Ulvren::ShadowDirection flags);
  engine::Object* Create(const std::string& templateKey, engine::Vec2 position);
  engine::Random& Rng() { return random_ ? *random_ : engine::Random::Global(); }

  engine::Random* random_ = nullptr;
  bool built_ = false;
  std::vector<GridGameObjects> noObjects_;
};
