// The game's program: creates the engine, runs the first scene if one is registered, and exits.

#include "engine/Engine.h"
#include "engine/Log.h"

#include <memory>

int main() {
  engine::Log::AddSink(std::make_shared<engine::ConsoleSink>());
  engine::Engine eng;
  eng.time().targetFrameRate = 60;
  if (eng.HasScene("Loading")) {
    eng.LoadScene("Loading");
    eng.StepFrames(60);
  }
  engine::Log::Info("zurazor: engine started and stopped cleanly");
  return 0;
}
