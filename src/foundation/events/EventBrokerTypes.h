#pragma once
// What the members of the event bus carry, besides numbers, flags and texts.
//
// Engine values: points are engine::Vec3 / engine::Vec2, board cells engine::Vec2Int (column,
// row), colours engine::Color. Scene objects, and transforms (a scene object's placement), go as
// handles to the object, since receivers may keep them. Sprites, animations and other asset
// references go by their reference text.

#include "foundation/data/ColorGradient.h"
#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GarageStoryRecords.h"
#include "foundation/data/ICurrencyActions.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/Responses.h"
#include "foundation/data/SharedEnums.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Classes of the level, the level screen and the menu that members name.
class TabState;       // a menu tab
class CarController;  // a car on the board
class CarMovement;    // a car's movement part
class CarQuest;       // a quest of a car stage
class Stage;          // the dialogue asset of a story stage
class Dialogue;       // one line of a story dialogue

// Board directions of the movement sweep (MovementCheckState::Direction). Cars and start points
// use Down to Right; the bends serve railway and sheep-road pieces.
enum class BoardDirection : int {
  Down = 0, Left = 1, Top = 2, Right = 3,
  topToRight = 4, topToLeft = 5, bottomToRight = 6, bottomToLeft = 7,
  rightToTop = 8, rightToBottom = 9, leftToTop = 10, leftToBottom = 11,
};

// The car shown as the next car, and a car's own type (LevelSettings::PlayableCars).
enum class PlayableCarType : int {
  none = 0, RedCar, BlueCar, GreenCar, YellowCar, GreyCar, OrangeCar, RainbowCar, ClownCar, PoliceCar, TowTruck
};

// Elements of the level screen a level hides or lights up (LevelSettings::UIElement).
enum class LevelUIElement : int {
  None = 0, ObjectivePanel = 1, GaragePanel = 2, NextMovePanel = 4, ScoreBar = 8, RainbowCarButton = 16,
  ClownCarButton = 32, PoliceCarButton = 64, TowtruckButton = 128, PauseButton = 256, All = -1
};
ULVREN_FLAG_OPERATORS(LevelUIElement)

// A placed car's state (GridGameObjects::CarState); only a car in state None moves.
enum class CarStateFlags : int { None = 0, Locked = 1, Sleeping = 2, UnderTarp = 4 };
ULVREN_FLAG_OPERATORS(CarStateFlags)

// A level's outcome (LevelStateManager::levelResult).
struct LevelResult {
  bool win = false;
  bool operator==(const LevelResult&) const = default;
};

// Details of a car's forward look along its line.
struct ForwardRayDetails {
  int hitInstanceID = 0;
  float distance = 0;
  bool operator==(const ForwardRayDetails&) const = default;
};

namespace bus {

using Callback = std::function<void()>;
using SceneObject = engine::Handle<engine::Object>;
using TransformRef = engine::Handle<engine::Object>;   // the object whose placement is meant
using InterfaceRect = engine::Handle<engine::Object>;  // the interface element whose rectangle is meant
using SpriteRef = std::string;
using AnimationRef = std::string;
using AssetRef = std::string;
using Compilation = Ulvren::GameProgressData::Compilation;
using Objective = Ulvren::LevelData::Objective;
using CurrencyState = Ulvren::ICurrencyActions::CurrencyState;

}  // namespace bus
