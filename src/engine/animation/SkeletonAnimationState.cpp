/*
 * Runs the tracks of a skeleton: Update moves each current entry on through Play, which delivers
 * events and completions, then hands the track to the queued entry whose start was reached.
 * Listeners may call back into this state, so entries are held by shared reference, and Play and
 * Update ask StillCurrent before they go on. An entry that is replaced or cleared goes through
 * End, while one still waiting in the queue goes through DropQueue; both mark it ended and clear
 * its listeners.
 */
#include "engine/animation/SkeletonAnimationState.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kReachEpsilon = 1e-6;   // as for animator clips: times are reached within this
constexpr long long kMaxLoopsPerStep = 1000;
constexpr int kMaxSwitchesPerStep = 64;  // queued entries taking over within one update
}  // namespace

float TrackEntry::animationTime() const {
  double d = animation_.duration;
  if (d <= 0) return 0;
  // With a duration of 1.2 and 3.0 seconds played, a looping entry is at 0.6 and one that does not
  // loop holds at 1.2.
  if (loop_) return static_cast<float>(std::fmod(trackTime_, d));
  return static_cast<float>(std::min(trackTime_, d));
}

void TrackEntry::ClearListeners() {
  // Listeners often hold the entry itself; letting go of them breaks that cycle.
  start.Clear();
  complete.Clear();
  end.Clear();
  event.Clear();
}

SkeletonAnimationState::~SkeletonAnimationState() {
  // Breaks the listener cycles without sending any end signal.
  for (auto& t : tracks_) {
    if (t.current) t.current->ClearListeners();
    for (auto& q : t.queue) q->ClearListeners();
  }
}

void SkeletonAnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
  ClearTracks();
  data_ = std::move(data);
}

SkeletonAnimationState::Track& SkeletonAnimationState::TrackAt(int track) {
  // Growing the vector may move the tracks, so a Track reference must not be used after a listener
  // has run.
  if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
  return tracks_[static_cast<size_t>(track)];
}

TrackEntryRef SkeletonAnimationState::MakeEntry(int track, const std::string& animation, bool loop) {
  if (track < 0) {
    Log::Error("Skeleton on '{}': track {} is not a track", owner_, track);
    return nullptr;
  }
  if (!data_) {
    Log::Error("Skeleton on '{}' has no skeleton data: animation '{}' not played", owner_, animation);
    return nullptr;
  }
  const SkeletonAnimationData* a = data_->FindAnimation(animation);
  if (!a) {
    Log::Error("Skeleton on '{}': animation not found: {}", owner_, animation);
    return nullptr;
  }
  auto e = std::make_shared<TrackEntry>();
  e->track_ = track;
  // The entry owns a copy of the animation, so whoever still holds it can read it after the
  // skeleton data is replaced.
  e->animation_ = *a;
  e->loop_ = loop;
  return e;
}

void SkeletonAnimationState::Start(const TrackEntryRef& entry) {
  Engine::Guard("skeleton start listener", [&] { entry->start(*entry); });
  Engine::Guard("skeleton start listener", [&] { start(*entry); });
}

void SkeletonAnimationState::End(const TrackEntryRef& entry) {
  if (entry->ended_) return;
  // Marked before the listeners run, so a nested End on the same entry returns at once and the end
  // signal goes out a single time.
  entry->ended_ = true;
  Engine::Guard("skeleton end listener", [&] { entry->end(*entry); });
  Engine::Guard("skeleton end listener", [&] { end(*entry); });
  entry->ClearListeners();
}

void SkeletonAnimationState::DropQueue(Track& track) {
  for (auto& q : track.queue) {
    // Queued entries never started, so they get no end signal.
    q->ended_ = true;
    q->ClearListeners();
  }
  track.queue.clear();
}

TrackEntryRef SkeletonAnimationState::SetAnimation(int track, const std::string& animation, bool loop) {
  TrackEntryRef entry = MakeEntry(track, animation, loop);
  if (!entry) return nullptr;
  Track& t = TrackAt(track);
  DropQueue(t);
  TrackEntryRef old = t.current;
  // The new entry is in place before the old one's end listeners run. If one of them sets another
  // animation, that one wins: this entry is then already ended, its start signal is skipped, and
  // it is still returned.
  t.current = entry;
  if (old) End(old);
  if (StillCurrent(track, entry)) Start(entry);
  return entry;
}

TrackEntryRef SkeletonAnimationState::AddAnimation(int track, const std::string& animation, bool loop, float delay) {
  TrackEntryRef entry = MakeEntry(track, animation, loop);
  if (!entry) return nullptr;
  Track& t = TrackAt(track);
  TrackEntryRef last = !t.queue.empty() ? t.queue.back() : t.current;
  if (!last) {
    // The entry becomes current and signals its start right away; the delay only holds back its
    // time.
    entry->delay_ = std::max(0.0f, delay);
    t.current = entry;
    Start(entry);
    return entry;
  }
  if (delay > 0) {
    entry->startAfter_ = delay;
  } else {
    double d = last->duration();
    // The end of the current loop, or of the animation. With a duration of 2, a looping entry at
    // 4.5 gives 2 * (1 + 2) = 6, and a delay of -0.5 makes that 5.5. One that does not loop gives
    // 2, or its present time if it is already past that.
    double at = d <= 0 ? last->trackTime_
                       : (last->loop_ ? d * (1 + std::floor(last->trackTime_ / d)) : std::max(d, last->trackTime_));
    entry->startAfter_ = std::max(0.0, at + delay);
  }
  t.queue.push_back(entry);
  return entry;
}

TrackEntryRef SkeletonAnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].current;
}

void SkeletonAnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Track& t = tracks_[static_cast<size_t>(track)];
  DropQueue(t);
  // Emptied before End, so end listeners find the track free and may start something on it.
  TrackEntryRef old = std::move(t.current);
  t.current.reset();
  if (old) End(old);
}

void SkeletonAnimationState::ClearTracks() {
  for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

bool SkeletonAnimationState::StillCurrent(int track, const TrackEntryRef& entry) const {
  return static_cast<size_t>(track) < tracks_.size() && tracks_[static_cast<size_t>(track)].current == entry && !entry->ended_;
}

bool SkeletonAnimationState::Play(int track, const TrackEntryRef& entry, double from, double to) {
  // Returns before stepped_ is set, so a step of no length does not use up the entry's first step
  // and an event at 0 is still delivered later.
  if (to <= from) return true;
  const bool inclusive = !entry->stepped_;
  entry->stepped_ = true;
  // Set before any listener runs, so all of them read the time at the end of the step, not that of
  // their own event.
  entry->trackTime_ = to;
  auto due = [&](double at) {
    // The start of the step is left out and its end included, so an event at 0.5 fires in the step
    // from 0.4 to 0.5 and not again in the next. The first step includes its start as well.
    return (at > from + kReachEpsilon || (inclusive && at >= from - kReachEpsilon)) && at <= to + kReachEpsilon;
  };
  auto fireEvent = [&](const SkeletonEvent& e) {
    Engine::Guard("skeleton event listener", [&] { entry->event(*entry, e); });
    if (!StillCurrent(track, entry)) return false;
    Engine::Guard("skeleton event listener", [&] { event(*entry, e); });
    return StillCurrent(track, entry);
  };
  auto fireComplete = [&] {
    entry->completedOnce_ = true;
    Engine::Guard("skeleton completion listener", [&] { entry->complete(*entry); });
    if (!StillCurrent(track, entry)) return false;
    Engine::Guard("skeleton completion listener", [&] { complete(*entry); });
    return StillCurrent(track, entry);
  };

  const auto& events = entry->animation_.events;
  const double length = entry->animation_.duration;
  // Without a length there are no passes to count: the events fire on the first step, and a
  // looping entry completes on every step, any other just once.
  if (length <= 0) {
    if (inclusive)
      for (auto& e : events)
        if (!fireEvent(e)) return false;
    if (entry->loop_ || !entry->completedOnce_) return fireComplete();
    return true;
  }
  if (!entry->loop_) {
    for (auto& e : events)
      if (due(e.time) && !fireEvent(e)) return false;
    if (!entry->completedOnce_ && length <= to + kReachEpsilon) return fireComplete();
    return true;
  }
  // Range of passes the step touches. With length 1, going from 0.9 to 2.1 gives passes 0 to 2: an
  // event at 0.5 fires at 1.5, and completions come at 1 and 2. Within a pass events precede the
  // completion, so an event at the very end comes before it.
  long long k0 = static_cast<long long>(std::floor((from - kReachEpsilon) / length));
  long long k1 = static_cast<long long>(std::floor((to + kReachEpsilon) / length));
  // After a huge step only the latest passes are walked; events and completions of earlier ones
  // are dropped. The 0 guards against the pass of -1 that the epsilon gives when starting from 0.
  k0 = std::max({k0, k1 - kMaxLoopsPerStep, 0LL});
  for (long long k = k0; k <= k1; ++k) {
    double base = static_cast<double>(k) * length;
    for (auto& e : events)
      if (due(base + e.time) && !fireEvent(e)) return false;
    double passEnd = base + length;
    if (passEnd > from + kReachEpsilon && passEnd <= to + kReachEpsilon && !fireComplete()) return false;
  }
  return true;
}

void SkeletonAnimationState::Update(float seconds) {
  const double dt = static_cast<double>(std::max(0.0f, seconds)) * timeScale_;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const int track = static_cast<int>(i);
    double remaining = dt;
    // The limit stops a long chain of very short queued entries from holding up one update.
    for (int n = 0; n < kMaxSwitchesPerStep; ++n) {
      TrackEntryRef cur = tracks_[i].current;
      if (!cur) break;
      double d = remaining * cur->timeScale_;
      if (cur->delay_ > 0) {
        // The delay runs in the entry's own scaled time, so with a time scale of 0 it never
        // passes.
        if (d < cur->delay_) {
          cur->delay_ -= static_cast<float>(d);
          break;
        }
        d -= cur->delay_;
        cur->delay_ = 0;
      }
      TrackEntryRef next = tracks_[i].queue.empty() ? nullptr : tracks_[i].queue.front();
      const double from = cur->trackTime_, to = from + d;
      const bool switching = next && to + kReachEpsilon >= next->startAfter_;
      // Playing stops where the next entry starts. From 1.9 with d at 0.3 and a start at 2, this
      // entry plays to 2 and 0.2 is left over; dividing by a time scale of 2 turns that into 0.1
      // for the next entry, which applies its own scale.
      const double until = switching ? std::max(from, next->startAfter_) : to;
      if (!Play(track, cur, from, until) || !switching) break;
      // The queued entry takes over with what is left of the step.
      remaining = cur->timeScale_ > 0 ? std::max(0.0, to - until) / cur->timeScale_ : 0.0;
      tracks_[i].queue.pop_front();
      // Put in place before End, so a listener that replaces the animation acts on the new entry,
      // and the check below notices it.
      tracks_[i].current = next;
      End(cur);
      if (!StillCurrent(track, next)) break;
      Start(next);
      if (!StillCurrent(track, next) || remaining <= 0) break;
    }
  }
}

}  // namespace engine
