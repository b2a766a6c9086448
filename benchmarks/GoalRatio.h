#pragma once
// Each figure is printed beside its goal as "x_goal": the measured time over the goal, so that a
// figure below 1 meets it. The clock runs from construction to Report, over the timed iterations
// (a benchmark that pauses its timing adds only the timed parts with Add).

#include <benchmark/benchmark.h>

#include <chrono>

class GoalRatio {
 public:
  explicit GoalRatio(double goalSeconds) : goal_(goalSeconds), began_(Clock::now()) {}

  // For a benchmark that pauses: count only what Start/Stop enclose.
  void Start() { began_ = Clock::now(); }
  void Stop() { timed_ += std::chrono::duration<double>(Clock::now() - began_).count(); }

  void Report(benchmark::State& state, bool paused = false) {
    const double seconds = paused ? timed_ : std::chrono::duration<double>(Clock::now() - began_).count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["x_goal"] = iterations > 0 ? seconds / iterations / goal_ : 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  double goal_;
  Clock::time_point began_;
  double timed_ = 0;
};
