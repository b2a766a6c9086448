#pragma once
// The level's turn loop and its shared state. One per level scene, reached through Instance():
// the builder, the board objects, the cars and the level screen read and write its fields
// directly. It holds the eight level states, runs the current one every frame and switches them
// on request (GoToState).
//
// Effect registry: an effect that must end before the turn goes on adds its name to activeVFX
// when it starts and removes one entry of that name when it ends (a name stands once per running
// instance); the effects wait moves on only when the list is empty. Panels that stop input keep
// their id in pauseList while open.
//
// Lifecycle: a newer manager destroys an older one's whole object and becomes the instance. It
// must have started before the level builder finishes (create it first in the scene): its start
// makes the load state current without entering it, and the builder's hand-over switches from
// there. Every 7 s it runs a frustration tick. When it goes it releases every asset handle the
// level loaded. Quitting the app while a level runs costs a heart, unless the level was won.

#include "puzzle/board/BoardState.h"
#include "puzzle/level/LevelsType.h"
#include "puzzle/level/TutorialSettings.h"
#include "puzzle/states/FinishState.h"
#include "puzzle/states/LoadLevelState.h"
#include "puzzle/states/MovementCheckState.h"
#include "puzzle/states/ProcessState.h"
#include "puzzle/states/RunList.h"
#include "puzzle/states/TransitionState.h"
#include "puzzle/states/TutorialWaitForInputState.h"
#include "puzzle/states/VFXState.h"
#include "puzzle/states/WaitForInputState.h"

#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/time/Routine.h"
#include "engine/rendering/SpriteRenderer.h"

#include <memory>
#include <string>
#include <vector>

class CarController;
class LoadLevel;

class LevelStateManager : public engine::Component {
 public:
  // A car that may show an angry reaction at the next frustration tick.
  struct FrustratedCarsDetails {
    int InstanceID = 0;            // the car's object id
    engine::Color CarColor;        // the car's display colour
    engine::ObjectHandle transform;  // where the bubble is shown
    bool operator==(const FrustratedCarsDetails&) const = default;
  };
  using levelResult = LevelResult;

  // Seconds between two frustration ticks.
  static constexpr float kFrustrationDelay = 7.0f;

  // The live manager, or nullptr. Look it up when needed; never keep it across frames.
  static LevelStateManager* Instance();

  // ---- the states, one of each for the level's life
  LoadLevelState loadLevelState;
  WaitForInputState waitForInputState;
  TutorialWaitForInputState tutorialWaitForInputState;
  TransitionState transitionState;
  ::MovementCheckState MovementCheckState;
  VFXState vfxState;
  ProcessState processState;
  FinishState finishState;

  // State whose update runs every frame; none until the manager starts.
  BaseState* currentState = nullptr;
  // Where the effects wait goes when effects end; none: the wait state of the level type.
  BaseState* nextState = nullptr;

  // ---- the level
  std::shared_ptr<const LevelsType> currentLevelSetting;
  int garageCurrencyGain = 0;    // wrenches for winning the newest level
  int goldReserverCoinGain = 3;  // base coins into the golden reserve for winning the newest level
  engine::Handle<engine::Camera> mainCamera;        // touches become world points through it
  engine::Handle<engine::SpriteRenderer> baseGrid;  // reference cell: a cell is twice its half-extents
  // The board: cells [column][row], the movable and matching line masks and the colour counts.
  BoardState board;
  std::vector<std::string> levelBackground;  // sprite keys, in record order
  float backgroundIndex = 0;                 // background step per completed objective
  bool garageIsHidden = false;
  std::vector<engine::ObjectHandle> activeMask;  // edge masks switched on by cars leaving the board

  // ---- cars: template keys of the asset service
  bool shuffleCarList = false;
  bool shuffleReward = false;
  std::vector<std::string> rewardList;
  std::string reward;      // enters next instead of the queue head; "" for none
  std::string lastReward;  // kept while a special-car button holds `reward`
  std::string rainbowCar;  // the four-car-run reward
  std::string policeCar;   // the advert reward
  std::string grass;       // the grass piece that spreads
  int rewardListIndex = 0;
  int carLimit = 0;  // moves left
  engine::LayerMask startPointLayer;
  std::vector<std::string> carsList;           // distinct templates of the level's car list
  std::vector<std::string> availableCarsList;  // templates whose colour still has cars
  std::vector<std::string> tempCarList;        // the upcoming queue, head first

