/*
 * Plays tweens and callbacks placed on a shared timeline, itself driven as one tween. Inserting
 * fills entries_ and stretches length_, Begin sorts the entries by time, and Render turns eased
 * progress into a timeline position and visits them in the direction of travel. shown_ remembers
 * the previous position, which decides both that direction and which callbacks were passed.
 * Entries can change only before the clock has moved, and parts belong to the sequence from then
 * on: they are rewound and die with it.
 */
#include "engine/time/TweenSequence.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

TweenSequence::TweenSequence() : Tween(0.0f, "Sequence") {}

bool TweenSequence::Editable() const {
  if (!alive()) return false;
  // The elapsed test also closes the sequence to changes while it is still waiting out its delay.
  if (started() || elapsed() > 0 || nested()) {
    Log::Warning("{} can't be changed once it has started or joined another sequence", where());
    return false;
  }
  return true;
}

bool TweenSequence::Insert(double at, const std::shared_ptr<Tween>& tween) {
  if (!Editable()) return false;
  if (!tween || !tween->alive()) {
    Log::Warning("{}: a tween that has ended can't be added", where());
    return false;
  }
  if (tween->nested() || tween->started() || tween->elapsed() > 0) {
    Log::Warning("{}: '{}' is already playing or in a sequence and can't be added", where(), tween->where());
    return false;
  }
  // Starts at this sequence itself, then climbs through its parents. Entries own their tweens, so
  // a sequence inside itself would keep itself alive.
  for (std::shared_ptr<Tween> p = shared_from_this(); p; p = p->parent()) {
    if (p == tween) {
      Log::Warning("{}: a sequence can't contain itself", where());
      return false;
    }
  }
  // An endless part has infinite length, which would make the whole timeline infinite.
  if (tween->loops() < 0) {
    Log::Warning("{}: '{}' loops forever, which a sequence can't hold: it plays once", where(), tween->where());
    tween->SetLoops(1, tween->loopType());
  }
  at = std::isfinite(at) ? std::max(0.0, at) : 0.0;
  tween->AttachTo(shared_from_this());
  entries_.push_back(Entry{at, tween, nullptr});
  lastInsertAt_ = at;
  // Only a part reaching past the end lengthens the timeline. With length 1, a 0.3 s part at 0.5
  // leaves it at 1, and one at 0.8 makes it 1.1.
  length_ = std::max(length_, at + tween->totalLength());
  SetDuration(static_cast<float>(length_));
  return true;
}

bool TweenSequence::InsertCallback(double at, std::function<void()> callback) {
  if (!Editable() || !callback) return false;
  at = std::isfinite(at) ? std::max(0.0, at) : 0.0;
  // lastInsertAt_ is left alone, so it still holds the start of the last tween added.
  entries_.push_back(Entry{at, nullptr, std::move(callback)});
  length_ = std::max(length_, at);
  SetDuration(static_cast<float>(length_));
  return true;
}

bool TweenSequence::AppendInterval(float seconds) {
  if (!Editable()) return false;
  if (std::isfinite(seconds) && seconds > 0) length_ += seconds;
  SetDuration(static_cast<float>(length_));
  return true;
}

void TweenSequence::Begin() {
  // Render relies on this order. The stable sort keeps entries with equal times in the order they
  // were added.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
}

// Brings one entry from timeline position `last` to `s`, both in seconds. Returns false only when
// the sequence itself has died, which tells Render to stop; a dead part just gets skipped.
bool TweenSequence::Visit(Entry& e, double s, double last, bool forward) {
  constexpr double eps = kTweenTimeEpsilon;
  if (e.callback) {
    // The tolerance sits on both edges, so consecutive frames share a boundary and a callback runs
    // once per pass. One at 0.5 runs when moving from 0.48 to 0.52, and not on the next frame,
    // when last is 0.52.
    const bool passed = forward ? (e.at <= s + eps && e.at > last + eps) : (e.at >= s - eps && e.at < last - eps);
    if (passed) {
      auto call = e.callback;
      call();
    }
    return alive();
  }
  Tween& part = *e.tween;
  if (!part.alive()) return true;
  if (part.TargetGone()) {
    part.MarkDead();
    return true;
  }
  double local = s - e.at;
  if (local < -eps) {
    // Not reached yet, or gone back past its start: shown at its start if it ever played.
    if (!part.started() || part.elapsed() == 0) return true;
    local = 0;
  }
  // A part already passed is held at its end: one placed at 1 with length 0.5 gets 0.5 when s is
  // 2, so a long frame can't skip its finish.
  local = std::clamp(local, 0.0, part.totalLength());
  // Skips a part already shown at this time, but lets it through when its clock is at full length
  // and its end hasn't been shown yet.
  if (part.started() && local == part.elapsed() && (part.atEnd() || local < part.totalLength())) return true;
  // A failing part dies alone and the rest play on, whereas an exception from a sequence callback
  // above leaves Visit.
  if (!Engine::Guard(part.where(), [&] { part.Goto(local); })) part.MarkDead();
  return alive();
}

void TweenSequence::Render(double eased, long long /*loopOffset*/, bool restarted) {
  // Must come before shown_ is read below, since rewinding resets it.
  if (restarted) RewindParts();
  // Overshooting eases are held at the ends of the timeline.
  const double s = std::clamp(eased, 0.0, 1.0) * length_;
  const double last = shown_;
  const bool forward = s >= last;
  shown_ = s;
  if (forward) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!Visit(entries_[i], s, last, true)) return;
  } else {
    // Going back visits the latest entries first, so where parts share a value the earliest one is
    // applied last.
    for (size_t i = entries_.size(); i-- > 0;)
      if (!Visit(entries_[i], s, last, false)) return;
  }
}

void TweenSequence::RewindParts() {
  // Latest first, so that the earliest part's start wins where parts share a value. A part whose
  // target has gone (in a nested sequence too) stops here, like it does when it is played.
  for (size_t i = entries_.size(); i-- > 0;) {
    auto& t = entries_[i].tween;
    if (!t || !t->alive() || !t->started()) continue;
    if (t->TargetGone()) {
      t->MarkDead();
      continue;
    }
    if (!Engine::Guard(t->where(), [&] { t->Rewind(); })) t->MarkDead();
  }
  // Lies before every entry, so the next Render counts as forward and a callback at time 0 is
  // passed again.
  shown_ = -1;
}

void TweenSequence::Rewind() {
  if (!started()) return;
  ResetClock();
  RewindParts();
}

void TweenSequence::OnDead() {
  // Attached parts are skipped by the manager, so nothing else would drive them once the sequence
  // is dead.
  for (auto& e : entries_)
    if (e.tween) e.tween->MarkDead();
}

int TweenSequence::KillPartsOf(const Object& object, bool complete) {
  int killed = 0;
  for (auto& e : entries_) {
    if (!e.tween || !e.tween->alive()) continue;
    // A part bound to the object counts as one kill, even if it is a sequence; otherwise the
    // search goes on among its own parts.
    if (e.tween->BoundTo(object)) {
      e.tween->Kill(complete);
      ++killed;
    } else {
      killed += e.tween->KillPartsOf(object, complete);
    }
  }
  return killed;
}

bool TweenSequence::HasPartOf(const Object& object) const {
  for (auto& e : entries_)
    if (e.tween && e.tween->alive() && (e.tween->BoundTo(object) || e.tween->HasPartOf(object))) return true;
  return false;
}

}  // namespace engine
