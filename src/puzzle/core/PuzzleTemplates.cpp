/*
 * Registers the sprites and object templates of the puzzle board with the asset service, each
 * under a string key. A template is a function that gives a new object its name, its components
 * and, except for the controllers, a picture on a sorting layer; small helpers build whole
 * families such as cars, obstacles, flat cells and trains. Templates name each other by key, so
 * one may name another that is registered after it. Register runs everything and its order
 * matters: the sorting layers come first, and because the first registration of a key wins,
 * special pieces go before the generic lists that name the same keys.
 */
#include "puzzle/core/PuzzleTemplates.h"

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/animation/ObjectiveAnimation.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/ClownCar.h"
#include "puzzle/car/PoliceScript.h"
#include "puzzle/car/RainbowCar.h"
#include "puzzle/car/RollerCar.h"
#include "puzzle/car/SelfRelease.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/car/TowTruckScript.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/Movement.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/core/CellTemplates.h"
#include "puzzle/core/TemplateParts.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/Missile.h"
#include "puzzle/obstacles/MissileController.h"
#include "puzzle/obstacles/ObstacleTemplates.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/obstacles/Smog.h"
#include "puzzle/obstacles/SmogController.h"
#include "puzzle/obstacles/TrafficLight.h"
#include "puzzle/obstacles/TrafficLightController.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"
#include "puzzle/trains/MetroRailway.h"
#include "puzzle/trains/SheepRoad.h"
#include "puzzle/trains/TrainCarScript.h"
#include "puzzle/trains/TrainEngineScript.h"

#include "foundation/data/ColorGradient.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SortingLayers.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/ui/LiftedWorld.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PuzzleTemplates {

// The one place that forms an icon's key. AddCar registers the icon through it, so code that needs
// a car's icon should call this rather than build the name itself.
std::string IconOf(const std::string& carTemplate) { return carTemplate + "Icon"; }

// Size comes first, then colour: ConeOf(2, 0) gives "Cone2_0". Register creates sizes 1 to 3 and
// colours 0 to kConeColours - 1; a key outside these ranges is formed all the same but Register's
// cone loop has no template for it.
std::string ConeOf(int size, int colourIndex) { return fmt::format("Cone{}_{}", size, colourIndex); }

// TarpOf(0) gives "CarTarp_0". Valid indices run from 0 to kTarpColours - 1, the range that
// Register and AddCarParts both loop over.
std::string TarpOf(int colourIndex) { return fmt::format("CarTarp_{}", colourIndex); }

