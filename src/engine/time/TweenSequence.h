#pragma once
// A sequence: tweens and callbacks placed on one timeline, played as one tween (it has its own
// delay, loops, ease, callbacks and target). Game code builds sequences through SequenceHandle.
//
// Parts are placed when added: Append at the current end, Join at the start of the tween added
// last, Insert at a given time. A part's own delay counts in its length. Parts follow the
// sequence's clock (their own time scale and real-time setting do not apply), keep their own
// ease and callbacks, and cannot loop forever. A part whose target is destroyed stops on its own
// while the rest of the sequence plays on. Once the sequence has started (or joined another
// sequence) it can no longer be changed.
//
// Callbacks on the timeline run when the sequence's time passes them, either way (a yoyo loop
// passes them again going back). Restart loops jump back to the start without running them.

#include "engine/time/Tween.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class TweenSequence final : public Tween {
 public:
  TweenSequence();

  // Each answers false (and logs why) when the tween cannot be added.
  bool Insert(double at, const std::shared_ptr<Tween>& tween);
  bool Append(const std::shared_ptr<Tween>& tween) { return Insert(length_, tween); }
  bool Join(const std::shared_ptr<Tween>& tween) { return Insert(lastInsertAt_, tween); }
  bool InsertCallback(double at, std::function<void()> callback);
  bool AppendCallback(std::function<void()> callback) { return InsertCallback(length_, std::move(callback)); }
  bool AppendInterval(float seconds);

  int KillPartsOf(const Object& object, bool complete) override;
  bool HasPartOf(const Object& object) const override;

  // Seconds from the start to the end of the last part.
  double length() const { return length_; }

 protected:
  void Begin() override;
  void Render(double eased, long long loopOffset, bool restarted) override;
  void Rewind() override;
  void OnDead() override;

 private:
  struct Entry {
    double at = 0;
    std::shared_ptr<Tween> tween;    // or
    std::function<void()> callback;
  };

  bool Editable() const;
  void RewindParts();
  // Shows entry `e` at sequence time `s`, coming from `last`; false when the sequence died.
  bool Visit(Entry& e, double s, double last, bool forward);

  std::vector<Entry> entries_;  // in time order once started
  double length_ = 0;
  double lastInsertAt_ = 0;
  double shown_ = -1;  // the time shown last; -1 before the start
};

}  // namespace engine
