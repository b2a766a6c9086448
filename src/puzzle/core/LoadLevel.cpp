/*
 * Builds the board of the chosen level from its record and plays the intro. Start lays the tiles,
 * cuts the holes, adds edge shadows, centres the camera and places the objects, each step relying
 * on what the earlier ones left on the board. Created pieces get their direction, cell and draw
 * order through EventBroker, addressed by instance id, not by direct calls. Placement also fills
 * two lists of intro entries and a running score: the PlayAnimations routine consumes the lists,
 * and LoadLevelSettings turns the score into the level's maximum while copying the record into
 * LevelStateManager.
 */
#include "puzzle/core/LoadLevel.h"

#include "online/AnalyticsEventManager.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/level/BossLevelSettings.h"
#include "puzzle/level/LevelSettings.h"
#include "puzzle/obstacles/MissileController.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/obstacles/TrafficLightController.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/events/EventBroker.h"
#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/time/Tweens.h"

#include <algorithm>

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using Ulvren::ShadowDirection;

// One name for both the start and the end of the effect; the two calls in PlayAnimations must use
// the same one to match.
constexpr const char* kStartAnimations = "StartAnimations";
constexpr const char* kCarFallDown = "CAR-FALL-DOWN";

// Points a placed object adds to the level's maximum score.
constexpr int kCarPoints = 30;
// Indexed by cone size minus one, so Cone1 gives 25 and Cone3 gives 75.
constexpr int kConePoints[] = {25, 50, 75};
constexpr int kSmogPoints = 50;

// The intro's fixed timings, in seconds and world units.
constexpr float kCameraStartOffset = 10.0f;
constexpr double kBeforeBoardSlide = 0.1;
// The camera's tween lasts as long as the wait that follows it, kAfterBoardSlide. Change them
// together, or the next phase starts while the board is still moving.
constexpr float kBoardSlide = 0.5f;
constexpr double kAfterBoardSlide = 0.5;
constexpr double kBeforeDropIns = 0.5;
constexpr double kBetweenEntries = 0.05;
constexpr double kBeforePopUps = 2.0;

// The position in the returned list is the colour index, which is how PlaceObject picks a cone
// from placed.color. Reordering the list would change the colours on the board.
std::vector<std::string> Cones(int size) {
  std::vector<std::string> keys;
  for (int colour = 0; colour < PuzzleTemplates::kConeColours; ++colour)
    keys.push_back(PuzzleTemplates::ConeOf(size, colour));
  return keys;
}

// A stable sort keeps pieces of equal order in the sequence they were placed. Orders 2, 0, 0 play
// as the second piece, the third, then the first.
void SortByOrder(std::vector<LoadLevel::GameObjectAnimation>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.animationOrder < b.animationOrder; });
}

}  // namespace

// Stores template and icon keys; nothing is loaded yet. The keys must be registered by the time
// Start runs, which LevelScene::Build sees to by calling PuzzleTemplates::Register first.
LoadLevel::LoadLevel() {
  using namespace PuzzleTemplates;
  lightGrid = kLightGrid;
  darkGrid = kDarkGrid;
  startPoint = kStartPoint;
  redCarTemplate = kRedCar;
  blueCarTemplate = kBlueCar;
  greenCarTemplate = kGreenCar;
  yellowCarTemplate = kYellowCar;
  greyCarTemplate = kGreyCar;
  orangeCarTemplate = kOrangeCar;
  redCarIcon = IconOf(kRedCar);
  blueCarIcon = IconOf(kBlueCar);
  greenCarIcon = IconOf(kGreenCar);
  yellowCarIcon = IconOf(kYellowCar);
  greyCarIcon = IconOf(kGreyCar);
  orangeCarIcon = IconOf(kOrangeCar);
  rainbowCarTemplate = kRainbowCar;
  clownCarTemplate = kClownCar;
  policeCarTemplate = kPoliceCar;
  towTruckTemplate = kTowTruck;
  rainbowCCarIcon = IconOf(kRainbowCar);
  clownCarIcon = IconOf(kClownCar);
  policeCarIcon = IconOf(kPoliceCar);
  towTruckIcon = IconOf(kTowTruck);
  rollerCarTemplate = kRollerCar;
  garbageTruckTemplate = kGarbageTruck;
  gardenTemplate = kGarden;
  gateTemplate = kGate;
  arrowTemplate = kArrow;
  lockGridTemplate = kLockGrid;
  sleeperGridTemplate = kSleeperGrid;
  smogTemplate = kSmog;
  smogControllerTemplate = kSmogController;
  missileTemplate = kMissile;
  missileControllerTemplate = kMissileController;
  trafficLightrefab = kTrafficLight;
  trafficLightControllerTemplate = kTrafficLightController;
  cone1Template = Cones(1);
  cone2Template = Cones(2);
  cone3Template = Cones(3);
  redCrashedCarTemplate = kRedCrashedCar;
  blueCrashedCarTemplate = kBlueCrashedCar;
  greenCrashedCarTemplate = kGreenCrashedCar;
  yellowCrashedCarTemplate = kYellowCrashedCar;
  whiteCrashedCarTemplate = kWhiteCrashedCar;
  greyCrashedCarTemplate = kGreyCrashedCar;
  ambulanceTemplate = kAmbulance;
  snowTemplate = kSnow;
  grassTemplate = kGrass;
  wreckedCarTemplate = kWreckedCar;
  DogTemplate = kDog;
  sheepTemplate = kSheep;
  sheepRoadTemplate = kSheepRoad;
  helipadTemplate = kHelipad;
  constructioinWorkerTemplate = kConstructionWorker;
  accidentTemplate = kAccident;
  objectivePoliceCar = kObjectivePoliceCar;
  garbageTemplate = kGarbage;
  fireTruckTemplate = kFireTruck;
  tireTemplate = kTire;
  balloonTemplate = kBalloon;
  locomotirTemplate = kLocomotive;
  metroRailwayTemplate = kMetroRailway;
  hydrantTemplate = kHydrant;
  treeTemplate = kTree;
}

