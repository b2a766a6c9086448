#pragma once
// Draws one frame of the engine on an SDL renderer (a window's or an in-memory surface's): the
// whole picture cleared in the camera's background, then the world's draw list through the main
// camera, then the interface's draw list, with the world's lifted renderers (a tutorial's lit
// cells) just after the interface widget that marks their place (engine/ui/LiftedWorld.h). The phone's screen is letterboxed into the target.
// It only reads the engine.

#include "desktop/Letterbox.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "engine/core/Engine.h"
#include "engine/rendering/WorldDrawList.h"
#include "engine/ui/Canvas.h"

#include <SDL.h>

#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
}

namespace desktop {

class Presenter {
 public:
  Presenter(SDL_Renderer* renderer, SpriteSheet& sprites, TextPainter& text);

  void Draw(engine::Engine& engine);

  // The camera the world is drawn through: the main camera, else the first enabled one.
  static engine::Camera* ViewCamera();
  // Where the screen lies in the renderer's output now.
  Letterbox CurrentLetterbox() const;

 private:
  void DrawWorldItem(const engine::WorldDrawItem& item, const engine::Camera& camera);
  void DrawSprite(const engine::WorldDrawItem& item, const engine::Camera& camera);
  void DrawTrail(const engine::WorldDrawItem& item, const engine::Camera& camera);
  void DrawParticles(const engine::WorldDrawItem& item, const engine::Camera& camera);
  void DrawSkeleton(const engine::WorldDrawItem& item, const engine::Camera& camera);
  void DrawUiItem(const engine::UiDrawItem& item);
  // The clip rectangles (target pixels) an item is drawn through, its masks applied.
  std::vector<SDL_Rect> ClipsFor(const engine::WorldDrawItem& item, const engine::Camera& camera) const;
  engine::Vec2 ToTarget(const engine::Camera& camera, engine::Vec2 world) const;
  // Notes the size a picture is drawn at this frame; true when it was drawn at another size the
  // frame before (it is growing, shrinking or pulsing).
  bool Resized(int instanceId, engine::Vec2Int pixels);

  SDL_Renderer* renderer_;
  SpriteSheet& sprites_;
  TextPainter& text_;
  Letterbox box_;
  SDL_Rect screenClip_{};
  // The size each picture was drawn at, by instance id: this frame's and the frame before's.
  std::unordered_map<int, engine::Vec2Int> drawnSizes_, lastSizes_;
};

// The parts of `a` outside `b` (up to four rectangles).
std::vector<SDL_Rect> Subtract(const SDL_Rect& a, const SDL_Rect& b);

}  // namespace desktop
