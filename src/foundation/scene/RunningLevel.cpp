/*
 * Forwards each question or change about the level in play to one process-wide set of hooks. It
 * asks the exists hook first and then tests that the particular hook is filled, so a partly filled
 * set never calls an empty std::function, which would throw.
 */
#include "foundation/scene/RunningLevel.h"

#include <utility>

RunningLevel::Hooks& RunningLevel::Current() {
  // Built on first use, so even a call made during static initialisation finds a constructed,
  // empty set.
  static Hooks hooks;
  return hooks;
}

void RunningLevel::Install(Hooks hooks) { Current() = std::move(hooks); }

bool RunningLevel::Exists() {
  const Hooks& h = Current();
  return h.exists && h.exists();
}

bool RunningLevel::IsTutorial() { return Exists() && Current().isTutorial && Current().isTutorial(); }

void RunningLevel::AddToPauseList(int id) {
  if (Exists() && Current().addToPauseList) Current().addToPauseList(id);
}

void RunningLevel::RemoveFromPauseList(int id) {
  if (Exists() && Current().removeFromPauseList) Current().removeFromPauseList(id);
}

bool RunningLevel::FirstMoveDone() { return Exists() && Current().firstMoveDone && Current().firstMoveDone(); }

void RunningLevel::SetFirstMoveDone(bool done) {
  if (Exists() && Current().setFirstMoveDone) Current().setFirstMoveDone(done);
}

void RunningLevel::SetAddedMoves(int moves) {
  if (Exists() && Current().setAddedMoves) Current().setAddedMoves(moves);
}
