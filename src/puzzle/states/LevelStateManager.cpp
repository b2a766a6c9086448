/*
 * Passes each frame to the one current state and carries out the switches that states and outside
 * callers ask for. A switch runs the old state's exit, then sets both state fields, then runs the
 * new state's entry, so an entry already sees where it stands. The manager's public fields are the
 * memory the states share, and events carry changes to the screen and back: the frustration tick,
 * for one, raises events and then reads the list that their listeners filled. Code outside the
 * level reaches it through callbacks installed when the manager wakes.
 */
#include "puzzle/states/LevelStateManager.h"

#include "foundation/scene/RunningLevel.h"
#include "puzzle/board/GridFunctions.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

LevelStateManager* LevelStateManager::Instance() { return instance_.Get(); }

// The callbacks set here keep no pointer to this manager but ask Instance() on each call. After a
// replacement they therefore reach the new manager, and while none is alive the queries answer
// false and the setters do nothing.
void LevelStateManager::Awake() {
  LevelStateManager* older = instance_.Get();
  if (older != nullptr && older != this) engine().Destroy(&older->gameObject());
  instance_ = engine::MakeHandle(this);

  // Scene flow and screen navigation reach the running level through these.
  RunningLevel::Install({
      .exists = [] { return Instance() != nullptr; },
      .isTutorial = [] { return Instance() != nullptr && Instance()->isTutorial; },
      .addToPauseList = [](int id) { if (LevelStateManager* l = Instance()) l->pauseList.push_back(id); },
      .removeFromPauseList =
          [](int id) {
            if (LevelStateManager* l = Instance()) {
              // One call takes out one entry, so an id that was added twice holds the pause until
              // it is removed twice. An id that is not listed is ignored.
              auto it = std::find(l->pauseList.begin(), l->pauseList.end(), id);
              if (it != l->pauseList.end()) l->pauseList.erase(it);
            }
          },
      .firstMoveDone = [] { return Instance() != nullptr && Instance()->fistMoveDone; },
      .setFirstMoveDone = [](bool done) { if (LevelStateManager* l = Instance()) l->fistMoveDone = done; },
      .setAddedMoves = [](int moves) { if (LevelStateManager* l = Instance()) l->addedMoves = moves; },
  });

  // The announcer asks the running level whether it is a tutorial and what its objectives are.
  AudioManager::SetLevelSource([]() -> std::optional<LevelSoundState> {
    LevelStateManager* level = Instance();
    if (level == nullptr) return std::nullopt;
    LevelSoundState state;
    state.isTutorial = level->isTutorial;
    state.currentLevelObjective = level->currentLevelObjective;
    state.currentLevelSecondObjective = level->currentLevelSecondObjective;
    state.numberOfSecondObjectives = level->numberOfSecondObjectives;
    return state;
  });
}

void LevelStateManager::Start() {
  currentState = &loadLevelState;
  StartRoutine([&] { return FrustrationRoutine(kFrustrationDelay); });
}

void LevelStateManager::Update() {
  if (currentState != nullptr) currentState->StateUpdate(*this);
}

void LevelStateManager::OnDestroy() {
  engine::Assets& assets = engine().assets();
  for (const engine::AsyncLoad& handle : loadedAssets)
    if (!assets.Release(handle)) engine::Log::Warning("couldnt release!");
  loadedAssets.clear();
}

void LevelStateManager::OnApplicationQuit() {
  // Both tests are needed: finishState starts out as Win, so the result alone would count a level
  // still being played as won.
  const bool won = currentState == &finishState && finishState.finishState == FinishState::FinishStates::Win;
  if (!won) EventBroker::CallSubtractEnergyRequest();
}

void LevelStateManager::GoToState(BaseState* next, BaseState* after) {
  // Before the manager has started there is no state to leave.
  if (currentState != nullptr) currentState->StateExit(*this);
  // Both fields are set before the entry runs because the entry may call GoToState itself. That
  // inner switch then leaves `next` properly, and its own fields are the ones that remain when
  // this call returns.
  currentState = next;
  nextState = after;
  if (next != nullptr) next->StateEnter(*this);
}

void LevelStateManager::ResumeAfterBoardChange(BaseState* next, BaseState* after) {
  if (currentState != &finishState) GoToState(next, after);
}

