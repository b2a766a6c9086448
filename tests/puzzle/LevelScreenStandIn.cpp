/*
 * Writes what the level tells its screen into `calls`, and for some of those calls plays a short
 * effect that changes the level. Listen ties EventBroker events to the handlers. A handler with an
 * effect notes the call, stops there in record-only mode, and otherwise schedules a callback
 * through Invoke. Most such effects are bracketed by OnEffectStart and OnEffectEnd on the
 * LevelStateManager, so its effects wait holds until the callback has run. Callbacks that use the
 * manager look it up again through Instance, because it may have gone while the effect was
 * running.
 */
#include "puzzle/LevelScreenStandIn.h"

#include "puzzle/states/LevelStateManager.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/tiles/StartPoint.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

#include <fmt/format.h>

// Keeps the order in which the calls came. The prefix is plain text, so "SetScore" finds both
// "SetScore 900 0" and "SetScoreValue 30"; add the trailing space to get only the first kind. An
// empty prefix returns every call.
std::vector<std::string> LevelScreenStandIn::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  // With position 0, rfind can match only at the very start of the text, which makes it a prefix
  // test.
  for (const std::string& call : calls)
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

void LevelScreenStandIn::Awake() { Listen(true); }

void LevelScreenStandIn::RecordOnly() {
  Listen(false);
  // The flag has to change before Listen(true), which reads it to decide whether to answer
  // getScoreStars. Effects scheduled earlier still run to their end, since their callbacks do not
  // look at the flag.
  recordOnly_ = true;
  Listen(true);
}

void LevelScreenStandIn::OnDestroy() { Listen(false); }

// Unsubscribing first keeps one subscription per event however often Listen(true) runs, for
// example from Awake and then from RecordOnly. The macro reads `on` from Listen, and takes event
// and handler separately because some names differ.
#define STAND_IN_MEMBER(member, handler)                        \
  do {                                                          \
    EventBroker::member.Unsubscribe(this, &LevelScreenStandIn::handler); \
    if (on) EventBroker::member.Subscribe(this, &LevelScreenStandIn::handler); \
  } while (false)

void LevelScreenStandIn::Listen(bool on) {
  STAND_IN_MEMBER(SetCarTrail, SetCarTrail);
  STAND_IN_MEMBER(MoveObjectAnimation, MoveObjectToLocation);
  STAND_IN_MEMBER(MoveCounterTrail, MoveCounterTrail);
  STAND_IN_MEMBER(ShowScoreNumberAtLocation, ShowScoreNumberAtLocation);
  // The SetScore event lands in SetScoreMax, but the note still carries the event's name, so tests
  // search for "SetScore ".
  STAND_IN_MEMBER(SetScore, SetScoreMax);
  STAND_IN_MEMBER(SetScoreValue, SetScoreValue);
  STAND_IN_MEMBER(OnAllAnimationsEnd, AllAnimationsEnd);
  STAND_IN_MEMBER(SetNextCarMove, SetNextCarMove);
  STAND_IN_MEMBER(SetNextCarMoveNumber, SetNextCarMoveNumber);
  STAND_IN_MEMBER(SetGameBackground, SetGameBackground);
  STAND_IN_MEMBER(SetlevelObjective, SetlevelObjective);
  STAND_IN_MEMBER(SetlevelObjectiveValue, SetlevelObjectiveValue);
  STAND_IN_MEMBER(SetGarage, SetGarage);
  STAND_IN_MEMBER(SetGarageValue, SetGarageValue);
  STAND_IN_MEMBER(HideUIElement, HideUIElement);
  STAND_IN_MEMBER(DisplaySpecialCars, DisplaySpecialCars);
  STAND_IN_MEMBER(SetSpecialCarSettingsAtStart, SetSpecialCarSettingsAtStart);
  STAND_IN_MEMBER(ShowLevelIntroAndOutro, ShowLevelIntroAndOutro);
  STAND_IN_MEMBER(ApplyTutorialSettings, ApplyTutorialSettings);
  STAND_IN_MEMBER(ResetTutorialSettings, ResetTutorialSettings);
  STAND_IN_MEMBER(PlayGarageAnimation, PlayGarageAnimation);
  EventBroker::getScoreStars.Unsubscribe(this, &LevelScreenStandIn::GetScoreStars);
  if (on && !recordOnly_) EventBroker::getScoreStars.Subscribe(this, &LevelScreenStandIn::GetScoreStars);
  STAND_IN_MEMBER(WinOrLosePanels, WinOrLosePanels);
  STAND_IN_MEMBER(ShowNoMoreMovesPanel, ShowNoMoreMovesPanel);
}

#undef STAND_IN_MEMBER

