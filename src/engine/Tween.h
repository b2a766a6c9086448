#pragma once
// Tweens (placeholder until the tweening facility lands).

#include <cstddef>

namespace engine {

class TweenManager {
 public:
  void Update() {}
  void Clear() {}
  size_t activeCount() const { return 0; }
};

}  // namespace engine