namespace {

using engine::Object;
using Objective = Ulvren::LevelData::Objective;
using TemplateParts::Add;
using TemplateParts::AddIntro;
using TemplateParts::AddPicture;
using TemplateParts::AddSprite;
using TemplateParts::Picture;

// Sorting layers of the board, back to front.
const std::vector<std::string> kBoardLayers = {"Background", "Tiles", "TileShadows", "FlatObjects", "FunctionalGrids",
                                               "StartPoints", "Obstacles", "Cars"};

// Cells deep the edge masks reach out from the board: a car is gone before it is past them.
constexpr float kEdgeMaskDepth = 4;

// A child whose sprite mask hides a car driving off the board past this edge: its picture lies
// outside the board, from the edge outwards, so the car shows on the board and is cut at the edge.
void AddMask(Object& o, const std::string& sprite, BoardDirection outwards) {
  // The mask is a child of the edge piece, so it moves with the piece and needs no position of its
  // own; the pivot alone shifts its picture off the board.
  Object& mask = o.engine().CreateObject("Mask", &o);
  const float cell = kCellPixels, depth = kEdgeMaskDepth;
  // The long side of the mask points away from the board: 4 cells wide and 1 high for the left and
  // right edges, 1 wide and 4 high for the top and bottom.
  const bool across = outwards == BoardDirection::Left || outwards == BoardDirection::Right;
  const engine::Vec2 size = across ? engine::Vec2{cell * depth, cell} : engine::Vec2{cell, cell * depth};
  engine::Vec2 pivot{0.5f, 0.5f};
  // The pivot is a fraction of the picture's size, so half a cell along the long side is 0.5 / 4 =
  // 0.125. For the top edge pivot.y is -0.125: the picture begins 0.125 · 4 = 0.5 cells above the
  // piece's centre, exactly on the cell's border, and ends at 4.5 cells. For the bottom edge 1.125
  // puts its upper border 0.5 cells below the centre. Dividing by depth keeps this true if
  // kEdgeMaskDepth changes.
  switch (outwards) {
    case BoardDirection::Top: pivot.y = -0.5f / depth; break;
    case BoardDirection::Down: pivot.y = 1 + 0.5f / depth; break;
    case BoardDirection::Left: pivot.x = 1 + 0.5f / depth; break;
    case BoardDirection::Right: pivot.x = -0.5f / depth; break;
    default: break;
  }
  mask.AddComponent<engine::SpriteMask>().SetSprite(engine::Sprite::Make(sprite, size, pivot));
  // Masks start switched off, so a fresh edge piece hides nothing until other code turns its mask
  // on.
  mask.SetActive(false);
}

// The gradient runs from white at 0 to the car's colour at 1. A white tint, as the special cars
// have, therefore gives an even white trail.
Ulvren::ColorGradient Trail(engine::Color colour) {
  return Ulvren::ColorGradient({{0.0f, engine::Color::white()}, {1.0f, colour}});
}

// The tag the queue matches a colour's templates by: the six colours share theirs with the
// rainbow car wearing that colour; other cars carry their key.
std::string TagOf(const std::string& key, Ulvren::CarColor matching) {
  // Cars with no matching colour reach the default and are tagged with their own key, so two
  // different special cars never share a tag through this function.
  switch (matching) {
    case Ulvren::CarColor::Red: return "RedCar";
    case Ulvren::CarColor::Blue: return "BlueCar";
    case Ulvren::CarColor::Orange: return "OrangeCar";
    case Ulvren::CarColor::Yellow: return "YellowCar";
    case Ulvren::CarColor::Green: return "GreenCar";
    case Ulvren::CarColor::Gray: return "GrayCar";
    default: return key;
  }
}

// Seconds of a step onto a functional cell or up to a blocker, and seconds per cell off the board.
constexpr float kCarStepSeconds = 0.25f;
constexpr float kCarExitSecondsPerCell = 0.08f;

// The exhaust, the lock (hidden until the car is locked), the sleep mark (hidden until it sleeps).
void AddCarParts(Object& o, CarController& car) {
  // The exhaust must not start by itself, so play on awake is off and the car starts it through
  // the handle. Once running, 20 particles a second that live 0.4 s each keep about 8 in view.
  Object& smoke = o.engine().CreateObject("Smoke", &o);
  auto& particles = smoke.AddComponent<engine::ParticleSystem>();
  particles.SetPlayOnAwake(false);
  particles.SetLoop(true);
  particles.SetStartLifetime(0.4f);
  particles.SetStartSize(0.2f);
  particles.SetEmissionRate(20.0f);
  car.smokeParticle = engine::MakeHandle(&particles);

  // The picture and the animator are set up and their handles stored before the lock is switched
  // off, so the car can reach both while the lock is still hidden.
  Object& lock = o.engine().CreateObject("Lock", &o);
  car.carLockSpriteRenderer = engine::MakeHandle(&AddPicture(lock, kCarLock, "Cars"));
  auto& animator = lock.AddComponent<engine::Animator>();
  animator.SetController(kCarLockAnimator);
  car.carLockAnimator = engine::MakeHandle(&animator);
  car.carLock = lock.handle();
  lock.SetActive(false);

  // The mark is drawn on the "Obstacles" layer, which lies behind "Cars", whereas the lock shares
  // the layer of the car itself.
  Object& mark = o.engine().CreateObject("SleepMark", &o);
  AddPicture(mark, kSleepMark, "Obstacles");
  car.sleeping = mark.handle();
  mark.SetActive(false);

  // The position in the list is the colour index: entry 0 is "CarTarp_0". Keep the pushes in
  // ascending order, or a colour would fetch another colour's tarp.
  for (int colour = 0; colour < kTarpColours; ++colour) car.tarpTemplates.push_back(TarpOf(colour));
}

// What a special car adds to a car: its behaviour, and whether the sweep drives it (the police
// car drives itself and has no Movement).
struct SpecialParts {
  // May be empty, as it is for plain cars; AddCar tests it before the call.
  std::function<void(Object&, CarController&)> add;
  bool sweepDriven = true;
};

// Builds every car from one recipe; the defaults describe a plain car that is no objective.
// Special behaviour comes in through the parts instead of through separate templates, so a change
// here reaches coloured, special and objective cars alike. The key also serves as the stem of the
// three direction pictures and of the icon.
void AddCar(engine::Assets& assets, const std::string& key, PlayableCarType type, Ulvren::CarColor matching,
            engine::Color tint, bool objective = false, Objective objectiveType = Objective::None,
            SpecialParts special = {}) {
  // Everything is captured by value, the strings behind the reference parameters included, so the
  // function stays valid after AddCar has returned and its arguments are gone.
  Add(assets, key, [=](Object& o) {
    o.SetName(key);
    o.SetTag(TagOf(key, matching));
    AddPicture(o, key + "_TopToBottom", "Cars");
    auto& car = o.AddComponent<CarController>();
    AddCarParts(o, car);
    // Only sweep-driven cars get a Movement. Code that handles cars in general must therefore
    // expect that the component can be absent, as it is on the police car.
    if (special.sweepDriven) {
      auto& movement = o.AddComponent<Movement>();
      // Both values are durations, not speeds, so a larger number makes the car slower. Leaving
      // the board over 5 cells takes 5 · 0.08 = 0.4 s.
      movement.MovementSpeed = kCarStepSeconds;
      movement.linearMovementSpeed = kCarExitSecondsPerCell;
      movement.MovementCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    }
    o.AddComponent<CarDestruction>();
    // carType and colorEnum are separate: the type says which car this is, the colour what it
    // matches. A special car has its own type but the colour None.
    car.Color.carType = type;
    car.Color.colorEnum = matching;
    car.Color.color = tint;
    car.Color.gradientColor = Trail(tint);
    car.topToBottomSprite = Picture(key + "_TopToBottom");
    car.rightToLeftSprite = Picture(key + "_RightToLeft");
    car.bottomToTopSprite = Picture(key + "_BottomToTop");
    car.isObjective = objective;
    car.objectiveType = objectiveType;
    ObstacleTemplates::AddCarMarks(o, car);
    AddIntro(o);
    // Runs last, so the special behaviour is added to a car whose controller, marks and pictures
    // are already complete and can overwrite any of them.
    if (special.add) special.add(o, car);
  });
  AddSprite(assets, IconOf(key));
}

// ---- special cars and the roller

// The colours a rainbow car can take, with the tints of the coloured cars.
struct CarPaint {
  // A pointer, so filling the table reads no key; the string is first read when PaintSet runs.
  const std::string* key;
  PlayableCarType type;
  Ulvren::CarColor colour;
  engine::Color tint;
};
// The order is tied to the list of sets in RainbowParts, which pairs the two by index. The tints
// repeat those that Register passes to AddCar; change both together, or a rainbow car would differ
// from the plain car of the same colour.
const CarPaint kPaints[] = {
    {&kRedCar, PlayableCarType::RedCar, Ulvren::CarColor::Red, {0.91f, 0.26f, 0.24f, 1}},
    {&kBlueCar, PlayableCarType::BlueCar, Ulvren::CarColor::Blue, {0.2f, 0.45f, 0.9f, 1}},
    {&kGreenCar, PlayableCarType::GreenCar, Ulvren::CarColor::Green, {0.3f, 0.75f, 0.35f, 1}},
    {&kYellowCar, PlayableCarType::YellowCar, Ulvren::CarColor::Yellow, {0.98f, 0.82f, 0.2f, 1}},
    {&kGreyCar, PlayableCarType::GreyCar, Ulvren::CarColor::Gray, {0.55f, 0.55f, 0.58f, 1}},
    {&kOrangeCar, PlayableCarType::OrangeCar, Ulvren::CarColor::Orange, {0.98f, 0.55f, 0.15f, 1}},
};

// Uses the same picture names and the same trail as AddCar does for the coloured car, so a rainbow
// car wearing red takes over the red car's look and type completely.
RainbowCar::ColorSet PaintSet(const CarPaint& paint) {
  RainbowCar::ColorSet set;
  set.color.carType = paint.type;
  set.color.colorEnum = paint.colour;
  set.color.color = paint.tint;
  set.color.gradientColor = Trail(paint.tint);
  set.topToBottomSprite = Picture(*paint.key + "_TopToBottom");
  set.rightToLeftSprite = Picture(*paint.key + "_RightToLeft");
  set.bottomToTopSprite = Picture(*paint.key + "_BottomToTop");
  return set;
}

SpecialParts RainbowParts() {
  return {[](Object& o, CarController&) {
            auto& rainbow = o.AddComponent<RainbowCar>();
            // Same order as kPaints: red, blue, green, yellow, gray, orange. The loop below counts
            // kPaints, so a seventh paint needs a seventh entry here, or it would write past the
            // end of this list.
            RainbowCar::ColorSet* sets[] = {&rainbow.red, &rainbow.blue, &rainbow.green,
                                            &rainbow.yellow, &rainbow.gray, &rainbow.orange};
            for (size_t i = 0; i < std::size(kPaints); ++i) *sets[i] = PaintSet(kPaints[i]);
            // The glow is a child object that starts hidden; the rainbow car holds its handle to
            // show it.
            Object& glow = o.engine().CreateObject(kRainbowGlow, &o);
            AddPicture(glow, kRainbowGlow, "Cars");
            glow.SetActive(false);
            rainbow.jokerEffect = glow.handle();
          },
          true};
}

// The burst is named by key only; Register adds it as a mark that lasts 0.5 s.
SpecialParts ClownParts() {
  return {[](Object& o, CarController&) { o.AddComponent<ClownCar>().particle = kClownBurst; }, true};
}

// The false at the end keeps AddCar from adding a Movement, which would otherwise compete with
// PoliceScript for the car's position.
SpecialParts PoliceParts() {
  return {[](Object& o, CarController&) {
            auto& animator = o.AddComponent<engine::Animator>();
            animator.SetController(kPoliceCarAnimator);
            auto& police = o.AddComponent<PoliceScript>();
            police.animator = engine::MakeHandle(&animator);
            police.speed = 0.08f;
            police.destroySpeed = 0.06f;
          },
          false};
}

// Unlike the police car, the truck keeps its Movement and is driven by the sweep like any coloured
// car.
SpecialParts TowTruckParts() {
  return {[](Object& o, CarController&) {
            auto& animator = o.AddComponent<engine::Animator>();
            animator.SetController(kTowTruckAnimator);
            animator.SetEnabled(false);  // the work starts when the truck acts
            auto& truck = o.AddComponent<TowTruckScript>();
            truck.animator = engine::MakeHandle(&animator);
            truck.specialMoveEffect = kTowTruckLaser;
          },
          true};
}

// A short-lived picture: the laser, the burst and the trail mark leave by themselves.
void AddMark(engine::Assets& assets, const std::string& key, const std::string& layer, float seconds) {
  // The lifetime is part of the template, so whoever creates a mark need not keep track of it.
  Add(assets, key, [key, layer, seconds](Object& o) {
    o.SetName(key);
    AddPicture(o, key, layer);
    o.AddComponent<SelfRelease>().seconds = seconds;
  });
}

// The roller has no CarController and no car tag, and it is drawn on the "Obstacles" layer, so
// cars appear in front of it. Its trail mark lies on "FlatObjects", beneath both.
void AddRoller(engine::Assets& assets) {
  Add(assets, kRollerCar, [](Object& o) {
    o.SetName(kRollerCar);
    AddPicture(o, "RollerCar_TopToBottom", "Obstacles");
    auto& roller = o.AddComponent<RollerCar>();
    roller.downSprite = Picture("RollerCar_TopToBottom");
    roller.sideSprite = Picture("RollerCar_RightToLeft");
    roller.upSprite = Picture("RollerCar_BottomToTop");
    roller.rollerTrail = kRollerTrail;
    roller.speed = 0.3f;
    AddIntro(o);
  });
}

// A tarp over a car: a child of the car that takes the car's cell as an obstacle.
void AddTarp(engine::Assets& assets, int colour) {
  // The tarp gets a picture only, with no obstacle component and no intro: it comes and goes with
  // its car.
  const std::string key = TarpOf(colour);
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "Obstacles");
  });
}

