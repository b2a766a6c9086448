#pragma once
// The tracks of a skeletal character: each track plays one animation at a time and may hold a
// queue of animations to follow.
//
// SetAnimation replaces what a track plays at once (the old entry ends; queued ones are dropped).
// AddAnimation queues an animation: with a delay above 0 it starts that many seconds after the
// start of the animation before it; with 0 or less, when that animation ends (its current loop,
// for a looping one) plus the delay. On an empty track it starts at once, after the delay.
//
// In each update, for each track: the entry's time moves on (time scales of the state and the
// entry applied; a starting delay is waited out first); events whose time was reached are
// delivered (an event at 0 on the entry's first update); each pass of the animation's end gives
// a completion (every loop of a looping one; once for one that does not loop, which then holds
// its last pose); then a queued entry whose start was reached takes over, carrying the surplus
// time. Entry listeners hear before the state's listeners. Nothing is drawn.

#include "engine/animation/SkeletonData.h"
#include "engine/core/Signal.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TrackEntry {
 public:
  int trackIndex() const { return track_; }
  const std::string& animationName() const { return animation_.name; }
  const SkeletonAnimationData& animation() const { return animation_; }
  // Seconds of one pass of the animation.
  float duration() const { return animation_.duration; }
  bool loop() const { return loop_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Seconds still to wait before the entry's time moves.
  float delay() const { return delay_; }
  // Seconds played since the entry started.
  float trackTime() const { return static_cast<float>(trackTime_); }
  // Place in the animation: the time within the current loop, or the time up to the end.
  float animationTime() const;
  // At least one pass of the animation has completed.
  bool IsComplete() const { return trackTime_ >= animation_.duration; }

  Signal<TrackEntry&> start;
  Signal<TrackEntry&> complete;
  Signal<TrackEntry&> end;  // replaced, cleared or its track emptied
  Signal<TrackEntry&, const SkeletonEvent&> event;

 private:
  friend class SkeletonAnimationState;
  void ClearListeners();

  int track_ = 0;
  SkeletonAnimationData animation_;
  bool loop_ = false;
  float timeScale_ = 1;
  float delay_ = 0;
  double startAfter_ = 0;  // queued: time of the previous entry at which this one starts
  double trackTime_ = 0;
  bool stepped_ = false;
  bool completedOnce_ = false;
  bool ended_ = false;
};

using TrackEntryRef = std::shared_ptr<TrackEntry>;

class SkeletonAnimationState {
 public:
  explicit SkeletonAnimationState(std::string owner = {}) : owner_(std::move(owner)) {}
  ~SkeletonAnimationState();
  SkeletonAnimationState(const SkeletonAnimationState&) = delete;
  SkeletonAnimationState& operator=(const SkeletonAnimationState&) = delete;

  // Names the character in log lines.
  void SetOwnerName(std::string owner) { owner_ = std::move(owner); }
  // The animations come from here; changing it empties every track.
  void SetData(std::shared_ptr<const SkeletonData> data);
  const std::shared_ptr<const SkeletonData>& data() const { return data_; }

  // nullptr (logged) for an unknown animation or a negative track.
  TrackEntryRef SetAnimation(int track, const std::string& animation, bool loop);
  TrackEntryRef AddAnimation(int track, const std::string& animation, bool loop, float delay);
  // The entry a track plays, or nullptr.
  TrackEntryRef GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  Signal<TrackEntry&> start;
  Signal<TrackEntry&> complete;
  Signal<TrackEntry&> end;
  Signal<TrackEntry&, const SkeletonEvent&> event;

  void Update(float seconds);

 private:
  struct Track {
    TrackEntryRef current;
    std::deque<TrackEntryRef> queue;
  };
  TrackEntryRef MakeEntry(int track, const std::string& animation, bool loop);
  Track& TrackAt(int track);
  void Start(const TrackEntryRef& entry);
  void End(const TrackEntryRef& entry);
  void DropQueue(Track& track);
  // Moves the entry from `from` to `to` seconds, with its events and completions; false when a
  // listener changed what the track plays.
  bool Play(int track, const TrackEntryRef& entry, double from, double to);
  bool StillCurrent(int track, const TrackEntryRef& entry) const;

  std::string owner_;
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  float timeScale_ = 1;
};

}  // namespace engine
