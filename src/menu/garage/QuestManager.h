#pragma once
// The customer's car of a car stage: its quests (one per part it changes), its animator and
// whether it has an intro clip ("Inter" trigger, ending in the event that shows the stage's
// intro) and an exit clip ("Exit", ending in the event that loads the next stage). Once its
// builder has filled it, OnCreated registers it with the garage story and hands its quests over;
// while it lives it re-applies the parts saved for its stage when the story asks.

#include "menu/garage/GarageRecords.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"

#include <memory>
#include <vector>

class QuestManager : public engine::AnimationEventReceiver {
 public:
  bool hasInterAnimation = false;
  bool hasExitAnimation = false;
  engine::Handle<engine::Animator> carAnimator;
  std::vector<std::shared_ptr<CarQuest>> quests;

  // Registers the car as GarageManager::car, hands its quests over and starts listening for
  // saved settings.
  void OnCreated();
  // The clip event at the end of a quest's clip.
  void SetQuestData();
  void DoQuest();
  // Puts the saved sprites on the parts and shows each part unless its quest removed it.
  void SetLoadedSettings(const CarQuestSave& savedData);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
