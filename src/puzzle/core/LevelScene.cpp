/*
 * Assembles the puzzle's objects for a level scene and wires them together by handles. Build
 * registers the templates, finds or makes the camera, then creates the level state, the animation
 * objects and the builder, giving the level state and the builder the same camera. Nothing is laid
 * out here: LoadLevel does that when it starts, using the level state made before it.
 */
#include "puzzle/core/LevelScene.h"

#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/animation/ObjectiveAndObstractAnimation.h"
#include "puzzle/core/LoadLevel.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameScenes.h"

#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SpriteRenderer.h"

LevelScene::Parts LevelScene::Build(engine::Engine& engine) {
  PuzzleTemplates::Register(engine.assets());
  Parts parts;

  // One camera shows the board and maps the touches on it: the scene's own when it has one.
  engine::Camera* sceneCamera = nullptr;
  if (engine::Object* tagged = engine.FindWithTag(ClientCoordinator::mainCameraTag))
    sceneCamera = tagged->GetComponent<engine::Camera>();
  // Reached with no tagged object, and also when the tagged one carries no Camera component.
  if (sceneCamera == nullptr) {
    engine::Object& made = engine.CreateObject("Main Camera");
    made.SetTag(ClientCoordinator::mainCameraTag);
    sceneCamera = &made.AddComponent<engine::Camera>();
  }
  engine::Camera& camera = *sceneCamera;
  engine::Object& cameraObject = camera.gameObject();
  // Cells lie at z 0, so the camera stands back at -10. LoadLevel later shifts x and y from this
  // origin and leaves z alone, so the reset matters for a camera that came with the scene.
  cameraObject.transform().SetPosition({0, 0, -10});
  parts.camera = cameraObject.handle();

  // The reference cell the turn loop measures touches with.
  engine::Object& baseGrid = engine.CreateObject("Base Grid");
  // Kept inactive because it serves as a measure and is not part of the board.
  baseGrid.SetActive(false);
  auto& cell = baseGrid.AddComponent<engine::SpriteRenderer>();
  cell.SetSprite(engine::Sprite::Make(PuzzleTemplates::kGridFace,
                                      {PuzzleTemplates::kCellPixels, PuzzleTemplates::kCellPixels}));

  engine::Object& stateObject = engine.CreateObject("Level State Manager");
  LevelStateManager& level = stateObject.AddComponent<LevelStateManager>();
  // Setting these after AddComponent is early enough, since Start runs in the scene's first frame.
  level.mainCamera = engine::MakeHandle(&camera);
  level.baseGrid = engine::MakeHandle(&cell);
  level.rainbowCar = PuzzleTemplates::kRainbowCar;
  level.policeCar = PuzzleTemplates::kPoliceCar;
  level.grass = PuzzleTemplates::kGrass;
  parts.levelState = engine::MakeHandle(&level);

  engine::Object& animationObject = engine.CreateObject("Game Animation Manager");
  parts.animations = engine::MakeHandle(&animationObject.AddComponent<GameAnimationManager>());
  animationObject.AddComponent<ObjectiveAndObstractAnimation>();

  // LoadLevel::Start gives up with an error when it finds no level state, so keep this after it.
  engine::Object& builderObject = engine.CreateObject("Load Level");
  LoadLevel& builder = builderObject.AddComponent<LoadLevel>();
  builder.mainCamera = engine::MakeHandle(&camera);
  parts.builder = engine::MakeHandle(&builder);
  return parts;
}

void LevelScene::AddToGame() {
  // The returned Parts are dropped here; the objects belong to the scene and do not depend on
  // them.
  GameScenes::AddContent(SceneNames::sGame, [](engine::Engine& e) { Build(e); });
}