// The generic obstacle: a picture, breaking behaviour and the intro. Pieces that need more are
// registered earlier under the same key, and this call then leaves them alone.
void AddObstacle(engine::Assets& assets, const std::string& key) {
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "Obstacles");
    o.AddComponent<DynamicObstacle>();
    AddIntro(o);
  });
}

// A cone: a breaking obstacle tagged so that the clearing cars (clown, police car) break it.
void AddCone(engine::Assets& assets, const std::string& key) {
  // Differs from AddObstacle only in the tag; without it the clearing cars would not recognise the
  // cone.
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    o.SetTag(SpecialCarFunctions::kConeTag);
    AddPicture(o, key, "Obstacles");
    o.AddComponent<DynamicObstacle>();
    AddIntro(o);
  });
}

void AddFlat(engine::Assets& assets, const std::string& key) {
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "FlatObjects");
    o.AddComponent<BaseFlatObject>();
    AddIntro(o);
  });
}

// Unlike flat cells and obstacles, functional cells get no intro parts.
void AddFunctional(engine::Assets& assets, const std::string& key) {
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "FunctionalGrids");
    o.AddComponent<BaseFunctionalGrid>();
  });
}

// The component type is fixed at compile time, so the function need only carry the key. The object
// has no picture: it exists only to hold the controller.
template <class Controller>
void AddController(engine::Assets& assets, const std::string& key) {
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    o.AddComponent<Controller>();
  });
}

