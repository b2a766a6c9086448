/*
 * Simulates an effect as a list of ages and start colours, advanced once per LateUpdate. Play
 * starts the clock, Simulate ages, removes and emits particles, and the stop action fires when the
 * effect is neither playing nor has particles left. Lifetime is read from the current setting, not
 * stored per particle, so changing it affects particles already out.
 */
#include "engine/rendering/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneDump.h"

#include <cmath>
#include <fmt/format.h>

namespace engine {

void ParticleSystem::SetStartColor(Color color) {
  startColor_ = color;
  startIsGradient_ = false;
}

void ParticleSystem::SetStartColor(Gradient gradient) {
  startGradient_ = std::move(gradient);
  startIsGradient_ = true;
}

Color ParticleSystem::CurrentStartColor() const {
  if (!startIsGradient_) return startColor_;
  return startGradient_.Evaluate(duration_ > 0 ? time_ / duration_ : 0.0f);
}

void ParticleSystem::Play() {
  // Only a stopped effect restarts its clock; on a paused one, Play resumes where it was.
  if (!playing_) {
    time_ = 0;
    emitCarry_ = 0;
  }
  playing_ = true;
  paused_ = false;
  stopActionPending_ = true;
}

// The pending stop action is left set, so it still runs in a later Simulate once the remaining
// particles have gone.
void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  paused_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
  if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Emit(int count) { Spawn(count); }

bool ParticleSystem::isEmitting() const {
  return playing_ && !paused_ && emissionEnabled_ && (loop_ || time_ < duration_);
}

std::vector<Color> ParticleSystem::ParticleColors() const {
  std::vector<Color> out;
  out.reserve(particles_.size());
  for (auto& p : particles_) {
    Color c = p.start;
    if (lifetimeColor_) {
      // Age is turned into a 0 to 1 position: 1 second into a 4-second life samples the gradient
      // at 0.25.
      Color k = colorOverLifetime_.Evaluate(startLifetime_ > 0 ? p.age / startLifetime_ : 1.0f);
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    out.push_back(c);
  }
  return out;
}

void ParticleSystem::OnEnable() {
  // Plays whenever its object comes alive, as effects made from templates do.
  if (playOnAwake_) Play();
}

void ParticleSystem::OnDisable() {
  // A hidden effect loses its particles and starts afresh when shown again.
  playing_ = false;
  paused_ = false;
  // Hiding the object cancels the stop action, so it cannot fire later for a run that was cut
  // short.
  stopActionPending_ = false;
  particles_.clear();
}

// One call's particles share a single start colour, and those over the maximum are dropped, not
// queued.
void ParticleSystem::Spawn(int count) {
  Color start = CurrentStartColor();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles_; ++i) particles_.push_back({0, start});
}

void ParticleSystem::LateUpdate() { Simulate(engine().time().deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  for (auto& p : particles_) p.age += dt;
  // Expired particles go before emission, which frees room under the maximum and lets new
  // particles begin at age 0 rather than already aged by this step.
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= startLifetime_; });

  if (playing_) {
    float emitTime = dt;
    // Emission covers only the part of the step within the duration: at 4.9 of 5 seconds, a step
    // of 0.25 emits for about 0.1.
    if (!loop_) emitTime = std::max(0.0f, std::min(dt, duration_ - time_));
    if (emissionEnabled_ && emitTime > 0) {
      // The fraction of a particle is carried between steps, so low rates still emit at short
      // frame times. At rate 10 and 0.016 seconds, each step adds 0.16; the seventh reaches 1.12,
      // emits one and keeps 0.12.
      emitCarry_ += static_cast<double>(emissionRate_) * emitTime;
      int n = static_cast<int>(std::floor(emitCarry_ + 1e-4));  // frame times that add up a hair short still count
      emitCarry_ -= n;
      Spawn(n);
    }
    time_ += dt;
    if (loop_ && duration_ > 0) {
      time_ = std::fmod(time_, duration_);
    } else if (!loop_ && time_ >= duration_) {
      time_ = duration_;
      // The effect counts as playing until its last particle dies, although emission has already
      // ended.
      if (particles_.empty()) playing_ = false;
    }
  }
  if (stopActionPending_ && !IsAlive()) {
    // Cleared before acting, so the action runs at most once per Play.
    stopActionPending_ = false;
    switch (stopAction_) {
      case ParticleStopAction::None: break;
      case ParticleStopAction::Disable: gameObject().SetActive(false); break;
      case ParticleStopAction::Destroy: engine().Destroy(&gameObject()); break;
    }
  }
}

std::string ParticleSystem::Describe() const {
  std::string colour = startIsGradient_ ? "gradient " + FormatColor(startGradient_.Evaluate(0)) + ".." +
                                              FormatColor(startGradient_.Evaluate(1))
                                        : FormatColor(startColor_);
  return fmt::format("particles={} {} rate={:g} start={} {}", particles_.size(),
                     playing_ ? (paused_ ? "paused" : "playing") : "stopped", emissionRate_, colour, DescribeSorting());
}

}  // namespace engine
