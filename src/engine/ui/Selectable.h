#pragma once
// The base of interface controls (Button, Toggle, Slider): an interactable flag combined with the
// canvas groups above, a look per state for a target graphic, and the pressed state of a touch.

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal, Pressed, Disabled };

// Tints of the target graphic per state.
struct ColorBlock {
  Color normal = Color::white();
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerPressHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // The flag, the canvas groups above and the component being active and enabled, together.
  bool IsInteractable() const;

  // The graphic tinted for the state (the widget's own graphic when not set).
  void SetTargetGraphic(Handle<Graphic> graphic) { targetGraphic_ = std::move(graphic); }
  Handle<Graphic> targetGraphic() const { return targetGraphic_; }
  ColorBlock colors() const { return colors_; }
  void SetColors(ColorBlock colors) { colors_ = colors; }

  bool pressed() const { return pressed_; }
  SelectionState state() const;
  // Brings the target graphic's tint in line with the state.
  void RefreshLook();

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Handle<Graphic> targetGraphic_;
  ColorBlock colors_;
};

}  // namespace engine