// A shadow piece; the pieces of the board's outer edges carry the mask of that edge.
void AddShadow(engine::Assets& assets, const std::string& key, std::optional<BoardDirection> maskOutwards) {
  // With no direction given, the piece is a plain shadow without a mask child. With one, the
  // mask's picture is the piece's key followed by "Mask".
  Add(assets, key, [key, maskOutwards](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "TileShadows");
    if (maskOutwards) AddMask(o, key + "Mask", *maskOutwards);
  });
}

// The light and dark tiles differ only in their picture. The tile holds the keys of its shadow and
// edge pieces rather than the pieces, so these can be registered after it.
void AddTile(engine::Assets& assets, const std::string& key) {
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, key, "Tiles");
    auto& tile = o.AddComponent<Tiles>();
    tile.leftShadowTemplate = kLeftShadow;
    tile.rightShadowTemplate = kRightShadow;
    tile.topShadowTemplate = kTopShadow;
    tile.bottomShadowTemplate = kBottomShadow;
    tile.bottomLeftShadowTemplate = kBottomLeftShadow;
    tile.bottomRightShadowTemplate = kBottomRightShadow;
    tile.tileEdge = kTileEdge;
  });
}

// ---- trains: the flock (sheepdog, sheep, sheep road) and the metro (locomotive, wagons, railway)

