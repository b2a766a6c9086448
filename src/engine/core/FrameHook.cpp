/*
 * Ties an engine hook to this object's lifetime: the constructor records the engine's address,
 * serial and hook id, and Detach() removes the hook only while attached() finds both address and
 * serial unchanged.
 */
#include "engine/core/FrameHook.h"

#include <utility>

namespace engine {

FrameHook::FrameHook(FramePhase phase, std::function<void()> call) {
  if (!Engine::Exists()) return;
  engine_ = &Engine::Get();
  serial_ = engine_->serial();
  id_ = engine_->AddHook(phase, std::move(call));
}

FrameHook::~FrameHook() { Detach(); }

bool FrameHook::attached() const {
  return engine_ != nullptr && Engine::Exists() && &Engine::Get() == engine_ && engine_->serial() == serial_;
}

void FrameHook::Detach() {
  if (attached()) engine_->RemoveHook(id_);
  engine_ = nullptr;
  serial_ = 0;
  id_ = 0;
}

}  // namespace engine