// ---------------------------------------------------------------- the build

void LoadLevel::Start() {
  // Each early return leaves the board unbuilt, built_ unset here and the level state outside
  // loadLevelState. The steps below depend on their order, as noted where it matters.
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) {
    engine::Log::Error("the level cannot be built: there is no level state");
    return;
  }
  if (!ReadRecord()) return;

  // Board.
  const LevelsType& record = *CurrentLevelSetting;
  // The grid is sized first because PlaceGrids writes straight into gridData[x][y].
  level->board.CreateGrid(record.numberOfColumns, record.numberOfRows);
  if (engine::Camera* camera = mainCamera.Get())
    camera->SetOrthographicSize(CameraSize(record.numberOfColumns, record.numberOfRows,
                                           gridFace ? gridFace->worldSize() : engine::Vec2(1, 1), camera->aspect()));

  // Variant.
  if (const auto* boss = dynamic_cast<const BossLevelSettings*>(&record)) {
    // Drawn once and before PlaceObjects, because PlacedObjects uses this number to pick the
    // object list. Ordinary levels skip it and use their own list.
    randomDifficultyNum = Rng().Range(0, static_cast<int>(boss->levelSettings.size()));
    engine::Log::Info("<color=red>LEVEL VARIATION NUMBER----------------{}</color>", randomDifficultyNum);
  }

  LoadAssets(*level);
  PlaceGrids(*level);
  // Holes are cut before the rim shadows, the centring and the objects, because those three steps
  // skip cells that have no tile.
  RemoveTheGrids(*level);
  PlaceShadows(*level);
  PlaceGridAtCenter(*level);
  PlaceObjects(*level);
  // The routine works on the intro lists, so PlaceObjects has to fill them first.
  StartRoutine([this] { return PlayAnimations(); });
  // Needs the points that PlaceObjects gathered in maxScore and objectiveScore, so it cannot move
  // above it.
  LoadLevelSettings(*level);
  built_ = true;
  // Entered last, when the board is laid and the level state holds the record's settings.
  level->GoToState(&level->loadLevelState, nullptr);
}

// Returns half the visible height in world units; multiplied by the aspect it gives half the
// visible width. For 8 columns, 10 rows and 1 × 1 cells, tall is max(9, 10) = 10 and the board's
// half width is 4. At aspect 0.5 the view reaches 5 to each side, so 10 is returned.
float LoadLevel::CameraSize(int columns, int rows, engine::Vec2 cellSize, float aspect) {
  const auto tall = static_cast<float>(std::max(columns + 1, rows));
  const float boardHalfWidth = static_cast<float>(columns) * cellSize.x / 2.0f;
  // The height wins when the board's width fits in it. A zero or negative aspect also ends here,
  // which keeps the division below from running on it.
  if (aspect <= 0 || tall * aspect >= boardHalfWidth) return tall;
  // Too narrow a screen sizes the view by width instead, with half a cell to spare on each side.
  // The 8-column board at aspect 0.3 shows only 3 of the 4 units needed, so the size becomes (4 +
  // 0.5) / 0.3 = 15.
  return (boardHalfWidth + cellSize.x / 2.0f) / aspect;
}

// Sets CurrentLevelSetting, which the later steps dereference without a test, so Start must stop
// when this returns false.
bool LoadLevel::ReadRecord() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr || !scenes->currentLevelData) {
    engine::Log::Error("the level cannot be built: no level is chosen");
    return false;
  }
  const int index = scenes->currentLevelData->levelIndex;
  // The negative test comes before the casts, as a negative index would turn into a huge unsigned
  // one. An empty slot in the list is refused like an index past its end.
  if (index < 0 || static_cast<size_t>(index) >= scenes->levelSettings.size() ||
      !scenes->levelSettings[static_cast<size_t>(index)]) {
    engine::Log::Error("the level cannot be built: there is no level record {}", index);
    return false;
  }
  CurrentLevelSetting = scenes->levelSettings[static_cast<size_t>(index)];
  // Onboarding levels report that they were reached.
  if (const std::string& key = CurrentLevelSetting->levelStartEvent; !key.empty()) {
    // A missing analytics manager skips the report and does not stop the build.
    if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
      analytics->SendDesignEvent("newonboarding", "puzzle", key, "", "");
      analytics->TrackEvent(key);
    }
  }
  // The sprite is copied into gridFace, so the asset handle can be released at once. If loading
  // fails, gridFace stays empty and the users of it fall back to 1 × 1 cells.
  if (!gridFace) {
    engine::AssetHandle<engine::Sprite> face = engine().assets().LoadAsync<engine::Sprite>(PuzzleTemplates::kGridFace);
    if (const engine::Sprite* sprite = face.WaitForCompletion()) gridFace = std::make_shared<engine::Sprite>(*sprite);
    engine().assets().Release(face);
  }
  return true;
}

// ---------------------------------------------------------------- preloads

void LoadLevel::LoadAssets(LevelStateManager& level) {
  // Loads templates and pictures ahead of placement. The handles gather in loadedAssets and are
  // finally added to the level's own list, behind whatever that list already holds.
  const LevelsType& record = *CurrentLevelSetting;
  for (const std::string& background : record.levelBackGrounds) {
    engine::AssetHandle<engine::Sprite> picture = engine().assets().LoadAsync<engine::Sprite>(background);
    picture.WaitForCompletion();
    level.levelBackground.push_back(background);
    loadedAssets.push_back(picture);
  }
  LoadObjectives(record.levelObjective);
  // A record without second objectives may still hold a value in secondObjective, so the count
  // decides.
  if (record.numberOfSecondObjectives != 0) LoadObjectives(record.secondObjective);
  LoadCars();
  // LoadObjectives and LoadCars just start their requests. Waiting here, after the last one has
  // started, lets the loads overlap.
  for (const engine::AsyncLoad& handle : loadedAssets) handle.WaitForCompletion();
  level.loadedAssets.insert(level.loadedAssets.end(), loadedAssets.begin(), loadedAssets.end());
}

