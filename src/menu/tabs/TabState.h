#pragma once
// One tab of the menu (the campaign map, the garage, the shop): a plain object, not a component,
// that the tab handler builds and that knows how to open and close itself.
//
// A tab is open from the start of its opening until its closing has run for tabSwitchTime: the
// incoming tab slides in on top (a higher sorting order while it slides) while the outgoing one is
// still drawn beneath it. Every delayed step runs through the handler, so it ends with the menu.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

#include <functional>

class TabHandler;

class TabState {
 public:
  static constexpr float tabSwitchTime = 0.2f;
  // The tab button's height when its tab is selected and when it is not.
  static constexpr float selectedButtonHeight = 155;
  static constexpr float normalButtonHeight = 115;

  virtual ~TabState() = default;

  bool isOpen = false;
  bool isLocked = false;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::CanvasGroup> canvasGroup;
  engine::ObjectHandle rootObject;

  // Opens the tab; `onOpen` runs once it is open (after the slide, or at once without it). A tab
  // that is open or locked does nothing.
  virtual void TabOpen(TabHandler& tabHandler, std::function<void()> onOpen, bool switchAnimation) = 0;
  virtual void TabClose(TabHandler& tabHandler, bool switchAnimation) = 0;
  // Which tab this is.
  virtual Ulvren::Tabs kind() const = 0;

  // The tab button's look: the icon pops and tilts and the button grows; and back.
  static void SelectButton(engine::Object* button, engine::Object* icon);
  static void DeSelectButton(engine::Object* button, engine::Object* icon);

  void Lock(bool locked) { isLocked = locked; }
  bool IsLocked() const { return isLocked; }

 protected:
  // The canvas's sorting order, enabled state and the group's alpha and input.
  void SetLayer(int order, bool enabled, float alpha);
  void SetOrder(int order);
};
