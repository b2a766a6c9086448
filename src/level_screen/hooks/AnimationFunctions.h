#pragma once
// Operations that animation clips of both scenes call through their events: they drive another
// animator, show and hide objects, end the level's effects, credit moves, score, wrenches and
// special cars, play sounds and start the steps the clips time (the moves-left conversion, the
// campaign map's scroll, the garage story's intro and stage).
//
// Every operation takes at most one argument: the event's string or int, or the event itself.

#include "foundation/data/SharedEnums.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"

#include <string>

class AnimationFunctions : public engine::AnimationEventReceiver {
 public:
  // ---- set with the object
  engine::Handle<engine::Animator> thisAnimator;  // the clip's own animator
  engine::Handle<engine::Animator> animator;      // another animator to drive
  engine::ObjectHandle targetObject;              // an object to show or hide

  void PlayAnimationOnAnotherAnimator(const std::string& state);
  void SetTrigerOnAnotherAnimator(const std::string& trigger);
  // The other animator's float parameter becomes this animator's value of it, less 1.
  void ReduceFloat(const std::string& parameter);
  // Removes one entry equal to `id` from the level's running effects.
  void RemoveFromVFX(const std::string& id);
  void DestroyThisObject();
  void ReleaseThisObject();
  void HideThisObject();
  void DisableParent();
  void ShowTargetObject();
  void ShowSelectedObject();
  void HideSelectedObject();
  // The event's string names the objective (Ambulance when it names none) and its int the scale.
  void CallMoveObjectiveAnimation(const engine::AnimationEvent& event);
  void AddToJokers(int amount);
  void AddToClowns(int amount);
  void AddToPolices(int amount);
  void AddToTowTrucks(int amount);
  // Moves left += amount (it may be negative); the counter shows the new number.
  void AddToMoves(int amount);
  void AddToScores(int amount);
  void AddGarageCurrency(int amount);
  void AddGarageCurrencyOnWin();
  void AddGoldReserverCoinOnWin();
  void StartCameraScorll();
  void carToScoreEvent();
  void PlaySoundGroup(const std::string& group);
  void StopSoundGroup(const std::string& name);
  void PlaySound(const std::string& name);
  void ShowIntroDialogue();
  void LoadNewStage();
  void SendAttributionEvent(const std::string& key);
  void openCampaignMap();
  void OpenWinStreakBarInWinPanel();

 protected:
  void Awake() override;

 private:
  void AddSpecialCars(int amount, Ulvren::SpecialCarType type);
};