// The flag chooses the asset type to request: icons are sprites, while cars and objective pieces
// are object templates.
void LoadLevel::StartLoad(const std::string& key, bool sprite) {
  if (sprite) loadedAssets.push_back(engine().assets().LoadAsync<engine::Sprite>(key));
  else loadedAssets.push_back(engine().assets().LoadAsync<engine::ObjectTemplate>(key));
}

// One objective can need several templates: a flock of sheep takes the dog, the sheep and the
// road, and an accident also takes the crashed cars that PlaceObject puts down as kinds of their
// own. Kinds that reach default start no load here; their piece is instantiated by key when it is
// placed.
void LoadLevel::LoadObjectives(Objective kind) {
  std::vector<const std::string*> templates;
  switch (kind) {
    case Objective::Ambulance: templates = {&ambulanceTemplate}; break;
    case Objective::Ice: templates = {&snowTemplate}; break;
    case Objective::Grass: templates = {&grassTemplate}; break;
    case Objective::wreckedCar: templates = {&wreckedCarTemplate}; break;
    case Objective::FlockOfSheep: templates = {&DogTemplate, &sheepTemplate, &sheepRoadTemplate}; break;
    case Objective::Helicopter: templates = {&helipadTemplate}; break;
    case Objective::ConstructionWorker: templates = {&constructioinWorkerTemplate}; break;
    case Objective::Accident:
      templates = {&accidentTemplate,         &objectivePoliceCar,       &redCrashedCarTemplate,
                   &blueCrashedCarTemplate,   &greenCrashedCarTemplate,  &yellowCrashedCarTemplate,
                   &whiteCrashedCarTemplate,  &greyCrashedCarTemplate};
      break;
    case Objective::Garbage: templates = {&garbageTemplate}; break;
    case Objective::FireTruck: templates = {&fireTruckTemplate}; break;
    default: break;
  }
  for (const std::string* key : templates) StartLoad(*key, false);
}

void LoadLevel::LoadCars() {
  // Runs over the record's list as it stands, so a car listed twice gets two requests and two
  // handles.
  for (LevelsType::NormalCars car : CurrentLevelSetting->carsList) {
    StartLoad(CarTemplateOf(car), false);
    StartLoad(PuzzleTemplates::IconOf(CarTemplateOf(car)), true);
  }
  // The special cars are loaded whatever the record's car and reward lists say.
  const std::pair<const std::string*, const std::string*> specials[] = {{&rainbowCarTemplate, &rainbowCCarIcon},
                                                                          {&clownCarTemplate, &clownCarIcon},
                                                                          {&policeCarTemplate, &policeCarIcon},
                                                                          {&towTruckTemplate, &towTruckIcon}};
  for (const auto& [car, icon] : specials) {
    StartLoad(*car, false);
    StartLoad(*icon, true);
  }
}

// Returns a reference to a member, valid as long as the builder lives. The final return covers a
// number outside the enum, which becomes a red car.
const std::string& LoadLevel::CarTemplateOf(LevelsType::NormalCars car) const {
  switch (car) {
    case LevelsType::NormalCars::RedCar: return redCarTemplate;
    case LevelsType::NormalCars::BlueCar: return blueCarTemplate;
    case LevelsType::NormalCars::GreenCar: return greenCarTemplate;
    case LevelsType::NormalCars::YellowCar: return yellowCarTemplate;
    case LevelsType::NormalCars::GreyCar: return greyCarTemplate;
    case LevelsType::NormalCars::OrangeCar: return orangeCarTemplate;
  }
  return redCarTemplate;
}

// ---------------------------------------------------------------- tiles, holes, shadows, camera

engine::Object* LoadLevel::InstantiateOnGrid(const std::string& templateKey, float x, float y) {
  // Waits for the instance and returns null when none was made, leaving the report to the caller:
  // PlaceGrids sends it to analytics, Create logs a warning.
  engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(templateKey);
  engine::Object* object = made.WaitForCompletion();
  if (object != nullptr) object->transform().SetPosition({x, y, 0.0f});
  return object;
}

engine::Object* LoadLevel::Create(const std::string& templateKey, engine::Vec2 position) {
  engine::Object* object = InstantiateOnGrid(templateKey, position.x, position.y);
  if (object == nullptr) engine::Log::Warning("the level builder could not make \"{}\"", templateKey);
  return object;
}

// Clears the output when there is no level state, so a caller does not keep a stale handle.
bool LoadLevel::TryGetTile(engine::Vec2Int cell, engine::ObjectHandle& tile) const {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) {
    tile = {};
    return false;
  }
  return GridFunctions::TryGetTile(level->board, cell, tile);
}

void LoadLevel::PlaceGrids(LevelStateManager& level) {
  const LevelsType& record = *CurrentLevelSetting;
  const engine::Vec2 size = gridFace ? gridFace->worldSize() : engine::Vec2(1, 1);
  if (!gridFace) engine::Log::Warning("the level builder has no reference cell; cells are 1 × 1");
  // PlaceGridAtCenter and PlaceObjective read GridSize later, so the tiles have to be laid before
  // either runs.
  GridSize = size;
  const int columns = record.numberOfColumns;
  const int rows = record.numberOfRows;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      // Makes the chequered pattern: cell (0, 0) is light, (1, 0) and (0, 1) are dark, and (1, 1)
      // is light again.
      const std::string& look = (x + y) % 2 == 0 ? lightGrid : darkGrid;
      // Rows grow downwards while world y grows upwards, hence the minus sign. With 1 × 1 cells,
      // cell (2, 3) lies at (2, -3). Cell (0, 0) is centred on the origin.
      engine::Object* tile = InstantiateOnGrid(look, size.x * static_cast<float>(x), -size.y * static_cast<float>(y));
      // One failed tile ends the laying: the rest of this column and the columns to its right get
      // no tiles, while Start carries on with the steps after this one.
      if (tile == nullptr) {
        Ulvren::DebuggingFunctions::TempSendAnalyticsInfo(
            fmt::format("the level builder could not lay the tile \"{}\" at {},{}", look, x, y));
        return;
      }
      // The cell's data is put in place before the event tells the new tile which cell it has.
      level.board.gridData[static_cast<size_t>(x)][static_cast<size_t>(y)] = std::make_shared<GridData>();
      EventBroker::CallOnSetDefaultValuesOnLoad(tile->GetInstanceID(), engine::Vec2Int(x, y),
                                                GridFunctions::TileSortingOrder({x, y}, columns, rows));
    }
  }
}

