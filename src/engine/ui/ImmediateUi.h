#pragma once
// The immediate-mode interface: panels that draw their controls and act on them in one call,
// each time the interface draws (developer panels, not the game's own screens). The engine only
// keeps the list of what draws; a window that can show such controls (the desktop's overlay)
// hands its own ImmediateUi to Draw, and a test hands a scripted one.
//
//   int id = engine().Service<engine::ImmediateUiLayer>().Add([this](engine::ImmediateUi& ui) { OnGui(ui); });
//   ...
//   engine().Service<engine::ImmediateUiLayer>().Remove(id);

#include "engine/core/Math.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;

class ImmediateUi {
 public:
  struct ButtonStyle {
    Color text{1, 1, 1, 1};
    Color pressedText{0, 1, 0, 1};
    int fontSize = 50;
  };

  virtual ~ImmediateUi() = default;

  // The screen's size in the interface's pixels.
  virtual Vec2Int ScreenSize() const = 0;
  // Every control lies in a panel: `name` tells panels apart, `at` is where it first opens (its
  // top-left corner, in pixels from the screen's top-left).
  virtual void BeginPanel(const std::string& name, Vec2Int at) = 0;
  virtual void EndPanel() = 0;
  // Controls between these two stand side by side; otherwise each takes a line of its own.
  virtual void BeginHorizontal() = 0;
  virtual void EndHorizontal() = 0;
  // True when the button was pressed in this drawing.
  virtual bool Button(const std::string& label, Vec2Int size, const ButtonStyle& style) = 0;
  // A one-line text field editing `text`; `id` tells fields with the same contents apart.
  virtual void TextField(const std::string& id, std::string& text, Vec2Int size) = 0;
};

// What draws with the immediate-mode interface, in the order it was added.
class ImmediateUiLayer {
 public:
  using Drawer = std::function<void(ImmediateUi&)>;

  explicit ImmediateUiLayer(Engine&) {}

  int Add(Drawer drawer) {
    drawers_.emplace_back(++lastId_, std::move(drawer));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(drawers_, [id](const auto& entry) { return entry.first == id; });
  }
  bool empty() const { return drawers_.empty(); }

  // Runs every drawer once. One added by a drawer draws from the next drawing on; one removed by
  // a drawer is not run after its removal.
  void Draw(ImmediateUi& ui) {
    std::vector<std::pair<int, Drawer>> drawers = drawers_;
    for (auto& [id, drawer] : drawers) {
      const int current = id;
      if (std::any_of(drawers_.begin(), drawers_.end(), [current](const auto& entry) { return entry.first == current; }))
        drawer(ui);
    }
  }

 private:
  std::vector<std::pair<int, Drawer>> drawers_;
  int lastId_ = 0;
};

}  // namespace engine
