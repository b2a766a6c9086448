#pragma once
// One state of a level's turn loop. The manager calls the state's entry when it switches to it,
// its update once a frame while it is current and its exit when it switches away. A state keeps
// no reference to the manager: every call hands it over.

class LevelStateManager;

class BaseState {
 public:
  virtual ~BaseState() = default;

  virtual void StateEnter(LevelStateManager& levelStateManagerScript) = 0;
  virtual void StateUpdate(LevelStateManager& levelStateManagerScript) = 0;
  virtual void StateExit(LevelStateManager& levelStateManagerScript) = 0;
};