// Works in two passes. The corner shadows depend on whether diagonal cells are empty, so every
// listed hole must be cut before the first shadow is chosen.
void LoadLevel::RemoveTheGrids(LevelStateManager& level) {
  const LevelsType& record = *CurrentLevelSetting;
  for (const LevelsType::RemoveData& hole : record.removeGrids) {
    engine::Handle<Tiles> tile;
    if (!GridFunctions::TryGetTile(level.board, hole.RemoveGridAt, tile)) continue;
    engine::Object& object = tile->gameObject();
    // Tiles came from InstantiateAsync, so they go back to the assets first; Destroy handles an
    // object that the assets do not take back.
    if (!engine().assets().ReleaseInstance(&object)) engine().Destroy(&object);
    // Clearing the cell's handle makes it count as empty for the shadow pass below and for the
    // steps that follow. GetCell can be dereferenced because the lookup above has just found a
    // tile there.
    GridFunctions::GetCell(level.board, hole.RemoveGridAt)->baseTile.Reset();
  }

  auto noTile = [&](int x, int y) {
    engine::Handle<Tiles> tile;
    return !GridFunctions::TryGetTile(level.board, {x, y}, tile);
  };
  for (const LevelsType::RemoveData& hole : record.removeGrids) {
    const int x = hole.RemoveGridAt.x;
    const int y = hole.RemoveGridAt.y;
    // Since y grows downwards, y - 1 is the tile above, and it meets the hole with its bottom
    // side. For a hole at (3, 3), tile (3, 2) gets Bottom; if (4, 2) is empty as well, it also
    // gets BottomRight.
    ShadowDirection above = ShadowDirection::Bottom;
    if (noTile(x + 1, y - 1)) above = above | ShadowDirection::BottomRight;
    if (noTile(x - 1, y - 1)) above = above | ShadowDirection::BottomLeft;
    ShadowTo(level, {x, y - 1}, above);
    // The side neighbours look at the cell diagonally below the hole. For a hole at (3, 3), tile
    // (4, 3) gets Left, plus BottomLeft when (4, 4) is empty.
    ShadowDirection right = ShadowDirection::Left;
    if (noTile(x + 1, y + 1)) right = right | ShadowDirection::BottomLeft;
    ShadowTo(level, {x + 1, y}, right);
    ShadowDirection left = ShadowDirection::Right;
    if (noTile(x - 1, y + 1)) left = left | ShadowDirection::BottomRight;
    ShadowTo(level, {x - 1, y}, left);
    // The tile below takes its top side alone; no diagonal is tested for it.
    ShadowTo(level, {x, y + 1}, ShadowDirection::Top);
  }
}

// Neighbours without a tile are passed over, so callers can name cells beside a hole without
// checking them first.
void LoadLevel::ShadowTo(LevelStateManager& level, engine::Vec2Int cell, ShadowDirection flags) {
  engine::ObjectHandle tile;
  if (!GridFunctions::TryGetTile(level.board, cell, tile)) return;
  EventBroker::CallOnInstantiateTileShadows(tile.instanceId(), flags);
}

// Shades the outer rim, where row 0 is the top and rows - 1 the bottom. A corner tile gets a
// separate call for each side it lies on: on an 8 × 10 board, tile (0, 9) receives Bottom, Left
// and then BottomLeft. The two top corners get no diagonal flag. Holes on the rim are skipped by
// ShadowTo.
void LoadLevel::PlaceShadows(LevelStateManager& level) {
  const int columns = CurrentLevelSetting->numberOfColumns;
  const int rows = CurrentLevelSetting->numberOfRows;
  for (int x = 0; x < columns; ++x) ShadowTo(level, {x, rows - 1}, ShadowDirection::Bottom);
  for (int y = 0; y < rows; ++y) ShadowTo(level, {0, y}, ShadowDirection::Left);
  for (int y = 0; y < rows; ++y) ShadowTo(level, {columns - 1, y}, ShadowDirection::Right);
  for (int x = 0; x < columns; ++x) ShadowTo(level, {x, 0}, ShadowDirection::Top);
  ShadowTo(level, {0, rows - 1}, ShadowDirection::BottomLeft);
  ShadowTo(level, {columns - 1, rows - 1}, ShadowDirection::BottomRight);
}

