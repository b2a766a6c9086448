#pragma once
// An orthographic 2D camera looking down the z axis from its object's position. It sees
// orthographicSize world units above and below its centre, and aspect times that to either side;
// the aspect follows the screen unless set. Screen points are in pixels from the bottom-left
// corner; their z is the distance in front of the camera. Cameras do not rotate.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Camera : public Component {
 public:
  // The first enabled camera on an active object tagged "MainCamera", or nullptr. Look it up
  // when needed; do not keep it across frames.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  bool orthographic() const { return true; }

  // Width over height: the screen's unless set.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0; }

  int pixelWidth() const;
  int pixelHeight() const;

  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Viewport points run from (0, 0) bottom-left to (1, 1) top-right.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // The world rectangle in view.
  Rect ViewRect() const;

  std::string Describe() const override;

 private:
  float orthographicSize_ = 5;
  float aspect_ = 0;  // 0: from the screen
  Color background_{0.19f, 0.3f, 0.47f, 1};
  float depth_ = -1;
};

}  // namespace engine
