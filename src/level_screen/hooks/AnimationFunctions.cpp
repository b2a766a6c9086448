/*
 * Gives animation clips a set of named operations. Awake registers each name, and the handler
 * takes from the event only the string or int its method needs, or passes the whole event on. From
 * there control goes to the animators and objects set on this component, to the running level, or
 * out over the event bus. Methods that need an animator, a target or the level do nothing when it
 * is absent, except where a fallback is noted, so a clip can play in a scene that lacks them.
 */
#include "level_screen/hooks/AnimationFunctions.h"

#include "menu/garage/GarageManager.h"

#include "puzzle/level/LevelEnums.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/data/LevelData.h"
#include "foundation/events/EventBroker.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <exception>

// The strings are the names clips use in their events, so renaming one here means changing the
// clips too. Registration happens in Awake so that the handlers are in place before the object's
// clips rely on them.
void AnimationFunctions::Awake() {
  using Event = engine::AnimationEvent;
  RegisterAnimationEvent("PlayAnimationOnAnotherAnimator", [this](const Event& e) { PlayAnimationOnAnotherAnimator(e.stringParameter); });
  RegisterAnimationEvent("SetTrigerOnAnotherAnimator", [this](const Event& e) { SetTrigerOnAnotherAnimator(e.stringParameter); });
  RegisterAnimationEvent("ReduceFloat", [this](const Event& e) { ReduceFloat(e.stringParameter); });
  RegisterAnimationEvent("RemoveFromVFX", [this](const Event& e) { RemoveFromVFX(e.stringParameter); });
  RegisterAnimationEvent("DestroyThisObject", [this] { DestroyThisObject(); });
  RegisterAnimationEvent("ReleaseThisObject", [this] { ReleaseThisObject(); });
  RegisterAnimationEvent("HideThisObject", [this] { HideThisObject(); });
  RegisterAnimationEvent("DisableParent", [this] { DisableParent(); });
  RegisterAnimationEvent("ShowTargetObject", [this] { ShowTargetObject(); });
  RegisterAnimationEvent("ShowSelectedObject", [this] { ShowSelectedObject(); });
  RegisterAnimationEvent("HideSelectedObject", [this] { HideSelectedObject(); });
  RegisterAnimationEvent("CallMoveObjectiveAnimation", [this](const Event& e) { CallMoveObjectiveAnimation(e); });
  RegisterAnimationEvent("AddToJokers", [this](const Event& e) { AddToJokers(e.intParameter); });
  RegisterAnimationEvent("AddToClowns", [this](const Event& e) { AddToClowns(e.intParameter); });
  RegisterAnimationEvent("AddToPolices", [this](const Event& e) { AddToPolices(e.intParameter); });
  RegisterAnimationEvent("AddToTowTrucks", [this](const Event& e) { AddToTowTrucks(e.intParameter); });
  RegisterAnimationEvent("AddToMoves", [this](const Event& e) { AddToMoves(e.intParameter); });
  RegisterAnimationEvent("AddToScores", [this](const Event& e) { AddToScores(e.intParameter); });
  RegisterAnimationEvent("AddGarageCurrency", [this](const Event& e) { AddGarageCurrency(e.intParameter); });
  RegisterAnimationEvent("AddGarageCurrencyOnWin", [this] { AddGarageCurrencyOnWin(); });
  RegisterAnimationEvent("AddGoldReserverCoinOnWin", [this] { AddGoldReserverCoinOnWin(); });
  RegisterAnimationEvent("StartCameraScorll", [this] { StartCameraScorll(); });
  RegisterAnimationEvent("carToScoreEvent", [this] { carToScoreEvent(); });
  RegisterAnimationEvent("PlaySoundGroup", [this](const Event& e) { PlaySoundGroup(e.stringParameter); });
  RegisterAnimationEvent("StopSoundGroup", [this](const Event& e) { StopSoundGroup(e.stringParameter); });
  RegisterAnimationEvent("PlaySound", [this](const Event& e) { PlaySound(e.stringParameter); });
  RegisterAnimationEvent("ShowIntroDialogue", [this] { ShowIntroDialogue(); });
  RegisterAnimationEvent("LoadNewStage", [this] { LoadNewStage(); });
  RegisterAnimationEvent("SendAttributionEvent", [this](const Event& e) { SendAttributionEvent(e.stringParameter); });
  RegisterAnimationEvent("openCampaignMap", [this] { openCampaignMap(); });
  RegisterAnimationEvent("OpenWinStreakBarInWinPanel", [this] { OpenWinStreakBarInWinPanel(); });
}

void AnimationFunctions::PlayAnimationOnAnotherAnimator(const std::string& state) {
  if (engine::Animator* other = animator.Get()) other->Play(state);
}

void AnimationFunctions::SetTrigerOnAnotherAnimator(const std::string& trigger) {
  if (engine::Animator* other = animator.Get()) other->SetTrigger(trigger);
}

// Reads from one animator and writes to the other: if this one holds 3, the other gets 2. This
// animator's own value stays 3, so a second event writes 2 again unless something changes it in
// between.
void AnimationFunctions::ReduceFloat(const std::string& parameter) {
  engine::Animator* own = thisAnimator.Get();
  engine::Animator* other = animator.Get();
  if (own == nullptr || other == nullptr) return;
  other->SetFloat(parameter, own->GetFloat(parameter) - 1.0f);
}

// Counterpart of ButtonFunctions::AddToVfx; the id has to equal the one the effect was started
// with, or its entry stays in the list.
void AnimationFunctions::RemoveFromVFX(const std::string& id) {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(id);
}

