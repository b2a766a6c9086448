#pragma once
// The engine's tweens: every live tween, driven once a frame in the tween phase (after routines
// and delayed calls, before LateUpdate). Reached through Engine::tweens(); the game makes tweens
// through Tweens (Tweens.h).
//
// A tween made during a frame joins on the next tween phase (one made in the tween phase itself,
// say in a completion callback, on the next frame's). Each tween moves by the frame's scaled time,
// or its unscaled time when it asked for real time. A tween bound to a target dies silently, with
// no completion, once the engine has destroyed that target. An exception escaping a tween's
// callback (or getter, setter, ease) is logged at error level, naming the tween's target when it
// has one, and kills that tween; the other tweens and the frame go on.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Tween;

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Takes a new tween; it starts on the next tween phase.
  void Add(std::shared_ptr<Tween> tween);

  // The tween phase, with the live engine's frame times.
  void Update();
  void Update(float scaledSeconds, float unscaledSeconds);

  // Kills every tween bound to `target` (parts of sequences too); with `complete` they first jump
  // to their end and run their completion. Returns how many were killed.
  int KillTweensOf(const Object& target, bool complete = false);
  bool IsTweening(const Object& target) const;
  int KillAll(bool complete = false);
  // Drops every tween without callbacks (engine teardown).
  void Clear();

  // Live tweens at the top level (a sequence counts once, with its parts).
  size_t activeCount() const;

 private:
  std::vector<std::shared_ptr<Tween>> Snapshot() const;

  std::vector<std::shared_ptr<Tween>> active_;
  std::vector<std::shared_ptr<Tween>> pending_;  // made since the last tween phase
  bool updating_ = false;
};

}  // namespace engine
