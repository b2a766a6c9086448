#pragma once
// Picks the render resolution for the device once. On the first run it measures the frame rate
// for a few seconds behind a notice panel, chooses a resolution scale of 0.5 (below 30 frames per
// second), 0.7 (below 45) or 0.8 from it, applies it and saves it under "Quality". On later runs
// it applies the saved scale once per process and removes itself.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"

class Benchmark : public engine::Component {
 public:
  static constexpr const char* qualityKey = "Quality";

  // Countdown to the next frame-rate sample, and the sampling period, in seconds.
  float timer = 0;
  float refresh = 4;
  // The last sampled frame rate (whole frames per second).
  float avreg = 0;
  // The resolution scale in use.
  float res = 0;
  // The notice shown while measuring.
  engine::ObjectHandle OptimizePanel;

  // The scale for a measured frame rate.
  static double ScaleFor(float framesPerSecond);
  // Applies the scale for the last sample to the current resolution and saves it.
  void dochange();

 protected:
  void Start() override;

 private:
  engine::Routine Fps();
  void DestroyPanel();
};
