#pragma once
// A cell that acts on a car stopping on it: an arrow, a lock or a sleeper cell.
//
// A new one takes the next OnSetDefaultValuesOnLoad without looking at the id, writes itself into
// its cell's functionalGrid, takes its sorting order and stops listening. What each kind does to
// a car comes with the cells' own behaviour.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"

#include <string>

class BaseFunctionalGrid : public engine::Component {
 public:
  std::string functionSoundName;  // played when it acts
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;
  engine::Vec2Int posInArray;

  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);
  void SetLayerToTutorial();
  void SetLayerToNormal();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