void AddWagon(Object& o, const std::string& key, const std::string& wagon) {
  o.SetName(key);
  AddPicture(o, key, "Obstacles");
  auto& car = o.AddComponent<TrainCarScript>();
  // The key of the wagon that follows this one. Sheep and metro wagons name themselves, so a train
  // of any length needs just one wagon template.
  car.Wagon = wagon;
  car.speed = 5.0f;
}

// The front of a train is itself a wagon: it gets the engine script and then everything AddWagon
// gives. The sounds and the objective type are what sets the flock apart from the metro.
void AddTrainEngine(engine::Assets& assets, const std::string& key, const std::string& wagon, Objective type,
                    const std::string& moveSound, bool soundGroup, const std::string& finishSound) {
  Add(assets, key, [=](Object& o) {
    // The engine first: it takes the level's wagon count before its first wagon adds any.
    auto& train = o.AddComponent<TrainEngineScript>();
    train.type = type;
    train.moveSound = moveSound;
    train.playSoundGroup = soundGroup;
    train.finishSound = finishSound;
    AddWagon(o, key, wagon);
  });
}

// The mask that hides a train running off a track's last piece.
engine::ObjectHandle AddTrackMask(Object& o, const std::string& sprite) {
  // Here the picture is used as it comes, with no shifted pivot as in AddMask. The handle is
  // returned so that the track piece can switch the mask on where the track ends.
  Object& mask = o.engine().CreateObject("Mask", &o);
  mask.AddComponent<engine::SpriteMask>().SetSprite(Picture(sprite));
  mask.SetActive(false);
  return mask.handle();
}