BaseState* LevelStateManager::WaitStateOfLevelType() {
  return isTutorial ? static_cast<BaseState*>(&tutorialWaitForInputState) : &waitForInputState;
}

void LevelStateManager::SetNumberOfMoves(int value) {
  numberOfMoves_ = value;
  EventBroker::CallSetGarageValue(value);
}

void LevelStateManager::ShowBackground() {
  if (levelBackground.empty()) return;
  // With 5 pictures and 8 objectives the load state sets a step of 0.5: 3 completed give 1.5,
  // which rounds to picture 2, and 9 completed give 4.5, which rounds to 5 and is held at 4.
  const float step = backgroundIndex * static_cast<float>(numberOfCompletedObjectives);
  const int last = static_cast<int>(levelBackground.size()) - 1;
  // Objectives completed beyond the target (grass that spread further, pieces counted twice)
  // stay on the last picture.
  int index = std::isfinite(step) ? static_cast<int>(std::clamp(std::round(step), 0.0f, static_cast<float>(last))) : 0;
  EventBroker::CallSetGameBackground(levelBackground[static_cast<size_t>(index)]);
}

void LevelStateManager::OnEffectStart(const std::string& vfxName) { activeVFX.push_back(vfxName); }

void LevelStateManager::OnEffectEnd(const std::string& vfxName) {
  auto entry = std::find(activeVFX.begin(), activeVFX.end(), vfxName);
  if (entry != activeVFX.end()) activeVFX.erase(entry);
}

engine::ObjectHandle LevelStateManager::Instantiation(const std::string& templateKey, engine::Vec3 location,
                                                      engine::Vec3 rotation) {
  engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(templateKey);
  engine::Object* object = made.WaitForCompletion();
  if (object == nullptr) return {};
  object->transform().SetPosition(location);
  object->transform().SetEulerAngles(rotation);
  return object->handle();
}

engine::Routine LevelStateManager::WriteVFX() {
  while (true) {
    co_await engine::WaitForSeconds(5.0);
    for (const std::string& name : activeVFX) engine::Log::Info(name);
  }
}

engine::Routine LevelStateManager::FrustrationRoutine(float delay) {
  while (true) {
    // The wait comes first, so a new level has one full delay before its first tick.
    co_await engine::WaitForSeconds(delay);
    FrustrationTick();
  }
}

void LevelStateManager::FrustrationTick() {
  if (currentState == &finishState || currentState == &tutorialWaitForInputState || !pauseList.empty()) return;
  // The list is built afresh on every tick. It must be empty before the listeners add to it, or
  // cars from an earlier tick could be drawn again.
  frustratedCars.clear();
  EventBroker::CallOnIncreaseLifeTime();
  EventBroker::CallOnAddFrustratedCarsToTheList();
  // The upper bound of Range is exclusive, as its use for the index below shows, so one tick in
  // four with waiting cars gives a reaction. With an empty list no number is drawn, which matters
  // to anyone replaying a fixed random sequence.
  if (frustratedCars.empty() || Rng().Range(0, 4) != 1) return;
  const int index = Rng().Range(0, static_cast<int>(frustratedCars.size()));
  const FrustratedCarsDetails car = frustratedCars[static_cast<size_t>(index)];
  EventBroker::CallOnShowReactionsAtLocation(car.transform, Ulvren::EmojiType::Angry, car.CarColor.WithAlpha(0.8f),
                                             Ulvren::EmojiBackgroundType::StarSpeechBubble);
  frustratedCars.erase(frustratedCars.begin() + index);
  EventBroker::CallPlayFrustrationGroup();
}

// The pointers lead into tutorialSettings, so they hold only until that vector is changed. The
// result is empty when no step carries the current count.
std::vector<const TutorialSettings*> LevelStateManager::CurrentTutorialSteps() const {
  std::vector<const TutorialSettings*> steps;
  for (const TutorialSettings& step : tutorialSettings)
    if (step.useAtMoveNumbers == numberOftoturialMovesDone) steps.push_back(&step);
  return steps;
}

engine::Handle<StartPoint> LevelStateManager::HandStartPointOf(const TutorialSettings& step) const {
  engine::Handle<StartPoint> start;
  if (step.handPointerAt == TutorialSettings::HandPointerAt::StartPoint)
    GridFunctions::TryGetStartPoint(board, step.startPointPos, start);
  return start;
}
