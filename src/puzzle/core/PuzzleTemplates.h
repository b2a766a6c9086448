#pragma once
// The board's object templates and pictures, registered with the engine's asset service under
// the keys below: tiles and their edge shadows, the start point, the cars of every colour and the
// special cars, cones, crashed cars, cells, controllers and every objective model. The level
// builder and the level state name them by these keys.
//
// Each template is a plain object: a sprite renderer on its sorting layer and the component that
// takes the object's place on the board (tile, start point, car, flat object, functional cell or
// obstacle), plus the intro's drop-in and pop-up animations on every board piece.

#include "engine/scene/Assets.h"

#include <array>
#include <string>

namespace PuzzleTemplates {

// ---- tiles
inline const std::string kLightGrid = "LightGrid";
inline const std::string kDarkGrid = "DarkGrid";
inline const std::string kLeftShadow = "LeftShadow";
inline const std::string kRightShadow = "RightShadow";
inline const std::string kTopShadow = "TopShadow";
inline const std::string kBottomShadow = "BottomShadow";
inline const std::string kBottomLeftShadow = "BottomLeftShadow";
inline const std::string kBottomRightShadow = "BottomRightShadow";
inline const std::string kTileEdge = "TileEdge";
inline const std::string kStartPoint = "StartPoint";
// The tutorial hint's see-through car that slides from a start point.
inline const std::string kShadowCar = "ShadowCar";

// ---- cars, with their next-car icons (sprites)
inline const std::string kRedCar = "RedCar";
inline const std::string kBlueCar = "BlueCar";
inline const std::string kGreenCar = "GreenCar";
inline const std::string kYellowCar = "YellowCar";
inline const std::string kGreyCar = "GreyCar";
inline const std::string kOrangeCar = "OrangeCar";
inline const std::string kRainbowCar = "RainbowCar";
inline const std::string kClownCar = "ClownCar";
inline const std::string kPoliceCar = "PoliceCar";
inline const std::string kTowTruck = "TowTruck";
// Parts of the special cars: the tow truck's laser, the clown's burst, the rainbow car's glow, the
// roller's trail mark, and the animators of the tow truck's work and the police car's drive
// (content/animators).
inline const std::string kTowTruckLaser = "TowTruckLaser";
inline const std::string kClownBurst = "ClownBurst";
inline const std::string kRainbowGlow = "RainbowGlow";
inline const std::string kRollerTrail = "RollerTrail";
inline const std::string kTowTruckAnimator = "TowTruck";
inline const std::string kPoliceCarAnimator = "PoliceCar";
// The icon of a car template: its key followed by "Icon".
std::string IconOf(const std::string& carTemplate);

// Parts of every car: the lock picture and its animator (content/animators), the sleep mark, and
// the tarps, one per tarp index of the level record: "CarTarp_0" ... "CarTarp_5".
inline const std::string kCarLock = "CarLock";
inline const std::string kCarLockAnimator = "CarLock";
inline const std::string kSleepMark = "SleepMark";
inline constexpr int kTarpColours = 6;
std::string TarpOf(int colourIndex);

// ---- other pieces
inline const std::string kRollerCar = "RollerCar";
inline const std::string kGarbageTruck = "GarbageTruck";
inline const std::string kGarden = "Garden";
inline const std::string kGate = "Gate";
inline const std::string kArrow = "Arrow";
inline const std::string kLockGrid = "LockGrid";
inline const std::string kSleeperGrid = "SleeperGrid";
inline const std::string kSmog = "Smog";
inline const std::string kSmogController = "SmogController";
inline const std::string kMissile = "Missile";
inline const std::string kMissileController = "MissileController";
inline const std::string kTrafficLight = "TrafficLight";
inline const std::string kTrafficLightController = "TrafficLightController";
inline const std::string kRedCrashedCar = "RedCrashedCar";
inline const std::string kBlueCrashedCar = "BlueCrashedCar";
inline const std::string kGreenCrashedCar = "GreenCrashedCar";
inline const std::string kYellowCrashedCar = "YellowCrashedCar";
inline const std::string kWhiteCrashedCar = "WhiteCrashedCar";
inline const std::string kGreyCrashedCar = "GreyCrashedCar";
// Cones of the three sizes, one per colour index (CarColor None to White): "Cone1_0" ... "Cone3_9".
inline constexpr int kConeColours = 10;
std::string ConeOf(int size, int colourIndex);

// ---- objective models
inline const std::string kAmbulance = "Ambulance";
inline const std::string kSnow = "Snow";
inline const std::string kGrass = "Grass";
inline const std::string kWreckedCar = "WreckedCar";
inline const std::string kDog = "Dog";
inline const std::string kSheep = "Sheep";
inline const std::string kSheepRoad = "SheepRoad";
inline const std::string kHelipad = "Helipad";
inline const std::string kConstructionWorker = "ConstructionWorker";
inline const std::string kAccident = "Accident";
inline const std::string kObjectivePoliceCar = "ObjectivePoliceCar";
inline const std::string kGarbage = "Garbage";
inline const std::string kFireTruck = "FireTruck";
inline const std::string kTire = "Tire";
inline const std::string kBalloon = "Balloon";
inline const std::string kLocomotive = "Locomotive";
inline const std::string kMetroRailway = "MetroRailway";
inline const std::string kMetroWagon = "MetroWagon";
inline const std::string kRailwayDarkEdge = "RailwayDarkEdge";
inline const std::string kRailwayLightEdge = "RailwayLightEdge";
inline const std::string kHydrant = "Hydrant";
inline const std::string kTree = "Tree";

// ---- pictures
// The reference cell: its full size is one cell of the board.
inline const std::string kGridFace = "GridFace";
// Pixels of one side of a cell, at 100 pixels per world unit.
inline constexpr float kCellPixels = 128.0f;

// Registers every template and picture above, and the backgrounds of the shipped levels. Keys
// already registered are left as they are, so tests may register their own first.
void Register(engine::Assets& assets);

}  // namespace PuzzleTemplates