  // ---- objectives, score and counters
  Ulvren::LevelData::Objective currentLevelObjective = Ulvren::LevelData::Objective::None;
  Ulvren::LevelData::Objective currentLevelSecondObjective = Ulvren::LevelData::Objective::None;
  int numberOfObjectives = 0;
  int numberOfSecondObjectives = 0;  // 0: none
  int requiredMovesToGetReward = 0;
  int maxScore = 0;
  int numberOfCompletedObjectives = 0;
  int numberOfCompletedSecondObjectives = 0;
  int numberOfWagons = 0;
  RunList horizontalList;
  RunList verticalList;
  int numberOfCarGroupsMatched = 0;
  int numberOfCarsMovedOut = 0;
  int numberOfCarsDestroyed = 0;
  int numberOfconsecutiveMatches = 0;
  bool fistMoveDone = false;
  Ulvren::SpecialCarType FreeSpecialCar{};
  int numberOfFreeMoves = 0;
  int frustrationLimit = 0;
  int addedMoves = 0;
  Ulvren::LockedUiElements UnlockAtTheEndOfTheLevel = Ulvren::LockedUiElements::None;
  int CoinCurrencyGain = 0;

  // ---- running things
  std::vector<engine::AsyncLoad> loadedAssets;  // released when the manager goes
  std::vector<std::string> activeVFX;           // names of effects still running
  std::vector<int> activeReactions;             // reaction bubbles on the board
  std::vector<int> movingCars;                  // ids of cars, trains and the roller still moving
  std::vector<int> pauseList;                   // ids of open panels that stop input
  std::vector<FrustratedCarsDetails> frustratedCars;

  // ---- tutorial
  bool isTutorial = false;
  std::vector<TutorialSettings> tutorialSettings;
  int totalNumberOftoturialMoves = 1;
  int numberOftoturialMovesDone = 1;
  // The tutorial steps of the current count, in list order: entries that share a number all apply.
  std::vector<const TutorialSettings*> CurrentTutorialSteps() const;
  // The start point a step's hand points at; empty when it points elsewhere or the cell has none.
  engine::Handle<StartPoint> HandStartPointOf(const TutorialSettings& step) const;
  int timesInWaitForInputEnter = 1;
  std::vector<engine::ObjectHandle> toturialCarList;
  engine::ObjectHandle tutorialAnimation;
  engine::Handle<LoadLevel> loadLevel;

  // ---- operations
  // Exit of the current state, then the new current state and the state after the effects wait,
  // then the new state's entry. The entry may switch again; code that goes on after a switch
  // reads currentState again before acting on the state it expects.
  void GoToState(BaseState* next, BaseState* after);
  // The switch of a board change that comes from outside the turn loop's own steps (a late
  // destruction, a light going, the roller's roll ending): GoToState, unless the level has
  // finished, which such a change never undoes.
  void ResumeAfterBoardChange(BaseState* next, BaseState* after);
  // The wait state of the level type: the tutorial one while the level runs tutorial steps.
  BaseState* WaitStateOfLevelType();

  // Player cars counted toward the garage meter; setting it moves the meter (SetGarageValue).
  int numberOfMoves() const { return numberOfMoves_; }
  void SetNumberOfMoves(int value);

  // Shows the background for the objectives done: backgroundIndex × completed, rounded with
  // halves away from zero, and kept within the list.
  void ShowBackground();

  // A new list with the same elements in random order; the input is left as it is.
  template <class T>
  std::vector<T> ShuffleList(const std::vector<T>& list) {
    std::vector<T> work = list;
    std::vector<T> result;
    result.reserve(work.size());
    while (!work.empty()) {
      const int index = Rng().Range(0, static_cast<int>(work.size()));
      result.push_back(work[static_cast<size_t>(index)]);
      work.erase(work.begin() + index);
    }
    return result;
  }

  // Effect registry: add a name; remove its first entry (nothing when it is not there).
  void OnEffectStart(const std::string& vfxName);
  void OnEffectEnd(const std::string& vfxName);

  // Creates an object from a template key at a world position and rotation (Euler degrees) and
  // waits for it; an empty handle when the template cannot be made.
  engine::ObjectHandle Instantiation(const std::string& templateKey, engine::Vec3 location, engine::Vec3 rotation);
  // Writes every running effect's name to the log every 5 s, for looking into a stuck turn.
  engine::Routine WriteVFX();

  // The random source of shuffles and frustration reactions: the program-wide one unless set.
  void SetRandom(engine::Random* random) { random_ = random; }
  engine::Random& Rng() { return random_ ? *random_ : engine::Random::Global(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  engine::Routine FrustrationRoutine(float delay);
  void FrustrationTick();

  static inline engine::Handle<LevelStateManager> instance_;

  int numberOfMoves_ = 0;
  engine::Random* random_ = nullptr;
};
