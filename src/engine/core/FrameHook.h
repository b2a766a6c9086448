#pragma once
// A frame hook that belongs to a service: registered on the live engine when the service is made,
// removed again when the service goes. Services that must do work every frame (finished network
// transfers, notifications whose time has come) hold one, so nobody has to remember to poll them.
//
// Without a live engine nothing is registered and the owner polls by hand. When the engine goes
// first, the hook went with it and nothing is removed later.

#include "engine/core/Engine.h"

#include <functional>

namespace engine {

class FrameHook {
 public:
  FrameHook() = default;
  // Registers `call` in `phase` on the live engine, when there is one.
  FrameHook(FramePhase phase, std::function<void()> call);
  ~FrameHook();
  FrameHook(const FrameHook&) = delete;
  FrameHook& operator=(const FrameHook&) = delete;

  // True while the hook is registered on the engine that is live now.
  bool attached() const;
  // Removes the hook now (harmless when it is not attached).
  void Detach();

 private:
  Engine* engine_ = nullptr;
  unsigned long serial_ = 0;  // which engine: a later one may be built at the same address
  int id_ = 0;
};

}  // namespace engine