// The trail flies to the start point and the car is placed only through its arrival callback.
void LevelScreenStandIn::SetCarTrail(engine::Vec3 position, const Ulvren::ColorGradient&,
                                     const bus::Callback& onTrailArrival) {
  Note(fmt::format("SetCarTrail {},{}", position.x, position.y));
  if (recordOnly_) return;
  // The callback arrives by reference and is needed half a second later, so the lambda holds a
  // copy of its own.
  bus::Callback arrival = onTrailArrival;
  Invoke(NextInvokeName(), carSpawnParticleSpeed, [arrival] {
    if (arrival) arrival();
  });
}

// An objective icon counts when it arrives; a helipad counts after its panel icon's pulse.
void LevelScreenStandIn::MoveObjectToLocation(engine::Vec3, int, bus::Objective objective) {
  LevelStateManager* level = LevelStateManager::Instance();
  // This check comes before the note, so without a manager the call is not written down, even in
  // record-only mode.
  if (level == nullptr) return;
  Note(fmt::format("MoveObjectAnimation {}", static_cast<int>(objective)));
  if (recordOnly_) return;
  const bool first = objective == level->currentLevelObjective;
  // When both objectives of a level are the same kind, the icon counts for the first one only. An
  // objective that matches neither is noted but starts no effect.
  const bool second = !first && objective == level->currentLevelSecondObjective;
  if (!first && !second) return;
  // Registered at launch, not on arrival, so the effects wait cannot run out while the icon is
  // still flying.
  level->OnEffectStart("MoveObjectiveAnimation");
  Invoke(NextInvokeName(), objectiveFlight, [first] {
    LevelStateManager* arrived = LevelStateManager::Instance();
    if (arrived == nullptr) return;
    if (first) ++arrived->numberOfCompletedObjectives;
    else ++arrived->numberOfCompletedSecondObjectives;
    // Both totals are sent after the increment, and the effect ends last, so the new count is in
    // place before the level can move on.
    EventBroker::CallSetlevelObjectiveValue(arrived->numberOfCompletedObjectives,
                                            arrived->numberOfCompletedSecondObjectives);
    arrived->OnEffectEnd("MoveObjectiveAnimation");
  });
}

// The garage-meter trail adds one move on arrival; the trail that fills the meter holds the turn.
void LevelScreenStandIn::MoveCounterTrail(engine::Vec2) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (recordOnly_) {
    Note("MoveCounterTrail");
    return;
  }
  // Outside record-only mode a locked garage leaves no note at all, while the record-only branch
  // above notes the call whatever the flag says.
  if (!garageUnlocked || level == nullptr) return;
  Note("MoveCounterTrail");
  // With 10 moves required, a trail launched at 9 fills the meter and holds the turn; one launched
  // at 8 does not. The answer is captured at launch so that OnEffectStart and OnEffectEnd stay
  // paired.
  const bool fills = level->numberOfMoves() + 1 == level->requiredMovesToGetReward;
  if (fills) level->OnEffectStart("MoveCounterTrail");
  Invoke(NextInvokeName(), counterTrailFlight, [fills] {
    LevelStateManager* arrived = LevelStateManager::Instance();
    if (arrived == nullptr) return;
    // Goes through the setter because that also sends SetGarageValue, which keeps the shown meter
    // in step.
    arrived->SetNumberOfMoves(arrived->numberOfMoves() + 1);
    if (fills) arrived->OnEffectEnd("MoveCounterTrail");
  });
}

void LevelScreenStandIn::ShowScoreNumberAtLocation(int number, engine::Vec3, engine::Color) {
  // The points count at once, in record-only mode too; only the pop-up takes time.
  score += number;
  Note(fmt::format("ShowScoreNumberAtLocation {}", number));
  if (recordOnly_) return;
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart("ScorePopup");
  Invoke(NextInvokeName(), scorePopup, [] {
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd("ScorePopup");
  });
}

void LevelScreenStandIn::SetScoreMax(int max, int min) {
  maxScore = max;
  Note(fmt::format("SetScore {} {}", max, min));
}

void LevelScreenStandIn::SetScoreValue(int value) {
  // Adds to the same total as the score pop-ups and does not replace it: 30 and then 20 leave 50.
  score += value;
  Note(fmt::format("SetScoreValue {}", value));
}

// The end of the intro enables the pause button and shows the moves given before the level.
void LevelScreenStandIn::AllAnimationsEnd() {
  Note("OnAllAnimationsEnd");
  if (recordOnly_) return;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || level->addedMoves <= 0) return;
  level->OnEffectStart("AddToMoves");
  Invoke(NextInvokeName(), addedMovesAnimation, [] {
    LevelStateManager* shown = LevelStateManager::Instance();
    if (shown == nullptr) return;
    // The limit grows only when the animation ends: a limit of 20 with 5 added moves becomes 25
    // after one second, and "SetNextCarMoveNumber 25" is noted through the broker.
    shown->carLimit += shown->addedMoves;
    EventBroker::CallSetNextCarMoveNumber(std::to_string(shown->carLimit));
    shown->OnEffectEnd("AddToMoves");
  });
}