// Centres the view on the span from cell (0, 0) to the furthest column and row that still have a
// tile. If the last of 8 columns is cut away completely, maxX is 6 and the camera moves 3 cells to
// the right, not 3.5. Empty columns or rows at the left or top do not shift it.
void LoadLevel::PlaceGridAtCenter(LevelStateManager& level) {
  int maxX = 0;
  int maxY = 0;
  const int columns = CurrentLevelSetting->numberOfColumns;
  const int rows = CurrentLevelSetting->numberOfRows;
  for (int x = 0; x < columns; ++x)
    for (int y = 0; y < rows; ++y) {
      engine::Handle<Tiles> tile;
      if (!GridFunctions::TryGetTile(level.board, {x, y}, tile)) continue;
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  // Translate adds to the present position, so the result is right only from the (0, 0) start that
  // LevelScene sets, and only when applied once.
  if (engine::Camera* camera = mainCamera.Get())
    camera->transform().Translate({GridSize.x * static_cast<float>(maxX) / 2.0f,
                                   -GridSize.y * static_cast<float>(maxY) / 2.0f, 0.0f});
}

// ---------------------------------------------------------------- placed objects

const std::vector<GridGameObjects>& LoadLevel::PlacedObjects() const {
  // The result is a reference into the record, or to the member noObjects_ when there is nothing
  // to place, so it stays valid after the call.
  if (const auto* plain = dynamic_cast<const LevelSettings*>(CurrentLevelSetting.get())) return plain->gridGameObjects;
  if (const auto* boss = dynamic_cast<const BossLevelSettings*>(CurrentLevelSetting.get())) {
    // Guards the index into the variants. A boss level with no variants ends in the error and an
    // empty list, and its board is built without objects.
    if (randomDifficultyNum >= 0 && static_cast<size_t>(randomDifficultyNum) < boss->levelSettings.size())
      return boss->levelSettings[static_cast<size_t>(randomDifficultyNum)].gridGameObjects;
    engine::Log::Error("the boss level has no variant {}", randomDifficultyNum);
  }
  return noObjects_;
}

void LoadLevel::PlaceObjects(LevelStateManager& level) {
  for (const GridGameObjects& placed : PlacedObjects()) PlaceObject(level, placed);
}

void LoadLevel::PlaceObject(LevelStateManager& level, const GridGameObjects& placed) {
  const LevelsType& record = *CurrentLevelSetting;
  const engine::Vec2Int cell = placed.ObjectLocation;
  engine::ObjectHandle tile;
  // An object listed on a hole or outside the tiles is dropped silently and adds no points.
  if (!GridFunctions::TryGetTile(level.board, cell, tile)) return;
  // Read from the tile itself, so pieces follow whatever position it has. PlaceObjective uses the
  // same CurrentPos.
  CurrentPos = tile->transform().position().xy();
  const int drawOrder = GridFunctions::ObjectSortingOrder(cell, record.numberOfColumns);
  const int introOrder = record.IntroOrderOf(placed);

  auto generic = [&](engine::Object& object) {
    EventBroker::CallOnSetDefaultValuesOnLoad(object.GetInstanceID(), placed.direction, cell, drawOrder);
  };
  // The longer overload for cars adds the state, the number of locks and the colour to what
  // generic sends.
  auto car = [&](engine::Object& object, GridGameObjects::CarState state, int locks, Ulvren::CarColor colour) {
    EventBroker::CallOnSetDefaultValuesOnLoad(object.GetInstanceID(), placed.direction, cell, drawOrder, false, state,
                                              locks, colour);
  };
  // Both lists hold handles, not pointers, because the intro uses them over later frames, when a
  // piece may already be gone.
  auto fallDown = [&](engine::Object& object, int order) { falldownAnimations.push_back({object.handle(), order}); };
  auto popUp = [&](engine::Object& object, int order) { objectiveAnimations.push_back({object.handle(), order}); };
  // A generic piece with no intro: created, placed, nothing more.
  auto plain = [&](const std::string& key) {
    if (engine::Object* object = Create(key, CurrentPos)) generic(*object);
  };
  // A level controller, made once before the first piece that needs it.
  auto controller = [&](bool exists, const std::string& key) {
    if (!exists) Create(key, {0, 0});
  };

  switch (placed.kindOfGameObject) {
    case Kind::RedCar:
    case Kind::BlueCar:
    case Kind::YellowCar:
    case Kind::GreenCar:
    case Kind::greyCar:
    case Kind::OrangeCar: {
      const std::string* key = nullptr;
      switch (placed.kindOfGameObject) {
        case Kind::RedCar: key = &redCarTemplate; break;
        case Kind::BlueCar: key = &blueCarTemplate; break;
        case Kind::YellowCar: key = &yellowCarTemplate; break;
        case Kind::GreenCar: key = &greenCarTemplate; break;
        case Kind::greyCar: key = &greyCarTemplate; break;
        // The outer labels let six kinds in, so default can only be the orange car here.
        default: key = &orangeCarTemplate; break;
      }
      engine::Object* object = Create(*key, CurrentPos);
      // Leaving before the score and the intro entry keeps a car that could not be made out of
      // both.
      if (object == nullptr) return;
      car(*object, placed.carState, placed.numberOfLocks, placed.color);
      fallDown(*object, introOrder);
      maxScore += kCarPoints;
      return;
    }
    // Set up like a car, but it has no drop-in and adds no points.
    case Kind::GarbageTruck:
      if (engine::Object* object = Create(garbageTruckTemplate, CurrentPos))
        car(*object, placed.carState, placed.numberOfLocks, placed.color);
      return;
    case Kind::PoliceCar:
      // Uses the objective's police car template, not the special car's. The record's state, locks
      // and colour are ignored in favour of plain values.
      if (engine::Object* object = Create(objectivePoliceCar, CurrentPos)) {
        car(*object, GridGameObjects::CarState::None, 0, Ulvren::CarColor::None);
        fallDown(*object, introOrder);
      }
      return;
    case Kind::Cone1:
    case Kind::Cone2:
    case Kind::Cone3: {
      // Relies on Cone1, Cone2 and Cone3 being consecutive in the enum. Cone3 gives 2, which
      // selects cone3Template and 75 points; a kind inserted between them would break both
      // lookups.
      const int size = static_cast<int>(placed.kindOfGameObject) - static_cast<int>(Kind::Cone1);
      const std::vector<std::string>& cones = size == 0 ? cone1Template : size == 1 ? cone2Template : cone3Template;
      const int colour = static_cast<int>(placed.color);
      // The colour's enum value serves as the index into the list made by Cones, so a colour with
      // no cone, or a negative value, is refused here.
      if (colour < 0 || static_cast<size_t>(colour) >= cones.size()) {
        engine::Log::Warning("no cone of size {} for colour index {}", size + 1, colour);
        return;
      }
      engine::Object* object = Create(cones[static_cast<size_t>(colour)], CurrentPos);
      if (object == nullptr) return;
      generic(*object);
      fallDown(*object, introOrder);
      maxScore += static_cast<float>(kConePoints[size]);
      return;
    }
    case Kind::Smog:
      controller(SmogController::Instance() != nullptr, smogControllerTemplate);
      plain(smogTemplate);
      maxScore += kSmogPoints;
      return;
    case Kind::Missile:
      controller(MissileController::instance() != nullptr, missileControllerTemplate);
      plain(missileTemplate);
      return;
    case Kind::TrafficLight:
      // The traffic light's controller is made before the light itself, as with smog and missiles.
      // It stands at the origin because it has no cell.
      controller(TrafficLightController::instance() != nullptr, trafficLightControllerTemplate);
      plain(trafficLightrefab);
      return;
    case Kind::RollerCar:
      if (engine::Object* object = Create(rollerCarTemplate, CurrentPos)) {
        generic(*object);
        fallDown(*object, introOrder);
      }
      return;
    case Kind::Gate:
      if (engine::Object* object = Create(gateTemplate, CurrentPos)) {
        generic(*object);
        EventBroker::CallOnSetDefaultValuesOnLoad(placed.direction, placed.size, drawOrder);
      }
      return;
    case Kind::SheepRoad:
    case Kind::Railway:
      if (engine::Object* object =
              Create(placed.kindOfGameObject == Kind::SheepRoad ? sheepRoadTemplate : metroRailwayTemplate, CurrentPos)) {
        generic(*object);
        // These pop up along with the objective pieces, but their order comes straight from the
        // placed entry, not from IntroOrderOf.
        popUp(*object, placed.animationOrder);
      }
      return;
    case Kind::Garden: plain(gardenTemplate); return;
    case Kind::Arrow: plain(arrowTemplate); return;
    case Kind::StartPoint: plain(startPoint); return;
    case Kind::LockGrid: plain(lockGridTemplate); return;
    case Kind::SleeperGrid: plain(sleeperGridTemplate); return;
    case Kind::CrashedRedCar: plain(redCrashedCarTemplate); return;
    case Kind::CrashedBlueCar: plain(blueCrashedCarTemplate); return;
    case Kind::CrashedYellowCar: plain(yellowCrashedCarTemplate); return;
    case Kind::CrashedGreenCar: plain(greenCrashedCarTemplate); return;
    // The purple kind is shown with the grey crashed car's template.
    case Kind::CrashedPurpleCar: plain(greyCrashedCarTemplate); return;
    case Kind::CrashedWhiteCar: plain(whiteCrashedCarTemplate); return;
    case Kind::Objective: PlaceObjective(level, placed, record.levelObjective, drawOrder, introOrder); return;
    case Kind::SecondObjective: PlaceObjective(level, placed, record.secondObjective, drawOrder, introOrder); return;
    default: return;  // none, and values no kind has
  }
}

// Gives the template, the offset from the cell's centre in cells, the points and the two intro
// flags of an objective. The score is for one piece; LoadLevelSettings multiplies it by the number
// of objectives. The dog and the locomotive use neither intro animation. An unlisted kind returns
// an empty model, which PlaceObjective recognises by its null templateKey.
LoadLevel::ObjectiveModel LoadLevel::ModelOf(Objective kind) const {
  const engine::Vec2 corner(0.5f, 0.5f);  // the corner shared with the right, lower and lower-right cells
  const engine::Vec2 rightEdge(0.5f, 0.0f);
  switch (kind) {
    case Objective::Ambulance: return {&ambulanceTemplate, {}, 250, true, true};
    case Objective::Ice: return {&snowTemplate, {}, 50, true, false};
    case Objective::Grass: return {&grassTemplate, {}, 25, true, false};
    case Objective::wreckedCar: return {&wreckedCarTemplate, {}, 500, true, true};
    case Objective::FlockOfSheep: return {&DogTemplate, {}, 1250, false, false};
    case Objective::Helicopter: return {&helipadTemplate, corner, 375, true, false};
    case Objective::ConstructionWorker: return {&constructioinWorkerTemplate, corner, 450, true, false};
    case Objective::Accident: return {&accidentTemplate, rightEdge, 700, true, false};
    case Objective::Garbage: return {&garbageTemplate, {}, 50, true, true};
    case Objective::Tire: return {&tireTemplate, {}, 100, true, false};
    case Objective::Balloon: return {&balloonTemplate, {}, 100, true, false};
    case Objective::Mertro: return {&locomotirTemplate, {}, 1250, false, false};
    case Objective::FireTruck: return {&fireTruckTemplate, {}, 250, true, true};
    case Objective::Hydrant: return {&hydrantTemplate, {}, 50, true, true};
    case Objective::Tree: return {&treeTemplate, {}, 50, true, true};
    default: return {};
  }
}

void LoadLevel::PlaceObjective(LevelStateManager& level, const GridGameObjects& placed, Objective kind, int drawOrder,
                               int introOrder) {
  const ObjectiveModel model = ModelOf(kind);
  if (model.templateKey == nullptr) {
    engine::Log::Warning("the objective kind {} has no board model", static_cast<int>(kind));
    return;
  }
  // The offset counts downwards in cells, so its y is negated like the tiles' positions. With 1 ×
  // 1 cells, a helipad placed at cell (2, 3) stands at (2.5, -3.5), the middle of the 2 × 2 block
  // it begins.
  objectiveLocationOffset = {GridSize.x * model.offsetCells.x, -GridSize.y * model.offsetCells.y};
  engine::Object* object = Create(*model.templateKey, CurrentPos + objectiveLocationOffset);
  if (object == nullptr) return;
  // Kept as a member because LoadLevelSettings needs it after placement has ended.
  objectiveScore = model.score;
  const engine::Vec2Int cell = placed.ObjectLocation;
  EventBroker::CallOnSetDefaultValuesOnLoad(object->GetInstanceID(), placed.direction, cell, drawOrder);
  // The car form follows the generic one for the same piece, because some objectives are vehicles.
  // It makes a fire truck start asleep, and gives the others no state, locks or colour.
  EventBroker::CallOnSetDefaultValuesOnLoad(
      object->GetInstanceID(), placed.direction, cell, drawOrder, false,
      kind == Objective::FireTruck ? GridGameObjects::CarState::Sleeping : GridGameObjects::CarState::None, 0,
      Ulvren::CarColor::None);
  if (model.popUp) objectiveAnimations.push_back({object->handle(), introOrder});
  // Falling objectives take order 0, so after sorting they drop ahead of pieces with a higher
  // order. The level's intro order applies to the pop-up list alone.
  if (model.fallDown) falldownAnimations.push_back({object->handle(), 0});

  const LevelsType& record = *CurrentLevelSetting;
  // A grass piece counts towards its objective from the moment it is placed. Just one counter goes
  // up, and the first objective takes it when both are grass.
  if (kind == Objective::Grass) {
    if (record.levelObjective == Objective::Grass) ++level.numberOfCompletedObjectives;
    else if (record.secondObjective == Objective::Grass) ++level.numberOfCompletedSecondObjectives;
  }
  // The sheep count doubles as the wagon count for the locomotive objective.
  if (kind == Objective::FlockOfSheep || kind == Objective::Mertro) level.numberOfWagons = record.numberOfSheeps;
}

// ---------------------------------------------------------------- settings

void LoadLevel::LoadLevelSettings(LevelStateManager& level) {
  // Hands the record to the level state and tells the listeners about it. Runs after placement,
  // whose points go into the maximum score below.
  const LevelsType& record = *CurrentLevelSetting;
  level.currentLevelSetting = CurrentLevelSetting;
  level.shuffleCarList = record.shuffleCarList;
  level.garageCurrencyGain = record.garageCurrencyGain;
  level.FreeSpecialCar = record.FreeSpecialCar;
  level.numberOfFreeMoves = record.numberOfFreeMoves;
  level.UnlockAtTheEndOfTheLevel = record.UnlockAtTheEndOfTheLevel;
  level.loadLevel = engine::MakeHandle(this);

  EventBroker::CallDisplaySpecialCars();
  EventBroker::CallSetSpecialCarSettingsAtStart(record.FreeSpecialCar);
  GameSceneManager* scenes = GameSceneManager::Instance();
  // Index 0 stands in when no level data can be reached.
  const int levelIndex = scenes != nullptr && scenes->currentLevelData ? scenes->currentLevelData->levelIndex : 0;
  EventBroker::CallHideUIElement(record.hideUIElement, record.hideOnFirstRun, levelIndex);

  level.isTutorial = record.isTutorial;
  AddCarsToTheList(level);
  AddRewardsToTheList(level);

  level.shuffleReward = record.shuffleRewardList;
  level.carLimit = record.carLimit;
  level.numberOfObjectives = record.numberOfObjectives;
  level.currentLevelObjective = record.levelObjective;
  level.currentLevelSecondObjective = record.secondObjective;
  level.numberOfSecondObjectives = record.numberOfSecondObjectives;
  level.requiredMovesToGetReward = record.requiredMovesToGetReward;
  EventBroker::CallSetGarage(record.requiredMovesToGetReward, 0);

  level.frustrationLimit = record.frustrationLimit;

  // Without a scene manager the coefficient is 0, and the maximum score becomes 0 with it.
  const float coefficient = scenes != nullptr ? scenes->gameData.maxScoreCoefficient : 0.0f;
  const int movePoints = record.carLimit * kCarPoints;
  const int objectivePoints = record.numberOfObjectives * objectiveScore;
  // Adds placed pieces, allowed moves and objectives, then scales the sum. Four cars and a Cone2
  // give 170, a carLimit of 20 gives 600 and three objectives of 50 give 150; a coefficient of 0.5
  // turns the 920 into 460. The cast drops any fraction.
  level.maxScore = static_cast<int>((maxScore + static_cast<float>(movePoints) + static_cast<float>(objectivePoints)) *
                                    coefficient);

  level.tutorialSettings = record.tutorialSettings;
  int highestStep = 0;
  // Takes the highest move number at which a step is used, not the number of steps. Steps at moves
  // 1, 2 and 5 give 5; no steps give 0.
  for (const TutorialSettings& step : record.tutorialSettings) highestStep = std::max(highestStep, step.useAtMoveNumbers);
  level.totalNumberOftoturialMoves = highestStep;

  // Both start with one empty entry, not as empty lists.
  level.horizontalList.assign(1, {});
  level.verticalList.assign(1, {});

  // Hidden only here, so the loading screen covers the laying of the board and the settings.
  if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
}

// Fills three lists from one. For red, red, blue, tempCarList receives all three keys in that
// order, while carsList and availableCarsList hold red and blue once, in order of first
// appearance.
void LoadLevel::AddCarsToTheList(LevelStateManager& level) {
  for (LevelsType::NormalCars car : CurrentLevelSetting->carsList) level.tempCarList.push_back(CarTemplateOf(car));
  level.carsList.clear();
  for (const std::string& key : level.tempCarList)
    if (std::find(level.carsList.begin(), level.carsList.end(), key) == level.carsList.end())
      level.carsList.push_back(key);
  level.availableCarsList = level.carsList;
  // The shuffle touches tempCarList alone and comes after carsList is derived, so the list without
  // repeats keeps the record's order.
  if (CurrentLevelSetting->shuffleAtStart) {
    level.tempCarList = level.ShuffleList(level.tempCarList);
    engine::Log::Info("YO-----------");
  }
}

// Appends one template key for each reward in the record's order, repeats included. A value
// outside the four cars adds nothing.
void LoadLevel::AddRewardsToTheList(LevelStateManager& level) {
  for (LevelsType::PowerUps car : CurrentLevelSetting->reward) {
    switch (car) {
      case LevelsType::PowerUps::RainbowCar: level.rewardList.push_back(rainbowCarTemplate); break;
      case LevelsType::PowerUps::ClownCar: level.rewardList.push_back(clownCarTemplate); break;
      case LevelsType::PowerUps::PoliceCar: level.rewardList.push_back(policeCarTemplate); break;
      case LevelsType::PowerUps::TowTruck: level.rewardList.push_back(towTruckTemplate); break;
    }
  }
}

// ---------------------------------------------------------------- the intro

const char* LoadLevel::ObjectiveStartSound(Objective objective) {
  // Kinds without a sound of their own share the default one. The same key is used again to stop
  // the sound.
  switch (objective) {
    case Objective::Ice: return "SNOW-OBJECTIVE-START-SOUND";
    case Objective::Grass: return "GRASS-OBJECTIVE-START-SOUND";
    case Objective::FlockOfSheep: return "SHEEP-OBJECTIVE-START-SOUND";
    case Objective::Mertro: return "METRO-OBJECTIVE-START-SOUND";
    default: return "DEFAULT-OBJECTIVE-START-SOUND";
  }
}

// Runs the phases one after another, each awaited to its end: the board slides in, the pieces
// drop, the objectives pop up. The level state is looked up again at the end, since it may have
// gone during the waits.
engine::Routine LoadLevel::PlayAnimations() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart(kStartAnimations);
  // Pieces that will drop in are made fully transparent, or they would be seen standing on the
  // board while it slides. Pieces without a SpriteRenderer, or already gone, are skipped.
  for (const GameObjectAnimation& entry : falldownAnimations)
    if (engine::Object* object = entry.objective.Get())
      if (auto* picture = object->GetComponent<engine::SpriteRenderer>()) picture->SetColor(engine::Color(1, 1, 1, 0));

  co_await PlayBoardAnimation();
  co_await engine::WaitForSeconds(kBeforeDropIns);
  co_await PlayFallDownAnimation();
  co_await engine::WaitForSeconds(kBeforePopUps);
  co_await PlayObjectiveAnimations();

  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kStartAnimations);
  EventBroker::CallOnAllAnimationsEnd();
}