// Also claims keys that appear again in Register's generic lists (dog, sheep, locomotive, sheep
// road, railway); it must run before them, or these pieces would end up as plain obstacles and
// flat cells.
void AddTrains(engine::Assets& assets) {
  AddTrainEngine(assets, kDog, kSheep, Objective::FlockOfSheep, "SHEEP-MOVE-GROUP", true, "SHEEP-FINISH");
  Add(assets, kSheep, [](Object& o) { AddWagon(o, kSheep, kSheep); });
  AddTrainEngine(assets, kLocomotive, kMetroWagon, Objective::Mertro, "METRO-MOVE", false, "METRO-FINISH");
  Add(assets, kMetroWagon, [](Object& o) { AddWagon(o, kMetroWagon, kMetroWagon); });

  Add(assets, kSheepRoad, [](Object& o) {
    o.SetName(kSheepRoad);
    AddPicture(o, kSheepRoad + "_TopToBottom", "FlatObjects");
    auto& road = o.AddComponent<SheepRoad>();
    road.topToBottomRailway = Picture(kSheepRoad + "_TopToBottom");
    road.leftToRightRailway = Picture(kSheepRoad + "_LeftToRight");
    road.bottomToLeftRailway = Picture(kSheepRoad + "_BottomToLeft");
    road.mask = AddTrackMask(o, kSheepRoad + "Mask");
    AddIntro(o);
  });

  Add(assets, kMetroRailway, [](Object& o) {
    o.SetName(kMetroRailway);
    AddPicture(o, kMetroRailway + "_BaseLight", "FlatObjects");
    // Ground and rails are separate pictures, so the ground can be light or dark whatever way the
    // rails run. Both share a layer; sorting order 1 keeps the rails above the ground. The railway
    // gets the handle of the rail picture, not of the ground.
    Object& rails = o.engine().CreateObject("Rails", &o);
    auto& railPicture = AddPicture(rails, kMetroRailway + "_TopToBottom", "FlatObjects");
    railPicture.SetSortingOrder(1);
    auto& railway = o.AddComponent<MetroRailway>();
    railway.railwaySpriteRenderer = engine::MakeHandle(&railPicture);
    railway.railwayBaseTileDark = Picture(kMetroRailway + "_BaseDark");
    railway.railwayBaseTileLight = Picture(kMetroRailway + "_BaseLight");
    railway.tileDarkEdge = kRailwayDarkEdge;
    railway.tileLightEdge = kRailwayLightEdge;
    railway.topToBottomRailway = Picture(kMetroRailway + "_TopToBottom");
    railway.leftToRightRailway = Picture(kMetroRailway + "_LeftToRight");
    railway.sideToDownRailway = Picture(kMetroRailway + "_SideToDown");
    railway.sideToUpRailway = Picture(kMetroRailway + "_SideToUp");
    railway.mask = AddTrackMask(o, kMetroRailway + "Mask");
    AddIntro(o);
  });
  // The function copies the pointer, not the string. That is sound because both keys are constants
  // that outlive the loop.
  for (const std::string* key : {&kRailwayDarkEdge, &kRailwayLightEdge})
    Add(assets, *key, [key](Object& o) {
      o.SetName(*key);
      AddPicture(o, *key, "TileShadows");
    });
}

