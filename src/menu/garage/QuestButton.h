#pragma once
// The button of a quest over the garage: it opens the garage story's current quest. When it has
// a canvas of its own, that canvas draws through the garage's camera.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Canvas.h"

class QuestButton : public engine::Component {
 public:
  engine::Handle<engine::Canvas> canvas;

  void OpenQuestPanel();

 protected:
  void Start() override;
};
