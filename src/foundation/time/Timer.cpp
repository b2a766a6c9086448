/*
 * The tick, stop and end shared by the countdowns; End sets the flags before the handlers run, so
 * a handler may call StartTimer again.
 */
#include "foundation/time/Timer.h"

#include "engine/core/Engine.h"

void Timer::UpdateTimer() {
  if (!engine::Engine::Exists()) return;
  UpdateTimer(engine::Engine::Get().time().deltaTime);
}

void Timer::StopTimer() {
  _timer = 0;
  _timerActive = false;
  _timerFinished = false;
}

void Timer::End() {
  _timerActive = false;
  _timerFinished = true;
  TimerFinished();
}
