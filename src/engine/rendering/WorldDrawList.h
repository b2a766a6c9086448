#pragma once
// What a window draws of the world through one camera, back to front: every visible renderer
// whose box meets the camera's view, ordered by sorting layer, then order within the layer, then
// creation order. This is the one statement of the world's draw order; the interface is drawn
// after it (Canvas::BuildDrawList).

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Renderer.h"

#include <array>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Engine;
class SpriteMask;

enum class WorldDrawKind { Sprite, Trail, Particles, Skeleton };

const char* ToString(WorldDrawKind kind);

struct WorldDrawItem {
  Handle<Renderer> renderer;
  WorldDrawKind kind = WorldDrawKind::Sprite;
  // The sprite's name; the skin's name for a skeletal character; "" for trails and particles.
  std::string spriteName;
  // The renderer's colour: a sprite's or a character's tint, a trail's head colour, a particle
  // effect's current start colour.
  Color color;
  // The picture's rectangle in world space: bottom left, top left, top right, bottom right of the
  // unmirrored picture. Flips swap the picture inside it. For trails and particles, their box.
  std::array<Vec2, 4> corners{};
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayer;
  int sortingOrder = 0;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  // The enabled masks whose range takes this renderer in (only when it interacts with masks).
  std::vector<Handle<SpriteMask>> masks;
  int order = 0;  // position in the whole list
};

// The box a skeletal character is drawn in, in world units before its object's scale (its mesh
// is not modelled).
inline constexpr float kSkeletonBoxSize = 1.28f;

std::vector<WorldDrawItem> BuildWorldDrawList(Engine& engine, const Camera& camera);

}  // namespace engine
