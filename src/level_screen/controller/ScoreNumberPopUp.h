#pragma once
// A floating score number: it takes its number and colour from the bus by its own object's id.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

class ScoreNumberPopUp : public engine::Component {
 public:
  engine::Handle<engine::Text> text;

  void Setup(int instanceID, int number, engine::Color color);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
