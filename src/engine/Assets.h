#pragma once
// Asset loading (placeholder until the asset service lands).

namespace engine {

class Engine;

class Assets {
 public:
  explicit Assets(Engine& engine) : engine_(engine) {}
  void Update() {}
  void Clear() {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace engine