void AnimationFunctions::DestroyThisObject() { engine().Destroy(&gameObject()); }

// Goes through the asset system rather than engine().Destroy, so it suits objects that were
// instantiated through that system.
void AnimationFunctions::ReleaseThisObject() { engine().assets().ReleaseInstance(&gameObject()); }

void AnimationFunctions::HideThisObject() { gameObject().SetActive(false); }

// Hides this object along with its siblings, since they all sit under the parent. An object at the
// root has no parent and is left as it is.
void AnimationFunctions::DisableParent() {
  if (engine::Object* parent = gameObject().parent()) parent->SetActive(false);
}

void AnimationFunctions::ShowTargetObject() {
  if (engine::Object* target = targetObject.Get()) target->SetActive(true);
}

// Same effect as ShowTargetObject; both names are registered, so clips may use either.
void AnimationFunctions::ShowSelectedObject() { ShowTargetObject(); }

void AnimationFunctions::HideSelectedObject() {
  if (engine::Object* target = targetObject.Get()) target->SetActive(false);
}

void AnimationFunctions::CallMoveObjectiveAnimation(const engine::AnimationEvent& event) {
  const auto objective = Ulvren::EnumFromText<Ulvren::LevelData::Objective>(event.stringParameter)
                             .value_or(Ulvren::LevelData::Objective::Ambulance);
  // The position sent is this object's own at the moment the event fires, so the event's place in
  // the clip matters if the object moves.
  EventBroker::CallMoveObjectAnimation(transform().position(), objective, event.intParameter);
}

// Shared path of the four special-car events: credit first, then redraw, so that the buttons are
// asked to show the new amount.
void AnimationFunctions::AddSpecialCars(int amount, Ulvren::SpecialCarType type) {
  EventBroker::CallAddSpecialCar(amount, type);
  // Only the redraw is guarded. If it throws, the cars already credited stay credited and the
  // clip's event ends normally with a warning in the log.
  try {
    EventBroker::CallDisplaySpecialCars();
  } catch (const std::exception& e) {
    engine::Log::Warning("the special-car buttons could not be shown again: {}", e.what());
  }
}

void AnimationFunctions::AddToJokers(int amount) { AddSpecialCars(amount, Ulvren::SpecialCarType::Joker); }
void AnimationFunctions::AddToClowns(int amount) { AddSpecialCars(amount, Ulvren::SpecialCarType::Clown); }
void AnimationFunctions::AddToPolices(int amount) { AddSpecialCars(amount, Ulvren::SpecialCarType::Police); }
void AnimationFunctions::AddToTowTrucks(int amount) { AddSpecialCars(amount, Ulvren::SpecialCarType::TowTruck); }

// Changes the count without changing the level's state, unlike AlternativeBTNs::Get5Moves. With 8
// moves left, an amount of -1 stores 7 and sends "7" to the counter.
void AnimationFunctions::AddToMoves(int amount) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  level->carLimit += amount;
  EventBroker::CallSetNextCarMoveNumber(std::to_string(level->carLimit));
}

void AnimationFunctions::AddToScores(int amount) { EventBroker::CallSetScoreValue(amount); }

void AnimationFunctions::AddGarageCurrency(int amount) { EventBroker::CallSetGarageCurrency(amount); }

// The amount comes from the level and not from the clip, so the level must have set its gain
// before this event fires.
void AnimationFunctions::AddGarageCurrencyOnWin() {
  if (LevelStateManager* level = LevelStateManager::Instance()) EventBroker::CallSetGarageCurrency(level->garageCurrencyGain);
}

void AnimationFunctions::AddGoldReserverCoinOnWin() {
  LevelStateManager* level = LevelStateManager::Instance();
  // Without a level the call is still made, with 0, whereas AddGarageCurrencyOnWin makes none.
  EventBroker::CallSetCoinToCoinReserver(level != nullptr ? level->goldReserverCoinGain : 0);
}

void AnimationFunctions::StartCameraScorll() { EventBroker::CallStartCameraScroll(); }

// Sends the same bus call as IntroAndOutroPanel::ShowCarToScoreAnimation, so a clip that fires
// both events sends it twice.
void AnimationFunctions::carToScoreEvent() { EventBroker::CallPlayCarToScoreAnimation(); }

void AnimationFunctions::PlaySoundGroup(const std::string& group) { EventBroker::CallPlaySoundGroup(group); }

void AnimationFunctions::StopSoundGroup(const std::string& name) { EventBroker::CallStopSound(name); }

void AnimationFunctions::PlaySound(const std::string& name) { EventBroker::CallPlaySound(name); }

void AnimationFunctions::ShowIntroDialogue() { EventBroker::CallOnShowIntroDialogue(); }

// The load is put off by a frame so that it does not run inside the animation event that asked for
// it. The garage is looked up after the wait, so the one used is the one present then. The lambda
// captures nothing, so the routine's body does not depend on this object.
void AnimationFunctions::LoadNewStage() {
  StartRoutine([]() -> engine::Routine {
    co_await engine::NextFrame();
    if (GarageManager* garage = GarageManager::Instance()) garage->LoadStage();
    else engine::Log::Warning("LoadNewStage: there is no garage story in this scene");
  });
}

// The key is passed on unchanged; with no analytics manager in place the event is dropped, not
// queued.
void AnimationFunctions::SendAttributionEvent(const std::string& key) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) analytics->TrackEvent(key);
}

void AnimationFunctions::openCampaignMap() { EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, {}, true); }

void AnimationFunctions::OpenWinStreakBarInWinPanel() { EventBroker::CallOnOpenWinStreakBarInWinPanel(); }
