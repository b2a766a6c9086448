#pragma once
// The engine of a train that runs along a track on the board: the sheepdog leading a flock along
// the sheep road, or the locomotive pulling the metro on its railway. It sits on the object of
// the train's first wagon.
//
// At every turn start it looks at the cell ahead of the first wagon. When that cell is free of
// cars and obstacles the whole train moves one cell (the level waits in its transition state,
// the engine's id standing in movingCars), and it keeps going cell by cell while the way stays
// free. The first time the first wagon faces a cell without a tile, the objective is credited
// with 1250 points. When no wagon has track ahead any more the train stops for good, and a
// second later it is hidden.

#include "puzzle/trains/TrainCarScript.h"

#include "foundation/data/LevelData.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"
#include "engine/core/Signal.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class TrainEngineScript : public engine::Component {
 public:
  static constexpr int kObjectiveScore = 1250;

  // The train's own events, heard by its wagons.
  engine::Signal<> OnTrainMovementStart;
  engine::Signal<> OnTrainMovementCheck;
  engine::Signal<> OnAllWagonsStop;
  engine::Signal<> OnHideTrain;
  engine::Signal<> OntrainOutOFRailway;
  engine::Signal<BoardDirection, TrainCarScript::animationState> OnSetWagonAnimation;

  engine::Handle<TrainCarScript> trainCarScript;        // the first wagon: the one on this object unless set
  engine::Handle<engine::SpriteRenderer> baseGridCell;  // one cell wide: the board's reference cell unless set
  Ulvren::LevelData::Objective type = Ulvren::LevelData::Objective::FlockOfSheep;
  std::string moveSound;
  std::string finishSound;  // "" plays nothing
  bool playSoundGroup = false;
  int numberOfWagons = 0;  // wagons still to add
  bool trainIsMoving = false;
  bool trainOnRailway = true;
  bool objectiveDone = false;
  engine::ObjectHandle lastMask;

  // The turn-start check: moves the train one cell when the way ahead is free.
  void CheckIfCanMove();
  // Called by the last wagon to finish a step: goes on at once unless the train stopped for good.
  void CallOnTrainMovementCheck();
  // Credits the objective and its points.
  void TrainMovementEnd();
  // Hides the train a second after it stopped for good.
  engine::Routine hide();

  void CallOnTrainMovementStart();
  void CallOnAllWagonsStop();
  void CallOnSetWagonAnimation(BoardDirection direction, TrainCarScript::animationState state);
  void CallOnHideTrain();

  // One cell of the board in world units.
  engine::Vec2 CellSize() const;
  // Whether it still listens to the turn start (false once it stopped for good).
  bool listensToTurnStart() const { return ownCheck_ != 0; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ListenToBus(bool on);

  int ownCheck_ = 0;
  bool onBus_ = false;
  bool wagonsTaken_ = false;
};
