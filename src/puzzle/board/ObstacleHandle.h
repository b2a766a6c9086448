#pragma once
// A handle to the obstacle standing in a cell: the component that implements IObstacle. Like
// every handle it reads as absent once the obstacle's component or object is destroyed.

#include "puzzle/obstacles/IObstacle.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <cstddef>
#include <type_traits>

class ObstacleHandle {
 public:
  template <class T>
  static constexpr bool IsObstacle = std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IObstacle, T>;

  ObstacleHandle() = default;
  ObstacleHandle(std::nullptr_t) {}  // NOLINT: an empty slot from nullptr
  template <class T>
    requires IsObstacle<T>
  ObstacleHandle(const engine::Handle<T>& obstacle)  // NOLINT: any obstacle's handle
      : component_(obstacle), obstacle_(obstacle.Get()) {}
  template <class T>
    requires IsObstacle<T>
  explicit ObstacleHandle(T& obstacle) : component_(engine::MakeHandle(&obstacle)), obstacle_(&obstacle) {}

  // The obstacle, or nullptr when it is gone.
  IObstacle* Get() const { return component_.IsValid() ? obstacle_ : nullptr; }
  bool IsValid() const { return component_.IsValid() && obstacle_ != nullptr; }
  explicit operator bool() const { return IsValid(); }
  IObstacle* operator->() const {
    IObstacle* obstacle = Get();
    if (!obstacle) throw engine::MissingReferenceError("the obstacle behind this handle has been destroyed");
    return obstacle;
  }

  // The obstacle's component, for asking what kind of obstacle it is.
  const engine::Handle<engine::Component>& component() const { return component_; }
  template <class U>
  engine::Handle<U> As() const {
    return component_.As<U>();
  }

  int instanceId() const { return component_.instanceId(); }
  bool empty() const { return component_.empty(); }
  void Reset() {
    component_.Reset();
    obstacle_ = nullptr;
  }

  friend bool operator==(const ObstacleHandle& a, const ObstacleHandle& b) { return a.component_ == b.component_; }
  friend bool operator==(const ObstacleHandle& a, std::nullptr_t) { return !a.IsValid(); }

 private:
  engine::Handle<engine::Component> component_;
  IObstacle* obstacle_ = nullptr;  // the same object seen as an obstacle, read only while component_ is valid
};
