#pragma once
// The campaign map's dragging, limits and gliding.
//
// The map is a tall picture (the content) seen through a view the height of the screen. The view
// is centred on the camera target: a plain object whose y is the map height shown at the middle
// of the screen, in map units (100 of the content's pixels, 0 at its bottom, as sprites are laid
// out in the world). Every frame, after the
// drag and the glide, the content is placed so that the target's height sits at the middle of the
// screen.
//
// One finger drags the map so that the touched map point follows the finger, within the limits
// (half a screen inside the borders); a release after a moved frame glides on for SmoothTime
// seconds, slowing with an ease-out curve. Screens and scripted camera moves stop the dragging by
// listing a scroll-blocker id (the bus's AddToScrollBlockers / RemoveFromScrollBlockers; an id
// added twice is removed twice; the shop and garage tabs list theirs while open). When the menu
// opens the view starts at the saved height ("CameraTargetPosition") and
// glides to the button the menu asks for (ReturnButtonRect), or jumps there when it is far.
//
// One per menu scene; the builder sets the fields.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <optional>
#include <vector>

class CMScroll : public engine::Component, public engine::DragHandler {
 public:
  static constexpr int glideBlockerId = 128;
  static constexpr float buttonGlideSeconds = 2.0f;
  // A requested button nearer than the first or farther than the second is jumped to.
  static constexpr float glideMinDistance = 0.05f, glideMaxDistance = 10.0f;
  static constexpr float pixelsPerUnit = 100.0f;
  static constexpr const char* cameraTargetKey = "CameraTargetPosition";

  // ---- set by the builder
  engine::Handle<engine::Canvas> campaignMapCanvas;
  // Corners of the area the view may show (children of the content).
  engine::ObjectHandle trCameraBorder, tlCameraBorder, brCameraBorder;
  // The top and bottom edges of the screen (children of the map canvas).
  engine::ObjectHandle topOfTheScreenRectTransfom, bottomOfTheScreenRectTransfom;
  // The map content, anchored at its bottom left inside the full-screen view.
  engine::ObjectHandle content;
  engine::ObjectHandle cameraTarget;
  float SmoothTime = 2.0f;

  // ---- working state
  std::vector<int> scrollBlockers;
  engine::Vec3 touchStart, _curPosition, _velocity, direction;
  bool _underInertia = false;
  engine::TouchPhase lastTouchPhase = engine::TouchPhase::Canceled;
  float _time = 0;
  float topLimit = 0, bottomLimit = 0;

  // ---- bus handlers
  void AddToScrollBlockers(int scrollBlockerID);
  void RemoveFromScrollBlockers(int scrollBlockerID);
  void ReceiveButtonRectForScroll(const bus::InterfaceRect& rect);

  // Where an object of the map content lies on the map (map units).
  engine::Vec3 MapPointOf(const engine::Object& object) const;
  // The map point under a screen point, as the view shows it now.
  engine::Vec3 WorldPoint(engine::Vec2 screenPoint) const;
  // The height at the middle of the screen.
  float TargetY() const;
  void SetTargetY(float y);
  float ClampY(float y) const;
  // The view's half height in map units.
  float HalfView() const;
  // Brings the content's place up to date with the target.
  void PlaceContent();
  // Measures the limits from the borders (again when the view starts).
  void SetUp();

  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override { PlaceContent(); }
  void OnDestroy() override;

 private:
  void Drag();
  void Glide();
  bool Blocked() const;
  float CanvasScale() const;
  float CanvasY(const engine::Object& object) const;
};