// Smog, missiles and traffic lights: registered before the plain obstacles, which then leave
// their keys alone.
void AddHazards(engine::Assets& assets) {
  // Smog: one stage, broken by a run of any colour; the piece itself goes at the end.
  Add(assets, kSmog, [](Object& o) {
    o.SetName(kSmog);
    AddPicture(o, kSmog, "Obstacles");
    o.AddComponent<NearbyDestruction>();
    auto& obstacle = o.AddComponent<DynamicObstacle>();
    // The obstacle is pointed at its own object, and it must exist before the Smog component below
    // can be given its handle.
    obstacle.obstacle = o.handle();
    o.AddComponent<Smog>().dynamicObstacle = engine::MakeHandle(&obstacle);
    AddIntro(o);
  });
  // A missile: armed by a run of any colour and left on the board until the launch, when it shrinks
  // away above the board with its trail.
  Add(assets, kMissile, [](Object& o) {
    o.SetName(kMissile);
    AddPicture(o, kMissile, "Obstacles");
    o.AddComponent<NearbyDestruction>();
    o.AddComponent<DynamicObstacle>().destructionSoundName = "Line-Clear";
    // The trail sits on a child of its own, and each stretch of it fades after 0.4 s.
    Object& trail = o.engine().CreateObject("Trail", &o);
    auto& trailRenderer = trail.AddComponent<engine::TrailRenderer>();
    trailRenderer.SetSortingLayerName("Obstacles");
    trailRenderer.SetTime(0.4f);
    o.AddComponent<Missile>();
    AddIntro(o);
  });
  // Has no DynamicObstacle, unlike smog and missiles. It starts on the red picture and holds both
  // pictures to swap between.
  Add(assets, kTrafficLight, [](Object& o) {
    o.SetName(kTrafficLight);
    AddPicture(o, kTrafficLight + "_Red", "Obstacles");
    o.AddComponent<NearbyDestruction>();
    auto& light = o.AddComponent<TrafficLight>();
    light.redLight = Picture(kTrafficLight + "_Red");
    light.greenLight = Picture(kTrafficLight + "_Green");
    light.ChangingSoundName = "CAR-CLICK";
    AddIntro(o);
  });
}

}  // namespace

// With five pictures per zone this gives 4 · 5 = 20 backgrounds, from "Background_Zone1_A" to
// "Background_Zone4_Boss_C".
constexpr int kZoneBackgrounds = 4;

