#pragma once
// What a cell's obstacle slot holds: a component that blocks the cell and can be lifted above the
// tutorial's dark panel and put back.

class IObstacle {
 public:
  virtual ~IObstacle() = default;
  virtual void SetLayerToTutorial() = 0;
  virtual void SetLayerToNormal() = 0;
};
