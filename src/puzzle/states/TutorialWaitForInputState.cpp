#include "puzzle/states/TutorialWaitForInputState.h"

#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"

#include "foundation/events/EventBroker.h"

void TutorialWaitForInputState::StateEnter(LevelStateManager& manager) {
  WaitForInputState::StateEnter(manager);
  // The turn start may have finished the level or left for a garage reward.
  if (manager.currentState == this) EventBroker::CallApplyTutorialSettings();
}

void TutorialWaitForInputState::StateUpdate(LevelStateManager& manager) { WaitForInputState::StateUpdate(manager); }

void TutorialWaitForInputState::StateExit(LevelStateManager& manager) { WaitForInputState::StateExit(manager); }

bool TutorialWaitForInputState::CheckIfCanUseAllStartPoints(const LevelStateManager& manager) {
  // The arrow flags from the rainbow-car button up name the special-car buttons.
  constexpr int kFirstSpecialCarButton = static_cast<int>(TutorialSettings::ArrowPointerAt::RainbowCarButton);
  for (const TutorialSettings& step : manager.tutorialSettings) {
    if (step.useAtMoveNumbers != manager.numberOftoturialMovesDone) continue;
    if (step.handPointerAt != TutorialSettings::HandPointerAt::none || step.ShowButtonOnDialogueBox ||
        static_cast<int>(step.arrowPointerAt) >= kFirstSpecialCarButton)
      return false;
  }
  return true;
}

void TutorialWaitForInputState::GetInput(LevelStateManager& manager) {
  Pointer pointer;
  if (!ReadBoardPointer(manager, pointer)) return;
  if (pointer.pressed) {
    engine::Handle<StartPoint> start;
    const bool usable = TryGetStartPoint(pointer.cell, start) && (CheckIfCanUseAllStartPoints(manager) || start->useForTutorial);
    Press(manager, pointer.cell, usable);
  }
  if (pointer.held) Hold(pointer.cell);
  if (!pointer.released) return;
  if (engine::Handle<StartPoint> start = ReleasedOn(manager, pointer.cell); start.IsValid()) {
    if (CheckIfCanUseAllStartPoints(manager)) {
      // The step is reset only for the tap that brings a car; a tap while a car is on its way
      // must not move the tutorial on by a step.
      if (start->CallForCarInstantiationParticle()) EventBroker::CallResetTutorialSettings();
    } else {
      start->CallForCarInstantiationParticleOnTutorial();
    }
    manager.timesInWaitForInputEnter = 0;
  }
  ResetStartPoint();
}
