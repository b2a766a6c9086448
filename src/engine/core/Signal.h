#pragma once
// A list of callbacks raised together: the engine's notices (scene loaded, pause, focus) and the
// callback lists that components of one object use to talk to each other.
//
// A raise calls every callback connected when the raise began, in connection order, even one
// disconnected meanwhile (by itself or by another callback); one connected during the raise waits
// for the next. Raising allocates nothing: each callback is called from a copy of its function
// object (no allocation for a small capture such as `this`), so connecting during a raise cannot
// pull it from under itself, and slots disconnected during a raise are swept out when the
// outermost raise ends.

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  // Returns an id for Disconnect.
  int Connect(Callback callback) {
    slots_.push_back({++lastId_, std::move(callback), true, 0});
    return lastId_;
  }
  void Disconnect(int id) {
    for (Slot& s : slots_)
      if (s.id == id && s.live) Drop(s);
    Sweep();
  }
  void Clear() {
    for (Slot& s : slots_)
      if (s.live) Drop(s);
    Sweep();
  }
  size_t size() const {
    size_t live = 0;
    for (const Slot& s : slots_) live += s.live ? 1 : 0;
    return live;
  }

  void operator()(Args... args) const {
    const size_t count = slots_.size();
    RaiseScope scope(*this);
    const unsigned raise = lastRaise_;
    for (size_t i = 0; i < count; ++i) {
      // Live, or dropped after this raise began.
      if (!slots_[i].live && slots_[i].droppedAfter < raise) continue;
      Callback callback = slots_[i].callback;
      callback(args...);
    }
  }

 private:
  struct Slot {
    int id;
    Callback callback;
    bool live;
    unsigned droppedAfter;  // the newest raise begun when it was disconnected
  };
  void Drop(Slot& s) {
    s.live = false;
    s.droppedAfter = lastRaise_;
  }
  struct RaiseScope {
    explicit RaiseScope(const Signal& signal) : s(signal) {
      ++s.depth_;
      ++s.lastRaise_;
    }
    ~RaiseScope() {
      --s.depth_;
      s.Sweep();
    }
    const Signal& s;
  };
  void Sweep() const {
    if (depth_ == 0) std::erase_if(slots_, [](const Slot& s) { return !s.live; });
  }

  // Mutable so that a raise, which is const, can sweep out what was disconnected during it.
  mutable std::vector<Slot> slots_;
  int lastId_ = 0;
  mutable int depth_ = 0;
  mutable unsigned lastRaise_ = 0;  // raises begun so far; 0 is none
};

}  // namespace engine