// Moves the camera, not the board: it jumps 10 units to the right and glides back, so the board
// seems to come in from the left. The position saved in home is the one PlaceGridAtCenter left.
engine::Routine LoadLevel::PlayBoardAnimation() {
  engine::Vec3 home;
  if (engine::Camera* camera = mainCamera.Get()) {
    home = camera->transform().position();
    camera->transform().Translate({kCameraStartOffset, 0.0f, 0.0f});
  }
  co_await engine::WaitForSeconds(kBeforeBoardSlide);
  // Fetched afresh because the camera may have been destroyed during the wait. The tween keeps the
  // current z, and OutBack carries the view slightly past its goal before it settles.
  if (engine::Camera* camera = mainCamera.Get()) {
    const engine::Vec3 now = camera->transform().position();
    engine::Tweens::Move(camera->gameObject(), {home.x, home.y, now.z}, kBoardSlide).SetEase(engine::Ease::OutBack);
  }
  co_await engine::WaitForSeconds(kAfterBoardSlide);
}

engine::Routine LoadLevel::PlayFallDownAnimation() {
  // Sorting waits until now because the list was filled in the order of the record.
  SortByOrder(falldownAnimations);
  // An empty list still takes as long as one fall, so the next phase does not start early.
  if (falldownAnimations.empty()) {
    co_await engine::WaitForSeconds(FalldownAnimationLength);
  } else {
    co_await engine::WaitForSeconds(kBetweenEntries);
    for (size_t i = 0; i < falldownAnimations.size(); ++i) {
      const engine::ObjectHandle object = falldownAnimations[i].objective;
      EventBroker::CallPlaySound(kCarFallDown);
      EventBroker::CallStartObjectFallDownAnimation(object, object.instanceId(), FalldownAnimationLength);
      // Starts are 0.05 s apart and the falls overlap; the last one is waited for in full. Three
      // pieces start at 0.05, 0.10 and 0.15 s, and the phase ends at 0.15 s plus
      // FalldownAnimationLength.
      co_await engine::WaitForSeconds(i + 1 < falldownAnimations.size() ? kBetweenEntries : FalldownAnimationLength);
    }
  }
  // Comes after the last fall's full length, so the sound is not cut while a piece is still
  // dropping.
  EventBroker::CallStopSound(kCarFallDown);
  EventBroker::CallShowLevelIntroAndOutro("Start");
}

