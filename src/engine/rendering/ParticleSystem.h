#pragma once
// A particle effect stand-in: it counts particles instead of drawing them. Code sets the start
// colour (one colour, or a gradient sampled over the effect's duration), the colour over each
// particle's life and the emission rate (wrecked-car smoke changes colour and rate as it clears).
//
// Playing: particles are emitted at emissionRate per second of scaled time and live
// startLifetime seconds. A non-looping effect stops emitting after `duration` and stops playing
// once its last particle is gone, then runs its stop action. Play-on-awake effects start
// whenever their object is enabled; disabling clears them. Stop() ends emission (particles
// already out live on); Stop(true) also removes them. Simulated in LateUpdate.

#include "engine/time/Gradient.h"
#include "engine/rendering/Renderer.h"

#include <vector>

namespace engine {

enum class ParticleStopAction { None, Disable, Destroy };

class ParticleSystem : public Renderer {
 public:
  // ---- main settings
  float duration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  float startLifetime() const { return startLifetime_; }
  void SetStartLifetime(float seconds) { startLifetime_ = seconds; }
  float startSize() const { return startSize_; }
  void SetStartSize(float size) { startSize_ = size; }
  int maxParticles() const { return maxParticles_; }
  void SetMaxParticles(int count) { maxParticles_ = count; }
  ParticleStopAction stopAction() const { return stopAction_; }
  void SetStopAction(ParticleStopAction action) { stopAction_ = action; }

  // Start colour: one colour, or a gradient (a new particle takes its value at the effect's
  // elapsed part of its duration).
  void SetStartColor(Color color);
  void SetStartColor(Gradient gradient);
  bool startColorIsGradient() const { return startIsGradient_; }
  Color startColor() const { return startColor_; }
  const Gradient& startGradient() const { return startGradient_; }
  // The start colour a particle emitted now would take.
  Color CurrentStartColor() const;

  // Colour over each particle's life (multiplies the start colour).
  void SetColorOverLifetime(Gradient gradient) { colorOverLifetime_ = std::move(gradient); lifetimeColor_ = true; }
  void DisableColorOverLifetime() { lifetimeColor_ = false; }
  bool colorOverLifetimeEnabled() const { return lifetimeColor_; }
  const Gradient& colorOverLifetime() const { return colorOverLifetime_; }

  // ---- emission
  float emissionRate() const { return emissionRate_; }
  void SetEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
  bool emissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool enabled) { emissionEnabled_ = enabled; }

  // ---- control
  void Play();
  void Stop(bool clear = false);
  void Pause();
  void Clear() { particles_.clear(); }
  // Emits `count` particles at once (playing or not).
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  bool isEmitting() const;
  // Playing, or particles still out.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle of the effect.
  float time() const { return time_; }
  // Colours of the live particles now, oldest first.
  std::vector<Color> ParticleColors() const;

  std::string Describe() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Particle {
    float age;
    Color start;
  };
  void Spawn(int count);
  void Simulate(float dt);

  float duration_ = 5;
  bool loop_ = true;
  bool playOnAwake_ = true;
  float startLifetime_ = 5;
  float startSize_ = 1;
  int maxParticles_ = 1000;
  ParticleStopAction stopAction_ = ParticleStopAction::None;
  bool startIsGradient_ = false;
  Color startColor_ = Color::white();
  Gradient startGradient_;
  bool lifetimeColor_ = false;
  Gradient colorOverLifetime_;
  float emissionRate_ = 10;
  bool emissionEnabled_ = true;

  bool playing_ = false;
  bool paused_ = false;
  bool stopActionPending_ = false;
  float time_ = 0;
  double emitCarry_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace engine