void LevelScreenStandIn::SetNextCarMove(PlayableCarType carType) {
  Note(fmt::format("SetNextCarMove {}", static_cast<int>(carType)));
}
void LevelScreenStandIn::SetNextCarMoveNumber(const std::string& text) { Note("SetNextCarMoveNumber " + text); }
void LevelScreenStandIn::SetGameBackground(const std::string& sprite) { Note("SetGameBackground " + sprite); }
void LevelScreenStandIn::SetlevelObjective(int maxObjective, int done, int kinds, int maxSecond, int secondDone) {
  Note(fmt::format("SetlevelObjective {} {} {} {} {}", maxObjective, done, kinds, maxSecond, secondDone));
}
void LevelScreenStandIn::SetlevelObjectiveValue(int first, int second) {
  Note(fmt::format("SetlevelObjectiveValue {} {}", first, second));
}
void LevelScreenStandIn::SetGarage(int max, int min) { Note(fmt::format("SetGarage {} {}", max, min)); }
void LevelScreenStandIn::SetGarageValue(int value) { Note(fmt::format("SetGarageValue {}", value)); }
void LevelScreenStandIn::HideUIElement(LevelUIElement elements, bool hideOnFirstRun, int levelNumber) {
  // The flag is written as true or false, the element as its number.
  Note(fmt::format("HideUIElement {} {} {}", static_cast<int>(elements), hideOnFirstRun, levelNumber));
}
void LevelScreenStandIn::DisplaySpecialCars() { Note("DisplaySpecialCars"); }
void LevelScreenStandIn::SetSpecialCarSettingsAtStart(Ulvren::SpecialCarType carType) {
  Note(fmt::format("SetSpecialCarSettingsAtStart {}", static_cast<int>(carType)));
}
// The win ribbon's clip starts the conversion of the moves left into score.
void LevelScreenStandIn::ShowLevelIntroAndOutro(const std::string& trigger) {
  Note("ShowLevelIntroAndOutro " + trigger);
  // Only the exact trigger "Win" schedules the conversion; other triggers are just noted. No
  // effect entry is registered for the delay.
  if (trigger == "Win" && !recordOnly_) Invoke(NextInvokeName(), winOutro, [] { EventBroker::CallPlayCarToScoreAnimation(); });
}


void LevelScreenStandIn::ApplyTutorialSettings() {
  Note("ApplyTutorialSettings");
  if (recordOnly_) return;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  for (const TutorialSettings* step : level->CurrentTutorialSteps()) {
    engine::Handle<StartPoint> start = level->HandStartPointOf(*step);
    // A step without a living start point is passed over, and the remaining steps still get their
    // marks.
    if (!start.IsValid()) continue;
    start->useForTutorial = true;
    if (step->enableSadowCar) EventBroker::CallShowSadowCar(start->gameObject().GetInstanceID());
  }
}

void LevelScreenStandIn::ResetTutorialSettings() {
  Note("ResetTutorialSettings");
  if (recordOnly_) return;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  for (const TutorialSettings* step : level->CurrentTutorialSteps()) {
    engine::Handle<StartPoint> start = level->HandStartPointOf(*step);
    if (!start.IsValid()) continue;
    start->useForTutorial = false;
    // Destroys the whole shadow object, not just its renderer. Get returns null when the shadow is
    // already gone or was never made.
    if (engine::SpriteRenderer* shadow = start->lastShadowCar.Get()) engine().Destroy(&shadow->gameObject());
    start->lastShadowCar = {};
  }
  // The count moves on after the loop, because the steps are looked up by the current count.
  // Starting from 1 with a total of 2, the first reset gives 2 and the tutorial goes on; the
  // second gives 3 and ends it.
  if (++level->numberOftoturialMovesDone > level->totalNumberOftoturialMoves) level->isTutorial = false;
}

void LevelScreenStandIn::PlayGarageAnimation() {
  Note("PlayGarageAnimation");
  if (recordOnly_) return;
  // The start and the end each check for a manager, so the animation can be asked for without a
  // level.
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart("GarageAnimation");
  Invoke(NextInvokeName(), garageAnimation, [] {
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd("GarageAnimation");
  });
}

int LevelScreenStandIn::GetScoreStars() { return scoreStars; }

void LevelScreenStandIn::WinOrLosePanels(bool result, Ulvren::LevelDoneAction doneAction) {
  Note(fmt::format("WinOrLosePanels {} {}", result, static_cast<int>(doneAction)));
}

void LevelScreenStandIn::ShowNoMoreMovesPanel() { Note("ShowNoMoreMovesPanel"); }
