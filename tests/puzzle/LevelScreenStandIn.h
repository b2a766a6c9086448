#pragma once
// A recording stand-in for the level screen: it writes down what the level tells the screen and
// plays the few screen operations that change the level's state, with their effect entries: the
// car trail's arrival, the objective icon that counts when it arrives, the garage-meter trail,
// score pop-ups and the pre-level added moves shown when the intro ends. Times are fixed and
// short; tests read `calls` for what was shown and in which order. In record-only mode (beside the
// game's own level screen) it writes down the same calls and does nothing else.

#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

class LevelScreenStandIn : public engine::Component {
 public:
  // Seconds each effect of the screen takes.
  float carSpawnParticleSpeed = 0.5f;
  float objectiveFlight = 0.6f;
  float counterTrailFlight = 0.4f;
  float scorePopup = 0.7f;
  float addedMovesAnimation = 1.0f;
  bool garageUnlocked = true;  // the saved flag "GarageUnlocked"
  float garageAnimation = 0.8f;
  float winOutro = 0.5f;  // from the "Win" ribbon to its clip that starts the moves-left conversion
  int scoreStars = 3;     // what the score bar answers

  std::vector<std::string> calls;  // "SetGameBackground Background_Zone1_A", ...
  int score = 0;
  int maxScore = 0;

  // From now on only writes down what the screen is told: no effects, no answers.
  void RecordOnly();
  bool recordOnly() const { return recordOnly_; }

  // The calls whose text starts with `prefix`.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

  // ---- handlers
  void SetCarTrail(engine::Vec3 position, const Ulvren::ColorGradient& gradient, const bus::Callback& onTrailArrival);
  void MoveObjectToLocation(engine::Vec3 position, int scale, bus::Objective objective);
  void MoveCounterTrail(engine::Vec2 position);
  void ShowScoreNumberAtLocation(int number, engine::Vec3 position, engine::Color color);
  void SetScoreMax(int max, int min);
  void SetScoreValue(int value);
  void AllAnimationsEnd();
  void SetNextCarMove(PlayableCarType carType);
  void SetNextCarMoveNumber(const std::string& text);
  void SetGameBackground(const std::string& sprite);
  void SetlevelObjective(int maxObjective, int done, int kinds, int maxSecond, int secondDone);
  void SetlevelObjectiveValue(int first, int second);
  void SetGarage(int max, int min);
  void SetGarageValue(int value);
  void HideUIElement(LevelUIElement elements, bool hideOnFirstRun, int levelNumber);
  void DisplaySpecialCars();
  void SetSpecialCarSettingsAtStart(Ulvren::SpecialCarType carType);
  void ShowLevelIntroAndOutro(const std::string& trigger);
  void ApplyTutorialSettings();
  // The tutorial step of the current count: its hand-pointer start point takes the tutorial mark
  // (and the shadow car when the step asks for it); the reset clears the mark, destroys the
  // shadow car and moves the count on, and the last step ends the tutorial.
  void ResetTutorialSettings();
  void PlayGarageAnimation();
  int GetScoreStars();
  void WinOrLosePanels(bool result, Ulvren::LevelDoneAction doneAction);
  void ShowNoMoreMovesPanel();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  void Note(std::string text) { calls.push_back(std::move(text)); }
  int nextInvoke_ = 0;
  bool recordOnly_ = false;
  std::string NextInvokeName() { return "screen-" + std::to_string(++nextInvoke_); }
};
