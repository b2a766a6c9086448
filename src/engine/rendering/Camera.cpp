/*
 * Finds the active cameras and converts points between world, viewport and screen. Viewport
 * coordinates are the middle step: screen conversions only scale them by the pixel size, and the
 * world step uses the camera position, orthographic size and aspect. The object's rotation plays
 * no part.
 */
#include "engine/rendering/Camera.h"

#include "engine/core/Engine.h"
#include "engine/rendering/Screen.h"

#include <fmt/format.h>

namespace engine {

Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  for (Object* o : Engine::Get().FindObjectsWithTag("MainCamera"))
    for (Camera* c : o->GetComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!Engine::Exists()) return out;
  for (Camera* c : Engine::Get().FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

// Zero or a negative set value means the screen's shape is used; a screen without height falls
// back to 1 rather than dividing by zero.
float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 cam = transform().position();
  float halfH = orthographicSize_, halfW = orthographicSize_ * aspect();
  // A view with no extent maps everything to its middle instead of dividing by zero. For size 5
  // and aspect 2 the half width is 10, so a point 5 units right of the camera gets 0.5 + 5 / 20 =
  // 0.75, which is pixel 600 on an 800-pixel screen.
  auto part = [](float d, float half) { return half == 0.0f ? 0.5f : 0.5f + d / (2.0f * half); };
  return {part(world.x - cam.x, halfW), part(world.y - cam.y, halfH), world.z - cam.z};
}

// Inverse of WorldToViewportPoint, so both must use the same half extents; z is an offset from the
// camera's z in each direction.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  Vec3 cam = transform().position();
  float halfH = orthographicSize_, halfW = orthographicSize_ * aspect();
  return {cam.x + (viewport.x - 0.5f) * 2.0f * halfW, cam.y + (viewport.y - 0.5f) * 2.0f * halfH, cam.z + viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  // On a screen without size, any pixel stands for the middle of the view.
  return ViewportToWorldPoint({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f, screen.z});
}

Rect Camera::ViewRect() const {
  Vec3 cam = transform().position();
  float halfH = orthographicSize_, halfW = orthographicSize_ * aspect();
  return {cam.x - halfW, cam.y - halfH, 2 * halfW, 2 * halfH};
}

std::string Camera::Describe() const {
  Vec3 p = transform().position();
  return fmt::format("camera size={:g} aspect={:.3f} at ({:g}, {:g})", orthographicSize_, aspect(), p.x, p.y);
}

}  // namespace engine