engine::Routine LoadLevel::PlayObjectiveAnimations() {
  const LevelsType& record = *CurrentLevelSetting;
  std::vector<std::string> sounds = {ObjectiveStartSound(record.levelObjective)};
  // With a second objective, both start sounds play together.
  if (record.numberOfSecondObjectives != 0) sounds.push_back(ObjectiveStartSound(record.secondObjective));
  for (const std::string& sound : sounds) EventBroker::CallPlaySound(sound);

  // Same pacing as the drop-ins: 0.05 s between starts, then one full length after the last, or
  // one full length when there is nothing to show.
  SortByOrder(objectiveAnimations);
  if (objectiveAnimations.empty()) {
    co_await engine::WaitForSeconds(FalldownAnimationLength);
  } else {
    co_await engine::WaitForSeconds(kBetweenEntries);
    for (size_t i = 0; i < objectiveAnimations.size(); ++i) {
      EventBroker::CallOnPlayObjectiveAnimation(objectiveAnimations[i].objective.instanceId(), FalldownAnimationLength);
      co_await engine::WaitForSeconds(i + 1 < objectiveAnimations.size() ? kBetweenEntries : FalldownAnimationLength);
    }
  }
  // The list made at the start is reused, so exactly the sounds that were started are stopped.
  for (const std::string& sound : sounds) EventBroker::CallStopSound(sound);
}