void Register(engine::Assets& assets) {
  // The lit layers need a second loop: added in this one, the lit background would come before the
  // plain tiles and be covered by them. The checks skip layers that exist already, so none is
  // added twice.
  for (const std::string& layer : kBoardLayers)
    if (!engine::SortingLayers::IsRegistered(layer)) engine::SortingLayers::Add(layer);
  // A board object lit up by a tutorial step moves to "Tutorial" + its layer: those layers draw in
  // front of the board in the board's own order, so a lit start point stays above its lit tile.
  for (const std::string& layer : kBoardLayers)
    if (const std::string lit = engine::LiftedWorldAbove::LayerOf(layer); !engine::SortingLayers::IsRegistered(lit)) engine::SortingLayers::Add(lit);

  AddSprite(assets, kGridFace);
  // The backgrounds of the campaign's zones: two for a level, three for the boss.
  for (int zone = 1; zone <= kZoneBackgrounds; ++zone)
    for (const char* picture : {"A", "B", "Boss_A", "Boss_B", "Boss_C"})
      AddSprite(assets, fmt::format("Background_Zone{}_{}", zone, picture));

  // Before the generic pieces below, which leave keys already registered as they are.
  AddTrains(assets);

  AddTile(assets, kLightGrid);
  AddTile(assets, kDarkGrid);
  // The left, right and top shadows and the tile edge at the bottom carry the masks, one for each
  // side of the board. The bottom shadows have none, as the tile edge covers that side.
  AddShadow(assets, kLeftShadow, BoardDirection::Left);
  AddShadow(assets, kRightShadow, BoardDirection::Right);
  AddShadow(assets, kTopShadow, BoardDirection::Top);
  AddShadow(assets, kBottomShadow, std::nullopt);
  AddShadow(assets, kBottomLeftShadow, std::nullopt);
  AddShadow(assets, kBottomRightShadow, std::nullopt);
  AddShadow(assets, kTileEdge, BoardDirection::Down);

  Add(assets, kStartPoint, [](Object& o) {
    o.SetName(kStartPoint);
    AddPicture(o, kStartPoint, "StartPoints");
    auto& start = o.AddComponent<StartPoint>();
    start.topToBottomSprite = Picture("StartPoint_TopToBottom");
    start.bottomToTopSprite = Picture("StartPoint_BottomToTop");
    start.rightToLeftSprite = Picture("StartPoint_RightToLeft");
    start.shadowCar = kShadowCar;
    start.shadowCarSpeed = 0.8f;
  });
  Add(assets, kShadowCar, [](Object& o) {
    o.SetName(kShadowCar);
    // White leaves the picture's colours as they are and the alpha of 0.5 makes it half
    // transparent. The object has no car components, so it is a mere preview and not a car on the
    // board.
    AddPicture(o, kShadowCar, "Cars").SetColor({1, 1, 1, 0.5f});
  });

  using Ulvren::CarColor;
  // The tints must stay equal to those in kPaints.
  AddCar(assets, kRedCar, PlayableCarType::RedCar, CarColor::Red, {0.91f, 0.26f, 0.24f, 1});
  AddCar(assets, kBlueCar, PlayableCarType::BlueCar, CarColor::Blue, {0.2f, 0.45f, 0.9f, 1});
  AddCar(assets, kGreenCar, PlayableCarType::GreenCar, CarColor::Green, {0.3f, 0.75f, 0.35f, 1});
  AddCar(assets, kYellowCar, PlayableCarType::YellowCar, CarColor::Yellow, {0.98f, 0.82f, 0.2f, 1});
  AddCar(assets, kGreyCar, PlayableCarType::GreyCar, CarColor::Gray, {0.55f, 0.55f, 0.58f, 1});
  AddCar(assets, kOrangeCar, PlayableCarType::OrangeCar, CarColor::Orange, {0.98f, 0.55f, 0.15f, 1});
  const engine::Color white = engine::Color::white();
  AddCar(assets, kRainbowCar, PlayableCarType::RainbowCar, CarColor::None, white, false, Objective::None, RainbowParts());
  AddCar(assets, kClownCar, PlayableCarType::ClownCar, CarColor::None, white, false, Objective::None, ClownParts());
  AddCar(assets, kPoliceCar, PlayableCarType::PoliceCar, CarColor::None, white, false, Objective::None, PoliceParts());
  AddCar(assets, kTowTruck, PlayableCarType::TowTruck, CarColor::None, white, false, Objective::None, TowTruckParts());
  AddMark(assets, kTowTruckLaser, "Cars", 0.6f);
  AddMark(assets, kClownBurst, "Cars", 0.5f);
  AddMark(assets, kRollerTrail, "FlatObjects", 1.5f);
  AddRoller(assets);
  // These have type none and match no colour, so each is tagged with its own key. The objective
  // police car uses the default parts and is thus driven by the sweep, unlike kPoliceCar. Only the
  // ambulance and the fire truck are marked as objectives here.
  AddCar(assets, kGarbageTruck, PlayableCarType::none, CarColor::None, engine::Color::white());
  AddCar(assets, kObjectivePoliceCar, PlayableCarType::none, CarColor::None, engine::Color::white());
  AddCar(assets, kAmbulance, PlayableCarType::none, CarColor::None, engine::Color::white(), true, Objective::Ambulance);
  AddCar(assets, kFireTruck, PlayableCarType::none, CarColor::None, engine::Color::white(), true, Objective::FireTruck);

  ObstacleTemplates::Register(assets);
  AddHazards(assets);
  for (int colour = 0; colour < kTarpColours; ++colour) AddTarp(assets, colour);

  // Runs before the generic lists, so any key it claims keeps its own template.
  CellTemplates::Register(assets);
  for (int size = 1; size <= 3; ++size)
    for (int colour = 0; colour < kConeColours; ++colour) AddCone(assets, ConeOf(size, colour));
  // A catch-all: keys such as kSmog, kDog and kLocomotive have their own templates by now and are
  // skipped. A new obstacle with special behaviour must be registered above this loop to take
  // effect.
  for (const std::string* key :
       {&kGarden, &kGate, &kSmog, &kMissile, &kTrafficLight, &kRedCrashedCar, &kBlueCrashedCar,
        &kGreenCrashedCar, &kYellowCrashedCar, &kWhiteCrashedCar, &kGreyCrashedCar, &kWreckedCar, &kDog, &kSheep,
        &kConstructionWorker, &kAccident, &kGarbage, &kTire, &kBalloon, &kLocomotive, &kHydrant, &kTree})
    AddObstacle(assets, *key);
  // The sheep road and the railway were registered by AddTrains and keep those templates.
  for (const std::string* key : {&kSnow, &kGrass, &kSheepRoad, &kHelipad, &kMetroRailway}) AddFlat(assets, *key);
  for (const std::string* key : {&kArrow, &kLockGrid, &kSleeperGrid}) AddFunctional(assets, *key);

  AddController<SmogController>(assets, kSmogController);
  AddController<MissileController>(assets, kMissileController);
  AddController<TrafficLightController>(assets, kTrafficLightController);
}

}  // namespace PuzzleTemplates
