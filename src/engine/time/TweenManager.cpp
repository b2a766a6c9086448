/*
 * Holds the tweens in two lists and moves the active ones on once a frame. Add puts a tween in
 * pending_, and Update moves it to active_, advances it and drops the dead or nested ones at the
 * end. Callbacks may add or kill tweens at any point, so killing works on a snapshot and the
 * active list keeps its size while it is being walked.
 */
#include "engine/time/TweenManager.h"

#include "engine/core/Engine.h"
#include "engine/time/Tween.h"

#include <algorithm>

namespace engine {

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() { Clear(); }

void TweenManager::Add(std::shared_ptr<Tween> tween) {
  if (tween) pending_.push_back(std::move(tween));
}

void TweenManager::Update() {
  const Time& time = Engine::Get().time();
  Update(time.deltaTime, time.unscaledDeltaTime);
}

void TweenManager::Update(float scaledSeconds, float unscaledSeconds) {
  // A callback that calls Update again gets nothing done, so no tween moves twice in one phase and
  // active_ isn't changed under the loop.
  if (updating_) return;
  updating_ = true;
  for (auto& t : pending_)
    if (t->alive() && !t->nested()) active_.push_back(std::move(t));
  pending_.clear();

  // Tweens made from here on wait in pending_ for the next frame.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<Tween> t = active_[i];
    // Checked again because a callback earlier in this phase may have killed this tween or added
    // it to a sequence.
    if (!t->alive() || t->nested()) continue;
    if (t->TargetGone()) {
      t->MarkDead();
      continue;
    }
    const float seconds = t->unscaled() ? unscaledSeconds : scaledSeconds;
    Engine::RunningScope running(t->owner());
    if (!Engine::Guard(t->where(), [&] { t->Advance(seconds); })) t->MarkDead();
  }
  updating_ = false;
  std::erase_if(active_, [](const std::shared_ptr<Tween>& t) { return !t->alive() || t->nested(); });
}

std::vector<std::shared_ptr<Tween>> TweenManager::Snapshot() const {
  std::vector<std::shared_ptr<Tween>> all;
  all.reserve(active_.size() + pending_.size());
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->alive() && !t->nested()) all.push_back(t);
  return all;
}

int TweenManager::KillTweensOf(const Object& target, bool complete) {
  int killed = 0;
  for (auto& t : Snapshot()) {
    // An earlier Kill in this loop may have run callbacks that ended this one too; it isn't
    // counted again.
    if (!t->alive()) continue;
    if (t->BoundTo(target)) {
      t->Kill(complete);
      ++killed;
    } else {
      killed += t->KillPartsOf(target, complete);
    }
  }
  return killed;
}

bool TweenManager::IsTweening(const Object& target) const {
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->alive() && !t->nested() && (t->BoundTo(target) || t->HasPartOf(target))) return true;
  return false;
}

int TweenManager::KillAll(bool complete) {
  int killed = 0;
  for (auto& t : Snapshot()) {
    if (!t->alive()) continue;
    t->Kill(complete);
    ++killed;
  }
  return killed;
}

void TweenManager::Clear() {
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list) t->MarkDead();
  pending_.clear();
  // The running loop still indexes active_ up to its old count, so emptying it there would leave
  // those indices out of range.
  if (!updating_) active_.clear();  // else dropped when the phase ends
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->alive() && !t->nested()) ++n;
  return n;
}

}  // namespace engine
