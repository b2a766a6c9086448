#pragma once
// A list of callbacks raised together: the engine's notices (scene loaded, pause, focus).

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  // Returns an id for Disconnect.
  int Connect(Callback callback) {
    slots_.push_back({++lastId_, std::move(callback)});
    return lastId_;
  }
  void Disconnect(int id) { std::erase_if(slots_, [id](const Slot& s) { return s.id == id; }); }
  void Clear() { slots_.clear(); }
  size_t size() const { return slots_.size(); }

  // Raises every callback connected when the raise began.
  void operator()(Args... args) const {
    auto copy = slots_;
    for (auto& s : copy) s.callback(args...);
  }

 private:
  struct Slot {
    int id;
    Callback callback;
  };
  std::vector<Slot> slots_;
  int lastId_ = 0;
};

}  // namespace engine
