/*
 * Registers builders that assemble each blocking piece from components when its template is made.
 * Cones, wrecks and tarps share AddBreaking, which joins a run watcher to a staged obstacle;
 * wrecks and tarps then add their own parts. The gate and the garden are put together separately,
 * as their posts or beds do not leave the board through stages. AddCarMarks stands apart from
 * registration: it fits the sleep mark of a car template that already exists.
 */
#include "puzzle/obstacles/ObstacleTemplates.h"

#include "puzzle/car/CarController.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/core/TemplateParts.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/Gate.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/obstacles/SolidObstacle.h"
#include "puzzle/obstacles/WreckedSmoke.h"
#include "puzzle/reactions/CarDeactivation.h"
#include "puzzle/reactions/EmojiScript.h"

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/animation/ObjectiveAnimation.h"

#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"

#include <fmt/format.h>

#include <vector>

namespace ObstacleTemplates {

namespace {

using engine::Object;
using TemplateParts::Add;
using TemplateParts::AddIntro;
using TemplateParts::AddPicture;
using TemplateParts::Picture;
using Ulvren::CarColor;

constexpr const char* kChangeSound = "OBSTACLE-CHANGE";
constexpr const char* kDestroySound = "OBSTACLE-DESTROY";

// Stage pictures "<key>_Stage1" (the last one standing) to "<key>_Stage<n>" (the whole piece).
std::vector<engine::SpriteRef> Stages(const std::string& key, int count) {
  // Stage numbers start at 1 while the list starts at 0, so stage n sits at index n - 1: for three
  // stages, "_Stage3" is at index 2.
  std::vector<engine::SpriteRef> stages;
  for (int stage = 1; stage <= count; ++stage) stages.push_back(Picture(fmt::format("{}_Stage{}", key, stage)));
  return stages;
}

// A piece that breaks in `stages` steps beside runs of `colour` and then leaves the board.
DynamicObstacle& AddBreaking(Object& o, const std::string& key, const std::string& layer, CarColor colour, int stages,
                             int changingScore, int destructionScore) {
  o.SetName(key);
  auto& picture = AddPicture(o, key, layer);
  // None makes the piece break beside a run of any colour.
  o.AddComponent<NearbyDestruction>().targetColor = colour;
  auto& obstacle = o.AddComponent<DynamicObstacle>();
  obstacle.sprites = Stages(key, stages);
  // The last entry is the whole piece, the picture an untouched obstacle shows. At least one stage
  // is needed, because back() on an empty list is undefined.
  picture.SetSprite(obstacle.sprites.back());
  obstacle.changingScore = changingScore;
  obstacle.destructionScore = destructionScore;
  obstacle.obstacle = o.handle();
  obstacle.ChangingSoundName = kChangeSound;
  obstacle.destructionSoundName = kDestroySound;
  return obstacle;
}

// Builds the post with the barrier and its mask as separate branches under one pivot. Turning the
// pivot carries both, while moving the barrier leaves the mask where it is.
void AddGate(engine::Assets& assets) {
  const std::string& key = PuzzleTemplates::kGate;
  Add(assets, key, [key](Object& o) {
    o.SetName(key);
    AddPicture(o, "GateSide", "Obstacles");
    // The target colour is left at None, so a run of any colour beside the post opens the gate.
    o.AddComponent<NearbyDestruction>();
    auto& post = o.AddComponent<DynamicObstacle>();
    post.sprites = {Picture("GateSide")};  // one stage, and the post stays
    auto& gate = o.AddComponent<Gate>();
    gate.gateTop = Picture("GateTop");
    gate.gateDown = Picture("GateDown");
    gate.gateSide = Picture("GateSide");

    Object& pivot = o.engine().CreateObject("BarrierPivot", &o);
    Object& barrier = o.engine().CreateObject("Barrier", &pivot);
    auto& barrierPicture = AddPicture(barrier, "GateBarrier", "Obstacles");
    // The barrier is drawn only where the mask covers it, so the part that slides past the mask's
    // edge disappears instead of being drawn over neighbouring cells.
    barrierPicture.SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
    Object& maskPivot = o.engine().CreateObject("BarrierMaskPivot", &pivot);
    Object& mask = o.engine().CreateObject("BarrierMask", &maskPivot);
    auto& clip = mask.AddComponent<engine::SpriteMask>();
    clip.SetSprite(Picture("GateBarrierMask"));
    clip.SetFrontSortingLayerName("Obstacles");
    clip.SetBackSortingLayerName("Obstacles");

    // Gate receives handles to the children made above, so a renamed child object does not break
    // these links.
    gate.barrierPivot = pivot.handle();
    gate.barrier = barrier.handle();
    gate.barrierSpriteRenderer = engine::MakeHandle(&barrierPicture);
    gate.newBarrierSpriteMaskPivot = maskPivot.handle();
    gate.newBarrierSpriteMask = engine::MakeHandle(&clip);
  });
}

void AddWreck(engine::Assets& assets) {
  const std::string& key = PuzzleTemplates::kWreckedCar;
  Add(assets, key, [key](Object& o) {
    // Three stages, with no colour demanded. The two scores are separate: the first is for a
    // change of stage, the second for the final destruction.
    auto& wreck = AddBreaking(o, key, "Obstacles", CarColor::None, 3, kWreckStageScore, kWreckScore);
    wreck.isObjecttive = true;
    wreck.typeOfObjective = Ulvren::LevelData::Objective::wreckedCar;
    wreck.enableReaction = true;
    Object& smokeObject = o.engine().CreateObject("Smoke", &o);
    auto& particles = smokeObject.AddComponent<engine::ParticleSystem>();
    // The particles do not start by themselves and the cloud below begins inactive, so a new wreck
    // shows neither until something turns them on.
    particles.SetPlayOnAwake(false);
    particles.SetLoop(true);
    particles.SetSortingLayerName("Obstacles");
    Object& cloud = o.engine().CreateObject("Cloud", &o);
    AddPicture(cloud, "WreckCloud", "Obstacles");
    cloud.SetActive(false);
    auto& smoke = o.AddComponent<WreckedSmoke>();
    smoke.smokeParticle = engine::MakeHandle(&particles);
    // Three colours from dark to light, the same number as the wreck's stages.
    smoke.smokeColors = {{0.2f, 0.2f, 0.2f, 1}, {0.45f, 0.45f, 0.45f, 1}, {0.75f, 0.75f, 0.75f, 1}};
    smoke.cloud = cloud.handle();
    AddIntro(o);
  });
}

void AddTarp(engine::Assets& assets, int colourIndex) {
  const std::string key = PuzzleTemplates::TarpOf(colourIndex);
  Add(assets, key, [key, colourIndex](Object& o) {
    // The index is used directly as the colour's enum value, so tarp keys must be numbered in the
    // enum's order. With a single stage there is no change between stages to reward, hence the
    // changing score of 0.
    AddBreaking(o, key, "Cars", static_cast<CarColor>(colourIndex), 1, 0, kTarpScore);
    auto& mark = o.AddComponent<CarDeactivation>();
    mark.causedState = GridGameObjects::CarState::UnderTarp;
    mark.turnOfCarSpriteRenderer = true;
  });
}

}  // namespace

// Builds the keys in loops and hands each one to Add together with its builder. The builders
// capture key, size and colour by value, so one that runs after the loop has moved on still has
// its own values.
void Register(engine::Assets& assets) {
  using PuzzleTemplates::ConeOf;
  for (int size = 1; size <= 3; ++size)
    for (int colour = 0; colour < PuzzleTemplates::kConeColours; ++colour) {
      const std::string key = ConeOf(size, colour);
      Add(assets, key, [key, size, colour](Object& o) {
        // The cone's size doubles as its stage count, which is why the sizes start at 1. A cone of
        // size 2 scores 25 for its one change and 25 for its end, 50 in all.
        AddBreaking(o, key, "Obstacles", static_cast<CarColor>(colour), size, kConeStageScore, kConeStageScore);
        o.SetTag(SpecialCarFunctions::kConeTag);  // the clown and the police car break cones
        AddIntro(o);
      });
    }

  const std::string garden = PuzzleTemplates::kGarden;
  Add(assets, garden, [garden](Object& o) {
    o.SetName(garden);
    AddPicture(o, garden, "Obstacles");
    // No NearbyDestruction is added, so runs beside the garden have nothing to notify.
    o.AddComponent<SolidObstacle>();
    AddIntro(o);
  });

  Add(assets, kReactionBubble, [](Object& o) {
    o.SetName(kReactionBubble);
    AddPicture(o, kReactionBubble, "Cars");
    // One key names the object, its picture and its animator controller, so all three must be
    // renamed together.
    o.AddComponent<engine::Animator>().SetController(kReactionBubble);
    o.AddComponent<EmojiScript>();
  });

  AddGate(assets);
  AddWreck(assets);
  for (int colour = 0; colour < PuzzleTemplates::kTarpColours; ++colour) AddTarp(assets, colour);
}

// Works on the mark already held by the car and adds three parts to it. A car without a mark is
// left unchanged.
void AddCarMarks(Object&, CarController& car) {
  Object* sleep = car.sleeping.Get();
  if (sleep == nullptr) return;
  sleep->AddComponent<NearbyDestruction>();
  // The car is woken before the obstacle part hides the mark: hiding it in the same firing takes
  // the mark's listeners off, so the one that wakes the car must be heard first.
  sleep->AddComponent<CarDeactivation>().causedState = GridGameObjects::CarState::Sleeping;
  auto& obstacle = sleep->AddComponent<DynamicObstacle>();
  // The mark's present picture becomes its only stage, so no "_Stage" pictures are needed for it.
  if (auto* picture = sleep->GetComponent<engine::SpriteRenderer>()) obstacle.sprites = {picture->sprite()};
  obstacle.obstacle = sleep->handle();
  // The mark is switched off at its end, so the car keeps the object.
  obstacle.disableObjectAtTheEnd = true;
  obstacle.destructionSoundName = kDestroySound;
}

}  // namespace ObstacleTemplates
